/*
 * Checks that a ScopedEnv sends the global waits to its own environment, which adds up 500 + 500 =
 * 1000, until the guard goes out of scope.
 */
#include "storage/Env.h"

#include <gtest/gtest.h>

namespace {
struct CountingEnv : Env {
    int waited = 0;
    void delayMilliseconds(int ms) override { waited += ms; }
    std::time_t now() override { return 86400; }
};
}  // namespace

TEST(Env, InstalledEnvReceivesWaitsUntilGuardEnds) {
    CountingEnv env;
    {
        ScopedEnv guard(env);
        delayMilliseconds(500);
        delayMilliseconds(500);
        EXPECT_EQ(86400, Env::current().now());
    }
    EXPECT_EQ(1000, env.waited);
    EXPECT_NE(&env, &Env::current());
}
