#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "storage/Env.h"
#include "storage/RegionLock.h"

// Another workstation holding a byte range of a data file (a record, the append place) through
// the first round of a record lock's attempts: that round runs out and asks, and the lock is let
// go during the round after. The waits themselves take no time. Installed as the Env for its
// lifetime.
class LockHeldForOneRound : public Env {
  public:
    LockHeldForOneRound(const std::string& path, off_t start, off_t length)
        : fd_(::open(path.c_str(), O_RDWR | O_CLOEXEC)) {
        held_ = fd_ >= 0 && regionlock::tryLock(fd_, start, length);
        start_ = start;
        length_ = length;
    }
    ~LockHeldForOneRound() override {
        release();
        if (fd_ >= 0) ::close(fd_);
    }
    LockHeldForOneRound(const LockHeldForOneRound&) = delete;
    LockHeldForOneRound& operator=(const LockHeldForOneRound&) = delete;

    bool held() const { return held_; }
    // Never lets go (for a test that answers Cancel).
    void holdForever() { forever_ = true; }
    void delayMilliseconds(int) override {
        // The 59 waits between the first round's 60 attempts, then one of the second round.
        if (++waits_ == kRecordLockAttempts && !forever_) release();
    }
    void release() {
        if (held_) regionlock::unlock(fd_, start_, length_);
        held_ = false;
    }

  private:
    static constexpr int kRecordLockAttempts = 60;
    int fd_;
    bool held_ = false;
    bool forever_ = false;
    int waits_ = 0;
    off_t start_ = 0;
    off_t length_ = 0;
    ScopedEnv installed_{*this};
};
