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
