/*
 * Runs the upkeep of the customer file: delete, merge, undelete, verify, pack and purge, checking
 * both the records and the three indexes after each. Whether a customer is still needed is
 * answered by holders registered in custusage, each with up to three callbacks: is the customer in
 * use, rewrite one number to another, and scan a batch for customers that are named. The fixtures
 * register callbacks that log their calls and give set answers, so the tests also see who was
 * asked and in what order. Where nothing may change, the files are compared byte for byte with an
 * earlier copy.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "sales/CustFunc.h"
#include "sales/CustKeys.h"
#include "sales/CustomerUsage.h"
#include "storage/Collections.h"
#include "storage/FileServices.h"
#include "storage/IndexEngine.h"
#include "storage/KeyIndex.h"
#include "storage/SummaryItems.h"
#include "storage/TextField.h"
#include "tests/sales/SalesFixture.h"
#include "tests/support/ProgressFaults.h"
#include "tests/support/ScriptedRecordFileUi.h"

namespace {

// A record's length and also the header's, so record n lies at n * 664 and its index entries end
// in that offset.
constexpr int32_t kSize = 664;

using custusage::Holder;

class CustMaintenanceTest : public SalesTest {
  protected:
    CustMaintenanceTest() { custusage::clear(); }
    // The registered callbacks point at this fixture. The registry outlives it, so they must be
    // taken out before it is gone.
    ~CustMaintenanceTest() override { custusage::clear(); }

    TCustomer stored(int32_t recordNumber) const {
        return storedRecord<TCustomer>("CUST.DAT", recordNumber);
    }
    // Sets one byte of record n in CUST.DAT, as another workstation or an old file leaves it.
    void poke(int32_t recordNumber, std::size_t at, unsigned char value) {
        // Rewrites the whole file with one byte changed. The record must already exist, because
        // the offset is not checked.
        std::string bytes = dir.read("CUST.DAT");
        bytes[std::size_t(recordNumber) * kSize + at] = char(value);
        dir.write("CUST.DAT", bytes);
    }
    // One string of all four files, to be taken before and after an operation. The bar keeps bytes
    // from passing unnoticed from the end of one file to the start of the next.
    std::string files() const {
        std::string all;
        for (const char* f : {"CUST.DAT", "CUSTNAME.IDX", "CUSTNUM.IDX", "CUSTPHON.IDX"})
            all += dir.read(f) + "|";
        return all;
    }
    // Looks for the number key at whatever offset it points to. The key has eight digits and ends
    // with the @, so 5 is searched as "00000005@".
    bool keyed(int32_t number) const {
        const std::vector<std::string> numbers = keys("CUSTNUM.IDX");
        char key[16];
        std::snprintf(key, sizeof key, "%8.8d@", int(number));
        return std::any_of(numbers.begin(), numbers.end(),
                           [&](const std::string& e) { return e.rfind(key, 0) == 0; });
    }
    // Every holder answers the in-use question as given (kUnbuilt: left unregistered).
    static constexpr int16_t kUnbuilt = -2;
    // 1 means in use, 0 not in use and -1 that the holder could not find out. The rewrite and scan
    // callbacks stay empty, as deleting does not need them.
    void documentsAnswer(int16_t invoices, int16_t orders, int16_t serviceOrders) {
        const std::pair<Holder, int16_t> answers[] = {{Holder::invoices, invoices},
                                                      {Holder::orders, orders},
                                                      {Holder::serviceOrders, serviceOrders}};
        for (const auto& [holder, answer] : answers) {
            if (answer == kUnbuilt) continue;
            custusage::registerHolder(holder, {[this, holder, answer](Window*, int32_t) {
                                                   asked.push_back(holder);
                                                   return answer;
                                               },
                                               {},
                                               {}});
        }
    }
    // The holders in the order they were asked; it shows where the questions stopped.
    std::vector<Holder> asked;
};

TEST_F(CustMaintenanceTest, DeleteOfANoDeleteCustomerShowsNothingAndChangesNothing) {
    addCustomer("Smith", "Ann", "555-123-4567");
    poke(1, offsetof(TCustomer, noDelete), 1);
    documentsAnswer(0, 0, 0);
    // Taken after the protection flag is set, so the flag itself is no difference.
    const std::string before = files();
    // The script ends at the lookup: a protected customer is turned down before the confirmation,
    // with no box and the result -1.
    start({"expect dialog 1010", "expect text 102 Customer to Delete:", "set 101 #1", "click 1"});
    EXPECT_EQ(CustFunc(nullptr).deleteCustomer(0, 1), -1);
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    EXPECT_FALSE(transcriptHas("message")) << transcript();
    EXPECT_EQ(files(), before);
}

TEST_F(CustMaintenanceTest, DeleteAsksTheDocumentsAndRefusesWhatItCannotCheck) {
    const std::string inUse =
        "expect message The item you wish to delete exists on an Invoice, Order, or a PO, and "
        "cannot be deleted.";
    struct Case {
        const char* name;
        int16_t invoices, orders, serviceOrders;
        bool deleted;
        bool inUseBox;
        std::vector<Holder> asked;
    };
    // Invoices are asked first, then orders, then service orders, and the first answer other than
    // 0 ends the questions. A 1 brings up the in-use box. A -1 or a holder that is not registered
    // refuses too, but without that box, because nothing is known to refer to the customer.
    const Case cases[] = {
        {"nothing refers",
         0,
         0,
         0,
         true,
         false,
         {Holder::invoices, Holder::orders, Holder::serviceOrders}},
        {"on an invoice", 1, 0, 0, false, true, {Holder::invoices}},
        {"has an order", 0, 1, 0, false, true, {Holder::invoices, Holder::orders}},
        {"has a service order",
         0,
         0,
         1,
         false,
         true,
         {Holder::invoices, Holder::orders, Holder::serviceOrders}},
        {"order file not opened", 0, -1, 0, false, false, {Holder::invoices, Holder::orders}},
        {"service orders not built",
         0,
         0,
         kUnbuilt,
         false,
         false,
         {Holder::invoices, Holder::orders}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty directory, so Jones is record 1 and Smith record 2 every
        // time.
        std::filesystem::remove_all(dir.path());
        std::filesystem::create_directory(dir.path());
        // Without this the case with no service orders would still find the callback registered by
        // the case before it.
        custusage::clear();
        asked.clear();
        addCustomer("Jones", "Bo", "555-222-3333");
        addCustomer("Smith", "Ann", "555-123-4567");
        documentsAnswer(c.invoices, c.orders, c.serviceOrders);
        // Collects the entries of record 1 in the order name, number, phone. They are what each
        // index must hold once Smith, at 1328, is deleted.
        std::vector<std::string> jones;
        for (const char* index : {"CUSTNAME.IDX", "CUSTNUM.IDX", "CUSTPHON.IDX"}) {
            for (const std::string& e : keys(index))
                if (e.ends_with("@664")) jones.push_back(e);
        }
        const std::string before = files();
        std::vector<std::string> script = {"set 101 #2", "click 1",
                                           "expect message Confirm deletion of Customer: Smith",
                                           "answer OK"};
        // The box appears only when a holder said 1; the script would fail on a box that is
        // missing or one too many.
        if (c.inUseBox) script.insert(script.end(), {inUse, "answer OK"});
        start(script);
        EXPECT_EQ(CustFunc(nullptr).deleteCustomer(0, 1), c.deleted ? 1 : -1);
        EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
        EXPECT_EQ(asked, c.asked);
        if (c.deleted) {
            // Deleting flags the record and takes its keys out, but leaves the record in its
            // place, from where undelete can bring it back.
            EXPECT_EQ(stored(2).deleted, 1);
            EXPECT_EQ(keys("CUSTNAME.IDX"), std::vector<std::string>{jones[0]});
            EXPECT_EQ(keys("CUSTNUM.IDX"), std::vector<std::string>{jones[1]});
            EXPECT_EQ(keys("CUSTPHON.IDX"), std::vector<std::string>{jones[2]});
        } else {
            EXPECT_EQ(files(), before);
        }
    }
}

TEST_F(CustMaintenanceTest, DeleteCancelledAtTheConfirmationChangesNothing) {
    addCustomer("Smith", "Ann");
    documentsAnswer(0, 0, 0);
    const std::string before = files();
    start({"set 101 #1", "click 1", "expect message Confirm deletion of Customer: Smith",
           "answer Cancel"});
    EXPECT_EQ(CustFunc(nullptr).deleteCustomer(0, 1), -1);
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    // The confirmation comes before the documents are asked, so a Cancel spares all the searches.
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(files(), before);
}

// The lock box ends the command whichever button is pressed.
TEST_F(CustMaintenanceTest, DeleteEndsAtTheLockBoxEvenOnRetry) {
    addCustomer("Smith", "Ann");
    documentsAnswer(0, 0, 0);
    shareDataDirectory();
    // Holds the bytes of record 1, the customer to be deleted.
    OtherWorkstation other(dir.file("CUST.DAT"), kSize, kSize);
    ASSERT_TRUE(other.holds());
    const std::string before = files();
    // The lock box comes in place of the confirmation, so the record is locked before the user is
    // asked. The script ends at Retry: no second box may follow.
    start({"set 101 #1", "click 1", "expect message Unable to obtain required file lock.",
           "answer Retry"});
    EXPECT_EQ(CustFunc(nullptr).deleteCustomer(0, 1), -1);
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    EXPECT_EQ(files(), before);
}

// From the menu, with the answers registered at start-up: an order file that cannot be read
// (its open box cancelled) is no "not on an order", and the delete changes nothing. A directory
// in the file's place opens for reading but holds no order: it is no file either.
TEST_F(CustMaintenanceTest, MenuDeleteRefusesWhileTheOrdersCannotBeAsked) {
    for (const bool directory : {false, true}) {
        SCOPED_TRACE(directory ? "a directory" : "a link to nothing");
        std::filesystem::remove_all(dir.path());
        std::filesystem::create_directory(dir.path());
        addCustomer("Smith", "Ann", "555-123-4567");
        // The link leads into a directory that does not exist, so the order file can neither be
        // opened nor be created through it.
        if (directory)
            std::filesystem::create_directory(dir.file("ORDER.DAT"));
        else
            std::filesystem::create_symlink(dir.file("missing/file"), dir.file("ORDER.DAT"));
        const std::string before = files();
        // Runs the whole program from its first dialog to Alt+X. No test callbacks are registered
        // here; the answers come from the program itself.
        EXPECT_EQ(
            play({"expect dialog 1124", "click 1", "menu 113", "expect dialog 1010",
                  "expect text 102 Customer to Delete:", "set 101 #1", "click 1",
                  "expect message Confirm deletion of Customer: Smith", "answer OK",
                  "expect message Unable to open required file.", "answer Cancel", "key Alt+X"}),
            0)
            << transcript();
        EXPECT_EQ(files(), before);
        // A file that cannot be read must not be reported as an order that was found.
        EXPECT_FALSE(transcriptHas("cannot be deleted")) << transcript();
    }
}

// Adds logging rewrite callbacks and the dialog script for merging customer 1 into customer 2.
class CustMergeTest : public CustMaintenanceTest {
  protected:
    // Orders, invoices and service orders note each rewrite; a holder given -1 is not built.
    void documentsRewrite(int16_t serviceOrders) {
        for (Holder holder : {Holder::orders, Holder::invoices, Holder::serviceOrders}) {
            // Leaves service orders unregistered for any value but 1, so the merge has no way to
            // rewrite them.
            if (holder == Holder::serviceOrders && serviceOrders != 1) continue;
            custusage::registerHolder(holder, {{},
                                               [this, holder](Window*, int32_t from, int32_t to) {
                                                   rewrites.push_back({holder, from, to});
                                                   return int16_t(1);
                                               },
                                               {}});
        }
    }
    // The defaulted comparison lets whole lists of rewrites be compared, order included.
    struct Rewrite {
        Holder holder;
        int32_t from, to;
        bool operator==(const Rewrite&) const = default;
    };
    std::vector<Rewrite> rewrites;
    // The confirmation names both customers, so a test using this script must first add Ann Smith
    // and then Bo Jones.
    const std::vector<std::string> mergeScript = {
        "expect text 102 Source Customer:",
        "set 101 #1",
        "click 1",
        "expect text 102 Target Customer:",
        "set 101 #2",
        "click 1",
        "expect message Confirm rename/merge of Customer Smith, Ann #1 to Jones, Bo #2.",
        "answer OK"};
};

TEST_F(CustMergeTest, TargetEqualToSourceAsksTheSourceAgain) {
    addCustomer("Smith", "Ann");
    documentsRewrite(1);
    const std::string before = files();
    // Choosing the source again as target does not end the command; it starts over with the
    // source, and button 2 leaves it.
    start({"expect text 102 Source Customer:", "set 101 #1", "click 1",
           "expect text 102 Target Customer:", "set 101 #1", "click 1",
           "expect message The target cannot match the source.", "answer OK",
           "expect text 102 Source Customer:", "click 2"});
    CustFunc(nullptr).mergeCustomers();
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    // The comparison is made before any holder is called.
    EXPECT_TRUE(rewrites.empty());
    EXPECT_EQ(files(), before);
}

TEST_F(CustMergeTest, MergeMovesEveryReferenceThenDeletesTheSource) {
    addCustomer("Smith", "Ann", "555-123-4567");
    addCustomer("Jones", "Bo", "555-222-3333");
    // Two account entries of customer 1. No holder is registered for them, so the merge has to
    // change ACCOUNT.DAT itself.
    ASSERT_GT(post(1, 1, 10, "19950301", 10.0f), 0);
    ASSERT_GT(post(1, 2, 0, "19950302", -5.0f), 0);
    documentsRewrite(1);
    // The bytes of record 2, to show at the end that the target customer takes over nothing from
    // the source's record.
    const std::string target = dir.read("CUST.DAT").substr(2 * kSize, kSize);
    start(mergeScript);
    CustFunc(nullptr).mergeCustomers();
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    // Orders go first, then invoices, then service orders, each once and from 1 to 2.
    EXPECT_EQ(rewrites, (std::vector<Rewrite>{{Holder::orders, 1, 2},
                                              {Holder::invoices, 1, 2},
                                              {Holder::serviceOrders, 1, 2}}));
    EXPECT_EQ(storedRecord<TARTransaction>("ACCOUNT.DAT", 1).customerNumber, 2);
    EXPECT_EQ(storedRecord<TARTransaction>("ACCOUNT.DAT", 2).customerNumber, 2);
    // The source goes last, when nothing refers to it any more: its record is flagged and its keys
    // are taken out.
    EXPECT_EQ(stored(1).deleted, 1);
    EXPECT_FALSE(keyed(1));
    EXPECT_EQ(keys("CUSTPHON.IDX"), std::vector<std::string>{"222-3333@1328"});
    EXPECT_EQ(dir.read("CUST.DAT").substr(2 * kSize, kSize), target);
}

TEST_F(CustMergeTest, ANoDeleteSourceKeepsItsRecordButLosesItsDocuments) {
    addCustomer("Smith", "Ann");
    addCustomer("Jones", "Bo");
    ASSERT_GT(post(1, 1, 10, "19950301", 10.0f), 0);
    poke(1, offsetof(TCustomer, noDelete), 1);
    documentsRewrite(1);
    start(mergeScript);
    CustFunc(nullptr).mergeCustomers();
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    // The protection covers the customer's record, not its documents. These all move to customer
    // 2, while the source stays live and keyed with nothing referring to it.
    EXPECT_EQ(rewrites.size(), 3u);
    EXPECT_EQ(storedRecord<TARTransaction>("ACCOUNT.DAT", 1).customerNumber, 2);
    EXPECT_EQ(stored(1).deleted, 0);
    EXPECT_TRUE(keyed(1));
}

// What was rewritten stays rewritten; the source stays.
TEST_F(CustMergeTest, AnUnfinishedRewriteKeepsTheSource) {
    addCustomer("Smith", "Ann");
    addCustomer("Jones", "Bo");
    ASSERT_GT(post(1, 1, 10, "19950301", 10.0f), 0);
    // Service orders are left out, so the references cannot all be moved.
    documentsRewrite(-1);
    // The shared script is constant; this copy gets the extra box that reports the unfinished
    // merge.
    std::vector<std::string> script = mergeScript;
    script.insert(
        script.end(),
        {"expect message Not all references were modified; Item not Renamed/Merged.", "answer OK"});
    start(script);
    CustFunc(nullptr).mergeCustomers();
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    // The holders that are there have done their part, and the account entry has moved too;
    // nothing is turned back. Keeping the source means that what still names customer 1 finds it.
    EXPECT_EQ(rewrites, (std::vector<Rewrite>{{Holder::orders, 1, 2}, {Holder::invoices, 1, 2}}));
    EXPECT_EQ(storedRecord<TARTransaction>("ACCOUNT.DAT", 1).customerNumber, 2);
    EXPECT_EQ(stored(1).deleted, 0);
    EXPECT_TRUE(keyed(1));
}

TEST_F(CustMaintenanceTest, UndeleteListsDeletedCustomersOfTheWholeFile) {
    char name[16];
    // 120 customers, one of them deleted near the start and one near the end, so a search that
    // stopped early would miss the second.
    for (int n = 1; n <= 120; ++n) {
        std::snprintf(name, sizeof name, "Cust%03d", n);
        addCustomer(name, "F", "555-100-" + std::to_string(1000 + n));
    }
    // A number as first argument skips the lookup, and 0 as second skips both the confirmation and
    // the questions to the documents: no holder is registered here, yet the delete succeeds.
    ASSERT_EQ(CustFunc(nullptr).deleteCustomer(5, 0), 1);
    ASSERT_EQ(CustFunc(nullptr).deleteCustomer(110, 0), 1);
    start({"expect dialog 1056", "dump", "select 101 Cust110, F", "click 1"});
    CustFunc(nullptr).undeleteCustomer();
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    // The leading 0 and 1 count the lines of the list. They are not customer numbers.
    EXPECT_TRUE(transcriptHas("0        Cust005, F")) << transcript();
    EXPECT_TRUE(transcriptHas("1        Cust110, F")) << transcript();
    EXPECT_EQ(stored(110).deleted, 0);
    EXPECT_EQ(stored(5).deleted, 1);
    EXPECT_TRUE(keyed(110));
    EXPECT_FALSE(keyed(5));
    const std::vector<std::string> phones = keys("CUSTPHON.IDX");
    // The restored keys point at the place the record kept all along: 110 * 664 = 73040.
    EXPECT_NE(std::find(phones.begin(), phones.end(), "100-1110@" + std::to_string(110 * kSize)),
              phones.end());
}

// A deleted customer whose number went to a newer customer is not offered; one whose number
// was given again while the list was open stays deleted.
TEST_F(CustMaintenanceTest, UndeleteLeavesANumberGivenAgain) {
    addCustomer("Alpha");
    addCustomer("Beta");
    ASSERT_EQ(CustFunc(nullptr).deleteCustomer(1, 0), 1);
    ASSERT_EQ(CustFunc(nullptr).deleteCustomer(2, 0), 1);
    // With both number keys gone, numbering starts at 1 again. Gamma is customer 1 but record 3,
    // so Alpha's old number is taken.
    EXPECT_EQ(addCustomer("Gamma"), 1);
    std::vector<std::string> lines;
    TestDisplay& steps = startSteps();
    steps.then([&lines](const ScreenState& screen) {
        if (const ControlState* list = findControl(activeWindow(screen), 101)) lines = list->lines;
        InputEvent select = makeEvent(InputEvent::Type::Select, 101);
        select.selection = {0};
        return select;
    });
    steps.then([this](const ScreenState&) {
        // Another workstation gives number 2 again meanwhile.
        IndexDescriptor index{};
        indexOpen(dir.file("CUSTNUM.IDX"), index, 0);
        IndexEntry e{};
        setIndexKey(e, "00000002");
        // Just behind the three records, where a fourth customer would lie. The entry alone takes
        // the number; no record is written for it.
        e.recordOffset = 4 * kSize;
        indexAdd(e, index);
        indexClose(index);
        return clickEvent(1);
    });
    CustFunc(nullptr).undeleteCustomer();
    EXPECT_TRUE(steps.done());
    EXPECT_EQ(lines, std::vector<std::string>{"0        Beta, "});
    EXPECT_EQ(stored(1).deleted, 1);
    // The number is looked up again after the choice, not just when the list is built, so two live
    // customers cannot end up with number 2.
    EXPECT_EQ(stored(2).deleted, 1);
}

TEST_F(CustMaintenanceTest, VerifyRestoresEveryIndexFromTheRecords) {
    addCustomer("Smith", "Ann", "555-123-4567");
    addCustomer("Jones", "Bo", "555-222-3333");
    addCustomer("Brown", "Cy", "5551234");
    // The entries as normal adding made them, which the rebuild must reach again. Brown's phone
    // has no dashes and so no key.
    const std::vector<std::string> names = keys("CUSTNAME.IDX"), numbers = keys("CUSTNUM.IDX"),
                                   phones = keys("CUSTPHON.IDX");
    // One index is missing altogether and another gets an entry too many, so the rebuild has to
    // add keys as well as drop them.
    std::filesystem::remove(dir.file("CUSTNAME.IDX"));
    {
        // A phone key that no longer belongs to its record.
        IndexDescriptor index{};
        indexOpen(dir.file("CUSTPHON.IDX"), index, 1);
        IndexEntry e{};
        setIndexKey(e, "222-3333");
        // Points the end of Jones's phone number at Smith's record.
        e.recordOffset = kSize;
        indexAdd(e, index);
        indexClose(index);
    }
    EXPECT_EQ(play({"expect dialog 1124", "click 1", "menu 159", "key Alt+X"}), 0) << transcript();
    EXPECT_TRUE(transcriptHas("Verifying Customer Indexes")) << transcript();
    EXPECT_EQ(keys("CUSTNAME.IDX"), names);
    EXPECT_EQ(keys("CUSTNUM.IDX"), numbers);
    EXPECT_EQ(keys("CUSTPHON.IDX"), phones);
}

// The phone keys the rebuild gives are those a new customer gets.
TEST_F(CustMaintenanceTest, VerifyBuildsPhoneKeysAsNewCustomersHaveThem) {
    // Of these just the form with three, three and four digits between dashes gets a key. The
    // others are too short, too long or dashed in another way, and must be left out rather than
    // cut to fit.
    const std::pair<const char*, const char*> phones[] = {{"555-123-4567", "123-4567"},
                                                          {"555-1234", nullptr},
                                                          {"1-800-555-1234", nullptr},
                                                          {"555-123-45678", nullptr},
                                                          {"", nullptr},
                                                          {"555123-4567", nullptr},
                                                          {"(555) 123-4567", nullptr},
                                                          {"555 123-456789", nullptr}};
    std::vector<std::string> expected;
    int32_t n = 0;
    for (const auto& [phone, key] : phones) {
        addCustomer("C" + std::to_string(++n), "", phone);
        // n is the record's position too, since nothing is deleted here: the first phone is
        // expected as "123-4567@664".
        if (key) expected.push_back(std::string(key) + "@" + std::to_string(n * kSize));
    }
    // Every record now lacks its phone entry, or has one it should not have.
    std::filesystem::remove(dir.file("CUSTPHON.IDX"));
    // An entry for record 2, whose phone 555-1234 should have none. Index 2 in the table is the
    // phone index.
    ASSERT_EQ(KeyIndex(kCustomerIndexes[2]).add("1234", 2 * kSize), 1);
    recordtest::ScriptedUi ui;
    // Sends the progress display to ui for the rest of the test. ui is declared first and so
    // outlives it.
    ScopedRecordFileUi scoped(ui);
    EXPECT_EQ(CustFunc(nullptr).verifyIndexes(), 1);
    EXPECT_EQ(keys("CUSTPHON.IDX"), expected);
}

// Runs pack and purge with a scripted progress display in place of dialogs.
class CustPackTest : public CustMaintenanceTest {
  protected:
    CustPackTest() : scoped_(ui) {}
    // [header, A deleted, B, C].
    void deletedFirst() {
        addCustomer("Alpha", "A", "555-111-1111");
        addCustomer("Beta", "B", "555-222-2222");
        addCustomer("Gamma", "C", "555-333-3333");
        // Leaves a gap at record 1 with two live customers behind it, so a pack has to move both.
        ASSERT_EQ(CustFunc(nullptr).deleteCustomer(1, 0), 1);
    }
    // Every live record has its three keys at its offset, and no key more.
    void expectConsistent() {
        // Works out the expected entries from the records themselves, so it holds wherever a pack
        // has put them.
        std::vector<std::string> names, numbers, phones;
        const std::string bytes = dir.read("CUST.DAT");
        for (std::size_t n = 1; n < bytes.size() / kSize; ++n) {
            const TCustomer c = stored(int32_t(n));
            if (c.deleted) continue;
            const std::string at = "@" + std::to_string(n * kSize);
            names.push_back(custkeys::nameKey(c) + at);
            numbers.push_back(custkeys::numberKey(c.number) + at);
            // Takes the phone key without testing that there is one, so each live customer must
            // have a phone in the full dashed form.
            phones.push_back(*custkeys::phoneKey(c) + at);
        }
        // The records come in file order but an index lists its entries by key, so the expected
        // lists are sorted before comparing.
        std::sort(names.begin(), names.end());
        std::sort(numbers.begin(), numbers.end());
        std::sort(phones.begin(), phones.end());
        EXPECT_EQ(keys("CUSTNAME.IDX"), names);
        EXPECT_EQ(keys("CUSTNUM.IDX"), numbers);
        EXPECT_EQ(keys("CUSTPHON.IDX"), phones);
    }
    std::set<int32_t> liveNumbers() const {
        std::set<int32_t> live;
        const std::string bytes = dir.read("CUST.DAT");
        // Starts behind the header and stops before a last piece shorter than a record.
        for (std::size_t at = kSize; at + kSize <= bytes.size(); at += kSize) {
            TCustomer c;
            // Copied rather than read in place, since the bytes in the string need not be aligned
            // for the record type.
            std::memcpy(&c, bytes.data() + at, kSize);
            if (!c.deleted) live.insert(c.number);
        }
        return live;
    }
    // Declared before scoped_, which refers to it: members are built in this order and destroyed
    // in the reverse one.
    recordtest::ScriptedUi ui;

  private:
    ScopedRecordFileUi scoped_;
};

TEST_F(CustPackTest, PackMovesEveryLaterCustomerDownWithItsKeys) {
    deletedFirst();
    // Beta's whole record, which must arrive at 664 unchanged.
    const std::string b = dir.read("CUST.DAT").substr(2 * kSize, kSize);
    ASSERT_EQ(CustFunc(nullptr).pack(), 1);
    const std::string bytes = dir.read("CUST.DAT");
    // Header, Beta and Gamma: the file is cut from 2656 to 1992 bytes.
    ASSERT_EQ(bytes.size(), 3u * kSize);
    EXPECT_EQ(bytes.substr(kSize, kSize), b);
    EXPECT_EQ(fieldText(stored(2).lastName), "Gamma");
    // The customers keep their numbers; just the offsets in the entries go down by one record.
    EXPECT_EQ(keys("CUSTNUM.IDX"), (std::vector<std::string>{"00000002@664", "00000003@1328"}));
    EXPECT_EQ(keys("CUSTPHON.IDX"), (std::vector<std::string>{"222-2222@664", "333-3333@1328"}));
    EXPECT_EQ(keys("CUSTNAME.IDX"),
              (std::vector<std::string>{custkeys::nameKey("Beta", "B") + "@664",
                                        custkeys::nameKey("Gamma", "C") + "@1328"}));
    EXPECT_EQ(ui.progressTitles, std::vector<std::string>{"Packing Customers"});
}

TEST_F(CustPackTest, PackWithNothingDeletedLeavesTheFilesAsTheyWere) {
    addCustomer("Alpha", "A", "555-111-1111");
    addCustomer("Beta", "B", "555-222-2222");
    const std::string before = files();
    ASSERT_EQ(CustFunc(nullptr).pack(), 1);
    EXPECT_EQ(files(), before);
}

TEST_F(CustPackTest, PackStoppedPartWayLosesNoCustomer) {
    // Stops the pack at each of the first three progress steps, once by cancelling and once by a
    // failing write, so that it breaks off with different amounts of the work done.
    for (int step = 1; step <= 3; ++step) {
        for (bool failWrite : {false, true}) {
            SCOPED_TRACE(std::to_string(step) + (failWrite ? " write failure" : " cancel"));
            std::filesystem::remove_all(dir.path());
            std::filesystem::create_directory(dir.path());
            deletedFirst();
            ui.onProgressStep = recordtest::stopAtStep(step, failWrite, dir.file("CUST.DAT"));
            CustFunc(nullptr).pack();
            // Taken out before the checks and the next round, so it acts on the pack alone.
            ui.onProgressStep = nullptr;
            // What is compared is not how far the pack got but what must hold at any stopping
            // point: both live customers are there once, and the indexes match the records.
            EXPECT_EQ(liveNumbers(), (std::set<int32_t>{2, 3}));
            expectConsistent();
        }
    }
}

// Adds scan callbacks that log their calls. A customer a scan takes out of the batch is kept;
// those left in it after all scans are deleted.
class CustPurgeTest : public CustPackTest {
  protected:
    // Each scan removes the customers its documents name; a scan given in failing answers -1
    // at that call (1 = the first).
    void documentsName(std::set<int32_t> named, Holder failing = Holder::invoices, int failAt = 0) {
        for (Holder holder : {Holder::invoices, Holder::orders, Holder::serviceOrders}) {
            custusage::registerHolder(holder, {{},
                                               {},
                                               [this, holder, named, failing, failAt](
                                                   Window*, SummaryCustCollection& batch) {
                                                   // Counts from 1, so the default failAt of 0 matches
                                                   // no call and no scan fails.
                                                   const int call = ++scans[holder];
                                                   // The size is noted before this scan takes anything
                                                   // out.
                                                   batchSizes[holder].push_back(batch.count());
                                                   if (holder == failing && call == failAt)
                                                       return int16_t(-1);
                                                   // Goes from the end to the front because removing an
                                                   // item moves the later ones down; going up would
                                                   // skip the one behind it. Testing before the
                                                   // decrement also ends the loop at 0, where an
                                                   // unsigned index cannot go lower.
                                                   for (uint16_t i = batch.count(); i-- > 0;) {
                                                       if (named.count((*batch.at(i))->number))
                                                           batch.atFree(i);
                                                   }
                                                   return int16_t(1);
                                               }});
        }
    }
    std::map<Holder, int> scans;
    std::map<Holder, std::vector<uint16_t>> batchSizes;
};

TEST_F(CustPurgeTest, PurgeWorksInBatchesAndKeepsWhatIsNamedOrProtected) {
    {
        // Appended without the lookups' checks: 3,100 customers in one go.
        CustFunc cust(nullptr);
        ASSERT_GT(cust.file().open(FileServices::kReadWrite), 0);
        for (int32_t n = 1; n <= 3100; ++n) {
            // Empties the buffer, so nothing of the customer before is carried into this one.
            cust.file().clear();
            TCustomer& c = cust.record();
            setFieldFull(c.lastName, "C" + std::to_string(n));
            // Stays at four digits for any n, so each customer has a phone of the form that gets a
            // key.
            setFieldFull(c.phone, "555-100-" + std::to_string(1000 + n % 9000));
            c.number = n;
            // Customer 7 is protected from deletion and customer 2000 carries an edit mark; both
            // must stay although no document names them.
            c.noDelete = n == 7 ? 1 : 0;
            c.beingEdited = n == 2000 ? 1 : 0;
            ASSERT_GT(cust.file().append(kCustomerIndexes), 0);
        }
    }
    documentsName({10, 3100});
    EXPECT_EQ(CustFunc(nullptr).purge(), 1);
    EXPECT_EQ(ui.progressWithoutCancel, std::vector<std::string>{"Purging Customers"});
    // The two protected customers do not enter a batch: 3100 - 2 = 3098, which makes two full
    // batches of 1500 and one of 98.
    EXPECT_EQ(batchSizes[Holder::invoices], (std::vector<uint16_t>{1500, 1500, 98}));
    EXPECT_EQ(scans[Holder::orders], 3);
    EXPECT_EQ(scans[Holder::serviceOrders], 3);
    EXPECT_EQ(liveNumbers(), (std::set<int32_t>{7, 10, 2000, 3100}));
    EXPECT_EQ(stored(1).deleted, 1);
    // Purged records stay in the file, flagged, so the others keep their places: 7 * 664 = 4648
    // and 3100 * 664 = 2058400.
    EXPECT_EQ(keys("CUSTNUM.IDX"),
              (std::vector<std::string>{"00000007@4648", "00000010@6640", "00002000@1328000",
                                        "00003100@2058400"}));
}

TEST_F(CustPurgeTest, AFailingScanLeavesItsBatchLive) {
    for (int n = 1; n <= 1600; ++n) addCustomer("C" + std::to_string(n), "", "");
    // No customer is named, so without the failure all would go. The failure hits the first batch
    // of service orders.
    documentsName({}, Holder::serviceOrders, 1);
    EXPECT_EQ(CustFunc(nullptr).purge(), 1);
    std::set<int32_t> firstBatch;
    for (int32_t n = 1; n <= 1500; ++n) firstBatch.insert(n);
    // If one scan cannot answer, its whole batch stays. The purge goes on, though: the remaining
    // 100 customers are deleted and the result is still 1.
    EXPECT_EQ(liveNumbers(), firstBatch);
    EXPECT_EQ(keys("CUSTNUM.IDX").size(), 1500u);
}

TEST_F(CustPurgeTest, UnbuiltServiceOrdersPurgeNothing) {
    addCustomer("Alpha");
    addCustomer("Beta");
    documentsName({});
    // Replaces the scan with an empty entry, as if service orders did not exist. Without their
    // answer no customer may be taken as unused, although the other two holders name nobody.
    custusage::registerHolder(Holder::serviceOrders, {});
    const std::string before = files();
    EXPECT_EQ(CustFunc(nullptr).purge(), 1);
    EXPECT_EQ(files(), before);
}

}  // namespace
