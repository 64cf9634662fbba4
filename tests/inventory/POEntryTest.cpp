// Purchase-order entry played on the script display over a temporary data directory; the files
// and the printed order are read back afterwards. Run with KV_UPDATE_GOLDEN=1 to write the
// golden files again after a meant change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "inventory/POFunc.h"
#include "platform/FileBrowser.h"
#include "services/RecordFileUiImpl.h"
#include "services/zAbstractPrinterDisplay.h"
#include "storage/Env.h"
#include "storage/TLineItem.h"
#include "tests/inventory/InventoryTestSupport.h"
#include "tests/inventory/POFixture.h"
#include "tests/inventory/POTestSupport.h"
#include "tests/support/GoldenSupport.h"
#include "tests/support/ScriptedProgram.h"

using namespace invtest;

namespace {

// Adds nothing to the fixture; it gives these tests their suite name.
class POEntryTest : public POFixture {};

// Follows a new PO from vendor choice through two lines and a note to the printed file, then
// checks each place the save has to reach: header, line index, on-order quantities and report. The
// total is 3 x 2.25 + 2 x 1.50 = 9.75.
TEST_F(POEntryTest, NewPOWithTwoLinesAndNotesIsSavedPostedAndPrinted) {
    seedCodes(2);
    seedVendor();
    const auto script = join({{"expect dialog 1011", "set 101 ACME", "click 1",
                               "expect dialog 1014", "expect text 101 ACME"},
                              addLine("B", "3", "2.25"),
                              addLine("A", "2", "1.50"),
                              {"expect text 103 Total: 9.75", "click 95", "expect dialog 1082",
                               "expect text 101 PO Notes:", "set 102 Deliver to the back door",
                               "click 1", "expect dialog 1014", "click 94"},
                              toFile("PO.TXT")});
    ASSERT_EQ(ScriptDisplay::Passed, run(script, [](POFunc& po) { po.newPO(); })) << transcript();
    // Slot 0 of the file is not a PO, so one saved PO makes two records and sits at index 1.
    ASSERT_EQ(2u, headers().size());
    const TPOHeader h = headers()[1];
    EXPECT_EQ(1, h.poNumber);
    // The date comes from the fixture's fixed day and not from the real clock, which also keeps
    // the golden report stable.
    EXPECT_EQ("20260603", fieldText(h.dateCreated));
    EXPECT_EQ("Deliver to the back door", fieldText(h.notes));
    // Both lines share the PO's key, so this index has to allow duplicates. Line records are 111
    // bytes long, and the walk gives the second one first.
    EXPECT_EQ((Entries{{"00000001", 222}, {"00000001", 111}}), keys("POITEM.IDX"));
    // Codes are seeded in the order A, B, so index 1 is A with 2 ordered and index 2 is B with 3,
    // although B was entered first.
    EXPECT_EQ(2.0f, codes()[1].onOrder);
    EXPECT_EQ(3.0f, codes()[2].onOrder);
    expectGolden("po_two_lines.txt", readReportFile(dir.file("PO.TXT")));
}

TEST_F(POEntryTest, NewCancelledAtTheVendorWritesNothing) {
    seedVendor();
    ASSERT_EQ(ScriptDisplay::Passed,
              run({"expect dialog 1011", "click 2"}, [](POFunc& po) { po.newPO(); }))
        << transcript();
    // The data file is not even created, and the number 1 is still free for the next PO.
    EXPECT_FALSE(std::filesystem::exists(dir.file("POINFO.DAT")));
    EXPECT_EQ(1, POFunc(nullptr).nextPONumber());
}

// The output dialog comes after the save, so cancelling it gives up the printout and not the PO.
TEST_F(POEntryTest, NewWithTheOutputCancelledIsSavedAndPostedUnprinted) {
    seedCodes(1);
    seedVendor();
    const auto script =
        join({{"expect dialog 1011", "set 101 ACME", "click 1", "expect dialog 1014"},
              addLine("A", "4", "1.00"),
              {"click 94", "expect dialog 1026", "click 2"}});
    ASSERT_EQ(ScriptDisplay::Passed, run(script, [](POFunc& po) { po.newPO(); })) << transcript();
    EXPECT_EQ(2u, headers().size());
    EXPECT_EQ(4.0f, codes()[1].onOrder);
    // The transcript would hold a print step if output had been started.
    EXPECT_EQ(std::string::npos, transcript().find("print \""));
}

// Each line's extension is rounded to cents before it is added: 0.13 + 0.13.
TEST_F(POEntryTest, TheTotalAddsRoundedExtensions) {
    seedCodes(2);
    seedVendor();
    // Three decimals are needed to enter 0.125 at all, and the precision and the picture are set
    // together. The fixture sets both again for the next test.
    configRecord->pricePrecision = 3;
    pricePicture = price3Picture;
    // 0.125 rounds to 0.13, so the total is 0.26; rounding just the sum would give 0.25. The entry
    // is then cancelled, which leaves no PO file.
    const auto script =
        join({{"expect dialog 1011", "set 101 ACME", "click 1", "expect dialog 1014"},
              addLine("A", "1", "0.125"),
              addLine("B", "1", "0.125"),
              {"expect text 103 Total: 0.26", "click 2", "expect message Cancel this function?",
               "answer Yes"}});
    ASSERT_EQ(ScriptDisplay::Passed, run(script, [](POFunc& po) { po.newPO(); })) << transcript();
    EXPECT_FALSE(std::filesystem::exists(dir.file("POINFO.DAT")));
}

// A new line goes at once; a saved one is starred, left out of the total and restored.
TEST_F(POEntryTest, RemoveAndRestoreLines) {
    seedCodes(3);
    seedVendor();
    seedPO({{"A", 1}, {"B", 2}});
    // The seeded lines cost 2 apiece: 1 x 2 + 2 x 2 = 6, and C adds 5 to make 11. Deleting C moves
    // the selection to B, and starring B leaves 2. Button 92 works both ways: it restores a
    // starred line without asking, and removes an unstarred one after a confirmation. B ends up
    // removed when 94 saves.
    const auto script =
        join({{"expect dialog 1016", "set 102 1", "click 1", "expect dialog 1014",
               "expect text 103 Total: 6.00"},
              addLine("C", "5", "1.00"),
              {"expect text 103 Total: 11.00", "key Delete",
               "expect message Confirm deletion of Item: C", "answer OK", "expect dialog 1014",
               "expect text 103 Total: 6.00", "expect text 102 B", "key Delete",
               "expect message Confirm deletion of Item: B", "answer OK", "expect text 102 *B",
               "expect text 103 Total: 2.00", "click 92", "expect text 102  B",
               "expect text 103 Total: 6.00", "click 92",
               "expect message Confirm deletion of Item: B", "answer OK", "click 94"}});
    ASSERT_EQ(ScriptDisplay::Passed, run(script, [](POFunc& po) { po.editPO(); })) << transcript();
    const std::vector<TPOItem> all = items();
    ASSERT_EQ(3u, all.size());  // C was never saved
    EXPECT_EQ(0, all[1].removed);
    // B's record stays in its slot with the flag set; what goes is its index key, so the next
    // check finds A alone.
    EXPECT_EQ(1, all[2].removed);
    EXPECT_EQ((Entries{{"00000001", 111}}), keys("POITEM.IDX"));
    // Saving has to clear the mark, or the next edit would be met by the question about a PO being
    // edited.
    EXPECT_EQ(0, headers()[1].beingEdited);
    EXPECT_EQ(0.0f, codes()[2].onOrder);  // B's 2 taken off order
}

// Tries both sides of the limit with 4 of 10 received: 3 is refused and the line keeps its 10,
// while 4 is taken. Ordered then equals received, nothing is outstanding, and the save completes
// the PO.
TEST_F(POEntryTest, EditRefusesLessThanReceivedThenCompletesThePO) {
    seedCodes(1);
    seedVendor();
    seedPO({{"A", 10, 4}});
    // A header record is 318 bytes, so the first PO lies at 318. The check makes sure the PO
    // starts out as outstanding, so that the empty index below means something.
    ASSERT_EQ((Entries{{"00000001", 318}}), keys("PO_OUT.IDX"));
    const auto script = std::vector<std::string>{
        "expect dialog 1016",
        "set 102 1",
        "click 1",
        "expect dialog 1014",
        "click 90",
        "expect dialog 1015",
        "set 105 3",
        "click 1",
        "expect message The quantity entered cannot be less than the quantity already received.",
        "answer OK",
        "expect dialog 1014",
        "expect text 102 10.00",
        "click 90",
        "expect dialog 1015",
        "set 105 4",
        "click 1",
        "expect dialog 1014",
        "click 94"};
    ASSERT_EQ(ScriptDisplay::Passed, run(script, [](POFunc& po) { po.editPO(); })) << transcript();
    EXPECT_EQ(1, headers()[1].completed);
    EXPECT_EQ(4.0f, items()[1].quantityOrdered);
    EXPECT_TRUE(keys("PO_OUT.IDX").empty());
    // Completion takes the PO out of the outstanding index but leaves it in the index by number.
    EXPECT_EQ((Entries{{"00000001", 318}}), keys("POINFO.IDX"));
    EXPECT_EQ(0.0f, codes()[1].onOrder);  // the 6 still to come, then nothing
}

TEST_F(POEntryTest, ALineAddedToACompletedPOMakesItOutstanding) {
    seedCodes(2);
    seedVendor();
    seedPO({{"A", 2, 2}});
    // Complete it through an edit without changes.
    ASSERT_EQ(ScriptDisplay::Passed,
              run({"expect dialog 1016", "set 102 1", "click 1", "expect dialog 1014", "click 94"},
                  [](POFunc& po) { po.editPO(); }))
        << transcript();
    // The rest of the test proves nothing unless the PO has really left the outstanding index
    // here.
    ASSERT_TRUE(keys("PO_OUT.IDX").empty());
    const auto script = join({{"expect dialog 1016", "set 102 1", "click 1", "expect dialog 1014"},
                              addLine("B", "3", "1.00"),
                              {"click 94"}});
    ASSERT_EQ(ScriptDisplay::Passed, run(script, [](POFunc& po) { po.editPO(); })) << transcript();
    EXPECT_EQ(0, headers()[1].completed);
    // The key comes back at the same offset: the header was rewritten in place, not saved as a
    // second PO.
    EXPECT_EQ((Entries{{"00000001", 318}}), keys("PO_OUT.IDX"));
    // Just the new line's 3 go on order, under B in slot 2.
    EXPECT_EQ(3.0f, codes()[2].onOrder);
}

TEST_F(POEntryTest, EditOfAPOBeingEditedLeavesItsBytesOnNo) {
    seedCodes(1);
    seedVendor();
    seedPO({{"A", 2}});
    {
        FILE* f = std::fopen(dir.file("POINFO.DAT").c_str(), "r+b");
        // Sets the being-edited mark straight in the file: byte 67 of the header record that
        // starts at 318. The r+b mode changes that byte without emptying the file.
        std::fseek(f, 318 + 67, SEEK_SET);
        std::fputc(1, f);
        std::fclose(f);
    }
    // Taken after the mark was set, so answering No must leave the mark standing as well.
    const std::vector<unsigned char> before = fileBytes(dir.file("POINFO.DAT"));
    ASSERT_EQ(ScriptDisplay::Passed,
              run({"expect dialog 1016", "set 102 1", "click 1",
                   "expect message The Item that you have selected is currently being edited.",
                   "answer No"},
                  [](POFunc& po) { po.editPO(); }))
        << transcript();
    EXPECT_EQ(before, fileBytes(dir.file("POINFO.DAT")));
}

// A void empties the indexes but keeps the records: the header stays, flagged as completed and
// voided, and the lines stay too. The on-order quantities 6 and 2 both fall to zero.
TEST_F(POEntryTest, VoidTakesTheLinesOffOrderAndThePOOutOfEveryIndex) {
    seedCodes(2);
    seedVendor();
    seedPO({{"A", 6}, {"B", 2}});
    ASSERT_EQ(ScriptDisplay::Passed, run({"expect dialog 1016", "set 102 1", "click 1",
                                          "expect message Confirm void of this PO", "answer OK"},
                                         [](POFunc& po) { po.voidPO(); }))
        << transcript();
    EXPECT_EQ(0.0f, codes()[1].onOrder);
    EXPECT_EQ(0.0f, codes()[2].onOrder);
    EXPECT_TRUE(keys("POINFO.IDX").empty());
    EXPECT_TRUE(keys("PO_OUT.IDX").empty());
    EXPECT_TRUE(keys("POITEM.IDX").empty());
    const TPOHeader h = headers()[1];
    EXPECT_EQ(1, h.completed);
    EXPECT_EQ(1, h.voided);  // byte 65
    EXPECT_EQ(0.0f, items()[1].quantityOrdered);
    EXPECT_EQ(1, items()[2].removed);
    // The voided PO was the highest: its number is not given again.
    seedPO({{"A", 1}});
    // No key of PO 1 is left at this point, yet the new PO gets number 2 and the third slot, at 2
    // x 318 = 636.
    EXPECT_EQ(2, headers()[2].poNumber);
    EXPECT_EQ((Entries{{"00000002", 2 * 318}}), keys("POINFO.IDX"));
}

TEST_F(POEntryTest, VoidOfAPOWithAReceiptChangesNoByte) {
    seedCodes(2);
    seedVendor();
    // One unit received on A is enough to block the void, even though nothing has come in for B.
    seedPO({{"A", 6, 1}, {"B", 2}});
    std::vector<std::vector<unsigned char>> before;
    const char* files[] = {"POINFO.DAT", "POITEMS.DAT", "POINFO.IDX",
                           "PO_OUT.IDX", "POITEM.IDX",  "COUNT.DAT"};
    // The copies are taken before the command, in the order of files, so that before[n] matches
    // files[n] in the loop below.
    for (const char* file : files) before.push_back(fileBytes(dir.file(file)));
    ASSERT_EQ(ScriptDisplay::Passed,
              run({"expect dialog 1016", "set 102 1", "click 1",
                   "expect message The item you have selected cannot be voided.", "answer OK"},
                  [](POFunc& po) { po.voidPO(); }))
        << transcript();
    for (std::size_t n = 0; n < std::size(files); ++n) {
        // Names the file in a failure message, since the comparison alone would not tell which one
        // changed.
        SCOPED_TRACE(files[n]);
        EXPECT_EQ(before[n], fileBytes(dir.file(files[n])));
    }
}

// The next-number placeholder and a number of ten digits are no PO: the entry comes back.
TEST_F(POEntryTest, TheNumberEntryTakesOnlyLivePOs) {
    seedVendor();
    // Offset 0 marks a placeholder and not a PO, so 499 is found in the index but must still be
    // turned down, with the field emptied.
    KeyIndex(POFunc::kHeaderIndexes[0]).add(numberKey(499), 0);
    // 4294967297 is 2^32 + 1: cut down to 32 bits it would turn into 1, so it must be refused
    // before such a conversion.
    ASSERT_EQ(ScriptDisplay::Passed,
              run({"expect dialog 1016", "expect text 101 PO to Select:", "set 102 499", "click 1",
                   "expect dialog 1016", "expect text 102 ", "set 102 1234567890", "click 1",
                   "expect dialog 1016", "set 102 4294967297", "click 1", "expect dialog 1016",
                   "click 2"},
                  [](POFunc& po) { po.editPO(); }))
        << transcript();
    // The file may be absent or hold slot 0 alone; headers() is read only when the file exists.
    EXPECT_FALSE(std::filesystem::exists(dir.file("POINFO.DAT")) && headers().size() > 1);
}

}  // namespace

namespace {

TEST_F(POEntryTest, TheIndexPickListsOfferLivePOsAndSayWhenThereAreNone) {
    seedCodes(1);
    seedVendor();
    start({"expect message There are no matches for the criteria entered.", "answer OK"});
    // With no PO in the index no list is opened: the user gets the message and the caller gets -1.
    EXPECT_EQ(-1, POFunc(nullptr).pickPO("5?", 0));
    EXPECT_EQ(ScriptDisplay::Passed, finish()) << transcript();

    seedPO({{"A", 1}});
    seedPO({{"A", 1, 1}});
    seedPO({{"A", 1}});
    // The second one completed, the third voided.
    KeyIndex(POFunc::kHeaderIndexes[1]).remove(numberKey(2), 636);
    KeyIndex(POFunc::kHeaderIndexes[0]).remove(numberKey(3), 954);
    KeyIndex(POFunc::kHeaderIndexes[1]).remove(numberKey(3), 954);
    start({"expect dialog 1017", "expect text 101 1        ACME             Acme Supply",
           "select 101 2        ACME", "expect text 101 2        ACME", "click 1"});
    // PO 2 is completed but still in the index by number, so this list offers it.
    EXPECT_EQ(2, POFunc(nullptr).pickPO("?", 0));
    EXPECT_EQ(ScriptDisplay::Passed, finish()) << transcript();
    // The dump step puts the list into the transcript, which the search below depends on. Nothing
    // is selected, so button 1 takes the first entry, PO 1.
    start({"expect dialog 1017", "dump", "click 1"});
    EXPECT_EQ(1, POFunc(nullptr).pickPO("", 1));
    EXPECT_EQ(ScriptDisplay::Passed, finish()) << transcript();
    // The quote before the 2 ties the match to the start of a list entry.
    EXPECT_EQ(std::string::npos, transcript().find("\"2        ACME")) << transcript();
}

}  // namespace

namespace {

// Reprint of a PO whose vendor has no key: the vendor block is empty, the lines are there.
TEST_F(POEntryTest, ReprintOfAPOWithoutItsVendorPrintsAnEmptyVendorBlock) {
    seedCodes(1);
    seedVendor("OTHER");
    {
        POFunc po(nullptr);
        // The code is put straight into the header, since the vendor dialog is left out here.
        // OTHER is seeded so that the file has a vendor which must not be printed in place of the
        // absent one.
        setFieldText(po.header().vendorCode, "GHOST");
        addPOLine(po, {"A", 3}, 2);
        ASSERT_EQ(1, po.savePO());
    }
    const auto script = join({{"expect dialog 1016", "set 102 1", "click 1"}, toFile("RE.TXT")});
    ASSERT_EQ(ScriptDisplay::Passed, run(script, [](POFunc& po) { po.reprintPO(); }))
        << transcript();
    const std::string text = readReportFile(dir.file("RE.TXT"));
    EXPECT_EQ(std::string::npos, text.find("GHOST")) << text;
    EXPECT_EQ(std::string::npos, text.find("OTHER")) << text;
    // The line end directly after the label shows that the name is blank and that the label itself
    // is still printed.
    EXPECT_NE(std::string::npos, text.find("Vendor Name:\r\n")) << text;
    EXPECT_NE(std::string::npos, text.find("P.O. #:          1")) << text;
    EXPECT_NE(std::string::npos, text.find("Line Items: 1")) << text;
}

}  // namespace
