/*
 * Drives invoice entry through scripted dialogs and checks what reaches the data files, with
 * direct checks of line text, line prices and single dialogs besides. A test stores customers and
 * stock codes, starts a script, then calls the code that opens the dialogs; the script's steps
 * answer them, and finish tells whether the play passed. Header, item, stock and account posting
 * are then read back by record number. The script must be started before the dialog code runs,
 * since that code uses up its steps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "inventory/CodeFunc.h"
#include "inventory/SerialFunc.h"
#include "platform/Control.h"
#include "platform/zFormDialog.h"
#include "sales/CustFunc.h"
#include "sales/InvoiceDialogs.h"
#include "sales/InvoiceFunc.h"
#include "sales/OrderDialogs.h"
#include "sales/SalesResources.h"
#include "storage/FileServices.h"
#include "storage/TConfig.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"
#include "tests/sales/SalesFixture.h"
#include "tests/support/HeldLock.h"

namespace {

// Size of one INVOICE.DAT record, also used to reckon offsets. The slot at the head of the file
// holds no invoice, so record n starts at n * 645 and a file with one invoice is 2 * 645 = 1290
// bytes long.
constexpr int32_t kHeaderSize = 645;
// Also the offset of the first code added to COUNT.DAT, which follows the slot at the head of the
// file.
constexpr int32_t kCodeSize = int32_t(sizeof(TStockCode));

class InvoiceEntryTest : public SalesTest {
  protected:
    // With the defaults the customer pays the sale price, has no discount and raises no warning.
    // The salesperson ANN is the text the information dialog later shows for this customer.
    int32_t addCustomer(const char* last, int16_t level = 0, float discount = 0,
                        uint8_t badCheck = 0) {
        CustFunc cust(nullptr);
        TCustomer& c = cust.record();
        setFieldFull(c.lastName, last);
        setFieldFull(c.salesperson, "ANN");
        c.pricingLevel = level;
        c.discountPercent = discount;
        c.badCheck = badCheck;
        EXPECT_GT(cust.file().open(FileServices::kReadWrite), 0);
        // The number has to be in the record before append, or the customer would be stored
        // without it.
        c.number = cust.nextNumber();
        EXPECT_GT(cust.file().append(kCustomerIndexes), 0);
        cust.file().close();
        return c.number;
    }
    // A code starts with ten on hand, so a sale can be read from the stock: two sold leave 8. In
    // taxFlags, 1 makes the line bear local tax and 2 makes it bear GST, as the tax tests show.
    void addCode(const char* code, const char* description, float list, float sale, float cost = 0,
                 uint8_t taxFlags = 0) {
        CodeFunc f(nullptr);
        const int h = f.openDataFile(FileServices::kReadWrite);
        f.openIndex();
        // Cleared before the fields are set, so that a field not named here carries nothing over.
        f.clearRecord();
        TStockCode& r = f.record();
        setFieldText(r.code, code);
        setFieldText(r.description, description);
        r.listPrice = list;
        r.salePrice = sale;
        r.cost = cost;
        r.taxFlags = taxFlags;
        r.onHand = 10;
        // The write runs first because its result is what the key is stored with. Offset 0 asks
        // for a new record; a real offset, as in the serialized test, rewrites the record in
        // place.
        f.addKey(code, f.writeRecord(h, 0));
        f.closeIndex();
        f.closeDataFile();
    }
    // New Invoice on the script; the script must be played whole.
    void run(std::vector<std::string> script) {
        start(std::move(script));
        InvoiceFunc(nullptr).createInvoice();
        EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    }
    // n is the place in the file, not the invoice number: on a fresh directory record 1 carries
    // number 2.
    TInvoiceHeader invoice(int32_t n = 1) const {
        return storedRecord<TInvoiceHeader>("INVOICE.DAT", n);
    }
    TInvoiceItem item(int32_t n) const { return storedRecord<TInvoiceItem>("INVITEMS.DAT", n); }
    TARTransaction posting(int32_t n = 1) const {
        return storedRecord<TARTransaction>("ACCOUNT.DAT", n);
    }
};

// The customer "Smith" by the pick list, one line of a code, then the payment.
std::vector<std::string> oneLine(const char* code, const char* quantity,
                                 std::vector<std::string> payment) {
    // These steps end with payment dialog 1031 open, so the caller's steps must enter the tenders,
    // close it and deal with whatever follows, usually the Print dialog. The step "set 101 #1"
    // takes the first customer of the list, so one must be stored beforehand.
    std::vector<std::string> script = {"expect dialog 1010",
                                       "set 101 #1",
                                       "click 1",
                                       "expect dialog 1024",
                                       "click 1",
                                       "expect dialog 1028",
                                       "click 91",
                                       "expect dialog 1000",
                                       std::string("set 103 ") + code,
                                       "click 1",
                                       "expect dialog 1029",
                                       std::string("set 111 ") + quantity,
                                       "click 1",
                                       "click 94",
                                       "expect dialog 1031"};
    script.insert(script.end(), payment.begin(), payment.end());
    return script;
}

// Pins the column layout: a star for a removed line, the code, the description cut at 22
// characters, then quantity, price and their product, so -2 at 3.50 gives -7.00. The last price,
// 0.125, is held exactly by a float and lies halfway between two cents; it is shown as 0.12.
TEST(InvoiceLineText, FormatLine) {
    struct Case {
        const char* code;
        const char* description;
        float now, price;
        uint8_t removed;
        const char* text;
    } cases[] = {
        {"AB", "WIDGET", 2, 3.5f, 0,
         " AB               WIDGET                     2.00     3.50       7.00"},
        {"AB", "WIDGET", -2, 3.5f, 1,
         "*AB               WIDGET                    -2.00     3.50      -7.00"},
        {"ABCDEFGHIJKLMNO", "A DESCRIPTION LONGER THAN ITS COLUMN", 1, 0.125f, 0,
         " ABCDEFGHIJKLMNO  A DESCRIPTION LONGER T     1.00     0.12       0.12"},
    };
    for (const Case& c : cases) {
        TLineItem line;
        setFieldText(line.code, c.code);
        setFieldText(line.description, c.description);
        line.now = c.now;
        line.price = c.price;
        line.removed = c.removed;
        std::string text;
        InvoiceFunc::formatLine(line, text);
        EXPECT_EQ(text, c.text);
    }
}

// Level 0 takes the sale price in prices[1], levels 1 to 3 take prices[2] to prices[4], and level
// 4 takes the list price in prices[0]. An unknown level such as 7 falls back to the sale price.
TEST(InvoiceLinePrice, LevelPrice) {
    TLineItem line;
    const float prices[5] = {20, 15, 14, 13, 12};  // list, sale, discount 1 to 3
    for (int i = 0; i < 5; ++i) line.prices[i] = prices[i];
    const std::pair<int16_t, float> cases[] = {{0, 15}, {1, 14}, {2, 13},
                                               {3, 12}, {4, 20}, {7, 15}};
    for (const auto& [level, price] : cases)
        EXPECT_EQ(InvoiceFunc::levelPrice(line, level), price) << level;
}

// The discount comes off whichever price the level selects: list 20 less 10 percent is 18, and
// sale 15 less 10 percent is 13.50.
TEST_F(InvoiceEntryTest, StartingPriceTakesTheDiscountOnceOnly) {
    InvoiceFunc f(nullptr);
    f.customers().record().pricingLevel = 4;
    f.customers().record().discountPercent = 10;
    TLineItem line;
    line.prices[0] = 20;
    line.prices[1] = 15;
    EXPECT_EQ(f.startingUnitPrice(line), 18.0f);
    f.customers().record().pricingLevel = 0;
    EXPECT_EQ(f.startingUnitPrice(line), 13.5f);
    // A return credits what the item was sold for on the original invoice, discount already taken.
    f.returnMode = 1;
    // Level 0 and the 10 percent are still set on the customer. Discounting this price again would
    // give 16.20, and starting from the line's own prices would give 13.50.
    f.item().unitPrice = 18;
    EXPECT_EQ(f.startingUnitPrice(line), 18.0f);
}

// The road of a new invoice as the play script walks it, the Print dialog cancelled: the invoice
// stays saved and posted.
TEST_F(InvoiceEntryTest, WholeNewInvoiceOnAFreshDirectory) {
    // The play file is found through the source directory named in the environment; without that
    // variable the test stops here.
    const char* source = std::getenv("KV_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    std::ifstream in(std::string(source) + "/tests/e2e/sales_new_invoice.play");
    std::vector<std::string> script;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        // Whatever the play does in the Print dialog is replaced by a cancel. The test looks at
        // the last step kept, so comments or blank lines between the two steps make no difference.
        if (!script.empty() && script.back() == "expect dialog 9200") line = "click 2";
        script.push_back(line);
    }
    // A play file that cannot be opened yields an empty script and no error, so the length is
    // checked before playing.
    ASSERT_GT(script.size(), 50u);
    EXPECT_EQ(play(script), 0) << transcript();
    EXPECT_FALSE(transcriptHas("print \"Invoice Printing\"")) << transcript();

    const TCustomer c = storedRecord<TCustomer>("CUST.DAT", 1);
    EXPECT_EQ(fieldText(c.lastName), "Smith");
    EXPECT_EQ(c.pricingLevel, 4);

    ASSERT_EQ(dir.read("INVOICE.DAT").size(), 2u * kHeaderSize);
    const TInvoiceHeader h = invoice();
    EXPECT_EQ(h.number, 2);
    EXPECT_EQ(h.customerNumber, 1);
    EXPECT_EQ(fieldText(h.salesperson), "JOE");
    EXPECT_EQ(h.subtotal, 36.0f);
    EXPECT_EQ(h.tax, 0.0f);
    EXPECT_EQ(h.shipping, 5.0f);
    EXPECT_EQ(h.check, 50.0f);
    // Two units at 18.00 plus 5.00 shipping come to 41.00. The check of 50.00 leaves 9.00 change,
    // kept as negative cash so that the tenders add up to the total and the balance is zero.
    EXPECT_EQ(h.cash, -9.0f);
    EXPECT_EQ(h.balance, 0.0f);
    EXPECT_EQ(h.noGst, 1);
    EXPECT_EQ(h.gstInUse, 0);
    // The key joins the invoice number, padded to eight digits, with the byte offset of its
    // header.
    EXPECT_EQ(keys("INVOICE.IDX"), std::vector<std::string>{"00000002@645"});

    // An item record takes 113 bytes: the head slot and the one item sold.
    ASSERT_EQ(dir.read("INVITEMS.DAT").size(), 2u * 113);
    const TInvoiceItem i = item(1);
    EXPECT_EQ(i.number, 2);
    EXPECT_EQ(fieldText(i.stockCode), "AB");
    EXPECT_EQ(i.quantity, 2.0f);
    EXPECT_EQ(i.unitPrice, 18.0f);
    EXPECT_EQ(i.cost, 5.0f);

    const TStockCode ab = storedRecord<TStockCode>("COUNT.DAT", 1);
    const TStockCode cd = storedRecord<TStockCode>("COUNT.DAT", 2);
    EXPECT_EQ(fieldText(ab.code), "AB");
    // Stock is not held at zero; a sale may take the count below it.
    EXPECT_EQ(ab.onHand, -2.0f);
    EXPECT_EQ(fieldText(cd.code), "CD");
    EXPECT_EQ(cd.onHand, 0.0f);

    // The posting's amount is the balance still owed, here zero, and not the invoice total; the
    // tenders are recorded beside it.
    const TARTransaction t = posting();
    EXPECT_EQ(t.customerNumber, 1);
    EXPECT_EQ(t.number, 2);
    EXPECT_EQ(t.amount, 0.0f);
    EXPECT_EQ(t.cash, -9.0f);
    EXPECT_EQ(t.check, 50.0f);
    // Passes if the file is absent or is no longer than a single record, which means no unit was
    // stored.
    EXPECT_FALSE(dir.exists("SERIAL.DAT") && dir.read("SERIAL.DAT").size() > sizeof(TSerialStruct));
}

// Level 4 starts from the list price: 20.00 less 10 percent is 18.00. The sale price would have
// given 13.50.
TEST_F(InvoiceEntryTest, ListPriceLessTheCustomersDiscount) {
    addCustomer("Smith", 4, 10);
    addCode("AB", "WIDGET", 20, 15);
    run(oneLine("AB", "1", {"expect text 103 18.00", "set 104 18", "click 1", "click 2"}));
    EXPECT_EQ(item(1).unitPrice, 18.0f);
    EXPECT_EQ(item(1).quantity, 1.0f);
    EXPECT_EQ(invoice().balance, 0.0f);
}

// Three at 1.20 make 3.60, and 8 percent of that is 0.288, stored as 0.29, for a total of 3.89.
// Paying the amount shown must not leave a fraction of a cent, which would turn up as a balance or
// raise the question about change.
TEST_F(InvoiceEntryTest, ExactPaymentOfTheTotalShownLeavesNoBalance) {
    configRecord->localTaxRate = 8;
    addCustomer("Smith");
    addCode("AB", "WIDGET", 1.2f, 1.2f, 0, 1);
    run(oneLine("AB", "3",
                {"expect text 103 3.89", "set 104 3.89", "expect text 108 0.00", "click 1",
                 "expect dialog 9200", "click 2"}));
    EXPECT_FALSE(transcriptHas("change returned")) << transcript();
    const TInvoiceHeader h = invoice();
    EXPECT_EQ(h.tax, 0.29f);
    EXPECT_EQ(h.cash, 3.89f);
    EXPECT_EQ(h.balance, 0.0f);
    // Negative zero compares equal to 0.0f, so the equality check above cannot see it and the sign
    // is tested separately.
    EXPECT_FALSE(std::signbit(h.balance));
    EXPECT_EQ(posting().amount, 0.0f);
    EXPECT_FALSE(std::signbit(posting().amount));
}

// A check of 120.00 against 100.00 leaves -20.00. Yes books the change as -20.00 cash, which
// brings the balance to zero; No leaves cash alone and keeps -20.00 as the customer's credit,
// which is also what gets posted.
TEST_F(InvoiceEntryTest, TendersAboveTheTotal) {
    struct Case {
        const char* answer;
        float cash, balance;
    } cases[] = {{"Yes", -20, 0}, {"No", 0, -20}};
    addCustomer("Smith");
    addCode("AB", "WIDGET", 100, 100);
    int32_t n = 0;
    // Both runs save into the same files, so the invoice and posting of case n are read back as
    // record n.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        ++n;
        run(oneLine("AB", "1",
                    {"set 105 120", "expect text 108 -20.00", "click 1",
                     "expect message Treat balance of -20.00 as change returned?",
                     std::string("answer ") + c.answer, "expect dialog 9200", "click 2"}));
        const TInvoiceHeader h = invoice(n);
        EXPECT_EQ(h.check, 120.0f);
        EXPECT_EQ(h.cash, c.cash);
        EXPECT_EQ(h.balance, c.balance);
        EXPECT_EQ(posting(n).amount, c.balance);
    }
}

TEST_F(InvoiceEntryTest, CancelWithLinesAsksAndWritesNothing) {
    addCustomer("Smith");
    addCode("AB", "WIDGET", 10, 10);
    // An empty list closes at once.
    run({"set 101 #1", "click 1", "click 1", "expect dialog 1028", "click 2"});
    EXPECT_FALSE(transcriptHas("Cancel this function?")) << transcript();
    // Answering No must return to the entry dialog with its line still there. The next cancel asks
    // again, and Yes ends the entry.
    run({"set 101 #1", "click 1", "click 1", "expect dialog 1028", "click 91", "set 103 AB",
         "click 1", "set 111 1", "click 1", "click 2", "expect message Cancel this function?",
         "answer No", "expect dialog 1028", "expect text 102 AB", "click 2", "answer Yes"});
    // The files may exist with their head slot, so the size is what tells: anything beyond one
    // record would be a saved invoice or posting.
    EXPECT_FALSE(dir.exists("INVOICE.DAT") && dir.read("INVOICE.DAT").size() > kHeaderSize);
    EXPECT_FALSE(dir.exists("ACCOUNT.DAT") && dir.read("ACCOUNT.DAT").size() > 182);
    EXPECT_EQ(storedRecord<TStockCode>("COUNT.DAT", 1).onHand, 10.0f);
}

// Another workstation holds the place of the next invoice past the lock's attempts: the save
// asks, and Retry saves the invoice as entered; Cancel says it was not saved and writes nothing.
TEST_F(InvoiceEntryTest, AHeldAppendPlaceAsksAndRetryKeepsTheInvoice) {
    addCustomer("Smith");
    addCode("AB", "WIDGET", 10, 10);
    // Creating the files first puts the head slot in place, so the next append is known to fall at
    // offset 645, the range locked below.
    InvoiceFunc(nullptr).createFiles();
    shareDataDirectory();
    {
        LockHeldForOneRound other(dir.file("INVOICE.DAT"), kHeaderSize, kHeaderSize);
        ASSERT_TRUE(other.held());
        run(oneLine("AB", "2",
                    {"click 1", "expect message Unable to obtain required file lock.",
                     "answer Retry", "expect dialog 9200", "click 2"}));
    }
    const TInvoiceHeader h = invoice();
    EXPECT_EQ(h.number, 2);
    EXPECT_EQ(h.subtotal, 20.0f);
    EXPECT_EQ(item(1).quantity, 2.0f);
    // The payment dialog is closed without a tender, so the whole 2 * 10.00 stays owed and is
    // posted.
    EXPECT_EQ(posting().amount, 20.0f);
    EXPECT_EQ(storedRecord<TStockCode>("COUNT.DAT", 1).onHand, 8.0f);
    {
        // With one invoice stored, the next append place has moved on to 2 * 645 = 1290.
        LockHeldForOneRound other(dir.file("INVOICE.DAT"), 2 * kHeaderSize, kHeaderSize);
        ASSERT_TRUE(other.held());
        // Keeps the lock from being given up after a round, so that the entry ends by Cancel with
        // the place still held.
        other.holdForever();
        run(oneLine("AB", "1",
                    {"click 1", "expect message Unable to obtain required file lock.",
                     "answer Cancel", "expect message The invoice was not saved.", "answer OK"}));
    }
    // Just the header's place is locked, yet items, postings and stock must also stay as the first
    // save left them: one record each after the head slot, and 10 - 2 = 8 on hand.
    EXPECT_EQ(dir.read("INVOICE.DAT").size(), 2u * kHeaderSize);
    EXPECT_EQ(dir.read("INVITEMS.DAT").size(), 2u * 113);
    EXPECT_EQ(dir.read("ACCOUNT.DAT").size(), 2u * 182);
    EXPECT_EQ(storedRecord<TStockCode>("COUNT.DAT", 1).onHand, 8.0f);
}

// With GST in use the information dialog is 1025 instead of 1024. Seven percent of 20.00 is 1.40,
// giving 21.40; shipping of 5.00 raises the total to 26.40 while GST stays at 1.40, so shipping is
// not taxed here.
TEST_F(InvoiceEntryTest, GstFormAndTotalsWhenGstIsInUse) {
    configRecord->gstApplies = 1;
    configRecord->gstRate = 7;
    addCustomer("Smith");
    addCode("AB", "WIDGET", 10, 10, 0, 2);
    run({"expect dialog 1010",
         "set 101 #1",
         "click 1",
         "expect dialog 1025",
         "expect text 107 7.000",
         "click 1",
         "expect dialog 1028",
         "expect text 103 Sub Total: 0.00  Tax: 0.00  GST: 0.00  Total: 0.00",
         "click 91",
         "set 103 AB",
         "click 1",
         "set 111 2",
         "click 1",
         "expect text 103 Sub Total: 20.00  Tax: 0.00  GST: 1.40  Total: 21.40",
         "set 105 5",
         "expect text 103 Sub Total: 20.00  Tax: 0.00  GST: 1.40  Total: 26.40",
         "click 94",
         "expect text 103 26.40",
         "set 106 26.40",
         "click 1",
         "click 2"});
    const TInvoiceHeader h = invoice();
    EXPECT_EQ(h.noGst, 0);
    EXPECT_EQ(h.gstInUse, 1);
    EXPECT_EQ(h.gst, 1.4f);
    EXPECT_EQ(h.shipping, 5.0f);
    EXPECT_EQ(h.charge, 26.4f);
}

// The warning does not bar the sale: after OK the information dialog opens, filled with the
// customer's salesperson. The script cancels there, before any line is entered.
TEST_F(InvoiceEntryTest, BadCheckWarningComesBeforeTheInformation) {
    addCustomer("Smith", 0, 0, 1);
    run({"set 101 #1", "click 1",
         "expect message The selected customer has bad check or past due balance.", "answer OK",
         "expect dialog 1024", "expect text 101 ANN", "click 2"});
}

// The quotes in the script step keep the outer blanks in the typed text, so the trimming can be
// seen. No line is entered on the way, which shows that an invoice without items can be saved.
TEST_F(InvoiceEntryTest, ShipToTextsAreStoredTrimmed) {
    addCustomer("Smith");
    run({"set 101 #1", "click 1", "expect dialog 1024", "click 91", "expect dialog 1090",
         "set 101 \"  Dock 4  \"", "set 107 12345", "click 1", "expect dialog 1024", "click 1",
         "click 94", "click 1", "click 2"});
    const TInvoiceHeader h = invoice();
    EXPECT_EQ(fieldText(h.altName), "Dock 4");
    EXPECT_EQ(fieldText(h.altZip), "12345");
}

// A serialized code: the price in the serial item dialog, then the units of the sale; the
// quantity is the number of units entered.
TEST_F(InvoiceEntryTest, SerializedLineTakesItsQuantityFromItsUnits) {
    addCustomer("Smith");
    addCode("TV", "TELEVISION", 300, 250);
    {
        CodeFunc f(nullptr);
        const int h = f.openDataFile(FileServices::kReadWrite);
        // addCode has no argument for the serialized flag, so the stored record is read, changed
        // and written back at the same offset.
        ASSERT_EQ(f.readRecord(h, kCodeSize), 1);
        f.record().serialized = 1;
        f.writeRecord(h, kCodeSize);
        f.closeDataFile();
        SortedSerialItems units(10, 10);
        units.insert(new TSerialStruct("TV", "S1"));
        // Receives unit S1 for the code, so that the script has a stored unit to sell.
        ASSERT_EQ(1, SerialFunc(nullptr).updateSerials(units, kReceiving, 0));
    }
    // The quantity in dialog 1030 starts at 0.00 because no unit is entered yet. The typed 240
    // replaces the sale price of 250, and once S1 is entered the line reads 1.00 at 240.00.
    run({"set 101 #1",
         "click 1",
         "click 1",
         "click 91",
         "set 103 TV",
         "click 1",
         "expect dialog 1030",
         "expect text 111 0.00",
         "set 112 240",
         "click 1",
         "expect dialog 1023",
         "click 91",
         "expect dialog 1021",
         "set 101 S1",
         "click 1",
         "expect dialog 1023",
         "click 94",
         "expect dialog 1028",
         "expect text 102 TV               TELEVISION                 1.00   240.00     240.00",
         "click 94",
         "set 104 240",
         "click 1",
         "click 2"});
    EXPECT_EQ(item(1).quantity, 1.0f);
    EXPECT_EQ(item(1).unitPrice, 240.0f);
    EXPECT_EQ(item(1).serialized, 1);
}

class InvoiceLineTest : public InvoiceEntryTest {
  protected:
    // Puts a line for AB at 5.00 straight into the invoice's lines, without the entry dialogs. The
    // collection keeps the pointer, so the returned reference is meant for use while f lives. A
    // nonzero itemOffset marks a line that already has a record in INVITEMS.DAT.
    TLineItem& addLine(InvoiceFunc& f, float now, int32_t itemOffset = 0) {
        auto* line = new TLineItem;
        setFieldText(line->code, "AB");
        line->now = now;
        line->price = 5;
        line->itemOffset = itemOffset;
        f.lines().insert(line);
        return *line;
    }
};

// The dialog shows the quantity without its sign, and the typed value is negated if the held one
// was negative, or if it was zero in return mode. So -3 is shown as 3.00 and typing 2 stores -2,
// while typing -2 turns the sign round and stores 2.
TEST_F(InvoiceLineTest, QuantityKeepsItsSignThroughAnEdit) {
    struct Case {
        float held;
        int16_t returnMode;
        const char* shown;
        const char* typed;
        float stored;
    } cases[] = {
        {3, 0, "3.00", "2", 2},   {-3, 0, "3.00", "2", -2}, {0, 1, "0.00", "2", -2},
        {-2, 1, "2.00", "2", -2}, {-3, 0, "3.00", "-2", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        start({"expect dialog 1029", std::string("expect text 111 ") + c.shown,
               std::string("set 111 ") + c.typed, "click 1"});
        InvoiceFunc f(nullptr);
        f.returnMode = c.returnMode;
        TLineItem& line = addLine(f, c.held);
        zFormDialog dialog(nullptr, DLG_INVOICE);
        Control& list = dialog.control(ID_INVOICE_LIST);
        f.insertListLine(list, 0, line);
        list.select(0);
        EXPECT_EQ(f.editLine(nullptr, line, list), 1);
        EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
        EXPECT_EQ(line.now, c.stored);
    }
}

// The typed 7 and 1 must stay in the dialog: after a cancel the call returns -1, and the line and
// its row keep the old values.
TEST_F(InvoiceLineTest, CancelLeavesTheLineAsItWas) {
    start({"expect dialog 1029", "expect text 111 3.00", "set 111 7", "set 112 1", "click 2"});
    InvoiceFunc f(nullptr);
    TLineItem& line = addLine(f, -3);
    zFormDialog dialog(nullptr, DLG_INVOICE);
    Control& list = dialog.control(ID_INVOICE_LIST);
    f.insertListLine(list, 0, line);
    list.select(0);
    EXPECT_EQ(f.editSelectedLine(0, list), -1);
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    EXPECT_EQ(line.now, -3.0f);
    EXPECT_EQ(line.price, 5.0f);
    EXPECT_EQ(list.line(0).substr(0, 3), " AB");
}

// Offset 113 makes this a stored item, so deleting flags it and leaves it among the lines, where
// the count stays 1. The script answers a single question, so the second call, which restores the
// line, has to do so without asking.
TEST_F(InvoiceLineTest, DeleteStarsAStoredLineAndASecondDeleteRestoresIt) {
    start({"expect message Confirm deletion of Item: AB", "answer OK"});
    InvoiceFunc f(nullptr);
    TLineItem& line = addLine(f, 1, 113);
    zFormDialog dialog(nullptr, DLG_INVOICE);
    Control& list = dialog.control(ID_INVOICE_LIST);
    f.insertListLine(list, 0, line);
    list.select(0);
    EXPECT_EQ(f.toggleLineRemoved(0, list), 1);
    EXPECT_EQ(f.lines().count(), 1);
    EXPECT_EQ(list.line(0)[0], '*');
    EXPECT_EQ(list.selectedIndex(), 0);
    EXPECT_EQ(f.toggleLineRemoved(0, list), 1);  // no question
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    EXPECT_EQ(line.removed, 0);
    EXPECT_EQ(list.line(0)[0], ' ');
}

class InvoiceDialogsTest : public SalesTest {};

// Constructing the dialog also runs it: when the constructor returns, the script has closed it and
// text holds what was typed. The mode selects just the prompt; the "?" passed in is the starting
// text.
TEST_F(InvoiceDialogsTest, NumberPromptByMode) {
    const std::pair<int16_t, const char*> cases[] = {
        {1, "Invoice to Edit:"}, {2, "Invoice to VOID:"}, {3, "Invoice to Select:"}};
    for (const auto& [mode, prompt] : cases) {
        start({"expect dialog 1044", std::string("expect text 101 ") + prompt, "expect text 102 ?",
               "set 102 42", "click 1"});
        InvoiceEntryDlg dialog(nullptr, DLG_INVOICE_ENTRY, "?", mode);
        EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
        EXPECT_EQ(dialog.text, "42");
    }
}

// Rows are compared as text, not as numbers: "10" comes before "9" because '1' sorts before '9'.
// The first row, taken by the double click, is therefore 10 JONES although it was passed second.
TEST_F(InvoiceDialogsTest, SelectionListSortsAsText) {
    start({"expect dialog 1109", "expect text 101 10", "dblclick 101"});
    SelectInvoiceDlg dialog(nullptr, DLG_SELECT_INVOICE, {"9  SMITH", "10 JONES"});
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    EXPECT_EQ(dialog.chosen, "10 JONES");
}

// Mode 2 opens with the ordered quantity of 4 and not the 1 held in now. The price is not touched
// by the script and comes back as it went in.
TEST_F(InvoiceDialogsTest, OrderItemOpensWithTheOrderedQuantity) {
    TLineItem line;
    line.ordered = 4;
    line.now = 1;
    line.price = 2.5f;
    start({"expect dialog 1029", "expect text 111 4.00", "set 111 6", "click 1"});
    InvoiceNSerialDlg dialog(nullptr, DLG_INVOICE_ITEM, line, 2);
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    EXPECT_EQ(dialog.caption(), "Order Item Information");
    EXPECT_EQ(dialog.quantity, 6.0f);
    EXPECT_EQ(dialog.price, 2.5f);
    start({"click 1"});
    InvoiceSerialDlg part(nullptr, DLG_INVOICE_SERIAL_ITEM, line, 6);
    EXPECT_EQ(part.caption(), "Service Order Item Information");
}

// The total is 100 + 8 + 5 = 113. Cash of 50 and 63 on account cover it, so the balance shown
// falls to 0.00.
TEST_F(InvoiceDialogsTest, AccountIsPartOfThePaymentDialogsBalance) {
    TInvoiceHeader h{};
    h.subtotal = 100;
    h.tax = 8;
    h.shipping = 5;
    start({"expect dialog 1031", "expect text 103 113.00", "set 104 50", "set 107 63",
           "expect text 108 0.00", "set 109 Net 30", "click 1"});
    InvoicePaidDlg dialog(nullptr, DLG_INVOICE_PAID, h);
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    // The tenders and terms reach the header through this call, so it has to follow the closing of
    // the dialog.
    dialog.storeFields(h);
    EXPECT_EQ(h.cash, 50.0f);
    EXPECT_EQ(h.account, 63.0f);
    EXPECT_EQ(fieldText(h.terms), "Net 30");
}

// The order's template places its shipping where the invoice's places the prepaid amount.
TEST_F(InvoiceDialogsTest, OrderPaymentDialogShowsItsShippingAndStoresTheTenders) {
    // Field 102 shows both taxes together, 6 + 2 = 8, and the total is 100 + 8 + 5 = 113. The 10
    // already in cash counts as paid, so 103 is open at first; a check of 40 and 63 on account
    // bring it to zero, and the cash is stored back unchanged.
    TOrderHeader h{};
    h.subtotal = 100;
    h.tax = 6;
    h.gst = 2;
    h.shipping = 5;
    h.cash = 10;
    start({"expect dialog 1043", "expect text 101 100.00", "expect text 102 8.00",
           "expect text 110 5.00", "expect text 103 113.00", "expect text 108 103.00", "set 105 40",
           "set 107 63", "expect text 108 0.00", "set 109 Net 30", "click 1"});
    OrderPaidDlg dialog(nullptr, DLG_ORDER_PAID, h);
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    dialog.storeFields(h);
    EXPECT_EQ(h.cash, 10.0f);
    EXPECT_EQ(h.check, 40.0f);
    EXPECT_EQ(h.charge, 0.0f);
    EXPECT_EQ(h.account, 63.0f);
    EXPECT_EQ(fieldText(h.terms), "Net 30");
}

}  // namespace
