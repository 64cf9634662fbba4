#include "storage/UnixFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

ssize_t preadFull(int fd, void* buffer, std::size_t size, off_t offset) {
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got =
            ::pread(fd, bytes + done, size - done, offset + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

bool pwriteFull(int fd, const void* buffer, std::size_t size, off_t offset) {
    const auto* bytes = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t put =
            ::pwrite(fd, bytes + done, size - done, offset + static_cast<off_t>(done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

UnixFile::UnixFile(const std::string& path, int flags, mode_t mode) {
    do {
        fd_ = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (fd_ < 0 && errno == EINTR);
}

UnixFile::UnixFile(UnixFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

UnixFile& UnixFile::operator=(UnixFile&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

ssize_t UnixFile::readAt(void* buffer, std::size_t size, off_t offset) const {
    return preadFull(fd_, buffer, size, offset);
}

bool UnixFile::writeAll(const void* buffer, std::size_t size, off_t offset) const {
    return pwriteFull(fd_, buffer, size, offset);
}

bool UnixFile::close() {
    if (fd_ < 0) return true;
    const int rc = ::close(std::exchange(fd_, -1));
    return rc == 0 || errno == EINTR;
}
