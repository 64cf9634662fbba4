// Purchase-order maintenance: the next number, index verification, pack, on-order validation and
// the purge of old completed POs, checked in the bytes and index entries written.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "inventory/POFunc.h"
#include "inventory/POReports.h"
#include "platform/FileBrowser.h"
#include "services/RecordFileUiImpl.h"
#include "storage/Env.h"
#include "storage/TLineItem.h"
#include "tests/inventory/CodeFixture.h"
#include "tests/inventory/POTestSupport.h"
#include "tests/support/GoldenSupport.h"
#include "tests/support/ScriptedProgram.h"

using namespace invtest;

namespace {

// As a purge leaves it: purged, its items removed, no keys.
void purgeByHand(int32_t number) {
    // The offset is read while the key still exists, because findPO goes through the index and the
    // two removals below need the offset to name their entry.
    const int32_t at = POFunc(nullptr).findPO(number);
    patchPO(
        number, [](TPOHeader& h) { h.purged = 1; }, [](TPOItem& i) { i.removed = 1; });
    KeyIndex(POFunc::kHeaderIndexes[0]).remove(numberKey(number), at);
    KeyIndex(POFunc::kHeaderIndexes[1]).remove(numberKey(number), at);
    // The lines of one PO share its number as key, so each entry is removed by key and offset
    // together.
    for (const auto& [key, offset] : keys("POITEM.IDX"))
        if (key == numberKey(number)) KeyIndex(POFunc::kItemIndexes[0]).remove(key, offset);
}

// As Void leaves it: completed with the void mark, its items removed, no keys.
void voidByHand(int32_t number) {
    // Runs first because purgeByHand has to find the PO through its key. The patch after it turns
    // the purged mark into completed and voided, while the items keep their removed marks.
    purgeByHand(number);
    patchPO(number, [](TPOHeader& h) {
        h.purged = 0;
        h.completed = 1;
        h.voided = 1;
    });
}

// Every kept PO and line is found exactly once through its index, and each entry points at a
// record of its key.
void expectEachOnce(const std::set<int32_t>& pos, const std::multiset<int32_t>& lines) {
    // Checks both directions: index entries against records, then records against the expected
    // sets. The multisets make a doubled key show up as a second copy of its number. The lines
    // argument holds a PO number once per line, so {1, 3, 3} means one line on PO 1 and two on PO
    // 3. A failed ASSERT leaves only this helper, and the calling test goes on.
    const std::vector<TPOHeader> h = headers();
    std::multiset<int32_t> keyed;
    for (const auto& [key, offset] : keys("POINFO.IDX")) {
        // Entries hold byte offsets, so a valid one is a multiple of the 318-byte header record:
        // 636 is record 2. An offset past the end makes at() throw instead of reading stray
        // memory.
        ASSERT_EQ(0, offset % 318);
        const TPOHeader& header = h.at(std::size_t(offset / 318));
        EXPECT_EQ(key, numberKey(header.poNumber));
        EXPECT_EQ(0, header.purged);
        keyed.insert(header.poNumber);
    }
    EXPECT_EQ(std::multiset<int32_t>(pos.begin(), pos.end()), keyed);
    std::multiset<int32_t> live;
    // Record 0 is the file's own header record and is skipped. A voided PO counts as not kept
    // although its purged mark is 0, since it has no keys either.
    for (std::size_t n = 1; n < h.size(); ++n)
        if (h[n].purged == 0 && h[n].voided == 0) live.insert(h[n].poNumber);
    EXPECT_EQ(std::multiset<int32_t>(pos.begin(), pos.end()), live);

    const std::vector<TPOItem> i = items();
    std::multiset<int32_t> keyedLines;
    for (const auto& [key, offset] : keys("POITEM.IDX")) {
        ASSERT_EQ(0, offset % 111);
        const TPOItem& item = i.at(std::size_t(offset / 111));
        EXPECT_EQ(key, numberKey(item.poNumber));
        EXPECT_EQ(0, item.removed);
        keyedLines.insert(item.poNumber);
    }
    EXPECT_EQ(lines, keyedLines);
    std::multiset<int32_t> liveLines;
    // Removed items may still lie in the file after a stopped pack, so only those without the mark
    // are compared.
    for (std::size_t n = 1; n < i.size(); ++n)
        if (i[n].removed == 0) liveLines.insert(i[n].poNumber);
    EXPECT_EQ(lines, liveLines);
}

// Makes waits requested through Env return at once, so that tests which run into a busy file or
// record don't spend real time on them.
class NoWaits : public Env {
  public:
    void delayMilliseconds(int) override {}
};

class POMaintenanceTest : public CodeFixture {
  protected:
    POMaintenanceTest() : scopedEnv_(noWaits_) {}

    // PO 1 (A 1) completed, PO 2 (B 2) purged, PO 3 (A 3, B 4) outstanding.
    void threePOs() {
        // All three POs are saved before one is changed, which fixes the layout the tests rely on:
        // headers at 318, 636 and 954, items at 111 (PO 1), 222 (PO 2), 333 and 444 (PO 3).
        seedCodes({stockCode("A"), stockCode("B")});
        ASSERT_EQ(1, savePO({{"A", 1, 1}}));
        ASSERT_EQ(2, savePO({{"B", 2}}));
        ASSERT_EQ(3, savePO({{"A", 3}, {"B", 4}}));
        completePO(1);
        purgeByHand(2);
    }
    // Gathers the three indexes in one value, so that a single comparison before and after a
    // command covers them all.
    std::map<std::string, Entries> allKeys() {
        return {{"POINFO.IDX", keys("POINFO.IDX")},
                {"PO_OUT.IDX", keys("PO_OUT.IDX")},
                {"POITEM.IDX", keys("POITEM.IDX")}};
    }

  private:
    // Declared before scopedEnv_, which is built from it: members are constructed in this order
    // and destroyed in reverse, so the Env outlives its use.
    NoWaits noWaits_;
    ScopedEnv scopedEnv_;
};

TEST_F(POMaintenanceTest, PackDropsPurgedHeadersAndRemovedItemsAndMovesTheKeys) {
    threePOs();
    POFunc po(nullptr);
    ASSERT_EQ(1, po.packPOs());
    EXPECT_EQ((std::vector<std::string>{"Packing PO's", "Packing PO Items"}), ui.progressTitles);
    // 954 is 3 * 318: the file's header record, PO 1 and PO 3.
    EXPECT_EQ(954u, std::filesystem::file_size(dataFile("POINFO.DAT")));
    // PO 3 has moved up from record 3 to record 2, taking the place of the purged PO 2, so its
    // keys must change from 954 to 636.
    EXPECT_EQ(3, headers()[2].poNumber);
    EXPECT_EQ((Entries{{"00000001", 318}, {"00000003", 636}}), keys("POINFO.IDX"));
    // PO 1 is completed and so has no entry among the outstanding POs.
    EXPECT_EQ((Entries{{"00000003", 636}}), keys("PO_OUT.IDX"));
    // Items 1 (PO 1), 3 and 4 (PO 3) kept; PO 3's lines moved from 333 and 444.
    EXPECT_EQ(4u * 111, std::filesystem::file_size(dataFile("POITEMS.DAT")));
    EXPECT_EQ((Entries{{"00000001", 111}, {"00000003", 222}, {"00000003", 333}}),
              keys("POITEM.IDX"));
    expectEachOnce({1, 3}, {1, 3, 3});
}

// Stopped by Cancel or by a failed write at any record of either pass, the pack keeps every PO
// and line with their keys; a stop in the header pass leaves the items alone.
TEST_F(POMaintenanceTest, PackStoppedPartWayLosesNothing) {
    // threePOs leaves three header records and four items, so steps 1 to 3 stop the first pass and
    // steps 4 to 7 the second.
    for (int step = 1; step <= 7; ++step) {
        for (bool failWrite : {false, true}) {
            SCOPED_TRACE(std::to_string(step) + (failWrite ? " write failure" : " cancel"));
            // Each round starts from an empty directory, otherwise numbering would go on from the
            // last round and the POs would not be 1 to 3.
            std::filesystem::remove_all(dir.path());
            std::filesystem::create_directory(dir.path());
            threePOs();
            const auto itemBytes = fileBytes(dataFile("POITEMS.DAT"));
            // Three header records, then four items.
            const char* file = step <= 3 ? "POINFO.DAT" : "POITEMS.DAT";
            ui.onProgressStep = stopAtStep(step, failWrite, dataFile(file));
            ui.progressTitles.clear();
            // The result is not checked, since what matters here is the state of the files,
            // whichever way the pack ended.
            POFunc(nullptr).packPOs();
            // The hook must go before verifyIndexes below, which reports progress too and would be
            // stopped by it.
            ui.onProgressStep = nullptr;
            // After a cancel in the header pass the items pass must not even start: the item bytes
            // are the same and only one progress title was shown.
            if (step <= 3 && !failWrite) {
                EXPECT_EQ(itemBytes, fileBytes(dataFile("POITEMS.DAT")));
                EXPECT_EQ(1u, ui.progressTitles.size());
            }
            expectEachOnce({1, 3}, {1, 3, 3});
            const auto before = allKeys();
            // Verification serves as a second opinion. If it changes no entry, the stopped pack
            // had already left the indexes in agreement with the records.
            ASSERT_EQ(1, POFunc(nullptr).verifyIndexes());
            EXPECT_EQ(before, allKeys());
        }
    }
}

// Another workstation has POINFO.DAT open: Cancel in the open question ends the pack at once.
TEST_F(POMaintenanceTest, PackWhileAnotherWorkstationHasTheFileOpenChangesNothing) {
    threePOs();
    sharedMode = true;
    // Two pipes keep the processes in step: the child reports through opened that it holds the
    // file, and the parent ends the child's wait by closing its end of done.
    int opened[2];
    int done[2];
    ASSERT_EQ(0, ::pipe(opened));
    ASSERT_EQ(0, ::pipe(done));
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(done[1]);
        // The child has closed its own copy of done's write end. With that copy open, the read
        // below would not see the end of the pipe when the parent closes its end.
        RecordFile<TPOHeader> file(POFunc::kHeaderFile);
        const bool ok = file.open(FileServices::kRead) > 0;
        char byte = ok ? '1' : '0';
        if (::write(opened[1], &byte, 1) != 1) ::_exit(2);
        // Blocks with the file still open until the parent closes done, when read returns 0. The
        // child then leaves by _exit, so it runs none of the test program's exit handlers.
        while (::read(done[0], &byte, 1) > 0) {
        }
        ::_exit(ok ? 0 : 1);
    }
    ::close(done[0]);
    char byte = 0;
    // Waits for the child's report, so the pack is not started before the file is really held
    // open.
    ASSERT_EQ(1, ::read(opened[0], &byte, 1));
    ASSERT_EQ('1', byte);
    const char* files[] = {"POINFO.DAT", "POITEMS.DAT", "POINFO.IDX", "PO_OUT.IDX", "POITEM.IDX"};
    std::vector<std::vector<unsigned char>> before;
    // Taken while the child holds the file and before the pack, as the state that must survive it.
    for (const char* f : files) before.push_back(fileBytes(dataFile(f)));

    EXPECT_EQ(-1, POFunc(nullptr).packPOs());
    // Exactly one question: after Cancel the pack neither asks again nor goes on to the items
    // file.
    EXPECT_EQ(1, ui.retryQuestions);
    ::close(done[1]);
    int status = 0;
    // Reaps the child, whose exit status 0 confirms that its open had succeeded.
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    EXPECT_EQ(0, WEXITSTATUS(status));
    for (std::size_t n = 0; n < std::size(files); ++n) {
        SCOPED_TRACE(files[n]);
        EXPECT_EQ(before[n], fileBytes(dataFile(files[n])));
    }
    ::close(opened[0]);
    ::close(opened[1]);
}

TEST_F(POMaintenanceTest, VerificationRestoresLostKeysAndDropsWrongOnes) {
    seedCodes({stockCode("A"), stockCode("B")});
    // PO n lies at 318 * n and its two lines are items 2n - 1 and 2n. PO 4's first line is
    // therefore item 7 at 777, and PO 5's is item 9 at 999, the offsets used for the wrong keys
    // below.
    for (int n = 1; n <= 5; ++n) ASSERT_EQ(n, savePO({{"A", 1}, {"B", 1}}));
    completePO(2);
    purgeByHand(4);
    voidByHand(5);
    // Recorded while the indexes are right, so it is the result the verification must arrive at
    // after the damage.
    const auto kept = allKeys();
    // Lost keys, the outstanding key of a completed PO, keys of a purged PO, of removed and
    // voided lines, and a key past the end of the file.
    std::filesystem::remove(dataFile("POINFO.IDX"));
    KeyIndex(POFunc::kItemIndexes[0]).remove("00000001", 111);
    KeyIndex(POFunc::kHeaderIndexes[1]).add("00000002", 636);
    KeyIndex(POFunc::kItemIndexes[0]).add("00000004", 777);
    KeyIndex(POFunc::kItemIndexes[0]).add("00000005", 999);
    // Six header records end at 1908, so 12720 points at no record. The item key at 4440 likewise
    // lies beyond the 1221 bytes of eleven items.
    KeyIndex(POFunc::kHeaderIndexes[1]).add("00000009", 318 * 40);
    KeyIndex(POFunc::kItemIndexes[0]).add("00000009", 111 * 40);

    ASSERT_EQ(1, POFunc(nullptr).verifyIndexes());
    EXPECT_EQ((std::vector<std::string>{"Verifying PO Indexes", "Verifying PO Items"}),
              ui.progressTitles);
    EXPECT_EQ(kept, allKeys());
    EXPECT_EQ((Entries{{"00000001", 318}, {"00000002", 636}, {"00000003", 954}}),
              keys("POINFO.IDX"));
    EXPECT_EQ((Entries{{"00000001", 318}, {"00000003", 954}}), keys("PO_OUT.IDX"));
    expectEachOnce({1, 2, 3}, {1, 1, 2, 2, 3, 3});
}

TEST_F(POMaintenanceTest, VerificationCancelledInTheHeaderPassSkipsTheItems) {
    seedCodes({stockCode("A")});
    ASSERT_EQ(1, savePO({{"A", 1}}));
    // With the item index gone, an items pass would bring back the key at 111, so an empty index
    // at the end shows that the pass did not run.
    std::filesystem::remove(dataFile("POITEM.IDX"));
    ui.onProgressStep = cancelAtStep(1);
    // The result is 1 even though the run was cancelled, so callers can't tell a cancel from a
    // full verification by it.
    ASSERT_EQ(1, POFunc(nullptr).verifyIndexes());
    EXPECT_EQ((std::vector<std::string>{"Verifying PO Indexes"}), ui.progressTitles);
    EXPECT_TRUE(keys("POITEM.IDX").empty());
}

class POValidationTest : public POMaintenanceTest {
  protected:
    // A on order 99 and B on order 3 as found; PO 7 (A 10, received 4), PO 8 (A 2, C 1
    // received 3) outstanding; PO 9 (A 5) completed; a removed line of A on PO 8.
    void seed() {
        at = seedCodes({stockCode("A"), stockCode("B", 0, 0, 3), stockCode("C")});
        // A placeholder at offset 0 counts for numbering only. The next number is one above the
        // highest key, so the first PO saved becomes 7.
        KeyIndex(POFunc::kHeaderIndexes[0]).add(numberKey(6), 0);
        ASSERT_EQ(7, savePO({{"A", 10, 4}}));
        ASSERT_EQ(8, savePO({{"A", 2}, {"C", 1, 3}, {"D", 4}}));
        ASSERT_EQ(9, savePO({{"A", 5}}));
        completePO(9);
        // PO 8's line of D, removed: no key.
        const std::vector<TPOItem> all = items();
        for (std::size_t n = 1; n < all.size(); ++n) {
            if (fieldText(all[n].stockCode) != "D") continue;
            TPOItem removed = all[n];
            removed.removed = 1;
            // Record and key are both changed, as a removed line has its mark set and no index
            // entry. Here it is item 4, after PO 7's one line and the first two of PO 8, at offset
            // 444.
            writeRecordAt("POITEMS.DAT", n, removed);
            KeyIndex(POFunc::kItemIndexes[0]).remove("00000008", int32_t(n * 111));
        }
        TStockCode a = codeAt(at[0]);
        a.onOrder = 99;
        // writeRecordAt takes a record number, whereas seedCodes gave byte offsets, hence the
        // division by the 577-byte stock record. The 99 is written after the POs are saved, so
        // saving them can't alter it.
        writeRecordAt("COUNT.DAT", std::size_t(at[0] / 577), a);
    }
    std::vector<int32_t> at;
};

TEST_F(POValidationTest, OnOrderIsWhatTheLiveLinesOfOutstandingPOsAwait) {
    seed();
    ASSERT_EQ(1, POFunc(nullptr).validateQuantities());
    // PO 7 awaits 10 - 4 = 6 and PO 8 awaits 2, which makes 8. The 5 of PO 9 don't count because
    // it is completed, and the 99 found is replaced, not added to.
    EXPECT_EQ(8.0f, codeAt(at[0]).onOrder);
    EXPECT_EQ(3.0f, codeAt(at[1]).onOrder);  // on no outstanding PO
    EXPECT_EQ(0.0f, codeAt(at[2]).onOrder);  // received beyond its order: nothing to come
    EXPECT_EQ((std::vector<std::string>{"Validating PO Quantities"}), ui.progressTitles);
}

TEST_F(POValidationTest, CancelChangesNoStockRecord) {
    seed();
    const auto before = countBytes();
    // Step 2 falls after the scan has begun, so the test fails if a stock record is written before
    // all the lines have been added up.
    ui.onProgressStep = cancelAtStep(2);
    EXPECT_EQ(-1, POFunc(nullptr).validateQuantities());
    EXPECT_EQ(before, countBytes());
}

// A stock record locked by another workstation is not overwritten.
TEST_F(POValidationTest, ALockedStockRecordIsLeftAlone) {
    seed();
    ConfigGuard config;
    sharedMode = true;
    // A second CodeFunc with its own open file plays the other workstation. lockRecord answers
    // with the offset when it has got the lock.
    CodeFunc other(nullptr);
    const int handle = other.openDataFile(FileServices::kReadWrite);
    ASSERT_EQ(at[0], other.lockRecord(handle, at[0]));
    // A record that can't be locked is skipped without failing the command: the result is still 1,
    // and A keeps its 99 instead of getting 8.
    ASSERT_EQ(1, POFunc(nullptr).validateQuantities());
    other.unlockRecord(handle, at[0]);
    other.closeDataFile();
    EXPECT_EQ(99.0f, codeAt(at[0]).onOrder);
    EXPECT_EQ(0.0f, codeAt(at[2]).onOrder);
}

// The commands played on the script display.
class POMaintenanceCommandTest : public ScriptedProgramTest {
  protected:
    POMaintenanceCommandTest() : scopedEnv_(day_), scopedUi_(ui_) {
        // Points the file dialog at the test's directory, so a bare file name typed in a script
        // ends up there. The setting outlives the fixture object, so the destructor clears it for
        // the next test.
        FileBrowser::rememberDirectory(dir.path());
        CodeFunc f(nullptr);
        const int h = f.openDataFile(FileServices::kReadWrite);
        f.openIndex();
        f.record() = stockCode("A");
        // The record is written first, because the key needs the offset that writeRecord returns.
        f.addKey("A", f.writeRecord(h, 0));
        f.closeIndex();
        f.closeDataFile();
    }
    ~POMaintenanceCommandTest() override { FileBrowser::rememberDirectory(""); }
    // Plays a script against one command and returns the script's outcome. The inner block
    // destroys the POReports object before finish() is called, so whatever its destructor does
    // still belongs to the run. The same object serves commands that take a POFunc&.
    template <class Command>
    int run(std::vector<std::string> script, Command command) {
        start(std::move(script));
        {
            POReports po(nullptr);
            command(po);
        }
        return finish();
    }

  private:
    // Each object comes before the scope that is built from it, day_ before scopedEnv_ and ui_
    // before scopedUi_, so that it is destroyed after that scope.
    FixedDay day_;
    ScopedEnv scopedEnv_;
    RecordFileUiImpl ui_;
    ScopedRecordFileUi scopedUi_;
};

TEST_F(POMaintenanceCommandTest, NextNumberMovesOnlyForwardAndVerificationTakesItBack) {
    ASSERT_EQ(1, savePO({{"A", 1}}));
    // Makes 101 the next number without a hundred POs.
    KeyIndex(POFunc::kHeaderIndexes[0]).add(numberKey(100), 0);
    // 101 is refused because it only equals the current next number, and 80 because it is lower.
    // The third entry exceeds 99999999, the largest number an eight-digit key can hold. After a
    // refusal the dialog shows the rejected text again, and 150 is finally taken.
    const std::vector<std::string> script = {
        "expect dialog 1051",
        "expect text 101 Next Purchase Order Number",
        "expect text 102 0",
        "set 102 101",
        "click 1",
        "expect message The new number must be greater than the current next number.",
        "answer OK",
        "expect dialog 1051",
        "expect text 102 101",
        "set 102 80",
        "click 1",
        "expect message The new number must be greater than the current next number.",
        "answer OK",
        "expect text 102 80",
        "set 102 1234567890",
        "click 1",
        "expect message The number must not be greater than 99999999.",
        "answer OK",
        "expect dialog 1051",
        "expect text 102 1234567890",
        "set 102 150",
        "click 1"};
    ASSERT_EQ(ScriptDisplay::Passed, run(script, [](POFunc& po) { po.setPOSequence(); }))
        << transcript();
    EXPECT_TRUE(transcriptHas("open message \"The number must not be greater than 99999999.\""));
    // Entering 150 stores the number before it, 149, as a placeholder at offset 0. The older
    // placeholder 100 stays and does no harm, since the highest key decides.
    EXPECT_EQ((Entries{{"00000001", 318}, {"00000100", 0}, {"00000149", 0}}), keys("POINFO.IDX"));
    EXPECT_EQ(150, POFunc(nullptr).nextPONumber());

    ASSERT_EQ(ScriptDisplay::Passed, run({}, [](POFunc& po) { po.verifyIndexes(); }))
        << transcript();
    EXPECT_TRUE(transcriptHas("open progress \"Verifying PO Indexes\""));
    // Placeholders belong to no PO record, so verification drops both and the next number falls
    // back to 2, one above the only real PO.
    EXPECT_EQ((Entries{{"00000001", 318}}), keys("POINFO.IDX"));
    EXPECT_EQ(2, POFunc(nullptr).nextPONumber());
}

TEST_F(POMaintenanceCommandTest, TheNextNewPOGetsTheNumberEntered) {
    // No PO exists yet, so the placeholder 149 is the only entry and alone makes the next PO
    // number 150.
    const std::vector<std::string> script = {"expect dialog 1051", "set 102 150", "click 1"};
    ASSERT_EQ(ScriptDisplay::Passed, run(script, [](POFunc& po) { po.setPOSequence(); }))
        << transcript();
    EXPECT_EQ((Entries{{"00000149", 0}}), keys("POINFO.IDX"));
    EXPECT_EQ(150, savePO({{"A", 1}}));
}

TEST_F(POMaintenanceCommandTest, PurgeTakesCompletedPOsBeforeTheDateOnly) {
    // One PO for each side of the rule with the date 01/01/1998: 1 and 2 were completed before it,
    // 3 on the day itself, 4 is old but not completed, and 5 is completed early enough but being
    // edited. Only 1 and 2 may go.
    for (int n = 1; n <= 5; ++n) ASSERT_EQ(n, savePO({{"A", 1}}));
    completePO(1, "19971231");
    completePO(2, "19970101");
    completePO(3, "19980101");
    patchPO(4, [](TPOHeader& h) { setFieldText(h.dateCreated, "19960101"); });
    completePO(5, "19970101");
    patchPO(5, [](TPOHeader& h) { h.beingEdited = 1; });
    // Taken just before the purge, which deals with completed POs and must leave the outstanding
    // index as it is.
    const Entries outstanding = keys("PO_OUT.IDX");
    const std::vector<std::string> script = {"expect dialog 1048", "expect text 101 06/03/2025",
                                             "set 101 01/01/1998", "click 1"};
    ASSERT_EQ(ScriptDisplay::Passed, run(script, [](POFunc& po) { po.purgeHistory(); }))
        << transcript();
    EXPECT_TRUE(transcriptHas("open progress \"Purging History\""));
    const std::vector<TPOHeader> h = headers();
    // Purging only marks the records. They stay in the file, so the POs that are kept hold their
    // offsets, such as 954 for PO 3, and the space is regained by a pack.
    EXPECT_EQ((std::vector<int>{1, 1, 0, 0, 0}),
              (std::vector<int>{h[1].purged, h[2].purged, h[3].purged, h[4].purged, h[5].purged}));
    const std::vector<TPOItem> i = items();
    // The line of a purged PO is marked removed along with it, and its key goes from POITEM.IDX.
    EXPECT_EQ(
        (std::vector<int>{1, 1, 0, 0, 0}),
        (std::vector<int>{i[1].removed, i[2].removed, i[3].removed, i[4].removed, i[5].removed}));
    EXPECT_EQ((Entries{{"00000003", 954}, {"00000004", 1272}, {"00000005", 1590}}),
              keys("POINFO.IDX"));
    EXPECT_EQ((Entries{{"00000003", 333}, {"00000004", 444}, {"00000005", 555}}),
              keys("POITEM.IDX"));
    EXPECT_EQ(outstanding, keys("PO_OUT.IDX"));
}

TEST_F(POMaintenanceCommandTest, PurgeCancelledAtTheDateChangesNothing) {
    ASSERT_EQ(1, savePO({{"A", 1}}));
    // Completed in 1997, long before the date the dialog offers, so confirming would have purged
    // it and the unchanged bytes come from the cancel.
    completePO(1, "19970101");
    const auto before = fileBytes(dataFile("POINFO.DAT"));
    ASSERT_EQ(ScriptDisplay::Passed,
              run({"expect dialog 1048", "click 2"}, [](POFunc& po) { po.purgeHistory(); }))
        << transcript();
    EXPECT_EQ(before, fileBytes(dataFile("POINFO.DAT")));
}

// The history through its criteria dialog: the bounds entered head the report, which goes to
// the file chosen.
TEST_F(POMaintenanceCommandTest, DetailedHistoryFromTheCriteriaDialogToAFile) {
    ASSERT_EQ(1, savePO({{"A", 4, 1}}, "ACME"));
    // ZED sorts after the upper bound M, so this PO must be missing from the report, while ACME
    // lies between A and M.
    ASSERT_EQ(2, savePO({{"A", 2}}, "ZED"));
    const std::vector<std::string> script = {"expect dialog 1054",
                                             "expect text 103 01/01/2026",
                                             "expect text 104 06/03/2026",
                                             "set 115 A",
                                             "set 116 M",
                                             "radio 154",
                                             "click 1",
                                             "expect dialog 1026",
                                             "radio 103",
                                             "click 1",
                                             "expect dialog 9211",
                                             "set 101 HIST.TXT",
                                             "click 1"};
    ASSERT_EQ(ScriptDisplay::Passed, run(script, [](POReports& r) { r.detailedReport(); }))
        << transcript();
    // The script typed only HIST.TXT. The file is found here because the constructor set the
    // dialog's directory.
    const std::string text = readReportFile(dir.file("HIST.TXT"));
    EXPECT_NE(std::string::npos, text.find("Vendors from A to M\r\nPage: 1")) << text;
    // The spaces are part of the check, as they fix the columns of stock code, PO number and
    // vendor.
    EXPECT_NE(std::string::npos, text.find("A               1        ACME ")) << text;
    EXPECT_EQ(std::string::npos, text.find("ZED")) << text;
}

TEST_F(POMaintenanceCommandTest, ReportsWithTheOutputCancelledWriteNothing) {
    ASSERT_EQ(1, savePO({{"A", 4}}));
    // The backorder report has no criteria and starts with the choice of output, so the cancel
    // comes there. The summary report below is cancelled one dialog earlier, at its criteria.
    ASSERT_EQ(ScriptDisplay::Passed,
              run({"expect dialog 1026", "click 2"}, [](POReports& r) { r.backorderReport(); }))
        << transcript();
    ASSERT_EQ(ScriptDisplay::Passed,
              run({"expect dialog 1054", "click 2"}, [](POReports& r) { r.summaryReport(); }))
        << transcript();
    // Progress is shown once records are being read, so its absence means that neither report
    // began its scan.
    EXPECT_FALSE(transcriptHas("open progress"));
}

}  // namespace
