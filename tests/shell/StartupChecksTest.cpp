/*
 * Tests the checks made at program start: setting the paths, probing whether enough files can be
 * opened, and reading the version and the recalculation request from the invoice header. The
 * fixture points both the program and the data directory at one temporary directory. The handle
 * tests also count its entries, to show that the probe leaves nothing behind.
 */
#include "shell/StartupChecks.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "tests/support/ProgramState.h"
#include "tests/support/TempDir.h"

namespace {

class StartupChecksTest : public ::testing::Test {
  protected:
    void SetUp() override { usePaths(dir.path(), dir.path()); }

    // The version goes at byte 0 and the request at byte 4. size must be at least 4, as the
    // version is copied unconditionally; below 8 the request is left out.
    void writeInvoiceHeader(float version, int32_t request, std::size_t size = 645) {
        std::string header(size, '\0');
        std::memcpy(header.data(), &version, sizeof version);
        if (size >= 8) std::memcpy(header.data() + 4, &request, sizeof request);
        dir.write("INVOICE.DAT", header);
    }

    std::size_t entries() const {
        return static_cast<std::size_t>(
            std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()));
    }

    ProgramState state_;
    TempDir dir;
};

TEST_F(StartupChecksTest, ProgramDirectoryIsAlsoTheDefaultDataDirectory) {
    setProgramDirectory("/opt/korvane");
    EXPECT_STREQ(pathRecord->programDirectory, "/opt/korvane");
    EXPECT_STREQ(pathRecord->dataDirectory, "/opt/korvane");
    setProgramDirectory("");
    EXPECT_EQ(pathRecord->programDirectory[0], '/');
}

TEST_F(StartupChecksTest, HandleCheckLeavesNothingAndSparesAUsersTmpFile) {
    // A file of this name must survive the probe with its text, and the count of 1 rules out extra
    // files.
    dir.write("tmp", "the user's notes");
    EXPECT_EQ(checkFileHandles(), 1);
    EXPECT_EQ(dir.read("tmp"), "the user's notes");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(StartupChecksTest, HandleCheckFailsWithoutWritableProgramDirectory) {
    usePaths("/nonexistent/kv/program", dir.path());
    EXPECT_EQ(checkFileHandles(), -1);
}

TEST_F(StartupChecksTest, HandleCheckFailsUnderALowDescriptorLimit) {
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    // Only the soft limit is lowered, so it can be raised again afterwards. Descriptors that are
    // already open count towards the 12.
    low.rlim_cur = 12;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    // Kept in a variable so that the limit is back before entries opens the directory.
    const int16_t result = checkFileHandles();
    ::setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(entries(), 0u);
}

TEST_F(StartupChecksTest, DataVersionFromInvoiceHeader) {
    struct Case {
        const char* name;
        float version;
        int32_t request;
        std::size_t size;
        bool older;
        bool recalc;
    };
    // 4.0 is the dividing line: 3.5 is older and its request is ignored, and NaN counts as older
    // too. Of the request values here, only -2 asks for recalculation. With 644 bytes the header
    // is too short to be used, so even 3.5 sets neither flag.
    const Case cases[] = {
        {"current", 4.0f, 0, 645, false, false},
        {"current, recalculation asked", 4.0f, -2, 645, false, true},
        {"newer", 4.5f, -2, 645, false, true},
        {"other request value", 4.0f, -1, 645, false, false},
        {"older", 3.5f, -2, 645, true, false},
        {"not a number", std::nanf(""), 0, 645, true, false},
        {"short header", 3.5f, -2, 644, false, false},
        {"larger file", 4.0f, -2, 2000, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeInvoiceHeader(c.version, c.request, c.size);
        const DataVersion v = readDataVersion();
        EXPECT_EQ(v.older, c.older);
        EXPECT_EQ(v.recalcRequest, c.recalc);
    }
}

TEST_F(StartupChecksTest, MissingInvoiceFileIsCurrentData) {
    const DataVersion v = readDataVersion();
    EXPECT_FALSE(v.older);
    EXPECT_FALSE(v.recalcRequest);
}

}  // namespace
