#include "storage/IndexFiles.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "storage/Env.h"
#include "storage/FileServices.h"
#include "storage/IndexBlocks.h"
#include "storage/Journal.h"
#include "storage/RegionLock.h"
#include "storage/TDataPaths.h"
#include "storage/UnixFile.h"

namespace indexengine {

std::vector<std::unique_ptr<FileState>> openFiles;

namespace {

struct FileTable {
    uint32_t openings = 0;
    // Files whose last descriptor closed, the longest closed first (see parkFile).
    std::vector<std::unique_ptr<FileState>> parked;
};
constexpr size_t kParkedFiles = 64;

FileTable fileTable;

bool defaultTryLock(int fd, off_t start, off_t length, bool shared) {
    return regionlock::tryLock(fd, start, length,
                               shared ? regionlock::Kind::Shared : regionlock::Kind::Exclusive);
}
bool defaultUnlock(int fd, off_t start, off_t length) {
    return regionlock::unlock(fd, start, length);
}
constexpr IndexLockCalls kDefaultLockCalls{defaultTryLock, defaultUnlock};
IndexLockCalls lockCalls = kDefaultLockCalls;

}  // namespace

void markSound(FileState& f, int32_t offset) {
    if (sharedMode || !aligned(offset)) return;
    const size_t n = blockNumber(offset);
    if (n / 64 >= f.checked.size()) f.checked.resize(n / 64 + 1 + f.checked.size() / 2);
    f.checked[n / 64] |= uint64_t{1} << (n % 64);
}

void forgetSound(FileState& f, int32_t offset) {
    if (!aligned(offset)) return;
    const size_t n = blockNumber(offset);
    if (n / 64 < f.checked.size()) f.checked[n / 64] &= ~(uint64_t{1} << (n % 64));
}

const std::string& journalName(FileState& f) {
    if (!f.journalNameKnown) {
        const std::string::size_type slash = f.path.rfind('/');
        const std::string name = slash == std::string::npos ? f.path : f.path.substr(slash + 1);
        f.journalName = dataPath(name.c_str()) == f.path ? name : std::string();
        f.journalNameKnown = true;
    }
    return f.journalName;
}

void readExact(int fd, void* buffer, size_t size, int64_t offset) {
    if (!preadExact(fd, buffer, size, static_cast<off_t>(offset)))
        indexError(1, static_cast<long>(offset));
}

namespace {

void writeExact(int fd, const void* buffer, size_t size, int64_t offset) {
    if (!pwriteFull(fd, buffer, size, static_cast<off_t>(offset)))
        indexError(2, static_cast<long>(offset));
}

// The mapping covers twice the file (at least 16 MB) and is made again as the file grows;
// offsets are 32-bit, so it never needs more than 2 GB. Pages past the end of the file are
// never touched.
constexpr size_t kMapMinimum = size_t{16} << 20;
constexpr size_t kMapLimit = size_t{1} << 31;

bool mapped(const FileState& f, size_t size, int64_t offset) {
    return f.map && offset >= 0 && offset + static_cast<int64_t>(size) <= f.length &&
           static_cast<size_t>(offset) + size <= f.mapSize;
}

}  // namespace

void unmapFile(FileState& f) {
    if (f.map) ::munmap(f.map, f.mapSize);
    f.map = nullptr;
    f.mapSize = 0;
}

namespace {

size_t mapSizeFor(int64_t length) {
    size_t size = kMapMinimum;
    while (size < kMapLimit && size < 2 * static_cast<size_t>(length)) size *= 2;
    return size;
}

}  // namespace

void mapFile(FileState& f) {
    unmapFile(f);
    const size_t size = mapSizeFor(f.length);
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, f.fd, 0);
    if (p == MAP_FAILED) return;  // the positioned calls serve as well
    f.map = static_cast<unsigned char*>(p);
    f.mapSize = size;
}

void* mappedAt(const FileState& f, size_t size, int64_t offset) {
    return mapped(f, size, offset) ? f.map + offset : nullptr;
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
        keepMapped(f);
    }
}

void keepMapped(FileState& f) {
    if (!f.map || 2 * static_cast<size_t>(f.length) <= f.mapSize || f.mapSize >= kMapLimit) return;
    // Moved rather than made again, the pages already mapped keep their page table entries: a
    // new mapping would fault on every page of the file once more.
    const size_t size = mapSizeFor(f.length);
    void* p = ::mremap(f.map, f.mapSize, size, MREMAP_MAYMOVE);
    if (p == MAP_FAILED) {
        mapFile(f);
        return;
    }
    f.map = static_cast<unsigned char*>(p);
    f.mapSize = size;
}

int64_t fileLength(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) indexError(1, 0);
    return st.st_size;
}

bool tryReadAt(const FileState& f, void* buffer, size_t size, int64_t offset) {
    if (mapped(f, size, offset)) {
        std::memcpy(buffer, f.map + offset, size);
        return true;
    }
    return preadExact(f.fd, buffer, size, static_cast<off_t>(offset));
}

int64_t lengthNow(FileState& f) {
    if (f.lengthStale) {
        f.length = fileLength(f.fd);
        f.lengthStale = false;
    }
    return f.length;
}

void refreshHeader(FileState& f) {
    if (!f.headerStale) return;
    f.headerStale = false;
    f.headerChanged = false;
    // The header held is sound (read and checked, or written so): when the file's is the same,
    // as it mostly is, it needs no check.
    const void* onFile = mappedAt(f, kHeaderSize, 0);
    if (onFile && std::memcmp(onFile, &f.header, kHeaderSize) == 0) return;
    // Straight into place: a header that fails its check ends the program anyway.
    readAt(f, &f.header, kHeaderSize, 0);
    if (!headerWellFormed(f.header)) indexError(1, 0);
}

void flushHeader(FileState& f) {
    if (!f.headerChanged) return;
    writeAt(f, &f.header, kHeaderSize, 0);
    f.headerChanged = false;
}

namespace {

int16_t place(std::unique_ptr<FileState> state) {
    state->serial = ++fileTable.openings;
    for (size_t i = 0; i < openFiles.size(); ++i) {
        if (!openFiles[i]) {
            openFiles[i] = std::move(state);
            return static_cast<int16_t>(i + 1);
        }
    }
    if (openFiles.size() >= INT16_MAX) indexError(0, 0);
    openFiles.push_back(std::move(state));
    return static_cast<int16_t>(openFiles.size());
}

void closeParked(std::unique_ptr<FileState> f) {
    unmapFile(*f);
    if (::close(f->fd) != 0) {
        // The error of a close that the owner asked for long ago; the report names the file.
        indexError(2, 0);
    }
}

}  // namespace

int16_t registerFile(int fd, const struct stat& st, const std::string& path) {
    auto state = std::make_unique<FileState>();
    state->fd = fd;
    state->path = path;
    state->device = st.st_dev;
    state->inode = st.st_ino;
    state->refs = 1;
    state->length = st.st_size;
    return place(std::move(state));
}

namespace {

// A child process shares its parent's open file descriptions, and with them their locks: it
// gives up the files its parent kept instead of locking through them as if it were the parent.
void forgetParkedInChild() {
    for (auto& f : fileTable.parked) {
        unmapFile(*f);
        ::close(f->fd);
    }
    fileTable.parked.clear();
}

}  // namespace

void parkFile(int16_t id) {
    static const bool childForgets = ::pthread_atfork(nullptr, nullptr, forgetParkedInChild) == 0;
    if (!childForgets) {
        closeParked(std::move(openFiles[id - 1]));
        return;
    }
    std::unique_ptr<FileState> f = std::move(openFiles[id - 1]);
    fileTable.parked.push_back(std::move(f));
    if (fileTable.parked.size() > kParkedFiles) {
        std::unique_ptr<FileState> oldest = std::move(fileTable.parked.front());
        fileTable.parked.erase(fileTable.parked.begin());
        closeParked(std::move(oldest));
    }
}

namespace {

// The kept file with st's device and inode, taken out of the kept ones; nullptr when none.
std::unique_ptr<FileState> takeParked(const struct stat& st) {
    auto& parked = fileTable.parked;
    const auto it = std::find_if(parked.begin(), parked.end(), [&](const auto& f) {
        return f->device == st.st_dev && f->inode == st.st_ino;
    });
    if (it == parked.end()) return nullptr;
    std::unique_ptr<FileState> f = std::move(*it);
    parked.erase(it);
    return f;
}

}  // namespace

int16_t reviveFile(const struct stat& st, const std::string& path) {
    std::unique_ptr<FileState> f = takeParked(st);
    if (!f) return 0;
    // Whatever happened to the file while it was closed: taken as it is now, as an opening
    // takes it, with only the handle and the mapping kept.
    f->path = path;
    f->journalNameKnown = false;
    f->refs = 1;
    f->length = st.st_size;
    f->checked.clear();
    f->headerChanged = false;
    f->headerStale = false;
    f->lengthStale = false;
    ++f->generation;
    FileState& state = *f;
    const int16_t id = place(std::move(f));
    if (state.map)
        keepMapped(state);
    else
        mapFile(state);
    return id;
}

void discardParked(const struct stat& st) {
    if (std::unique_ptr<FileState> f = takeParked(st)) closeParked(std::move(f));
}

int16_t findOpenFile(const struct stat& st) {
    for (size_t i = 0; i < openFiles.size(); ++i) {
        const FileState* f = openFiles[i].get();
        if (f && f->device == st.st_dev && f->inode == st.st_ino)
            return static_cast<int16_t>(i + 1);
    }
    return 0;
}

void releaseFile(int16_t id) {
    openFiles[id - 1].reset();
}

void releaseLock(FileState& f) {
    lockCalls.unlock(f.fd, 0, f.lockedLength);
    f.locked = false;
}

namespace {

bool attemptLock(int fd, off_t start, off_t length, bool shared) {
    const auto once = [&] { return lockCalls.tryLock(fd, start, length, shared); };
    return once() || regionlock::poll(once);
}

bool indexLockRegion(int fd, off_t start, off_t length, bool shared) {
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        if (attemptLock(fd, start, length, shared)) return true;
        delayMilliseconds(kLockDelayMs);
    }
    return false;
}

// What a workstation that ended part-way through an operation on the file left of it, written
// before anything is read under the lock just had.
void redoLeftBlocks(FileState& f) {
    journal::redoBlocks(journalName(f).c_str(),
                        [&f](int32_t offset, const unsigned char* bytes, std::size_t size) {
                            writeAt(f, bytes, size, offset);
                            forgetSound(f, offset);
                            return true;
                        });
    forgetTables();
}

}  // namespace

// Every workstation's range starts at byte 0, so any two of them meet there: the length
// last seen serves without asking the file for it first. The header and the length are read
// again once the lock is held, when first needed.
bool indexLockFile(FileState& f, Access access) {
    const off_t length = std::max<off_t>(static_cast<off_t>(f.length), kHeaderSize);
    if (!indexLockRegion(f.fd, 0, length, access == Access::Read)) return false;
    f.locked = true;
    f.lockedLength = length;
    f.headerStale = true;
    f.lengthStale = true;
    if (journal::blocksLeft() && !journalName(f).empty()) redoLeftBlocks(f);
    return true;
}

void indexUnlockFile(FileState& f) {
    // Each operation wrote its changes when it ended; the header is written here in case.
    flushHeader(f);
    // Cleared even when the unlock fails, so that the next operation locks again rather than
    // running unprotected; a lock still held on this handle is taken over and released then.
    releaseLock(f);
}

Bracket::Bracket(FileState& f, Access access) : f_(f) {
    if (sharedMode && !f_.locked) {
        if (!indexLockFile(f_, access)) {
            refused_ = true;
            return;
        }
        owns_ = true;
    }
}

Bracket::~Bracket() {
    if (!owns_) return;
    // An operation cut short: its copies go unwritten, and the next reads the header again.
    work.discard();
    f_.headerChanged = false;
    releaseLock(f_);
}

void Bracket::finish() {
    if (owns_) indexUnlockFile(f_);
    owns_ = false;
}

}  // namespace indexengine

int16_t indexHold(IndexDescriptor& d) {
    indexengine::FileState* f = indexengine::fileOf(d);
    if (!f) return -1;
    if (!sharedMode || f->locked) return 0;
    return indexengine::indexLockFile(*f, indexengine::Access::Write) ? 1 : -1;
}

void indexRelease(IndexDescriptor& d) {
    indexengine::FileState* f = indexengine::fileOf(d);
    if (f && f->locked) indexengine::indexUnlockFile(*f);
}

void setIndexLockCalls(const IndexLockCalls* calls) {
    using indexengine::kDefaultLockCalls;
    indexengine::lockCalls = calls ? *calls : kDefaultLockCalls;
}
