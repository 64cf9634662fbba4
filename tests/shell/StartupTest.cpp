#include "shell/Startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/ScriptDisplay.h"
#include "storage/TConfig.h"
#include "tests/support/ScriptedProgram.h"

namespace {

class StartupTest : public ScriptedProgramTest {};

TEST_F(StartupTest, ProgramDirectoryIsMadeAbsoluteOrRefusedWhenTooLong) {
    std::string error;
    EXPECT_EQ(checkedProgramDirectory("/srv/korvane/./shop//", &error), "/srv/korvane/shop");
    EXPECT_EQ(checkedProgramDirectory("/", &error), "/");
    const std::string longest = "/" + std::string(78, 'a');
    EXPECT_EQ(checkedProgramDirectory(longest, &error), longest);
    // Cut to 79 characters it would name another directory, which may exist.
    EXPECT_EQ(checkedProgramDirectory("/" + std::string(94, 'a'), &error), std::nullopt);
    EXPECT_EQ(error, "the program directory path is longer than 79 characters");
    EXPECT_EQ(checkedProgramDirectory("", &error)->front(), '/');
}

// The record-file UI of the message boxes is in force in every run: a failed open asks.
TEST_F(StartupTest, AFailedOpenAsksRetryOrCancel) {
    std::filesystem::create_directory(dir / "ID.DAT");
    const int status =
        play({"expect dialog 1124", "click 1", "menu 183", "set 101 CLERK", "click 1",
              "expect message Unable to open required file.", "answer Cancel", "key Alt+X"});
    EXPECT_EQ(status, 0) << transcript();
    EXPECT_TRUE(transcriptHas("open message \"Unable to open required file.\" [Retry Cancel]"))
        << transcript();
}

// The directory of a whole-program run stays until the test has read what the run wrote.
TEST_F(StartupTest, APlayedRunLeavesItsFilesForTheTest) {
    const int status = play({"expect dialog 1124", "click 1", "menu 103", "expect dialog 1002",
                             "set 101 CORNER HARDWARE", "click 1", "key Alt+X"});
    EXPECT_EQ(status, 0) << transcript();
    const std::string bytes = dir.read("KVINFO.DAT");
    ASSERT_EQ(bytes.size(), sizeof(TConfig));
    EXPECT_EQ(bytes.substr(offsetof(TConfig, companyName), 16),
              "CORNER HARDWARE" + std::string(1, '\0'));
}

}  // namespace
