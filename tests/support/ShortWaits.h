#pragma once

#include <unistd.h>

#include "storage/Env.h"

// A workstation of a test that waits for real, but briefly: a refused lock is polled as the
// program polls it while it only spins and yields, and the attempts are waitMicroseconds apart
// in place of the program's half second. The program's own sleeping polls would add a fifth of
// a second to every attempt, many seconds to each test that waits for a lock it never gets.
class ShortWaits : public Env {
  public:
    explicit ShortWaits(useconds_t waitMicroseconds = 1000) : wait_(waitMicroseconds) {}
    void delayMilliseconds(int) override { ::usleep(wait_); }
    bool pauseLockPoll(int poll) override {
        return poll < kBusyPolls && pollAsTheProgramDoes(poll);
    }

  private:
    // The polls before the program's first sleep.
    static constexpr int kBusyPolls = 24;
    useconds_t wait_;
};
