/*
 * Checks how a text file is counted, cut into lines and held in part by a FileLineWindow. Where a
 * test has content, it writes it to a temporary directory, opens a window on the path and compares
 * line count and texts. The window works in blocks of 75 lines and holds three of them, so the
 * line numbers asked for lie on both sides of multiples of 75.
 */
#include "services/FileLineWindow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {
class FileLineWindowTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_FALSE(temp_.path().empty()); }

    std::string write(const std::string& content) {
        const fs::path path = temp_ / "report.txt";
        // Binary mode keeps the CR LF pairs as given. The unnamed stream is closed at the end of
        // this statement, so the content is on disk before a window opens the path.
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }
    static std::string numbered(int count) {
        std::string text;
        for (int i = 0; i < count; ++i) text += "line " + std::to_string(i) + "\r\n";
        return text;
    }

    TempDir temp_;
    // Initialised from temp_, so it must stay declared after it.
    const fs::path dir_ = temp_.path();
};

TEST_F(FileLineWindowTest, CountsLinesAcrossBlockEdges) {
    struct Case {
        const char* name;
        std::string content;
        int32_t lines;
    };
    const Case cases[] = {
        {"empty", "", 0},
        {"one without line end", "abc", 1},
        {"one with line end", "abc\n", 1},
        {"blank lines count", "\n\n\n", 3},
        {"exactly one block", numbered(75), 75},
        {"one past a block", numbered(76), 76},
        {"exactly three blocks", numbered(225), 225},
        {"many blocks", numbered(1000), 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileLineWindow window(write(c.content));
        EXPECT_EQ(c.lines, window.lineCount());
        // The line count is also the first index past the end, which answers an empty text.
        EXPECT_EQ("", window.line(c.lines));
    }
}

TEST_F(FileLineWindowTest, LastLineOfABlockAndFirstOfTheNext) {
    FileLineWindow window(write(numbered(76)));
    EXPECT_EQ("line 74", window.line(74));
    EXPECT_EQ("line 75", window.line(75));
}

TEST_F(FileLineWindowTest, ShowsLinesAsTheyAreMeantToLook) {
    struct Case {
        const char* name;
        std::string content;
        std::vector<std::string> shown;
    };
    const std::string long200(200, 'x');
    const std::string exact149(149, 'y');
    // The cut counts characters as stored, before tabs widen: 50 tabs show as 200 blanks on one
    // line, while 200 letters become lines of 149 and 51. A line end right after 149 characters
    // belongs to that line and adds no blank one.
    const Case cases[] = {
        {"tab is four blanks", "a\tb\n", {"a    b"}},
        {"tab after text is not a tab stop", "abc\tz\n", {"abc    z"}},
        {"CR LF leaves no CR", "one\r\ntwo\r\n", {"one", "two"}},
        {"CR inside a line stays", "a\rb\n", {"a\rb"}},
        {"long line is cut at 149", long200 + "\n", {std::string(149, 'x'), std::string(51, 'x')}},
        {"line of exactly 149 keeps its line end", exact149 + "\r\nnext\n", {exact149, "next"}},
        {"line of 149 with LF", exact149 + "\nnext\n", {exact149, "next"}},
        {"many tabs are not cut", std::string(50, '\t') + "\n", {std::string(200, ' ')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileLineWindow window(write(c.content));
        ASSERT_EQ(static_cast<int32_t>(c.shown.size()), window.lineCount());
        for (std::size_t i = 0; i < c.shown.size(); ++i) {
            EXPECT_EQ(c.shown[i], window.line(static_cast<int32_t>(i)));
        }
    }
}

TEST_F(FileLineWindowTest, KeepsThreeBlocksAroundTheLineAsked) {
    FileLineWindow window(write(numbered(1000)));
    EXPECT_EQ(0, window.firstBlock());
    EXPECT_TRUE(window.isLoaded(224));
    EXPECT_FALSE(window.isLoaded(225));

    EXPECT_EQ("line 300", window.line(300));
    EXPECT_EQ(3, window.firstBlock());
    EXPECT_TRUE(window.isLoaded(225));
    EXPECT_TRUE(window.isLoaded(449));
    EXPECT_FALSE(window.isLoaded(224));
    EXPECT_FALSE(window.isLoaded(450));
    EXPECT_EQ(1, window.reloads());

    // Lines of the loaded blocks are served without reading again.
    EXPECT_EQ("line 449", window.line(449));
    EXPECT_EQ("line 225", window.line(225));
    EXPECT_EQ(1, window.reloads());

    EXPECT_EQ("line 10", window.line(10));
    EXPECT_EQ(0, window.firstBlock());
    EXPECT_EQ(2, window.reloads());

    EXPECT_EQ("line 999", window.line(999));
    EXPECT_EQ(12, window.firstBlock());
}

TEST_F(FileLineWindowTest, MissingFileIsAnEmptyViewer) {
    FileLineWindow window((dir_ / "absent.txt").string());
    EXPECT_EQ(0, window.lineCount());
    EXPECT_EQ("", window.line(0));
    EXPECT_FALSE(fs::exists(dir_ / "absent.txt"));
}

TEST_F(FileLineWindowTest, WhatIsNoRegularFileIsAnEmptyViewer) {
    // Reading /dev/zero never reaches an end, so counting its lines like those of a file would not
    // return.
    for (const std::string& path : {dir_.string(), std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        FileLineWindow window(path);
        EXPECT_EQ(0, window.lineCount());
    }
}
}  // namespace
