// Serial units of a document line: ranges, and the processing dialog played on the script
// display over fixture units.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "inventory/SerialEntry.h"
#include "inventory/SerialFunc.h"
#include "services/RecordFileUiImpl.h"
#include "storage/FileServices.h"
#include "tests/inventory/InventoryTestSupport.h"
#include "tests/inventory/SerialFixture.h"
#include "tests/support/ScriptedProgram.h"

using namespace invtest;

namespace {

// Runs each pair through the check and, where it is accepted, generates the serial numbers from
// the range that the check filled in.
TEST(SerialRangeTest, ChecksAndGeneratesRanges) {
    struct Case {
        const char* beginning;
        const char* ending;
        RangeCheck check;
        std::vector<std::string> serials;  // all of them, or the first and the last
        std::size_t count;
    };
    // Lengths may differ when both are all digits, as with 99 to 105, but not for AB12 and AB9.
    // Letters before the number match without regard to case, and the beginning's spelling is
    // used. The part from the first difference on must be digits, which X1-5 and X2-5 fail.
    // Numbers may go beyond 32 bits, and at most 32767 serials are allowed. A question mark asks
    // for a pick, and an ending without a beginning is a case of its own.
    const Case cases[] = {
        {"A0098", "A0102", RangeCheck::accepted, {"A0098", "A0099", "A0100", "A0101", "A0102"}, 5},
        {"99", "105", RangeCheck::accepted, {"99", "100", "101", "102", "103", "104", "105"}, 7},
        {"19", "105", RangeCheck::accepted, {"19", "105"}, 87},
        {"AB12", "AB9", RangeCheck::lengths, {}, 0},
        {"A1B", "A2C", RangeCheck::numeric, {}, 0},
        {"X50", "X40", RangeCheck::reversed, {}, 0},
        {"ab10", "AB12", RangeCheck::accepted, {"ab10", "ab11", "ab12"}, 3},
        {"X1-5", "X2-5", RangeCheck::numeric, {}, 0},
        {"12/", "", RangeCheck::numeric, {}, 0},
        {"A12B", "", RangeCheck::numeric, {}, 0},
        {"S7", "", RangeCheck::accepted, {"S7"}, 1},
        {"12345678901",
         "12345678903",
         RangeCheck::accepted,
         {"12345678901", "12345678902", "12345678903"},
         3},
        {"1", "40000", RangeCheck::tooMany, {}, 0},
        {"1", "32767", RangeCheck::accepted, {"1", "32767"}, 32767},
        {"ABC?", "", RangeCheck::pick, {}, 0},
        {"", "5", RangeCheck::emptyBeginning, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.beginning) + " " + c.ending);
        std::string ending = c.ending;
        SerialRange range;
        ASSERT_EQ(c.check, checkSerialRange(c.beginning, ending, range));
        // A refused range is not generated from; for those cases the check result is all there is
        // to test.
        if (c.check != RangeCheck::accepted) continue;
        const std::vector<std::string> serials = generateSerialRange(range);
        ASSERT_EQ(c.count, serials.size());
        // Equal sizes mean the case lists every serial number. Otherwise it holds the first and
        // the last only, as 19 to 105 does for its 87 numbers (105 - 19 + 1).
        if (c.serials.size() == serials.size()) {
            EXPECT_EQ(c.serials, serials);
        } else {
            EXPECT_EQ(c.serials.front(), serials.front());
            EXPECT_EQ(c.serials.back(), serials.back());
        }
    }
}

TEST(SerialRangeTest, CountsOpenUnitsAndTotalsEveryCost) {
    SortedSerialItems units(4, 4);
    EXPECT_EQ(0.0f, SerialFunc::serialCostTotal(units));
    TSerialStruct a = unit("TV", "A1");
    a.cost = 10;
    TSerialStruct b = unit("TV", "A2");
    b.cost = 5;
    b.deleted = 1;
    units.insert(new TSerialStruct(a));
    units.insert(new TSerialStruct(b));
    // The deleted unit is left out of the count but not out of the total: one open unit, yet 10 +
    // 5 = 15.
    EXPECT_EQ(1, SerialFunc::countOpenSerials(units));
    EXPECT_EQ(15.0f, SerialFunc::serialCostTotal(units));
}

// The units of the line live in the fixture, not in the dialog. A test can fill them beforehand,
// play one or more dialogs over them and then look at what is left.
class SerialEntryTest : public ScriptedProgramTest {
  protected:
    SerialEntryTest() : units(50, 50) {}

    // Runs the dialog in the mode over units while the script plays.
    void process(std::vector<std::string> script, int mode, int32_t originalInvoice = 0) {
        // The script must be running before the dialog opens. Mode 1 is receiving, 2 a sale and 3
        // a return, and only the return tests pass an original invoice. The result is 1 however
        // the dialog is left, by button 94 or by button 2.
        start(std::move(script));
        SerialFunc f(nullptr);
        f.originalInvoice = originalInvoice;
        EXPECT_EQ(1, f.serialProcessing(nullptr, "TV", units, mode));
        EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    }
    // The serial numbers in the order the line keeps them, with a star before each unit that is
    // marked deleted but still held.
    std::vector<std::string> serials() const {
        std::vector<std::string> all;
        for (uint16_t i = 0; i < units.count(); ++i) {
            const TSerialStruct* u = *units.at(i);
            all.push_back((u->deleted ? "*" : "") + std::string(fieldText(u->serialNumber)));
        }
        return all;
    }

    RecordFileUiImpl questions;
    ScopedRecordFileUi installQuestions{questions};
    SortedSerialItems units;
};

// Receiving: a search, a refused range shown again as typed, then the range; a duplicate is
// dropped with its message, and Cancel keeps what was entered.
TEST_F(SerialEntryTest, ReceivingEntersNewSerialNumbers) {
    // Button 91 opens the range dialog 1021, which comes back after each refusal with the texts as
    // typed. After the accepted range the list in 1023 stands on the last number entered, A0102.
    process({"expect dialog 1023",
             "click 91",
             "expect dialog 1021",
             "set 101 A?",
             "click 1",
             "expect message Serial number searches are not available during receiving.",
             "answer OK",
             "expect dialog 1021",
             "set 101 A0102",
             "set 102 A0098",
             "click 1",
             "expect message The Serial Numbers entered are reversed.",
             "answer OK",
             "expect dialog 1021",
             "expect text 101 A0102",
             "expect text 102 A0098",
             "set 101 A0098",
             "set 102 A0102",
             "click 1",
             "expect dialog 1023",
             "expect text 101 A0102",
             "click 91",
             "expect dialog 1021",
             "set 101 A0100",
             "set 102 ",
             "click 1",
             "expect message Serial number A0100 has already been entered.",
             "answer OK",
             "expect dialog 1023",
             "click 2"},
            1);
    // The second A0100 was dropped, and leaving by button 2 removed none of the five.
    EXPECT_EQ((std::vector<std::string>{"A0098", "A0099", "A0100", "A0101", "A0102"}), serials());
}

TEST_F(SerialEntryTest, ARangeRefusalsShowTheirMessages) {
    // One dialog goes through the refusals for length, digits and count in turn. An empty
    // beginning brings 1021 back without a message, and button 2 then returns to 1023 with nothing
    // entered.
    process({"expect dialog 1023",
             "click 91",
             "expect dialog 1021",
             "set 101 AB12",
             "set 102 AB9",
             "click 1",
             "expect message Beginning and Ending strings must be the same length.",
             "answer OK",
             "expect dialog 1021",
             "set 101 A1B",
             "set 102 A2C",
             "click 1",
             "expect message Differing portion of serial numbers must be numeric only.",
             "answer OK",
             "expect dialog 1021",
             "set 101 1",
             "set 102 40000",
             "click 1",
             "expect message A range may hold at most 32767 serial numbers.",
             "answer OK",
             "expect dialog 1021",
             "set 101 ",
             "click 1",
             "expect dialog 1021",
             "click 2",
             "expect dialog 1023",
             "click 94"},
            1);
    EXPECT_TRUE(serials().empty());
}

// A sale of ten serial numbers of which three are sold: three messages, seven units.
TEST_F(SerialEntryTest, ASaleTakesOnlyUnitsInStock) {
    std::vector<TSerialStruct> records;
    // Every third unit, S103, S106 and S109, is on invoice 500. The rest have no invoice and are
    // in stock.
    for (int n = 1; n <= 10; ++n) {
        const std::string serial = "S" + std::to_string(100 + n);
        records.push_back(unit("TV", serial.c_str(), n, n % 3 == 0 ? 500 : 0));
    }
    writeUnits(records);
    std::vector<std::string> script = {"expect dialog 1023", "click 91",     "expect dialog 1021",
                                       "set 101 S101",       "set 102 S110", "click 1"};
    // The messages must come in serial order, one for each sold unit, and the units between them
    // are still taken.
    for (const char* sold : {"S103", "S106", "S109"}) {
        script.push_back(std::string("expect message Serial number ") + sold +
                         " is not in stock and will not be inserted into invoice.");
        script.push_back("answer OK");
    }
    script.insert(script.end(), {"expect dialog 1023", "click 94"});
    process(script, 2);
    EXPECT_EQ((std::vector<std::string>{"S101", "S102", "S104", "S105", "S107", "S108", "S110"}),
              serials());
    // S102 is second on the line, and its stock number 2 can only have come from the file, since
    // the script entered nothing but serial numbers.
    EXPECT_EQ(2, (*units.at(1))->stockNumber);  // a copy of the record
}

// TV S1 twice, one sold on invoice 5 and one in stock (in either order on file). Typed or
// picked, the line takes the one in stock, and invoice 6 links it, not the sold one. A serial
// changed on a loaded line takes the unit of the new serial that is in stock, too.
TEST_F(SerialEntryTest, ASerialNumberTwiceSellsTheUnitInStock) {
    // The two ways to choose the unit: typing the serial number, or typing a question mark and
    // picking from the list in dialog 1119.
    const std::vector<std::vector<std::string>> choices = {
        {"set 101 S1", "click 1"},
        {"set 101 ?", "click 1", "expect dialog 1119", "select 101 S1", "click 1"}};
    // Removes the data file together with all its indexes and empties the line, so each variant
    // starts at offset 98 again. An index left behind would point into records that no longer
    // exist.
    const auto fresh = [this] {
        for (const char* name : {"SERIAL.DAT", "SERIAL.IDX", "CDSERIAL.IDX", "STOCKNUM.IDX",
                                 "SERINV.IDX", "SERSO.IDX", "SERRMA.IDX"})
            std::remove(dir.file(name).c_str());
        units.freeAll();
    };
    for (bool soldFirst : {true, false}) {
        for (const std::vector<std::string>& choice : choices) {
            SCOPED_TRACE(choice.front() + (soldFirst ? ", sold first" : ", sold second"));
            fresh();
            // The offsets come back in the order written. With the sold unit first, sold is the
            // first offset, inStock the second and the stock number to expect is 2; the other way
            // round it is 1.
            const std::vector<int32_t> at = writeUnits(
                {unit("TV", "S1", 1, soldFirst ? 5 : 0), unit("TV", "S1", 2, soldFirst ? 0 : 5)});
            const int32_t sold = at[soldFirst ? 0 : 1], inStock = at[soldFirst ? 1 : 0];
            const std::string stockNumber = soldFirst ? "2" : "1";
            std::vector<std::string> script = {"expect dialog 1023", "click 91",
                                               "expect dialog 1021"};
            script.insert(script.end(), choice.begin(), choice.end());
            // The serial number is the same for both units, so the stock number on the list line
            // is what shows which one was taken.
            script.insert(script.end(),
                          {"expect dialog 1023", "expect text 101  S1            " + stockNumber,
                           "click 94"});
            process(script, 2);
            ASSERT_EQ(1, units.count());
            (*units.at(0))->invoiceNumber = 6;
            // The dialog only changes the line. The invoice number set on the unit above reaches
            // the record and the invoice index through this call.
            ASSERT_EQ(1, SerialFunc(nullptr).updateSerials(units, 2, 0));
            const std::vector<TSerialStruct> records =
                readRecords<TSerialStruct>(dir.file("SERIAL.DAT"));
            // The offset divided by the record size of 98 gives the element: 98 is element 1 and
            // 196 is element 2.
            EXPECT_EQ(5, records.at(std::size_t(sold / 98)).invoiceNumber);
            EXPECT_EQ(6, records.at(std::size_t(inStock / 98)).invoiceNumber);
            // The sold unit keeps its entry under invoice 5, and the new entry under invoice 6
            // points at the one in stock.
            Entries linked = {{"TV             00000005", sold},
                              {"TV             00000006", inStock}};
            EXPECT_EQ(linked, indexEntries(dir.file("SERINV.IDX")));
        }
    }
    // Both in stock: the line and the invoice take the unit picked by its stock number.
    for (int picked : {1, 2}) {
        SCOPED_TRACE("picked " + std::to_string(picked));
        fresh();
        const std::vector<int32_t> at = writeUnits({unit("TV", "S1", 1), unit("TV", "S1", 2)});
        // Both list lines begin with S1, so the selection text runs on through the blanks to the
        // stock number, which alone tells them apart.
        process(
            {"expect dialog 1023", "click 91", "expect dialog 1021", "set 101 ?", "click 1",
             "expect dialog 1119", "select 101 S1" + std::string(17, ' ') + std::to_string(picked),
             "click 1", "expect dialog 1023", "click 94"},
            2);
        ASSERT_EQ(1, units.count());
        (*units.at(0))->invoiceNumber = 6;
        ASSERT_EQ(1, SerialFunc(nullptr).updateSerials(units, 2, 0));
        // Only the picked unit may have an entry; the other S1 has no invoice and so no key.
        EXPECT_EQ((Entries{{"TV             00000006", at[std::size_t(picked - 1)]}}),
                  indexEntries(dir.file("SERINV.IDX")));
    }
    // S1 changed to S2 on the line, one S2 being sold elsewhere: the invoice takes the S2 in
    // stock, whether the unit was entered on the line or loaded with the invoice.
    for (bool loaded : {false, true}) {
        for (bool soldFirst : {true, false}) {
            SCOPED_TRACE(std::string(loaded ? "loaded" : "entered") +
                         (soldFirst ? ", S2 sold first" : ", S2 sold second"));
            fresh();
            // S1 is already on invoice 6 when the line is a loaded one, and in stock when it is
            // entered here. Of the two S2 units, one is on invoice 7 and the other is free.
            const std::vector<int32_t> at = writeUnits({unit("TV", "S1", 1, loaded ? 6 : 0),
                                                        unit("TV", "S2", 2, soldFirst ? 7 : 0),
                                                        unit("TV", "S2", 3, soldFirst ? 0 : 7)});
            if (loaded) {
                auto* held =
                    new TSerialStruct(readRecords<TSerialStruct>(dir.file("SERIAL.DAT")).at(1));
                // The loaded serial and offset record where the unit came from. They are set
                // before the serial number is changed, so that updateSerials can tell the old unit
                // from the new one.
                held->setLoadedSerial("S1");
                held->loadedOffset = at[0];
                setFieldText(held->serialNumber, "S2");
                units.insert(held);
            } else {
                // Enters S1 and then changes it to S2 through the edit dialog 1022. The list must
                // at once show the stock number of the free S2, 3 when the sold one comes first on
                // file and 2 otherwise.
                process({"expect dialog 1023", "click 91", "expect dialog 1021", "set 101 S1",
                         "click 1", "expect dialog 1023", "click 90", "expect dialog 1022",
                         "set 101 S2", "click 1", "expect dialog 1023",
                         "expect text 101  S2            " + std::string(soldFirst ? "3" : "2"),
                         "click 94"},
                        2);
                (*units.at(0))->invoiceNumber = 6;
            }
            ASSERT_EQ(1, SerialFunc(nullptr).updateSerials(units, 2, 0));
            const std::vector<TSerialStruct> records =
                readRecords<TSerialStruct>(dir.file("SERIAL.DAT"));
            // S1 ends without an invoice either way. When loaded, its link to invoice 6 is
            // released; when only entered, it was never written.
            EXPECT_EQ(0, records.at(1).invoiceNumber);
            // The S2 on invoice 7 must keep it, and the free one gets 6, whichever of them comes
            // first on file.
            EXPECT_EQ(soldFirst ? 7 : 6, records.at(2).invoiceNumber);
            EXPECT_EQ(soldFirst ? 6 : 7, records.at(3).invoiceNumber);
        }
    }
}

// A return takes only units sold on the invoice returned against; Delete only stars, restores.
TEST_F(SerialEntryTest, AReturnTakesUnitsOfTheOriginalInvoice) {
    writeUnits({unit("TV", "R1", 1, 77), unit("TV", "R2", 2, 78)});
    // The range takes R1, sold on invoice 77, and refuses R2, sold on 78. The search for R? then
    // adds nothing and gives no message, since R1 is already on the line and R2 belongs to another
    // invoice.
    process(
        {"expect dialog 1023", "click 91", "expect dialog 1021", "set 101 R1", "set 102 R2",
         "click 1",
         "expect message Serial number R2 is not no the original invoice and will not be "
         "inserted.",
         "answer OK", "expect dialog 1023", "click 91", "expect dialog 1021", "set 101 R?",
         "click 1", "expect dialog 1023", "click 92", "expect message Confirm deletion of Item: R1",
         "answer OK", "expect dialog 1023", "expect text 101 *R1"},
        3, 77);
    EXPECT_EQ((std::vector<std::string>{"*R1"}), serials());
    // A second dialog over the same units: Delete on a starred unit takes the star off again and
    // asks for no confirmation.
    process({"expect dialog 1023", "key Delete 101", "expect text 101  R1", "click 94"}, 3, 77);
    EXPECT_EQ((std::vector<std::string>{"R1"}), serials());
}

// "ABC?" lists the units of the code in stock and not on the line, whatever the text; the
// list sorts a9 first, though the file holds it after P1.
TEST_F(SerialEntryTest, APickFromStockLeavesOutUnitsOnTheLineOrLinked) {
    // The RMA number alone, with no invoice or service order, must be enough to keep this unit out
    // of the list.
    TSerialStruct onRma = unit("TV", "P4", 4, 0, 0, 0, 9);
    TSerialStruct dated = unit("TV", "p2", 2);
    setFieldText(dated.dateReceived, "20261201");
    // P3 is on an invoice, P5 on a service order and P6 under TVX, a code that begins with TV.
    // None of them may be offered for TV.
    writeUnits({unit("TV", "P1", 1), dated, unit("TV", "P3", 3, 55), onRma,
                unit("TV", "P5", 5, 0, 8), unit("TVX", "P6", 6), unit("TV", "P7", 7),
                unit("TV", "a9", 9)});
    // P7 is in stock on file but already on the line, so it is not to be offered a second time.
    units.insert(new TSerialStruct(unit("TV", "P7", 7)));
    // Two units are selected before button 1 is clicked, and both go onto the line.
    process({"expect dialog 1023", "click 91", "expect dialog 1021", "set 101 ABC?", "click 1",
             "expect dialog 1119", "dump", "select 101 p2", "select 101 P1", "click 1",
             "expect dialog 1023", "click 94"},
            2);
    // The date is stored as 20261201 and listed as 12/01/2026.
    EXPECT_TRUE(transcriptHas("TV                p2                 2    12/01/2026"))
        << transcript();
    for (const char* left : {"P3", "P4", "P5", "P6"}) EXPECT_FALSE(transcriptHas(left)) << left;
    // The line sorts capitals before small letters, so P7 comes before p2. Sorting without regard
    // to case would put p2 second.
    EXPECT_EQ((std::vector<std::string>{"P1", "P7", "p2"}), serials());
}

// Delete removes a unit entered here (chosen from its record at 196); one loaded with the
// document is starred; the lines cut at 11.
TEST_F(SerialEntryTest, DeleteRemovesANewUnitAndStarsALoadedOne) {
    TSerialStruct loaded = unit("TV", "LOADED-SERIAL-99", 4);
    loaded.loadedOffset = 98;
    auto* held = new TSerialStruct(loaded);
    // A loaded serial as well as an offset is set here, which is what makes Delete star this unit.
    held->setLoadedSerial("LOADED-SERIAL-99");
    units.insert(held);
    // This one has an offset but no loaded serial. It came from a record on file, yet not with the
    // document, so Delete takes it off the line.
    TSerialStruct chosen = unit("TV", "NEW1");
    chosen.loadedOffset = 196;
    units.insert(new TSerialStruct(chosen));
    // LOADED-SERI is the serial number cut at eleven characters for the list, while the
    // confirmation message gives it in full. Both ways to delete are played, the key and button
    // 92.
    process({"expect dialog 1023", "expect text 101  LOADED-SERI   4          TV", "key Delete 101",
             "expect message Confirm deletion of Item: LOADED-SERIAL-99", "answer OK",
             "expect text 101 *LOADED-SERI", "select 101 NEW1", "click 92",
             "expect message Confirm deletion of Item: NEW1", "answer OK", "expect dialog 1023",
             "click 94"},
            2);
    EXPECT_EQ((std::vector<std::string>{"*LOADED-SERIAL-99"}), serials());
}

// A unit taken off the line still holds its serial number there.
TEST_F(SerialEntryTest, AStarredUnitIsADuplicateToo) {
    TSerialStruct removed = unit("TV", "A1");
    removed.deleted = 1;
    removed.loadedOffset = 98;
    units.insert(new TSerialStruct(removed));
    // The Insert key on the list opens the range dialog just as button 91 does. The refused number
    // must leave the starred unit as it was, neither restored nor doubled.
    process({"expect dialog 1023", "key Insert 101", "expect dialog 1021", "set 101 A1", "click 1",
             "expect message Serial number A1 has already been entered.", "answer OK",
             "expect dialog 1023", "click 94"},
            1);
    EXPECT_EQ((std::vector<std::string>{"*A1"}), serials());
}

TEST_F(SerialEntryTest, EditRefusesASerialTheLineHoldsAndResorts) {
    units.insert(new TSerialStruct(unit("TV", "A1")));
    units.insert(new TSerialStruct(unit("TV", "B1")));
    // A double click on the list opens the edit dialog 1022, as button 90 does. After the refusal
    // A1 is unchanged and still the one selected, so the second edit works on it again.
    process({"expect dialog 1023", "dblclick 101", "expect dialog 1022", "set 101 B1", "click 1",
             "expect message Serial number B1 has already been entered.", "answer OK",
             "expect dialog 1023", "click 90", "expect dialog 1022", "set 101 C1", "click 1",
             "expect dialog 1023", "expect text 101 C1", "click 94"},
            1);
    // C1 was A1 and stood first. The change moves it behind B1, as a sorted line has to be put in
    // order again when a key changes.
    EXPECT_EQ((std::vector<std::string>{"B1", "C1"}), serials());
}

TEST_F(SerialEntryTest, AnEmptyLineGraysEditAndDelete) {
    // The dialog is built by hand, not through process, because its buttons have to be looked at
    // before it runs.
    start({"expect dialog 1023", "click 94"});
    SerialFunc f(nullptr);
    SerialProcessingDlg dlg(nullptr, f, "TV", units, 1);
    // Edit (90) and Delete (92) must already be gray when the dialog has been constructed with no
    // units, before exec.
    EXPECT_FALSE(dlg.control(90).enabled());
    EXPECT_FALSE(dlg.control(92).enabled());
    dlg.exec();
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
}

}  // namespace
