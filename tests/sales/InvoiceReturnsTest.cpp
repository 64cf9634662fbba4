// Reprint, Returns, Edit Invoice and Void Invoice, run through their dialogs with the files
// they wrote read back.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "inventory/CodeFunc.h"
#include "inventory/SerialFunc.h"
#include "platform/DisplayState.h"
#include "sales/ARLedger.h"
#include "sales/InvoiceFunc.h"
#include "sales/SalesResources.h"
#include "storage/FileServices.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"
#include "tests/sales/SalesFixture.h"
#include "tests/support/HeldLock.h"

namespace {

// Records are addressed by byte offset, the record number times the size, and the first one stored
// is record 1. The keys checked below show the sizes: 645 for a header and 113 for an item.
constexpr int32_t kHeader = int32_t(sizeof(TInvoiceHeader));
constexpr int32_t kItem = int32_t(sizeof(TInvoiceItem));

// Plays the invoice commands against data files in the test directory and reads the records back
// from disk. SetUp() stores one customer and three stock codes, sell() makes an invoice through
// the dialogs, and run() plays a script against one command. header(), item(), posting() and
// onHand() read a record by its number; dataFiles() copies whole files for a comparison of before
// and after. The first sale gets number 2 in header record 1 and the next document number 3 in
// record 2, which the expected values depend on.
class InvoiceReturnsTest : public SalesTest {
  protected:
    // Smith buys at list less 10%.
    void SetUp() override {
        // Fixes the day, so that new invoices are dated 19950301. day_ is a member and therefore
        // outlives the test body.
        Env::install(&day_);
        CustFunc cust(nullptr);
        TCustomer& c = cust.record();
        setFieldFull(c.lastName, "Smith");
        // Level 4 with a discount of 10 turns the list prices into those charged: AB 20 to 18, CD
        // 10 to 9 and EF 5 to 4.50. The totals in the tests are built on these.
        c.pricingLevel = 4;
        c.discountPercent = 10;
        ASSERT_GT(cust.file().open(FileServices::kReadWrite), 0);
        c.number = cust.nextNumber();
        ASSERT_GT(cust.file().append(kCustomerIndexes), 0);
        cust.file().close();
        // The order fixes the record numbers in COUNT.DAT that onHand() is called with: AB 1, CD
        // 2, EF 3. A further code has to go after them.
        addCode("AB", 20);
        addCode("CD", 10);
        addCode("EF", 5);
    }

    static void addCode(const char* code, float list) {
        CodeFunc f(nullptr);
        const int h = f.openDataFile(FileServices::kReadWrite);
        f.openIndex();
        f.clearRecord();
        TStockCode& r = f.record();
        setFieldText(r.code, code);
        setFieldText(r.description, "THING");
        r.listPrice = list;
        r.salePrice = list;
        r.cost = 1;
        r.onHand = 10;
        // Given position 0, writeRecord() puts the record in a new place and returns its offset,
        // which goes straight into the index. The data file and the index must both still be open
        // here.
        f.addKey(code, f.writeRecord(h, 0));
        f.closeIndex();
        f.closeDataFile();
    }

    // TV (record 4), serialized, with the units received.
    static void addSerializedCode(std::vector<const char*> serials) {
        // Relies on the three codes of SetUp() being stored already, which makes TV record 4.
        addCode("TV", 300);
        CodeFunc f(nullptr);
        const int h = f.openDataFile(FileServices::kReadWrite);
        ASSERT_EQ(f.readRecord(h, 4 * int32_t(sizeof(TStockCode))), 1);
        f.record().serialized = 1;
        // Overrides the 10 set by addCode(). Receiving the units does not raise this count, so the
        // tests see it go below zero: one unit sold gives -1.
        f.record().onHand = 0;
        f.writeRecord(h, 4 * int32_t(sizeof(TStockCode)));
        f.closeDataFile();
        SortedSerialItems units(10, 10);
        for (const char* serial : serials) units.insert(new TSerialStruct("TV", serial));
        ASSERT_EQ(1, SerialFunc(nullptr).updateSerials(units, kReceiving, 0));
    }
    // The insert of a TV line with the units, from the invoice dialog back to it.
    static std::vector<std::string> tvLine(std::initializer_list<const char*> serials) {
        // The line is entered by its code, each serial is added through dialog 1021, and click 94
        // leads back to the line list in dialog 1028. Sales and returns share these steps.
        std::vector<std::string> steps = {"click 91",           "set 103 TV", "click 1",
                                          "expect dialog 1030", "click 1",    "expect dialog 1023"};
        for (const char* serial : serials)
            steps.insert(steps.end(),
                         {"click 91", "expect dialog 1021", std::string("set 101 ") + serial,
                          "click 1", "expect dialog 1023"});
        steps.insert(steps.end(), {"click 94", "expect dialog 1028"});
        return steps;
    }
    // The invoice a unit of SERIAL.DAT is on.
    int32_t unitInvoice(int32_t n) const {
        const std::string bytes = dir.read("SERIAL.DAT");
        // -1 tells a record that is not in the file from a unit on no invoice, which reads 0.
        int32_t invoice = -1;
        const std::size_t at = std::size_t(n) * sizeof(TSerialStruct);
        // The whole record has to be there before the field is copied out. memcpy takes it from
        // the raw bytes whatever their alignment.
        if (bytes.size() >= at + sizeof(TSerialStruct))
            std::memcpy(&invoice, bytes.data() + at + offsetof(TSerialStruct, invoiceNumber),
                        sizeof invoice);
        return invoice;
    }

    float onHand(int32_t record) const {
        return storedRecord<TStockCode>("COUNT.DAT", record).onHand;
    }
    TInvoiceHeader header(int32_t n) const {
        return storedRecord<TInvoiceHeader>("INVOICE.DAT", n);
    }
    TInvoiceItem item(int32_t n) const { return storedRecord<TInvoiceItem>("INVITEMS.DAT", n); }
    TARTransaction posting(int32_t n) const {
        return storedRecord<TARTransaction>("ACCOUNT.DAT", n);
    }

    // A New Invoice for Smith of the codes and quantities given, paid nothing.
    void sell(std::vector<std::pair<const char*, const char*>> lines) {
        // "#1" picks the customer by number, and dialog 1024 is accepted as it stands.
        std::vector<std::string> script = {
            "expect dialog 1010", "set 101 #1", "click 1",
            "expect dialog 1024", "click 1",    "expect dialog 1028"};
        for (const auto& [code, quantity] : lines) {
            script.insert(
                script.end(),
                {"click 91", "expect dialog 1000", std::string("set 103 ") + code, "click 1",
                 "expect dialog 1029", std::string("set 111 ") + quantity, "click 1"});
        }
        // Dialog 1031 is accepted without entering a payment, so the whole total stays owed.
        script.insert(script.end(), {"click 94", "expect dialog 1031", "click 1",
                                     "expect dialog 9200", "click 2"});
        start(script);
        InvoiceFunc(nullptr).createInvoice();
        // A failed ASSERT leaves sell() but not the test that called it, so failures reported
        // after this one may only be its consequences.
        ASSERT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    }

    template <class Command>
    void run(std::vector<std::string> script, Command command) {
        start(std::move(script));
        // Each command gets a new object, so what it knows of earlier commands comes from the
        // files.
        InvoiceFunc f(nullptr);
        command(f);
        EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    }

    // Rewrites a stored header.
    template <class Change>
    void changeHeader(int32_t record, Change change) {
        // Changes the header record alone. Lines, stock, indexes and the ledger posting keep their
        // values, so a test that needs the ledger to agree has to change it as well.
        InvoiceFunc f(nullptr);
        const int h = f.openHeaderFile(FileServices::kReadWrite);
        ASSERT_EQ(f.readHeader(h, record * kHeader), 1);
        change(f.header());
        ASSERT_EQ(f.writeHeader(h, record * kHeader), record * kHeader);
        f.closeHeaderFile();
    }

    FixedDay day_;

    // SERIAL.DAT is not in the list; units are checked with unitInvoice(). A file that does not
    // exist counts as an empty one.
    std::vector<std::string> dataFiles() const {
        std::vector<std::string> contents;
        for (const char* file :
             {"INVOICE.DAT", "INVITEMS.DAT", "COUNT.DAT", "ACCOUNT.DAT", "CUST.DAT", "INVOICE.IDX",
              "INVDATE.IDX", "INVITEMS.IDX", "CUSTACCT.IDX", "TRNSACT.IDX", "ACCTDATE.IDX"})
            contents.push_back(dir.exists(file) ? dir.read(file) : std::string());
        return contents;
    }
};

// The number step, the confirmation of invoice 2 and the steps after it.
std::vector<std::string> onInvoice2(std::vector<std::string> after,
                                    const char* prompt = "Invoice to Select:") {
    // Stops at the OK to the confirmation, since the commands part there: an edit goes on to
    // dialog 1024, a return to the line list in 1028 and a void to a second confirmation.
    std::vector<std::string> script = {"expect dialog 1044",
                                       std::string("expect text 101 ") + prompt,
                                       "set 102 2",
                                       "click 1",
                                       "expect message Invoice/Order: 2\nDate: ",
                                       "answer OK"};
    script.insert(script.end(), after.begin(), after.end());
    return script;
}

TEST_F(InvoiceReturnsTest, ConfirmDocumentShowsNumberDateAndName) {
    WindowState box;
    // The box is gone once confirmDocument() returns, so its state is copied inside the step that
    // answers it.
    startSteps().then([&box](const ScreenState& screen) {
        box = activeWindow(screen);
        return clickEvent(IdCancel);
    });
    EXPECT_EQ(InvoiceFunc(nullptr).confirmDocument(12, "19950301", "Smith"), -1);
    EXPECT_EQ(box.text, "Invoice/Order: 12\nDate: 03/01/1995\nName: Smith");
    EXPECT_EQ(box.caption, "Confirmation");
    EXPECT_EQ(box.icon, MsgIcon::Question);
    startSteps().then([](const ScreenState&) { return clickEvent(IdOk); });
    EXPECT_EQ(InvoiceFunc(nullptr).confirmDocument(12, "19950301", "Smith"), 1);
}

TEST_F(InvoiceReturnsTest, ReturnOfTwoOfThreeAtTheOriginalPrice) {
    sell({{"AB", "3"}});
    ASSERT_EQ(header(1).subtotal, 54.0f);
    // Another workstation is editing the original invoice, and a payment was applied to it.
    changeHeader(1, [](TInvoiceHeader& h) {
        // None of this may stop the return or pass over to it: the new header is checked below for
        // no mark, no payment and no shipping.
        h.beingEdited = 1;
        h.paid = 5;
        h.shipping = 4;
        h.balance = 58;
    });
    // Taken after the header was changed, so the comparison below covers the values just put in.
    const std::string original = dir.read("INVOICE.DAT"), originalItems = dir.read("INVITEMS.DAT");
    // CD is a valid stock code but was not sold on invoice 2, so it is refused. The quantity is
    // typed as 2 and listed as -2.00, and the price offered is the 18.00 of the sale.
    EXPECT_EQ(playCommand({"menu 130",
                           "expect dialog 1044",
                           "set 102 2",
                           "click 1",
                           "expect message Invoice/Order: 2\nDate: 03/01/1995\nName: Smith",
                           "answer OK",
                           "expect dialog 1028",
                           "click 91",
                           "set 103 CD",
                           "click 1",
                           "expect message The item entered is not on the original invoice.",
                           "answer OK",
                           "expect dialog 1028",
                           "click 91",
                           "set 103 AB",
                           "click 1",
                           "expect dialog 1029",
                           "expect text 112 18.00",
                           "set 111 2",
                           "click 1",
                           "expect text 102 -2.00",
                           "click 94",
                           "expect dialog 1031",
                           "click 1",
                           "expect dialog 9200",
                           "click 2"}),
              0)
        << transcript();
    EXPECT_FALSE(transcriptHas("change returned")) << transcript();

    // Records 0 and 1 are byte for byte as before; the return is a new record behind them.
    EXPECT_EQ(dir.read("INVOICE.DAT").substr(0, 2 * kHeader), original);
    EXPECT_EQ(dir.read("INVITEMS.DAT").substr(0, 2 * kItem), originalItems);
    const TInvoiceHeader r = header(2);
    EXPECT_EQ(r.number, 3);
    EXPECT_EQ(r.customerNumber, 1);
    // -2 x 18.00. The shipping of 4 on the original is not credited.
    EXPECT_EQ(r.subtotal, -36.0f);
    EXPECT_EQ(r.shipping, 0.0f);
    EXPECT_EQ(r.balance, -36.0f);
    EXPECT_EQ(r.beingEdited, 0);
    EXPECT_EQ(r.paid, 0.0f);
    EXPECT_EQ(fieldText(r.date), "19950301");
    const TInvoiceItem i = item(2);
    EXPECT_EQ(i.number, 3);
    EXPECT_EQ(fieldText(i.stockCode), "AB");
    EXPECT_EQ(i.quantity, -2.0f);
    EXPECT_EQ(i.unitPrice, 18.0f);
    // 10 in stock, less 3 sold, plus 2 returned.
    EXPECT_EQ(onHand(1), 9.0f);
    EXPECT_EQ(onHand(2), 10.0f);
    // Record 1 is the posting of the sale. The return is posted under the same type as an invoice,
    // with a negative amount.
    const TARTransaction t = posting(2);
    EXPECT_EQ(t.type, arledger::kInvoice);
    EXPECT_EQ(t.number, 3);
    EXPECT_EQ(t.amount, -36.0f);
    // A key is the number and the offset of its header: 1 x 645 and 2 x 645.
    EXPECT_EQ(keys("INVOICE.IDX"), (std::vector<std::string>{"00000002@645", "00000003@1290"}));
}

// A return whose place in INVOICE.DAT stays held asks, and Cancel says it was not saved.
TEST_F(InvoiceReturnsTest, AReturnThatCannotBeSavedSaysSo) {
    sell({{"AB", "3"}});
    shareDataDirectory();
    const std::vector<std::string> before = dataFiles();
    // Covers header record 2, the place where the return would be appended. holdForever() keeps
    // the lock past its one round, so trying again could not succeed and Cancel is the way out.
    LockHeldForOneRound other(dir.file("INVOICE.DAT"), 2 * kHeader, kHeader);
    ASSERT_TRUE(other.held());
    other.holdForever();
    run(onInvoice2({"expect dialog 1028", "click 91", "set 103 AB", "click 1", "expect dialog 1029",
                    "set 111 1", "click 1", "click 94", "expect dialog 1031", "click 1",
                    "expect message Unable to obtain required file lock.", "answer Cancel",
                    "expect message The return was not saved.", "answer OK"}),
        [](InvoiceFunc& f) { f.processReturn(); });
    // Giving up must leave no part of the return behind: no item, stock change, posting or key
    // without its header.
    EXPECT_EQ(dataFiles(), before);
}

TEST_F(InvoiceReturnsTest, ReturnedUnitGoesBackToStock) {
    addSerializedCode({"S1", "S2"});
    std::vector<std::string> sale = {"expect dialog 1010", "set 101 #1", "click 1", "click 1"};
    for (const std::string& step : tvLine({"S1"})) sale.push_back(step);
    sale.insert(sale.end(), {"click 94", "expect dialog 1031", "click 1", "click 2"});
    run(sale, [](InvoiceFunc& f) { f.createInvoice(); });
    ASSERT_EQ(unitInvoice(1), 2);
    // The count of TV started at 0, and one unit was sold.
    ASSERT_EQ(onHand(4), -1.0f);

    std::vector<std::string> back = {"expect dialog 1028"};
    for (const std::string& step : tvLine({"S1"})) back.push_back(step);
    back.insert(back.end(), {"expect text 102 -1.00", "click 94", "expect dialog 1031", "click 1",
                             "expect dialog 9200", "click 2"});
    run(onInvoice2(back), [](InvoiceFunc& f) { f.processReturn(); });
    EXPECT_EQ(item(2).quantity, -1.0f);
    EXPECT_EQ(item(2).number, 3);
    EXPECT_EQ(onHand(4), 0.0f);
    // S1 is on no invoice again, and S2, which was never sold, is as it was.
    EXPECT_EQ(unitInvoice(1), 0);
    EXPECT_EQ(unitInvoice(2), 0);
}

TEST_F(InvoiceReturnsTest, EditDeletingASerializedLineFreesItsUnit) {
    addSerializedCode({"S1"});
    std::vector<std::string> sale = {"expect dialog 1010", "set 101 #1", "click 1", "click 1"};
    for (const std::string& step : tvLine({"S1"})) sale.push_back(step);
    sale.insert(sale.end(), {"click 91", "set 103 AB", "click 1", "set 111 1", "click 1",
                             "click 94", "expect dialog 1031", "click 1", "click 2"});
    run(sale, [](InvoiceFunc& f) { f.createInvoice(); });
    ASSERT_EQ(unitInvoice(1), 2);
    // Selects the TV row, deletes it with click 92 and confirms; the last step declines the
    // reprint.
    run(onInvoice2({"click 1", "expect dialog 1028", "select 102 TV", "click 92", "answer OK",
                    "click 94", "expect dialog 1031", "click 1", "answer No"}),
        [](InvoiceFunc& f) { f.editInvoice(); });
    EXPECT_EQ(unitInvoice(1), 0);
    EXPECT_EQ(onHand(4), 0.0f);
    // The lines are written in code order: AB, then TV.
    EXPECT_EQ(item(1).quantity, 1.0f);
    EXPECT_EQ(fieldText(item(2).stockCode), "TV");
    EXPECT_EQ(item(2).quantity, 0.0f);
    EXPECT_EQ(item(2).actualCost, 0.0f);
    // AB alone at 18.00; the 270.00 of the TV, 300 less 10%, is gone.
    EXPECT_EQ(header(1).subtotal, 18.0f);
}

TEST_F(InvoiceReturnsTest, ReturnAgainstAnInvoiceWithoutLiveItemsTakesNoLine) {
    sell({{"AB", "1"}});
    // The one step added here is the OK to the second confirmation, that of the void itself.
    run(onInvoice2({"answer OK"}, "Invoice to VOID:"), [](InvoiceFunc& f) { f.voidInvoice(); });
    // The voided invoice is off the index: give its number back for the test of its items.
    {
        InvoiceFunc f(nullptr);
        f.openIndexes();
        // Restores the keys of the header only, so the return finds invoice 2 while its items stay
        // voided.
        ASSERT_EQ(f.addHeaderKeys(2, "19950301", kHeader), 1);
        f.closeIndexes();
    }
    run(onInvoice2({"expect dialog 1028", "click 91", "set 103 AB", "click 1",
                    "expect message The item entered is not on the original invoice.", "answer OK",
                    "expect dialog 1028", "click 2"}),
        [](InvoiceFunc& f) { f.processReturn(); });
    // Record 0 and the voided invoice: the abandoned return added no header.
    EXPECT_EQ(dir.read("INVOICE.DAT").size(), 2u * kHeader);
}

TEST_F(InvoiceReturnsTest, EditFromThreeToOneMovesLaterTransactions) {
    sell({{"AB", "3"}});
    sell({{"CD", "1"}});
    // The payment is entered in both places that hold it, the header here and the ledger posting
    // below, so the two agree when the edit starts.
    changeHeader(1, [](TInvoiceHeader& h) { h.paid = 5; });
    {
        ARFunc ar(nullptr);
        ASSERT_GT(ar.openDataFile(FileServices::kReadWrite), 0);
        // Offset 182 is ledger record 1, the posting of invoice 2; writeRecord() returns the
        // offset it wrote to.
        ASSERT_EQ(ar.readRecordInto(182, ar.record()), 1);
        ar.record().paid = 5;
        ASSERT_EQ(ar.writeRecord(182), 182);
        ar.closeDataFile();
    }
    // Ledger balances run on from posting to posting: 54 for invoice 2 and 9 for invoice 3.
    ASSERT_EQ(posting(2).balance, 63.0f);
    EXPECT_EQ(
        playCommand({"menu 133", "expect dialog 1044", "set 102 2", "click 1",
                     "expect message Invoice/Order: 2", "answer OK", "expect dialog 1024",
                     "click 1", "expect dialog 1028", "expect text 102 3.00", "click 90",
                     "expect dialog 1029", "set 111 1", "click 1", "click 94", "expect dialog 1031",
                     "click 1", "expect message Reprint Invoice?", "answer No"}),
        0)
        << transcript();
    const TInvoiceHeader h = header(1);
    EXPECT_EQ(h.number, 2);
    EXPECT_EQ(h.subtotal, 18.0f);
    // The balance is the new total of 18 with the payment not taken off; paid keeps its 5 beside
    // it.
    EXPECT_EQ(h.balance, 18.0f);
    EXPECT_EQ(h.paid, 5.0f);
    EXPECT_EQ(h.beingEdited, 0);
    EXPECT_EQ(item(1).quantity, 1.0f);
    // The 2 units no longer sold come back: 7 + 2.
    EXPECT_EQ(onHand(1), 9.0f);
    EXPECT_EQ(onHand(2), 9.0f);
    EXPECT_EQ(posting(1).amount, 18.0f);
    EXPECT_EQ(posting(1).paid, 5.0f);
    EXPECT_EQ(posting(1).balance, 18.0f);
    // Invoice 3 is unchanged, but its running balance follows the earlier posting down: 18 + 9.
    EXPECT_EQ(posting(2).balance, 27.0f);
    // Record 0 and the two lines, as before the edit: the changed line was rewritten in its place
    // and not appended.
    EXPECT_EQ(dir.read("INVITEMS.DAT").size(), 3u * kItem);
}

TEST_F(InvoiceReturnsTest, EditDeletingAStoredLineGivesItsStockBack) {
    sell({{"AB", "3"}, {"CD", "2"}});
    ASSERT_EQ(onHand(2), 8.0f);
    // A deleted line stays in the list with a star before its code until the invoice is saved.
    run(onInvoice2({"expect dialog 1024", "click 1", "expect dialog 1028", "select 102 CD",
                    "click 92", "expect message Confirm deletion of Item: CD", "answer OK",
                    "expect text 102 *CD", "click 94", "expect dialog 1031", "click 1",
                    "expect message Reprint Invoice?", "answer No"}),
        [](InvoiceFunc& f) { f.editInvoice(); });
    EXPECT_EQ(onHand(1), 7.0f);
    EXPECT_EQ(onHand(2), 10.0f);
    const TInvoiceItem cd = item(2);
    EXPECT_EQ(fieldText(cd.stockCode), "CD");
    EXPECT_EQ(cd.quantity, 0.0f);
    EXPECT_EQ(cd.actualCost, 0.0f);
    // The CD line's key, which would be at 2 x 113 = 226, is gone although its record is still in
    // the file.
    EXPECT_EQ(keys("INVITEMS.IDX"), std::vector<std::string>{"00000002@113"});
    EXPECT_EQ(header(1).subtotal, 54.0f);
    EXPECT_EQ(posting(1).amount, 54.0f);
}

TEST_F(InvoiceReturnsTest, EditOfAShippedOrderKeepsTheDepositOff) {
    sell({{"AB", "1"}});
    changeHeader(1, [](TInvoiceHeader& h) {
        // The sale of 18 less a deposit of 10 leaves 8. The ledger is not touched here and still
        // holds the full 18, so the amount of 8 checked at the end was put there by the edit.
        h.depositApplied = 10;
        h.balance = 8;
    });
    run(onInvoice2({"expect dialog 1024", "click 1", "expect dialog 1028", "click 94",
                    "expect dialog 1031", "click 1", "expect message Reprint Invoice?",
                    "answer Yes", "expect dialog 1026", "click 2"}),
        [](InvoiceFunc& f) { f.editInvoice(); });
    EXPECT_EQ(header(1).balance, 8.0f);
    EXPECT_EQ(posting(1).amount, 8.0f);
}

TEST_F(InvoiceReturnsTest, AbandonedEditWritesOnlyTheMark) {
    sell({{"AB", "3"}});
    const std::vector<std::string> before = dataFiles();
    // The quantity is changed and the line list finished, but dialog 1031 is left with 2, so even
    // a completed change of lines is dropped.
    run(onInvoice2({"expect dialog 1024", "click 1", "expect dialog 1028", "click 90", "set 111 1",
                    "click 1", "click 94", "expect dialog 1031", "click 2"}),
        [](InvoiceFunc& f) { f.editInvoice(); });
    // Equal bytes also mean that the beingEdited mark is off again.
    EXPECT_EQ(dataFiles(), before);
}

TEST_F(InvoiceReturnsTest, EveryWayOutOfAnEditClearsTheMark) {
    sell({{"AB", "3"}});
    const std::vector<std::string> before = dataFiles();
    // The customer file is held by a pack on another workstation.
    OtherWorkstation packing(dir.file("CUST.DAT"), FileServices::kSharingLockOffset, 1);
    ASSERT_TRUE(packing.holds());
    // The held lock keeps CUST.DAT from being opened, so this edit ends before the confirmation is
    // shown.
    run({"expect dialog 1044", "set 102 2", "click 1",
         "expect message Unable to open required file.", "answer Cancel"},
        [](InvoiceFunc& f) { f.editInvoice(); });
    // Released before the second edit, which has to get as far as dialog 1024.
    packing.letGo();
    EXPECT_EQ(header(1).beingEdited, 0);
    EXPECT_EQ(dataFiles(), before);

    run(onInvoice2({"expect dialog 1024", "click 2"}), [](InvoiceFunc& f) { f.editInvoice(); });
    EXPECT_EQ(dataFiles(), before);
}

TEST_F(InvoiceReturnsTest, MarkedInvoiceAsksBeforeAnEdit) {
    sell({{"AB", "3"}});
    // The mark is written straight into the record, with no edit open behind it. Answering No
    // leaves it as it is; Yes takes the invoice over, and giving up after that clears it.
    changeHeader(1, [](TInvoiceHeader& h) { h.beingEdited = 1; });
    const std::vector<std::string> before = dataFiles();
    run({"expect dialog 1044", "set 102 2", "click 1", "expect message being edited", "answer No"},
        [](InvoiceFunc& f) { f.editInvoice(); });
    EXPECT_EQ(dataFiles(), before);
    run({"expect dialog 1044", "set 102 2", "click 1", "expect message being edited", "answer Yes",
         "expect message Invoice/Order: 2", "answer Cancel"},
        [](InvoiceFunc& f) { f.editInvoice(); });
    EXPECT_EQ(header(1).beingEdited, 0);
}

TEST_F(InvoiceReturnsTest, NoEditNorVoidAfterABalanceForward) {
    sell({{"AB", "3"}});
    // Posted for customer 1 a day after the sale. Both commands are then refused right after the
    // number step, before any confirmation.
    ASSERT_GT(post(1, arledger::kBalanceForward, 0, "19950302", 54), 0);
    const std::vector<std::string> before = dataFiles();
    const std::vector<std::string> refused = {
        "expect dialog 1044", "set 102 2", "click 1",
        "expect message The item you have selected cannot be modified.", "answer OK"};
    run(refused, [](InvoiceFunc& f) { f.editInvoice(); });
    run(refused, [](InvoiceFunc& f) { f.voidInvoice(); });
    EXPECT_EQ(dataFiles(), before);
}

TEST_F(InvoiceReturnsTest, VoidGivesEverythingBack) {
    sell({{"AB", "3"}, {"CD", "1"}});
    sell({{"EF", "1"}});
    changeHeader(1, [](TInvoiceHeader& h) {
        // With shipping the balance is 54 + 9 + 4 = 67, so the void has an amount to clear that
        // does not come from the lines.
        h.shipping = 4;
        h.balance = 67;
    });
    EXPECT_EQ(playCommand({"menu 212", "expect dialog 1044", "expect text 101 Invoice to VOID:",
                           "set 102 2", "click 1", "expect message Invoice/Order: 2", "answer OK",
                           "expect message Confirm void of this Invoice", "answer OK"}),
              0)
        << transcript();
    const TInvoiceHeader h = header(1);
    // The header keeps its record and number and loses its amounts; what is removed are its keys.
    EXPECT_EQ(h.number, 2);
    EXPECT_EQ(h.beingEdited, 0);
    EXPECT_EQ(h.subtotal, 0.0f);
    EXPECT_EQ(h.shipping, 0.0f);
    EXPECT_EQ(h.balance, 0.0f);
    for (int32_t n : {1, 2}) {
        EXPECT_EQ(item(n).quantity, 0.0f);
        EXPECT_EQ(item(n).actualCost, 0.0f);
    }
    // What remains is the line of invoice 3, item record 3 at 3 x 113.
    EXPECT_EQ(keys("INVITEMS.IDX"), std::vector<std::string>{"00000003@339"});
    EXPECT_EQ(keys("INVOICE.IDX"), std::vector<std::string>{"00000003@1290"});
    EXPECT_EQ(keys("INVDATE.IDX").size(), 1u);
    EXPECT_EQ(onHand(1), 10.0f);
    EXPECT_EQ(onHand(2), 10.0f);
    EXPECT_EQ(onHand(3), 9.0f);
    EXPECT_EQ(posting(1).amount, 0.0f);
    // The earlier posting now counts 0, so the running balance is invoice 3 alone: 5 less 10%.
    EXPECT_EQ(posting(2).balance, 4.5f);
}

TEST_F(InvoiceReturnsTest, VoidOfTheHighestKeepsItsNumberUsed) {
    sell({{"AB", "1"}});
    run(onInvoice2({"answer OK"}, "Invoice to VOID:"), [](InvoiceFunc& f) { f.voidInvoice(); });
    // No key is left to show that number 2 was used, and still the next sale gets 3.
    EXPECT_TRUE(keys("INVOICE.IDX").empty());
    sell({{"AB", "1"}});
    EXPECT_EQ(header(2).number, 3);
}

TEST_F(InvoiceReturnsTest, VoidHoldsTheMarkWhileItAsks) {
    sell({{"AB", "3"}});
    const std::vector<std::string> before = dataFiles();
    uint8_t mark = 0;
    TestDisplay& steps = startSteps();
    steps.then([](const ScreenState&) { return setTextEvent(ID_INVOICE_ENTRY_TEXT, "2"); });
    steps.then([](const ScreenState&) { return clickEvent(IdOk); });
    // Runs while the void waits at its first confirmation and reads the record from disk, where
    // another workstation would see the mark.
    steps.then([&](const ScreenState&) {
        mark = header(1).beingEdited;
        return clickEvent(IdOk);
    });
    // Declines the second confirmation; the mark has to be cleared on this way out for the files
    // to compare equal.
    steps.then([](const ScreenState&) { return clickEvent(IdCancel); });
    InvoiceFunc(nullptr).voidInvoice();
    EXPECT_TRUE(steps.done());
    EXPECT_EQ(mark, 1);
    EXPECT_EQ(dataFiles(), before);
}

// A void after part of the invoice came back would give the returned unit back to stock a
// second time and leave the return's credit standing against a sale that no longer exists: it
// is refused while the return stands. Voided, the return takes back what it gave; then the
// invoice is voided, and stock and units are as before the sale.
TEST_F(InvoiceReturnsTest, AVoidWaitsForTheReturnsMadeAgainstTheInvoice) {
    addSerializedCode({"S1", "S2", "S3"});
    std::vector<std::string> sale = {"expect dialog 1010", "set 101 #1", "click 1", "click 1"};
    for (const std::string& step : tvLine({"S1", "S2", "S3"})) sale.push_back(step);
    sale.insert(sale.end(), {"click 94", "expect dialog 1031", "click 1", "click 2"});
    run(sale, [](InvoiceFunc& f) { f.createInvoice(); });
    ASSERT_EQ(onHand(4), -3.0f);
    std::vector<std::string> back = {"expect dialog 1028"};
    for (const std::string& step : tvLine({"S2"})) back.push_back(step);
    back.insert(back.end(),
                {"click 94", "expect dialog 1031", "click 1", "expect dialog 9200", "click 2"});
    run(onInvoice2(back), [](InvoiceFunc& f) { f.processReturn(); });
    ASSERT_EQ(onHand(4), -2.0f);
    // returnOf holds the number of the invoice a return was made against, and 0 in an ordinary
    // invoice. The refusal below names this pair.
    EXPECT_EQ(header(2).returnOf, 2);
    EXPECT_EQ(header(1).returnOf, 0);

    const std::vector<std::string> before = dataFiles();
    run({"expect dialog 1044", "set 102 2", "click 1",
         "expect message Invoice 2 cannot be voided: return 3 was made against it. Void the "
         "return first.",
         "answer OK"},
        [](InvoiceFunc& f) { f.voidInvoice(); });
    EXPECT_EQ(dataFiles(), before);

    const auto voidOf = [](const char* number) {
        return std::vector<std::string>{"expect dialog 1044",
                                        std::string("set 102 ") + number,
                                        "click 1",
                                        std::string("expect message Invoice/Order: ") + number,
                                        "answer OK",
                                        "expect message Confirm void of this Invoice",
                                        "answer OK"};
    };
    run(voidOf("3"), [](InvoiceFunc& f) { f.voidInvoice(); });
    // The unit given back by the return is taken out of stock again: -2 - 1.
    EXPECT_EQ(onHand(4), -3.0f);
    EXPECT_EQ(posting(2).amount, 0.0f);
    // The verification keys the voided return again; its lines give nothing back any more.
    ASSERT_EQ(1, InvoiceFunc(nullptr).verifyIndexes());
    run(voidOf("2"), [](InvoiceFunc& f) { f.voidInvoice(); });
    // -3 + 3. If the return still counted, its unit would bring the figure to 1.
    EXPECT_EQ(onHand(4), 0.0f);
    for (int32_t unit : {1, 2, 3}) EXPECT_EQ(unitInvoice(unit), 0) << unit;
    EXPECT_EQ(posting(1).amount, 0.0f);
}

// Another workstation is editing invoice 2: a void that goes on over its mark and is then
// given up leaves the mark to that workstation, which clears it when its edit ends.
TEST_F(InvoiceReturnsTest, AGivenUpVoidLeavesAnotherWorkstationsMark) {
    shareDataDirectory();
    sell({{"AB", "3"}});
    RecordFile<TInvoiceHeader> editing(kInvoiceFile);
    // Marks header record 1 as an edit elsewhere does and keeps that edit open while the voids
    // run.
    ASSERT_EQ(editing.beginEdit(kHeader), 1);
    // The rounds give up one message apart: first at the confirmation of the invoice, then at that
    // of the void.
    for (const char* leave : {"Invoice/Order: 2", "Confirm void of this Invoice"}) {
        SCOPED_TRACE(leave);
        std::vector<std::string> script = {"expect dialog 1044", "set 102 2", "click 1",
                                           "expect message being edited", "answer Yes"};
        // In the first round this message is the one cancelled, so only the second round answers
        // it with OK.
        if (std::string(leave) != "Invoice/Order: 2")
            script.insert(script.end(), {"expect message Invoice/Order: 2", "answer OK"});
        script.insert(script.end(), {std::string("expect message ") + leave, "answer Cancel"});
        run(script, [](InvoiceFunc& f) { f.voidInvoice(); });
        EXPECT_EQ(header(1).beingEdited, 1);
    }
    // Ended by the edit that set the mark, which is what clears it.
    ASSERT_EQ(editing.cancelEdit(kHeader), 1);
    EXPECT_EQ(header(1).beingEdited, 0);
}

TEST_F(InvoiceReturnsTest, ReprintToTheScreenWritesNothing) {
    setenv("TMP", dir.path().c_str(), 1);
    sell({{"AB", "3"}});
    // Holds the listed data files only, so anything the printing leaves in the same directory does
    // not affect the comparison.
    const std::vector<std::string> before = dataFiles();
    // A reprint goes from the number straight to dialog 1026, without the confirmation that edit,
    // return and void show.
    EXPECT_EQ(playCommand({"menu 137", "expect dialog 1044", "set 102 2", "click 1",
                           "expect dialog 1026", "radio 102", "click 1"}),
              0)
        << transcript();
    EXPECT_TRUE(transcriptHas("\"Invoice Printing\"")) << transcript();
    EXPECT_TRUE(transcriptHas("Invoice:        2")) << transcript();
    EXPECT_TRUE(transcriptHas(
        "| AB               THING                   N        3.00     18.00           54.00"))
        << transcript();
    EXPECT_EQ(dataFiles(), before);
    unsetenv("TMP");
}

TEST_F(InvoiceReturnsTest, ReprintAsAShipper) {
    setenv("TMP", dir.path().c_str(), 1);
    sell({{"AB", "3"}});
    // The document type is passed to the command directly; the dialogs are the same as for an
    // invoice, and the shipper carries the invoice's number.
    run({"expect dialog 1044", "set 102 2", "click 1", "expect dialog 1026", "radio 102",
         "click 1"},
        [](InvoiceFunc& f) { f.reprintInvoice(kPrintShipper); });
    EXPECT_TRUE(transcriptHas("*** SHIPPER ***")) << transcript();
    EXPECT_TRUE(transcriptHas("Invoice:        2")) << transcript();
    unsetenv("TMP");
}

}  // namespace
