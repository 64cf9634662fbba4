#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "storage/Env.h"
#include "storage/RegionLock.h"

// Another workstation holding a byte range of a file (a record, the append place, a whole index)
// through the first round of attempts of whoever waits for it: that round runs out and asks, and
// the lock is let go during the round after. The waits themselves take no time. Installed as the
// Env for its lifetime.
class LockHeldForOneRound : public Env {
  public:
    // attempts: the attempts of one round of the waiting lock (60 for records, 20 for indexes
    // whose waits go through the Env).
    LockHeldForOneRound(const std::string& path, off_t start, off_t length, int attempts = 60)
        : fd_(::open(path.c_str(), O_RDWR | O_CLOEXEC)), attempts_(attempts) {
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
    // Lets go before the next round: for a test whose answer is Cancel, never.
    void holdForever() { forever_ = true; }
    void delayMilliseconds(int) override {
        if (++waits_ == attempts_ && !forever_) release();
    }
    void release() {
        if (held_) regionlock::unlock(fd_, start_, length_);
        held_ = false;
    }

  private:
    int fd_;
    int attempts_;
    bool held_ = false;
    bool forever_ = false;
    int waits_ = 0;
    off_t start_ = 0;
    off_t length_ = 0;
    ScopedEnv installed_{*this};
};
