/*
 * Checks the directory and file name logic behind the file dialogs directly, without a display.
 * Each test points a FileBrowser at a temporary directory with known files and compares its lists,
 * its current directory or its answer to a typed name. The browser carries state: filters, typed
 * patterns and entered directories change what later calls return, so the order of calls within a
 * test matters.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/FileBrowser.h"
#include "tests/support/ToolOutput.h"

namespace {
using Strings = std::vector<std::string>;

// The tests select filters by position: 0 is reports, 1 text files, 2 all files.
std::vector<FileFilter> reportFilters() {
    return {{"Report Files (*.RPT)", "*.RPT"},
            {"Text Files (*.TXT)", "*.TXT"},
            {"All Files (*.*)", "*.*"}};
}

class FileDialogs : public ::testing::Test {
  protected:
    void SetUp() override {
        // The names mix upper and lower case, a leading dot and a missing extension, to exercise
        // matching and sorting.
        for (const char* name : {"b.rpt", "A.RPT", "notes.txt", "README", ".hidden.rpt"})
            std::ofstream(dir.path() + "/" + name) << "x";
        std::filesystem::create_directory(dir.path() + "/Sub");
        std::filesystem::create_directory(dir.path() + "/archive");
        std::ofstream(dir.path() + "/Sub/inner.RPT") << "x";
    }
    TempDir dir;
};

TEST_F(FileDialogs, ListsFilesOfTheSelectedTypeAndDirectories) {
    FileBrowser browser(dir.path(), reportFilters());
    // The first filter applies from the start. It ignores case and leaves out .hidden.rpt,
    // although that name ends in .rpt.
    EXPECT_EQ((Strings{"A.RPT", "b.rpt"}), browser.files());
    browser.setFilter(1);
    EXPECT_EQ((Strings{"notes.txt"}), browser.files());
    browser.setFilter(2);
    // "*.*" also takes README, which has no dot, and the hidden file. Sorting ignores case; by
    // character code README would come before b.rpt.
    EXPECT_EQ((Strings{".hidden.rpt", "A.RPT", "b.rpt", "notes.txt", "README"}), browser.files());
    EXPECT_EQ((Strings{"[..]", "[archive]", "[Sub]"}), browser.directories());
}

TEST_F(FileDialogs, DirectoriesAreEnteredAndLeft) {
    FileBrowser browser(dir.path(), reportFilters());
    EXPECT_TRUE(browser.enterDirectory("[Sub]"));
    EXPECT_EQ(dir.path() + "/Sub", browser.directory());
    EXPECT_EQ((Strings{"inner.RPT"}), browser.files());
    EXPECT_TRUE(browser.enterDirectory("[..]"));
    EXPECT_EQ(dir.path(), browser.directory());
    EXPECT_FALSE(browser.enterDirectory("[missing]"));
    // README exists but is a file, so it cannot be entered.
    EXPECT_FALSE(browser.enterDirectory("README"));
    FileBrowser root("/", reportFilters());
    // front() on an empty list is undefined, so the test stops here if there is nothing to look
    // at.
    ASSERT_FALSE(root.directories().empty());
    EXPECT_NE("[..]", root.directories().front());
}

TEST_F(FileDialogs, TypedNamesResolve) {
    struct Case {
        const char* typed;
        bool mustExist;
        FileBrowser::Answer answer;
        std::string path;  // relative to the temporary directory
    };
    using A = FileBrowser::Answer;
    // A new file needs no existing file but does need its directory, hence NoDirectory for
    // "nowhere/new.rpt". Blanks around a name are dropped. "../x/../A.RPT" points to the parent of
    // the temporary directory, so the A.RPT inside it must not be found.
    const Case cases[] = {
        {"A.RPT", true, A::Chosen, "/A.RPT"},
        {"  notes.txt ", true, A::Chosen, "/notes.txt"},
        {"Sub/inner.RPT", true, A::Chosen, "/Sub/inner.RPT"},
        {"missing.rpt", true, A::NotFound, ""},
        {"new.rpt", false, A::Chosen, "/new.rpt"},
        {"nowhere/new.rpt", false, A::NoDirectory, ""},
        {"", false, A::Empty, ""},
        {"*.txt", true, A::ChangedPattern, ""},
        {"archive", true, A::ChangedDirectory, ""},
        {"../x/../A.RPT", true, A::NotFound, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each row gets a fresh browser, because a pattern or directory typed in one row would
        // change the next.
        FileBrowser browser(dir.path(), reportFilters());
        std::string path;
        EXPECT_EQ(c.answer, browser.resolve(c.typed, c.mustExist, path));
        // The path is filled only when a file was chosen; for the other answers it stays empty.
        EXPECT_EQ(c.path.empty() ? "" : dir.path() + c.path, path);
    }
    FileBrowser browser(dir.path(), reportFilters());
    std::string path;
    browser.resolve("*.txt", true, path);
    EXPECT_EQ((Strings{"notes.txt"}), browser.files());
    browser.resolve("archive", true, path);
    EXPECT_EQ(dir.path() + "/archive", browser.directory());
    std::string absolute = dir.path() + "/b.rpt";
    // The browser now stands in archive, so this shows that an absolute path is not joined to the
    // current directory.
    EXPECT_EQ(FileBrowser::Answer::Chosen, browser.resolve(absolute, true, path));
    EXPECT_EQ(absolute, path);
}
}  // namespace
