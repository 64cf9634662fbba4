/*
 * Drives CustFunc and its dialogs through a scripted display, then checks what reached the
 * customer file and its three indexes. A test queues the user's input first, as text lines with
 * start() or as callbacks with startSteps(); the CustFunc call then consumes it while its dialogs
 * run, and finish() or done() tells whether the script was followed to its end. Callbacks also let
 * a test act in the middle of a form, as when another workstation moves, deletes or locks the
 * record. Expected index entries are written key@offset, the offset being the record's place in
 * CUST.DAT.
 */
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "sales/CustDialogs.h"
#include "sales/CustFunc.h"
#include "services/GlobalFunc.h"
#include "storage/Env.h"
#include "storage/FileServices.h"
#include "storage/RegionLock.h"
#include "storage/TextField.h"
#include "tests/sales/SalesFixture.h"

namespace {

// Length of one customer record. A header of the same length comes first, so record n starts at n
// * kSize: record 1 at 664, record 2 at 1328, and a file with one customer is 2 * 664 = 1328 bytes
// long.
constexpr int32_t kSize = 664;

class CustFuncTest : public SalesTest {
  protected:
    // Takes the position in the file, not the customer's number. The two agree while customers are
    // just appended, but part after a pack: stored(1) can then be customer 2.
    TCustomer stored(int32_t recordNumber) const {
        return storedRecord<TCustomer>("CUST.DAT", recordNumber);
    }
    // Steps that open the edit form of customer #number.
    TestDisplay& startEdit(int32_t number) {
        // The lookup takes "#2" as customer number 2 and goes straight to the form, with no pick
        // list between. The caller appends its own steps to the returned display before it calls
        // editCustomer(), which runs them all.
        TestDisplay& steps = startSteps();
        // The number is captured by value because the step runs after startEdit() has returned.
        steps.then([number](const ScreenState&) {
            return setTextEvent(101, "#" + std::to_string(number));
        });
        steps.then([](const ScreenState&) { return clickEvent(1); });
        return steps;
    }
    // The pick-list numbers a dump in the transcript shows.
    std::vector<int32_t> listed() const {
        // A list line is told by its four leading blanks and its bar, and the customer number
        // follows the bar: a line ending in "|42" gives 42. The numbers keep the order of the
        // transcript; std::stoi throws if no digits follow the bar.
        std::vector<int32_t> numbers;
        std::istringstream lines(transcript());
        for (std::string line; std::getline(lines, line);) {
            const std::size_t bar = line.find('|');
            if (line.rfind("    ", 0) == 0 && bar != std::string::npos)
                numbers.push_back(std::stoi(line.substr(bar + 1)));
        }
        return numbers;
    }
};

std::string today() {
    char key[9];
    globalFunc->todayKey(key);
    // The length is given, so the result is the eight characters of the key whatever comes after
    // them.
    return std::string(key, 8);
}

TEST_F(CustFuncTest, NewCustomerWritesItsRecordAndThreeKeys) {
    start({"expect dialog 1008", "expect text 125 Cust #: 0", "dump", "set 101 Smith",
           "set 102 Ann", "set 103   12 Main St  ", "set 105 Springfield", "set 114 5551234567",
           "set 115 1234567", "set 126 2.5", "select 120 Discount 2", "check 123 on", "click 1"});
    CustFunc cust(nullptr);
    EXPECT_EQ(cust.newCustomer(""), 1);
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    EXPECT_TRUE(transcriptHas("check 124 \"Mailing = Shipping\" checked")) << transcript();

    const std::string bytes = dir.read("CUST.DAT");
    // Header and one record. The assertion ends the test here because the checks below read from
    // that record.
    ASSERT_EQ(bytes.size(), 2u * kSize);
    // The length is spelled out because the expected bytes begin with zeros, which would end an
    // ordinary string at once.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x00\x00\x80\x40", 4));
    const TCustomer c = stored(1);
    EXPECT_EQ(fieldText(c.lastName), "Smith");
    EXPECT_EQ(fieldText(c.firstName), "Ann");
    EXPECT_EQ(fieldText(c.shipStreet1), "12 Main St");
    // No mailing address was typed. Box 124 came up checked, so the shipping address, already
    // trimmed, is stored as the mailing address too.
    EXPECT_EQ(fieldText(c.mailStreet1), "12 Main St");
    EXPECT_EQ(fieldText(c.mailCity), "Springfield");
    EXPECT_EQ(fieldText(c.phone), "555-123-4567");
    // Read by length, so the check does not depend on a terminator behind the sixth digit. Seven
    // digits were typed.
    EXPECT_EQ(std::string(c.extension, 6), "123456");
    EXPECT_EQ(c.number, 1);
    EXPECT_EQ(fieldText(c.dateAdded), today());
    EXPECT_EQ(c.pricingLevel, 2);
    EXPECT_EQ(c.taxExempt, 1);
    EXPECT_FLOAT_EQ(c.discountPercent, 2.5f);
    EXPECT_EQ(c.beingEdited, 0);

    // The name key is upper case, with the last name padded to 30 columns (5 letters and 25
    // blanks) before the first name.
    EXPECT_EQ(keys("CUSTNAME.IDX"),
              std::vector<std::string>{"SMITH" + std::string(25, ' ') + "ANN@664"});
    EXPECT_EQ(keys("CUSTNUM.IDX"), std::vector<std::string>{"00000001@664"});
    // The phone key leaves out the area code: the last eight characters of 555-123-4567.
    EXPECT_EQ(keys("CUSTPHON.IDX"), std::vector<std::string>{"123-4567@664"});
}

TEST_F(CustFuncTest, FullWidthFieldsAreStoredWholeBesideTheirNeighbours) {
    // Each text is as long as its field, so no room is left for a terminator and the next field
    // begins right behind it.
    const std::string name(31, 'N'), city(21, 'C'), salesperson(16, 'S');
    start({"expect dialog 1008", "set 101 " + name, "set 102 Bo", "set 105 " + city, "set 106 NY",
           "set 119 " + salesperson, "click 1"});
    CustFunc cust(nullptr);
    EXPECT_EQ(cust.newCustomer(""), 1);
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    // Cutting off the header makes the offsets below count from the start of record 1.
    const std::string bytes = dir.read("CUST.DAT").substr(kSize);
    // The last name takes bytes 4 to 34 and the first name starts at 4 + 31 = 35. A terminator
    // written after the 31st letter would wipe out the B of "Bo", which the next check would show.
    // The city and what follows it meet in the same way at 149 + 21 = 170.
    EXPECT_EQ(bytes.substr(4, 31), name);
    EXPECT_EQ(bytes.substr(35, 3), std::string("Bo\0", 3));
    EXPECT_EQ(bytes.substr(149, 21), city);
    EXPECT_EQ(bytes.substr(170, 3), std::string("NY\0", 3));
    EXPECT_EQ(bytes.substr(392, 16), salesperson);
    EXPECT_EQ(stored(1).number, 1);
    // A last name of 31 letters is longer than the 30 padded columns; it goes into the key whole
    // and the first name follows without a blank.
    EXPECT_EQ(keys("CUSTNAME.IDX"), std::vector<std::string>{name + "BO@664"});
}

TEST_F(CustFuncTest, TextsAreStoredWithoutTheirBlanks) {
    TestDisplay& steps = startSteps();
    // id and text are copied into each step, since the list they come from is gone by the time
    // newCustomer() runs the steps.
    for (const auto& [id, text] : std::vector<std::pair<int, std::string>>{
             {101, "  Smith  "}, {103, " 12 Main St "}, {113, "  Bo  "}, {115, " 12 "}})
        steps.then([id, text](const ScreenState&) { return setTextEvent(id, text); });
    steps.then([](const ScreenState&) { return clickEvent(1); });
    EXPECT_EQ(CustFunc(nullptr).newCustomer(""), 1);
    // Shows that the form used up the queued input; a form that closed early would otherwise go
    // unnoticed.
    EXPECT_TRUE(steps.done());
    const TCustomer c = stored(1);
    EXPECT_EQ(fieldText(c.lastName), "Smith");
    EXPECT_EQ(fieldText(c.shipStreet1), "12 Main St");
    EXPECT_EQ(fieldText(c.mailStreet1), "12 Main St");
    EXPECT_EQ(fieldText(c.contact), "Bo");
    EXPECT_EQ(fieldText(c.extension), "12");
}

TEST_F(CustFuncTest, EmptyLastNameIsRefused) {
    // A name of blanks counts as empty: OK leaves the form open, and the second button then ends
    // it with -1.
    start({"expect dialog 1008", "set 101    ", "click 1", "expect dialog 1008", "click 2"});
    CustFunc cust(nullptr);
    EXPECT_EQ(cust.newCustomer(""), -1);
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    // The refusal comes before any write, so not even a file with a bare header is left behind.
    EXPECT_FALSE(dir.exists("CUST.DAT"));
}

TEST_F(CustFuncTest, NamesAreListedInAnyCase) {
    // The customers get the numbers 1 to 6 in this order, and the table below names them by these
    // numbers.
    addCustomer("Smith", "Ann", "", "1 Oak St");
    addCustomer("smith", "Bob");
    addCustomer("Smithers", "Carl");
    addCustomer("Smyth", "Dan");
    addCustomer("Sm_ith", "Eve");
    addCustomer("SMITH", "Ann");  // the same name as the first: both are listed
    struct Case {
        const char* typed;
        std::vector<int32_t> numbers;
    };
    // Without a question mark the whole last name must match, in any case: "Smith" finds 1, 2 and
    // 6 but not Smithers. With it the text is a prefix, so "smith?" adds 3. The underscore is an
    // ordinary character, not a wildcard: "sm_?" finds just Sm_ith.
    const Case cases[] = {
        {"Smith", {1, 2, 6}},        {"SMITH", {1, 2, 6}}, {"smith?", {1, 2, 3, 6}},
        {"Sm?", {1, 2, 3, 4, 5, 6}}, {"sm_?", {5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Leaving the pick list with its second button leads back to the lookup, so a second click
        // on 2 is needed before askCustomerNumber() gives up with -1.
        start({"expect dialog 1010",
               "expect text 102 Customer to Select:", std::string("set 101 ") + c.typed, "click 1",
               "expect dialog 1009", "dump", "click 2", "expect dialog 1010", "click 2"});
        CustFunc cust(nullptr);
        EXPECT_EQ(cust.askCustomerNumber(1, 5), -1);
        EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
        std::vector<int32_t> numbers = listed();
        // Sorting makes this a check of which customers are listed, not of the order in which they
        // appear.
        std::sort(numbers.begin(), numbers.end());
        EXPECT_EQ(numbers, c.numbers) << transcript();
    }
}

TEST_F(CustFuncTest, CancelledWalkAsksAgain) {
    addCustomer("Smith", "Ann");
    addCustomer("Smithers", "Bo");
    // The second click falls on the progress window of the search. Answering Yes drops the search
    // and asks for a customer again; no pick list with half a result is opened.
    start({"set 101 Smith?", "click 1", "click 2", "expect message Cancel this function?",
           "answer Yes", "expect dialog 1010", "click 2"});
    EXPECT_EQ(CustFunc(nullptr).askCustomerNumber(1, 5), -1);
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    EXPECT_TRUE(transcriptHas("open progress \"Retrieving Selections\"")) << transcript();
    EXPECT_FALSE(transcriptHas("open dialog 1009")) << transcript();
}

TEST_F(CustFuncTest, UnknownNumbersAndPhonesAskAgainWithoutAMessage) {
    addCustomer("Smith", "Ann", "555-123-4567", "1 Oak St");
    // "#0", "#", "#abc" and the unused number 99 each lead straight back to the lookup. A phone
    // typed without its dash matches no key, yet the pick list opens, and OK there chooses nothing
    // and asks again. The dashed "123-4567" matches the stored key and finds Smith.
    start({"expect dialog 1010",
           "set 101 #0",
           "click 1",
           "expect dialog 1010",
           "set 101 #",
           "click 1",
           "expect dialog 1010",
           "set 101 #abc",
           "click 1",
           "expect dialog 1010",
           "set 101 #99",
           "click 1",
           "expect dialog 1010",
           "set 101 !5551234567",
           "click 1",
           "expect dialog 1009",
           "click 1",
           "expect dialog 1010",
           "set 101 !123-4567",
           "click 1",
           "expect dialog 1009",
           "expect text 101 Smith",
           "click 1"});
    CustFunc cust(nullptr);
    EXPECT_EQ(cust.selectCustomer(0), 1);
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    EXPECT_FALSE(transcriptHas("open message")) << transcript();
    // selectCustomer() returns 1 and leaves the chosen customer loaded in the object's record.
    EXPECT_EQ(cust.record().number, 1);
    EXPECT_EQ(fieldText(cust.record().shipStreet1), "1 Oak St");
}

TEST_F(CustFuncTest, NumberFindsTheCustomerAtOnce) {
    addCustomer("Smith");
    addCustomer("Jones");
    // The script ends after the lookup's OK: a number that exists is taken without a pick list.
    start({"expect dialog 1010", "set 101 #2", "click 1"});
    CustFunc cust(nullptr);
    EXPECT_EQ(cust.selectCustomer(0), 1);
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    EXPECT_EQ(fieldText(cust.record().lastName), "Jones");
}

TEST_F(CustFuncTest, NewFromThePickListIsChosen) {
    addCustomer("Smith", "Ann");
    // Cancelling the new-customer form returns to the pick list, from where New works again. The
    // form then comes up with the typed search text as last name, without its question mark.
    start({"set 101 Smi?", "click 1", "expect dialog 1009", "click 93", "expect dialog 1008",
           "click 2", "expect dialog 1009", "click 93", "expect dialog 1008", "expect text 101 Smi",
           "set 101 Smithson", "click 1"});
    CustFunc cust(nullptr);
    // The result is the number of the customer just added, not of one that was listed.
    EXPECT_EQ(cust.askCustomerNumber(1, 5), 2);
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    EXPECT_EQ(fieldText(stored(2).lastName), "Smithson");
}

TEST_F(CustFuncTest, NewIsGreyWithoutAllowNew) {
    addCustomer("Smith", "Ann");
    // With 0 as first argument New is disabled, and the Insert key must not get round that: the
    // pick list is still in front afterwards.
    start({"set 101 Smith", "click 1", "expect dialog 1009", "dump", "key Insert 101",
           "expect dialog 1009", "click 2", "expect dialog 1010", "click 2"});
    CustFunc cust(nullptr);
    EXPECT_EQ(cust.askCustomerNumber(0, 5), -1);
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    EXPECT_TRUE(transcriptHas("button 93 \"&N\" disabled")) << transcript();
    EXPECT_EQ(dir.read("CUST.DAT").size(), 2u * kSize);
}

TEST_F(CustFuncTest, NotesStayWhenTheEditIsCancelled) {
    addCustomer("Smith", "Ann", "", "1 Oak St");
    // The notes have a dialog of their own, and its OK writes them at once. The form's Cancel
    // therefore drops the new street but cannot take the notes back.
    start({"expect text 102 Customer to Edit:", "set 101 #1", "click 1", "expect dialog 1008",
           "expect text 125 Cust #: 1", "dump", "click 95", "expect dialog 1082",
           "set 102 Pays late", "click 1", "expect dialog 1008", "set 103 9 Elm St", "click 2"});
    CustFunc(nullptr).editCustomer();
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    EXPECT_FALSE(transcriptHas("check 124 \"Mailing = Shipping\" checked")) << transcript();
    const TCustomer c = stored(1);
    EXPECT_EQ(fieldText(c.notes), "Pays late");
    EXPECT_EQ(fieldText(c.shipStreet1), "1 Oak St");
    EXPECT_EQ(c.beingEdited, 0);
}

TEST_F(CustFuncTest, PricingListShowsTheStoredLevel) {
    addCustomer("Smith");
    {
        // The level is set directly in the file. The braces end this file object before the edit
        // opens the same file. read() and write() take byte offsets, so kSize means record 1.
        RecordFile<TCustomer> file(kCustomerFile);
        file.open(FileServices::kReadWrite);
        file.read(kSize);
        file.record().pricingLevel = 4;
        file.write(kSize);
    }
    start({"set 101 #1", "click 1", "expect dialog 1008", "expect text 120 List", "select 120 Sale",
           "click 1"});
    CustFunc(nullptr).editCustomer();
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    EXPECT_EQ(stored(1).pricingLevel, 0);
}

TEST_F(CustFuncTest, StreetOnlyEditLeavesTheIndexesAlone) {
    addCustomer("Smith", "Ann", "555-123-4567", "1 Oak St");
    // The index files are compared byte for byte, so even a key removed and added again in another
    // place would show.
    const std::string name = dir.read("CUSTNAME.IDX"), number = dir.read("CUSTNUM.IDX"),
                      phone = dir.read("CUSTPHON.IDX");
    start({"set 101 #1", "click 1", "expect dialog 1008", "set 103 2 Elm St", "click 1"});
    CustFunc(nullptr).editCustomer();
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    EXPECT_EQ(fieldText(stored(1).shipStreet1), "2 Elm St");
    EXPECT_EQ(dir.read("CUSTNAME.IDX"), name);
    EXPECT_EQ(dir.read("CUSTNUM.IDX"), number);
    EXPECT_EQ(dir.read("CUSTPHON.IDX"), phone);
}

TEST_F(CustFuncTest, NameAndPhoneEditsRekey) {
    addCustomer("Smith", "Ann", "555-123-4567");
    start({"set 101 #1", "click 1", "expect dialog 1008", "set 101 Smyth", "set 114 5559876543",
           "click 1"});
    CustFunc(nullptr).editCustomer();
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    EXPECT_EQ(fieldText(stored(1).lastName), "Smyth");
    // One entry per index means the old keys went when the new ones came. The number key is the
    // same as before because the number did not change.
    EXPECT_EQ(keys("CUSTNAME.IDX"),
              std::vector<std::string>{"SMYTH" + std::string(25, ' ') + "ANN@664"});
    EXPECT_EQ(keys("CUSTNUM.IDX"), std::vector<std::string>{"00000001@664"});
    EXPECT_EQ(keys("CUSTPHON.IDX"), std::vector<std::string>{"987-6543@664"});
}

// Another workstation packs the file while the form is open: the customer now lies one record
// lower, and the save follows it there instead of writing over whatever took its old place.
TEST_F(CustFuncTest, EditSavedWhereAPackMovedTheCustomer) {
    addCustomer("Adams", "Al", "555-111-2222");
    addCustomer("Jones", "Jo", "555-333-4444", "1 Oak St");
    TestDisplay& steps = startEdit(2);
    // Packs by hand. Each customer is read before its keys are removed, because the keys are made
    // from the record in the buffer. After the second read the buffer holds Jones, who is then
    // written over Adams at 664 and keyed there.
    steps.then([this](const ScreenState&) {
        RecordFile<TCustomer> other(kCustomerFile);
        other.open(FileServices::kReadWrite);
        other.read(kSize);
        other.removeKeys(kCustomerIndexes, kSize);
        other.read(2 * kSize);
        other.removeKeys(kCustomerIndexes, 2 * kSize);
        other.write(kSize);
        other.addKeys(kCustomerIndexes, kSize);
        // Closed before the file is cut to the header and one record.
        other.close();
        ::truncate(dir.file("CUST.DAT").c_str(), 2 * kSize);
        return setTextEvent(103, "7 New Rd");
    });
    steps.then([](const ScreenState&) { return clickEvent(1); });
    CustFunc(nullptr).editCustomer();
    EXPECT_TRUE(steps.done());
    // A save to the old place at 1328 would have made the file three records long again.
    EXPECT_EQ(dir.read("CUST.DAT").size(), 2u * kSize);
    const TCustomer c = stored(1);
    EXPECT_EQ(c.number, 2);
    EXPECT_EQ(fieldText(c.shipStreet1), "7 New Rd");
    EXPECT_EQ(c.beingEdited, 0);
    EXPECT_EQ(keys("CUSTNUM.IDX"), std::vector<std::string>{"00000002@664"});
}

TEST_F(CustFuncTest, EditOfACustomerDeletedMeanwhileWritesNothing) {
    addCustomer("Jones", "Jo", "", "1 Oak St");
    TestDisplay& steps = startEdit(1);
    steps.then([this](const ScreenState&) {
        RecordFile<TCustomer> other(kCustomerFile);
        other.open(FileServices::kReadWrite);
        other.read(kSize);
        // The keys go first, while the record still is what they were made from; then it is
        // flagged as deleted and its edit mark is cleared.
        other.removeKeys(kCustomerIndexes, kSize);
        other.record().deleted = 1;
        other.record().beingEdited = 0;
        other.write(kSize);
        other.close();
        return setTextEvent(103, "7 New Rd");
    });
    steps.then([](const ScreenState&) { return clickEvent(1); });
    std::string message;
    // The third step meets the message box the save brings up, keeps its text for the check below
    // and closes it.
    steps.then([&message](const ScreenState& screen) {
        message = activeWindow(screen).text;
        return clickEvent(IdOk);
    });
    CustFunc(nullptr).editCustomer();
    EXPECT_TRUE(steps.done());
    EXPECT_EQ(message, "The changes to this customer were not saved.");
    const TCustomer c = stored(1);
    EXPECT_EQ(c.deleted, 1);
    EXPECT_EQ(fieldText(c.shipStreet1), "1 Oak St");
}

// Another workstation holds the customer's record while the edit saves: Retry, once it let go,
// saves what was typed.
TEST_F(CustFuncTest, EditSaveRetriesALockedRecordWithTheFormKept) {
    addCustomer("Jones", "Jo", "", "1 Oak St");
    shareDataDirectory();
    // Empty at first, because the lock must not exist yet when the edit reads and marks the
    // record. The form's first step creates it over the 664 bytes of record 1.
    std::optional<OtherWorkstation> other;
    TestDisplay& steps = startEdit(1);
    steps.then([&other, this](const ScreenState&) {
        other.emplace(dir.file("CUST.DAT"), kSize, kSize);
        EXPECT_TRUE(other->holds());
        return setTextEvent(103, "7 New Rd");
    });
    steps.then([](const ScreenState&) { return clickEvent(1); });
    std::string message;
    steps.then([&message, &other](const ScreenState& screen) {
        message = activeWindow(screen).text;
        // The lock must go before Retry is pressed, or the save would meet it again.
        other->letGo();
        return clickEvent(IdRetry);
    });
    CustFunc(nullptr).editCustomer();
    EXPECT_TRUE(steps.done());
    EXPECT_EQ(message, "Unable to obtain required file lock.");
    EXPECT_EQ(fieldText(stored(1).shipStreet1), "7 New Rd");
    EXPECT_EQ(stored(1).beingEdited, 0);
}

// Another workstation sees the mark as a running edit while the form is open, and as a left-over
// one once the edit has saved (its program still running).
TEST_F(CustFuncTest, EditHoldsItsMarkOnlyWhileTheFormIsOpen) {
    addCustomer("Jones", "Jo", "", "1 Oak St");
    shareDataDirectory();
    RecordFile<TCustomer> other(kCustomerFile);
    // Looks at record 1 through a file object of its own, opened and closed on each call, as a
    // second program would. It must read the record before asking whether it is being edited.
    const auto editedNow = [&other] {
        EXPECT_GT(other.open(FileServices::kRead), 0);
        EXPECT_EQ(1, other.read(kSize));
        const bool now = other.isEditedNow(kSize);
        other.close();
        return now;
    };
    TestDisplay& steps = startEdit(1);
    bool whileOpen = false;
    steps.then([&](const ScreenState&) {
        whileOpen = editedNow();
        return clickEvent(1);
    });
    // A named object, so it still exists when the second half runs.
    CustFunc editor(nullptr);
    editor.editCustomer();
    EXPECT_TRUE(steps.done());
    EXPECT_TRUE(whileOpen);
    EXPECT_EQ(stored(1).beingEdited, 0);
    ASSERT_GT(other.open(FileServices::kReadWrite), 0);
    ASSERT_EQ(1, other.read(kSize));
    // Sets the mark by hand with no form open. The mark alone must not count as a running edit, so
    // editedNow() is false although beingEdited is 1.
    other.record().beingEdited = 1;
    ASSERT_EQ(kSize, other.write(kSize));
    other.close();
    EXPECT_FALSE(editedNow());
}

// Another workstation holds CUSTNUM.IDX: no number can be taken, so nothing is written, and
// Retry once it let go adds the customer with the number after the last.
TEST_F(CustFuncTest, NewCustomerWaitsForTheNumberIndex) {
    addCustomer("Adams");
    shareDataDirectory();
    // Locks the first 1,048,576 bytes, far more than this small index has, so no part of it can be
    // used.
    OtherWorkstation other(dir.file("CUSTNUM.IDX"), 0, 1 << 20);
    ASSERT_TRUE(other.holds());
    {
        CustFunc cust(nullptr);
        EXPECT_EQ(cust.nextNumber(), -1);
    }
    start({"expect dialog 1008", "set 101 Baker", "click 1",
           "expect message Unable to obtain required file lock.", "answer Cancel"});
    EXPECT_EQ(CustFunc(nullptr).newCustomer(""), -1);
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    // Still the header and Adams: without a number no record is appended.
    EXPECT_EQ(dir.read("CUST.DAT").size(), 2u * kSize);

    TestDisplay& steps = startSteps();
    steps.then([](const ScreenState&) { return setTextEvent(101, "Baker"); });
    steps.then([](const ScreenState&) { return clickEvent(1); });
    // Lets go while the lock box is up, so that Retry succeeds with the name still in the form.
    steps.then([&other](const ScreenState&) {
        other.letGo();
        return clickEvent(IdRetry);
    });
    EXPECT_EQ(CustFunc(nullptr).newCustomer(""), 1);
    EXPECT_TRUE(steps.done());
    EXPECT_EQ(stored(2).number, 2);
    EXPECT_EQ(fieldText(stored(2).lastName), "Baker");
    EXPECT_EQ(keys("CUSTNUM.IDX"), (std::vector<std::string>{"00000001@664", "00000002@1328"}));
}

TEST_F(CustFuncTest, NewCustomerWaitsForTheEndOfTheFile) {
    addCustomer("Adams");
    shareDataDirectory();
    // Locks bytes 1328 to 1991, the place just behind the end of the file where the next customer
    // would go. The number index is free this time.
    OtherWorkstation other(dir.file("CUST.DAT"), 2 * kSize, kSize);
    ASSERT_TRUE(other.holds());
    start({"expect dialog 1008", "set 101 Baker", "click 1",
           "expect message Unable to obtain required file lock.", "answer Cancel"});
    EXPECT_EQ(CustFunc(nullptr).newCustomer(""), -1);
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    EXPECT_EQ(dir.read("CUST.DAT").size(), 2u * kSize);
    // The failed append leaves no number behind: customer 2 is not in the index.
    EXPECT_EQ(keys("CUSTNUM.IDX"), std::vector<std::string>{"00000001@664"});
}

TEST_F(CustFuncTest, BadCheckWarning) {
    WindowState box;
    // The window is copied out while it is up, because it is gone once badCheckWarning() returns.
    startSteps().then([&box](const ScreenState& screen) {
        box = activeWindow(screen);
        return clickEvent(IdOk);
    });
    CustFunc::badCheckWarning(nullptr);
    EXPECT_EQ(box.text,
              "The selected customer has bad check or past due balance.  Contact your manager.");
    EXPECT_EQ(box.caption, "Warning");
    EXPECT_EQ(box.icon, MsgIcon::Information);
}

}  // namespace

namespace {

class CustListsTest : public SalesTest {};

TEST_F(CustListsTest, DeletedCustomerListSortsItsLinesAndGivesTheChosenOne) {
    start({"expect dialog 1056", "expect text 101 1        SMITH, ANN", "dump",
           "select 101 10       JONES, BOB", "dblclick 101"});
    // The constructor shows the dialog and runs it to its end, so the result can be checked right
    // after. The line handed in last is the one the list is expected to show first.
    SelectDeletedCustDlg dialog(nullptr, 1056,
                                {"2        LEE, AL", "10       JONES, BOB", "1        SMITH, ANN"});
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    EXPECT_EQ(dialog.result(), IdOk);
    EXPECT_EQ(dialog.chosen, "10       JONES, BOB");
}

TEST_F(CustListsTest, PurchaseHistoryIsReadOnlyAndClosesWithItsOneButton) {
    // Both templates must behave alike. The line for 42 is given second but expected as the list's
    // text, and button 2 closes the window.
    for (int templateId : {1059, 1107}) {
        SCOPED_TRACE(templateId);
        start(
            {"expect dialog " + std::to_string(templateId), "expect text 101 00000042", "click 2"});
        PurchaseHistoryDlg dialog(nullptr, templateId, {"00000043  line", "00000042  line"});
        EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    }
}

}  // namespace
