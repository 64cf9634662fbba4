/*
 * Tests how the program finds its data directory, decides on shared mode, and reads and writes the
 * configuration record. Each test gets a program directory, which holds DATA.DAT, and a separate
 * data directory, which holds KVINFO.DAT and the probe file LOCKTEST.TXT. The functions under test
 * pass their results on through globals (pathRecord, configRecord, sharedMode, pricePicture), so a
 * test sets these first, calls the function and then looks at the globals and at the bytes on
 * disk. The pictures have to be built before a test reads a configuration, which SetUp takes care
 * of.
 */
#include "shell/ConfigFiles.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "storage/FileServices.h"
#include "storage/RegionLock.h"
#include "storage/TConfig.h"
#include "tests/support/ProgramState.h"
#include "tests/support/TempDir.h"

namespace {

class ConfigFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Two different directories, so a file written to the wrong one is not found where a test
        // looks for it.
        usePaths(program.path(), data.path());
        configfiles::setUpPictures();
    }

    // Declared first, so it is constructed before the two directories and destroyed after them.
    ProgramState state_;
    TempDir program;
    TempDir data;
};

TEST_F(ConfigFilesTest, DataPathFileNamesTheDataDirectory) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string expected;
    };
    // 91 characters, of which 79 are kept: the slash and 78 letters.
    const std::string longPath = "/" + std::string(90, 'a');
    const Case cases[] = {
        {"plain", "/srv/shop", "/srv/shop"},
        {"line end kept", "/srv/shop\n", "/srv/shop\n"},
        {"cut at 79 bytes", longPath, longPath.substr(0, 79)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the data directory back before each case, so a path left by the previous one cannot
        // pass for the result.
        usePaths(program.path(), data.path());
        program.write("DATA.DAT", c.bytes);
        EXPECT_EQ(configfiles::readDataPath(), 1);
        EXPECT_EQ(std::string(pathRecord->dataDirectory), c.expected);
    }
}

// Only an absolute path names a data directory: the others leave the program's directory.
TEST_F(ConfigFilesTest, EmptyOrRelativeDataPathFileNamesNoDirectory) {
    // Nothing, a bare name, a path from the current directory, and an absolute path made unusable
    // by the blank before its slash.
    for (const char* bytes : {"", "shop", "./shop", " /srv/shop"}) {
        SCOPED_TRACE(bytes);
        usePaths(program.path(), program.path());
        program.write("DATA.DAT", bytes);
        EXPECT_EQ(configfiles::readDataPath(), -1);
        EXPECT_EQ(std::string(pathRecord->dataDirectory), program.path());
    }
}

// A write that fails part-way leaves the DATA.DAT of the last start, and no temporary file.
TEST_F(ConfigFilesTest, AFailedDataPathWriteKeepsTheOldFile) {
    program.write("DATA.DAT", "/srv/old");
    // 28 characters, longer than both the old content and the limit set below, so the write is
    // sure to be cut off.
    std::strcpy(pathRecord->dataDirectory, "/srv/a/much/longer/new/place");
    ::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write beyond the size limit fails with an error; by default the
    // signal would end the test program.
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limit = saved;
    // Lowers just the soft limit, which a process may raise again without privileges.
    limit.rlim_cur = 4;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // The limit holds for each file this process writes, so it is lifted right after the call,
    // before a check could have something to report.
    const int16_t written = configfiles::writeDataPathFile();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(written, -1);
    // Writing straight over the old file would have left "/srv", the 4 bytes the limit lets
    // through.
    EXPECT_EQ(program.read("DATA.DAT"), "/srv/old");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(program.path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"DATA.DAT"});
    // The same call succeeds once the limit is gone, so it was the limit that made it fail.
    ASSERT_EQ(configfiles::writeDataPathFile(), 1);
    EXPECT_EQ(program.read("DATA.DAT"), "/srv/a/much/longer/new/place");
}

// The result is -1, yet the probe still runs on the directory already set: it turns shared mode on
// and removes its LOCKTEST.TXT afterwards.
TEST_F(ConfigFilesTest, MissingDataPathFileKeepsTheDirectoryAndStillProbes) {
    EXPECT_EQ(configfiles::readDataPath(), -1);
    EXPECT_EQ(std::string(pathRecord->dataDirectory), data.path());
    EXPECT_TRUE(sharedMode);
    EXPECT_FALSE(data.exists("LOCKTEST.TXT"));
}

// readDataPath keeps a line end as part of the path, so a file written with one would name another
// directory at the next start.
TEST_F(ConfigFilesTest, WrittenDataPathHasNoTerminatorNorLineEnd) {
    std::strcpy(pathRecord->dataDirectory, "/srv/shop data");
    ASSERT_EQ(configfiles::writeDataPathFile(), 1);
    EXPECT_EQ(program.read("DATA.DAT"), "/srv/shop data");
}

TEST_F(ConfigFilesTest, ProbeTurnsSharedModeOnWhenAnotherHolderRefusesTheLock) {
    // Another workstation holds the probe byte at this moment: locking clearly works there.
    const std::string probe = data.file("LOCKTEST.TXT");
    const int other = ::open(probe.c_str(), O_RDWR | O_CREAT, 0666);
    ASSERT_GE(other, 0);
    ASSERT_TRUE(regionlock::tryLock(other, 0, 1));
    configfiles::probeSharedMode();
    EXPECT_TRUE(sharedMode);
    ::close(other);
}

TEST_F(ConfigFilesTest, ProbeDecisionByRefusal) {
    struct Case {
        int err;
        bool current;
        bool expected;
    };
    // EAGAIN and EACCES say that someone else holds the lock, so locking works and shared mode
    // goes on. EINVAL, ENOLCK and EOPNOTSUPP say that locks are not to be had, so it goes off. The
    // other errors prove neither and keep the current value. In the cases that decide, the current
    // value is the opposite of the expected one, so handing it back unchanged would fail.
    const Case cases[] = {
        {EAGAIN, false, true}, {EACCES, false, true},     {EINVAL, true, false},
        {ENOLCK, true, false}, {EOPNOTSUPP, true, false}, {EIO, false, false},
        {EIO, true, true},     {EBADF, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::strerror(c.err));
        EXPECT_EQ(configfiles::sharedModeAfterRefusal(c.err, c.current), c.expected);
    }
}

// Where the probe file cannot be created nothing is learned about locking, so both values must
// survive.
TEST_F(ConfigFilesTest, ProbeInMissingDirectoryLeavesSharedModeAlone) {
    std::strcpy(pathRecord->dataDirectory, "/nonexistent/kv/data");
    sharedMode = true;
    configfiles::probeSharedMode();
    EXPECT_TRUE(sharedMode);
    sharedMode = false;
    configfiles::probeSharedMode();
    EXPECT_FALSE(sharedMode);
}

TEST_F(ConfigFilesTest, MissingOrShortConfigGivesDefaults) {
    for (const bool shortFile : {false, true}) {
        SCOPED_TRACE(shortFile ? "short file" : "no file");
        // One byte short of the 916 and filled with 3: if any of it were used, the precision would
        // be 3 instead of the default 2.
        if (shortFile) data.write("KVINFO.DAT", std::string(915, '\x03'));
        // Fills memory with a pattern that is no default, so values that pass below must have been
        // set by readConfig.
        std::memset(configRecord, 0x55, sizeof *configRecord);
        EXPECT_EQ(configfiles::readConfig(), 1);
        EXPECT_EQ(configRecord->pricePrecision, 2);
        EXPECT_EQ(configRecord->printCompanyInfo, 1);
        EXPECT_EQ(configRecord->securityEnabled, 0);
        EXPECT_EQ(configRecord->companyName[0], 0);
        EXPECT_EQ(pricePicture, "-######0.00");
    }
}

TEST_F(ConfigFilesTest, PricePictureFollowsPrecision) {
    struct Case {
        uint8_t precision;
        const char* picture;
    };
    // Each extra decimal takes the place of one #, so the pictures stay 11 characters wide.
    // Precisions 0 and 5 have no picture of their own: they stay in the record as they are, but
    // prices are shown with two decimals.
    const Case cases[] = {{2, "-######0.00"},
                          {3, "-#####0.000"},
                          {4, "-####0.0000"},
                          {0, "-######0.00"},
                          {5, "-######0.00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.precision));
        configRecord->pricePrecision = c.precision;
        ASSERT_TRUE(configfiles::writeConfig());
        configfiles::readConfig();
        EXPECT_EQ(configRecord->pricePrecision, c.precision);
        EXPECT_EQ(pricePicture, c.picture);
    }
}

TEST_F(ConfigFilesTest, WrittenRecordHasItsFieldsAtTheirOffsets) {
    configfiles::setDefaults();
    std::strcpy(configRecord->companyName, "Harbour Repairs");
    std::strcpy(configRecord->companyCity, "ABCDEFGHIJKLMNOPQRST");  // 20: terminator inside
    configRecord->localTaxRate = 7.25f;
    configRecord->pricePrecision = 3;
    configRecord->soLaborFlags = 2;
    configRecord->securityEnabled = 1;
    ASSERT_TRUE(configfiles::writeConfig());

    const std::string bytes = data.read("KVINFO.DAT");
    ASSERT_EQ(bytes.size(), 916u);
    float version, rate;
    std::memcpy(&version, bytes.data(), 4);
    std::memcpy(&rate, bytes.data() + 460, 4);
    EXPECT_EQ(version, 4.0f);  // stamped when the file is created
    EXPECT_EQ(rate, 7.25f);
    EXPECT_EQ(std::string(bytes.data() + 4), "Harbour Repairs");
    // 20 letters and the terminator fill the 21 bytes exactly; one letter more would run into the
    // next field.
    EXPECT_EQ(bytes.substr(115, 21), std::string("ABCDEFGHIJKLMNOPQRST") + '\0');
    EXPECT_EQ(bytes[488], 1);
    EXPECT_EQ(bytes[489], 3);
    EXPECT_EQ(bytes[682], 2);
    // Byte 683 lies between the labor flags at 682 and the service terms at 684 and belongs to
    // neither.
    EXPECT_EQ(bytes[683], 0);
    EXPECT_EQ(bytes[865], 1);
}

TEST_F(ConfigFilesTest, FailedWriteIsReported) {
    std::strcpy(pathRecord->dataDirectory, "/nonexistent/kv/data");
    EXPECT_FALSE(configfiles::writeConfig());
}

TEST_F(ConfigFilesTest, PicturesAreBuiltFromTheirCounts) {
    EXPECT_EQ(price4Picture, "-####0.0000");
    EXPECT_EQ(price3Picture, "-#####0.000");
    EXPECT_EQ(price2Picture, "-######0.00");
    EXPECT_EQ(phonePicture, "999'-'999'-'9999");
    EXPECT_EQ(codePicture, "[! ]X(16)");
    const char* texts[] = {"X(16)", "X(11)", "X(11)", "X(11)", "X(11)", "X(31)",
                           "X(26)", "X(21)", "X(21)", "X(11)", "X(19)"};
    // The loop runs by the size of textPictures, so a picture added there needs its text in the
    // list above.
    for (std::size_t i = 0; i < textPictures.size(); ++i) EXPECT_EQ(textPictures[i], texts[i]);
}

TEST_F(ConfigFilesTest, PathsAreCheckedAndTrimmed) {
    struct Case {
        std::string typed;
        configfiles::PathState state;
        std::string kept;
    };
    const std::string existing = data.path();
    // checkPath trims the string it is given: outer blanks and a closing slash go, but a lone "/"
    // is refused as it stands and not cut down to nothing. A blank inside the path is refused too,
    // and so are 80 characters, one more than the data directory can keep.
    const Case cases[] = {
        {"  " + existing + "  ", configfiles::PathState::Exists, existing},
        {existing + "/", configfiles::PathState::Exists, existing},
        {existing + "/New", configfiles::PathState::Missing, existing + "/New"},
        {"/", configfiles::PathState::Invalid, "/"},
        {"", configfiles::PathState::Invalid, ""},
        {"relative/dir", configfiles::PathState::Invalid, "relative/dir"},
        {"/srv/my shop", configfiles::PathState::Invalid, "/srv/my shop"},
        {"/" + std::string(79, 'a'), configfiles::PathState::Invalid, "/" + std::string(79, 'a')},
        {existing + "/KVINFO.DAT", configfiles::PathState::Invalid, existing + "/KVINFO.DAT"},
    };
    // Has to exist before the loop runs, since the last case expects a path that names a file to
    // be Invalid, not Exists.
    data.write("KVINFO.DAT", "");  // a file, not a directory
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::string path = c.typed;
        EXPECT_EQ(configfiles::checkPath(path), c.state);
        EXPECT_EQ(path, c.kept);
    }
}

}  // namespace
