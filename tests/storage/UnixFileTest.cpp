/*
 * Exercises positioned file access against real files in a temporary directory. Reads report how
 * many bytes they got, or -1 on failure, while the exact read and the full write answer only yes
 * or no. The last test lowers a process-wide limit and puts it back before checking anything.
 */
#include "storage/UnixFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <string>

#include "tests/storage/index_fixtures/IndexTestSupport.h"

namespace {

TEST(UnixFile, ReadsAndWritesAtOffsetsAndStopsAtTheEnd) {
    TempDir dir;
    UnixFile file(dir.file("F.DAT"), O_RDWR | O_CREAT);
    ASSERT_TRUE(file.ok());
    // Starting at offset 4 of an empty file leaves a gap that reads as zeros, so the length is 4 +
    // 6 = 10, which the reads below rely on.
    ASSERT_TRUE(pwriteFull(file.fd(), "abcdef", 6, 4));

    char buffer[16] = {};
    EXPECT_EQ(10, preadFull(file.fd(), buffer, sizeof buffer, 0));
    EXPECT_EQ(std::string("\0\0\0\0abcdef", 10), std::string(buffer, 10));
    EXPECT_EQ(3, file.readAt(buffer, 3, 5));
    EXPECT_EQ("bcd", std::string(buffer, 3));
    EXPECT_TRUE(preadExact(file.fd(), buffer, 10, 0));
    EXPECT_FALSE(preadExact(file.fd(), buffer, 11, 0));
    EXPECT_EQ(0, preadFull(file.fd(), buffer, 4, 10));
}

TEST(UnixFile, FailuresAreReported) {
    char buffer[4] = {};
    EXPECT_EQ(-1, preadFull(-1, buffer, sizeof buffer, 0));
    EXPECT_FALSE(preadExact(-1, buffer, sizeof buffer, 0));
    EXPECT_FALSE(pwriteFull(-1, "x", 1, 0));
    UnixFile missing("/nonexistent-dir/F.DAT", O_RDONLY);
    EXPECT_FALSE(missing.ok());
    EXPECT_EQ(-1, missing.readAt(buffer, sizeof buffer, 0));
}

// A write the system cuts short (here by the file-size limit) is retried, and reported as a
// failure when the rest cannot be written; the bytes that fit are on disk.
TEST(UnixFile, WriteCutShortIsAFailure) {
    TempDir dir;
    UnixFile file(dir.file("F.DAT"), O_RDWR | O_CREAT);
    ASSERT_TRUE(file.ok());
    rlimit saved{};
    ASSERT_EQ(0, ::getrlimit(RLIMIT_FSIZE, &saved));
    // With the signal ignored, a write past the limit fails with an error instead of ending the
    // test process.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 8;
    ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &small));
    // Eight bytes fit, then the attempt at the last two fails.
    const bool written = pwriteFull(file.fd(), "0123456789", 10, 0);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(written);
    char buffer[16] = {};
    EXPECT_EQ(8, preadFull(file.fd(), buffer, sizeof buffer, 0));
    EXPECT_EQ("01234567", std::string(buffer, 8));
}

}  // namespace
