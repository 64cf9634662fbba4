#include "storage/IndexFiles.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <vector>

#include "storage/Env.h"
#include "storage/FileServices.h"
#include "storage/IndexCache.h"
#include "storage/RegionLock.h"
#include "storage/UnixFile.h"

namespace indexengine {

namespace {

struct FileTable {
    std::vector<std::unique_ptr<FileState>> files;  // number n is files[n - 1]
    uint32_t openings = 0;
};

FileTable fileTable;

bool defaultTryLock(int fd, off_t start, off_t length) {
    return regionlock::tryLock(fd, start, length);
}
bool defaultUnlock(int fd, off_t start, off_t length) {
    return regionlock::unlock(fd, start, length);
}
constexpr IndexLockCalls kDefaultLockCalls{defaultTryLock, defaultUnlock};
IndexLockCalls lockCalls = kDefaultLockCalls;

}  // namespace

FileState* fileOf(int16_t id) {
    if (id <= 0 || static_cast<size_t>(id) > fileTable.files.size()) return nullptr;
    return fileTable.files[id - 1].get();
}

FileState* fileOf(const IndexDescriptor& d) {
    FileState* f = fileOf(d.file);
    return f && f->serial == d.fileSerial ? f : nullptr;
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
    return f.map && !sharedMode && offset >= 0 && offset + static_cast<int64_t>(size) <= f.length &&
           static_cast<size_t>(offset) + size <= f.mapSize;
}

}  // namespace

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

int64_t fileLength(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) indexError(1, 0);
    return st.st_size;
}

int16_t registerFile(int fd, const struct stat& st) {
    auto state = std::make_unique<FileState>();
    state->fd = fd;
    state->device = st.st_dev;
    state->inode = st.st_ino;
    state->refs = 1;
    state->length = st.st_size;
    state->serial = ++fileTable.openings;
    for (size_t i = 0; i < fileTable.files.size(); ++i) {
        if (!fileTable.files[i]) {
            fileTable.files[i] = std::move(state);
            return static_cast<int16_t>(i + 1);
        }
    }
    if (fileTable.files.size() >= INT16_MAX) indexError(0, 0);
    fileTable.files.push_back(std::move(state));
    return static_cast<int16_t>(fileTable.files.size());
}

int16_t findOpenFile(const struct stat& st) {
    for (size_t i = 0; i < fileTable.files.size(); ++i) {
        const FileState* f = fileTable.files[i].get();
        if (f && f->device == st.st_dev && f->inode == st.st_ino)
            return static_cast<int16_t>(i + 1);
    }
    return 0;
}

void releaseFile(int16_t id) {
    fileTable.files[id - 1].reset();
}

void releaseLock(FileState& f) {
    lockCalls.unlock(f.fd, 0, f.lockedLength);
    f.locked = false;
}

namespace {

bool indexLockRegion(int fd, off_t start, off_t length) {
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        if (lockCalls.tryLock(fd, start, length)) return true;
        delayMilliseconds(kLockDelayMs);
    }
    return false;
}

}  // namespace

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
    releaseLock(f);
    forgetBlocks(id);
}

Bracket::Bracket(int16_t id, FileState& f) : id_(id), f_(f) {
    if (sharedMode && !f_.locked) {
        if (!indexLockFile(f_)) {
            refused_ = true;
            return;
        }
        owns_ = true;
    }
}

Bracket::~Bracket() {
    if (!owns_) return;
    for (Slot& s : cache.slots) s.pins = 0;
    forgetBlocks(id_);
    f_.headerChanged = false;
    releaseLock(f_);
}

void Bracket::finish() {
    if (owns_) indexUnlockFile(id_, f_);
    owns_ = false;
}

}  // namespace indexengine

int16_t indexHold(IndexDescriptor& d) {
    indexengine::FileState* f = indexengine::fileOf(d);
    if (!f) return -1;
    if (!sharedMode || f->locked) return 0;
    return indexengine::indexLockFile(*f) ? 1 : -1;
}

void indexRelease(IndexDescriptor& d) {
    indexengine::FileState* f = indexengine::fileOf(d);
    if (f && f->locked) indexengine::indexUnlockFile(d.file, *f);
}

void setIndexLockCalls(const IndexLockCalls* calls) {
    indexengine::lockCalls = calls ? *calls : indexengine::kDefaultLockCalls;
}
