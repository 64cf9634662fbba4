/*
 * Checks how an invoice is chosen by number: reading the typed text, the entry dialog with its
 * list behind a question mark, the lookup in the number index, and the test whether a returned
 * item was on the original invoice. The fixture writes headers, items and keys directly instead of
 * saving, so each test fixes its own numbers, dates and missing keys. A result of -1 stands for a
 * cancel or for nothing found, while 0 means that the typed text held no usable number. Dialog
 * tests load a script, make the call, and then have finish() confirm that the script was played
 * out.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "sales/InvoiceFunc.h"
#include "storage/FileServices.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"
#include "tests/sales/SalesFixture.h"

namespace {

class InvoiceNumberTest : public SalesTest {
  protected:
    // One item line of a test invoice. With keyed false the item record is written but gets no
    // index entry, as after a removal.
    struct Line {
        const char* code;
        float price;
        bool keyed = true;
    };
    // An invoice as a save leaves it: the header with its keys, each keyed item with its entry.
    static int32_t addInvoice(int32_t number, int32_t customer, const char* date,
                              std::vector<Line> lines = {}) {
        // The files and indexes must be open before anything is written. No ledger or stock entry
        // is made, so these invoices suit lookups only.
        InvoiceFunc f(nullptr);
        const int headers = f.openHeaderFile(FileServices::kReadWrite);
        const int items = f.openItemFile(FileServices::kReadWrite);
        f.openIndexes();
        f.clearHeader();
        f.header().number = number;
        f.header().customerNumber = customer;
        setFieldText(f.header().date, date);
        // The 0 passed in does not place the header at record 0: the returned offset is above 0.
        // It has to be known before the keys are added, because they point to it.
        const int32_t at = f.writeHeader(headers, 0);
        EXPECT_GT(at, 0);
        EXPECT_EQ(f.addHeaderKeys(number, date, at), 1);
        for (const Line& line : lines) {
            // Cleared for each line so that nothing of the previous item is carried over.
            f.clearItem();
            f.item().number = number;
            setFieldText(f.item().stockCode, line.code);
            f.item().unitPrice = line.price;
            const int32_t itemAt = f.writeItem(items, 0);
            EXPECT_GT(itemAt, 0);
            if (line.keyed) {
                EXPECT_EQ(f.addItemKey(number, itemAt), 1);
            }
        }
        f.closeIndexes();
        f.closeItemFile();
        f.closeHeaderFile();
        return at;
    }
    // The number-sequence placeholder: the number with record offset 0.
    static void addPlaceholder(int32_t number) {
        // The key goes in through a separate index object, after f has closed its own indexes.
        InvoiceFunc f(nullptr);
        f.openIndexes();
        KeyIndex index(kInvoiceIndexes[0]);
        f.closeIndexes();
        EXPECT_EQ(index.add(numberKey(number), 0), KeyIndex::kFound);
    }
};

TEST(InvoiceNumberText, LeadingDigitsOfTheTrimmedText) {
    // The text is trimmed first, then cut to 15 characters. So 17 digits ending in 12 leave only
    // zeros and give 0, while 15 digits ending in 42 between spaces still give 42. A sign is not
    // accepted, and a value above 2147483647 gives 0 rather than wrapping.
    const std::pair<const char*, int32_t> cases[] = {
        {" 1234 ", 1234},
        {"1234abc", 1234},
        {"abc", 0},
        {"-5", 0},
        {"", 0},
        {"12 34", 12},
        {"2147483647", 2147483647},
        {"2147483648", 0},
        {"12345678901234567890", 0},
        // Only the first 15 characters count.
        {"00000000000000012", 0},
        {"   000000000000042   ", 42},
        {"?", 0},
    };
    for (const auto& [typed, number] : cases)
        EXPECT_EQ(InvoiceFunc::typedInvoiceNumber(typed), number) << '"' << typed << '"';
}

TEST_F(InvoiceNumberTest, EntryGivesTheNumberOrMinusOne) {
    struct Case {
        std::vector<std::string> script;
        int32_t number;
    } cases[] = {
        {{"expect dialog 1044", "expect text 101 Invoice to Select:", "set 102  77 ", "click 1"},
         77},
        {{"expect dialog 1044", "set 102 abc", "click 1"}, 0},
        {{"expect dialog 1044", "set 102 12", "click 2"}, -1},
        // "?" opens the list's date range; cancelling it is a Cancel.
        {{"expect dialog 1044", "set 102  ?", "click 1", "expect dialog 1045", "click 2"}, -1},
    };
    // finish() runs for each case, so a script with steps left over fails under its own case.
    for (const Case& c : cases) {
        start(c.script);
        EXPECT_EQ(InvoiceFunc(nullptr).askInvoiceNumber(InvoiceFunc::kSelectPrompt), c.number);
        EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    }
}

TEST_F(InvoiceNumberTest, VoidPrompt) {
    // Only the prompt differs from a selection; the entry is read in the same way.
    start({"expect dialog 1044", "expect text 101 Invoice to VOID:", "set 102 5", "click 1"});
    EXPECT_EQ(InvoiceFunc(nullptr).askInvoiceNumber(InvoiceFunc::kVoidPrompt), 5);
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
}

TEST_F(InvoiceNumberTest, FindSkipsThePlaceholder) {
    const int32_t at = addInvoice(7, 1, "19950301");
    addPlaceholder(20);
    InvoiceFunc f(nullptr);
    // Without open indexes the lookup gives -1, the same as for an unknown number, so callers must
    // open them first.
    EXPECT_EQ(f.findInvoice(7), -1);  // the indexes are not open
    f.openIndexes();
    EXPECT_EQ(f.findInvoice(7), at);
    EXPECT_EQ(f.findInvoice(8), -1);
    // The number 20 is in the index, but its offset 0 points to no invoice.
    EXPECT_EQ(f.findInvoice(20), -1);
    f.closeIndexes();
}

// Three entries fail for different reasons before 7 is accepted: abc gives 0, 20 is a placeholder
// and 8 is not on file. The second script shows that a cancel ends the asking with -1.
TEST_F(InvoiceNumberTest, AskedAgainUntilOnFile) {
    addInvoice(7, 1, "19950301");
    addPlaceholder(20);
    // No message in between: the entry comes straight back.
    start({"expect dialog 1044", "set 102 abc", "click 1", "expect dialog 1044", "set 102 20",
           "click 1", "expect dialog 1044", "set 102 8", "click 1", "expect dialog 1044",
           "set 102 7", "click 1"});
    EXPECT_EQ(InvoiceFunc(nullptr).askAndFindInvoice(InvoiceFunc::kSelectPrompt), 7);
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();

    start({"expect dialog 1044", "set 102 9", "click 1", "expect dialog 1044", "click 2"});
    EXPECT_EQ(InvoiceFunc(nullptr).askAndFindInvoice(InvoiceFunc::kSelectPrompt), -1);
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
}

TEST_F(InvoiceNumberTest, ReadInvoiceGivesItsCustomer) {
    addInvoice(7, 31, "19950301");
    addInvoice(9, 44, "19950301");
    addPlaceholder(20);
    InvoiceFunc f(nullptr);
    // No openIndexes call comes first, so readInvoice sees to that itself. Reading 9 before 7 on
    // one object shows that an earlier read does not affect the next.
    EXPECT_EQ(f.readInvoice(9), 44);
    EXPECT_EQ(f.readInvoice(7), 31);
    EXPECT_EQ(f.readInvoice(8), -1);
    EXPECT_EQ(f.readInvoice(20), -1);
}

TEST_F(InvoiceNumberTest, SelectionRowsOfTheDateRange) {
    const int32_t smith = addCustomer("Smith", "Pat");
    const int32_t jones = addCustomer("Jones", "Al");
    // Invoices 5 and 6 lie just outside January, one on each side. Dates are stored year first, so
    // their text order is also their order in time.
    addInvoice(2, smith, "19950110");
    addInvoice(3, jones, "19950115");
    addInvoice(4, 99, "19950120");  // its customer is not on file
    addInvoice(5, smith, "19950201");
    addInvoice(6, jones, "19941231");
    std::vector<std::string> rows;
    EXPECT_EQ(InvoiceFunc(nullptr).listInvoices("19950101", "19950131", rows), 1);
    // An invoice whose customer is not on file is still listed, with the name column left blank so
    // that the date stays in line.
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "2           Smith, Pat                                  01/10/1995",
                        "3           Jones, Al                                   01/15/1995",
                        "4                                                       01/20/1995"}));
}

TEST_F(InvoiceNumberTest, QuestionMarkChoosesFromTheList) {
    const int32_t smith = addCustomer("Smith", "Pat");
    addInvoice(2, smith, "19950110");
    addInvoice(3, smith, "19950115");
    // The row is picked by its date, and the number at its start becomes the answer as if it had
    // been typed.
    start({"expect dialog 1044", "set 102 ?", "click 1", "expect dialog 1045", "set 103 01/01/1995",
           "set 104 01/31/1995", "click 1", "expect dialog 1109", "select 101 01/15/1995",
           "expect text 101 3           Smith, Pat", "click 1"});
    EXPECT_EQ(InvoiceFunc(nullptr).askAndFindInvoice(InvoiceFunc::kSelectPrompt), 3);
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();

    // Accepting the date range as it stands still opens the list; leaving the list then counts as
    // a cancel of the whole entry.
    start({"expect dialog 1044", "set 102 ?", "click 1", "expect dialog 1045", "click 1",
           "expect dialog 1109", "click 2"});
    EXPECT_EQ(InvoiceFunc(nullptr).askInvoiceNumber(InvoiceFunc::kSelectPrompt), -1);
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
}

TEST_F(InvoiceNumberTest, ReturnedItemMustBeKeyedOnTheOriginal) {
    // Invoices 2 and 4 lie on either side of the one asked about, so a search that ran past the
    // items of invoice 3 would find AB or ZZ. The code must match in full and in case: cd and C
    // fail, and EF fails for want of a key.
    addInvoice(2, 1, "19950110", {{"AB", 1.5f}, {"GONE", 2}});
    addInvoice(3, 1, "19950110", {{"CD", 4}, {"EF", 6, false}});
    addInvoice(4, 1, "19950111", {{"ZZ", 9}});
    const std::pair<const char*, int16_t> cases[] = {{"CD", 1},  {"cd", -1}, {"EF", -1},
                                                     {"AB", -1}, {"ZZ", -1}, {"C", -1}};
    InvoiceFunc f(nullptr);
    // The invoice to search is named by the number in the header; the header record itself is not
    // loaded here.
    f.header().number = 3;
    for (const auto& [code, found] : cases) {
        TLineItem line;
        setFieldText(line.code, code);
        EXPECT_EQ(f.isOnOriginalInvoice(line), found) << code;
    }
    TLineItem line;
    setFieldText(line.code, "CD");
    // Asked again because the loop ended on misses. A hit leaves the matching item loaded in f,
    // which is how a caller gets the original price of 4.
    ASSERT_EQ(f.isOnOriginalInvoice(line), 1);
    EXPECT_EQ(f.item().unitPrice, 4.0f);

    // An invoice whose items all lost their keys finds nothing.
    addInvoice(5, 1, "19950112", {{"CD", 4, false}});
    f.header().number = 5;
    // The record with CD exists on invoice 5, but without a key it is not found.
    EXPECT_EQ(f.isOnOriginalInvoice(line), -1);
}

TEST_F(InvoiceNumberTest, NotOnOriginalMessage) {
    WindowState box;
    // The step runs while the message is on screen, copies the window and then clicks OK so that
    // the call can return. The box is captured by reference and therefore declared before the
    // step.
    startSteps().then([&box](const ScreenState& screen) {
        box = activeWindow(screen);
        return clickEvent(IdOk);
    });
    // Returns -1, the same value that isOnOriginalInvoice gives for an item it did not find.
    EXPECT_EQ(InvoiceFunc(nullptr).reportNotOnOriginal(), -1);
    EXPECT_EQ(box.text, "The item entered is not on the original invoice.");
    EXPECT_EQ(box.caption, "Error");
    EXPECT_EQ(box.icon, MsgIcon::Stop);
}

}  // namespace
