#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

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
