#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

// Positioned reads and writes that retry EINTR and short transfers; every file user goes
// through them.

// Reads size bytes at offset. Answers the bytes read: size, fewer when the file ends first, -1
// on an error.
ssize_t preadFull(int fd, void* buffer, std::size_t size, off_t offset);
// True when all size bytes were read at offset.
inline bool preadExact(int fd, void* buffer, std::size_t size, off_t offset) {
    return preadFull(fd, buffer, size, offset) == static_cast<ssize_t>(size);
}
// True when all size bytes were written at offset.
bool pwriteFull(int fd, const void* buffer, std::size_t size, off_t offset);

// Makes the file at path holding size bytes unless it exists: written under a temporary name
// and linked into place, so that workstations making it at once never truncate one another's
// first records. True when the file is there (made now, before, or by another meanwhile); false
// when it could not be made so (no links on the file system, a failed write), and the caller
// creates it plainly.
bool createLinked(const std::string& path, const void* bytes, std::size_t size);

// A file descriptor that closes itself; reads and writes retry EINTR and short transfers.
class UnixFile {
  public:
    UnixFile() = default;
    UnixFile(const std::string& path, int flags, mode_t mode = 0666);
    UnixFile(UnixFile&& other) noexcept;
    UnixFile& operator=(UnixFile&& other) noexcept;
    UnixFile(const UnixFile&) = delete;
    UnixFile& operator=(const UnixFile&) = delete;
    ~UnixFile() { close(); }

    bool ok() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // Bytes read at offset (fewer at the end of the file), -1 on error.
    ssize_t readAt(void* buffer, std::size_t size, off_t offset) const;
    // true when every byte was written at offset.
    bool writeAll(const void* buffer, std::size_t size, off_t offset) const;
    // Closes the descriptor; false when the close reported an error.
    bool close();

  private:
    int fd_ = -1;
};
