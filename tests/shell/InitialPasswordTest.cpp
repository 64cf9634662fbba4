/*
 * Checks how a setting is read from a text file of key=value lines and what is reported about
 * lines that are turned down. A table pairs the bytes of a settings file with the value and the
 * problems they must give; one loop writes each file in turn and asks for both. A refused value
 * gives the same fallback as a missing file, together with a message naming the line.
 */
#include "shell/InitialPassword.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ProgramState.h"
#include "tests/support/TempDir.h"

namespace {

TEST(InitialPassword, ComesFromTheSharedSettingsFileOrIsReported) {
    ProgramState state;
    TempDir dir;
    usePaths(dir.path(), dir.path());
    struct Case {
        const char* name;
        std::string file;  // "-": no file
        const char* expected;
        std::vector<std::string> problems;
    };
    // The length is given because the text goes on past the NUL: 16 bytes up to the '=', then AB,
    // NUL, CD and the line feed make 22.
    const std::string nul("initialPassword=AB\0CD\n", 22);
    // The limit counts characters, not bytes: 16 two-byte letters (32 bytes) are kept, 17 one-byte
    // letters are refused. An unknown key does not end the reading, so Kept7 further down still
    // counts.
    const Case cases[] = {
        {"no file", "-", "QWVN7X", {}},
        {"set", "# users\ninitialPassword=Welcome9a\n", "Welcome9a", {}},
        {"CR LF line end", "initialPassword=ABC\r\n", "ABC", {}},
        {"blanks around the '='", "initialPassword = Secret Word\n", "Secret Word", {}},
        {"leading blank and tabs", " \tinitialPassword=\tHarbour \n\n", "Harbour", {}},
        {"16 letters", "initialPassword=ABCDEFGHIJKLMNOP\n", "ABCDEFGHIJKLMNOP", {}},
        {"16 accented letters",
         "initialPassword=\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
         "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
         "\xc3\xa9\xc3\xa9\n",
         "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
         "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9",
         {}},
        {"too long",
         "initialPassword=ABCDEFGHIJKLMNOPQ\n",
         "QWVN7X",
         {"KVSETUP.CFG line 1: initialPassword is longer than 16 characters"}},
        {"empty",
         "initialPassword=  \n",
         "QWVN7X",
         {"KVSETUP.CFG line 1: initialPassword is empty"}},
        {"NUL", nul, "QWVN7X", {"KVSETUP.CFG line 1: initialPassword is not printable text"}},
        {"not UTF-8",
         "initialPassword=caf\xe9\n",
         "QWVN7X",
         {"KVSETUP.CFG line 1: initialPassword is not printable text"}},
        {"control character",
         "initialPassword=ab\x1b[2Jcd\n",
         "QWVN7X",
         {"KVSETUP.CFG line 1: initialPassword is not printable text"}},
        {"unknown key and no '='",
         "# settings\nother=1\ninitialPassword\ninitialPassword=Kept7\n",
         "Kept7",
         {"KVSETUP.CFG line 2: the setting is not known (only initialPassword and durableSaves "
          "are)",
          "KVSETUP.CFG line 3: the line has no '='"}},
        {"key in another case",
         "initialpassword=Lower\n",
         "QWVN7X",
         {"KVSETUP.CFG line 1: the setting is not known (only initialPassword and durableSaves "
          "are)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row with no file needs the previous one gone; removing a missing file is not an
        // error.
        std::filesystem::remove(dir.file(kSettingsFile));
        if (c.file != "-") dir.write(kSettingsFile, c.file);
        EXPECT_EQ(initialPassword(), c.expected);
        EXPECT_EQ(settingsProblems(), c.problems);
    }
}

}  // namespace
