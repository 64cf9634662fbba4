// Edit Serial played on the script display over fixture units; the files are read back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "inventory/CodeFunc.h"
#include "inventory/SerialFunc.h"
#include "services/RecordFileUiImpl.h"
#include "storage/Env.h"
#include "storage/FileServices.h"
#include "storage/RegionLock.h"
#include "tests/inventory/CodeFixture.h"
#include "tests/inventory/InventoryTestSupport.h"
#include "tests/support/ScriptedProgram.h"

using namespace invtest;

namespace {

// Each test writes its units, plays a script against the edit dialogs and then reads the data and
// index files back. A unit record takes 98 bytes and the first unit is at offset 98, so the
// offsets in the index checks are 98 for the first unit and 196 for the second.
class SerialEditTest : public ScriptedProgramTest {
  protected:
    // TV is serialized, RADIO is not.
    SerialEditTest() { writeStockCodes({code("TV", 1), code("RADIO", 0)}); }
    static TStockCode code(const char* name, uint8_t serialized) {
        TStockCode r = stockCode(name);
        r.serialized = serialized;
        return r;
    }
    // Runs one whole edit. The script must be started before editSerial, which takes its answers
    // from it, and finish tells whether every step was met. The transcript is printed on failure
    // to show where the dialogs went another way.
    void edit(std::vector<std::string> script) {
        start(std::move(script));
        SerialFunc(nullptr).editSerial();
        EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    }
    // Element 0 is the space before the first unit, so the unit at offset 98 is element 1.
    std::vector<TSerialStruct> units() const {
        return readRecords<TSerialStruct>(dir.file("SERIAL.DAT"));
    }
    Entries index(const char* name) const { return indexEntries(dir.file(name)); }

    RecordFileUiImpl questions;
    // Declared after questions, which it refers to, so it is destroyed first.
    ScopedRecordFileUi installQuestions{questions};
};

TEST_F(SerialEditTest, SearchesByPrefixAndExactly) {
    // A deleted unit whose serial number also begins with A10. It must not turn up in the prefix
    // search.
    TSerialStruct gone = unit("TV", "A100", 9);
    gone.deleted = 1;
    writeUnits({unit("TV", "A10", 1), unit("RADIO", "A10", 2), unit("TV", "A10000000001", 3),
                unit("TV", "A20", 4), gone});
    edit(
        {"expect dialog 1022", "set 101 A10?", "click 1", "expect dialog 1040", "dump", "click 2"});
    // The same serial number under two codes gives two lines, since the search goes by serial
    // number and not by code.
    EXPECT_TRUE(transcriptHas("\"A10                  1    TV\"")) << transcript();
    EXPECT_TRUE(transcriptHas("\"A10                  2    RADIO\"")) << transcript();
    // The list cuts the serial number at ten characters, so A10000000001 shows as A100000000.
    EXPECT_TRUE(transcriptHas("A100000000           3    TV")) << transcript();
    EXPECT_FALSE(transcriptHas("A20")) << transcript();
    // The blank after A100 matters: without it the text would also match the cut A100000000, and
    // the check for the deleted unit would fail.
    EXPECT_FALSE(transcriptHas("A100 ")) << transcript();

    // Without the question mark the text must match the whole serial number, so the longer one is
    // no longer listed.
    edit({"expect dialog 1022", "set 101 A10", "click 1", "expect dialog 1040", "dump", "click 2"});
    EXPECT_FALSE(transcriptHas("A100000000")) << transcript();
    // Exact text with no such unit still opens the list, and clicking 1 there ends the edit
    // without the unit dialog. A prefix with no match gives a message and no list.
    edit({"expect dialog 1022", "set 101 A11", "click 1", "expect dialog 1040", "click 1"});
    edit({"expect dialog 1022", "set 101 Z?", "click 1",
          "expect message There are no matches for the criteria entered.", "answer OK"});
}

// Code and serial pairs repeat: the second unit is the one edited.
TEST_F(SerialEditTest, TheChosenUnitOfTwoEqualPairsIsEdited) {
    TSerialStruct sold = unit("TV", "S1", 2, 700);
    writeUnits({unit("TV", "S1", 1), sold});
    // Stock number 2 and invoice 700 in the dialog prove that the second record was loaded, before
    // its invoice is cleared.
    edit({"expect dialog 1022", "set 101 S1", "click 1", "expect dialog 1040", "select 101 2",
          "click 1", "expect dialog 1041", "expect text 103 2", "expect text 107 700", "set 107 0",
          "click 1"});
    EXPECT_EQ(0, units()[1].invoiceNumber);
    // The mark that a unit is being edited must be off in both records once the dialog has ended.
    EXPECT_EQ(0, units()[1].beingEdited);
    EXPECT_EQ(0, units()[2].invoiceNumber);
    EXPECT_EQ(0, units()[2].beingEdited);
    // Only the second unit was on an invoice, so setting it to 0 must take out the one key this
    // index held.
    EXPECT_TRUE(index("SERINV.IDX").empty());
}

TEST_F(SerialEditTest, ANonSerializedCodeIsRefusedAndCancelLeavesTheRecord) {
    writeUnits({unit("TV", "S1", 1)});
    const std::string before = dir.read("SERIAL.DAT");
    // The refused dialog comes back with the values as typed, RADIO and 12, so the user can
    // correct them. Button 2 then drops them all.
    edit({"expect dialog 1022", "set 101 S1", "click 1", "expect dialog 1040", "click 1",
          "expect dialog 1041", "set 101 RADIO", "set 106 12", "check 109 on", "click 1",
          "expect message The stock code entered is either non-serialized or does not exist.",
          "answer OK", "expect dialog 1041", "expect text 101 RADIO", "expect text 106 12",
          "click 2"});
    // The whole file is compared, so a being-edited mark left behind would fail here just as a
    // changed field would.
    EXPECT_EQ(before, dir.read("SERIAL.DAT"));
}

TEST_F(SerialEditTest, DeletedRemovesEveryEntry) {
    // The unit has an invoice, a service order and an RMA, which gives it an entry in each of the
    // six indexes checked below.
    writeUnits({unit("TV", "S1", 1, 70, 80, 1, 90)});
    edit({"expect dialog 1022", "set 101 S1", "click 1", "expect dialog 1040", "click 1",
          "expect dialog 1041", "expect text 108 80", "check 109 on", "click 1"});
    // The record stays in its place with the deleted flag set; only its index entries go.
    EXPECT_EQ(1, units()[1].deleted);
    for (const char* name :
         {"SERIAL.IDX", "CDSERIAL.IDX", "STOCKNUM.IDX", "SERINV.IDX", "SERSO.IDX", "SERRMA.IDX"})
        EXPECT_TRUE(index(name).empty()) << name;
}

// A changed code moves every entry of the unit, its service-order and RMA entries too.
TEST_F(SerialEditTest, ACodeChangeMovesTheKeys) {
    // The new code has to be serialized, or the dialog would refuse it as it does RADIO.
    writeStockCodes({code("VCR", 1)});
    writeUnits({unit("TV", "S1", 1, 70, 80, 1, 90)});
    edit({"expect dialog 1022", "set 101 S1", "click 1", "expect dialog 1040", "click 1",
          "expect dialog 1041", "set 101 VCR", "click 1"});
    EXPECT_EQ("VCR", fieldText(units()[1].stockCode));
    // The code is padded to 15 characters before the serial number or the eight-digit document
    // number. The service-order key is the other way round: 00000080, then 001, then the code. The
    // offset stays 98 because the record is rewritten in place.
    EXPECT_EQ((Entries{{"VCR            S1", 98}}), index("CDSERIAL.IDX"));
    EXPECT_EQ((Entries{{"VCR            00000070", 98}}), index("SERINV.IDX"));
    EXPECT_EQ((Entries{{"00000080001VCR", 98}}), index("SERSO.IDX"));
    EXPECT_EQ((Entries{{"VCR            00000090", 98}}), index("SERRMA.IDX"));
}

TEST_F(SerialEditTest, ATakenStockNumberIsRefused) {
    writeUnits({unit("TV", "S1", 1), unit("TV", "S2", 2)});
    // Number 2 belongs to the second unit, so it is refused and the dialog returns. Number 5 is
    // free and is accepted in the same edit.
    edit({"expect dialog 1022", "set 101 S1", "click 1", "expect dialog 1040", "click 1",
          "expect dialog 1041", "set 103 2", "click 1",
          "expect message Stock number 2 is already in use.", "answer OK", "expect dialog 1041",
          "set 103 5", "click 1"});
    EXPECT_EQ(5, units()[1].stockNumber);
    // The old key 00000001 is gone and the new one still points at offset 98.
    EXPECT_EQ((Entries{{"00000002", 196}, {"00000005", 98}}),
              indexEntries(dir.file("STOCKNUM.IDX"), 0));
}

TEST_F(SerialEditTest, AUnitBeingEditedAnsweredNoIsLeftAlone) {
    TSerialStruct marked = unit("TV", "S1", 1);
    writeUnits({marked});
    {
        // Sets the mark directly in the file, as an edit under way would leave it. The file is
        // closed again before the dialog opens it.
        SerialFunc f(nullptr);
        const int h = f.openDataFile(FileServices::kReadWrite);
        f.readRecord(h, 98);
        f.currentUnit().beingEdited = 1;
        f.writeRecord(h, 98);
        f.closeDataFile();
    }
    const std::string before = dir.read("SERIAL.DAT");
    edit({"expect dialog 1022", "set 101 S1", "click 1", "expect dialog 1040", "click 1",
          "expect message The Item that you have selected is currently being edited.",
          "answer No"});
    // Answering No must leave the other user's mark in place as well as the fields.
    EXPECT_EQ(before, dir.read("SERIAL.DAT"));
}

// Lets the waits between lock attempts return at once, so the test doesn't spend real time on
// them.
class NoWaits : public Env {
  public:
    void delayMilliseconds(int) override {}
};

// Another workstation holds the unit's record: Retry asks again, Cancel ends without change.
TEST_F(SerialEditTest, ALockNotHadAsksRetryOrCancel) {
    ConfigGuard config;
    sharedMode = true;
    NoWaits waits;
    ScopedEnv env(waits);
    writeUnits({unit("TV", "S1", 1)});
    const std::string before = dir.read("SERIAL.DAT");
    // A second descriptor in this same process plays the other workstation. This works only while
    // the lock belongs to the open file and not to the process, as a classic POSIX record lock
    // would.
    const int other = ::open(dir.file("SERIAL.DAT").c_str(), O_RDWR | O_CLOEXEC);
    // Locks bytes 98 to 195, which is exactly the first unit's record.
    ASSERT_TRUE(regionlock::tryLock(other, 98, 98));
    // The message must come twice: Retry makes a second attempt, which fails as well because the
    // lock is still held, and Cancel ends the edit.
    edit({"expect dialog 1022", "set 101 S1", "click 1", "expect dialog 1040", "click 1",
          "expect message Unable to obtain required file lock.", "answer Retry",
          "expect message Unable to obtain required file lock.", "answer Cancel"});
    EXPECT_EQ(before, dir.read("SERIAL.DAT"));
    ::close(other);
}

// An invoice posted the unit while the dialog showed it in stock; the user changed the cost.
TEST(SerialEditMerge, APostingMadeMeanwhileSurvives) {
    TSerialStruct shown = unit("TV", "S1", 1);
    shown.cost = 10;
    TSerialStruct record = shown;
    record.invoiceNumber = 55;
    TSerialStruct entered = shown;
    entered.cost = 12;
    // Only what differs between shown and entered goes into the record. The cost went from 10 to
    // 12 and is taken over. The invoice is 0 in both, so the record keeps its 55.
    applySerialEdit(record, shown, entered);
    EXPECT_EQ(55, record.invoiceNumber);
    EXPECT_EQ(12.0f, record.cost);
    EXPECT_EQ("S1", fieldText(record.serialNumber));
}

}  // namespace
