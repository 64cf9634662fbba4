/*
 * Hands the index engine a pair of lock functions that count each attempt and pass it on to
 * regionlock.
 */
#pragma once

#include <sys/types.h>

#include "storage/IndexEngine.h"
#include "storage/RegionLock.h"

// Counts the index locks taken while the object lives, each still taken for real.
class CountedIndexLocks {
  public:
    CountedIndexLocks() {
        count() = 0;
        setIndexLockCalls(&kCalls);
    }
    // Sets null, not the calls installed before, so two of these objects must not overlap.
    ~CountedIndexLocks() { setIndexLockCalls(nullptr); }
    CountedIndexLocks(const CountedIndexLocks&) = delete;
    CountedIndexLocks& operator=(const CountedIndexLocks&) = delete;

    int taken() const { return count(); }

  private:
    // Static, as the lock functions have no object to count in.
    static int& count() {
        static int locks = 0;
        return locks;
    }
    static bool tryLock(int fd, off_t start, off_t length, bool shared) {
        // Counted before the attempt, so two refusals and one success make 3.
        ++count();
        return regionlock::tryLock(fd, start, length,
                                   shared ? regionlock::Kind::Shared : regionlock::Kind::Exclusive);
    }
    static bool unlock(int fd, off_t start, off_t length) {
        return regionlock::unlock(fd, start, length);
    }
    static constexpr IndexLockCalls kCalls{tryLock, unlock};
};
