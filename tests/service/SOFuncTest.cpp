// The service-order store on data directories of its own: records, keys, numbers, and jobs and
// parts saved and loaded with their stock and serial postings, read back from the files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "service/SOFunc.h"
#include "storage/FileServices.h"
#include "storage/TLineItem.h"
#include "tests/service/ServiceFixture.h"
#include "tests/support/ScriptedRecordFileUi.h"

using namespace sotest;

namespace {

using SOFuncTest = ServiceTest;

// Checks the layout on disk, not just a round trip: fields are set through the struct, then picked
// out of the raw file by byte offset. A moved or resized field would still read back through the
// same struct, but would make existing files unreadable.
TEST_F(SOFuncTest, AHeaderKeepsEveryFieldAtItsOffset) {
    int32_t at = 0;
    {
        Session s;
        TSOHeader& h = s.so.header();
        h.soNumber = 42;
        h.customerNumber = -7;
        setFieldText(h.soDate, "19950301");
        setFieldText(h.dateDue, "19950302");
        setFieldText(h.completionDate, "19950303");
        setFieldFull(h.manufacturer, "ACME");
        setFieldFull(h.serviceRep, "ABCDEFGHIJKLMNOP");
        setFieldFull(h.purchaseDate, "########");
        setFieldFull(h.notes, "Noisy");
        setFieldFull(h.terms, "NET 30");
        h.pickupCharge = 1.5f;
        h.taxExempt = 1;
        h.localTaxRate = 7.25f;
        h.noGst = 1;
        h.prepaid = 20;
        h.shipping = 3;
        h.balance = 99.5f;
        h.gstApplies = 1;
        h.status = 1;
        h.deleted = 1;
        h.labourFlags = 3;
        h.taxOnGst = 1;
        // An offset of 0 asks for a new record, and the return value is where it went. The file
        // begins with a header record of the same length, so the first SO lands at 590 and the
        // file is 1180 bytes long.
        at = s.so.writeInfo(s.info, 0);
    }
    ASSERT_EQ(590, at);
    const std::string bytes = dir.read("SOINFO.DAT");
    ASSERT_EQ(1180u, bytes.size());
    const auto* r = reinterpret_cast<const unsigned char*>(bytes.data()) + 590;
    // Copied with memcpy because fields do not sit on aligned addresses, the tax rate at 407 for
    // one.
    auto i32 = [&](int offset) {
        int32_t v;
        std::memcpy(&v, r + offset, 4);
        return v;
    };
    auto f32 = [&](int offset) {
        float v;
        std::memcpy(&v, r + offset, 4);
        return v;
    };
    // The width limits the search for the end of the text, since a field filled to its last
    // character has no terminator: without it the 16-character rep would run on into "ACME".
    auto text = [&](int offset, int width) {
        return std::string(reinterpret_cast<const char*>(r + offset),
                           strnlen(reinterpret_cast<const char*>(r + offset), width));
    };
    EXPECT_EQ(42, i32(4));
    EXPECT_EQ(-7, i32(8));
    EXPECT_EQ("19950301", text(12, 9));
    EXPECT_EQ("19950302", text(21, 9));
    EXPECT_EQ("19950303", text(30, 9));
    // A rep of 16 characters fills its field; byte 57 still begins the manufacturer.
    EXPECT_EQ("ABCDEFGHIJKLMNOP", text(41, 16));
    EXPECT_EQ("ACME", text(57, 31));
    EXPECT_EQ("########", text(137, 11));
    EXPECT_EQ("Noisy", text(195, 181));
    EXPECT_EQ(1.5f, f32(376));
    EXPECT_EQ("NET 30", text(388, 18));
    EXPECT_EQ(1, r[406]);
    EXPECT_EQ(7.25f, f32(407));
    EXPECT_EQ(1, r[411]);
    EXPECT_EQ(20.0f, f32(432));
    EXPECT_EQ(3.0f, f32(440));
    EXPECT_EQ(99.5f, f32(456));
    EXPECT_EQ(1, r[460]);
    EXPECT_EQ(1, r[462]);
    EXPECT_EQ(1, r[464]);
    EXPECT_EQ(3, r[540]);
    EXPECT_EQ(1, r[541]);

    Session s;
    ASSERT_EQ(1, s.so.readInfo(s.info, at));
    EXPECT_EQ("ABCDEFGHIJKLMNOP", fieldText(s.so.header().serviceRep));
    EXPECT_EQ("ACME", fieldText(s.so.header().manufacturer));
    // readInfo also remembers the status it found; a later save compares it with the new status to
    // decide the stock postings.
    EXPECT_EQ(1, s.so.statusAsLoaded);
    // All 590 bytes must match, which also covers the fields not checked one by one above.
    EXPECT_EQ(0, std::memcmp(r, &s.so.header(), 590));
}

// Both copies go through the one item record inside SOFunc, so the second half reads what the
// first half left there.
TEST_F(SOFuncTest, TheRecordCopiesRoundTrip) {
    SOFunc so(nullptr);
    auto line = part("A", 3, 1);
    setFieldText(line->text, "left side");
    line->price = 12.5f;
    line->cost = 7;
    line->actualCost = 9;
    line->taxFlags = 3;
    line->removed = 1;
    so.itemToRecord(*line);
    const TSOItem& r = so.item();
    EXPECT_EQ("A", fieldText(r.stockCode));
    EXPECT_EQ("left side", fieldText(r.text));
    EXPECT_EQ(3.0f, r.quantity);
    EXPECT_EQ(12.5f, r.unitPrice);
    EXPECT_EQ(7.0f, r.unitCost);
    EXPECT_EQ(9.0f, r.serialCost);
    EXPECT_EQ(3, r.taxFlags);
    EXPECT_EQ(1, r.serialized);
    EXPECT_EQ(1, r.removed);

    // Into a line that held another code: the record's code always wins.
    auto back = part("OTHER", 0);
    so.recordToItem(*back);
    EXPECT_EQ("A", fieldText(back->code));
    EXPECT_EQ("left side", fieldText(back->text));
    EXPECT_EQ(3.0f, back->now);
    // The loaded quantity is kept twice: now may be edited, while savedQuantity holds what is on
    // file, for the posting to work out the difference.
    EXPECT_EQ(3.0f, back->savedQuantity);
    EXPECT_EQ(12.5f, back->price);
    EXPECT_EQ(7.0f, back->cost);
    EXPECT_EQ(9.0f, back->actualCost);
    EXPECT_EQ(3, back->taxFlags);
    EXPECT_EQ(1, back->serialized);
    // The removed flag is written to the record but does not come back; the loaded line starts as
    // not removed.
    EXPECT_EQ(0, back->removed);
}

TEST_F(SOFuncTest, AFreshDirectoryGetsTheThreeFilesOfOneHeaderRecord) {
    SOFunc so(nullptr);
    // Opening is enough to create the files, even for reading, and opening the job file brings the
    // other two along.
    const int h = so.openJobFile(FileServices::kRead);
    ASSERT_GT(h, 0);
    so.closeJobFile();
    for (auto [name, size] : {std::pair{"SOINFO.DAT", 590u}, std::pair{"SOJOB.DAT", 501u},
                              std::pair{"SOITEMS.DAT", 117u}}) {
        std::string expected(size, '\0');
        expected[2] = '\x80';
        expected[3] = '\x40';
        EXPECT_EQ(expected, dir.read(name)) << name;
    }
    Session s;
    s.so.header().soNumber = 5;
    // The first SO goes behind the header record, at 590. That keeps offset 0 free to mean "no
    // record".
    EXPECT_EQ(590, s.so.writeInfo(s.info, 0));
    // The offset 2950 is beyond the end of a 1180-byte file. The failed read also clears the
    // header, so the number 5 set above does not linger as if it had been read.
    EXPECT_EQ(-1, s.so.readInfo(s.info, 590 * 5));
    EXPECT_EQ(0, s.so.header().soNumber);
}

TEST_F(SOFuncTest, KeysAndNumbers) {
    EXPECT_EQ("00000042 012", soItemKey(42, 12));
    Session s;
    EXPECT_EQ(1, s.so.nextSONumber());
    // Parts of one job share a key, so deleting needs the offset as well to take out the right
    // entry; here the one for 234 goes and 117 stays.
    s.so.addItemKey(42, 5, 117);
    s.so.addItemKey(42, 5, 234);
    s.so.deleteItemKey(42, 5, 234);
    EXPECT_EQ((Entries{{"00000042 005", 117}}), keys("SOITEM.IDX"));

    // With numbers 1 to 37 in use the next is 38, and findSO gives the record offset stored with
    // the key, 590 x 37 = 21830 for the last.
    for (int32_t n = 1; n <= 37; ++n) s.so.addInfoKey(n, 590 * n);
    EXPECT_EQ(38, s.so.nextSONumber());
    EXPECT_EQ(590 * 37, s.so.findSO(37));
    EXPECT_EQ(-1, s.so.findSO(38));
    // A sequence placeholder moves the numbers on but is no SO.
    s.so.addInfoKey(499, 0);
    EXPECT_EQ(500, s.so.nextSONumber());
    EXPECT_EQ(-1, s.so.findSO(499));
}

// The highest SO purged (its key gone, its record kept until a pack): its number is not given
// again, nor a number below a later placeholder.
TEST_F(SOFuncTest, APurgedSOsNumberIsNotGivenAgain) {
    newSO(1, {});
    const int32_t at = newSO(2, {}, 0, 1, 0, "19950101");
    {
        Session s;
        ASSERT_EQ(3, s.so.nextSONumber());
        // These steps do by hand what a purge leaves behind: the record flagged deleted but still
        // in the file, and its key gone.
        s.so.readInfo(s.info, at);
        s.so.header().deleted = 1;
        s.so.writeInfo(s.info, at);
        s.so.deleteInfoKey(2, at);
        // From the index alone, where SO 1 is now the highest, the answer would be 2; the number
        // of the deleted record has to count as well.
        EXPECT_EQ(3, s.so.nextSONumber());
        s.so.addInfoKey(9, 0);
        EXPECT_EQ(10, s.so.nextSONumber());
    }
}

// Jobs are looked up by the SO's key: an SO without jobs is an empty list, also when no later
// SO has jobs.
TEST_F(SOFuncTest, AnSOWithoutJobsLoadsAsAnEmptyList) {
    seedCodes({stockCode("A", 10)});
    newSO(1, parts({{"A", 1}}));
    Session s;
    s.so.clearHeader();
    s.so.header().soNumber = 2;
    const int32_t at = s.so.writeInfo(s.info, 0);
    s.so.addInfoKey(2, at);
    // An empty list is a success, so the result is 1 and not an error. SO 2 has the highest
    // number, so the lookup runs past the last job key, and it must not pick up the job of SO 1
    // instead.
    EXPECT_EQ(1, s.so.loadJobs(s.jobs, 2, s.items));
    EXPECT_EQ(0u, s.so.jobs().count());
    EXPECT_EQ(1, s.so.loadJobs(s.jobs, 1, s.items));
    EXPECT_EQ(1u, s.so.jobs().count());
}

// A serialized part is written with the cost of the units it holds (the first save included),
// so that the sales reports see what it cost.
TEST_F(SOFuncTest, APartIsWrittenWithTheCostOfItsUnits) {
    seedCodes({stockCode("TV", 5)});
    TSerialStruct t1 = unit("TV", "T1", 0, 0), t2 = unit("TV", "T2", 0, 0);
    t1.cost = 30;
    t2.cost = 35;
    const std::vector<int32_t> units = seedUnits({t1, t2});
    auto line = part("TV", 2, 1);
    for (std::size_t u = 0; u < units.size(); ++u) {
        auto* chosen = new TSerialStruct(u == 0 ? t1 : t2);
        // loadedOffset ties the line's copy of a unit to its record in SERIAL.DAT; through it the
        // save can write SO number 42 into that record.
        chosen->loadedOffset = units[u];
        line->serials->insert(chosen);
    }
    std::vector<std::unique_ptr<TLineItem>> lines;
    lines.push_back(std::move(line));
    const int32_t at = newSO(42, std::move(lines));
    // Entry 0 is the file's header record, so the first part is entry 1. Its cost is 30 + 35 = 65.
    EXPECT_EQ(65.0f, items().at(1).serialCost);
    EXPECT_EQ(42, recordAt<TSerialStruct>("SERIAL.DAT", units[1]).soNumber);
    {  // T2 taken off the line.
        Session s;
        s.load(at);
        EXPECT_EQ(65.0f, s.line(0, 0).actualCost);
        (*s.line(0, 0).serials->at(1))->deleted = 1;
        // The quantity is lowered by hand to match the one open unit. The save then works out the
        // cost afresh from T1 alone, 30.
        s.line(0, 0).now = 1;
        ASSERT_EQ(1, save(s, 0));
    }
    EXPECT_EQ(30.0f, items().at(1).serialCost);
}

// q is the quantity now on the line and s the one last saved. The last two fields are the expected
// changes to the stock record, not its resulting amounts.
struct PostingCase {
    bool wasComplete, isComplete, removed;
    float q, s;
    float allocated, onHand;
};

// Each row takes back what the last save posted and posts the new state. An open SO holds its
// quantity in allocated, a completed one has taken it from onHand. Completing 5 that were saved as
// 3 gives -3 allocated and -5 on hand; a completed 5 raised to 6 gives +5 - 6 = -1 on hand. A
// removed line posts no new state.
TEST_F(SOFuncTest, ThePostingRule) {
    const PostingCase cases[] = {
        {false, false, false, 3, 0, 3, 0},   // new part of an open SO
        {false, false, false, 5, 3, 2, 0},   // raised
        {false, false, false, 1, 3, -2, 0},  // lowered
        {false, false, true, 3, 3, -3, 0},   // removed: released
        {false, true, false, 5, 3, -3, -5},  // completed with a changed quantity
        {false, true, true, 3, 3, -3, 0},    // removed on completion: never consumed
        {true, true, false, 6, 5, 0, -1},    // a later save of a completed SO
        {true, true, false, 5, 5, 0, 0},     // saved again unchanged: nothing twice
        {true, true, true, 5, 5, 0, 5},      // removed from a completed SO: back in stock
        {true, false, false, 4, 5, 4, 5},    // reopened: back on allocation, back in stock
    };
    for (const PostingCase& c : cases) {
        const PartPosting p = decidePartPosting(c.wasComplete, c.isComplete, c.removed, c.q, c.s);
        EXPECT_EQ(c.allocated, p.allocatedChange)
            << c.wasComplete << c.isComplete << c.removed << " " << c.q << " " << c.s;
        EXPECT_EQ(c.onHand, p.onHandChange)
            << c.wasComplete << c.isComplete << c.removed << " " << c.q << " " << c.s;
    }
}

TEST_F(SOFuncTest, AnSOsPartsAreAllocatedWhileOpenAndLeaveStockOnce) {
    TStockCode free = stockCode("N", 10);
    // A non-depleting code must stay at 10 on hand and 0 allocated through every save below.
    free.nonDepleting = 1;
    const auto codeAt = seedCodes({stockCode("A", 10), stockCode("B", 10), free});
    // Reads the stock record from the file on each call, so the checks see what was posted and not
    // a copy in memory.
    auto quantities = [&](int i) {
        const TStockCode c = recordAt<TStockCode>("COUNT.DAT", codeAt[std::size_t(i)]);
        return std::pair{c.onHand, c.allocated};
    };
    std::vector<std::unique_ptr<TLineItem>> lines;
    lines.push_back(part("A", 3));
    lines.push_back(part("B", 1));
    lines.push_back(part("N", 4));
    // The 12 is the job number, which is why the part keys below end in 012.
    const int32_t at = newSO(42, std::move(lines), 12);
    EXPECT_EQ((std::pair{10.0f, 3.0f}), quantities(0));
    EXPECT_EQ((std::pair{10.0f, 1.0f}), quantities(1));
    EXPECT_EQ((std::pair{10.0f, 0.0f}), quantities(2));
    EXPECT_EQ((Entries{{"00000042", 501}}), keys("SOJOB.IDX"));
    // Entries with an equal key come out newest first: the three parts were written at 117, 234
    // and 351 in the order A, B, N.
    EXPECT_EQ((Entries{{"00000042 012", 351}, {"00000042 012", 234}, {"00000042 012", 117}}),
              keys("SOITEM.IDX"));

    {  // A raised to 5, B removed.
        Session s;
        s.load(at);
        ASSERT_EQ(1u, s.so.jobs().count());
        EXPECT_EQ(501, s.job(0).ownOffset);
        ASSERT_EQ(3u, s.job(0).parts()->count());
        s.lineOf(0, "A")->now = 5;
        // Removing a saved part flags its record and deletes its key but leaves the record in the
        // file, so B is still there as entry 2 and no longer loads with the job.
        s.lineOf(0, "B")->removed = 1;
        EXPECT_EQ(1, save(s, 0));
    }
    EXPECT_EQ((std::pair{10.0f, 5.0f}), quantities(0));
    EXPECT_EQ((std::pair{10.0f, 0.0f}), quantities(1));
    EXPECT_EQ(1, items().at(2).removed);
    EXPECT_EQ(0, items().at(1).removed);
    EXPECT_EQ((Entries{{"00000042 012", 351}, {"00000042 012", 117}}), keys("SOITEM.IDX"));

    {  // Completed.
        Session s;
        s.load(at);
        ASSERT_EQ(2u, s.job(0).parts()->count());
        EXPECT_EQ(nullptr, s.lineOf(0, "B"));
        // Completion releases the 5 allocated for A and takes 5 from stock, 10 to 5. B was
        // released in the save before and must not be posted again.
        EXPECT_EQ(1, save(s, 1));
    }
    EXPECT_EQ((std::pair{5.0f, 0.0f}), quantities(0));
    EXPECT_EQ((std::pair{10.0f, 0.0f}), quantities(1));
    EXPECT_EQ((std::pair{10.0f, 0.0f}), quantities(2));

    {  // Edited after completion: A 6 takes one more.
        Session s;
        s.load(at);
        EXPECT_EQ(1, s.so.statusAsLoaded);
        s.lineOf(0, "A")->now = 6;
        // The SO was loaded as completed, so just the difference of 5 to 6 leaves the stock.
        // Posting the full 6 again would leave a negative amount on hand.
        EXPECT_EQ(1, save(s, 1));
    }
    EXPECT_EQ((std::pair{4.0f, 0.0f}), quantities(0));
    {  // Saved again unchanged: nothing.
        Session s;
        s.load(at);
        EXPECT_EQ(1, save(s, 1));
    }
    EXPECT_EQ((std::pair{4.0f, 0.0f}), quantities(0));
    EXPECT_EQ((std::pair{10.0f, 0.0f}), quantities(1));
}

TEST_F(SOFuncTest, ALineWhoseCodeIsGoneKeepsItsOwnCode) {
    seedCodes({stockCode("A", 10)});
    std::vector<std::unique_ptr<TLineItem>> lines;
    lines.push_back(part("A", 1));
    // ZZ has no stock record. Its line must keep the code and quantity from the item record and
    // not take over anything from A, which is loaded just before it.
    lines.push_back(part("ZZ", 2));
    const int32_t at = newSO(7, std::move(lines));
    Session s;
    s.load(at);
    ASSERT_EQ(2u, s.job(0).parts()->count());
    EXPECT_EQ("A", fieldText(s.line(0, 0).code));
    EXPECT_EQ("ZZ", fieldText(s.line(0, 1).code));
    EXPECT_EQ(2.0f, s.line(0, 1).now);
}

TEST_F(SOFuncTest, SavingReportsStockThatCannotBePosted) {
    std::vector<std::unique_ptr<TLineItem>> lines;
    lines.push_back(part("A", 1));
    newSO(7, std::move(lines));  // COUNT.DAT made here
    // Deleting the file would not do, since a missing COUNT.DAT is simply made anew. A directory
    // of that name cannot be opened as a file, so the posting has to fail and saveJobs must report
    // -1.
    std::filesystem::remove(dir.file("COUNT.DAT"));
    std::filesystem::create_directory(dir.file("COUNT.DAT"));
    Session s;
    s.so.header().soNumber = 8;
    std::vector<std::unique_ptr<TLineItem>> more;
    more.push_back(part("A", 1));
    addJob(s, 0, std::move(more));
    EXPECT_EQ(-1, s.so.saveJobs(s.jobs, s.items));
}

TEST_F(SOFuncTest, AJobLoadsOnlyItsOwnUnitsAndUnitsTakenOffLeaveTheSO) {
    seedCodes({stockCode("TV", 5), stockCode("VCR", 5)});
    // The last two arguments are the SO and the job number. T3 is on another job of the same SO,
    // T4 on another SO with the same code, and V2 on no SO; none of them may turn up on the lines
    // of job 0.
    const auto units =
        seedUnits({unit("TV", "T1", 42, 0), unit("TV", "T2", 42, 0), unit("VCR", "V1", 42, 0),
                   unit("TV", "T3", 42, 1), unit("TV", "T4", 43, 0), unit("VCR", "V2", 0, 0)});
    auto unitAt = [&](int32_t offset) { return recordAt<TSerialStruct>("SERIAL.DAT", offset); };
    int32_t at = 0;
    {
        Session s;
        s.so.header().soNumber = 42;
        at = s.so.writeInfo(s.info, 0);
        s.so.addInfoKey(42, at);
        std::vector<std::unique_ptr<TLineItem>> job0;
        job0.push_back(part("TV", 2, 1));
        job0.push_back(part("VCR", 1, 1));
        addJob(s, 0, std::move(job0));
        std::vector<std::unique_ptr<TLineItem>> job1;
        job1.push_back(part("TV", 1, 1));
        addJob(s, 1, std::move(job1));
        ASSERT_EQ(1, s.so.saveJobs(s.jobs, s.items));
    }
    {
        Session s;
        s.load(at);
        ASSERT_EQ(2u, s.so.jobs().count());
        SortedSerialItems& tvUnits = static_cast<SortedSerialItems&>(*s.lineOf(0, "TV")->serials);
        ASSERT_EQ(2u, tvUnits.count());
        EXPECT_EQ("T1", fieldText((*tvUnits.at(0))->serialNumber));
        EXPECT_EQ("T2", fieldText((*tvUnits.at(1))->serialNumber));
        ASSERT_EQ(1u, s.lineOf(0, "VCR")->serials->count());
        EXPECT_EQ("V1", fieldText((*s.lineOf(0, "VCR")->serials->at(0))->serialNumber));
        ASSERT_EQ(1u, s.lineOf(1, "TV")->serials->count());
        EXPECT_EQ("T3", fieldText((*s.lineOf(1, "TV")->serials->at(0))->serialNumber));

        // T2 taken off its line, the VCR line removed; T1 costs 100, T2 50.
        (*tvUnits.at(0))->cost = 100;
        (*tvUnits.at(1))->cost = 50;
        (*tvUnits.at(1))->deleted = 1;
        s.lineOf(0, "VCR")->removed = 1;
        // A unit taken off and a unit whose whole line is removed both go back to SO 0, while T3
        // on job 1 is left alone. The cost of the TV line counts open units, so it is 100 and not
        // 150.
        ASSERT_EQ(1, save(s, 0));
        EXPECT_EQ(100.0f, s.lineOf(0, "TV")->actualCost);
    }
    EXPECT_EQ(42, unitAt(units[0]).soNumber);
    EXPECT_EQ(0, unitAt(units[1]).soNumber);
    EXPECT_EQ(0, unitAt(units[2]).soNumber);
    EXPECT_EQ(42, unitAt(units[3]).soNumber);
    // Keys are the SO in eight digits, the job in three, then the code. Units that belong to no SO
    // have no entry, so T2 and V1 have gone from the index and V2 was never in it.
    EXPECT_EQ(
        (Entries{
            {"00000042000TV", units[0]}, {"00000042001TV", units[3]}, {"00000043000TV", units[4]}}),
        keys("SERSO.IDX"));
}

TEST_F(SOFuncTest, TheSerialPurgeKeepsOnlyUnitsOfSOsNotOnFile) {
    {
        Session s;
        s.so.addInfoKey(42, 590);
        s.so.addInfoKey(499, 0);  // a sequence placeholder
    }
    SortedSerialItems batch(10, 10);
    batch.insert(new TSerialStruct(unit("A", "1", 0, 0)));
    batch.insert(new TSerialStruct(unit("A", "2", 42, 0)));
    batch.insert(new TSerialStruct(unit("A", "3", 43, 0)));
    batch.insert(new TSerialStruct(unit("A", "4", 499, 0)));
    recordtest::ScriptedUi ui;
    ScopedRecordFileUi scoped(ui);
    SOFunc so(nullptr);
    // The scan takes out of the batch the units whose SO is on file, here unit 2 on SO 42. Unit 1
    // has no SO, 43 has no key, and 499 has a key with offset 0, which counts as not on file, so
    // these three stay.
    EXPECT_EQ(1, so.scanSerials(batch));
    ASSERT_EQ(3u, batch.count());
    EXPECT_EQ("1", fieldText((*batch.at(0))->serialNumber));
    EXPECT_EQ("3", fieldText((*batch.at(1))->serialNumber));
    EXPECT_EQ("4", fieldText((*batch.at(2))->serialNumber));
    EXPECT_EQ((std::vector<std::string>{"Scanning SO's"}), ui.progressTitles);
}

}  // namespace
