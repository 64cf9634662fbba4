/*
 * Wraps positioned POSIX reads and writes in loops that carry on after a signal or a partial
 * transfer, and builds on them a descriptor owner and a way to create a file in one step. A
 * descriptor has one owner: moving hands it over and leaves -1 behind, which close takes as
 * nothing to do.
 */
#include "storage/UnixFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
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
        // End of file: the count so far is returned, so 60 of 100 bytes gives 60, not an error.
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
        // A write of 0 bytes counts as failure; retrying it could loop forever.
        if (put <= 0) return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

bool createLinked(const std::string& path, const void* bytes, std::size_t size) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return true;
    static std::atomic<unsigned> serial{0};
    // Process id and counter keep concurrent callers on one machine apart; O_EXCL refuses a name
    // already there.
    const std::string temporary =
        path + ".new" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
    const int fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    const bool written = pwriteFull(fd, bytes, size, 0);
    const bool closed = ::close(fd) == 0;
    // EEXIST: made meanwhile by another workstation, contents and all.
    const bool inPlace =
        written && closed && (::link(temporary.c_str(), path.c_str()) == 0 || errno == EEXIST);
    ::unlink(temporary.c_str());
    return inPlace;
}

UnixFile::UnixFile(const std::string& path, int flags, mode_t mode) {
    do {
        fd_ = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (fd_ < 0 && errno == EINTR);
}

UnixFile::UnixFile(UnixFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

UnixFile& UnixFile::operator=(UnixFile&& other) noexcept {
    if (this != &other) {
        // Frees the descriptor held so far, which would otherwise leak.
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
    // The member becomes -1 before the call, so neither a second close nor the destructor can
    // close a reused number.
    const int rc = ::close(std::exchange(fd_, -1));
    return rc == 0 || errno == EINTR;
}
