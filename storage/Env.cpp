/*
 * Supplies the clock and the waits through one installed Env, which the free delayMilliseconds
 * also goes through.
 */
#include "storage/Env.h"

#include <sched.h>

#include <chrono>
#include <ctime>
#include <thread>

namespace {

inline void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// The program's own Env: the clock and real pauses.
class SystemEnv : public Env {
  public:
    // The base class refuses to poll, so only this override turns polling on by default.
    bool pauseLockPoll(int poll) override { return pollAsTheProgramDoes(poll); }
};

SystemEnv defaultEnv;
Env* installed = &defaultEnv;

}  // namespace

void Env::delayMilliseconds(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool Env::pauseLockPoll(int) {
    return false;
}

bool Env::pollAsTheProgramDoes(int poll) {
    constexpr int kPolls = 2000;
    // Polls 0 to 15 spin, 16 to 23 yield, and 24 to 1999 sleep 50,000 ns each: 1,976 sleeps, 98.8
    // ms before wake-up delays.
    if (poll < 16) {
        for (int i = 0; i < 100; ++i) cpuRelax();
    } else if (poll < 24) {
        sched_yield();
    } else {
        const timespec pause{0, 50000};
        ::nanosleep(&pause, nullptr);
    }
    return poll < kPolls;
}

std::time_t Env::now() {
    return std::time(nullptr);
}

Env& Env::current() {
    return *installed;
}

void Env::install(Env* env) {
    // The Env is not owned, so it must outlive its installation.
    installed = env ? env : &defaultEnv;
}

void delayMilliseconds(int milliseconds) {
    Env::current().delayMilliseconds(milliseconds);
}
