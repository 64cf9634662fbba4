#pragma once

#include <sys/types.h>

#include <utility>

#include "storage/Env.h"

// Byte-range locks between workstations. Open-file-description locks conflict between two
// handles of one process as well as between processes, and closing another handle of the
// same file does not drop them, which classic POSIX record locks get wrong on both counts.
namespace regionlock {

enum class Kind { Shared, Exclusive };

// One non-blocking attempt on [start, start + length); retries EINTR. false when refused.
bool tryLock(int fd, off_t start, off_t length, Kind kind = Kind::Exclusive);
// Releases [start, start + length); false on failure.
bool unlock(int fd, off_t start, off_t length);
// Whether another handle holds a lock on [start, start + length) that an exclusive one would
// meet; asked, not tried, so a handle open for reading can ask. true when it cannot be asked.
bool heldElsewhere(int fd, off_t start, off_t length);

// Tries a refused lock again after each of the Env's poll pauses, before the caller counts the
// attempt as failed and waits its long delay: workstations hold an index for microseconds and a
// record for about a millisecond, though one may lose the processor meanwhile. True when
// attempt() succeeded.
template <class Attempt>
bool poll(Attempt attempt) {
    for (int i = 0; Env::current().pauseLockPoll(i); ++i)
        if (attempt()) return true;
    return false;
}

}  // namespace regionlock

// A held lock that is released when the object ends; move-only.
class RegionLock {
  public:
    RegionLock() = default;
    // Takes ownership of a lock already obtained with regionlock::tryLock.
    RegionLock(int fd, off_t start, off_t length) : fd_(fd), start_(start), length_(length) {}
    RegionLock(RegionLock&& other) noexcept { *this = std::move(other); }
    RegionLock& operator=(RegionLock&& other) noexcept;
    RegionLock(const RegionLock&) = delete;
    RegionLock& operator=(const RegionLock&) = delete;
    ~RegionLock() { release(); }

    bool held() const { return fd_ >= 0; }
    bool release();

  private:
    int fd_ = -1;
    off_t start_ = 0;
    off_t length_ = 0;
};
