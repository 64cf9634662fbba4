/*
 * Checks opening, record locking, trimming, rounding and date conversion, with real files in
 * temporary directories. Two handles on one file play two workstations inside a single process:
 * one usually takes its locks through regionlock directly, while the other goes through
 * FileServices. The waits between lock attempts go to an installed ScriptedEnv, which counts them
 * and can release a lock or append a record at a chosen moment. An offset of 0 asks lockRecord for
 * the place after the last record, and the return value tells where the lock landed. The date
 * tests change the time zone of the whole process and put it back afterwards.
 */
#include "storage/FileServices.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "storage/Env.h"
#include "storage/RegionLock.h"
#include "tests/support/SharedModeOn.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Closes a handle at the end of a scope.
struct Handle {
    int fd;
    explicit Handle(int handle) : fd(handle) {}
    ~Handle() {
        // A refused open gives -1, which is skipped, so a result can be wrapped before it is
        // checked.
        if (fd > 0) ::close(fd);
    }
    // A copy would close the same descriptor a second time, perhaps after the number has been
    // given to another file.
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
};

// Mode "wb" empties an existing file first, so the length afterwards is exactly count whatever was
// there before.
void writeBytes(const std::string& path, std::size_t count, char fill = 'x') {
    std::string bytes(count, fill);
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// Counts the waits between lock attempts and lets a test act during them, as another
// workstation would.
struct ScriptedEnv : Env {
    int waits = 0;
    // Receives the number of the wait, starting at 1, because the counter is raised before the
    // call.
    std::function<void(int)> duringWait;
    void delayMilliseconds(int) override {
        ++waits;
        if (duringWait) duringWait(waits);
    }
    std::time_t now() override { return 0; }
};

}  // namespace

TEST(FileServicesOpen, ModesOutsideTheFourOpenNothing) {
    TempDir dir;
    const std::string path = dir.file("COUNT.DAT");
    // The file is missing for each of these modes, so one that got as far as creating it would
    // leave a file behind.
    for (int16_t mode : {0, 2, 8, 32, 255, 257, -1}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(-1, FileServices::openFile(path, mode));
        EXPECT_FALSE(fs::exists(path));
    }
}

TEST(FileServicesOpen, CreateMakesOrEmptiesTheFileAndOthersNeedItToExist) {
    TempDir dir;
    const std::string path = dir.file("VENDOR.DAT");
    for (int16_t mode : {FileServices::kRead, FileServices::kReadWrite, FileServices::kExclusive}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(-1, FileServices::openFile(path, mode));
    }
    {
        // The inner scope closes the handle before the size is checked and before the same path is
        // created again.
        Handle created(FileServices::openFile(path, FileServices::kCreate));
        ASSERT_GT(created.fd, 0);
        EXPECT_EQ(3, ::write(created.fd, "abc", 3));
    }
    EXPECT_EQ(3u, fs::file_size(path));
    // The process mask can only be read by setting it, so it is set to 0 and put back at once.
    // With a mask of 022 the file gets 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(fs::perms(0666 & ~mask), fs::status(path).permissions());
    {
        // Creating over an existing file empties it: the three bytes written above are gone.
        Handle again(FileServices::openFile(path, FileServices::kCreate));
        ASSERT_GT(again.fd, 0);
    }
    EXPECT_EQ(0u, fs::file_size(path));
}

TEST(FileServicesOpen, ReadModeCannotWrite) {
    TempDir dir;
    const std::string path = dir.file("CUST.DAT");
    writeBytes(path, 10);
    Handle reader(FileServices::openFile(path, FileServices::kRead));
    ASSERT_GT(reader.fd, 0);
    // The file itself may be written, as the second handle shows, so the refusal comes from the
    // mode of this handle.
    EXPECT_EQ(-1, ::write(reader.fd, "z", 1));
    Handle writer(FileServices::openFile(path, FileServices::kReadWrite));
    ASSERT_GT(writer.fd, 0);
    EXPECT_EQ(1, ::write(writer.fd, "z", 1));
}

// The packing mode is refused while the file is open in any other mode, and every other mode is
// refused while a pack holds the file; the ordinary modes share with one another.
TEST(FileServicesOpen, ExclusiveModeExcludesEveryOtherMode) {
    TempDir dir;
    const std::string path = dir.file("SERIAL.DAT");
    writeBytes(path, 98 * 3);
    const int16_t ordinary[] = {FileServices::kRead, FileServices::kReadWrite,
                                FileServices::kCreate};
    // Both handles close at the end of each pass, so the next mode starts with nobody holding the
    // file. The refused exclusive open gives no handle to close.
    for (int16_t mode : ordinary) {
        SCOPED_TRACE(mode);
        Handle first(FileServices::openFile(path, mode));
        ASSERT_GT(first.fd, 0);
        Handle second(FileServices::openFile(path, FileServices::kReadWrite));
        EXPECT_GT(second.fd, 0);
        EXPECT_EQ(-1, FileServices::openFile(path, FileServices::kExclusive));
    }
    // The pass with kCreate emptied the file. It gets its 294 bytes back, so that the size check
    // below can notice a refused create that truncates.
    writeBytes(path, 98 * 3);
    {
        Handle pack(FileServices::openFile(path, FileServices::kExclusive));
        ASSERT_GT(pack.fd, 0);
        for (int16_t mode : {FileServices::kRead, FileServices::kReadWrite, FileServices::kCreate,
                             FileServices::kExclusive}) {
            SCOPED_TRACE(mode);
            EXPECT_EQ(-1, FileServices::openFile(path, mode));
        }
        // A refused create must not have emptied the file under the pack.
        EXPECT_EQ(98u * 3, fs::file_size(path));
    }
    // The pack's handle was closed with its block, and that alone makes the exclusive mode
    // available again.
    Handle after(FileServices::openFile(path, FileServices::kExclusive));
    EXPECT_GT(after.fd, 0);
}

TEST(FileServicesLock, WithoutSharedModeNothingIsLocked) {
    TempDir dir;
    const std::string path = dir.file("ID.DAT");
    writeBytes(path, 198 * 4);
    ASSERT_FALSE(sharedMode);
    Handle a(FileServices::openFile(path, FileServices::kReadWrite));
    Handle b(FileServices::openFile(path, FileServices::kReadWrite));
    // Without shared mode the offset is still worked out and returned as if locked, so callers
    // need no separate path. Offset 0 gives the end, 198 * 4 = 792.
    EXPECT_EQ(198, FileServices::lockRecord(a.fd, 198, 198));
    EXPECT_EQ(198, FileServices::lockRecord(b.fd, 198, 198));
    EXPECT_EQ(198 * 4, FileServices::lockRecord(a.fd, 0, 198));
    // The result is 1 here, where nothing was locked, but 0 after a real unlock in shared mode.
    EXPECT_EQ(1, FileServices::unlockRecord(a.fd, 198, 198));
    // Taking the whole file through the second handle would fail if the first had left a real lock
    // on it.
    EXPECT_TRUE(regionlock::tryLock(b.fd, 0, 198 * 4));
}

TEST(FileServicesLock, LocksExactlyTheRangeAndUnlockReleasesIt) {
    SharedModeOn shared;
    ScriptedEnv env;
    // The environment is declared before its guard, so the guard ends first and the installed one
    // is never a destroyed object.
    ScopedEnv guard(env);
    TempDir dir;
    const std::string path = dir.file("VENDOR.DAT");
    writeBytes(path, 613 * 4);
    Handle a(FileServices::openFile(path, FileServices::kReadWrite));
    Handle b(FileServices::openFile(path, FileServices::kReadWrite));
    // The lock covers bytes 1226 to 1838, and the probes below test both edges from either side.
    ASSERT_EQ(613 * 2, FileServices::lockRecord(a.fd, 613 * 2, 613));

    EXPECT_TRUE(regionlock::tryLock(b.fd, 613, 613));         // the record before
    EXPECT_TRUE(regionlock::tryLock(b.fd, 613 * 3, 613));     // the record after
    // This works within one process only because a lock belongs to the open handle. Locks held per
    // process would let the second handle through.
    EXPECT_FALSE(regionlock::tryLock(b.fd, 613 * 2, 1));      // its first byte
    EXPECT_FALSE(regionlock::tryLock(b.fd, 613 * 3 - 1, 1));  // its last byte
    // Drops both probe locks of the second handle, so that what follows depends on the first
    // handle alone.
    ASSERT_TRUE(regionlock::unlock(b.fd, 0, 613 * 4));

    EXPECT_EQ(-1, FileServices::lockRecord(b.fd, 613 * 2, 613));
    EXPECT_EQ(59, env.waits);  // 60 attempts, a wait between each two

    EXPECT_EQ(0, FileServices::unlockRecord(a.fd, 613 * 2, 613));
    EXPECT_EQ(613 * 2, FileServices::lockRecord(b.fd, 613 * 2, 613));
}

// A record held for a moment is had by polling it, without the long wait; one held throughout
// still costs each of the 60 attempts its polls and the 59 waits between them.
TEST(FileServicesLock, RefusedLockPollsBeforeItsWait) {
    // The callback gets the running total of polls, starting at 1, while the argument counts
    // within one attempt.
    struct PollingEnv : ScriptedEnv {
        int polls = 0;
        std::function<void(int)> duringPoll;
        bool pauseLockPoll(int poll) override {
            ++polls;
            if (duringPoll) duringPoll(polls);
            // True asks for another poll and false ends the polling of this attempt. The argument
            // runs from 0 to 5, which makes six calls for each attempt.
            return poll < 5;
        }
    };
    SharedModeOn shared;
    TempDir dir;
    const std::string path = dir.file("CUST.DAT");
    writeBytes(path, 664 * 3);
    Handle self(FileServices::openFile(path, FileServices::kReadWrite));
    Handle other(FileServices::openFile(path, FileServices::kReadWrite));
    // Offset 664 is the second record of the file. Offset 0 stands for the place after the last
    // one, 664 * 3 = 1992, which lies beyond the end of the file but can be locked all the same.
    for (const int32_t offset : {664, 0}) {
        SCOPED_TRACE(offset == 0 ? "a new record" : "a record on file");
        const off_t start = offset == 0 ? 664 * 3 : offset;
        {
            ASSERT_TRUE(regionlock::tryLock(other.fd, start, 664));
            PollingEnv env;
            // The lock is released during the third poll, so the first attempt still succeeds:
            // three polls and no wait.
            env.duringPoll = [&](int poll) {
                if (poll == 3) {
                    ASSERT_TRUE(regionlock::unlock(other.fd, start, 664));
                }
            };
            ScopedEnv guard(env);
            EXPECT_EQ(start, FileServices::lockRecord(self.fd, offset, 664));
            EXPECT_EQ(0, env.waits);
            EXPECT_EQ(3, env.polls);
            // The unlock takes the offset where the lock landed. The 0 that was asked for would
            // name the first record instead.
            EXPECT_EQ(0, FileServices::unlockRecord(self.fd, int32_t(start), 664));
        }
        {
            ASSERT_TRUE(regionlock::tryLock(other.fd, start, 664));
            PollingEnv env;
            ScopedEnv guard(env);
            EXPECT_EQ(-1, FileServices::lockRecord(self.fd, offset, 664));
            EXPECT_EQ(59, env.waits);
            // Nobody lets go this time, so each of the 60 attempts uses up its six polls, 360 in
            // all.
            EXPECT_EQ(60 * 6, env.polls);
            ASSERT_TRUE(regionlock::unlock(other.fd, start, 664));
        }
    }
}

// Another workstation's append being written shows a length short of a whole record (the file
// grows a page at a time): the next place is had only once that writer lets go. A length cut
// short long ago, which nobody holds, still gives the next whole record, and only that record
// stays locked.
TEST(FileServicesLock, AnAppendBeingWrittenKeepsTheNextPlace) {
    SharedModeOn shared;
    ScriptedEnv env;
    ScopedEnv guard(env);
    TempDir dir;
    const std::string path = dir.file("ACCOUNT.DAT");
    // 548 bytes are three whole records of 182 and two bytes of a fourth, so the fourth place, at
    // 546, is only partly there.
    writeBytes(path, 182 * 3 + 2);
    Handle self(FileServices::openFile(path, FileServices::kReadWrite));
    Handle writer(FileServices::openFile(path, FileServices::kReadWrite));
    ASSERT_TRUE(regionlock::tryLock(writer.fd, 182 * 3, 182));
    EXPECT_EQ(-1, FileServices::lockRecord(self.fd, 0, 182));

    ASSERT_TRUE(regionlock::unlock(writer.fd, 182 * 3, 182));
    off_t end = 0;
    // The unfinished fourth place is passed over and the lock lands at 182 * 4 = 728. The last
    // argument receives the length that was found, 548, which is not rounded.
    EXPECT_EQ(182 * 4, FileServices::lockRecord(self.fd, 0, 182, 0, &end));
    EXPECT_EQ(182 * 3 + 2, end);
    // The fourth place was only held while the length was being settled. If it stayed locked, this
    // would fail.
    EXPECT_TRUE(regionlock::tryLock(writer.fd, 182 * 3, 182));
    EXPECT_FALSE(regionlock::tryLock(writer.fd, 182 * 4, 1));
    EXPECT_FALSE(regionlock::tryLock(writer.fd, 182 * 5 - 1, 1));
}

TEST(FileServicesLock, ReadOnlyHandleStillKeepsWritersOut) {
    SharedModeOn shared;
    ScriptedEnv env;
    ScopedEnv guard(env);
    TempDir dir;
    const std::string path = dir.file("COUNT.DAT");
    writeBytes(path, 577 * 2);
    Handle reader(FileServices::openFile(path, FileServices::kRead));
    Handle writer(FileServices::openFile(path, FileServices::kReadWrite));
    // The lock excludes others although this handle can't write, so a reader can hold a record
    // steady against a writer.
    EXPECT_EQ(577, FileServices::lockRecord(reader.fd, 577, 577));
    EXPECT_EQ(-1, FileServices::lockRecord(writer.fd, 577, 577));
}

TEST(FileServicesLock, NoFileNoWaiting) {
    SharedModeOn shared;
    ScriptedEnv env;
    ScopedEnv guard(env);
    // An invalid handle is refused at once. Treated like a lock held by someone else, it would
    // cost 59 waits.
    EXPECT_EQ(-1, FileServices::lockRecord(-1, 577, 577));
    EXPECT_EQ(-1, FileServices::lockRecord(-1, 0, 577));
    EXPECT_EQ(0, env.waits);
}

// Another workstation appends while this one waits for the end of the file: each move of the
// end gives a fresh set of 60 attempts, and the lock lands on the end as it is when obtained.
TEST(FileServicesLock, AppendLockFollowsTheMovingEnd) {
    SharedModeOn shared;
    TempDir dir;
    const std::string path = dir.file("ACCOUNT.DAT");
    const int32_t size = 182;
    writeBytes(path, size * 2);
    Handle self(FileServices::openFile(path, FileServices::kReadWrite));
    Handle other(FileServices::openFile(path, FileServices::kReadWrite));
    // The other workstation holds everything from the start up to far beyond the end.
    ASSERT_TRUE(regionlock::tryLock(other.fd, 0, int64_t(1) << 40));

    // Writes one record at the current end, as the other workstation. A failed assertion leaves
    // only the lambda, not the test.
    auto appendOne = [&] {
        std::string record(size, 'r');
        ASSERT_EQ(size, ::pwrite(other.fd, record.data(), size, ::lseek(other.fd, 0, SEEK_END)));
    };

    {
        SCOPED_TRACE("three appends during the waits, then the lock is never given");
        ScriptedEnv env;
        env.duringWait = [&](int wait) {
            if (wait <= 3) appendOne();
        };
        ScopedEnv guard(env);
        EXPECT_EQ(-1, FileServices::lockRecord(self.fd, 0, size));
        // Each of the first three waits moves the end and starts a new set. The fourth attempt
        // opens the last set, whose 60 attempts have 59 waits between them.
        EXPECT_EQ(3 + 59, env.waits);
    }
    {
        SCOPED_TRACE("the other appends once more and then lets go");
        ScriptedEnv env;
        env.duringWait = [&](int wait) {
            if (wait == 10) appendOne();
            // 59 failures since the restart at the 11th attempt: still within its set.
            if (wait == 69) {
                ASSERT_TRUE(regionlock::unlock(other.fd, 0, int64_t(1) << 40));
            }
        };
        ScopedEnv guard(env);
        const int32_t end = size * 6;  // 2 + 3 + 1 records
        EXPECT_EQ(end, FileServices::lockRecord(self.fd, 0, size));
        EXPECT_EQ(69, env.waits);
        // Only the record at the new end, bytes 1092 to 1273, is held; the one after it is free.
        EXPECT_FALSE(regionlock::tryLock(other.fd, end, size));
        EXPECT_TRUE(regionlock::tryLock(other.fd, end + size, size));
    }
}

TEST(FileServicesText, TrimCopy) {
    struct Case {
        const char* source;
        uint8_t trimLeading;
        const char* expected;
    };
    // Only spaces are trimmed: those at the end in each case, those in front just when the flag is
    // set. A tab stays and stops the trimming, so " \tA " becomes "\tA".
    const Case cases[] = {
        {"", 0, ""},           {"", 1, ""},           {"    ", 0, ""},
        {"    ", 1, ""},       {"  A B  ", 1, "A B"}, {"  A B  ", 0, "  A B"},
        {"\tA\t", 1, "\tA\t"}, {"A B", 1, "A B"},     {" \tA ", 1, "\tA"},
    };
    FileServices services;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("[") + c.source + "] " + std::to_string(c.trimLeading));
        char destination[16];
        // The filler makes a missing terminator visible, since the text would run on into the #
        // characters.
        std::memset(destination, '#', sizeof destination);
        services.trimCopy(destination, c.source, c.trimLeading);
        EXPECT_STREQ(c.expected, destination);

        char text[16];
        std::strcpy(text, c.source);
        services.trim(text, c.trimLeading);
        EXPECT_STREQ(c.expected, text);
    }
}

TEST(FileServicesMoney, RoundsHalfAwayFromZeroOnTheFloatValue) {
    struct Case {
        float value;
        int16_t decimals;
        float expected;
    };
    // 1.005f and 2.675f are stored slightly below the half, yet they must go up to 1.01 and 2.68,
    // while 1.0049f stays at 1.00. Halves move away from zero, so -2.5 gives -3.
    const Case cases[] = {
        {1.005f, 2, 1.01f}, {2.675f, 2, 2.68f},   {-2.345f, 2, -2.35f}, {-0.004f, 2, 0.0f},
        {2.5f, 0, 3.0f},    {1.2345f, 3, 1.235f}, {1.0049f, 2, 1.0f},   {0.0f, 2, 0.0f},
        {-2.5f, 0, -3.0f},  {12.344f, 2, 12.34f}, {19.995f, 2, 20.0f},  {1.23455f, 4, 1.2346f},
        {-0.5f, 0, -1.0f},  {0.125f, 2, 0.13f},   {100.0f, 2, 100.0f},  {-1.2349f, 3, -1.235f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " to " << c.decimals);
        float value = c.value;
        FileServices::round(value, c.decimals);
        EXPECT_EQ(c.expected, value);
        // The comparison above takes -0.0 and 0.0 as equal, so the sign is checked apart: -0.004
        // has to come out as plain 0.0, which would not print with a minus.
        EXPECT_EQ(std::signbit(c.expected), std::signbit(value));
        if (c.decimals == 2) {
            float money = c.value;
            // The money form must agree with rounding to two decimals, so it runs through the same
            // cases.
            FileServices::roundMoney(money);
            EXPECT_EQ(c.expected, money);
        }
    }
}

TEST(FileServicesDates, FormatsKeysAsMonthDayYear) {
    struct Case {
        const char* key;
        const char* expected;
    };
    // Year, month and day are taken from fixed places, and a missing part leaves its place empty:
    // "202412" gives "12//2024". Characters after the eighth are ignored.
    const Case cases[] = {
        {"20241231", "12/31/2024"}, {"19990105", "01/05/1999"}, {"", "//"},
        {"2024", "//2024"},         {"202412", "12//2024"},     {"2024123199", "12/31/2024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        char copy[11];
        FileServices::formatDate(copy, c.key);
        EXPECT_STREQ(c.expected, copy);
        // The text grows from 8 to 10 characters in place, so the buffer needs 11 bytes with the
        // terminator, more than the key itself takes.
        char text[11];
        std::strcpy(text, c.key);
        FileServices::formatDateInPlace(text);
        EXPECT_STREQ(c.expected, text);
    }
}

TEST(FileServicesDates, EnteredDatesBecomeKeys) {
    struct Case {
        const char* entered;
        const char* expected;
    };
    // A date without a day gets 01, so "12/2024" becomes 20241201. The month "1x" counts as 01,
    // and blank parts come out as zeros.
    const Case cases[] = {
        {"12/31/2024", "20241231"},
        {"01/05/1999", "19990105"},
        {"12/2024", "20241201"},
        {"02/1996", "19960201"},
        {"1x/31/2024", "20240131"},
        {"  /  /    ", "00000000"},
        // Outside the two entered forms: whatever comes out, nothing past the text is read.
        {"", "00000001"},
        {"1", "00000101"},
        {"12/31", "00311201"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entered);
        char copy[9];
        FileServices::dateToKeyCopy(copy, c.entered);
        EXPECT_STREQ(c.expected, copy);
        // In place, in a buffer exactly as long as the text, so a read past it shows in ASan.
        const std::size_t length = std::strlen(c.entered);
        // The key of eight digits is written back into the same buffer, so a shorter text still
        // needs nine bytes. "12/31" takes 6 and gets 9, while "12/31/2024" gets its own 11.
        auto text = std::make_unique<char[]>(std::max<std::size_t>(length + 1, 9));
        std::memcpy(text.get(), c.entered, length + 1);
        FileServices::dateToKey(text.get());
        EXPECT_STREQ(c.expected, text.get());
    }
}

// The zone belongs to the whole process, so a test that left it changed would shift local times in
// tests run later. TearDown restores it even when an assertion ended the test early.
class ZoneTest : public testing::Test {
  protected:
    void useZone(const char* zone) {
        setenv("TZ", zone, 1);
        // Makes the C library read TZ again; setting the variable alone need not affect later
        // conversions.
        tzset();
    }
    void TearDown() override {
        if (saved_) {
            setenv("TZ", saved_->c_str(), 1);
        } else {
            // A variable that was not set before must be removed again, as a value of its own
            // would replace the system's default zone.
            unsetenv("TZ");
        }
        tzset();
    }

  private:
    // Runs while the fixture is being built, before a test can call useZone. The text is copied
    // because a later setenv may change what getenv returned.
    std::optional<std::string> saved_ =
        std::getenv("TZ") ? std::optional<std::string>(std::getenv("TZ")) : std::nullopt;
};

// Days between two dates are calendar days, whatever the clocks did in between.
TEST_F(ZoneTest, DaysBetweenCountsCalendarDays) {
    struct Case {
        const char* first;
        const char* second;
        int16_t expected;
    };
    // March 10 to 11, 2024 lasts only 23 hours in New York, so dividing the seconds by 86400 would
    // give 0 instead of 1. Impossible dates carry over: February 30 is March 1, month 13 is the
    // next January, and day 0 is the last day of the month before.
    const Case cases[] = {
        {"20240101", "20240131", 30},  {"20240131", "20240101", -30}, {"20240301", "20240401", 31},
        {"20240401", "20240301", -31},                                 // spring forward
        {"20241101", "20241201", 30},  {"20241201", "20241101", -30},  // fall back
        {"20240310", "20240311", 1},   {"20241103", "20241104", 1},   {"20240228", "20240301", 2},
        {"20230228", "20230301", 1},   {"19991231", "20000101", 1},   {"20240101", "20250101", 366},
        {"20240101", "20240101", 0},   {"20240230", "20240301", 0},  // carried as mktime does
        {"20241301", "20250101", 0},   {"20240100", "20231231", 0},
    };
    // The rule string changes its clocks on the same dates as New York without naming a zone from
    // the database. Berlin changes on other dates and UTC not at all.
    for (const char* zone :
         {"America/New_York", "EST5EDT,M3.2.0,M11.1.0", "Europe/Berlin", "UTC"}) {
        useZone(zone);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << zone << " " << c.first << " -> " << c.second);
            EXPECT_EQ(c.expected, FileServices::daysBetween(c.first, c.second));
        }
    }
}

TEST_F(ZoneTest, DaysBetweenStaysWithinItsRange) {
    useZone("UTC");
    // The result has 16 bits, so a span of more than 32767 days, nearly 90 years, stops at the
    // limit instead of wrapping round to the wrong sign.
    EXPECT_EQ(32767, FileServices::daysBetween("", "20240101"));
    EXPECT_EQ(-32768, FileServices::daysBetween("20240101", ""));
}

TEST_F(ZoneTest, DateToTimeIsLocalMidnight) {
    useZone("America/New_York");
    // Midnight in New York is five hours after midnight UTC in winter: 1704067200 + 18000 =
    // 1704085200. In July the gap is four hours.
    EXPECT_EQ(1704085200, FileServices::dateToTime("20240101"));  // EST, UTC-5
    EXPECT_EQ(1720324800, FileServices::dateToTime("20240707"));  // EDT, UTC-4
    // The day the clocks go forward lasts 23 hours.
    EXPECT_EQ(23 * 3600,
              FileServices::dateToTime("20240311") - FileServices::dateToTime("20240310"));
    useZone("UTC");
    EXPECT_EQ(1704067200, FileServices::dateToTime("20240101"));
}

TEST_F(ZoneTest, TodayComesFromTheClockInLocalTime) {
    // The date functions take the time from the installed Env, so a fixed value makes today
    // predictable.
    struct FixedClock : Env {
        std::time_t at;
        explicit FixedClock(std::time_t t) : at(t) {}
        std::time_t now() override { return at; }
    };
    useZone("America/New_York");
    struct Case {
        std::time_t at;
        const char* key;
        const char* text;
    };
    // The first two times lie one second apart, on either side of midnight in New York. In UTC
    // both already fall on January 1, so a conversion that ignored the zone would fail the first.
    const Case cases[] = {
        {1735707599, "20241231", "12/31/2024"},  // 2025-01-01 04:59:59 UTC
        {1735707600, "20250101", "01/01/2025"},
        {1709960400, "20240309", "03/09/2024"},  // 2024-03-09 00:00 EST
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        FixedClock clock(c.at);
        ScopedEnv guard(clock);
        // Eight digits and ten characters, each with room for the terminator.
        char key[9];
        char text[11];
        FileServices::todayKey(key);
        FileServices::todayText(text);
        EXPECT_STREQ(c.key, key);
        EXPECT_STREQ(c.text, text);
    }
}
