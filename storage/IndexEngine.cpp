#include "storage/IndexEngine.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "storage/Env.h"
#include "storage/FileServices.h"
#include "storage/RegionLock.h"

static_assert(std::endian::native == std::endian::little, "the index files are little-endian");

namespace {

#pragma pack(push, 1)
struct IndexBlock {
    int32_t ownOffset;
    int16_t used;
    int32_t leftChild;
    unsigned char entries[kEntryArea];
};
struct IndexHeader {
    IndexBlock root;
    int32_t freeHead;
    int16_t levels;
};
#pragma pack(pop)
static_assert(sizeof(IndexBlock) == kBlockSize);
static_assert(offsetof(IndexBlock, used) == 4 && offsetof(IndexBlock, leftChild) == 6 &&
              offsetof(IndexBlock, entries) == kBlockHeaderSize);
static_assert(sizeof(IndexHeader) == kHeaderSize);
static_assert(offsetof(IndexHeader, freeHead) == kFreeHeadOffset &&
              offsetof(IndexHeader, levels) == kLevelCountOffset);

constexpr int32_t kNone = -1;  // no child / end of the free list
constexpr int32_t kFreeMark = -2;

// Where a descriptor stands, by key, so that it can be found again in a changed tree: before
// the first entry, after the last, in the gap a search for placeEntry's key ends in (where the
// key would be added), or on placeEntry itself.
enum Place : int8_t { kPlaceStart = 0, kPlaceEnd, kPlaceGap, kPlaceEntry };

// ---------------------------------------------------------------------------------------------
// Engine state

struct FileState {
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
    uint32_t serial = 0;  // tells a descriptor of this opening from a stale one
    int refs = 0;
    IndexHeader header{};
    bool headerChanged = false;
    int64_t length = 0;       // file length as this process knows it
    uint32_t generation = 0;  // counts changes to the tree made through any descriptor
    bool locked = false;
    off_t lockedLength = 0;
    // Without sharing, blocks are copied through a mapping of the file instead of one system
    // call each; with sharing every access goes through the file, which network file systems
    // keep coherent under the locks.
    unsigned char* map = nullptr;
    size_t mapSize = 0;
};

struct Slot {
    int16_t changed;
    int16_t file;  // FileState number; 0 matches no file
    int8_t pins;   // > 0 while an operation works on several blocks at once
    IndexBlock img;
};

struct Engine {
    std::array<Slot, kCacheSlots> slots{};
    int last = 0;
    bool cacheReady = false;
    std::vector<std::unique_ptr<FileState>> files;  // number n is files[n - 1]
    uint32_t openings = 0;
};

Engine engine;

bool defaultTryLock(int fd, off_t start, off_t length) {
    return regionlock::tryLock(fd, start, length);
}
bool defaultUnlock(int fd, off_t start, off_t length) {
    return regionlock::unlock(fd, start, length);
}
constexpr IndexLockCalls kDefaultLockCalls{defaultTryLock, defaultUnlock};
IndexLockCalls lockCalls = kDefaultLockCalls;

void defaultErrorHandler(int16_t code, long position) {
    static const char* const texts[] = {"ERROR - CANNOT OPEN/CLOSE FILE",
                                        "ERROR WHILE READING FILE", "ERROR WHILE WRITING FILE"};
    const char* text = code >= 0 && code <= 2 ? texts[code] : texts[1];
    std::printf("\n  %s - Record Number %ld\n", text, position);
    std::fflush(stdout);
    std::exit(1);
}
IndexErrorHandler errorHandler = defaultErrorHandler;

FileState* fileOf(int16_t id) {
    if (id <= 0 || static_cast<size_t>(id) > engine.files.size()) return nullptr;
    return engine.files[id - 1].get();
}

// The open file of a descriptor; nullptr when it is closed, or a copy of one whose file has
// been closed since (its number may belong to another file by now).
FileState* fileOf(const IndexDescriptor& d) {
    FileState* f = fileOf(d.file);
    return f && f->serial == d.fileSerial ? f : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Raw I/O: positioned reads and writes, one system call each.

void readExact(int fd, void* buffer, size_t size, int64_t offset) {
    auto* p = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, p + done, size - done, offset + done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) indexError(1, static_cast<long>(offset));
        done += static_cast<size_t>(n);
    }
}

void writeExact(int fd, const void* buffer, size_t size, int64_t offset) {
    const auto* p = static_cast<const unsigned char*>(buffer);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd, p + done, size - done, offset + done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) indexError(2, static_cast<long>(offset));
        done += static_cast<size_t>(n);
    }
}

// The mapping covers twice the file (at least 16 MB) and is made again as the file grows;
// offsets are 32-bit, so it never needs more than 2 GB. Pages past the end of the file are
// never touched.
constexpr size_t kMapMinimum = size_t{16} << 20;
constexpr size_t kMapLimit = size_t{1} << 31;

void unmapFile(FileState& f) {
    if (f.map) ::munmap(f.map, f.mapSize);
    f.map = nullptr;
    f.mapSize = 0;
}

void mapFile(FileState& f) {
    unmapFile(f);
    if (sharedMode) return;
    size_t size = kMapMinimum;
    while (size < kMapLimit && size < 2 * static_cast<size_t>(f.length)) size *= 2;
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, f.fd, 0);
    if (p == MAP_FAILED) return;  // the positioned calls serve as well
    f.map = static_cast<unsigned char*>(p);
    f.mapSize = size;
}

bool mapped(const FileState& f, size_t size, int64_t offset) {
    return f.map && !sharedMode && offset >= 0 && offset + static_cast<int64_t>(size) <= f.length &&
           static_cast<size_t>(offset) + size <= f.mapSize;
}

void readAt(const FileState& f, void* buffer, size_t size, int64_t offset) {
    if (mapped(f, size, offset))
        std::memcpy(buffer, f.map + offset, size);
    else
        readExact(f.fd, buffer, size, offset);
}

void writeAt(FileState& f, const void* buffer, size_t size, int64_t offset) {
    if (mapped(f, size, offset)) {
        std::memcpy(f.map + offset, buffer, size);
        return;
    }
    writeExact(f.fd, buffer, size, offset);
    if (offset + static_cast<int64_t>(size) > f.length) {
        f.length = offset + static_cast<int64_t>(size);
        if (f.map && 2 * static_cast<size_t>(f.length) > f.mapSize && f.mapSize < kMapLimit)
            mapFile(f);
    }
}

// ---------------------------------------------------------------------------------------------
// Entries inside a block. Blocks are checked when read, so every entry in `used` has its NUL.

inline int32_t load32(const unsigned char* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline const char* keyAt(const IndexBlock& b, int o) {
    return reinterpret_cast<const char*>(b.entries + o + 8);
}
inline int32_t childAt(const IndexBlock& b, int o) {
    return load32(b.entries + o);
}
inline int32_t recordAt(const IndexBlock& b, int o) {
    return load32(b.entries + o + 4);
}
inline int entrySize(const IndexBlock& b, int o) {
    return kEntryOverhead + static_cast<int>(std::strlen(keyAt(b, o)));
}
inline int entrySize(const IndexEntry& e) {
    return kEntryOverhead + static_cast<int>(std::strlen(e.key));
}

void copyOut(const IndexBlock& b, int o, IndexEntry& e) {
    std::memcpy(&e, b.entries + o, static_cast<size_t>(entrySize(b, o)));
}

void insertAt(IndexBlock& b, int o, const IndexEntry& e) {
    const int size = entrySize(e);
    std::memmove(b.entries + o + size, b.entries + o, static_cast<size_t>(b.used - o));
    std::memcpy(b.entries + o, &e, static_cast<size_t>(size));
    b.used = static_cast<int16_t>(b.used + size);
}

void removeAt(IndexBlock& b, int o) {
    const int size = entrySize(b, o);
    std::memmove(b.entries + o, b.entries + o + size, static_cast<size_t>(b.used - o - size));
    b.used = static_cast<int16_t>(b.used - size);
}

// The last entry starting before x; -1 when none.
int entryBefore(const IndexBlock& b, int x) {
    int before = -1;
    for (int o = 0; o < x && o < b.used; o += entrySize(b, o)) before = o;
    return before;
}
int lastEntry(const IndexBlock& b) {
    return entryBefore(b, b.used);
}

bool isEntryStart(const IndexBlock& b, int x) {
    if (x < 0 || x >= b.used) return false;
    int o = 0;
    while (o < x) o += entrySize(b, o);
    return o == x;
}

// The first NUL in [p, end), or end; eight bytes at a time.
inline const unsigned char* findNul(const unsigned char* p, const unsigned char* end) {
    while (end - p >= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        const uint64_t zero = (w - 0x0101010101010101ULL) & ~w & 0x8080808080808080ULL;
        if (zero != 0) return p + (std::countr_zero(zero) >> 3);
        p += 8;
    }
    while (p < end && *p != 0) ++p;
    return p;
}

// ---------------------------------------------------------------------------------------------
// Distrust of blocks read from disk

bool validChild(int64_t offset, int64_t length) {
    return offset >= kHeaderSize && offset + kBlockSize <= length;
}

// Where a child may point; whether it lies inside the file is checked when it is read, so that
// the report names the offset that could not be read.
bool plausibleChild(int32_t offset) {
    return offset >= kHeaderSize;
}

bool wellFormed(const IndexBlock& b) {
    const int used = b.used;
    if (used < 0 || used > kEntryArea) return false;
    const bool leaf = b.leftChild == kNone;
    if (!leaf && !plausibleChild(b.leftChild)) return false;
    int o = 0;
    while (o < used) {
        if (used - o < kEntryOverhead) return false;
        // The key's NUL must lie inside the used bytes, after at most 79 characters.
        const int end = std::min(used, o + 8 + kMaxKeyLength + 1);
        const int k = static_cast<int>(findNul(b.entries + o + 8, b.entries + end) - b.entries);
        if (k >= end) return false;
        const int32_t child = childAt(b, o);
        if (leaf ? child != kNone : !plausibleChild(child)) return false;
        o = k + 1;
    }
    return true;
}

bool headerWellFormed(const IndexHeader& h) {
    return wellFormed(h.root) && (h.freeHead == kNone || plausibleChild(h.freeHead));
}

// ---------------------------------------------------------------------------------------------
// The block cache: 24 slots shared by all files; a miss takes the slot after the last one.

void prepareCache() {
    if (engine.cacheReady) return;
    for (Slot& s : engine.slots) {
        s.changed = 0;
        s.file = 0;
        s.pins = 0;
        s.img.ownOffset = kNone;
    }
    engine.last = 0;
    engine.cacheReady = true;
}

void clearSlot(Slot& s) {
    s.changed = 0;
    s.file = 0;
    s.img.ownOffset = kNone;
}

void forgetBlocks(int16_t id) {
    for (Slot& s : engine.slots)
        if (s.file == id) clearSlot(s);
}

// Takes the slot after the last one (passing over pinned slots), writing back what it held.
int takeSlot(int16_t id) {
    int i = engine.last;
    do {
        i = (i + 1) % kCacheSlots;
    } while (engine.slots[i].pins > 0);
    Slot& s = engine.slots[i];
    if (s.changed) {
        if (FileState* owner = fileOf(s.file)) writeAt(*owner, &s.img, kBlockSize, s.img.ownOffset);
    }
    s.changed = 0;
    s.file = id;
    s.img.ownOffset = kNone;
    engine.last = i;
    return i;
}

int fetchBlock(int16_t id, FileState& f, int32_t offset) {
    for (int i = 0; i < kCacheSlots; ++i) {
        const Slot& s = engine.slots[i];
        if (s.file == id && s.img.ownOffset == offset) {
            engine.last = i;
            return i;
        }
    }
    if (!validChild(offset, f.length)) indexError(1, offset);
    const int i = takeSlot(id);
    Slot& s = engine.slots[i];
    readAt(f, &s.img, kBlockSize, offset);
    if (s.img.ownOffset != offset || !wellFormed(s.img)) {
        clearSlot(s);
        indexError(1, offset);
    }
    return i;
}

class Pin {
  public:
    explicit Pin(int slot) : slot_(slot) {
        if (slot_ >= 0) ++engine.slots[slot_].pins;
    }
    ~Pin() { release(); }
    void release() {
        if (slot_ >= 0 && engine.slots[slot_].pins > 0) --engine.slots[slot_].pins;
        slot_ = -1;
    }
    Pin(const Pin&) = delete;
    Pin& operator=(const Pin&) = delete;

  private:
    int slot_;
};

void flushFile(int16_t id, FileState& f) {
    if (f.headerChanged) {
        writeAt(f, &f.header, kHeaderSize, 0);
        f.headerChanged = false;
    }
    for (Slot& s : engine.slots) {
        if (s.file == id && s.changed) {
            writeAt(f, &s.img, kBlockSize, s.img.ownOffset);
            s.changed = 0;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// One operation on one descriptor

struct Ref {
    IndexBlock* b;
    int slot;  // -1: the root, held in the header
};

class Op {
  public:
    Op(IndexDescriptor& d, FileState& f) : d_(d), f_(f) {}

    IndexDescriptor& d() { return d_; }
    FileState& f() { return f_; }
    int16_t id() const { return d_.file; }
    bool dups() const { return d_.duplicatesAllowed != 0; }
    IndexBlock& root() { return f_.header.root; }

    Ref enterLevel(int level) {
        if (level == 0) {
            d_.stack[0].block = 0;
            return {&f_.header.root, -1};
        }
        const int s = fetchBlock(id(), f_, d_.stack[level].block);
        return {&engine.slots[s].img, s};
    }
    Ref fetch(int32_t offset) {
        const int s = fetchBlock(id(), f_, offset);
        return {&engine.slots[s].img, s};
    }
    void markChanged(Ref r) {
        if (r.slot < 0)
            f_.headerChanged = true;
        else
            engine.slots[r.slot].changed = 1;
    }

    // Moves to level + 1 at the given child, position -1.
    int descend(int level, int32_t child) {
        if (level + 1 >= kMaxLevels) indexError(1, child);
        ++level;
        d_.stack[level] = {child, -1};
        if (level > depth_) depth_ = level;
        return level;
    }

    struct Search {
        int cmp;
        int before;
        int position;
    };
    static Search searchBlock(const IndexBlock& b, const char* key);
    bool searchTree(const char* key, bool stopAtFirst);
    bool findExact(const IndexEntry& wanted);
    int stepNext(IndexEntry* out);
    int stepPrev(IndexEntry* out);
    void currentEntry(IndexEntry& out);
    bool insertEntry(IndexEntry e);
    IndexEntry splitBlock(Ref r, int ins, const IndexEntry& e);
    void growRoot(const IndexEntry& up);
    int32_t allocBlock();
    void writeNewBlock(const IndexBlock& b, int32_t offset);
    void freeBlock(int32_t offset, int slot);
    bool replaceEntry(int level, IndexEntry e);
    void removeAndRebalance(int level, int position);
    int mergeOrBalance(int level);
    void collapseRoot();
    bool pathTo(int level, int32_t offset, const char* key, int32_t target);
    bool pathStillHolds();
    bool restorePlace();
    void setPlace(Place place, const IndexEntry* e);

  private:
    IndexDescriptor& d_;
    FileState& f_;
    int depth_ = 0;  // deepest level reached in this operation
};

Op::Search Op::searchBlock(const IndexBlock& b, const char* key) {
    int o = 0;
    int before = -1;
    const auto* k = reinterpret_cast<const unsigned char*>(key);
    while (o < b.used) {
        const auto* e = b.entries + o + 8;
        int i = 0;
        while (k[i] == e[i] && k[i] != 0) ++i;
        const int cmp = static_cast<int>(k[i]) - static_cast<int>(e[i]);
        if (cmp <= 0) return {cmp, before, cmp == 0 ? o : before};
        before = o;
        o += kEntryOverhead + i +
             static_cast<int>(std::strlen(reinterpret_cast<const char*>(e + i)));
    }
    return {1, before, before};
}

bool Op::searchTree(const char* key, bool stopAtFirst) {
    bool found = false;
    int rememberedLevel = 0;
    int rememberedPosition = -1;
    int level = 0;
    d_.stack[0] = {0, -1};
    for (;;) {
        const Ref r = enterLevel(level);
        Search s = searchBlock(*r.b, key);
        if (s.cmp == 0) {
            found = true;
            if (stopAtFirst && !dups()) {
                d_.stack[level].position = static_cast<int16_t>(s.position);
                d_.currentLevel = static_cast<int16_t>(level);
                return true;
            }
            if (dups()) {
                rememberedLevel = level;
                rememberedPosition = s.position;
                s.position = s.before;
            }
        }
        d_.stack[level].position = static_cast<int16_t>(s.position);
        const int32_t child = s.position == -1 ? r.b->leftChild : childAt(*r.b, s.position);
        if (child == kNone) break;
        level = descend(level, child);
    }
    d_.currentLevel = static_cast<int16_t>(level);
    if (dups() && found && stopAtFirst) {
        d_.currentLevel = static_cast<int16_t>(rememberedLevel);
        d_.stack[rememberedLevel].position = static_cast<int16_t>(rememberedPosition);
    }
    return found;
}

void Op::currentEntry(IndexEntry& out) {
    const Ref r = enterLevel(d_.currentLevel);
    copyOut(*r.b, d_.stack[d_.currentLevel].position, out);
}

// Positions on the entry with the wanted key (and, with equal keys allowed, record offset).
bool Op::findExact(const IndexEntry& wanted) {
    if (!searchTree(wanted.key, true)) return false;
    if (!dups()) return true;
    Ref r = enterLevel(d_.currentLevel);
    if (recordAt(*r.b, d_.stack[d_.currentLevel].position) == wanted.recordOffset) return true;
    IndexEntry e;
    for (;;) {
        if (stepNext(&e) != 1 || std::strcmp(e.key, wanted.key) != 0) return false;
        if (e.recordOffset == wanted.recordOffset) return true;
    }
}

int Op::stepNext(IndexEntry* out) {
    int level = d_.currentLevel;
    Ref r = enterLevel(level);
    int pos = d_.stack[level].position;
    if (pos > r.b->used) pos = r.b->used;
    int32_t child = pos == -1 ? r.b->leftChild : pos == r.b->used ? kNone : childAt(*r.b, pos);
    while (child != kNone) {
        level = descend(level, child);
        r = enterLevel(level);
        pos = -1;
        child = r.b->leftChild;
    }
    pos = pos == -1 ? 0 : pos == r.b->used ? pos : pos + entrySize(*r.b, pos);
    while (pos >= r.b->used) {
        if (level == 0) {
            d_.currentLevel = 0;
            d_.stack[0].position = r.b->used;
            return -2;
        }
        --level;
        r = enterLevel(level);
        pos = d_.stack[level].position;
        pos = pos == -1 ? 0 : pos + entrySize(*r.b, pos);
    }
    d_.currentLevel = static_cast<int16_t>(level);
    d_.stack[level].position = static_cast<int16_t>(pos);
    if (out) copyOut(*r.b, pos, *out);
    return 1;
}

int Op::stepPrev(IndexEntry* out) {
    int level = d_.currentLevel;
    Ref r = enterLevel(level);
    int pos = d_.stack[level].position;
    // Before the first entry of the whole index: stays there.
    if (level == 0 && pos == -1) return -2;
    if (pos > r.b->used) pos = r.b->used;
    pos = pos <= 0 ? -1 : entryBefore(*r.b, pos);
    d_.stack[level].position = static_cast<int16_t>(pos);
    int32_t child = pos == -1 ? r.b->leftChild : childAt(*r.b, pos);
    while (child != kNone) {
        level = descend(level, child);
        r = enterLevel(level);
        pos = lastEntry(*r.b);
        d_.stack[level].position = static_cast<int16_t>(pos);
        child = pos == -1 ? r.b->leftChild : childAt(*r.b, pos);
    }
    while (pos == -1) {
        if (level == 0) {
            d_.currentLevel = 0;
            return -2;
        }
        --level;
        r = enterLevel(level);
        pos = d_.stack[level].position;
    }
    d_.currentLevel = static_cast<int16_t>(level);
    if (out) copyOut(*r.b, pos, *out);
    return 1;
}

// Inserts e after the current level's position, splitting full blocks upward. True when a
// block split (the position stack no longer describes the path then).
bool Op::insertEntry(IndexEntry e) {
    bool split = false;
    int level = d_.currentLevel;
    for (;;) {
        const Ref r = enterLevel(level);
        const int pos = d_.stack[level].position;
        const int ins = pos == -1 ? 0 : pos + entrySize(*r.b, pos);
        markChanged(r);
        if (r.b->used + entrySize(e) <= kEntryArea) {
            insertAt(*r.b, ins, e);
            if (!split) d_.stack[level].position = static_cast<int16_t>(ins);
            break;
        }
        e = splitBlock(r, ins, e);
        split = true;
        if (level == 0) {
            growRoot(e);
            break;
        }
        --level;
    }
    return split;
}

IndexEntry Op::splitBlock(Ref r, int ins, const IndexEntry& e) {
    Pin pin(r.slot);
    IndexBlock& b = *r.b;
    const int threshold = b.used / 2 + 4;
    int sp = 0;
    for (int o = 0; o < b.used && o < threshold; o += entrySize(b, o)) sp = o;

    IndexEntry up;
    if (ins == sp) {
        up = e;
    } else {
        copyOut(b, sp, up);
        removeAt(b, sp);
    }
    const int upSize = entrySize(up);
    const int32_t offset = allocBlock();
    const int s = takeSlot(id());
    IndexBlock& n = engine.slots[s].img;
    std::memset(&n, 0, sizeof n);
    n.ownOffset = offset;
    n.used = static_cast<int16_t>(b.used - sp);
    n.leftChild = up.child;
    std::memcpy(n.entries, b.entries + sp, static_cast<size_t>(n.used));
    b.used = static_cast<int16_t>(sp);
    up.child = offset;
    if (ins < sp)
        insertAt(b, ins, e);
    else if (ins > sp)
        insertAt(n, ins - upSize - sp, e);
    writeNewBlock(n, offset);
    markChanged(r);
    return up;
}

void Op::growRoot(const IndexEntry& up) {
    // A tenth level has no place in the position stack.
    if (depth_ + 1 >= kMaxLevels) indexError(2, 0);
    IndexBlock& root = f_.header.root;
    const int32_t offset = allocBlock();
    const int s = takeSlot(id());
    IndexBlock& left = engine.slots[s].img;
    left = root;
    left.ownOffset = offset;
    writeNewBlock(left, offset);
    const int size = entrySize(up);
    std::memcpy(root.entries, &up, static_cast<size_t>(size));
    root.used = static_cast<int16_t>(size);
    root.leftChild = offset;
    for (int i = kMaxLevels - 1; i > 0; --i) d_.stack[i] = d_.stack[i - 1];
    d_.stack[0] = {0, 0};
    d_.stack[1].block = offset;
    d_.currentLevel = 0;
    ++f_.header.levels;
    f_.headerChanged = true;
    ++depth_;
}

int32_t Op::allocBlock() {
    const int32_t head = f_.header.freeHead;
    if (head != kNone) {
        unsigned char b[kBlockHeaderSize];
        readAt(f_, b, sizeof b, head);
        const int32_t next = load32(b);
        const int32_t mark = load32(b + 6);
        bool cached = false;
        for (const Slot& s : engine.slots) cached |= s.file == id() && s.img.ownOffset == head;
        if (mark != kFreeMark || cached || (next != kNone && !plausibleChild(next)))
            indexError(1, head);
        f_.header.freeHead = next;
        f_.headerChanged = true;
        return head;
    }
    if (f_.length + kBlockSize > INT32_MAX) indexError(2, static_cast<long>(f_.length));
    return static_cast<int32_t>(f_.length);
}

void Op::writeNewBlock(const IndexBlock& b, int32_t offset) {
    writeAt(f_, &b, kBlockSize, offset);
}

void Op::freeBlock(int32_t offset, int slot) {
    Slot& s = engine.slots[slot];
    s.img.leftChild = kFreeMark;
    s.img.ownOffset = f_.header.freeHead;
    writeAt(f_, &s.img, kBlockSize, offset);
    f_.header.freeHead = offset;
    f_.headerChanged = true;
    clearSlot(s);
    s.pins = 0;
}

bool Op::replaceEntry(int level, IndexEntry e) {
    const Ref r = enterLevel(level);
    const int pos = d_.stack[level].position;
    e.child = childAt(*r.b, pos);
    removeAt(*r.b, pos);
    markChanged(r);
    d_.stack[level].position = static_cast<int16_t>(pos == 0 ? -1 : entryBefore(*r.b, pos));
    d_.currentLevel = static_cast<int16_t>(level);
    return insertEntry(e);
}

void Op::collapseRoot() {
    IndexBlock& root = f_.header.root;
    const int32_t offset = root.leftChild;
    const Ref child = fetch(offset);
    root = *child.b;
    --f_.header.levels;
    f_.headerChanged = true;
    freeBlock(offset, child.slot);
}

// Removes the entry at the level's position, then merges or balances upward.
void Op::removeAndRebalance(int level, int position) {
    Ref r = enterLevel(level);
    removeAt(*r.b, position);
    markChanged(r);
    for (;;) {
        if (level == 0) {
            if (r.b->used == 0 && r.b->leftChild != kNone) collapseRoot();
            return;
        }
        if (r.b->used >= kMergeThreshold) return;
        const int separator = mergeOrBalance(level);
        if (separator < 0) return;
        --level;
        r = enterLevel(level);
        removeAt(*r.b, separator);
        markChanged(r);
    }
}

// Repairs block B at `level` that fell below the threshold. Returns the offset in the parent of
// the separator to remove when two blocks merged, else -1.
int Op::mergeOrBalance(int level) {
    const int parentLevel = level - 1;
    const Ref p = enterLevel(parentLevel);
    Pin pinP(p.slot);
    const int32_t parentOffset = d_.stack[parentLevel].block;
    const int sepBefore = d_.stack[parentLevel].position;
    const int q = sepBefore == -1 ? 0 : sepBefore + entrySize(*p.b, sepBefore);
    const int32_t bOffset = d_.stack[level].block;
    const Ref b = fetch(bOffset);
    Pin pinB(b.slot);

    if (q < p.b->used) {
        const int sSize = entrySize(*p.b, q);
        const int32_t rOffset = childAt(*p.b, q);
        if (b.b->used + sSize >= kEntryArea) return -1;
        if (rOffset == bOffset || rOffset == parentOffset) indexError(1, rOffset);
        const Ref r = fetch(rOffset);
        Pin pinR(r.slot);
        const bool merge = b.b->used + sSize + r.b->used < kEntryArea;
        if (!merge && r.b->used <= b.b->used + sSize) return -1;
        IndexEntry s;
        copyOut(*p.b, q, s);
        s.child = r.b->leftChild;
        insertAt(*b.b, b.b->used, s);
        markChanged(b);
        if (merge) {
            std::memcpy(b.b->entries + b.b->used, r.b->entries, static_cast<size_t>(r.b->used));
            b.b->used = static_cast<int16_t>(b.b->used + r.b->used);
            pinR.release();
            freeBlock(rOffset, r.slot);
            return q;
        }
        IndexEntry first;
        copyOut(*r.b, 0, first);
        removeAt(*r.b, 0);
        r.b->leftChild = first.child;
        markChanged(r);
        pinR.release();
        pinB.release();
        pinP.release();
        d_.stack[parentLevel].position = static_cast<int16_t>(q);
        replaceEntry(parentLevel, first);
        return -1;
    }

    // B is the parent's last child: use its left sibling.
    if (sepBefore == -1) return -1;
    const int sSize = entrySize(*p.b, sepBefore);
    const int32_t lOffset =
        sepBefore == 0 ? p.b->leftChild : childAt(*p.b, entryBefore(*p.b, sepBefore));
    if (b.b->used + sSize >= kEntryArea) return -1;
    if (lOffset == bOffset || lOffset == parentOffset) indexError(1, lOffset);
    const Ref l = fetch(lOffset);
    Pin pinL(l.slot);
    const bool merge = b.b->used + sSize + l.b->used < kEntryArea;
    if (!merge && l.b->used <= b.b->used + sSize) return -1;
    IndexEntry s;
    copyOut(*p.b, sepBefore, s);
    s.child = b.b->leftChild;
    insertAt(*b.b, 0, s);
    markChanged(b);
    if (merge) {
        std::memcpy(l.b->entries + l.b->used, b.b->entries, static_cast<size_t>(b.b->used));
        l.b->used = static_cast<int16_t>(l.b->used + b.b->used);
        markChanged(l);
        pinB.release();
        freeBlock(bOffset, b.slot);
        return sepBefore;
    }
    const int t = lastEntry(*l.b);
    IndexEntry lastOfLeft;
    copyOut(*l.b, t, lastOfLeft);
    removeAt(*l.b, t);
    b.b->leftChild = lastOfLeft.child;
    markChanged(l);
    pinL.release();
    pinB.release();
    pinP.release();
    d_.stack[parentLevel].position = static_cast<int16_t>(sepBefore);
    replaceEntry(parentLevel, lastOfLeft);
    return -1;
}

// Rebuilds the position stack down to block `target`, trying every child that may hold key.
bool Op::pathTo(int level, int32_t offset, const char* key, int32_t target) {
    d_.stack[level].block = offset;
    Ref r = enterLevel(level);
    if (level > 0 && offset == target) {
        d_.currentLevel = static_cast<int16_t>(level);
        return true;
    }
    // Candidates, right to left: the entries equal to key, then the one before the first.
    int16_t candidates[kEntryArea / kEntryOverhead + 2];
    int count = 0;
    const Search s = searchBlock(*r.b, key);
    candidates[count++] = static_cast<int16_t>(s.before);
    if (s.cmp == 0) {
        for (int o = s.position; o < r.b->used && std::strcmp(keyAt(*r.b, o), key) == 0;
             o += entrySize(*r.b, o))
            candidates[count++] = static_cast<int16_t>(o);
    }
    while (count > 0) {
        const int pos = candidates[--count];
        r = enterLevel(level);
        const int32_t child = pos == -1 ? r.b->leftChild : childAt(*r.b, pos);
        if (child == kNone) return false;
        if (level + 1 >= kMaxLevels) indexError(1, child);
        d_.stack[level].position = static_cast<int16_t>(pos);
        if (pathTo(level + 1, child, key, target)) return true;
    }
    return false;
}

// True when the position stack still runs from the root through live child links to the
// entry last returned.
bool Op::pathStillHolds() {
    const int current = d_.currentLevel;
    if (current < 0 || current >= kMaxLevels || d_.stack[0].block != 0) return false;
    Ref r = enterLevel(0);
    for (int level = 0;; ++level) {
        const int pos = d_.stack[level].position;
        if (level == current) {
            return isEntryStart(*r.b, pos) &&
                   std::strcmp(keyAt(*r.b, pos), d_.placeEntry.key) == 0 &&
                   recordAt(*r.b, pos) == d_.placeEntry.recordOffset;
        }
        if (pos != -1 && !isEntryStart(*r.b, pos)) return false;
        const int32_t child = pos == -1 ? r.b->leftChild : childAt(*r.b, pos);
        if (child == kNone || child != d_.stack[level + 1].block) return false;
        r = fetch(child);
    }
}

// True when the entry last returned is gone: the position is then the gap it left, which
// indexNext continues from and indexPrev must first step over.
bool Op::restorePlace() {
    switch (d_.place) {
        case kPlaceEnd:
            d_.currentLevel = 0;
            d_.stack[0] = {0, root().used};
            break;
        case kPlaceGap:
            searchTree(d_.placeEntry.key, false);
            break;
        case kPlaceEntry:
            if (!pathStillHolds() && !findExact(d_.placeEntry)) {
                searchTree(d_.placeEntry.key, false);
                return true;
            }
            break;
        default:
            d_.currentLevel = 0;
            d_.stack[0] = {0, -1};
            break;
    }
    return false;
}

void Op::setPlace(Place place, const IndexEntry* e) {
    d_.place = place;
    if (e && &d_.placeEntry != e) {
        d_.placeEntry.child = e->child;
        d_.placeEntry.recordOffset = e->recordOffset;
        std::memcpy(d_.placeEntry.key, e->key, std::strlen(e->key) + 1);
    }
}

// ---------------------------------------------------------------------------------------------
// The shared-mode bracket

bool indexLockRegion(int fd, off_t start, off_t length) {
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        if (lockCalls.tryLock(fd, start, length)) return true;
        delayMilliseconds(kLockDelayMs);
    }
    return false;
}

int64_t fileLength(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) indexError(1, 0);
    return st.st_size;
}

bool indexLockFile(FileState& f) {
    const off_t length = static_cast<off_t>(fileLength(f.fd));
    if (!indexLockRegion(f.fd, 0, length)) return false;
    f.locked = true;
    f.lockedLength = length;
    // The file may have grown while we waited.
    f.length = fileLength(f.fd);
    IndexHeader fresh;
    readExact(f.fd, &fresh, kHeaderSize, 0);
    if (!headerWellFormed(fresh)) indexError(1, 0);
    f.header = fresh;
    f.headerChanged = false;
    return true;
}

void indexUnlockFile(int16_t id, FileState& f) {
    flushFile(id, f);
    // Cleared even when the unlock fails, so that the next operation locks again rather than
    // running unprotected; a lock still held on this handle is taken over and released then.
    lockCalls.unlock(f.fd, 0, f.lockedLength);
    f.locked = false;
    forgetBlocks(id);
}

// Runs one public operation: lock in shared mode, work, flush and unlock. When an error
// handler escapes mid-way, the lock is released and nothing half-done is written.
class Bracket {
  public:
    explicit Bracket(int16_t id, FileState& f) : id_(id), f_(f) {
        if (sharedMode && !f_.locked) {
            if (!indexLockFile(f_)) {
                refused_ = true;
                return;
            }
            owns_ = true;
        }
    }
    ~Bracket() {
        if (!owns_) return;
        for (Slot& s : engine.slots) s.pins = 0;
        forgetBlocks(id_);
        f_.headerChanged = false;
        lockCalls.unlock(f_.fd, 0, f_.lockedLength);
        f_.locked = false;
    }
    Bracket(const Bracket&) = delete;
    Bracket& operator=(const Bracket&) = delete;

    bool refused() const { return refused_; }
    void finish() {
        if (owns_) indexUnlockFile(id_, f_);
        owns_ = false;
    }

  private:
    int16_t id_;
    FileState& f_;
    bool owns_ = false;
    bool refused_ = false;
};

// Cuts the caller's key to 79 characters when it has no NUL within the field.
void cutKey(IndexEntry& e) {
    e.key[kMaxKeyLength] = '\0';
}

template <class Body>
int16_t runOperation(IndexDescriptor& d, Body&& body) {
    FileState* f = fileOf(d);
    if (!f) return -1;
    Bracket bracket(d.file, *f);
    if (bracket.refused()) return -1;
    Op op(d, *f);
    const int16_t result = body(op);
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

int16_t registerFile(int fd, const struct stat& st) {
    auto state = std::make_unique<FileState>();
    state->fd = fd;
    state->device = st.st_dev;
    state->inode = st.st_ino;
    state->refs = 1;
    state->length = st.st_size;
    state->serial = ++engine.openings;
    for (size_t i = 0; i < engine.files.size(); ++i) {
        if (!engine.files[i]) {
            engine.files[i] = std::move(state);
            return static_cast<int16_t>(i + 1);
        }
    }
    if (engine.files.size() >= INT16_MAX) indexError(0, 0);
    engine.files.push_back(std::move(state));
    return static_cast<int16_t>(engine.files.size());
}

int16_t findOpenFile(const struct stat& st) {
    for (size_t i = 0; i < engine.files.size(); ++i) {
        const FileState* f = engine.files[i].get();
        if (f && f->device == st.st_dev && f->inode == st.st_ino)
            return static_cast<int16_t>(i + 1);
    }
    return 0;
}

void releaseFile(int16_t id) {
    engine.files[id - 1].reset();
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

// ---------------------------------------------------------------------------------------------
// Public operations

void setIndexKey(IndexEntry& entry, std::string_view key) {
    const size_t n = key.size() < kMaxKeyLength ? key.size() : kMaxKeyLength;
    std::memcpy(entry.key, key.data(), n);
    entry.key[n] = '\0';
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

void setIndexLockCalls(const IndexLockCalls* calls) {
    lockCalls = calls ? *calls : kDefaultLockCalls;
}

int16_t indexOpen(const std::string& path, IndexDescriptor& d, int16_t duplicatesAllowed) {
    prepareCache();
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) indexError(0, 0);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        indexError(0, 0);
    }
    // A second descriptor of a file already open shares its header and cached blocks.
    if (const int16_t id = findOpenFile(st)) {
        ::close(fd);
        ++fileOf(id)->refs;
        startDescriptor(d, id, duplicatesAllowed);
        return 1;
    }
    const int16_t id = registerFile(fd, st);
    startDescriptor(d, id, duplicatesAllowed);
    FileState& f = *fileOf(id);
    readExact(fd, &f.header, kHeaderSize, 0);
    if (!headerWellFormed(f.header)) indexError(1, 0);
    f.headerChanged = false;
    mapFile(f);
    return 1;
}

int16_t indexCreate(const std::string& path, IndexDescriptor& d, int16_t duplicatesAllowed) {
    prepareCache();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) indexError(0, 0);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        indexError(0, 0);
    }
    int16_t id = findOpenFile(st);
    if (id) {
        // Truncated under other descriptors: what they cached belongs to the old tree.
        ::close(fd);
        forgetBlocks(id);
        ++fileOf(id)->refs;
    } else {
        id = registerFile(fd, st);
    }
    FileState& f = *fileOf(id);
    startDescriptor(d, id, duplicatesAllowed);
    std::memset(&f.header, 0, sizeof f.header);
    f.header.root.ownOffset = 0;
    f.header.root.used = 0;
    f.header.root.leftChild = kNone;
    f.header.freeHead = kNone;
    f.header.levels = 1;
    f.headerChanged = false;
    ++f.generation;
    d.generation = f.generation;
    f.length = 0;  // truncated
    writeAt(f, &f.header, kHeaderSize, 0);
    if (!f.map) mapFile(f);
    return 1;
}

int16_t indexClose(IndexDescriptor& d) {
    const int16_t id = d.file;
    FileState* f = fileOf(d);
    if (!f) return 1;
    flushFile(id, *f);
    d.file = 0;
    if (--f->refs > 0) return 1;
    forgetBlocks(id);
    unmapFile(*f);
    const int rc = ::close(f->fd);
    releaseFile(id);
    if (rc != 0) indexError(2, 0);
    return 1;
}

void indexFlush(IndexDescriptor& d) {
    if (FileState* f = fileOf(d)) flushFile(d.file, *f);
}

void indexAbandon(IndexDescriptor& d) {
    const int16_t id = d.file;
    FileState* f = fileOf(d);
    d.file = 0;
    if (!f) return;
    for (Slot& s : engine.slots) s.pins = 0;
    forgetBlocks(id);
    f->headerChanged = false;
    if (f->locked) {
        lockCalls.unlock(f->fd, 0, f->lockedLength);
        f->locked = false;
    }
    if (--f->refs > 0) {
        // The header in memory may be half-changed: take the file's again.
        f->length = fileLength(f->fd);
        ++f->generation;
        if (::pread(f->fd, &f->header, kHeaderSize, 0) != kHeaderSize ||
            !headerWellFormed(f->header)) {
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
    return runOperation(d, [&](Op& op) -> int16_t {
        d.currentLevel = 0;
        d.stack[0] = {0, -1};
        const int r = op.stepNext(&e);
        op.setPlace(r == 1 ? kPlaceEntry : kPlaceEnd, r == 1 ? &e : nullptr);
        return static_cast<int16_t>(r);
    });
}

int16_t indexLast(IndexEntry& e, IndexDescriptor& d) {
    return runOperation(d, [&](Op& op) -> int16_t {
        d.currentLevel = 0;
        d.stack[0] = {0, op.root().used};
        const int r = op.stepPrev(&e);
        op.setPlace(r == 1 ? kPlaceEntry : kPlaceStart, r == 1 ? &e : nullptr);
        return static_cast<int16_t>(r);
    });
}

int16_t indexNext(IndexEntry& e, IndexDescriptor& d) {
    return runOperation(d, [&](Op& op) -> int16_t {
        (void)revalidate(op);
        const int r = op.stepNext(&e);
        op.setPlace(r == 1 ? kPlaceEntry : kPlaceEnd, r == 1 ? &e : nullptr);
        return static_cast<int16_t>(r);
    });
}

int16_t indexPrev(IndexEntry& e, IndexDescriptor& d) {
    return runOperation(d, [&](Op& op) -> int16_t {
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
    return runOperation(d, [&](Op& op) -> int16_t {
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
    return runOperation(d, [&](Op& op) -> int16_t {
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
    return runOperation(d, [&](Op& op) -> int16_t {
        if (!op.findExact(e)) {
            op.setPlace(kPlaceGap, &e);
            return 0;
        }
        op.currentEntry(e);
        op.setPlace(kPlaceEntry, &e);
        return 1;
    });
}

int16_t indexAdd(IndexEntry& e, IndexDescriptor& d) {
    cutKey(e);
    e.child = kNone;
    return runOperation(d, [&](Op& op) -> int16_t {
        if (op.searchTree(e.key, false) && !d.duplicatesAllowed) {
            op.setPlace(kPlaceGap, &e);
            return 0;
        }
        IndexEntry added;
        std::memcpy(&added, &e, static_cast<size_t>(entrySize(e)));
        // With a split the stack no longer describes the path; without one the leaf's
        // position is already on the new entry. Either way indexNext continues after it.
        if (op.insertEntry(added)) op.searchTree(e.key, true);
        ++op.f().generation;
        op.setPlace(kPlaceEntry, &e);
        return 1;
    });
}

int16_t indexDelete(IndexEntry& e, IndexDescriptor& d) {
    cutKey(e);
    return runOperation(d, [&](Op& op) -> int16_t {
        if (!op.findExact(e)) {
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

int16_t indexHold(IndexDescriptor& d) {
    FileState* f = fileOf(d);
    if (!f) return -1;
    if (!sharedMode || f->locked) return 0;
    return indexLockFile(*f) ? 1 : -1;
}

void indexRelease(IndexDescriptor& d) {
    FileState* f = fileOf(d);
    if (f && f->locked) indexUnlockFile(d.file, *f);
}
