#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "storage/FileServices.h"
#include "storage/IndexFormat.h"

// The index engine's table of open files, their raw I/O and the shared-mode bracket.

namespace indexengine {

// One open index file, shared by every descriptor of it.
struct FileState {
    int fd = -1;
    std::string path;  // as opened, for the fatal report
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
    // In shared mode, other workstations may have changed the header and grown the file since
    // the last operation: both are asked of the file again when first needed under the lock.
    bool headerStale = false;
    bool lengthStale = false;
    // Blocks are read in place in a mapping of the file instead of one system call each. The
    // page cache under it is the one every handle on the file shares; a network file system
    // makes it coherent at each lock, as it does for the positioned calls.
    unsigned char* map = nullptr;
    size_t mapSize = 0;
    // Without sharing this process is the file's only writer, and it writes only sound
    // blocks: a block checked once needs no check when it is read again. One bit per block.
    std::vector<uint64_t> checked;
    // The file's name in the journal when it lies in the data directory, else empty.
    std::string journalName;
    bool journalNameKnown = false;
};

const std::string& journalName(FileState& f);

// The open files; number n is openFiles[n - 1], empty when closed.
extern std::vector<std::unique_ptr<FileState>> openFiles;

inline FileState* fileOf(int16_t id) {
    if (id <= 0 || static_cast<size_t>(id) > openFiles.size()) return nullptr;
    return openFiles[static_cast<size_t>(id) - 1].get();
}
// The open file of a descriptor; nullptr when it is closed, or a copy of one whose file has
// been closed since (its number may belong to another file by now).
inline FileState* fileOf(const IndexDescriptor& d) {
    FileState* f = fileOf(d.file);
    return f && f->serial == d.fileSerial ? f : nullptr;
}

inline bool aligned(int32_t offset) {
    return offset >= kHeaderSize && (offset - kHeaderSize) % kBlockSize == 0;
}
inline size_t blockNumber(int32_t offset) {
    return static_cast<size_t>(offset - kHeaderSize) / kBlockSize;
}

// The blocks already checked (see FileState::checked); nothing counts as checked in shared mode.
inline bool knownSound(const FileState& f, int32_t offset) {
    if (sharedMode || !aligned(offset)) return false;
    const size_t n = blockNumber(offset);
    return n / 64 < f.checked.size() && (f.checked[n / 64] >> (n % 64) & 1) != 0;
}
void markSound(FileState& f, int32_t offset);
void forgetSound(FileState& f, int32_t offset);

// Raw I/O; a failure is fatal.
void readExact(int fd, void* buffer, size_t size, int64_t offset);
void unmapFile(FileState& f);
void mapFile(FileState& f);
// Widens the mapping when the file has outgrown half of it. Only between operations: blocks in
// use point into the mapping.
void keepMapped(FileState& f);
// The bytes at offset in the mapping when it covers the whole range (never in shared mode);
// nullptr otherwise.
void* mappedAt(const FileState& f, size_t size, int64_t offset);
// Through the mapping where it covers the range, else the positioned calls.
void readAt(const FileState& f, void* buffer, size_t size, int64_t offset);
void writeAt(FileState& f, const void* buffer, size_t size, int64_t offset);
int64_t fileLength(int fd);
// Like readAt, but answers false instead of ending the program when the range cannot be read.
bool tryReadAt(const FileState& f, void* buffer, size_t size, int64_t offset);
// The file's length, asked of the file once per locked operation.
int64_t lengthNow(FileState& f);
// Reads the header again when the lock was taken since it was last read.
void refreshHeader(FileState& f);
// Writes the header when it was changed.
void flushHeader(FileState& f);

int16_t registerFile(int fd, const struct stat& st, const std::string& path);
// Owners open their indexes for every operation: the handle and the mapping of a file whose last
// descriptor closes are kept for its next opening (the number is given up), so that an opening
// costs one stat instead of an open, a mapping and their undoing. The longest kept go first.
void parkFile(int16_t id);
// The number of the kept file with st's device and inode, opened again; 0 when none is kept.
// Its header is still to be read.
int16_t reviveFile(const struct stat& st, const std::string& path);
// Closes the kept file with st's device and inode, if any.
void discardParked(const struct stat& st);
// The number of the open file with st's device and inode; 0 when none.
int16_t findOpenFile(const struct stat& st);
void releaseFile(int16_t id);
// Gives up the byte-range lock of the shared-mode bracket.
void releaseLock(FileState& f);
// Operations that only read take a shared lock, so that workstations reading one index do not
// wait for each other; one that changes the tree takes it exclusively.
enum class Access { Read, Write };

// Locks the whole file (false when the lock was not had); the header is read again when first
// needed. The unlock writes what changed first.
bool indexLockFile(FileState& f, Access access);
void indexUnlockFile(FileState& f);

// Runs one public operation: lock in shared mode, work, flush and unlock. When an error
// handler escapes mid-way, the lock is released and nothing half-done is written.
class Bracket {
  public:
    Bracket(FileState& f, Access access);
    ~Bracket();
    Bracket(const Bracket&) = delete;
    Bracket& operator=(const Bracket&) = delete;

    bool refused() const { return refused_; }
    void finish();

  private:
    FileState& f_;
    bool owns_ = false;
    bool refused_ = false;
};

}  // namespace indexengine
