// The vendor commands played on the script display over a temporary data directory; the files
// are read back afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "inventory/InventoryResources.h"
#include "inventory/POFunc.h"
#include "inventory/VendorFunc.h"
#include "platform/ResourceUses.h"
#include "services/RecordFileUiImpl.h"
#include "tests/inventory/InventoryTestSupport.h"
#include "tests/support/ScriptedProgram.h"

using namespace invtest;

namespace {

// Plays scripts over the vendor operations and then reads the data and index files to see what was
// stored. The run helper loads the script, gives a new VendorFunc to the operation and returns the
// script's result; add uses it to create vendors through the New command. Records are 613 bytes
// long and record 0 holds no vendor, so the first vendor added is at index 1 and offset 613, the
// second at index 2 and offset 1226.
class VendorUiTest : public ScriptedProgramTest {
  protected:
    VendorUiTest() : scopedUi_(ui_) {}
    std::vector<TVendor> vendors() const { return readRecords<TVendor>(dir.file("VENDOR.DAT")); }
    Entries keys() const { return indexEntries(dir.file("VENDOR.IDX"), 0); }
    // Runs the command's operation under the script.
    template <class Operation>
    int run(std::vector<std::string> script, Operation operation) {
        start(std::move(script));
        VendorFunc f(nullptr);
        operation(f);
        return finish();
    }
    // Adds the vendor through New: the code, then the dialog's fields.
    void add(const std::string& code, std::vector<std::string> fields) {
        // The caller's lines are played in order between the opening of dialog 1012 and the click
        // that saves it. The code dialog 1011 is already handled here, so they name only fields of
        // 1012.
        std::vector<std::string> script{"expect dialog 1011", "set 101 " + code, "click 1",
                                        "expect dialog 1012"};
        script.insert(script.end(), fields.begin(), fields.end());
        script.push_back("click 1");
        ASSERT_EQ(ScriptDisplay::Passed, run(script, [](VendorFunc& f) { f.newVendorCommand(); }))
            << transcript();
    }

  private:
    // Declared before scopedUi_, which is built from it and must be destroyed first.
    RecordFileUiImpl ui_;
    ScopedRecordFileUi scopedUi_;
};

TEST_F(VendorUiTest, TheVendorResourcesExist) {
    // No dialog is played; the empty script is there to start the program whose resources are
    // examined.
    start({});
    EXPECT_EQ(findMissingResources(app().resources(), kVendorResourceUses),
              std::vector<std::string>{});
    EXPECT_EQ(findRepeatedControlIds(app().resources()), std::vector<std::string>{});
}

TEST_F(VendorUiTest, NewStoresTrimmedFieldsAndCopiesTheShippingBlock) {
    // With no vendor on file, "?" has nothing to offer: the code dialog comes back with its field
    // empty, and the script then enters ACME.
    ASSERT_EQ(
        ScriptDisplay::Passed,
        run({"expect dialog 1011", "set 101 ?", "click 1", "expect dialog 1011", "expect text 101 ",
             "set 101 ACME", "click 1", "expect dialog 1012", "expect text 101 ACME",
             "set 102   Acme Supply  ", "set 103 1 Main St", "set 105 Springfield", "set 107 12345",
             "set 114 555-123-4567", "set 119 Net 30", "click 1"},
            [](VendorFunc& f) { f.newVendorCommand(); }))
        << transcript();
    const std::vector<TVendor> v = vendors();
    ASSERT_EQ(2u, v.size());
    EXPECT_EQ("ACME", fieldText(v[1].code));
    EXPECT_EQ("Acme Supply", fieldText(v[1].name));
    // The script fills only shipping fields and leaves box 124 as it was, so the mailing values
    // can only come from the copy.
    EXPECT_EQ("1 Main St", fieldText(v[1].mailStreet1));
    EXPECT_EQ("Springfield", fieldText(v[1].mailCity));
    EXPECT_EQ("12345", fieldText(v[1].mailZip));
    EXPECT_EQ("555-123-4567", fieldText(v[1].phone));
    EXPECT_EQ("Net 30", fieldText(v[1].terms));
    EXPECT_EQ((Entries{{"ACME", 613}}), keys());
    const std::vector<unsigned char> bytes = fileBytes(dir.file("VENDOR.DAT"));
    // Two records of 613 bytes: the leading one and ACME.
    ASSERT_EQ(1226u, bytes.size());
    const std::string record(bytes.begin() + 613, bytes.end());
    // The raw bytes pin the record layout, which a round trip through TVendor could not do. The
    // explicit length keeps the embedded zeros: four before the code, four letters and the
    // terminator make 9.
    EXPECT_EQ(std::string("\0\0\0\0ACME\0", 9), record.substr(0, 9));
    EXPECT_EQ(std::string("Acme Supply\0", 12), record.substr(20, 12));
    EXPECT_EQ(std::string("1 Main St\0", 10), record.substr(156, 10));  // mailing street
    EXPECT_EQ(std::string("555-123-4567\0", 13), record.substr(282, 13));
    EXPECT_EQ(std::string("Net 30\0", 7), record.substr(340, 7));
    // 380 + 2 + 231 = 613, so this comparison covers the rest of the record.
    EXPECT_EQ(std::string(2 + 231, '\0'), record.substr(380));  // marks and notes

    // The same code again is refused and adds nothing.
    ASSERT_EQ(ScriptDisplay::Passed,
              run({"expect dialog 1011", "set 101 ACME", "click 1",
                   "expect message The code entered already exists.", "answer OK"},
                  [](VendorFunc& f) { f.newVendorCommand(); }))
        << transcript();
    EXPECT_EQ(2u, vendors().size());
}

// A mailing address of its own leaves the box unchecked: changing the shipping block keeps it.
TEST_F(VendorUiTest, EditKeepsAMailingAddressOfItsOwn) {
    // Box 124 is cleared before the mailing city is set, and the street is typed only in the
    // shipping block. The stored mailing street therefore stays empty.
    add("ACME", {"set 102 Acme", "check 124 off", "set 103 Ship St", "set 110 Mailtown"});
    ASSERT_EQ("Mailtown", fieldText(vendors().at(1).mailCity));
    ASSERT_EQ(ScriptDisplay::Passed, run({"expect dialog 1011", "set 101 ACME", "click 1",
                                          "expect dialog 1012", "set 105 Shipville", "click 1"},
                                         [](VendorFunc& f) { f.editVendor(); }))
        << transcript();
    const TVendor v = vendors().at(1);
    EXPECT_EQ("Shipville", fieldText(v.shipCity));
    EXPECT_EQ("Mailtown", fieldText(v.mailCity));
    EXPECT_EQ("", fieldText(v.mailStreet1));
    // This result is what keeps the box unchecked when the vendor is opened again.
    EXPECT_FALSE(mailingStartsAsShipping(v));
}

TEST_F(VendorUiTest, NotesChangedBeforeACancelledEditAreKept) {
    add("ACME", {"set 102 Acme"});
    ASSERT_EQ(ScriptDisplay::Passed,
              run({"expect dialog 1011", "set 101 ACME", "click 1", "expect dialog 1012",
                   "set 102 Changed", "click 95", "expect dialog 1082",
                   "expect text 101 Vendor Notes:", "set 102 Call before noon", "click 1",
                   "expect dialog 1012", "click 2"},
                  [](VendorFunc& f) { f.editVendor(); }))
        << transcript();
    // Click 1 in the notes dialog 1082 stores the notes at once, while click 2 in dialog 1012
    // drops only the new name.
    const TVendor v = vendors().at(1);
    EXPECT_EQ("Acme", fieldText(v.name));
    EXPECT_EQ("Call before noon", fieldText(v.notes));
    // Cancelling also has to clear the mark, or the next edit would ask as if another workstation
    // held the vendor.
    EXPECT_EQ(0, v.beingEdited);
}

TEST_F(VendorUiTest, EditAsksWhenAnotherWorkstationEdits) {
    add("ACME", {"set 102 Acme"});
    {
        VendorFunc f(nullptr);
        RecordFile<TVendor> file(VendorFunc::kFile);
        file.open(FileServices::kReadWrite);
        // Sets the mark directly in ACME's record at offset 613, as an edit on another workstation
        // would leave it.
        file.rewrite(613, [](TVendor& v) {
            v.beingEdited = 1;
            return true;
        });
        file.close();
    }
    // Taken after the mark is set, so the comparison also proves that answering No leaves the
    // other workstation's mark alone.
    const std::vector<unsigned char> before = fileBytes(dir.file("VENDOR.DAT"));
    ASSERT_EQ(ScriptDisplay::Passed,
              run({"expect dialog 1011", "set 101 ACME", "click 1",
                   "expect message The Item that you have selected is currently being edited.",
                   "answer No"},
                  [](VendorFunc& f) { f.editVendor(); }))
        << transcript();
    EXPECT_EQ(before, fileBytes(dir.file("VENDOR.DAT")));
}

TEST_F(VendorUiTest, DeleteIsRefusedForAVendorOnAPO) {
    add("ACME", {"set 102 Acme"});
    add("BOLT", {"set 102 Bolt"});
    {
        // The saved PO carries ACME as its vendor code, which is what blocks the deletion. BOLT is
        // on no PO and can go.
        POFunc po(nullptr);
        setFieldText(po.header().vendorCode, "ACME");
        ASSERT_EQ(1, po.savePO());
    }
    // The refusal comes after the confirmation, so the script has two messages to answer.
    ASSERT_EQ(ScriptDisplay::Passed,
              run({"expect dialog 1011", "set 101 ACME", "click 1",
                   "expect message Confirm deletion of Vendor: ACME", "answer OK",
                   "expect message exists on an Invoice, Order, or a PO, and cannot be deleted.",
                   "answer OK"},
                  [](VendorFunc& f) { f.deleteVendor(); }))
        << transcript();
    EXPECT_EQ(0, vendors().at(1).deleted);
    // An unknown code leads back to the code dialog. "B?" then opens the selection list 1013,
    // where click 1 takes BOLT.
    ASSERT_EQ(ScriptDisplay::Passed,
              run({"expect dialog 1011", "set 101 X", "click 1",
                   "expect message The item entered does not exist.", "answer OK",
                   "expect dialog 1011", "set 101 B?", "click 1", "expect dialog 1013", "click 1",
                   "expect message Confirm deletion of Vendor: BOLT", "answer OK"},
                  [](VendorFunc& f) { f.deleteVendor(); }))
        << transcript();
    // Deletion marks the record and keeps it in place, so BOLT is still read at index 2; only its
    // key leaves the index.
    EXPECT_EQ(1, vendors().at(2).deleted);
    EXPECT_EQ((Entries{{"ACME", 613}}), keys());
}

TEST_F(VendorUiTest, SelectVendorAddsAnUnknownCodeAndComesBackWithIt) {
    std::string code;
    // Started here and not through run, because f and code are examined after the script. Saving
    // the new vendor returns to dialog 1011 with NEWCO filled in, and one more click accepts it.
    start({"expect dialog 1011", "set 101 NEWCO", "click 1",
           "expect message The Vendor: NEWCO, does not exist.  Is this a new Code?", "answer Yes",
           "expect dialog 1012", "set 102 New Company", "click 1", "expect dialog 1011",
           "expect text 101 NEWCO", "click 1"});
    VendorFunc f(nullptr);
    EXPECT_EQ(1, f.selectVendor(code));
    EXPECT_EQ(ScriptDisplay::Passed, finish()) << transcript();
    EXPECT_EQ("NEWCO", code);
    EXPECT_EQ("New Company", fieldText(f.record().name));
}

TEST_F(VendorUiTest, VerifyRebuildsALostIndex) {
    add("ACME", {"set 102 Acme"});
    add("BOLT", {"set 102 Bolt"});
    // The data file stays, so the keys and offsets must be rebuilt from its records: ACME at 613
    // and BOLT at 2 * 613 = 1226.
    std::filesystem::remove(dir.file("VENDOR.IDX"));
    EXPECT_EQ(1, VendorFunc(nullptr).verifyIndexes());
    EXPECT_EQ((Entries{{"ACME", 613}, {"BOLT", 1226}}), keys());
}

}  // namespace
