/*
 * Runs the whole-file passes of CodeFunc (index verification, packing, purging and the recount of
 * serialized and allocated quantities) over small data files, then reads the files back. A test
 * seeds records through the fixture, sometimes damages the file or index behind CodeFunc's back,
 * runs one pass and compares index entries, record fields or raw bytes. Cancels and write failures
 * are injected through ui.onProgressStep, which has to be set before the pass starts. Answers
 * about open documents come from callbacks registered in usage, so a purge test registers its
 * scans before it calls purge().
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "inventory/CodeFunc.h"
#include "inventory/UsageReferences.h"
#include "storage/Pools.h"
#include "tests/inventory/CodeFixture.h"

using namespace invtest;

namespace {

class CodeMaintenanceTest : public CodeFixture {
  protected:
    // Every entry points at the live record of its code, and every live record has its entry.
    void expectConsistent() {
        // codes() returns slot 0 too, which is the file's header and no stock code. Records are
        // 577 bytes, so slot n starts at n * 577 and the loop begins at 1.
        const std::vector<TStockCode> file = codes();
        Entries expected;
        for (std::size_t n = 1; n < file.size(); ++n) {
            if (file[n].deleted == 0)
                expected.emplace_back(std::string(fieldText(file[n].code)), int32_t(n * 577));
        }
        // Sorted by key and then offset, because the comparison with the index is element by
        // element and the slots of the file follow no key order.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, indexEntries(dir.file("COUNT.IDX"), 0));
    }
    // Puts a wrong offset under an existing key: the entry is deleted and added again with the
    // given offset. COUNT.DAT is not touched, so index and file disagree afterwards, which is the
    // damage verifyIndex has to repair.
    void rekey(const char* code, int32_t offset) {
        IndexDescriptor d{};
        indexOpen(dir.file("COUNT.IDX"), d, 0);
        IndexEntry e{};
        setIndexKey(e, code);
        indexDelete(e, d);
        IndexEntry added{};
        setIndexKey(added, code);
        added.recordOffset = offset;
        indexAdd(added, d);
        indexClose(d);
    }
    // Sets the deleted flag, the byte 314 into the record, directly in the file. Going around
    // CodeFunc leaves the record's key in the index, a state a regular delete is not meant to
    // leave.
    void markDeletedInFile(int32_t offset) {
        const int fd = ::open(dir.file("COUNT.DAT").c_str(), O_RDWR);
        const unsigned char one = 1;
        ASSERT_EQ(1, ::pwrite(fd, &one, 1, offset + 314));
        ::close(fd);
    }
    // Live and deleted records alternate: C1 at 577, C2 deleted at 1154, C3 at 1731, C4 deleted at
    // 2308, C5 at 2885. The live ones carry their own number as quantity on hand, so a moved
    // record can be recognized by its contents.
    std::vector<int32_t> fiveCodes() {
        std::vector<TStockCode> all = {stockCode("C1", 1), stockCode("C2"), stockCode("C3", 3),
                                       stockCode("C4"), stockCode("C5", 5)};
        all[1].deleted = 1;
        all[3].deleted = 1;
        return seedCodes(all);
    }
};

// A key pointing at another code's record goes, and that record's own code gets its entry; a
// key pointing at a deleted record goes too.
TEST_F(CodeMaintenanceTest, VerifyIndexRemovesWrongAndDeletedKeys) {
    const auto at = seedCodes({stockCode("A"), stockCode("B"), stockCode("D")});
    // The index now holds A and B both at 1154, and nothing leads to A's own record at 577. Only a
    // look at the records themselves can bring that entry back.
    rekey("A", at[1]);
    markDeletedInFile(at[2]);
    CodeFunc f(nullptr);
    ASSERT_EQ(1, f.verifyIndex());
    EXPECT_EQ((std::vector<std::string>{"Verifying Code Index"}), ui.progressTitles);
    EXPECT_EQ((Entries{{"A", at[0]}, {"B", at[1]}}), indexEntries(dir.file("COUNT.IDX"), 0));
}

// The cancel at the first step leaves the wrong entry for A as it was, and A's own record gets no
// entry either. The result is still 1, so a caller can't tell a cancelled verification from a
// finished one by it.
TEST_F(CodeMaintenanceTest, VerifyIndexCancelledInThePassEndsBoth) {
    const auto at = seedCodes({stockCode("A"), stockCode("B")});
    rekey("A", at[1]);
    ui.onProgressStep = cancelAtStep(1);
    CodeFunc f(nullptr);
    ASSERT_EQ(1, f.verifyIndex());
    EXPECT_EQ((Entries{{"A", at[1]}, {"B", at[1]}}), indexEntries(dir.file("COUNT.IDX"), 0));
}

// Nothing is seeded here. The new COUNT.DAT is 577 bytes long, which is the header slot alone.
TEST_F(CodeMaintenanceTest, VerifyIndexOnAFreshDirectoryCreatesTheFiles) {
    CodeFunc f(nullptr);
    ASSERT_EQ(1, f.verifyIndex());
    EXPECT_EQ(577u, std::filesystem::file_size(dir.file("COUNT.DAT")));
    EXPECT_TRUE(indexEntries(dir.file("COUNT.IDX"), 0).empty());
}

TEST_F(CodeMaintenanceTest, PackMovesRecordsDownWithTheirKeys) {
    fiveCodes();
    CodeFunc f(nullptr);
    ASSERT_EQ(1, f.pack());
    // The header and three live records remain: 4 * 577 = 2308, down from 6 * 577 = 3462. C3 moves
    // from 1154 to the slot C2 had, 1154 taking over from 1731, and C5 ends at 1731.
    EXPECT_EQ(2308u, std::filesystem::file_size(dir.file("COUNT.DAT")));
    EXPECT_EQ((Entries{{"C1", 577}, {"C3", 1154}, {"C5", 1731}}),
              indexEntries(dir.file("COUNT.IDX"), 0));
    EXPECT_EQ(5.0f, +codeAt(1731).onHand);
    EXPECT_EQ((std::vector<std::string>{"Packing Codes"}), ui.progressTitles);
}

// Stops the pack at each of five steps, once by a cancel and once by a failing write to COUNT.DAT.
// Wherever it stops, the three live codes must still be there and the index must match the file.
// The result of pack() is not checked, as only the state left behind matters.
TEST_F(CodeMaintenanceTest, PackStoppedPartWayLosesNothing) {
    for (int step = 1; step <= 5; ++step) {
        for (bool failWrite : {false, true}) {
            SCOPED_TRACE(std::to_string(step) + (failWrite ? " write failure" : " cancel"));
            // Each of the ten runs starts from an empty directory, so that a half-packed file of
            // the run before can't influence it.
            std::filesystem::remove_all(dir.path());
            std::filesystem::create_directory(dir.path());
            fiveCodes();
            ui.onProgressStep = stopAtStep(step, failWrite, dir.file("COUNT.DAT"));
            CodeFunc f(nullptr);
            f.pack();
            // The hook is taken off before the files are read back, so that it acts on the pack
            // alone.
            ui.onProgressStep = nullptr;
            std::set<std::string> live;
            for (const TStockCode& r : codes()) {
                if (r.deleted == 0 && r.code[0] != 0) live.insert(std::string(fieldText(r.code)));
            }
            // A set would hide a code that is live in two slots; expectConsistent() therefore also
            // asks for an index entry per live record.
            EXPECT_EQ((std::set<std::string>{"C1", "C3", "C5"}), live);
            expectConsistent();
        }
    }
}

class CodePurgeTest : public CodeMaintenanceTest {
  protected:
    // Each scan removes the codes its documents hold.
    void linesHold(const std::set<std::string>& invoice, const std::set<std::string>& order,
                   const std::set<std::string>& serviceOrder) {
        const auto scan = [this](std::set<std::string> held) {
            return [this, held](Window*, CDSummaryDCollection& batch) {
                ++scans;
                // Runs from the last item to the first, so that removing item i doesn't shift the
                // ones still to be visited. The test comes before the decrement, which keeps the
                // unsigned index from being used below 0 and makes an empty batch a no-op.
                for (uint16_t i = batch.count(); i-- > 0;) {
                    if (held.count(std::string(fieldText((*batch.at(i))->code)))) batch.atFree(i);
                }
                return int16_t(1);
            };
        };
        usage::registerScan(usage::CodeScan::invoiceLines, scan(invoice));
        usage::registerScan(usage::CodeScan::orderLines, scan(order));
        usage::registerScan(usage::CodeScan::serviceOrderLines, scan(serviceOrder));
    }
    // Reads the keys of the index and not the deleted flags of the records, so a purged code
    // counts as gone once its key is gone.
    std::set<std::string> liveCodes() {
        std::set<std::string> live;
        for (const auto& [key, offset] : indexEntries(dir.file("COUNT.IDX"), 0)) live.insert(key);
        return live;
    }
    // Counts calls of the scans made by linesHold(); a scan a test registers in place of one of
    // them is not counted.
    int scans = 0;
};

// The projected quantity, on hand less allocated plus on order, decides: HELD has 2 - 2 + 0 = 0
// and goes, ORDERED has 0 - 0 + 3 = 3 and stays. A non-depleting code, a code being edited and a
// code held by any one of the three document kinds stay even at 0.
TEST_F(CodePurgeTest, PurgeDeletesCodesWithoutQuantitiesThatNoLineHolds) {
    TStockCode fixed = stockCode("FIXED");
    fixed.nonDepleting = 1;
    TStockCode edited = stockCode("EDITED");
    edited.beingEdited = 1;
    TStockCode tv = stockCode("TV");
    tv.serialized = 1;
    seedCodes({stockCode("AAA"),               // the first code: purged
               stockCode("HELD", 2, 2),        // projected 0 though units are on hand: purged
               stockCode("ORDERED", 0, 0, 3),  // kept
               stockCode("ONINV"), stockCode("ONORD"), stockCode("ONSO"), fixed, edited, tv});
    seed({unit("TV", "T1", 1), unit("TV", "T2", 2, 5)});
    linesHold({"ONINV"}, {"ONORD"}, {"ONSO"});
    CodeFunc f(nullptr);
    f.purge();
    EXPECT_EQ((std::vector<std::string>{"Purging Codes"}), ui.progressTitles);
    EXPECT_EQ((std::set<std::string>{"EDITED", "FIXED", "ONINV", "ONORD", "ONSO", "ORDERED"}),
              liveCodes());
    // Purged records keep their slots and are only flagged, so they can still be read here; it
    // takes a pack to give the space back.
    for (const TStockCode& r : codes()) {
        const std::string code(fieldText(r.code));
        if (code == "AAA" || code == "HELD" || code == "TV") {
            EXPECT_EQ(1, +r.deleted) << code;
        }
    }
    // The purged serialized code's units are deleted with it.
    for (const TSerialStruct& u : units()) {
        if (u.stockNumber != 0) {
            EXPECT_EQ(1, +u.deleted);
        }
    }
    EXPECT_TRUE(entries("CDSERIAL.IDX").empty());
    EXPECT_TRUE(entries("SERINV.IDX").empty());
}

TEST_F(CodePurgeTest, PurgeDropsABatchWhoseScanFails) {
    seedCodes({stockCode("A"), stockCode("B")});
    linesHold({}, {}, {});
    // Takes the place of the order scan that linesHold() registered. With one of the three answers
    // missing, no code in the batch is known to be unused, so both must survive.
    usage::registerScan(usage::CodeScan::orderLines,
                        [](Window*, CDSummaryDCollection&) { return int16_t(-1); });
    CodeFunc f(nullptr);
    f.purge();
    EXPECT_EQ((std::set<std::string>{"A", "B"}), liveCodes());
    usage::clearScans();  // nobody answers: nothing is purged either
    f.purge();
    EXPECT_EQ((std::set<std::string>{"A", "B"}), liveCodes());
}

TEST_F(CodePurgeTest, PurgeRunsInBatchesResumingAfterTheLastCodeExamined) {
    std::vector<TStockCode> all;
    // Even numbers have no quantity and are candidates, odd ones have 1 on hand and stay, 2,050 of
    // each. The zero-padded names make key order the same as numeric order.
    for (int n = 0; n < 4100; ++n) {
        char code[16];
        std::snprintf(code, sizeof code, "K%05d", n);
        all.push_back(stockCode(code, n % 2 ? 1.0f : 0.0f));
    }
    seedCodes(all);
    linesHold({}, {}, {});
    CodeFunc f(nullptr);
    f.purge();
    // A batch fills up with candidates, not with codes looked at. The first ends at K03998 with
    // 2,000 of them, the second takes the 50 from K04000 to K04098. Counting all 4,100 codes would
    // have taken three batches and nine scans.
    EXPECT_EQ(3 * 2, scans);  // two batches of 2,000 codes, three scans each
    const std::set<std::string> live = liveCodes();
    EXPECT_EQ(2050u, live.size());
    EXPECT_FALSE(live.count("K00000"));
    EXPECT_TRUE(live.count("K00001"));
    EXPECT_FALSE(live.count("K04098"));
}

// Stock received while the documents were scanned keeps the code: it is judged again under
// its lock before it goes.
TEST_F(CodePurgeTest, PurgeKeepsACodeThatReceivedStockAfterItWasCollected) {
    seedCodes({stockCode("A"), stockCode("LATE")});
    linesHold({}, {}, {});
    // The receipt is posted from inside a scan, when LATE is already in the batch as a code with
    // no quantity. A goes through the same batch untouched and is purged.
    usage::registerScan(usage::CodeScan::serviceOrderLines, [this](Window*, CDSummaryDCollection&) {
        return post(
            [](CodeFunc& other, int h) { return other.receiveStock("LATE", 3, 1, 0, h, ""); });
    });
    CodeFunc f(nullptr);
    f.purge();
    EXPECT_EQ((std::set<std::string>{"LATE"}), liveCodes());
    EXPECT_EQ(3.0f, +codes().at(2).onHand);
}

TEST_F(CodePurgeTest, PurgeCancelledMarksNothingFurther) {
    seedCodes({stockCode("A"), stockCode("B")});
    linesHold({}, {}, {});
    // Neither code has a quantity or a document, so both would be purged if the cancel at the
    // third step were ignored.
    ui.onProgressStep = cancelAtStep(3);
    CodeFunc f(nullptr);
    f.purge();
    EXPECT_EQ((std::set<std::string>{"A", "B"}), liveCodes());
}

// Service orders 5 and 9 are open; 6 was completed, so its unit has left stock.
TEST_F(CodeMaintenanceTest, SerialQuantitiesCountTheUnsoldUnits) {
    // TV counts 3: units 1 and 2 are free and unit 3 is on open order 5, while 4 and 5 are
    // invoiced and 6 was on completed order 6. SOLD has no unsold unit left and keeps its 4, and
    // PLAIN has no units at all and keeps its 7; only codes with unsold units are rewritten.
    const auto at = seedCodes({stockCode("TV", 9), stockCode("SOLD", 4), stockCode("PLAIN", 7)});
    seed({unit("TV", "1", 1), unit("TV", "2", 2), unit("TV", "3", 3, 0, 5, 1),
          unit("TV", "4", 4, 10), unit("TV", "5", 5, 11), unit("SOLD", "1", 6, 12),
          unit("TV", "6", 7, 0, 6, 1), unit("SOLD", "2", 8, 0, 6, 2)});
    const auto asked = std::make_shared<int>(0);
    usage::registerOpenServiceOrders([asked](Window*, std::vector<int32_t>& open) {
        ++*asked;
        // Handed over out of order, so the count can't rely on the list being ascending. The
        // counter shows that the list is fetched once for the run and not once per unit.
        open = {9, 5};
        return int16_t(1);
    });
    CodeFunc f(nullptr);
    ASSERT_EQ(1, f.validateSerialQuantities());
    usage::clearScans();
    EXPECT_EQ(3.0f, +codeAt(at[0]).onHand);
    EXPECT_EQ(4.0f, +codeAt(at[1]).onHand);
    EXPECT_EQ(7.0f, +codeAt(at[2]).onHand);
    EXPECT_EQ(1, *asked);
    EXPECT_EQ((std::vector<std::string>{"Validating Serial Quantities"}), ui.progressTitles);
}

// Without the open service orders a unit on one cannot be placed: nothing is written.
TEST_F(CodeMaintenanceTest, SerialQuantitiesWithoutTheOpenOrdersWriteNothing) {
    seedCodes({stockCode("TV", 9)});
    seed({unit("TV", "1", 1), unit("TV", "2", 2, 0, 5, 1)});
    // The bytes are compared as a whole, which catches a write to any field and not just to the
    // quantity on hand.
    const std::vector<unsigned char> before = countBytes();
    usage::clearScans();
    CodeFunc f(nullptr);
    EXPECT_EQ(-1, f.validateSerialQuantities());
    EXPECT_EQ(before, countBytes());
}

TEST_F(CodeMaintenanceTest, SerialQuantitiesCancelledWriteNothing) {
    seedCodes({stockCode("TV", 9)});
    seed({unit("TV", "1", 1)});
    const std::vector<unsigned char> before = countBytes();
    // A finished run would have set the 9 to 1. Unlike verifyIndex(), a cancel is reported here,
    // by -1.
    ui.onProgressStep = cancelAtStep(1);
    CodeFunc f(nullptr);
    EXPECT_EQ(-1, f.validateSerialQuantities());
    EXPECT_EQ(before, countBytes());
}

// The collection is the sum over every open document: B, which none holds, drifted to 6 and
// goes back to 0; a deleted code and a code not on file are left alone.
TEST_F(CodeMaintenanceTest, AllocatedQuantitiesComeFromTheCollectionAloneAndZeroElsewhere) {
    TStockCode gone = stockCode("GONE", 0, 5);
    gone.deleted = 1;
    const auto at = seedCodes({stockCode("A", 0, 5), stockCode("B", 0, 6), gone});
    // Each item carries 2. A goes from 5 to 2, so the collected sum replaces the old figure and
    // isn't added to it. GONE keeps its 5 because its record is deleted.
    SummaryCodeCollection items(200, 200, kOrderByCode, 0);
    for (const char* code : {"A", "GONE", "NONE"}) {
        TCodeSummaryItem* item = allocCodeSummaryItem();
        setFieldText(item->code, code);
        item->quantity = 2;
        items.insert(item);
    }
    CodeFunc f(nullptr);
    ASSERT_EQ(1, f.setAllocatedQuantities(items));
    EXPECT_EQ(2.0f, +codeAt(at[0]).allocated);
    EXPECT_EQ(0.0f, +codeAt(at[1]).allocated);
    EXPECT_EQ(5.0f, +codeAt(at[2]).allocated);
    // The header and the three seeded codes: NONE got no record of its own.
    EXPECT_EQ(4u, codes().size());
}

}  // namespace
