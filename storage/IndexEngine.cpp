#include "storage/IndexEngine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "storage/FileServices.h"
#include "storage/IndexBlocks.h"
#include "storage/IndexFiles.h"
#include "storage/IndexFormat.h"
#include "storage/IndexTree.h"
#include "storage/Journal.h"
#include "storage/UnixFile.h"

using namespace indexengine;

namespace {

// The file the public operation under way works on.
std::string operationPath;
uint32_t operationSerial = 0;

// Names the file of the operations that follow, until the next one names another.
void workOn(const std::string& path) {
    operationPath = path;
    operationSerial = 0;
}
void workOn(const FileState& f) {
    if (f.serial == operationSerial) return;
    operationPath = f.path;
    operationSerial = f.serial;
}

void defaultErrorHandler(int16_t code, long position) {
    std::fputs(indexErrorReport(code, position).c_str(), stdout);
    std::fflush(stdout);
    std::exit(1);
}
IndexErrorHandler errorHandler = defaultErrorHandler;

// Cuts the caller's key to 79 characters when it has no NUL within the field.
void cutKey(IndexEntry& e) {
    e.key[kMaxKeyLength] = '\0';
}

template <class Body>
int16_t runOperation(IndexDescriptor& d, Access access, Body&& body) {
    FileState* f = fileOf(d);
    if (!f) return -1;
    workOn(*f);
    Bracket bracket(*f, access);
    if (bracket.refused()) return -1;
    work.begin(*f);
    d.knownLeaf = false;
    Op op(d, *f);
    const int16_t result = body(op);
    work.writeBack(*f);
    d.generation = f->generation;
    bracket.finish();
    return result;
}

// Next and Prev continue from the stack only when nothing can have changed the tree since the
// descriptor's last operation; otherwise they find their place again by the last entry.
// True when the last entry returned has gone meanwhile (see restorePlace).
bool revalidate(Op& op) {
    return (sharedMode || op.d().generation != op.f().generation) && op.restorePlace();
}

void startDescriptor(IndexDescriptor& d, int16_t id, int16_t duplicatesAllowed) {
    d = IndexDescriptor{};
    d.file = id;
    d.duplicatesAllowed = duplicatesAllowed;
    d.currentLevel = 0;
    d.stack[0] = {0, -1};
    d.place = kPlaceStart;
    d.generation = fileOf(id)->generation;
    d.fileSerial = fileOf(id)->serial;
}

}  // namespace

void setIndexKey(IndexEntry& entry, std::string_view key) {
    const size_t n = key.size() < kMaxKeyLength ? key.size() : kMaxKeyLength;
    std::memcpy(entry.key, key.data(), n);
    entry.key[n] = '\0';
}

std::string indexErrorReport(int16_t code, long position) {
    static const char* const texts[] = {"ERROR - CANNOT OPEN/CLOSE FILE",
                                        "ERROR WHILE READING FILE", "ERROR WHILE WRITING FILE"};
    std::string report = "\n  ";
    report += code >= 0 && code <= 2 ? texts[code] : texts[1];
    report += " - Record Number " + std::to_string(position) + "\n";
    if (!operationPath.empty()) report += "  File: " + operationPath + "\n";
    return report;
}

void indexError(int16_t code, long position) {
    errorHandler(code, position);
    // A handler that returns is treated like the default one.
    defaultErrorHandler(code, position);
    std::abort();
}

IndexErrorHandler setIndexErrorHandler(IndexErrorHandler handler) {
    const IndexErrorHandler previous = errorHandler;
    errorHandler = handler ? handler : defaultErrorHandler;
    return previous;
}

namespace {

// The header of a file being opened, read without its lock as an opening always reads it. In
// shared mode another workstation may be writing the header at that moment, or the file may be
// shorter than a header while one is being made: a header that reads short or malformed is read
// again under the file's lock before it counts as damaged.
void readOpenedHeader(FileState& f) {
    bool sound = tryReadAt(f, &f.header, kHeaderSize, 0) && headerWellFormed(f.header);
    if (!sound && sharedMode && !f.locked && indexLockFile(f, Access::Read)) {
        sound = tryReadAt(f, &f.header, kHeaderSize, 0) && headerWellFormed(f.header);
        f.headerChanged = false;
        indexUnlockFile(f);
    }
    if (!sound) indexError(1, 0);
}

// indexOpen of the file at path, which stat found as st: kept or open already, it needs no
// opening of its own.
bool openKnown(const std::string& path, const struct stat& st, IndexDescriptor& d,
               int16_t duplicatesAllowed) {
    if (const int16_t id = findOpenFile(st)) {
        ++fileOf(id)->refs;
        startDescriptor(d, id, duplicatesAllowed);
        return true;
    }
    const int16_t id = reviveFile(st, path);
    if (!id) return false;
    startDescriptor(d, id, duplicatesAllowed);
    readOpenedHeader(*fileOf(id));
    return true;
}

// indexOpen of a file neither open nor kept.
int16_t openAnew(const std::string& path, IndexDescriptor& d, int16_t duplicatesAllowed) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) indexError(0, 0);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        indexError(0, 0);
    }
    // A second descriptor of a file already open shares its header.
    if (const int16_t id = findOpenFile(st)) {
        ::close(fd);
        ++fileOf(id)->refs;
        startDescriptor(d, id, duplicatesAllowed);
        return 1;
    }
    const int16_t id = registerFile(fd, st, path);
    startDescriptor(d, id, duplicatesAllowed);
    FileState& f = *fileOf(id);
    readOpenedHeader(f);
    f.headerChanged = false;
    mapFile(f);
    return 1;
}

}  // namespace

int16_t indexOpen(const std::string& path, IndexDescriptor& d, int16_t duplicatesAllowed) {
    workOn(path);
    if (struct stat st{};
        ::stat(path.c_str(), &st) == 0 && openKnown(path, st, d, duplicatesAllowed))
        return 1;
    return openAnew(path, d, duplicatesAllowed);
}

int16_t indexCreate(const std::string& path, IndexDescriptor& d, int16_t duplicatesAllowed) {
    workOn(path);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) indexError(0, 0);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        indexError(0, 0);
    }
    int16_t id = findOpenFile(st);
    if (id) {
        ::close(fd);
        ++fileOf(id)->refs;
    } else {
        discardParked(st);
        id = registerFile(fd, st, path);
    }
    FileState& f = *fileOf(id);
    startDescriptor(d, id, duplicatesAllowed);
    makeEmptyHeader(f.header);
    f.headerChanged = false;
    ++f.generation;
    d.generation = f.generation;
    f.length = 0;  // truncated
    f.checked.clear();
    forgetTables();
    if (journal::blocksLeft() && !journalName(f).empty())
        journal::dropBlocks(journalName(f).c_str());
    writeAt(f, &f.header, kHeaderSize, 0);
    if (!f.map) mapFile(f);
    return 1;
}

// A missing file is made under a temporary name in the same directory and linked into place
// with its header, so that two workstations that both find it missing cannot truncate each
// other's first keys, nor open it before its header is there.
int16_t indexOpenOrCreate(const std::string& path, IndexDescriptor& d, int16_t duplicatesAllowed) {
    workOn(path);
    if (struct stat st{}; ::stat(path.c_str(), &st) == 0)
        return openKnown(path, st, d, duplicatesAllowed) ? 1 : openAnew(path, d, duplicatesAllowed);
    IndexHeader header;
    makeEmptyHeader(header);
    if (createLinked(path, &header, kHeaderSize)) return indexOpen(path, d, duplicatesAllowed);
    // The plain creation, which reports a failure as every creation does.
    return indexCreate(path, d, duplicatesAllowed);
}

int16_t indexClose(IndexDescriptor& d) {
    const int16_t id = d.file;
    FileState* f = fileOf(d);
    if (!f) return 1;
    workOn(*f);
    flushHeader(*f);
    d.file = 0;
    if (--f->refs > 0) return 1;
    // Closing the handle would have let go of a lock still held; the kept handle must too.
    if (f->locked) releaseLock(*f);
    parkFile(id);
    return 1;
}

void indexFlush(IndexDescriptor& d) {
    if (FileState* f = fileOf(d)) {
        workOn(*f);
        flushHeader(*f);
    }
}

void indexAbandon(IndexDescriptor& d) {
    const int16_t id = d.file;
    FileState* f = fileOf(d);
    d.file = 0;
    if (!f) return;
    work.discard();
    forgetTables();
    f->headerChanged = false;
    if (f->locked) {
        releaseLock(*f);
    }
    if (--f->refs > 0) {
        // The header in memory may be half-changed: take the file's again.
        f->length = fileLength(f->fd);
        f->checked.clear();
        ++f->generation;
        if (!preadExact(f->fd, &f->header, kHeaderSize, 0) || !headerWellFormed(f->header)) {
            std::memset(&f->header, 0, sizeof f->header);
            f->header.root.leftChild = kNone;
            f->header.freeHead = kNone;
        }
        return;
    }
    unmapFile(*f);
    ::close(f->fd);
    releaseFile(id);
}

int16_t indexFirst(IndexEntry& e, IndexDescriptor& d) {
    return runOperation(d, Access::Read, [&](Op& op) -> int16_t {
        d.currentLevel = 0;
        d.stack[0] = {0, -1};
        const int r = op.stepNext(&e);
        op.setPlace(r == 1 ? kPlaceEntry : kPlaceEnd, r == 1 ? &e : nullptr);
        return static_cast<int16_t>(r);
    });
}

int16_t indexLast(IndexEntry& e, IndexDescriptor& d) {
    return runOperation(d, Access::Read, [&](Op& op) -> int16_t {
        d.currentLevel = 0;
        d.stack[0] = {0, op.root().used};
        const int r = op.stepPrev(&e);
        op.setPlace(r == 1 ? kPlaceEntry : kPlaceStart, r == 1 ? &e : nullptr);
        return static_cast<int16_t>(r);
    });
}

namespace {

// A block of the descriptor's path in place, without sharing; nullptr when it was not checked.
const IndexBlock* pathBlock(FileState& f, const IndexDescriptor& d, int level) {
    return level == 0 ? &f.header.root : knownView(f, d.stack[level].block);
}

// Asks for the leaf after the one at level ahead of the steps that reach it: leaves lie
// scattered over the file, and a walk would otherwise wait for each in turn.
void askForNextLeaf(FileState& f, const IndexDescriptor& d, int level) {
    const IndexBlock* parent = pathBlock(f, d, level - 1);
    if (!parent) return;
    const int at = d.stack[level - 1].position;
    const int next = at == -1 ? 0 : at + entrySize(*parent, at);
    if (next >= parent->used) return;
    const int32_t offset = childAt(*parent, next);
    if (!f.map || !validChild(offset, f.length) ||
        static_cast<size_t>(offset) + kBlockSize > f.mapSize)
        return;
    for (int i = 0; i < kBlockSize; i += 64) __builtin_prefetch(f.map + offset + i);
}

// Without sharing, a step to the next entry needs no operation of its own when nothing has
// changed the tree since the descriptor's last one: its path still holds, and every block on it
// was checked. The step stays in the leaf, goes up to the separator after a leaf, or down from a
// separator to the first entry of the leftmost leaf below it. False when it needs a block not
// yet checked, or reaches the end: the whole operation does those.
[[gnu::noinline]] bool nextOnKnownPath(IndexEntry& e, IndexDescriptor& d) {
    if (sharedMode || d.place != kPlaceEntry) return false;
    FileState* f = fileOf(d);
    int level = d.currentLevel;
    if (!f || f->locked || d.generation != f->generation || level < 0 || level >= kMaxLevels)
        return false;
    const IndexBlock* b = pathBlock(*f, d, level);
    int pos = d.stack[level].position;
    if (!b || pos < 0 || pos >= b->used) return false;
    if (b->leftChild != kNone) {
        // Down the child after the separator, then leftmost to a leaf.
        int32_t child = childAt(*b, pos);
        while (child != kNone) {
            if (level + 1 >= kMaxLevels) return false;
            b = knownView(*f, child);
            if (!b) return false;
            d.stack[level + 1] = {child, -1};
            ++level;
            child = b->leftChild;
        }
        if (b->used == 0) return false;
        pos = 0;
        askForNextLeaf(*f, d, level);
    } else {
        pos += entrySize(*b, pos);
        // Past the leaf's last entry: the separator after it, some levels up.
        while (pos >= b->used) {
            if (level == 0) return false;
            --level;
            b = pathBlock(*f, d, level);
            if (!b) return false;
            const int at = d.stack[level].position;
            if (at >= b->used) return false;
            pos = at == -1 ? 0 : at + entrySize(*b, at);
        }
    }
    d.knownLeaf = level > 0 && b->leftChild == kNone;
    d.currentLevel = static_cast<int16_t>(level);
    d.stack[level].position = static_cast<int16_t>(pos);
    const auto size = static_cast<size_t>(entrySize(*b, pos));
    copyEntryBytes(&e, b->entries + pos, size);
    copyEntryBytes(&d.placeEntry, b->entries + pos, size);
    return true;
}

// nextOnKnownPath's step inside the leaf it last stepped into, which needs no look at the path.
[[gnu::always_inline]] inline bool nextInKnownLeaf(IndexEntry& e, IndexDescriptor& d) {
    if (!d.knownLeaf || sharedMode || d.place != kPlaceEntry) return false;
    const FileState* f = fileOf(d);
    if (!f || !f->map || f->locked || d.generation != f->generation) return false;
    IndexLevel& at = d.stack[d.currentLevel];
    const auto& b = *reinterpret_cast<const IndexBlock*>(f->map + at.block);
    const int pos = at.position + entrySize(b, at.position);
    if (pos >= b.used) return false;
    at.position = static_cast<int16_t>(pos);
    const auto size = static_cast<size_t>(entrySize(b, pos));
    copyEntryBytes(&e, b.entries + pos, size);
    copyEntryBytes(&d.placeEntry, b.entries + pos, size);
    return true;
}

// indexNext as one operation.
[[gnu::noinline]] int16_t nextByOperation(IndexEntry& e, IndexDescriptor& d) {
    return runOperation(d, Access::Read, [&](Op& op) -> int16_t {
        if (sharedMode && op.stepInLeaf(true, e)) {
            op.setPlace(kPlaceEntry, &e);
            return 1;
        }
        (void)revalidate(op);
        const int r = op.stepNext(&e);
        op.setPlace(r == 1 ? kPlaceEntry : kPlaceEnd, r == 1 ? &e : nullptr);
        return static_cast<int16_t>(r);
    });
}

}  // namespace

int16_t indexNext(IndexEntry& e, IndexDescriptor& d) {
    if (nextInKnownLeaf(e, d) || nextOnKnownPath(e, d)) return 1;
    return nextByOperation(e, d);
}

int16_t indexPrev(IndexEntry& e, IndexDescriptor& d) {
    return runOperation(d, Access::Read, [&](Op& op) -> int16_t {
        if (sharedMode && op.stepInLeaf(false, e)) {
            op.setPlace(kPlaceEntry, &e);
            return 1;
        }
        // From the gap of a vanished entry the entry before the gap comes next, not the one
        // before that: step to the entry after the gap (or the end) and back from there.
        if (revalidate(op)) op.stepNext(nullptr);
        const int r = op.stepPrev(&e);
        op.setPlace(r == 1 ? kPlaceEntry : kPlaceStart, r == 1 ? &e : nullptr);
        return static_cast<int16_t>(r);
    });
}

int16_t indexFind(IndexEntry& e, IndexDescriptor& d) {
    cutKey(e);
    return runOperation(d, Access::Read, [&](Op& op) -> int16_t {
        if (!op.searchTree(e.key, true)) {
            op.setPlace(kPlaceGap, &e);
            return 0;
        }
        op.currentEntry(e);
        op.setPlace(kPlaceEntry, &e);
        return 1;
    });
}

int16_t indexLocate(IndexEntry& e, IndexDescriptor& d) {
    cutKey(e);
    return runOperation(d, Access::Read, [&](Op& op) -> int16_t {
        if (op.searchTree(e.key, true)) {
            op.currentEntry(e);
            op.setPlace(kPlaceEntry, &e);
            return 1;
        }
        IndexEntry greater;
        if (op.stepNext(&greater) != 1) {
            op.setPlace(kPlaceEnd, nullptr);
            return -2;
        }
        std::memcpy(&e, &greater, static_cast<size_t>(entrySize(greater)));
        op.setPlace(kPlaceEntry, &e);
        return 0;
    });
}

int16_t indexFindExact(IndexEntry& e, IndexDescriptor& d) {
    cutKey(e);
    return runOperation(d, Access::Read, [&](Op& op) -> int16_t {
        if (!op.findExact(e)) {
            op.setPlace(kPlaceGap, &e);
            return 0;
        }
        op.currentEntry(e);
        op.setPlace(kPlaceEntry, &e);
        return 1;
    });
}

namespace {

// Adds the entry in one write operation; onlyAbsent refuses an entry whose exact (key, offset)
// is already there, whatever another workstation did before the lock was had.
int16_t addEntry(IndexEntry& e, IndexDescriptor& d, bool onlyAbsent) {
    cutKey(e);
    e.child = kNone;
    return runOperation(d, Access::Write, [&](Op& op) -> int16_t {
        if (onlyAbsent ? op.findExactForAdd(e)
                       : op.searchTree(e.key, false) && !d.duplicatesAllowed) {
            op.setPlace(kPlaceGap, &e);
            return 0;
        }
        IndexEntry added;
        copyEntryBytes(&added, &e, static_cast<size_t>(entrySize(e)));
        // With a split the stack no longer describes the path; without one the leaf's
        // position is already on the new entry. Either way indexNext continues after it.
        if (op.insertEntry(added)) op.searchTree(e.key, true);
        ++op.f().generation;
        op.setPlace(kPlaceEntry, &e);
        return 1;
    });
}

}  // namespace

int16_t indexAdd(IndexEntry& e, IndexDescriptor& d) {
    return addEntry(e, d, false);
}

int16_t indexAddAbsent(IndexEntry& e, IndexDescriptor& d) {
    return addEntry(e, d, true);
}

namespace {

// Deletes the entry of e's key (and record offset where equal keys are allowed, or where
// exactOffset asks for it even without them) in one write operation.
int16_t deleteEntry(IndexEntry& e, IndexDescriptor& d, bool exactOffset) {
    cutKey(e);
    return runOperation(d, Access::Write, [&](Op& op) -> int16_t {
        if (!op.findExact(e) || (exactOffset && !op.dups() && !op.atRecord(e.recordOffset))) {
            op.searchTree(e.key, false);
            op.setPlace(kPlaceGap, &e);
            return 0;
        }
        op.currentEntry(e);
        const int level = d.currentLevel;
        const int position = d.stack[level].position;
        const int32_t child = e.child;
        if (child == kNone) {
            op.removeAndRebalance(level, position);
            // The rest of the tree as it was: the path found is the path a search for the key
            // takes, and its place in the leaf is the gap the entry left.
            if (!op.restructured() && !d.duplicatesAllowed) {
                d.stack[level].position =
                    static_cast<int16_t>(position == 0 ? -1 : op.entryBeforeAt(level, position));
                ++op.f().generation;
                op.setPlace(kPlaceGap, &e);
                return 1;
            }
        } else {
            // An inner entry: its in-order successor, the first key of the leftmost leaf of
            // its right subtree, takes its place; the successor then leaves its leaf.
            int leafLevel = op.descend(level, child);
            Ref leaf = op.enterLevel(leafLevel);
            while (leaf.b->leftChild != kNone) {
                leafLevel = op.descend(leafLevel, leaf.b->leftChild);
                leaf = op.enterLevel(leafLevel);
            }
            if (leaf.b->used == 0) indexError(1, d.stack[leafLevel].block);
            const int32_t leafOffset = d.stack[leafLevel].block;
            IndexEntry successor;
            copyOut(*leaf.b, 0, successor);
            d.stack[level].position = static_cast<int16_t>(position);
            op.replaceEntry(level, successor);
            if (!op.pathTo(0, 0, successor.key, leafOffset)) indexError(1, leafOffset);
            op.removeAndRebalance(d.currentLevel, 0);
        }
        op.searchTree(e.key, false);
        ++op.f().generation;
        op.setPlace(kPlaceGap, &e);
        return 1;
    });
}

}  // namespace

int16_t indexDelete(IndexEntry& e, IndexDescriptor& d) {
    return deleteEntry(e, d, false);
}

int16_t indexDeleteExact(IndexEntry& e, IndexDescriptor& d) {
    return deleteEntry(e, d, true);
}
