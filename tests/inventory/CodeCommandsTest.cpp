// The stock code dialogs and commands played on the script display over a temporary data
// directory; the files are read back afterwards.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "inventory/CodeDialogs.h"
#include "inventory/CodeFunc.h"
#include "inventory/InventoryResources.h"
#include "inventory/UsageReferences.h"
#include "services/RecordFileUiImpl.h"
#include "storage/Collections.h"
#include "storage/FileServices.h"
#include "storage/TConfig.h"
#include "storage/TLineItem.h"
#include "tests/inventory/CodeFixture.h"
#include "tests/inventory/InventoryTestSupport.h"
#include "tests/support/ScriptedProgram.h"

using namespace invtest;

namespace {

// Each test gets its own files in the temporary directory, writes its records there, plays a
// script of user steps against one command and then reads the files back. The members below do the
// reading back, so a check sees what reached the disk and not what a dialog held in memory.
class CodeCommandsTest : public ScriptedProgramTest {
  protected:
    // The callbacks that FakeHolders registers keep a pointer to an object local to the test body.
    // That object is gone by the time the fixture is destroyed, so the registrations are dropped
    // here before another test could call into it.
    ~CodeCommandsTest() override { usage::clearScans(); }

    // The questions of the record files asked on the display, as the program asks them.
    RecordFileUiImpl questions;
    // Must stay below questions: members are built in declaration order and destroyed in reverse,
    // so the installation never outlives the object it points the record files at.
    ScopedRecordFileUi installQuestions{questions};

    // Element 0 is the slot at the head of the file, not a stock code. The first code written is
    // codes()[1], and a file with one code gives a size of 2.
    std::vector<TStockCode> codes() const { return readRecords<TStockCode>(dir.file("COUNT.DAT")); }
    std::vector<TSerialStruct> units() const {
        return readRecords<TSerialStruct>(dir.file("SERIAL.DAT"));
    }
    // Pairs of key text and record offset. A stock code record takes 577 bytes, so the code in
    // slot n is keyed at n * 577: the first at 577, the second at 1154, the fourth at 2308.
    Entries codeKeys() const { return indexEntries(dir.file("COUNT.IDX"), 0); }

    // Plays the script while run works, then checks it was played through.
    template <class Run>
    void played(std::vector<std::string> script, Run run) {
        // The script must be in place before run, because the dialogs and messages that run opens
        // take their answers from it. finish then fails the test when steps are left over or did
        // not match, and the transcript goes into the failure text.
        start(std::move(script));
        run();
        EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    }
};

// Sets only texts and the sale price. Quantities keep what stockCode gives them, so a test that
// needs stock sets onHand and the others itself.
TStockCode described(const char* code, const char* description, const char* model, float salePrice,
                     const char* manufacturer = "", const char* category = "") {
    TStockCode r = stockCode(code);
    setFieldText(r.description, description);
    setFieldText(r.model, model);
    setFieldText(r.manufacturer, manufacturer);
    setFieldText(r.category, category);
    r.salePrice = salePrice;
    return r;
}

// The holders of codes registered with fixed answers, recording the renames asked of them.
struct FakeHolders {
    // Given by all four holders alike. The default lets a deletion through; the deletion test sets
    // it to kCodeInUse to have one refused.
    int16_t inUse = usage::kCodeUnused;
    // 1 lets a rename or merge go on, and -1 makes it stop before anything is changed.
    int16_t canRename = 1;
    // What the holder below answers when asked whether a document holds both codes.
    usage::CodeHolder holdingBoth = usage::CodeHolder::orders;
    // Answered only by the holder named in holdingBoth, while the other three keep answering
    // kCodeUnused. A test can so put the obstacle in one holder and prove that this holder is
    // really asked.
    int16_t holdsBoth = usage::kCodeUnused;
    // One entry per rename asked, as holder number, old code and new code: "0:A>B" is the orders
    // holder told to turn A into B. An empty list proves that a command was refused before it
    // reached any document.
    std::vector<std::string> renames;
    std::vector<std::string> bothAsked;
    // The callbacks capture this, so the object must stay where it was built and the registrations
    // must be cleared or replaced before they are called after its end. They read the fields when
    // called, which is why tests may set inUse or canRename after construction.
    FakeHolders() {
        for (usage::CodeHolder holder :
             {usage::CodeHolder::orders, usage::CodeHolder::invoices,
              usage::CodeHolder::purchaseOrders, usage::CodeHolder::serviceOrders}) {
            usage::registerCodeHolder(
                holder, {[this](Window*, std::string_view) { return inUse; },
                         [this](Window*, std::string_view) { return canRename; },
                         [this, holder](Window*, std::string_view from, std::string_view to) {
                             renames.push_back(std::to_string(int(holder)) + ":" +
                                               std::string(from) + ">" + std::string(to));
                             return int16_t(1);
                         },
                         [this, holder](Window*, std::string_view a, std::string_view b) {
                             bothAsked.push_back(std::to_string(int(holder)) + ":" +
                                                 std::string(a) + "+" + std::string(b));
                             return holder == holdingBoth ? holdsBoth : usage::kCodeUnused;
                         }});
        }
    }
};

TEST_F(CodeCommandsTest, TheResourcesInventoryUsesExist) {
    const ResourceSet resources = programResources();
    EXPECT_EQ(findMissingResources(resources, kInventoryResourceUses), std::vector<std::string>{});
    EXPECT_EQ(findRepeatedControlIds(resources), std::vector<std::string>{});
}

// "AB?" is asked again without a list, 17 characters typed keep 15, the defaults, the texts
// trimmed and the record keyed.
TEST_F(CodeCommandsTest, NewWritesTheRecordWithItsDefaultsAndKey) {
    // With GST off in the configuration a new code gets taxFlags 1, the taxable bit alone. The
    // next test turns it on and gets 3, which is taxable (1) plus GST (2).
    configRecord->gstApplies = 0;
    played(
        {"expect dialog 1000", "expect text 102 New Code:", "set 103 AB?", "click 1",
         "expect dialog 1000", "set 103 abcdefghijklmnopq", "click 1", "expect dialog 1005",
         "expect text 101 ABCDEFGHIJKLMNO", "expect text 140 EA", "set 120   Bolton  ",
         "set 122 Big box", "set 132 12.5", "set 137 4", "set 138 acme", "set 140 BOX", "click 1"},
        [] { EXPECT_EQ(1, CodeFunc(nullptr).newCode("")); });
    ASSERT_EQ(2u, codes().size());
    const TStockCode r = codes()[1];
    // The 17 letters typed, a to q, are cut to the 15 the code field holds, so the code ends in O
    // and the same cut text is used as the key.
    EXPECT_EQ("ABCDEFGHIJKLMNO", fieldText(r.code));
    EXPECT_EQ("Bolton", fieldText(r.manufacturer));
    EXPECT_EQ("Big box", fieldText(r.description));
    EXPECT_EQ("BOX", fieldText(r.unit));
    EXPECT_EQ("ACME", fieldText(r.vendorHistory[0].vendorCode));
    EXPECT_EQ(1, r.taxFlags);
    EXPECT_EQ(12.5f, float(r.salePrice));
    EXPECT_EQ(4.0f, float(r.onHand));
    EXPECT_EQ(0, r.beingEdited);
    EXPECT_EQ((Entries{{"ABCDEFGHIJKLMNO", 577}}), codeKeys());
}

TEST_F(CodeCommandsTest, NewShowsGstCheckedWhenConfiguredAndRefusesAnExistingCode) {
    configRecord->gstApplies = 1;
    writeStockCodes({stockCode("TV")});
    played({"expect dialog 1000", "set 103 TV", "click 1",
            "expect message The code entered already exists.", "answer OK", "expect dialog 1000",
            "set 103 RADIO", "click 1", "expect dialog 1005", "click 1"},
           [] { EXPECT_EQ(1, CodeFunc(nullptr).newCode("")); });
    // Head slot, TV and RADIO. The refused attempt at TV left no record behind, or RADIO would not
    // be in slot 2.
    ASSERT_EQ(3u, codes().size());
    EXPECT_EQ(3, codes()[2].taxFlags);
}

// The code was keyed elsewhere while the dialog was open: nothing is written.
TEST_F(CodeCommandsTest, NewLosingTheKeyRaceWritesNothing) {
    // Passing the code to newCode skips the entry dialog and with it the early check for an
    // existing code. The duplicate is therefore met only when the dialog is accepted, as it would
    // be if another workstation had added TV in between.
    writeStockCodes({stockCode("TV", 3)});
    const std::string before = dir.read("COUNT.DAT");
    played({"expect dialog 1005", "click 1", "expect message The code entered already exists.",
            "answer OK"},
           [] { EXPECT_EQ(-1, CodeFunc(nullptr).newCode("TV")); });
    EXPECT_EQ(before, dir.read("COUNT.DAT"));
    EXPECT_EQ((Entries{{"TV", 577}}), codeKeys());
}

// The boxes alone make taxFlags; other bits go.
TEST_F(CodeCommandsTest, TheDialogStoresTaxFlagsFromItsTwoBoxes) {
    struct Case {
        uint8_t before;
        const char* taxable;
        const char* gst;
        uint8_t stored;
    };
    // The starting value 0xFF has every bit set, so a result of 0 or 1 shows that the flags are
    // built afresh from the boxes and not merged into the old byte. Box 128 gives bit 1 and box
    // 129 gives bit 2: off and on make 2, on and on make 3.
    for (const Case& c : {Case{0, "off", "on", 2}, Case{0, "on", "on", 3},
                          Case{0xFF, "off", "off", 0}, Case{0xFF, "on", "off", 1}}) {
        TStockCode r = stockCode("TV");
        r.taxFlags = c.before;
        played({"expect dialog 1005", std::string("check 128 ") + c.taxable,
                std::string("check 129 ") + c.gst, "click 1"},
               [&] { StockCodeDlg(nullptr, r).run(); });
        EXPECT_EQ(c.stored, r.taxFlags) << int(c.before) << c.taxable << c.gst;
    }
}

TEST_F(CodeCommandsTest, TheEntryPromptsEachModeAndRefusesAnEmptyCode) {
    const char* const prompts[] = {
        "New Code:",       "Code to Edit:",  "Code to Delete:", "Source Code:",     "Target Code:",
        "Code to Select:", "Code to Query:", "Code to Define:", "Code to Assemble:"};
    // The mode number is the index into prompts, so the order of that array is part of what is
    // tested. In each mode the first OK on an empty field only brings the dialog back; then "  x "
    // is accepted, trimmed and in capitals.
    for (int mode = 0; mode < 9; ++mode) {
        std::string code;
        played({"expect dialog 1000", std::string("expect text 102 ") + prompts[mode], "click 1",
                "expect dialog 1000", "set 103   x ", "click 1"},
               [&] { EXPECT_EQ(1, CodeFunc(nullptr).askCode(mode, code)); });
        EXPECT_EQ("X", code);
    }
    std::string code;
    played({"expect dialog 1000", "set 103 abcdefghijklmnopq", "click 1"},
           [&] { EXPECT_EQ(1, CodeFunc(nullptr).askCode(0, code)); });
    EXPECT_EQ("ABCDEFGHIJKLMNO", code);
}

// AA and AC lie just outside the prefix AB on either side, to catch a list that starts too early
// or runs on too long. The two makers differ in where "bol" stands: at the start of BOLTON, but
// inside ABOLT. Slots follow this order, so AB1 is keyed at 1154.
const std::vector<TStockCode> kListed = {
    described("AA", "Before", "M0", 1), described("AB1", "Amplifier", "X100", 249.5f, "BOLTON"),
    described("AB2", "Antenna", "Y2", 19.99f, "ABOLT"), described("AC", "After", "M9", 3)};

TEST_F(CodeCommandsTest, QueryListsThePrefixAndShowsTheChosenCode) {
    // Three decimals show in the dialog of the chosen code, where 19.99 reads 19.990, but not in
    // the list, where 249.5 still reads 249.50, nor in the quantity, which reads 0.00.
    configRecord->pricePrecision = 3;
    writeStockCodes(kListed);
    played({"expect dialog 1000", "expect text 102 Code to Edit:", "set 103 AB?", "click 1",
            "expect dialog 1007",
            "expect text 101 AB1             Amplifier                     X100          249.50",
            "select 101 AB2", "dblclick 101", "expect dialog 1055", "expect text 101 AB2",
            "expect text 132 19.990", "expect text 137 0.00", "click 1"},
           [] { CodeFunc(nullptr).queryCode(); });
    EXPECT_FALSE(transcriptHas("AA ")) << transcript();
    EXPECT_FALSE(transcriptHas("AC ")) << transcript();
}

// "??" asks the criteria first; bol matches BOLTON but not ABOLT; they stay for the object.
TEST_F(CodeCommandsTest, TwoQuestionMarksNarrowTheListByTheCriteria) {
    writeStockCodes(kListed);
    // Kept in a variable, unlike in most tests here, because the criteria typed are read from the
    // object after the prompt has ended.
    CodeFunc f(nullptr);
    std::string code;
    // On success promptCode returns the offset of the chosen record. AB1 is the second code in the
    // file, hence 577 * 2, and its code comes back through the argument.
    played({"expect dialog 1000", "set 103 ??", "click 1", "expect dialog 1070",
            "expect text 101 Stock Code: ??", "set 120 bol", "click 1", "expect dialog 1007",
            "dump", "click 1"},
           [&] { EXPECT_EQ(577 * 2, f.promptCode(1, code)); });
    EXPECT_EQ("AB1", code);
    EXPECT_FALSE(transcriptHas("AB2")) << transcript();
    EXPECT_EQ("bol", f.selectionCriteria[0]);
}

TEST_F(CodeCommandsTest, AMissingCodeIsAskedAgainAndAPrefixBeyondTheLastEndsThePrompt) {
    writeStockCodes(kListed);
    std::string code;
    // The two misses end differently. A full code that does not exist is asked again with the
    // typed text still in the field, while a pattern without matches ends the prompt at once with
    // -1, so no third entry dialog follows in the script.
    played({"expect dialog 1000", "set 103 ZZ", "click 1",
            "expect message The item entered does not exist.", "answer OK", "expect dialog 1000",
            "expect text 103 ZZ", "set 103 ZZ?", "click 1",
            "expect message There are no matches for the criteria entered.", "answer OK"},
           [&] { EXPECT_EQ(-1, CodeFunc(nullptr).promptCode(1, code)); });
}

// A listed record does not seed the new code, and the line is filled from the new record.
TEST_F(CodeCommandsTest, SelectCodeCreatesAMissingCodeAndFillsTheLine) {
    // AB carries a description so that a leftover would show. The list search has just read that
    // record, and the script expects field 122 to be empty when the dialog for NEW opens.
    writeStockCodes({described("AB", "Amplifier", "X1", 5)});
    TLineItem line;
    // "AA?" reads AB on its way and lists nothing; OK there passes an empty code on.
    played({"expect dialog 1000", "expect text 102 Code to Select:", "set 103 AA?", "click 1",
            "expect dialog 1007", "click 1", "expect message The item entered does not exist.",
            "answer OK", "expect dialog 1000", "set 103 NEW", "click 1",
            "expect message The Stock Code: NEW, does not exist.  Is this a new Code?",
            "answer Yes", "expect dialog 1005", "expect text 122", "set 137 7", "click 1"},
           [&] { EXPECT_EQ(1, CodeFunc(nullptr).selectCode(line)); });
    EXPECT_EQ("NEW", fieldText(line.code));
    // The 7 was typed in the new code's dialog, so the line can only have it from the record just
    // created.
    EXPECT_EQ(7.0f, line.onHand);
    EXPECT_EQ("", fieldText(line.description));
    EXPECT_EQ((Entries{{"AB", 577}, {"NEW", 1154}}), codeKeys());
}

TEST_F(CodeCommandsTest, EditStoresTheFieldsAndClearsTheMark) {
    writeStockCodes({described("TV", "Old", "M", 5)});
    played({"expect dialog 1000", "set 103 TV", "click 1", "expect dialog 1005",
            "set 122 New description", "set 137 15", "click 1"},
           [] { CodeFunc(nullptr).editCode(); });
    const TStockCode r = codes()[1];
    EXPECT_EQ("New description", fieldText(r.description));
    EXPECT_EQ(15.0f, float(r.onHand));
    // The mark is what makes the program warn a second user about the record. If it stayed set
    // after the edit, the next one would meet that warning with nobody editing.
    EXPECT_EQ(0, r.beingEdited);
}

TEST_F(CodeCommandsTest, EditOfAMarkedRecordAnsweredNoChangesNothing) {
    TStockCode marked = stockCode("TV", 1);
    marked.beingEdited = 1;
    writeStockCodes({marked});
    // Compares the whole file, so the answer No must also leave the mark itself at 1: it belongs
    // to whoever set it.
    const std::string before = dir.read("COUNT.DAT");
    played(
        {"expect dialog 1000", "set 103 TV", "click 1",
         "expect message The Item that you have selected is currently being edited.", "answer No"},
        [] { CodeFunc(nullptr).editCode(); });
    EXPECT_EQ(before, dir.read("COUNT.DAT"));
}

TEST_F(CodeCommandsTest, EditCancelledAfterNotesKeepsTheOldNotes) {
    TStockCode r = stockCode("TV", 1);
    setFieldText(r.notes, "old notes");
    writeStockCodes({r});
    played({"expect dialog 1000", "set 103 TV", "click 1", "expect dialog 1005", "click 95",
            "expect dialog 1082", "expect text 101 Stock Code Notes:", "set 102 new notes",
            "click 1", "expect dialog 1005", "set 122 changed", "click 2"},
           [] { CodeFunc(nullptr).editCode(); });
    // OK in the notes dialog only changes the copy being edited. The Cancel of the outer dialog
    // then drops the notes together with the description, and still has to clear the mark.
    EXPECT_EQ("old notes", fieldText(codes()[1].notes));
    EXPECT_EQ("", fieldText(codes()[1].description));
    EXPECT_EQ(0, codes()[1].beingEdited);
}

// Another workstation sold 2 (10 to 8) and allocated 1 while the dialog showed 10; the user
// entered 15 and changed the model.
TEST_F(CodeCommandsTest, AnEditIsMergedIntoTheRecordAsItIsOnDisk) {
    // Three copies take part: shown is what the dialog opened with, disk is the record now, and
    // entered is what the user left. The difference between shown and entered tells which fields
    // the user touched.
    TStockCode shown = stockCode("TV", 10, 1);
    setFieldText(shown.model, "OLD");
    shown.cost = 4;
    TStockCode disk = shown;
    disk.onHand = 8;
    disk.allocated = 2;
    disk.cost = 5;
    setFieldText(disk.description, "posted");
    TStockCode entered = shown;
    entered.onHand = 15;
    setFieldText(entered.model, "NEW");
    mergeEditedCode(disk, shown, entered);
    // The quantity is carried over as a change, not as a value: 15 entered less 10 shown is +5,
    // added to the 8 on disk. Storing 15 would bring back the 2 sold meanwhile.
    EXPECT_EQ(13.0f, float(disk.onHand));
    EXPECT_EQ(2.0f, float(disk.allocated));
    // The user left the cost at 4, so the 5 posted by someone else stays. The description follows
    // the same rule, while the model was changed and is taken from the dialog.
    EXPECT_EQ(5.0f, float(disk.cost));
    EXPECT_EQ("NEW", fieldText(disk.model));
    EXPECT_EQ("posted", fieldText(disk.description));
}

// The texts and prices are copied; the quantities stay with the source, where the goods and the
// documents that back them are.
TEST_F(CodeCommandsTest, CloneCopiesTheSourceWithTheNewDefaults) {
    TStockCode source = described("TV", "Television", "T1", 300);
    source.onHand = 5;
    source.allocated = 2;
    source.onOrder = 3;
    source.onRMA = 1;
    setFieldText(source.unit, "BOX");
    writeStockCodes({source});
    // The target must be a code that does not exist yet, so naming the source again is refused as
    // an existing code, not as a match with the source, and only the target is asked again.
    played({"expect dialog 1000", "expect text 102 Source Code:", "set 103 TV", "click 1",
            "expect dialog 1000", "expect text 102 Target Code:", "set 103 TV", "click 1",
            "expect message The code entered already exists.", "answer OK", "expect dialog 1000",
            "set 103 TV2", "click 1", "expect dialog 1005", "expect text 101 TV2",
            "expect text 140 EA", "expect text 137 0.00", "click 1"},
           [] { CodeFunc(nullptr).cloneCode(); });
    ASSERT_EQ(3u, codes().size());
    const TStockCode r = codes()[2];
    EXPECT_EQ("TV2", fieldText(r.code));
    EXPECT_EQ("Television", fieldText(r.description));
    EXPECT_EQ(300.0f, float(r.salePrice));
    EXPECT_EQ(0.0f, float(r.onHand));
    EXPECT_EQ(0.0f, float(r.allocated));
    EXPECT_EQ(0.0f, float(r.onOrder));
    EXPECT_EQ(0.0f, float(r.onRMA));
    EXPECT_EQ(5.0f, float(codes()[1].onHand));
    // The unit is not copied with the other texts: the source has BOX, but the clone starts with
    // the default EA.
    EXPECT_EQ("EA", fieldText(r.unit));
    EXPECT_EQ((Entries{{"TV", 577}, {"TV2", 1154}}), codeKeys());
}

TEST_F(CodeCommandsTest, ATargetEqualToTheSourceGoesBackToTheSource) {
    writeStockCodes({stockCode("A"), stockCode("B")});
    played({"expect dialog 1000", "set 103 A", "click 1", "expect dialog 1000", "set 103 A",
            "click 1", "expect message The target cannot match the source.", "answer OK",
            "expect dialog 1000", "expect text 102 Source Code:", "click 2"},
           [] { CodeFunc(nullptr).mergeCodes(); });
}

// Each holder unregistered ("could not check"), in use, or unused.
TEST_F(CodeCommandsTest, DeleteAsksEveryHolderAndDeletesOnlyAnUnusedCode) {
    for (int16_t answer : {usage::kCodeNotChecked, usage::kCodeInUse}) {
        // The callbacks of the previous pass still point at its destroyed FakeHolders, so they go
        // before the new one registers.
        usage::clearScans();
        FakeHolders holders;
        holders.inUse = answer;
        // For the unchecked case nothing is left registered, so the refusal comes from the missing
        // holders and not from the fake's answer. A code that cannot be checked is treated like
        // one in use.
        if (answer == usage::kCodeNotChecked) usage::clearScans();
        writeStockCodes({stockCode("TV", 1)});
        const std::string before = dir.read("COUNT.DAT");
        played({"expect dialog 1000", "expect text 102 Code to Delete:", "set 103 TV", "click 1",
                "expect message Confirm deletion of Stock Code: TV", "answer OK",
                "expect message The item you wish to delete exists on an Invoice, Order, or a "
                "PO, and cannot be deleted.",
                "answer OK"},
               [] { CodeFunc(nullptr).deleteCode(); });
        EXPECT_EQ(before, dir.read("COUNT.DAT"));
        EXPECT_EQ((Entries{{"TV", 577}}), codeKeys());
        // Writing stock codes adds to an existing file, so the files are removed to put TV back in
        // the first slot, at 577, on the next pass.
        std::remove(dir.file("COUNT.DAT").c_str());
        std::remove(dir.file("COUNT.IDX").c_str());
    }
    FakeHolders holders;
    writeStockCodes({stockCode("TV", 1)});
    writeUnits({unit("TV", "S1", 1), unit("RADIO", "S2", 2)});
    played({"expect dialog 1000", "set 103 TV", "click 1",
            "expect message Confirm deletion of Stock Code: TV", "answer OK"},
           [] { CodeFunc(nullptr).deleteCode(); });
    // A deleted code keeps its record, which undelete relies on, and loses only its key. Its
    // serial units are marked with it, while the unit of RADIO is untouched.
    EXPECT_EQ(1, codes()[1].deleted);
    EXPECT_TRUE(codeKeys().empty());
    EXPECT_EQ(1, units()[1].deleted);
    EXPECT_EQ(0, units()[2].deleted);
}

TEST_F(CodeCommandsTest, RenameMovesEveryReferenceAndTheKey) {
    FakeHolders holders;
    writeStockCodes({stockCode("A", 4)});
    writeUnits({unit("A", "S1", 1)});
    played({"expect dialog 1000", "set 103 A", "click 1", "expect dialog 1000", "set 103 B",
            "click 1", "expect message Confirm rename/merge of Stock Code A to B.", "answer OK"},
           [] { CodeFunc(nullptr).renameCode(); });
    // The record is changed in place: same slot and same offset 577, with the key A replaced by B.
    // The serial units carry the code as text, so they have to be rewritten too.
    EXPECT_EQ("B", fieldText(codes()[1].code));
    EXPECT_EQ((Entries{{"B", 577}}), codeKeys());
    EXPECT_EQ("B", fieldText(units()[1].stockCode));
    EXPECT_EQ((std::vector<std::string>{"0:A>B", "1:A>B", "2:A>B", "3:A>B"}), holders.renames);
}

// A holder that cannot follow, or none registered: 5005 before anything changes.
TEST_F(CodeCommandsTest, RenameAndMergeChangeNothingWhenAHolderCannotFollow) {
    for (bool registered : {true, false}) {
        FakeHolders holders;
        holders.canRename = -1;
        if (!registered) usage::clearScans();
        for (const char* command : {"rename", "merge"}) {
            writeStockCodes({stockCode("A", 4), stockCode("B", 1)});
            writeUnits({unit("A", "S1", 1)});
            // Taken after the setup and before the command, so the comparison covers each byte the
            // command might have written.
            const std::string count = dir.read("COUNT.DAT");
            const std::string serial = dir.read("SERIAL.DAT");
            const bool merge = std::string(command) == "merge";
            // A merge needs a target that exists and a rename one that does not, so the same two
            // records serve both commands with B and C.
            played({"expect dialog 1000", "set 103 A", "click 1", "expect dialog 1000",
                    merge ? "set 103 B" : "set 103 C", "click 1",
                    merge ? "expect message Confirm rename/merge of Stock Code A to B."
                          : "expect message Confirm rename/merge of Stock Code A to C.",
                    "answer OK",
                    "expect message Not all references were modified; Item not Renamed/Merged.",
                    "answer OK"},
                   [&] {
                       CodeFunc f(nullptr);
                       merge ? f.mergeCodes() : f.renameCode();
                   });
            EXPECT_EQ(count, dir.read("COUNT.DAT")) << command;
            EXPECT_EQ(serial, dir.read("SERIAL.DAT")) << command;
            EXPECT_EQ((Entries{{"A", 577}, {"B", 1154}}), codeKeys()) << command;
            // All holders must be asked whether they can follow before the first is told to
            // rename. Otherwise some documents would already name the new code when a later holder
            // refuses.
            EXPECT_TRUE(holders.renames.empty());
            for (const char* name : {"COUNT.DAT", "COUNT.IDX", "SERIAL.DAT", "SERIAL.IDX"})
                std::remove(dir.file(name).c_str());
        }
    }
}

// B was added elsewhere after the target was asked: 5002, and nothing moves.
TEST_F(CodeCommandsTest, RenameToATargetAddedMeanwhileChangesNothing) {
    FakeHolders holders;
    // Registered after the fake, for the service orders. Its answer to the rename question adds B
    // to the files first, which places the new record after the target was found free and before
    // the rename takes place.
    usage::registerCodeHolder(
        usage::CodeHolder::serviceOrders,
        {{},
         [](Window*, std::string_view) {
             writeStockCodes({stockCode("B")});
             return int16_t(1);
         },
         {},
         [](Window*, std::string_view, std::string_view) { return usage::kCodeUnused; }});
    writeStockCodes({stockCode("A", 4)});
    writeUnits({unit("A", "S1", 1)});
    played({"expect dialog 1000", "set 103 A", "click 1", "expect dialog 1000", "set 103 B",
            "click 1", "expect message Confirm rename/merge of Stock Code A to B.", "answer OK",
            "expect message The code entered already exists.", "answer OK"},
           [] { CodeFunc(nullptr).renameCode(); });
    EXPECT_EQ("A", fieldText(codes()[1].code));
    // B is the record added meanwhile, at 1154, and A keeps its own key. The target is looked up
    // again before any holder is told to rename, since the list of renames stays empty.
    EXPECT_EQ((Entries{{"A", 577}, {"B", 1154}}), codeKeys());
    EXPECT_EQ("A", fieldText(units()[1].stockCode));
    EXPECT_TRUE(holders.renames.empty());
}

TEST_F(CodeCommandsTest, MergeDeletesTheSourceAndLeavesTheTargetQuantities) {
    FakeHolders holders;
    writeStockCodes({stockCode("A", 4), stockCode("B", 1)});
    played({"expect dialog 1000", "set 103 A", "click 1", "expect dialog 1000", "set 103 B",
            "click 1", "expect message Confirm rename/merge of Stock Code A to B.", "answer OK"},
           [] { CodeFunc(nullptr).mergeCodes(); });
    EXPECT_EQ(1, codes()[1].deleted);
    // The quantities are not added up: A keeps its 4 on the deleted record and B stays at 1, not
    // 5.
    EXPECT_EQ(4.0f, float(codes()[1].onHand));
    EXPECT_EQ(1.0f, float(codes()[2].onHand));
    EXPECT_EQ((Entries{{"B", 1154}}), codeKeys());
    EXPECT_EQ(4u, holders.renames.size());
    EXPECT_EQ((std::vector<std::string>{"0:A+B", "1:A+B", "2:A+B", "3:A+B"}), holders.bothAsked);
}

// A document of any holder with lines of both codes, or a holder that could not read its lines:
// 5005 and nothing renamed, merged or moved.
TEST_F(CodeCommandsTest, ADocumentHoldingBothCodesRefusesTheMergeAndTheRename) {
    // Each holder is the obstacle once, and the two refusing answers and the two commands are
    // spread over the four cases. As the other holders answer kCodeUnused, a command that skipped
    // one of them would go through and fail its case.
    struct Case {
        usage::CodeHolder holder;
        int16_t answer;
        bool merge;
    } cases[] = {{usage::CodeHolder::orders, usage::kCodeInUse, true},
                 {usage::CodeHolder::invoices, usage::kCodeNotChecked, false},
                 {usage::CodeHolder::purchaseOrders, usage::kCodeInUse, false},
                 {usage::CodeHolder::serviceOrders, usage::kCodeNotChecked, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.holder)) + " " + std::to_string(c.answer) +
                     (c.merge ? " merge" : " rename"));
        usage::clearScans();
        FakeHolders holders;
        holders.holdingBoth = c.holder;
        holders.holdsBoth = c.answer;
        writeStockCodes({stockCode("A", 4), stockCode("B", 1)});
        writeUnits({unit("A", "S1", 1)});
        const std::string count = dir.read("COUNT.DAT");
        const std::string serial = dir.read("SERIAL.DAT");
        const std::string target = c.merge ? "B" : "C";
        played(
            {"expect dialog 1000", "set 103 A", "click 1", "expect dialog 1000",
             "set 103 " + target, "click 1",
             "expect message Confirm rename/merge of Stock Code A to " + target + ".", "answer OK",
             "expect message Not all references were modified; Item not Renamed/Merged.",
             "answer OK"},
            [&] {
                CodeFunc f(nullptr);
                c.merge ? f.mergeCodes() : f.renameCode();
            });
        EXPECT_EQ(count, dir.read("COUNT.DAT"));
        EXPECT_EQ(serial, dir.read("SERIAL.DAT"));
        EXPECT_EQ((Entries{{"A", 577}, {"B", 1154}}), codeKeys());
        EXPECT_TRUE(holders.renames.empty());
        for (const char* name : {"COUNT.DAT", "COUNT.IDX", "SERIAL.DAT", "SERIAL.IDX"})
            std::remove(dir.file(name).c_str());
    }
}

// Two deleted records of TV and one of a code live again: the second TV comes back.
TEST_F(CodeCommandsTest, UndeleteBringsBackTheChosenRecord) {
    // The slots give the offsets: first TV 577, second TV 1154, deleted RADIO 1731, live RADIO
    // 2308.
    TStockCode first = described("TV", "first", "M1", 1);
    first.deleted = 1;
    TStockCode second = described("TV", "second", "M2", 2);
    second.deleted = 1;
    TStockCode taken = stockCode("RADIO");
    taken.deleted = 1;
    writeStockCodes({first, second, taken, stockCode("RADIO")});
    played({"expect dialog 1052",
            "expect text 101 0        TV               first                           M1",
            "select 101 second", "click 1"},
           [] { CodeFunc(nullptr).undeleteCode(); });
    // The deleted RADIO is not offered, because bringing it back would give two live records with
    // one code.
    EXPECT_FALSE(transcriptHas("RADIO")) << transcript();
    EXPECT_EQ(1, codes()[1].deleted);
    EXPECT_EQ(0, codes()[2].deleted);
    // The key TV leads to the record chosen, not to the first deleted one of that name, and RADIO
    // still leads to its live record.
    EXPECT_EQ((Entries{{"RADIO", 2308}, {"TV", 1154}}), codeKeys());
}

// The label list with a stand-in list command: Edit and Delete gray and inert while empty,
// the key releases, Cancel asking once there are lines.
TEST_F(CodeCommandsTest, TheLabelListCallsItsListCommand) {
    SortedLineItems items(4, 4, 0);
    std::vector<int> commands;
    std::string barcode;
    // Stands in for the command that edits the lines. Insert adds a line and enables the two
    // buttons, as the dialog leaves that to the command.
    auto listCommand = [&](int command, Control& list, Control& edit, Control& remove,
                           CodeLabelDlg&, LIDCollection&) {
        commands.push_back(command);
        if (command == ID_LABEL_INSERT) {
            list.addLine("TV         1");
            edit.enable();
            remove.enable();
        }
    };
    // Delete is pressed while the list is empty and must do nothing. Insert then adds the line
    // that makes button 90 work and makes Cancel ask; the answer No keeps the dialog open for the
    // final OK.
    played(
        {"expect dialog 1111", "key Delete 101", "key Insert 101", "click 90", "select 102 Codabar",
         "click 2", "expect message Cancel this function?", "answer No", "click 1"},
        [&] {
            CodeLabelDlg dlg(nullptr, {}, items, listCommand, barcode);
            EXPECT_FALSE(dlg.control(ID_LABEL_EDIT).enabled());
            EXPECT_EQ(IdOk, dlg.exec());
        });
    // No delete command is in the list, so the key was held back by the dialog itself while the
    // button was disabled.
    EXPECT_EQ((std::vector<int>{ID_LABEL_INSERT, ID_LABEL_EDIT}), commands);
    EXPECT_EQ("Codabar", barcode);
}

TEST_F(CodeCommandsTest, TheLabelQuantityStartsClampedAndIsRequired) {
    TLineItem line;
    setFieldText(line.code, "TV");
    // Larger than the 16-bit quantity can hold. Clamping gives 65535, where a plain conversion
    // would wrap round to 70000 - 65536 = 4464 labels.
    line.now = 70000;
    uint16_t quantity = 0;
    played({"expect dialog 1112", "expect text 101 TV", "expect text 137 65535", "set 137 ",
            "click 1", "expect dialog 1112", "set 137 12", "click 1"},
           [&] { LabelQuantityDlg(nullptr, line, quantity).exec(); });
    EXPECT_EQ(12, quantity);
}

}  // namespace
