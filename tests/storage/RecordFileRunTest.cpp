// A document's lines appended as one run: side by side at whole records, never split by
// another workstation's appends, keys with them.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "storage/FileServices.h"
#include "storage/Journal.h"
#include "storage/KeyIndex.h"
#include "storage/RecordFile.h"
#include "storage/TDataPaths.h"
#include "tests/storage/RecordFileTestSupport.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/SharedModeOn.h"

namespace {

using namespace recordtest;

// Record n starts at n * kSize with the header as record 0, so the first line after a header alone
// goes to offset 68. It is signed so that it compares directly with the int32_t offsets, where -1
// stands for a line that was not written.
constexpr int32_t kSize = int32_t(sizeof(TItem));

// A code may fill its whole array and leave no terminator, so the length is bounded by the array.
// The torn record below relies on this: its 20 bytes of T read back as a code of exactly 16.
std::string codeOf(const TItem& record) {
    return std::string(record.code, strnlen(record.code, sizeof record.code));
}

// The number in each code is the line's place in the run, so order can be checked from the file
// alone. The last argument makes each line outstanding, which puts it in the second index under
// group G.
std::vector<TItem> run(const std::string& prefix, int count) {
    std::vector<TItem> records;
    for (int i = 0; i < count; ++i)
        records.push_back(item((prefix + "-" + std::to_string(i)).c_str(), "G", 1, 0, 1));
    return records;
}

// Member order matters: ui is built before the guard that refers to it and destroyed after it.
class RecordFileRunTest : public ::testing::Test {
  protected:
    DataDir dir;
    ScriptedUi ui;
    ScopedRecordFileUi installed{ui};
    SharedModeOn shared;
};

// Two workstations append at once, one in runs of five lines, the other line by line: every
// run lands whole and in order at whole records, each line once, where the run said.
TEST_F(RecordFileRunTest, RunsBesideAnotherWorkstationsAppendsStayWhole) {
    writeAll(dir.file("ITEMS.DAT"), {header()});
    constexpr int kRuns = 150, kLines = 5, kSingles = 500;
    // Both children are started before either is waited for, so their appends overlap. Each call
    // opens the file afresh and returns 1 only if its own append checks out.
    const pid_t runs = childprocs::inChild(kRuns, [](int n) {
        RecordFile<TItem> file(kItemFile);
        if (file.open(FileServices::kReadWrite) <= 0) return 0;
        const std::vector<TItem> records = run("R" + std::to_string(n), kLines);
        int32_t offsets[kLines];
        if (file.appendRun(records, offsets) != 1) return 0;
        for (int i = 0; i < kLines; ++i) {
            TItem onFile{};
            // The offsets must be evenly spaced and whole: a run starting at 680 has to report
            // 680, 748, 816, 884 and 952. The lines are then read back at those offsets while the
            // other process may still be appending, so a line overwritten by then fails here.
            if (offsets[i] != offsets[0] + i * kSize || offsets[i] % kSize != 0 ||
                ::pread(file.handle(), &onFile, kSize, offsets[i]) != kSize ||
                codeOf(onFile) != codeOf(records[std::size_t(i)]))
                return 0;
        }
        return 1;
    });
    const pid_t singles = childprocs::inChild(kSingles, [](int n) {
        RecordFile<TItem> file(kItemFile);
        if (file.open(FileServices::kReadWrite) <= 0) return 0;
        file.record() = item(("S" + std::to_string(n)).c_str());
        // The lock lives until the lambda returns, so the write happens while the append position
        // is still held.
        const RecordLock place = file.lockAppend();
        return place && file.write(place.offset()) == place.offset() ? 1 : 0;
    });
    EXPECT_EQ(0, childprocs::exitOf(runs));
    EXPECT_EQ(0, childprocs::exitOf(singles));

    const std::vector<TItem> records = readAll(dir.file("ITEMS.DAT"));
    // One header, 150 * 5 run lines and 500 single lines make 1251 records. An overwritten line
    // would leave fewer, a gap would leave more.
    ASSERT_EQ(std::size_t(1 + kRuns * kLines + kSingles), records.size());
    struct stat st {};
    ASSERT_EQ(0, ::stat(dir.file("ITEMS.DAT").c_str(), &st));
    EXPECT_EQ(0, st.st_size % kSize);
    std::map<std::string, int> seen;
    for (std::size_t r = 1; r < records.size(); ++r) {
        const std::string code = codeOf(records[r]);
        ++seen[code];
        // The test for R has to come first: single codes such as S12 hold no dash, and substr
        // would throw on the npos that find returns for them.
        if (code[0] != 'R' || code.substr(code.find('-')) != "-0") continue;
        // The first line of a run: the others follow it.
        const std::string prefix = code.substr(0, code.find('-'));
        // This keeps the loop below inside the vector when a run is the last thing on file.
        ASSERT_LE(r + kLines, records.size()) << code;
        for (int i = 1; i < kLines; ++i)
            EXPECT_EQ(prefix + "-" + std::to_string(i), codeOf(records[r + std::size_t(i)]));
    }
    // With the record count already exact, 1250 different codes mean that no line is there twice
    // and none is missing.
    EXPECT_EQ(std::size_t(kRuns * kLines + kSingles), seen.size());
}

// Where the file ends inside a record, or a former append of the handle's was followed by
// another workstation's, the run goes to the next whole record after everything on file.
struct EndCase {
    const char* name;
    // A plain function pointer is enough because the cases capture nothing; whatever they need
    // comes through the handle or the data path.
    void (*before)(RecordFile<TItem>& mine);
    std::vector<std::string> codes;
};

// GoogleTest finds this by argument type and prints the case name instead of the raw bytes of the
// struct.
void PrintTo(const EndCase& c, std::ostream* out) {
    *out << c.name;
}

class RecordFileRunEndTest : public RecordFileRunTest,
                             public ::testing::WithParamInterface<EndCase> {};

TEST_P(RecordFileRunEndTest, TheRunTakesTheNextWholeRecords) {
    writeAll(dir.file("ITEMS.DAT"), {header(), item("A")});
    RecordFile<TItem> mine(kItemFile);
    ASSERT_GT(mine.open(FileServices::kReadWrite), 0);
    GetParam().before(mine);
    // An ASSERT inside the case's lambda returns from that lambda only, so the test has to stop
    // itself here.
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    const std::vector<TItem> records = run("L", 3);
    int32_t offsets[3];
    ASSERT_EQ(1, mine.appendRun(records, offsets));

    const std::vector<TItem> onFile = readAll(dir.file("ITEMS.DAT"));
    std::vector<std::string> codes;
    for (std::size_t i = 1; i < onFile.size(); ++i) codes.push_back(codeOf(onFile[i]));
    EXPECT_EQ(GetParam().codes, codes);
    // The codes leave out the header and end with the three lines of the run, so the run starts at
    // record size - 2. For the torn case that is 5 - 2 = 3, offset 204.
    const int32_t first = int32_t(GetParam().codes.size() - 2) * kSize;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(first + i * kSize, offsets[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordFileRunEndTest,
    ::testing::Values(
        EndCase{"NothingBefore", [](RecordFile<TItem>&) {}, {"A", "L-0", "L-1", "L-2"}},
        EndCase{"ATornRecord",
                [](RecordFile<TItem>&) {
                    const int fd = ::open(dataPath("ITEMS.DAT").c_str(), O_WRONLY | O_CLOEXEC);
                    const std::string torn(20, 'T');
                    // The 20 bytes start at 136, right behind record A, so the file ends at 156,
                    // inside record 2. The run must skip to 204 and leave the torn bytes in place.
                    ASSERT_EQ(ssize_t(torn.size()),
                              ::pwrite(fd, torn.data(), torn.size(), 2 * kSize));
                    ::close(fd);
                },
                {"A", std::string(16, 'T'), "L-0", "L-1", "L-2"}},
        EndCase{"AnotherAppendedAfterTheHandlesRun",
                [](RecordFile<TItem>& mine) {
                    const std::vector<TItem> first = run("F", 2);
                    int32_t offsets[2];
                    ASSERT_EQ(1, mine.appendRun(first, offsets));
                    RecordFile<TItem> other(kItemFile);
                    ASSERT_GT(other.open(FileServices::kReadWrite), 0);
                    other.record() = item("OTHER");
                    const RecordLock place = other.lockAppend();
                    ASSERT_TRUE(place);
                    // The handle's own run took records 2 and 3, so the other one gets record 4. A
                    // run placed by what the first handle last wrote would land on it at 272
                    // instead of going to 340.
                    ASSERT_EQ(4 * kSize, other.write(place.offset()));
                },
                {"A", "F-0", "F-1", "OTHER", "L-0", "L-1", "L-2"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A journaled run longer than a claim whose second write fails (the disk full): the lines of
// the first write are on file and reported written, the others not.
TEST_F(RecordFileRunTest, AWriteFailedPartWayReportsWhatWasWritten) {
    writeAll(dir.file("ITEMS.DAT"), {header()});
    constexpr uint16_t kKind = 110;
    constexpr int kLines = 70, kFirstWrite = 58;  // the lines a claim holds
    journal::registerKind(kKind, [](std::span<const unsigned char>) { return true; });
    // The size limit and the ignored signal hold for a whole process, so they are set in a child.
    // It leaves through _exit, which skips the fixture's destructors, and tells a failed setup (2
    // or 3) from a wrong report (1).
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (!journal::open(false)) ::_exit(2);
        RecordFile<TItem> file(kItemFile);
        if (file.open(FileServices::kReadWrite) <= 0) ::_exit(3);
        const std::vector<TItem> records = run("W", kLines);
        std::vector<int32_t> offsets(kLines);
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        // The limit is 59 * 68 = 4012 bytes, the header and 58 lines. The next write starts right
        // at it and fails; SIGXFSZ is ignored because it would otherwise end the process before
        // the call could return an error.
        limit.rlim_cur = rlim_t(kSize) * (1 + kFirstWrite);
        ::setrlimit(RLIMIT_FSIZE, &limit);
        int16_t appended = 0;
        {
            const journal::Save save(kKind, {1});
            appended = file.appendRun(records, offsets);
        }
        bool reported = appended == RecordFileBase::kWriteFailed;
        for (int i = 0; i < kLines; ++i)
            reported =
                reported && offsets[std::size_t(i)] == (i < kFirstWrite ? (1 + i) * kSize : -1);
        ::_exit(reported ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(pid, ::waitpid(pid, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
    const std::vector<TItem> onFile = readAll(dir.file("ITEMS.DAT"));
    ASSERT_EQ(std::size_t(1 + kFirstWrite), onFile.size());
    EXPECT_EQ("W-57", codeOf(onFile.back()));
}

// Every key of the run points at its own record; a key taken leaves nothing of the run behind.
TEST_F(RecordFileRunTest, KeysGoWithTheRunOrNotAtAll) {
    writeAll(dir.file("ITEMS.DAT"), {header(), item("TAKEN")});
    RecordFile<TItem> file(kItemFile);
    ASSERT_GT(file.open(FileServices::kReadWrite), 0);
    // writeAll puts down record bytes only, so the keys of TAKEN are added by hand from the record
    // just read.
    ASSERT_EQ(1, file.read(kSize));
    ASSERT_EQ(1, file.addKeys(kItemIndexes, kSize));
    std::vector<TItem> records = run("K", 4);
    records[2].open = 0;  // not listed in the outstanding index
    int32_t offsets[4];
    ASSERT_EQ(1, file.appendRun(kItemIndexes, records, offsets));
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ((2 + i) * kSize, offsets[i]);
        KeyIndex codes(kItemIndexes[0]);
        EXPECT_EQ(KeyIndex::kFound,
                  codes.findExact(keyOf(kItemIndexes[0], records[i]), offsets[i]));
        KeyIndex open(kItemIndexes[1]);
        EXPECT_EQ(i == 2 ? KeyIndex::kNotFound : KeyIndex::kFound, open.findExact("G", offsets[i]));
    }

    std::vector<TItem> refused = run("N", 3);
    // The clash is in the middle line, so the first line's key has to be absent as well, not just
    // those from the clash onwards.
    refused[1] = item("TAKEN", "G", 1, 0, 1);
    int32_t none[3];
    EXPECT_EQ(RecordFileBase::kNotFound, file.appendRun(kItemIndexes, refused, none));
    // The array starts uninitialised, so each -1 was put there by the refused call.
    for (const int32_t at : none) EXPECT_EQ(-1, at);
    EXPECT_EQ(std::size_t(6), readAll(dir.file("ITEMS.DAT")).size());
    KeyIndex codes(kItemIndexes[0]);
    KeyEntry found;
    EXPECT_EQ(KeyIndex::kNotFound, codes.find("N-0", found));
    EXPECT_EQ(KeyIndex::kFound, codes.findExact("TAKEN", kSize));
    KeyIndex open(kItemIndexes[1]);
    int entries = 0;
    for (int16_t rc = open.first(found); rc == KeyIndex::kFound; rc = open.next(found)) ++entries;
    // Only K-0, K-1 and K-3 are outstanding; an entry left by the refused run would raise the
    // count.
    EXPECT_EQ(3, entries);
}

}  // namespace
