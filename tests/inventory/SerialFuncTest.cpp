/*
 * Drives SerialFunc against real files in a data directory of the test's own: units are written
 * with their index entries, a line of unit copies is posted or a stock code is changed, and
 * SERIAL.DAT and its six indexes are read back from disk. Records are 98 bytes and the first is a
 * header, so the first unit lies at offset 98 and its index entries carry that number. Index
 * expectations are ordered lists, which pins the order of equal keys too. updateSerials opens the
 * files it needs; tests that call key or lock functions directly open the indexes first.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <string>
#include <vector>

#include "inventory/SerialFunc.h"
#include "inventory/SerialKeys.h"
#include "storage/IndexEngine.h"
#include "storage/TLineItem.h"
#include "tests/inventory/SerialFixture.h"
#include "tests/support/CountedIndexLocks.h"
#include "tests/support/SharedModeOn.h"

using namespace invtest;

namespace {

using SerialFuncTest = SerialFixture;

// The code takes 15 columns, so TV is followed by 13 blanks, and numbers are zero-filled to eight
// digits. The service order key is built differently: order 77 and job 2 give 00000077 and 002,
// then the code comes last and unpadded. Entries on disk hold these bytes, so a changed width
// would no longer match them.
TEST(SerialKeysTest, KeysAreBuiltByteForByte) {
    // After the code and serial come the stock number, invoice, service order, job and RMA number.
    const TSerialStruct tv = unit("TV", "A100", 7, 1234, 77, 2, 55);
    EXPECT_EQ("A100", serialkeys::serial(tv));
    EXPECT_EQ("TV             A100", serialkeys::codeSerial(tv));
    EXPECT_EQ("00000007", serialkeys::stockNumber(tv));
    EXPECT_EQ("TV             00001234", serialkeys::invoice(tv));
    EXPECT_EQ("TV             00000055", serialkeys::rma(tv));
    EXPECT_EQ("00000077002TV", serialkeys::serviceOrder(tv));
    // A code of the full 15 characters is neither padded nor cut.
    EXPECT_EQ("ABCDEFGHIJKLMNOX", serialkeys::codeSerial("ABCDEFGHIJKLMNO", "X"));
}

// One row of the table below: the numbers the document's unit carries, those its record on file
// carries, and the four flags expected for that pair.
struct Decision {
    const char* name;
    int16_t type;
    int32_t unitInvoice, recordInvoice, unitSO, recordSO;
    // Compared with the record's serial, which is A1 in each row; A2 therefore stands for a serial
    // retyped on the line.
    const char* unitSerial;
    uint8_t removed;
    bool moved, changed, unlink, passOver;
};

// A number that differs from the record's gives moved, as with invoice 7 against 0. Removal gives
// unlink, and so does a changed serial. A return reads equal numbers the other way round: 7
// against 7 is a unit going back to stock, so it is unlinked, while 9 against 7 is both moved and
// unlinked.
TEST(UnitPostingTest, DecisionsFromTheUnitAndTheRecord) {
    const Decision cases[] = {
        {"invoice: added to the line", kInvoice, 7, 0, 0, 0, "A1", 0, true, false, false, false},
        {"invoice: untouched", kInvoice, 7, 7, 0, 0, "A1", 0, false, false, false, false},
        {"invoice: removed", kInvoice, 7, 7, 0, 0, "A1", 1, false, false, true, false},
        {"invoice: serial changed", kInvoice, 7, 7, 0, 0, "A2", 0, false, true, true, false},
        {"return: back to stock", kReturn, 7, 7, 0, 0, "A1", 0, false, false, true, false},
        {"return: onto the return", kReturn, 9, 7, 0, 0, "A1", 0, true, false, true, false},
        {"return: taken off the return", kReturn, 7, 7, 0, 0, "A1", 1, false, false, true, true},
        {"service order: other order", kServiceOrder, 0, 0, 5, 4, "A1", 0, true, false, false,
         false},
        {"service order: same order", kServiceOrder, 0, 0, 5, 5, "A1", 0, false, false, false,
         false},
        {"service order: removed", kServiceOrder, 0, 0, 5, 5, "A1", 1, false, false, true, false},
    };
    for (const Decision& c : cases) {
        SCOPED_TRACE(c.name);
        // The unit has job 2 and the record job 1 in every row, so the row with order 5 on both
        // sides shows that a differing job alone does not count as a move.
        TSerialStruct held = unit("TV", c.unitSerial, 1, c.unitInvoice, c.unitSO, 2);
        // On a unit held by a document line, this flag means taken off the document, not deleted
        // from the file.
        held.deleted = c.removed;
        const TSerialStruct record = unit("TV", "A1", 1, c.recordInvoice, c.recordSO, 1);
        const UnitPosting posting = decideUnitPosting(held, record, c.type);
        EXPECT_EQ(c.moved, posting.moved);
        EXPECT_EQ(c.changed, posting.changed);
        EXPECT_EQ(c.unlink, posting.unlink);
        EXPECT_EQ(c.passOver, posting.passOver);
    }
}

TEST_F(SerialFuncTest, MissingFilesAreCreatedWithTheHeaderRecord) {
    SerialFunc f(nullptr);
    ASSERT_GT(f.openDataFile(FileServices::kReadWrite), 0);
    f.openIndexes();
    f.openRMAIndex();
    f.openSOIndex();
    f.closeSOIndex();
    f.closeRMAIndex();
    f.closeIndexes();
    f.closeDataFile();
    // A new data file is exactly one record long. That header occupies offset 0, which is why no
    // unit has that offset and the placeholder entries can use it.
    std::vector<unsigned char> expected(98, 0);
    expected[2] = 0x80;
    expected[3] = 0x40;
    EXPECT_EQ(expected, fileBytes(dir.file("SERIAL.DAT")));
    for (const char* index :
         {"SERIAL.IDX", "CDSERIAL.IDX", "STOCKNUM.IDX", "SERINV.IDX", "SERRMA.IDX", "SERSO.IDX"}) {
        EXPECT_TRUE(std::filesystem::exists(dir.file(index))) << index;
    }
}

TEST_F(SerialFuncTest, TheFirstUnitReceivedGetsStockNumberOne) {
    auto received = line({unit("TV", "A100")});
    SerialFunc f(nullptr);
    ASSERT_EQ(1, f.updateSerials(*received, kReceiving, 0));
    // The count includes the header record, so one unit makes two records and the unit is at index
    // 1.
    ASSERT_EQ(2u, units().size());
    EXPECT_EQ(1, +units()[1].stockNumber);
    EXPECT_EQ((Entries{{"00000001", 98}}), entries("STOCKNUM.IDX"));
}

// Units received together get consecutive numbers after the last one, in the line's order,
// each with its three keys and no document entry; the memory-only bytes are written as 0.
TEST_F(SerialFuncTest, ReceivingNumbersUnitsAfterTheLastAndKeysThem) {
    // The highest number on file becomes 41 although no unit has it, so numbering must go on from
    // the index entry rather than from the records.
    placeholder(41);
    std::vector<TSerialStruct> received = {unit("TV", "C3"), unit("TV", "A1"), unit("TV", "B2")};
    // C3 gets one value that must not reach the disk and one that must. It sorts last, so both are
    // looked for in the third unit written.
    received[0].loadedOffset = 4321;
    received[0].poNumber = 9;
    auto collection = line(received);
    (*collection->at(0))->setLoadedSerial("OLD");
    SerialFunc f(nullptr);
    ASSERT_EQ(1, f.updateSerials(*collection, kReceiving, 0));

    const std::vector<TSerialStruct> file = units();
    ASSERT_EQ(4u, file.size());
    // The line is sorted by serial, so A1, B2 and C3 get 42, 43 and 44 at offsets 98, 196 and 294,
    // whatever order they were inserted in.
    EXPECT_EQ("A1", fieldText(file[1].serialNumber));
    EXPECT_EQ(42, +file[1].stockNumber);
    EXPECT_EQ(43, +file[2].stockNumber);
    EXPECT_EQ(44, +file[3].stockNumber);
    EXPECT_EQ(9, +file[3].poNumber);
    const std::vector<unsigned char> bytes = fileBytes(dir.file("SERIAL.DAT"));
    for (int record = 1; record <= 3; ++record) {
        // Byte 93 is left out because it holds the deleted flag, which is a stored field.
        for (int i : {89, 90, 91, 92, 94, 95, 96, 97}) EXPECT_EQ(0, bytes[98 * record + i]) << i;
    }
    EXPECT_EQ((Entries{{"00000041", 0}, {"00000042", 98}, {"00000043", 196}, {"00000044", 294}}),
              entries("STOCKNUM.IDX"));
    EXPECT_EQ(
        (Entries{
            {"TV             A1", 98}, {"TV             B2", 196}, {"TV             C3", 294}}),
        entries("CDSERIAL.IDX"));
    EXPECT_EQ((Entries{{"A1", 98}, {"B2", 196}, {"C3", 294}}), entries("SERIAL.IDX"));
    EXPECT_TRUE(entries("SERINV.IDX").empty());
}

// An edited invoice: A1 changed to A2 on the line, B1 removed, C1 untouched.
TEST_F(SerialFuncTest, AnEditedInvoiceSendsBackRemovedAndChangedUnitsAndLinksTheNewOne) {
    // The record of A2 is in stock under stock number 4, at offset 392. It is the one the edited
    // line must end up linked to.
    const auto at = seed({unit("TV", "A1", 1, 500), unit("TV", "B1", 2, 500),
                          unit("TV", "C1", 3, 500), unit("TV", "A2", 4)});
    // The first unit still carries stock number 1, which belongs to A1. Its loaded serial, set
    // below, names the unit the line held before the edit, so the posting can release A1 and link
    // A2.
    std::vector<TSerialStruct> held = {unit("TV", "A2", 1, 500), unit("TV", "B1", 2, 500),
                                       unit("TV", "C1", 3, 500)};
    held[1].deleted = 1;
    auto collection = line(held);
    (*collection->at(0))->setLoadedSerial("A1");
    SerialFunc f(nullptr);
    ASSERT_EQ(1, f.updateSerials(*collection, kInvoice, 0));

    EXPECT_EQ(0, +unitAt(at[0]).invoiceNumber);
    EXPECT_EQ(0, +unitAt(at[1]).invoiceNumber);
    EXPECT_EQ(500, +unitAt(at[2]).invoiceNumber);
    EXPECT_EQ(500, +unitAt(at[3]).invoiceNumber);
    // The removal flag belongs to the line's copy; the record itself stays live and is back in
    // stock.
    EXPECT_EQ(0, +unitAt(at[1]).deleted);
    // Equal keys list the later entry first: offset 392 was linked by this posting, 294 when the
    // file was seeded.
    EXPECT_EQ((Entries{{"TV             00000500", at[3]}, {"TV             00000500", at[2]}}),
              entries("SERINV.IDX"));
}

// A unit that carries the invoice it was on goes back to stock; one that carries the return's
// number is linked to it; one taken off the return stays on its original invoice.
TEST_F(SerialFuncTest, AReturnPutsUnitsBackOrLinksThemToTheReturn) {
    const auto at =
        seed({unit("TV", "R1", 1, 100), unit("TV", "R2", 2, 100), unit("TV", "R3", 3, 100)});
    // All three records name invoice 100. R1 carries 100 as well and is released, R2 carries 200
    // and moves there, and R3 is marked as removed and must be passed over.
    std::vector<TSerialStruct> returned = {unit("TV", "R1", 1, 100), unit("TV", "R2", 2, 200),
                                           unit("TV", "R3", 3, 100)};
    returned[2].deleted = 1;
    auto collection = line(returned);
    SerialFunc f(nullptr);
    ASSERT_EQ(1, f.updateSerials(*collection, kReturn, 0));

    EXPECT_EQ(0, +unitAt(at[0]).invoiceNumber);
    EXPECT_EQ(200, +unitAt(at[1]).invoiceNumber);
    EXPECT_EQ(100, +unitAt(at[2]).invoiceNumber);
    // Just one entry is left under 100, that of R3; the old entries of R1 and R2 have to go along
    // with the number in their records.
    EXPECT_EQ((Entries{{"TV             00000100", at[2]}, {"TV             00000200", at[1]}}),
              entries("SERINV.IDX"));
}

// A record still naming another invoice loses that entry when the unit moves.
TEST_F(SerialFuncTest, AMovedUnitLosesItsOldInvoiceEntry) {
    const auto at = seed({unit("TV", "M1", 1, 300)});
    auto collection = line({unit("TV", "M1", 1, 400)});
    SerialFunc f(nullptr);
    ASSERT_EQ(1, f.updateSerials(*collection, kInvoice, 0));
    EXPECT_EQ(400, +unitAt(at[0]).invoiceNumber);
    // The old key has to be built from the record's 300, since the line's unit knows only 400.
    // Otherwise the index would list the unit under both invoices.
    EXPECT_EQ((Entries{{"TV             00000400", at[0]}}), entries("SERINV.IDX"));
}

TEST_F(SerialFuncTest, ServiceOrdersLinkByOrderNumberAlone) {
    const auto at =
        seed({unit("TV", "S1", 1, 0, 77, 1), unit("TV", "S2", 2), unit("TV", "S3", 3, 0, 77, 1)});
    // S1 has the order it is already on but another job, S2 is new to order 78, and S3 is taken
    // off below.
    std::vector<TSerialStruct> held = {unit("TV", "S1", 1, 0, 77, 2), unit("TV", "S2", 2, 0, 78, 3),
                                       unit("TV", "S3", 3, 0, 77, 1)};
    held[2].deleted = 1;
    auto collection = line(held);
    SerialFunc f(nullptr);
    ASSERT_EQ(1, f.updateSerials(*collection, kServiceOrder, 0));

    // The order number matches, so the record is left alone and keeps job 1 although the line says
    // 2. The key in SERSO.IDX stays in step with it.
    EXPECT_EQ(1, +unitAt(at[0]).soJob);
    EXPECT_EQ(78, +unitAt(at[1]).soNumber);
    EXPECT_EQ(3, +unitAt(at[1]).soJob);
    EXPECT_EQ(0, +unitAt(at[2]).soNumber);
    // The job is cleared with the order number; both are parts of one key.
    EXPECT_EQ(0, +unitAt(at[2]).soJob);
    EXPECT_EQ((Entries{{"00000077001TV", at[0]}, {"00000078003TV", at[1]}}), entries("SERSO.IDX"));
}

TEST_F(SerialFuncTest, RmaPostingLinksFlaggedUnitsAndUnlinksTheOthers) {
    const auto at = seed({unit("TV", "Q1", 1), unit("TV", "Q2", 2, 0, 0, 0, 9)});
    // Neither copy carries an RMA number. Whether a unit is linked follows from its onRMA flag,
    // and the number comes from the last argument of updateSerials.
    std::vector<TSerialStruct> held = {unit("TV", "Q1", 1), unit("TV", "Q2", 2)};
    held[0].onRMA = 1;
    auto collection = line(held);
    SerialFunc f(nullptr);
    ASSERT_EQ(1, f.updateSerials(*collection, kRMA, 9));
    EXPECT_EQ(9, +unitAt(at[0]).rmaNumber);
    // The flag steers the posting and is 0 in the record; the link is the RMA number alone.
    EXPECT_EQ(0, +unitAt(at[0]).onRMA);
    EXPECT_EQ(0, +unitAt(at[1]).rmaNumber);
    EXPECT_EQ((Entries{{"TV             00000009", at[0]}}), entries("SERRMA.IDX"));
}

// Two lines sell one code and serial that two units in stock carry, their units locked ahead
// of the posting: the second line takes the unit the first left in stock.
TEST_F(SerialFuncTest, TwoLinesOfOneSerialTakeTwoUnitsInStock) {
    const auto at = seed({unit("TV", "D1", 1), unit("TV", "D1", 2)});
    SortedLineItems lines(10, 10, 150);
    // Each line has its own copy with stock number 0, so code and serial are all there is to find
    // the unit by, and they fit both records.
    for (int n = 0; n < 2; ++n) {
        auto* sold = new TLineItem;
        sold->serialized = 1;
        sold->serials = line({unit("TV", "D1", 0, 600)});
        (*sold->serials->at(0))->setLoadedSerial("D1");
        lines.atInsert(sold, lines.count());
    }
    SerialFunc f(nullptr);
    // The locks are taken for all lines at once and kept by this object, so the same SerialFunc
    // must do the postings before releaseUnits ends the hold.
    ASSERT_EQ(1, f.lockPostedUnits(lines, kInvoice));
    for (uint16_t n = 0; n < lines.count(); ++n)
        ASSERT_EQ(1, f.updateSerials(*(*lines.at(n))->serials, kInvoice, 0));
    f.releaseUnits();
    EXPECT_EQ(600, +unitAt(at[0]).invoiceNumber);
    EXPECT_EQ(600, +unitAt(at[1]).invoiceNumber);
    EXPECT_EQ((Entries{{"TV             00000600", at[0]}, {"TV             00000600", at[1]}}),
              entries("SERINV.IDX"));
}

// Between two workstations, the units of a document are looked up under one index lock, as
// many for three units as for one.
TEST_F(SerialFuncTest, TheUnitsOfADocumentAreLookedUpUnderOneLock) {
    SharedModeOn shared;
    seed({unit("TV", "L1", 1), unit("TV", "L2", 2), unit("TV", "L3", 3), unit("TV", "L4", 4)});
    const auto locksOf = [&](const std::vector<TSerialStruct>& units) {
        SortedLineItems lines(10, 10, 150);
        auto* sold = new TLineItem;
        sold->serialized = 1;
        sold->serials = line(units);
        for (uint16_t u = 0; u < sold->serials->count(); ++u)
            (*sold->serials->at(u))->setLoadedSerial((*sold->serials->at(u))->serialNumber);
        lines.atInsert(sold, 0);
        SerialFunc f(nullptr);
        // The files are opened before counting starts, which keeps any locks taken by opening out
        // of the result.
        f.openDataFile(FileServices::kReadWrite);
        f.openIndexes();
        int taken = 0;
        {
            // The counter lives for this block alone, so the release further down is not counted
            // either.
            const CountedIndexLocks counted;
            EXPECT_EQ(1, f.lockPostedUnits(lines, kInvoice));
            taken = counted.taken();
        }
        f.releaseUnits();
        return taken;
    };
    // The units are locked and released but never posted, so the first call leaves all four in
    // stock for the second.
    const int one = locksOf({unit("TV", "L1", 0, 700)});
    const int three =
        locksOf({unit("TV", "L2", 0, 700), unit("TV", "L3", 0, 700), unit("TV", "L4", 0, 700)});
    EXPECT_EQ(1, one);
    EXPECT_EQ(one, three);
}

// Nothing is written for a unit whose record is not on file, for any document type.
TEST_F(SerialFuncTest, AUnitWithoutARecordIsPassedOver) {
    seed({unit("TV", "K1", 1, 0, 0, 0)});
    const std::vector<unsigned char> before = fileBytes(dir.file("SERIAL.DAT"));
    for (int16_t type : {kInvoice, kReturn, kRMA, kServiceOrder}) {
        SCOPED_TRACE(type);
        // The ghost has an invoice, a service order and, below, the RMA flag, so each of the four
        // types has a link it would write if a record were found.
        TSerialStruct ghost = unit("TV", "NOPE", 0, 5, 5, 1);
        ghost.onRMA = 1;
        auto collection = line({ghost});
        SerialFunc f(nullptr);
        // A missing record is not a failure: the result is still 1.
        ASSERT_EQ(1, f.updateSerials(*collection, type, 5));
        EXPECT_EQ(before, fileBytes(dir.file("SERIAL.DAT")));
        EXPECT_TRUE(entries("SERINV.IDX").empty());
        EXPECT_TRUE(entries("SERSO.IDX").empty());
        EXPECT_TRUE(entries("SERRMA.IDX").empty());
    }
}

// A file that cannot grow (a full disk): the units are not appended and get no keys.
TEST_F(SerialFuncTest, AFailedAppendAddsNoKeys) {
    seed({unit("TV", "A1", 1)});
    const std::vector<unsigned char> before = fileBytes(dir.file("SERIAL.DAT"));
    const Entries numbers = entries("STOCKNUM.IDX");
    auto received = line({unit("TV", "B1"), unit("TV", "B2")});
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // Writing past the size limit raises SIGXFSZ, which by default ends the process. Ignored, it
    // lets the write fail with an error that SerialFunc can handle.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    // With the soft limit at the current size, 196 bytes for the header and one unit, the file
    // cannot take another record. The hard limit is untouched, so the old value can be restored.
    limit.rlim_cur = before.size();
    ::setrlimit(RLIMIT_FSIZE, &limit);
    SerialFunc f(nullptr);
    // The result is kept and checked later, because the limit covers the whole process and has to
    // be lifted before anything else writes.
    const int16_t result = f.updateSerials(*received, kReceiving, 0);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(1, result);
    EXPECT_EQ(before, fileBytes(dir.file("SERIAL.DAT")));
    // A number entered for a unit that was not stored would point past the end of the file and
    // push up the next number.
    EXPECT_EQ(numbers, entries("STOCKNUM.IDX"));
    EXPECT_EQ(1u, entries("SERIAL.IDX").size());
    EXPECT_EQ(1u, entries("CDSERIAL.IDX").size());
}

TEST_F(SerialFuncTest, UpdateSerialsFailsWhenTheFileCannotBeOpened) {
    // A directory under the file's name cannot be opened for writing, whatever rights the test
    // runs with.
    std::filesystem::create_directory(dir.file("SERIAL.DAT"));
    auto collection = line({unit("TV", "A1")});
    SerialFunc f(nullptr);
    EXPECT_EQ(-1, f.updateSerials(*collection, kReceiving, 0));
    // The user is asked once whether to try again before the call gives up with -1.
    EXPECT_EQ(1, ui.retryQuestions);
}

// Renaming A to B moves all of A's units with every entry; AB and D stay. M to C moves units
// to a code that sorts before the old one.
TEST_F(SerialFuncTest, RenamingACodeMovesEveryUnitAndItsEntries) {
    const auto at =
        seed({unit("A", "1", 1, 10), unit("A", "2", 2, 0, 20, 1), unit("A", "3", 3, 0, 0, 0, 30),
              unit("AB", "1", 4, 11), unit("D", "1", 5), unit("M", "1", 6, 12), unit("M", "2", 7)});
    SerialFunc f(nullptr);
    // These keys move to a later place in the index, those of M to C to an earlier one. In both
    // directions each unit must be moved once. AB begins with A too, but the padded code keeps its
    // keys apart.
    ASSERT_EQ(1, f.changeStockCode("A", "B"));
    ASSERT_EQ(1, f.changeStockCode("M", "C"));

    EXPECT_EQ("B", fieldText(unitAt(at[0]).stockCode));
    EXPECT_EQ("AB", fieldText(unitAt(at[3]).stockCode));
    EXPECT_EQ("C", fieldText(unitAt(at[6]).stockCode));
    EXPECT_EQ((Entries{{"AB             1", at[3]},
                       {"B              1", at[0]},
                       {"B              2", at[1]},
                       {"B              3", at[2]},
                       {"C              1", at[5]},
                       {"C              2", at[6]},
                       {"D              1", at[4]}}),
              entries("CDSERIAL.IDX"));
    EXPECT_EQ((Entries{{"AB             00000011", at[3]},
                       {"B              00000010", at[0]},
                       {"C              00000012", at[5]}}),
              entries("SERINV.IDX"));
    // Here the code ends the key, so this entry cannot be found by a search for the code at the
    // start.
    EXPECT_EQ((Entries{{"00000020001B", at[1]}}), entries("SERSO.IDX"));
    EXPECT_EQ((Entries{{"B              00000030", at[2]}}), entries("SERRMA.IDX"));
    // Serial and stock number keys do not contain the code, so a rename leaves their count at
    // seven.
    EXPECT_EQ(7u, entries("SERIAL.IDX").size());
    EXPECT_EQ(7u, entries("STOCKNUM.IDX").size());
}

TEST_F(SerialFuncTest, DeletingACodeMarksItsUnitsDeletedAndLeavesNoEntry) {
    const auto at = seed({unit("A", "1", 1, 10), unit("A", "2", 2, 0, 20, 1),
                          unit("A", "3", 3, 0, 0, 0, 30), unit("AB", "1", 4)});
    SerialFunc f(nullptr);
    ASSERT_EQ(1, f.changeStockCode("A", ""));
    // The records stay where they are with the flag set, so the offsets from seeding are still
    // valid.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(1, +unitAt(at[i]).deleted) << i;
    EXPECT_EQ(0, +unitAt(at[3]).deleted);
    EXPECT_EQ((Entries{{"AB             1", at[3]}}), entries("CDSERIAL.IDX"));
    EXPECT_EQ((Entries{{"1", at[3]}}), entries("SERIAL.IDX"));
    EXPECT_EQ((Entries{{"00000004", at[3]}}), entries("STOCKNUM.IDX"));
    EXPECT_TRUE(entries("SERINV.IDX").empty());
    EXPECT_TRUE(entries("SERSO.IDX").empty());
    EXPECT_TRUE(entries("SERRMA.IDX").empty());
}

TEST_F(SerialFuncTest, DeleteKeysTriesAllThreeIndexes) {
    const auto at = seed({unit("TV", "A1", 1)});
    SerialFunc f(nullptr);
    f.openIndexes();
    // The serial entry is removed beforehand through a separate descriptor, closed again before
    // deleteKeys runs, so the first of its three deletions finds nothing.
    IndexDescriptor d{};
    indexOpen(dir.file("SERIAL.IDX"), d, 1);
    IndexEntry e{};
    setIndexKey(e, "A1");
    e.recordOffset = at[0];
    ASSERT_EQ(1, indexDelete(e, d));
    indexClose(d);
    // One missing entry makes the result -1, but it must not stop the other two deletions;
    // leftover entries would point at a unit no longer listed by serial.
    EXPECT_EQ(-1, f.deleteKeys("TV", "A1", 1, at[0]));
    f.closeIndexes();
    EXPECT_TRUE(entries("CDSERIAL.IDX").empty());
    EXPECT_TRUE(entries("STOCKNUM.IDX").empty());
}

}  // namespace
