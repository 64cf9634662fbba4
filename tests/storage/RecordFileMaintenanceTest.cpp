#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "storage/Env.h"
#include "storage/FileServices.h"
#include "storage/IndexEngine.h"
#include "storage/RecordFile.h"
#include "tests/storage/RecordFileTestSupport.h"

using namespace recordtest;

namespace {

const auto& kIndexes = kItemIndexes;

struct Entry {
    std::string key;
    int32_t offset;
    bool operator<(const Entry& o) const { return key != o.key ? key < o.key : offset < o.offset; }
    bool operator==(const Entry& o) const { return key == o.key && offset == o.offset; }
};

class MaintenanceTest : public testing::Test {
  protected:
    DataDir dir;
    ScriptedUi ui;
    ScopedRecordFileUi uiGuard{ui};
    RecordFile<TItem> file{kItemFile};
    std::string path = dir.file("ITEMS.DAT");

    static IndexEntry entry(const std::string& key, int32_t offset) {
        IndexEntry e{};
        setIndexKey(e, key);
        e.recordOffset = offset;
        return e;
    }

    // Writes the records and keys every live one as its owner would.
    void makeFile(const std::vector<TItem>& records) {
        std::vector<TItem> all{header()};
        all.insert(all.end(), records.begin(), records.end());
        writeAll(path, all);
        for (const IndexSpec<TItem>& spec : kIndexes) {
            IndexDescriptor d{};
            ASSERT_EQ(1, indexCreate(dir.file(spec.fileName), d, spec.duplicatesAllowed));
            for (std::size_t n = 1; n < all.size(); ++n) {
                if (all[n].deleted || (spec.listed && !spec.listed(all[n]))) continue;
                IndexEntry e = entry(keyOf(spec, all[n]), int32_t(n * sizeof(TItem)));
                ASSERT_EQ(1, indexAdd(e, d));
            }
            indexClose(d);
        }
    }

    std::vector<Entry> entries(const IndexSpec<TItem>& spec) {
        std::vector<Entry> result;
        IndexDescriptor d{};
        EXPECT_EQ(1, indexOpen(dir.file(spec.fileName), d, spec.duplicatesAllowed));
        IndexEntry e{};
        for (int16_t rc = indexFirst(e, d); rc == 1; rc = indexNext(e, d)) {
            result.push_back({std::string(e.key), e.recordOffset});
        }
        indexClose(d);
        std::sort(result.begin(), result.end());
        return result;
    }

    void addEntry(const IndexSpec<TItem>& spec, const std::string& key, int32_t offset) {
        IndexDescriptor d{};
        ASSERT_EQ(1, indexOpen(dir.file(spec.fileName), d, spec.duplicatesAllowed));
        IndexEntry e = entry(key, offset);
        ASSERT_EQ(1, indexAdd(e, d));
        indexClose(d);
    }

    void removeEntry(const IndexSpec<TItem>& spec, const std::string& key, int32_t offset) {
        IndexDescriptor d{};
        ASSERT_EQ(1, indexOpen(dir.file(spec.fileName), d, spec.duplicatesAllowed));
        IndexEntry e = entry(key, offset);
        ASSERT_EQ(1, indexDelete(e, d));
        indexClose(d);
    }

    // Every live record is there once and carries exactly its keys; every key points at a live
    // record with that key; nothing else in the file looks alive.
    void expectConsistent(const std::multiset<std::string>& liveCodes) {
        const std::vector<TItem> records = readAll(path);
        std::multiset<std::string> live;
        std::vector<std::vector<Entry>> expected(std::size(kIndexes));
        for (std::size_t n = 1; n < records.size(); ++n) {
            if (records[n].deleted) continue;
            live.insert(records[n].code);
            for (std::size_t i = 0; i < std::size(kIndexes); ++i) {
                const IndexSpec<TItem>& spec = kIndexes[i];
                if (spec.listed && !spec.listed(records[n])) continue;
                expected[i].push_back({keyOf(spec, records[n]), int32_t(n * sizeof(TItem))});
            }
        }
        EXPECT_EQ(liveCodes, live);
        for (std::size_t i = 0; i < std::size(kIndexes); ++i) {
            SCOPED_TRACE(kIndexes[i].fileName);
            std::sort(expected[i].begin(), expected[i].end());
            const std::vector<Entry> actual = entries(kIndexes[i]);
            ASSERT_EQ(expected[i].size(), actual.size());
            for (std::size_t k = 0; k < actual.size(); ++k) {
                EXPECT_EQ(expected[i][k].key, actual[k].key);
                EXPECT_EQ(expected[i][k].offset, actual[k].offset);
            }
        }
    }

    // Records 1..8; 2, 4 and 5 deleted; 3 and 6 outstanding in group G1, 7 in G2.
    std::vector<TItem> sample() {
        return {item("A1"),
                item("B2", "G9", 0, 1),
                item("C3", "G1", 0, 0, 1),
                item("D4", "", 0, 1),
                item("E5", "G1", 0, 1, 1),
                item("F6", "G1", 0, 0, 1),
                item("G7", "G2", 0, 0, 1),
                item("H8")};
    }
    const std::multiset<std::string> sampleLive{"A1", "C3", "F6", "G7", "H8"};
};

}  // namespace

TEST_F(MaintenanceTest, PackMovesLiveRecordsDownWithTheirKeysAndCutsTheFile) {
    makeFile(sample());
    EXPECT_EQ(1, file.pack("Packing Items", kIndexes));
    EXPECT_EQ(std::vector<std::string>{"Packing Items"}, ui.progressTitles);
    const std::vector<TItem> records = readAll(path);
    ASSERT_EQ(6u, records.size());
    const char* order[] = {"A1", "C3", "F6", "G7", "H8"};
    for (std::size_t n = 0; n < 5; ++n) EXPECT_STREQ(order[n], records[n + 1].code);
    const TItem expectedHeader = header();
    EXPECT_EQ(0, std::memcmp(&expectedHeader, &records[0], sizeof(TItem)));
    expectConsistent(sampleLive);
}

// Stopped by Cancel at any step, the pack keeps every record and every key right; the slots it
// vacated but could not cut away are marked deleted.
TEST_F(MaintenanceTest, PackCancelledAtAnyStepLosesNothing) {
    for (int cancelAt = 1; cancelAt <= 9; ++cancelAt) {
        SCOPED_TRACE(cancelAt);
        makeFile(sample());
        int steps = 0;
        ui.onProgressStep = [&] { return int16_t(++steps >= cancelAt ? 1 : 0); };
        bool cancelled = false;
        EXPECT_EQ(1, file.pack("Packing Items", kIndexes, Progress::WithCancel, &cancelled));
        EXPECT_EQ(cancelAt <= 8, cancelled);
        expectConsistent(sampleLive);
        // A later full pack finishes the work.
        ui.onProgressStep = nullptr;
        EXPECT_EQ(1, file.pack("Packing Items", kIndexes));
        EXPECT_EQ(6u, readAll(path).size());
        expectConsistent(sampleLive);
    }
}

TEST_F(MaintenanceTest, PackWithoutCancelRunsToItsEnd) {
    makeFile(sample());
    ui.onProgressStep = [] { return int16_t(1); };
    bool cancelled = true;
    EXPECT_EQ(1, file.pack("Packing Items", kIndexes, Progress::WithoutCancel, &cancelled));
    EXPECT_FALSE(cancelled);
    EXPECT_TRUE(ui.progressTitles.empty());
    EXPECT_EQ(std::vector<std::string>{"Packing Items"}, ui.progressWithoutCancel);
    EXPECT_EQ(6u, readAll(path).size());
    expectConsistent(sampleLive);
}

// A record that cannot be written to its new place stays where it is, with its keys, and so
// does everything after it; the pack reports the failure.
TEST_F(MaintenanceTest, PackMeetingAFailedWriteLosesNothing) {
    for (int failFrom = 1; failFrom <= 8; ++failFrom) {
        SCOPED_TRACE(failFrom);
        makeFile(sample());
        int steps = 0;
        ui.onProgressStep = [&] {
            // From this step on the pack's handle reads but cannot write, as a failing disk would.
            if (++steps == failFrom) {
                const int readOnly = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
                ::dup2(readOnly, file.handle());
                ::close(readOnly);
            }
            return int16_t(0);
        };
        // Every step from the first meets a move at or after it (record 8 moves last).
        EXPECT_EQ(-1, file.pack("Packing Items", kIndexes));
        expectConsistent(sampleLive);
        ui.onProgressStep = nullptr;
        EXPECT_EQ(1, file.pack("Packing Items", kIndexes));
        expectConsistent(sampleLive);
    }
}

// Keys a delete or purge left behind would point at whatever moves into the dropped record's
// place; the pack removes them, but not an entry of the same key that belongs to a live record.
TEST_F(MaintenanceTest, PackDropsKeysLeftPointingAtDroppedRecords) {
    std::vector<TItem> records = sample();
    setFieldText(records[7].code, "E5");  // record 8 took the code of deleted record 5
    makeFile(records);
    const IndexSpec<TItem>& codes = kIndexes[0];
    const IndexSpec<TItem>& open = kIndexes[1];
    addEntry(codes, "B2", 2 * 68);
    addEntry(codes, "D4", 4 * 68);
    addEntry(open, "G1", 5 * 68);
    addEntry(open, "G9", 2 * 68);
    EXPECT_EQ(1, file.pack("Packing Items", kIndexes));
    EXPECT_EQ(6u, readAll(path).size());
    expectConsistent({"A1", "C3", "F6", "G7", "E5"});
}

TEST_F(MaintenanceTest, PackOpenCancelEndsAtOnce) {
    makeFile(sample());
    const int other = FileServices::openFile(path, FileServices::kRead);
    ASSERT_GT(other, 0);
    EXPECT_EQ(-1, file.pack("Packing Items", kIndexes));
    EXPECT_EQ(1, ui.retryQuestions);
    EXPECT_TRUE(ui.progressTitles.empty());

    ui.retryQuestions = 0;
    ui.retryAnswers.assign(2000, true);
    EXPECT_EQ(-1, file.pack("Packing Items", kIndexes));
    EXPECT_EQ(RecordFileBase::kPackOpenAttempts, ui.retryQuestions);

    ui.retryQuestions = 0;
    ui.retryAnswers.assign(5, true);
    ui.beforeRetryAnswer = [&] {
        if (ui.retryQuestions == 3) ::close(other);
    };
    EXPECT_EQ(1, file.pack("Packing Items", kIndexes));
    EXPECT_EQ(3, ui.retryQuestions);
    expectConsistent(sampleLive);
}

TEST_F(MaintenanceTest, PackHoldsTheFileAgainstEveryOtherOpen) {
    makeFile(sample());
    bool checked = false;
    ui.onProgressStep = [&] {
        if (!checked) {
            for (int16_t mode : {FileServices::kRead, FileServices::kReadWrite,
                                 FileServices::kExclusive, FileServices::kCreate}) {
                EXPECT_EQ(-1, FileServices::openFile(path, mode)) << mode;
            }
            checked = true;
        }
        return int16_t(0);
    };
    EXPECT_EQ(1, file.pack("Packing Items", kIndexes));
    EXPECT_TRUE(checked);
    expectConsistent(sampleLive);
}

TEST_F(MaintenanceTest, VerifyRemovesStaleEntriesAndAddsMissingOnes) {
    makeFile(sample());
    const IndexSpec<TItem>& codes = kIndexes[0];
    const IndexSpec<TItem>& open = kIndexes[1];
    removeEntry(codes, "C3", 3 * 68);   // lost
    removeEntry(open, "G1", 6 * 68);    // lost
    addEntry(codes, "ZZ", 1 * 68);      // record 1 holds A1
    addEntry(codes, "00000041", 0);     // a next-number placeholder
    addEntry(open, "G9", 7 * 68);       // record 7 is in G2
    addEntry(codes, "QQ", 9 * 68);      // at the end of the file: an append may be writing it
    addEntry(codes, "RR", 40 * 68);     // beyond where any append goes
    addEntry(open, "G1", 3 * 68);       // a second entry for record 3
    addEntry(open, "G1", 5 * 68);       // deleted record, its key still matching
    addEntry(open, "", 8 * 68);         // record 8 is not outstanding
    addEntry(open, "G1", 3 * 68 + 27);  // inside record 3
    // The half of a record that a write cut short left at the end.
    {
        FILE* f = std::fopen(path.c_str(), "ab");
        std::fwrite("HALF", 1, 4, f);
        std::fclose(f);
    }
    addEntry(open, "G1", 9 * 68);

    bool cancelled = true;
    EXPECT_EQ(1, file.verify("Verifying Item Indexes", kIndexes, Progress::WithCancel, &cancelled));
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(std::vector<std::string>{"Verifying Item Indexes"}, ui.progressTitles);
    // The record the file ends inside of may still be on its way: its entries stay.
    const std::vector<Entry> expectedCodes = {{"A1", 68},     {"C3", 3 * 68}, {"F6", 6 * 68},
                                              {"G7", 7 * 68}, {"H8", 8 * 68}, {"QQ", 9 * 68}};
    EXPECT_EQ(expectedCodes, entries(codes));
    const std::vector<Entry> expectedOpen = {
        {"G1", 3 * 68}, {"G1", 6 * 68}, {"G1", 9 * 68}, {"G2", 7 * 68}};
    EXPECT_EQ(expectedOpen, entries(open));
    EXPECT_EQ(std::vector<std::string>{"ITEMS.DAT ends inside record 9: the rest of that record "
                                       "is missing. That record was left as it is."},
              ui.damageReports);
    EXPECT_FALSE(file.isOpen());
}

// The entry of a gone record goes before the live record that builds its key looks for it, so
// that an index without equal keys gives the key to the live one.
TEST_F(MaintenanceTest, VerifyGivesAKeyOfAGoneRecordToTheLiveOne) {
    makeFile({item("K1", "", 0, 1), item("K1"), item("L2")});
    const IndexSpec<TItem>& codes = kIndexes[0];
    removeEntry(codes, "K1", 2 * 68);
    addEntry(codes, "K1", 1 * 68);
    EXPECT_EQ(1, file.verify("Verifying Item Indexes", kIndexes));
    EXPECT_EQ((std::vector<Entry>{{"K1", 2 * 68}, {"L2", 3 * 68}}), entries(codes));
}

TEST_F(MaintenanceTest, VerifyWithoutCancelRunsToItsEnd) {
    makeFile(sample());
    removeEntry(kIndexes[0], "H8", 8 * 68);
    ui.onProgressStep = [] { return int16_t(1); };
    bool cancelled = true;
    EXPECT_EQ(1,
              file.verify("Verifying Item Indexes", kIndexes, Progress::WithoutCancel, &cancelled));
    EXPECT_FALSE(cancelled);
    EXPECT_TRUE(ui.progressTitles.empty());
    EXPECT_EQ(std::vector<std::string>{"Verifying Item Indexes"}, ui.progressWithoutCancel);
    expectConsistent(sampleLive);
}

TEST_F(MaintenanceTest, VerifyCancelledInTheFirstPassAddsNothing) {
    makeFile(sample());
    const IndexSpec<TItem>& codes = kIndexes[0];
    removeEntry(codes, "H8", 8 * 68);
    addEntry(codes, "ZZ", 1 * 68);
    ui.onProgressStep = [] { return int16_t(1); };
    bool cancelled = false;
    EXPECT_EQ(1, file.verify("Verifying Item Indexes", kIndexes, Progress::WithCancel, &cancelled));
    EXPECT_TRUE(cancelled);
    const std::vector<Entry> expected = {
        {"A1", 68}, {"C3", 3 * 68}, {"F6", 6 * 68}, {"G7", 7 * 68}, {"ZZ", 68}};
    EXPECT_EQ(expected, entries(codes));
}

TEST_F(MaintenanceTest, VerifyOfAFileThatCannotBeOpenedFails) {
    makeFile(sample());
    const int pack = FileServices::openFile(path, FileServices::kExclusive);
    EXPECT_EQ(-1, file.verify("Verifying Item Indexes", kIndexes));
    EXPECT_EQ(1, ui.retryQuestions);
    EXPECT_TRUE(ui.progressTitles.empty());
    ::close(pack);
}

// Records whose fields no record can hold (here a code with a control byte or an absurd
// quantity) lose their entries and get none, and the verification names them.
TEST_F(MaintenanceTest, VerifyNamesRecordsWithImpossibleFieldsAndKeysNone) {
    const struct {
        std::vector<int> damaged;  // record numbers among 1..8
        const char* named;
    } cases[] = {
        {{4}, "ITEMS.DAT record 4 holds values that no record can hold; it was left out"},
        {{2, 7}, "ITEMS.DAT records 2 and 7 hold values that no record can hold; they were"},
        {{1, 2, 3, 4, 5, 6},
         "ITEMS.DAT records 1, 2, 3, 4, 5 and 6 hold values that no record can hold"},
        {{1, 2, 3, 4, 5, 6, 7, 8},
         "ITEMS.DAT records 1, 2, 3, 4, 5 and 3 others hold values that no record can hold"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        std::vector<TItem> records;
        for (int n = 1; n <= 8; ++n) records.push_back(item(("R" + std::to_string(n)).c_str()));
        makeFile(records);
        std::vector<TItem> all = readAll(path);
        for (const int n : c.damaged) {
            if (n % 2 == 0) {
                all[n].code[1] = '\t';
            } else {
                all[n].quantity = -3.4e14f;
            }
        }
        writeAll(path, all);
        ui.damageReports.clear();
        EXPECT_EQ(1, file.verify("Verifying Item Indexes", kIndexes));
        ASSERT_EQ(1u, ui.damageReports.size());
        EXPECT_EQ(0u, ui.damageReports[0].find(c.named)) << ui.damageReports[0];
        std::vector<Entry> expected;
        for (int n = 1; n <= 8; ++n)
            if (std::find(c.damaged.begin(), c.damaged.end(), n) == c.damaged.end())
                expected.push_back({"R" + std::to_string(n), n * 68});
        EXPECT_EQ(expected, entries(kIndexes[0]));
    }
}

// Cutting the file behind the kept records would take what is left of a torn one with it.
TEST_F(MaintenanceTest, PackLeavesAFileThatEndsInsideARecord) {
    makeFile(sample());
    {
        FILE* f = std::fopen(path.c_str(), "ab");
        std::fwrite("HALF", 1, 4, f);
        std::fclose(f);
    }
    const std::vector<TItem> before = readAll(path);
    EXPECT_EQ(-1, file.pack("Packing Items", kIndexes));
    EXPECT_EQ(std::vector<std::string>{"ITEMS.DAT ends inside record 9: the rest of that record is "
                                       "missing. The file was not packed."},
              ui.damageReports);
    EXPECT_EQ(9u * 68 + 4, std::filesystem::file_size(path));
    EXPECT_EQ(0, std::memcmp(before.data(), readAll(path).data(), before.size() * sizeof(TItem)));
    EXPECT_FALSE(file.isOpen());
}
