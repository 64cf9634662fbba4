/*
 * Runs the maintenance passes of SerialFunc over seeded files: index verification, packing and
 * purging. Stale entries and deleted flags are written straight to the files, and cancels or write
 * failures are injected through the progress hook of the scripted user interface. Most tests then
 * rebuild from SERIAL.DAT what the six indexes should hold and compare. For a purge, registered
 * scans play the part of the document files: each takes out of a batch the units whose document
 * exists, and what remains is marked deleted.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "inventory/SerialFunc.h"
#include "inventory/SerialKeys.h"
#include "inventory/UsageReferences.h"
#include "tests/inventory/SerialFixture.h"

using namespace invtest;

namespace {

// Adds to the fixture a check of all indexes against the data file and helpers that change one
// file without the others, which SerialFunc's own calls would keep in step.
class SerialMaintenanceTest : public SerialFixture {
  protected:
    // Every entry of the six indexes points at a live unit that builds its key, and every
    // live unit has each entry it should have.
    void expectConsistent() {
        const std::vector<TSerialStruct> file = units();
        struct Index {
            const char* name;
            std::string (*key)(const TSerialStruct&);
            bool (*listed)(const TSerialStruct&);
        };
        // Each row pairs an index with its key builder and the condition for being listed. Serial,
        // code and stock number entries exist for each live unit, document entries just for a
        // number other than 0.
        const Index indexes[] = {
            {"SERIAL.IDX", [](const TSerialStruct& u) { return serialkeys::serial(u); },
             [](const TSerialStruct&) { return true; }},
            {"CDSERIAL.IDX", [](const TSerialStruct& u) { return serialkeys::codeSerial(u); },
             [](const TSerialStruct&) { return true; }},
            {"STOCKNUM.IDX", [](const TSerialStruct& u) { return serialkeys::stockNumber(u); },
             [](const TSerialStruct&) { return true; }},
            {"SERINV.IDX", [](const TSerialStruct& u) { return serialkeys::invoice(u); },
             [](const TSerialStruct& u) { return u.invoiceNumber != 0; }},
            {"SERSO.IDX", [](const TSerialStruct& u) { return serialkeys::serviceOrder(u); },
             [](const TSerialStruct& u) { return u.soNumber != 0; }},
            {"SERRMA.IDX", [](const TSerialStruct& u) { return serialkeys::rma(u); },
             [](const TSerialStruct& u) { return u.rmaNumber != 0; }},
        };
        for (const Index& index : indexes) {
            SCOPED_TRACE(index.name);
            std::set<std::pair<std::string, int32_t>> expected;
            // Record 0 is the header and is skipped. An entry at offset 0, such as a stock number
            // placeholder, therefore counts as a mismatch.
            for (std::size_t n = 1; n < file.size(); ++n) {
                if (file[n].deleted == 0 && index.listed(file[n])) {
                    expected.emplace(index.key(file[n]), int32_t(n * 98));
                }
            }
            const Entries found = entries(index.name);
            using Set = std::set<std::pair<std::string, int32_t>>;
            // Compared as sets, because the order of equal keys depends on when they were added,
            // and a repair or a move may change it.
            EXPECT_EQ(expected, Set(found.begin(), found.end()));
        }
    }

    // Both keys must be given in full, padding included, since an entry is identified by its key
    // together with its offset.
    void replaceEntry(const char* index, const std::string& oldKey, const std::string& newKey,
                      int32_t offset) {
        IndexDescriptor d{};
        indexOpen(dir.file(index), d, 1);
        IndexEntry e{};
        setIndexKey(e, oldKey);
        e.recordOffset = offset;
        indexDelete(e, d);
        IndexEntry added{};
        setIndexKey(added, newKey);
        added.recordOffset = offset;
        indexAdd(added, d);
        indexClose(d);
    }

    void markDeletedInFile(int32_t offset) {
        const int fd = ::open(dir.file("SERIAL.DAT").c_str(), O_RDWR);
        const unsigned char one = 1;
        // Sets the deleted flag, byte 93 of the record, and nothing else, so the unit's index
        // entries stay behind as stale ones.
        ASSERT_EQ(1, ::pwrite(fd, &one, 1, offset + 93));
        ::close(fd);
    }

    // Units 1 to 6 on all kinds of documents; 2 and 5 deleted.
    std::vector<int32_t> sixUnits() {
        std::vector<TSerialStruct> all = {unit("TV", "U1", 1, 11, 0, 0, 0),
                                          unit("TV", "U2", 2, 12),
                                          unit("TV", "U3", 3, 0, 33, 1, 0),
                                          unit("VCR", "U4", 4, 14, 0, 0, 44),
                                          unit("TV", "U5", 5),
                                          unit("TV", "U6", 6, 16, 36, 2, 46)};
        // U2 and U5 are flagged before seeding, so they are written as records but get no index
        // entries.
        all[1].deleted = 1;
        all[4].deleted = 1;
        return seed(all);
    }
};

TEST_F(SerialMaintenanceTest, VerificationRemovesStaleEntriesAndAddsTheRightOnes) {
    const auto at =
        seed({unit("TV", "A1", 43, 2), unit("TV", "A2", 44, 0, 7, 1), unit("TV", "A3", 40)});
    // Number 499 belongs to no unit and is far above the highest real one, 44. Verification has to
    // drop it.
    placeholder(499);
    replaceEntry("SERINV.IDX", "TV             00000002", "TV             00000001", at[0]);
    replaceEntry("SERSO.IDX", "00000007001TV", "00000007009TV", at[1]);
    markDeletedInFile(at[2]);

    SerialFunc f(nullptr);
    ASSERT_EQ(1, f.verifyIndexes());
    EXPECT_EQ((std::vector<std::string>{"Verifying Serial Indexes"}), ui.progressTitles);
    expectConsistent();
    f.openIndexes();
    // The next number follows the highest live unit, 44. Had the placeholder survived, it would be
    // 500. The indexes must be open for this call.
    EXPECT_EQ(45, f.nextStockNumber());
    f.closeIndexes();
}

TEST_F(SerialMaintenanceTest, VerificationCancelledInTheFirstPassSkipsTheRest) {
    const auto at = seed({unit("TV", "A1", 1, 2)});
    replaceEntry("SERINV.IDX", "TV             00000002", "TV             00000001", at[0]);
    ui.onProgressStep = cancelAtStep(1);
    SerialFunc f(nullptr);
    ASSERT_EQ(1, f.verifyIndexes());
    // The wrong key is still there, so the cancel came before this index was repaired, and
    // verifyIndexes answers 1 all the same.
    EXPECT_EQ((Entries{{"TV             00000001", at[0]}}), entries("SERINV.IDX"));
}

TEST_F(SerialMaintenanceTest, PackMovesUnitsDownWithAllSixIndexesAndCutsTheFile) {
    sixUnits();
    SerialFunc f(nullptr);
    ASSERT_EQ(1, f.packSerials());
    // Four live units and the header make 5 records of 98 bytes. U1 stays at 98, while U3, U4 and
    // U6 move down to 196, 294 and 392.
    EXPECT_EQ(490u, std::filesystem::file_size(dir.file("SERIAL.DAT")));
    const std::vector<TSerialStruct> file = units();
    EXPECT_EQ("U3", fieldText(file[2].serialNumber));
    EXPECT_EQ("U6", fieldText(file[4].serialNumber));
    EXPECT_EQ((std::vector<std::string>{"Packing Serial Items"}), ui.progressTitles);
    expectConsistent();
    EXPECT_EQ((Entries{{"TV             00000046", 392}, {"VCR            00000044", 294}}),
              entries("SERRMA.IDX"));
}

// Stopped by Cancel or by a write that fails, the pack keeps every unit and every entry
// pointing at its unit.
TEST_F(SerialMaintenanceTest, PackStoppedPartWayLosesNothing) {
    for (int step = 1; step <= 6; ++step) {
        for (bool failWrite : {false, true}) {
            SCOPED_TRACE(std::to_string(step) + (failWrite ? " write failure" : " cancel"));
            // Each round needs fresh files, as the pack before it has already moved some units.
            std::filesystem::remove_all(dir.path());
            std::filesystem::create_directory(dir.path());
            sixUnits();
            ui.onProgressStep = stopAtStep(step, failWrite, dir.file("SERIAL.DAT"));
            SerialFunc f(nullptr);
            f.packSerials();
            // The hook is cleared at once so that it cannot interfere with reading back or with
            // the next round.
            ui.onProgressStep = nullptr;
            // A set hides a unit that is on file twice, but expectConsistent below demands index
            // entries for each live copy, so an unlisted one would still fail.
            std::set<std::string> kept;
            for (const TSerialStruct& u : units()) {
                // The stock number test skips the header record, which is not a unit.
                if (u.deleted == 0 && u.stockNumber != 0)
                    kept.insert(std::string(fieldText(u.serialNumber)));
            }
            EXPECT_EQ((std::set<std::string>{"U1", "U3", "U4", "U6"}), kept);
            expectConsistent();
        }
    }
}

class SerialPurgeTest : public SerialMaintenanceTest {
  protected:
    // Invoices 1 and 2 and service order 5 are on file.
    void documentsOnFile() {
        // The lambda captures the fixture to count its calls, so it may run only while the test
        // object exists. Returning 1 tells the purge that the scan succeeded and its batch can be
        // relied on.
        usage::registerScan(usage::SerialScan::invoicedUnits,
                            [this](Window*, SortedSerialItems& batch) {
                                ++invoiceScans;
                                removeWhere(batch, [](const TSerialStruct& u) {
                                    return u.invoiceNumber == 1 || u.invoiceNumber == 2;
                                });
                                return int16_t(1);
                            });
        usage::registerScan(
            usage::SerialScan::serviceOrderUnits, [](Window*, SortedSerialItems& batch) {
                removeWhere(batch, [](const TSerialStruct& u) { return u.soNumber == 5; });
                return int16_t(1);
            });
    }
    template <class Test>
    static void removeWhere(SortedSerialItems& batch, Test test) {
        // Runs from the end because atFree closes the gap: going upwards would skip the item after
        // each one freed. With three items it visits 2, 1, 0, and an empty batch ends at the first
        // test.
        for (uint16_t i = batch.count(); i-- > 0;) {
            if (test(**batch.at(i))) batch.atFree(i);
        }
    }
    int invoiceScans = 0;
};

TEST_F(SerialPurgeTest, PurgeDeletesUnitsWhoseDocumentsAreGone) {
    std::vector<TSerialStruct> all = {
        unit("TV", "P1", 1, 9),           // sold on a purged invoice: deleted (the first unit)
        unit("TV", "P2", 2, 1),           // on invoice 1: kept
        unit("TV", "P3", 3, 0, 5, 1),     // on service order 5: kept
        unit("TV", "P4", 4, 8),           // being edited: kept
        unit("TV", "P5", 5, 0, 0, 0, 7),  // on an RMA only: deleted
        unit("TV", "P6", 6)};             // in stock: kept
    // Invoice 8 is not on file, so without this flag P4 would be deleted like P1.
    all[3].beingEdited = 1;
    const auto at = seed(all);
    documentsOnFile();
    SerialFunc f(nullptr);
    f.purgeSerials();
    EXPECT_EQ((std::vector<std::string>{"Purging Serialized"}), ui.progressTitles);
    // P6 has no document, so neither scan would take it out of a batch; the purge itself has to
    // leave units in stock alone.
    const std::vector<int> deleted = {1, 0, 0, 0, 1, 0};
    for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(deleted[i], +unitAt(at[i]).deleted) << i;
    expectConsistent();
}

// The in-stock twin (same code and serial) is found first by its key; the purge still marks
// the sold unit it examined.
TEST_F(SerialPurgeTest, PurgeMarksTheUnitItExaminedNotItsTwin) {
    // Both units share one key in SERIAL.IDX and CDSERIAL.IDX, so the purge has to go by the
    // record's offset to mark the right one.
    const auto at = seed({unit("TV", "SAME", 1, 9), unit("TV", "SAME", 2)});
    documentsOnFile();
    SerialFunc f(nullptr);
    f.purgeSerials();
    EXPECT_EQ(1, +unitAt(at[0]).deleted);
    EXPECT_EQ(0, +unitAt(at[1]).deleted);
    expectConsistent();
}

// A batch whose scan does not answer 1 (here: nobody answers) deletes nothing.
TEST_F(SerialPurgeTest, PurgeDropsABatchWhoseScanFails) {
    const auto at = seed({unit("TV", "P1", 1, 9), unit("TV", "P2", 2, 0, 0, 0, 7)});
    SerialFunc f(nullptr);
    f.purgeSerials();
    EXPECT_EQ(0, +unitAt(at[0]).deleted);
    EXPECT_EQ(0, +unitAt(at[1]).deleted);
    // Now the invoice scan answers 1 and removes nothing, but the service order scan is still
    // unanswered. One success is not enough to delete the batch.
    usage::registerScan(usage::SerialScan::invoicedUnits,
                        [](Window*, SortedSerialItems&) { return int16_t(1); });
    f.purgeSerials();
    EXPECT_EQ(0, +unitAt(at[0]).deleted);
}

// Batches of 2,000: each resumes after the last unit examined, so every unit is seen once.
TEST_F(SerialPurgeTest, PurgeRunsInBatchesResumingAfterTheLastUnitExamined) {
    std::vector<TSerialStruct> all;
    // 4,100 units make two full batches and one of 100, hence three invoice scans. Invoice 9 is
    // not on file, so all of them must end up deleted.
    for (int n = 1; n <= 4100; ++n)
        all.push_back(unit("TV", ("S" + std::to_string(n)).c_str(), n, 9));
    seed(all);
    documentsOnFile();
    SerialFunc f(nullptr);
    f.purgeSerials();
    EXPECT_EQ(3, invoiceScans);
    for (const TSerialStruct& u : units()) {
        if (u.stockNumber != 0) {
            EXPECT_EQ(1, +u.deleted) << u.stockNumber;
        }
    }
    EXPECT_TRUE(entries("STOCKNUM.IDX").empty());
}

TEST_F(SerialPurgeTest, PurgeCancelledMarksNothingFurther) {
    const auto at = seed({unit("TV", "P1", 1, 9), unit("TV", "P2", 2, 9)});
    documentsOnFile();
    ui.onProgressStep = cancelAtStep(3);  // two steps collecting, the first marking
    SerialFunc f(nullptr);
    f.purgeSerials();
    // The cancel at the first marking step takes effect before that step's unit is marked, so even
    // P1 stays live.
    EXPECT_EQ(0, +unitAt(at[0]).deleted);
    EXPECT_EQ(0, +unitAt(at[1]).deleted);
}

}  // namespace
