/*
 * Turns lock requests into non-blocking fcntl calls on byte ranges, while a RegionLock carries one
 * obtained range until it is released or moved on.
 */
#include "storage/RegionLock.h"

#include <fcntl.h>

#include <cerrno>

namespace regionlock {
namespace {
bool apply(int fd, short type, off_t start, off_t length) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = length;
    fl.l_pid = 0;  // required for OFD locks
    int rc;
    do {
        rc = ::fcntl(fd, F_OFD_SETLK, &fl);
    } while (rc == -1 && errno == EINTR);
    return rc == 0;
}
}  // namespace

bool tryLock(int fd, off_t start, off_t length, Kind kind) {
    return apply(fd, kind == Kind::Shared ? F_RDLCK : F_WRLCK, start, length);
}

bool heldElsewhere(int fd, off_t start, off_t length) {
    struct flock probe {};
    // Asking for a write lock makes shared locks count as conflicts too; the kernel changes the
    // type to F_UNLCK only when nothing conflicts.
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = start;
    probe.l_len = length;
    if (fd < 0 || ::fcntl(fd, F_OFD_GETLK, &probe) != 0) return true;
    return probe.l_type != F_UNLCK;
}

bool unlock(int fd, off_t start, off_t length) {
    return apply(fd, F_UNLCK, start, length);
}

}  // namespace regionlock

RegionLock& RegionLock::operator=(RegionLock&& other) noexcept {
    if (this != &other) {
        release();
        // The -1 left in the source keeps its destructor from unlocking the range now owned here.
        fd_ = std::exchange(other.fd_, -1);
        start_ = other.start_;
        length_ = other.length_;
    }
    return *this;
}

bool RegionLock::release() {
    if (fd_ < 0) return true;
    const bool ok = regionlock::unlock(fd_, start_, length_);
    // Cleared even after a failed unlock, so a second call returns true without trying again.
    fd_ = -1;
    return ok;
}
