// Appends one after another through one handle in shared mode: each lands at the end of the file
// as it is once the lock is had, whatever another workstation did between them.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "storage/FileServices.h"
#include "storage/RecordFile.h"
#include "storage/RegionLock.h"
#include "storage/TDataPaths.h"
#include "tests/storage/RecordFileTestSupport.h"
#include "tests/support/SharedModeOn.h"

namespace {

using namespace recordtest;

constexpr int32_t kSize = int32_t(sizeof(TItem));

// An append as the owners make one: the end's lock, then the record at its place.
int32_t appendThrough(RecordFile<TItem>& file, const char* code) {
    file.record() = item(code);
    const RecordLock slot = file.lockAppend();
    return slot ? file.write(slot.offset()) : -1;
}

struct Case {
    const char* name;
    // Between the two appends of the handle.
    std::function<void(RecordFile<TItem>& mine, std::vector<RecordLock>& held)> between;
    // The codes of the records after the header once the second append is made.
    std::vector<std::string> codes;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class RecordFileAppendTest : public ::testing::TestWithParam<Case> {
  protected:
    DataDir dir;
    ScriptedUi ui;
    ScopedRecordFileUi installed{ui};
    SharedModeOn shared;
};

TEST_P(RecordFileAppendTest, TheNextAppendTakesTheEndAsItIsOnceLocked) {
    writeAll(dir.file("ITEMS.DAT"), {header(), item("A")});
    RecordFile<TItem> mine(kItemFile);
    ASSERT_GT(mine.open(FileServices::kReadWrite), 0);
    ASSERT_EQ(2 * kSize, appendThrough(mine, "FIRST"));
    std::vector<RecordLock> held;
    GetParam().between(mine, held);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    EXPECT_EQ(int32_t(GetParam().codes.size()) * kSize, appendThrough(mine, "SECOND"));

    std::vector<std::string> codes;
    const std::vector<TItem> records = readAll(dir.file("ITEMS.DAT"));
    for (std::size_t i = 1; i < records.size(); ++i)
        codes.emplace_back(records[i].code, strnlen(records[i].code, sizeof records[i].code));
    EXPECT_EQ(GetParam().codes, codes);
    // A lock the caller held stays held.
    const int other = FileServices::openFile(dir.file("ITEMS.DAT"), FileServices::kReadWrite);
    for (const RecordLock& lock : held)
        EXPECT_FALSE(regionlock::tryLock(other, lock.offset(), kSize)) << lock.offset();
    ::close(other);
}

// Another workstation's append at the place after the handle's last one.
void otherAppends(RecordFile<TItem>&, std::vector<RecordLock>&) {
    RecordFile<TItem> other(kItemFile);
    ASSERT_GT(other.open(FileServices::kReadWrite), 0);
    ASSERT_EQ(3 * kSize, appendThrough(other, "OTHER"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordFileAppendTest,
    ::testing::Values(Case{"NothingBetween",
                           [](RecordFile<TItem>&, std::vector<RecordLock>&) {},
                           {"A", "FIRST", "SECOND"}},
                      Case{"AnotherAppended", otherAppends, {"A", "FIRST", "OTHER", "SECOND"}},
                      Case{"AnotherLeftATornRecord",
                           [](RecordFile<TItem>&, std::vector<RecordLock>&) {
                               const int fd =
                                   ::open(dataPath("ITEMS.DAT").c_str(), O_WRONLY | O_CLOEXEC);
                               const std::string torn(30, 'T');
                               ASSERT_EQ(ssize_t(torn.size()),
                                         ::pwrite(fd, torn.data(), torn.size(), 3 * kSize));
                               ::close(fd);
                           },
                           {"A", "FIRST", std::string(16, 'T'), "SECOND"}},
                      Case{"TheCallerHoldsTheRecordAnotherAppended",
                           [](RecordFile<TItem>& mine, std::vector<RecordLock>& held) {
                               otherAppends(mine, held);
                               held.push_back(mine.lock(3 * kSize));
                               ASSERT_TRUE(held.back());
                           },
                           {"A", "FIRST", "OTHER", "SECOND"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
