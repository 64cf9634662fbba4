#include "shell/InitialPassword.h"

#include <gtest/gtest.h>

#include "tests/support/ProgramState.h"
#include "tests/support/TempDir.h"

namespace {

TEST(InitialPassword, ComesFromTheSharedSettingsFile) {
    TempDir dir;
    usePaths(dir.path(), dir.path());
    struct Case {
        const char* name;
        const char* file;  // nullptr: no file
        const char* expected;
    };
    const Case cases[] = {
        {"no file", nullptr, "QWVN7X"},
        {"no such line", "other=1\n", "QWVN7X"},
        {"set", "# users\ninitialPassword=Welcome9a\n", "Welcome9a"},
        {"CR LF line end", "initialPassword=ABC\r\n", "ABC"},
        {"cut to 16", "initialPassword=ABCDEFGHIJKLMNOPQRS\n", "ABCDEFGHIJKLMNOP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(dir.file(kSettingsFile));
        if (c.file) dir.write(kSettingsFile, c.file);
        EXPECT_EQ(initialPassword(), c.expected);
    }
}

}  // namespace
