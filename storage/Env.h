#pragma once

#include <cstdint>
#include <ctime>

// The seam through which the storage layer waits and reads the clock, so that tests
// neither sleep for real nor depend on today's date.
class Env {
  public:
    virtual ~Env() = default;
    // Waits between lock attempts; the program sleeps, tests may shorten or count.
    virtual void delayMilliseconds(int milliseconds);
    // Pauses before poll number `poll` of a lock just refused, and answers whether to poll at
    // all. The program spins a few microseconds, then gives the processor away, then sleeps a
    // twentieth of a millisecond, for about a fifth of a second in all; an Env that a test
    // installs does not poll unless it says so, as its waits are not the clock's.
    virtual bool pauseLockPoll(int poll);
    // The program's pauseLockPoll, for an Env that stands for a workstation waiting for real.
    static bool pollAsTheProgramDoes(int poll);
    // Seconds since 1970 (the system clock); "today" is derived from it.
    virtual std::time_t now();

    // The Env in force (the default one unless a test installed another).
    static Env& current();
    // Installs env; nullptr restores the default.
    static void install(Env* env);
};

// Sleeps through Env::current(); used by every lock-retry loop.
void delayMilliseconds(int milliseconds);

// Installs an Env for the lifetime of the guard (tests).
class ScopedEnv {
  public:
    explicit ScopedEnv(Env& env) : previous_(&Env::current()) { Env::install(&env); }
    ~ScopedEnv() { Env::install(previous_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    Env* previous_;
};
