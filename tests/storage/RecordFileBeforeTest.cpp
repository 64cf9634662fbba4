// A journaled write names the record's former bytes; a record read under its lock gives them
// without a second read, and they must still be what the file held at the write.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "storage/FileServices.h"
#include "storage/Journal.h"
#include "storage/RecordFile.h"
#include "tests/storage/RecordFileTestSupport.h"

namespace {

using namespace recordtest;

// Shared by registerKind and the Save in the test, so the save belongs to a kind that has a
// handler.
constexpr uint16_t kBeforeKind = 101;

std::vector<unsigned char> bytesOf(const TItem& r) {
    const auto* p = reinterpret_cast<const unsigned char*>(&r);
    return {p, p + sizeof r};
}

// The bytes the journal holds just ahead of the after-image of the last write.
std::vector<unsigned char> journaledBefore(const TItem& after) {
    // Searches for the first occurrence of the after-image and takes the same number of bytes in
    // front of it. This finds the last write only if no earlier one journaled the same image. An
    // image that is missing, or has less than one record's length ahead of it, gives an empty
    // vector, which equals no record and fails the comparison.
    std::ifstream in(dataPath("KORVANE.JNL"), std::ios::binary);
    const std::vector<unsigned char> journal{std::istreambuf_iterator<char>(in), {}};
    const std::vector<unsigned char> image = bytesOf(after);
    const auto at = std::search(journal.begin(), journal.end(), image.begin(), image.end());
    if (at == journal.end() || at - journal.begin() < long(sizeof after)) return {};
    return {at - long(sizeof after), at};
}

struct Case {
    const char* name;
    // Between the read under the lock and the last write; the bytes the file then holds.
    std::function<TItem(RecordFile<TItem>&, RecordLock&, int32_t)> between;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class RecordFileBeforeTest : public ::testing::TestWithParam<Case> {
  protected:
    // Runs after a failed ASSERT as well, and before the fixture's members go, so the journal is
    // closed while the data directory object still exists.
    void TearDown() override { journal::close(); }

    DataDir dir;
    ScriptedUi ui;
    ScopedRecordFileUi installed{ui};
};

TEST_P(RecordFileBeforeTest, TheJournalNamesWhatTheFileHeldAtTheWrite) {
    journal::registerKind(kBeforeKind, [](std::span<const unsigned char>) { return true; });
    RecordFile<TItem> items(kItemFile);
    ASSERT_GT(items.open(FileServices::kReadWrite), 0);
    // The record goes in with quantity 1 before the journal is opened; the writes under test start
    // from there.
    items.record() = item("A", "", 1);
    const int32_t at = items.append(kItemIndexes);
    ASSERT_GT(at, 0);
    ASSERT_TRUE(journal::open(false));
    const journal::Save save(kBeforeKind, {1});
    // The lock comes before the read, since bytes read without it could be changed by another
    // handle before the write. It is not const because a case may release it and take it anew.
    RecordLock lock = items.lock(at);
    ASSERT_TRUE(lock);
    ASSERT_EQ(1, items.read(at));
    const TItem held = GetParam().between(items, lock, at);
    // No other write uses quantity 99, so the search in the journal can match this write alone.
    items.record() = item("A", "", 99);
    ASSERT_EQ(at, items.write(at));
    EXPECT_EQ(bytesOf(held), journaledBefore(items.record()));
}

// The former quantities expected ahead of 99 are, case by case, 1, 2, 3 and 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordFileBeforeTest,
    ::testing::Values(Case{"ReadUnderTheLock", [](RecordFile<TItem>& items, RecordLock&,
                                                  int32_t) { return items.record(); }},
                      Case{"WrittenSinceTheRead",
                           [](RecordFile<TItem>& items, RecordLock&, int32_t at) {
                               // The file goes from 1 to 2 to 99. The bytes of the read under the
                               // lock still say 1, but the last write must name 2.
                               items.record() = item("A", "", 2);
                               items.write(at);
                               return item("A", "", 2);
                           }},
                      Case{"LockGivenUpAndTakenAgain",
                           [](RecordFile<TItem>& items, RecordLock& lock, int32_t at) {
                               // The other handle writes 3 while the lock is free, and no read
                               // follows the new lock. Bytes kept from the first read are stale by
                               // then, even though a lock on the same record is held again.
                               lock.release();
                               RecordFile<TItem> other(kItemFile);
                               other.open(FileServices::kReadWrite);
                               other.record() = item("A", "", 3);
                               other.write(at);
                               lock = items.lock(at);
                               return item("A", "", 3);
                           }},
                      Case{"ReadOfAnotherRecord",
                           [](RecordFile<TItem>& items, RecordLock&, int32_t) {
                               // Reading the header at offset 0 replaces the buffer, and the copy
                               // puts the item back by hand. The buffer looks as before, yet the
                               // latest read was of another place, so the header's bytes must not
                               // be journaled as this record's former ones.
                               const TItem read = items.record();
                               items.read(0);
                               items.record() = read;
                               return read;
                           }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
