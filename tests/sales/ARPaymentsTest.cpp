
/*
 * Drives the payment and adjustment dialogs of the account ledger with played input, then checks
 * the records and index keys they leave on disk. The first tests call the line formatting, the
 * discount text and the work list directly, without a fixture. The later ones post invoices
 * through ARFunc, play a script or a queue of steps through the dialogs, and read ACCOUNT.DAT
 * back. Several compare the ledger's bytes before and after, to show that a cancelled or failed
 * run changes nothing. Input has to be queued before the dialog code is called, because that call
 * returns only when the dialogs are done.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "sales/ARFunc.h"
#include "sales/ARLedger.h"
#include "sales/ARPaymentDialogs.h"
#include "sales/ARPayments.h"
#include "sales/InvoiceFunc.h"
#include "storage/TextField.h"
#include "tests/sales/SalesFixture.h"

namespace {

namespace ledger = arledger;
using arpayments::ARWorkList;
// Length in bytes of one record in ACCOUNT.DAT. Record n starts at n * kSize, so record 1 is at
// 182 and record 2 at 364; the slot at offset 0 holds no transaction.
constexpr int32_t kSize = 182;

// The braces zero the whole record first, so amounts and flags a test does not set count as 0.
TARTransaction transaction(uint8_t type, int32_t number) {
    TARTransaction t{};
    t.customerNumber = 1;
    t.type = type;
    t.number = number;
    setFieldText(t.date, "19950301");
    return t;
}

// The same figures give different columns by mode. Mode 4 adds applyNow to the paid column: 40 +
// 20 = 60, and 10 + 5 = 15 adjusted. Mode 5 adds both new amounts to the adjustments: 40 paid, and
// 10 + 20 + 5 = 35. The last column is 100 - 75 = 25 either way.
TEST(ARPaymentLines, LabelsAndColumnsOfBothModes) {
    TARTransaction t = transaction(ledger::kInvoice, 7);
    t.amount = 100;
    t.paid = 40;
    t.adjustments = 10;
    t.applyNow = 20;
    t.discountNow = 5;
    struct Case {
        uint8_t type;
        int16_t mode;
        const char* line;
    };
    // The number stays 7 throughout, yet payments, adjustments and finance charges print their
    // label without it.
    const Case cases[] = {
        {ledger::kInvoice, 4,
         "Invoice 7         03/01/1995    100.00     60.00     15.00      25.00"},
        {ledger::kInvoice, 5,
         "Invoice 7         03/01/1995    100.00     40.00     35.00      25.00"},
        {ledger::kOrder, 4,
         "Order 7           03/01/1995    100.00     60.00     15.00      25.00"},
        {ledger::kServiceOrder, 5,
         "S.O. 7            03/01/1995    100.00     40.00     35.00      25.00"},
        {ledger::kPayment, 5,
         "Payment           03/01/1995    100.00     40.00     35.00      25.00"},
        {ledger::kAdjustment, 5,
         "Adjustment        03/01/1995    100.00     40.00     35.00      25.00"},
        {ledger::kFinanceCharge, 4,
         "Finance Charge    03/01/1995    100.00     60.00     15.00      25.00"},
    };
    for (const Case& c : cases) {
        t.type = c.type;
        std::string line;
        ARFunc::formatTransactionLine(t, line, c.mode);
        EXPECT_EQ(line, c.line);
    }
}

// The discount is the percentage in front of the % sign, taken of the subtotal: 2% of 150 gives
// "3.00". Terms without a percentage, or with a % sign and no number before it, give an empty text
// rather than "0.00". The amount stays 0 here, which shows that it is not the base.
TEST(ARPaymentLines, DiscountFromTheTerms) {
    struct Case {
        const char* terms;
        float subtotal;
        const char* discount;
    };
    const Case cases[] = {
        {"2% 10 NET 30", 100, "2.00"},
        {"2% 10 NET 30", 150, "3.00"},
        {"10%", 150, "15.00"},
        {"NET 30", 150, ""},
        {"%", 150, ""},
        {"", 150, ""},
    };
    for (const Case& c : cases) {
        TARTransaction t = transaction(ledger::kInvoice, 7);
        setFieldText(t.text, c.terms);
        t.subtotal = c.subtotal;
        EXPECT_EQ(arpayments::discountText(t), c.discount) << c.terms;
    }
}

// Three entries go into a list built with (2, 2), so it has to take more than its first argument.
// Index 0 is the last one added: number 3 with offset 3 * 182 = 546. The offset is kept beside the
// copy, whose own recordOffset stays 0.
TEST(ARPaymentLines, WorkListHoldsCopiesNewestFirstWithTheirOffsets) {
    ARWorkList list(2, 2);
    for (int32_t n = 1; n <= 3; ++n) {
        TARTransaction t = transaction(ledger::kInvoice, n);
        t.cash = 1;
        t.check = 2;
        t.charge = 3;
        list.add(t, n * kSize);
    }
    ASSERT_EQ(list.count(), 3);
    for (uint16_t i = 0; i < 3; ++i) {
        EXPECT_EQ(list.at(i).number, 3 - i);
        EXPECT_EQ(list.offsetAt(i), (3 - i) * kSize);
        EXPECT_EQ(list.at(i).recordOffset, 0);
        // The source had 1, 2 and 3 in these fields. The copy has them cleared, so a sum of 6 here
        // would mean that they were carried over.
        EXPECT_EQ(list.at(i).cash + list.at(i).check + list.at(i).charge, 0.0f);
    }
}

class ARPaymentsTest : public SalesTest {
  protected:
    // day_ is declared at the end of the class but is already constructed when this body runs, so
    // its address is valid. With the day fixed, posting dates and the ages of invoices come out
    // the same on each run.
    ARPaymentsTest() { Env::install(&day_); }

    // Reads the record from the file, not from an object in memory, so the checks see what was
    // really written.
    TARTransaction stored(int32_t recordNumber) const {
        return storedRecord<TARTransaction>("ACCOUNT.DAT", recordNumber);
    }
    // Counts the slot at offset 0 too: one invoice and one payment make 3.
    int32_t records() const { return int32_t(dir.read("ACCOUNT.DAT").size() / kSize); }
    // The ledger's files as they are on disk.
    std::string ledger() const {
        std::string all;
        // A file that does not exist yet counts as empty text, so the comparison also works on a
        // ledger without its indexes. The fixed order keeps two results comparable.
        for (const char* file : {"ACCOUNT.DAT", "CUSTACCT.IDX", "ACCTDATE.IDX", "TRNSACT.IDX"})
            all += dir.exists(file) ? dir.read(file) : std::string();
        return all;
    }

    // Posts through the same fillFromInvoice and post calls as the program, so the keys and the
    // running balance are made by the code under test. The amount goes in as the document's
    // balance; the subtotal matters only to tests that look at the discount.
    static int32_t postInvoice(int32_t customer, int32_t number, float amount,
                               const char* terms = "", float subtotal = 0,
                               const char* date = "19950215") {
        ARDocument invoice;
        invoice.customerNumber = customer;
        invoice.number = number;
        invoice.date = date;
        invoice.terms = terms;
        invoice.subtotal = subtotal;
        invoice.balance = amount;
        ARFunc ar(nullptr);
        ar.fillFromInvoice(invoice);
        return ar.post();
    }

    // The account chosen by customer number.
    static std::vector<std::string> chooseCustomer(int32_t number) {
        return {"expect dialog 1069", "click 1", "expect dialog 1010",
                "set 101 #" + std::to_string(number), "click 1"};
    }
    // Takes the first script by value, so a shared beginning such as toSelection can be extended
    // several times without changing.
    static std::vector<std::string> then(std::vector<std::string> a,
                                         const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    // The script has to be started before processPayments, which runs its dialogs to the end
    // before it returns. finish() then reports whether the script passed; on a failure the
    // transcript shows how far it got.
    void pay(const std::vector<std::string>& script) {
        start(script);
        ARFunc(nullptr).processPayments();
        EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    }
    void adjust(const std::vector<std::string>& script) {
        start(script);
        ARFunc(nullptr).adjustAccount();
        EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    }

    // Steps to the payment's selection dialog with 10.00 paid in cash and applied to the
    // first line; the caller adds what follows.
    TestDisplay& stepsToSelection(int32_t customer) {
        // These steps answer whatever window is up and do not check its number, unlike a script. A
        // test uses them when it has to run code of its own at an exact moment between two
        // dialogs.
        TestDisplay& steps = startSteps();
        // The queued lambdas hold their own copies of id and text, because they run after this
        // function has returned.
        const auto set = [&steps](int id, std::string text) {
            steps.then([id, text](const ScreenState&) { return setTextEvent(id, text); });
        };
        const auto click = [&steps](int id) {
            steps.then([id](const ScreenState&) { return clickEvent(id); });
        };
        click(1);  // account by customer
        set(101, "#" + std::to_string(customer));
        click(1);
        set(101, "10.00");  // cash
        click(1);
        click(90);
        set(108, "10.00");
        click(1);
        return steps;
    }

  private:
    FixedDay day_;  // 03/01/1995
};

// The full course of a payment: a check for 98.00 and the 2.00 discount from the terms together
// settle an invoice of 100.00. On the way, field 110 follows the typing: 100.00, then 2.00 after
// 98.00 is applied, then 0.00 with the discount. The 14 in field 102 is the number of days from
// 02/15 to the fixed day 03/01.
TEST_F(ARPaymentsTest, PaymentWithDiscountSettlesTheInvoice) {
    const int32_t customer = addCustomer("Smith", "Ann");
    postInvoice(customer, 7, 100, "2% 10 NET 30", 100);
    pay(then(
        chooseCustomer(customer),
        {"expect dialog 1086",
         "expect text 106 03/01/1995",
         "expect text 101 0.00",
         "set 106 02/27/1995",
         "set 102 98.00",
         "click 1",
         "expect dialog 1087",
         "expect text 101 Smith",
         "expect text 102 Invoice 7         02/15/1995    100.00      0.00      0.00     100.00",
         "expect text 103 Amount Paid: 98.00   Applied: 0.00   Remaining: 98.00",
         "click 90",
         "expect dialog 1088",
         "expect text 101 02/15/1995",
         "expect text 102 14",
         "expect text 103 2% 10 NET 30",
         "expect text 104 2.00",
         "expect text 105 100.00",
         "expect text 106 0.00",
         "expect text 107 100.00",
         "expect text 110 100.00",
         "set 108 98.00",
         "expect text 110 2.00",
         "set 109 2.00",
         "expect text 110 0.00",
         "click 1",
         "expect dialog 1087",
         "expect text 102 Invoice 7         02/15/1995    100.00     98.00      2.00       0.00",
         "expect text 103 Amount Paid: 98.00   Applied: 98.00   Remaining: 0.00",
         "click 94"}));

    const TARTransaction invoice = stored(1);
    EXPECT_FLOAT_EQ(invoice.paid, 98.0f);
    EXPECT_FLOAT_EQ(invoice.adjustments, 2.0f);
    // The invoice's balance is the account's running balance at the time it was posted, not what
    // is left to pay, so applying a payment leaves it at 100.
    EXPECT_FLOAT_EQ(invoice.balance, 100.0f);
    ASSERT_EQ(records(), 3);
    const TARTransaction p = stored(2);
    EXPECT_EQ(p.customerNumber, customer);
    EXPECT_EQ(p.type, ledger::kPayment);
    EXPECT_EQ(p.number, 0);
    // The posting day goes into date and the received date typed in field 106 into secondDate.
    EXPECT_EQ(fieldText(p.date), "19950301");
    EXPECT_EQ(fieldText(p.secondDate), "19950227");
    EXPECT_FLOAT_EQ(p.check, 98.0f);
    EXPECT_FLOAT_EQ(p.cash + p.charge, 0.0f);
    EXPECT_FLOAT_EQ(p.creditTotal, 2.0f);
    // The payment lowers the account by the check and the discount together: -(98 + 2) = -100.
    // That takes the running balance from 100 to 0.
    EXPECT_FLOAT_EQ(p.amount, -100.0f);
    EXPECT_FLOAT_EQ(p.previousBalance, 100.0f);
    EXPECT_FLOAT_EQ(p.balance, 0.0f);
    // The new record is the second one, so its key points to offset 2 * 182 = 364.
    EXPECT_EQ(keys("TRNSACT.IDX").back(), "0400000000@364");

    ARWorkList open(10, 10);
    // A result of 1 with an empty list means that loading worked and nothing is open: 98 paid and
    // 2 adjusted cover the invoice's 100.
    EXPECT_EQ(ARFunc(nullptr).loadOpenTransactions(customer, open), 1);
    EXPECT_EQ(open.count(), 0);
}

// 50.00 paid and 80.00 applied leaves -30.00; reopening a line shows the balance on file and
// the amounts entered, so the new balance takes them off once.
TEST_F(ARPaymentsTest, AppliedBeyondThePaymentAndReopened) {
    const int32_t customer = addCustomer("Smith", "Ann");
    postInvoice(customer, 7, 150, "2% 10 NET 30", 150);
    postInvoice(customer, 8, 40, "NET 30", 40);
    // Invoice 8 stands first because the list runs newest first, so invoice 7 has to be selected.
    // Reopening its line must show 150.00 - 80.00 = 70.00. Click 2 in the application dialog keeps
    // the 80.00 accepted earlier, which is what ends up on file.
    pay(then(chooseCustomer(customer),
             {"expect dialog 1086",
              "set 101 50.00",
              "click 1",
              "expect dialog 1087",
              "expect text 102 Invoice 8",
              "select 102 Invoice 7",
              "click 90",
              "expect dialog 1088",
              "expect text 104 3.00",
              "expect text 107 150.00",
              "set 108 80.00",
              "click 1",
              "expect dialog 1087",
              "expect text 102 Invoice 7",
              "expect text 103 Amount Paid: 50.00   Applied: 80.00   Remaining: -30.00",
              "click 90",
              "expect dialog 1088",
              "expect text 107 150.00",
              "expect text 108 80.00",
              "expect text 110 70.00",
              "click 2",
              "expect dialog 1087",
              "select 102 Invoice 8",
              "dblclick 102",
              "expect dialog 1088",
              "dump",
              "click 2",
              "expect dialog 1087",
              "click 94"}));
    // Field 104 is empty for invoice 8, whose terms "NET 30" carry no percentage.
    EXPECT_NE(transcript().find("104 \"\""), std::string::npos) << transcript();
    EXPECT_FLOAT_EQ(stored(1).paid, 80.0f);
    EXPECT_FLOAT_EQ(stored(2).paid, 0.0f);
    // The payment record holds the money received, not the amounts applied: -50, although 80 was
    // applied. The running balance is therefore 150 + 40 - 50 = 140.
    EXPECT_FLOAT_EQ(stored(3).amount, -50.0f);
    EXPECT_FLOAT_EQ(stored(3).cash, 50.0f);
    EXPECT_FLOAT_EQ(stored(3).balance, 140.0f);
}

// Adjustments list every transaction but balance forwards, open or not, payments included.
TEST_F(ARPaymentsTest, AdjustmentGivesCreditAndWriteoff) {
    const int32_t customer = addCustomer("Smith", "Ann");
    postInvoice(customer, 7, 100);
    postInvoice(customer, 8, 50);
    post(customer, ledger::kPayment, 0, "19950220", -20);
    post(customer, ledger::kBalanceForward, 3, "19950221", 130);
    // In dialog 1089, field 108 is the credit and field 109 the write-off. Both lower the new
    // balance in field 110, as in 50.00 - 1.50 = 48.50. "Payment" is at the top although the
    // balance forward is newer, because that one is left out.
    adjust(then(
        chooseCustomer(customer),
        {"expect dialog 1118", "expect text 102 Payment", "select 102 Invoice 7", "click 90",
         "expect dialog 1089", "expect text 107 100.00", "set 108 5.00", "click 1",
         "expect dialog 1118",
         "expect text 102 Invoice 7         02/15/1995    100.00      0.00      5.00      95.00",
         "select 102 Invoice 8", "click 90", "expect dialog 1089", "set 109 1.50",
         "expect text 110 48.50", "click 1", "dump", "click 94"}));
    // The balance forward would have a line without a label.
    EXPECT_EQ(transcript().find("02/21/1995"), std::string::npos) << transcript();
    EXPECT_NE(transcript().find("Payment           02/20/1995"), std::string::npos);
    EXPECT_FLOAT_EQ(stored(1).adjustments, 5.0f);
    EXPECT_FLOAT_EQ(stored(2).adjustments, 1.5f);
    EXPECT_FLOAT_EQ(stored(3).adjustments, 0.0f);
    // Two lines were adjusted but one record is added: the empty slot, four postings and the
    // adjustment make 6.
    ASSERT_EQ(records(), 6);
    const TARTransaction a = stored(5);
    EXPECT_EQ(a.type, ledger::kAdjustment);
    EXPECT_FLOAT_EQ(a.creditTotal, 5.0f);
    EXPECT_FLOAT_EQ(a.writeoffTotal, 1.5f);
    // The adjustment sums both lines: -(5 + 1.5) = -6.5. The previous balance of 130 is what 100,
    // 50 and -20 come to, without the balance forward's 130 added on top, and 130 - 6.5 leaves
    // 123.5.
    EXPECT_FLOAT_EQ(a.amount, -6.5f);
    EXPECT_FLOAT_EQ(a.previousBalance, 130.0f);
    EXPECT_FLOAT_EQ(a.balance, 123.5f);
    EXPECT_EQ(fieldText(a.secondDate), "19950301");
}

// Older data can hold two transactions of one type and number (and payments, adjustments and
// finance charges all have number 0): each copy goes back to the record it was read from.
TEST_F(ARPaymentsTest, ApplicationsReachTheRecordTheyWereReadFrom) {
    const int32_t smith = addCustomer("Smith", "Ann");
    const int32_t jones = addCustomer("Jones", "Bo");
    postInvoice(smith, 7, 100);
    postInvoice(jones, 7, 60, "", 0, "19950215");
    postInvoice(jones, 7, 30, "", 0, "19950216");
    post(jones, ledger::kFinanceCharge, 0, "19950110", 3);
    post(jones, ledger::kFinanceCharge, 0, "19950210", 4);
    // The lines are selected by date because their labels are the same. The 68.00 is split as 60 +
    // 5 + 3 over records 2, 3 and 4. Smith's invoice 7 and the second finance charge must stay at
    // 0, which a search by type and number could not ensure.
    pay(then(chooseCustomer(jones),
             {"expect dialog 1086", "set 101 68.00", "click 1", "expect dialog 1087",
              "select 102 02/15/1995", "click 90", "set 108 60.00", "click 1",
              "select 102 02/16/1995", "click 90", "set 108 5.00", "click 1",
              "select 102 01/10/1995", "click 90", "set 108 3.00", "click 1", "click 94"}));
    EXPECT_FLOAT_EQ(stored(1).paid, 0.0f);
    EXPECT_FLOAT_EQ(stored(2).paid, 60.0f);
    EXPECT_FLOAT_EQ(stored(3).paid, 5.0f);
    EXPECT_FLOAT_EQ(stored(4).paid, 3.0f);
    EXPECT_FLOAT_EQ(stored(5).paid, 0.0f);
}

TEST_F(ARPaymentsTest, CustomerWithoutTransactionsStillPosts) {
    const int32_t customer = addCustomer("Smith", "Ann");
    post(99, ledger::kInvoice, 1, "19950201", 10);  // someone else's
    pay(then(chooseCustomer(customer), {"expect dialog 1086", "set 101 25.00", "click 1",
                                        "expect dialog 1087", "dump", "click 94"}));
    EXPECT_NE(transcript().find("90 \"&E\" disabled default"), std::string::npos) << transcript();
    ASSERT_EQ(records(), 3);
    EXPECT_EQ(stored(2).customerNumber, customer);
    EXPECT_FLOAT_EQ(stored(2).amount, -25.0f);
    EXPECT_FLOAT_EQ(stored(2).balance, -25.0f);

    adjust(then(chooseCustomer(customer), {"expect dialog 1118", "click 94"}));
    // An adjustment accepted without touching a line still adds a record, with an amount of 0.
    ASSERT_EQ(records(), 4);
    EXPECT_EQ(stored(3).type, ledger::kAdjustment);
    EXPECT_FLOAT_EQ(stored(3).amount, 0.0f);
}

TEST_F(ARPaymentsTest, AccountChosenByInvoiceNumber) {
    addCustomer("Smith", "Ann");
    const int32_t jones = addCustomer("Jones", "Bo");
    {
        // The account is found through the invoice file, so a header and its keys are needed
        // besides the ledger entry. The header has to be written before its keys are added, since
        // they take the offset that writeHeader returns. The files are closed before the dialogs
        // look the invoice up.
        InvoiceFunc f(nullptr);
        const int headers = f.openHeaderFile(FileServices::kReadWrite);
        f.openIndexes();
        f.clearHeader();
        f.header().number = 7;
        f.header().customerNumber = jones;
        setFieldText(f.header().date, "19950215");
        const int32_t at = f.writeHeader(headers, 0);
        EXPECT_EQ(f.addHeaderKeys(7, "19950215", at), 1);
        f.closeIndexes();
        f.closeHeaderFile();
    }
    postInvoice(jones, 7, 30);
    // Number 99 has no invoice, so the prompt comes up again. Number 7 leads straight to Jones's
    // payment, without the customer prompt.
    pay({"expect dialog 1069", "radio 102", "click 1", "expect dialog 1044",
         "expect text 101 Invoice to Select:", "set 102 99", "click 1", "expect dialog 1044",
         "set 102 7", "click 1", "expect dialog 1086", "set 101 30.00", "click 1",
         "expect dialog 1087", "expect text 101 Jones", "expect text 102 Invoice 7", "click 94"});
    ASSERT_EQ(records(), 3);
    EXPECT_EQ(stored(2).customerNumber, jones);
    // The payment was not applied to a line, yet the running balance drops to 30 - 30 = 0, because
    // it follows the postings and not the applications.
    EXPECT_FLOAT_EQ(stored(2).balance, 0.0f);
}

// Click 2 is Cancel in these dialogs. An accepted application lives only in the work list until 94
// is clicked in the selection, so cancelling there must drop it, too. The cases run one after
// another on the same ledger and are compared with the bytes taken before the first.
TEST_F(ARPaymentsTest, CancelAnywhereWritesNothing) {
    const int32_t customer = addCustomer("Smith", "Ann");
    postInvoice(customer, 7, 100);
    const std::string before = ledger();
    const std::vector<std::string> toSelection =
        then(chooseCustomer(customer),
             {"expect dialog 1086", "set 101 5.00", "click 1", "expect dialog 1087", "click 90",
              "expect dialog 1088", "set 108 5.00"});
    struct Case {
        const char* where;
        bool payment;
        std::vector<std::string> script;
    };
    const Case cases[] = {
        {"account choice", true, {"expect dialog 1069", "click 2"}},
        {"customer prompt",
         true,
         {"expect dialog 1069", "click 1", "expect dialog 1010", "click 2"}},
        {"invoice prompt",
         true,
         {"expect dialog 1069", "radio 102", "click 1", "expect dialog 1044", "click 2"}},
        {"payment information", true,
         then(chooseCustomer(customer), {"expect dialog 1086", "set 101 5.00", "click 2"})},
        {"application", true, then(toSelection, {"click 2", "expect dialog 1087", "click 2"})},
        {"selection after an application", true,
         then(toSelection, {"click 1", "expect dialog 1087", "click 2"})},
        {"adjustment selection", false,
         then(chooseCustomer(customer),
              {"expect dialog 1118", "click 90", "expect dialog 1089", "set 109 3.00", "click 1",
               "expect dialog 1118", "click 2"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        if (c.payment)
            pay(c.script);
        else
            adjust(c.script);
        EXPECT_EQ(ledger(), before);
    }
}

// Both a date that is impossible in itself and 02/29 in 1995, which was not a leap year, bring the
// dialog back. The refused text stays in the field, which has the focus, so it can be corrected.
TEST_F(ARPaymentsTest, ReceivedDateMustBeARealDay) {
    const int32_t customer = addCustomer("Smith", "Ann");
    pay(then(chooseCustomer(customer),
             {"expect dialog 1086", "set 106 13/45/1995", "set 101 1.00", "click 1",
              "expect dialog 1086", "dump", "set 106 02/29/1995", "click 1", "expect dialog 1086",
              "set 106 02/28/1995", "click 1", "expect dialog 1087", "click 94"}));
    EXPECT_NE(transcript().find("106 \"13/45/1995\" focused"), std::string::npos) << transcript();
    // The customer had no transactions, so the payment is record 1.
    EXPECT_EQ(fieldText(stored(1).secondDate), "19950228");
}

// The customer's last transaction cannot be read (purged, its keys left behind), so the
// payment cannot be posted: the invoice gets back what was applied to it.
TEST_F(ARPaymentsTest, PostingThatFailsTakesBackTheApplications) {
    const int32_t customer = addCustomer("Smith", "Ann");
    postInvoice(customer, 7, 100);
    postInvoice(customer, 8, 10);
    // The record is marked purged by overwriting its bytes in place. The file keeps its length and
    // the indexes still hold keys to the record, which a removal through the program's own calls
    // might not leave behind.
    TARTransaction last = stored(2);
    last.purged = 1;
    {
        std::string bytes = dir.read("ACCOUNT.DAT");
        bytes.replace(2 * kSize, kSize, reinterpret_cast<const char*>(&last), kSize);
        dir.write("ACCOUNT.DAT", bytes);
    }
    // Taken after the file was changed, so that the comparison covers only what the payment does.
    const std::string before = ledger();
    pay(then(chooseCustomer(customer),
             {"expect dialog 1086", "set 102 98.00", "click 1", "expect dialog 1087",
              "expect text 102 Invoice 7", "click 90", "expect dialog 1088", "set 108 98.00",
              "set 109 2.00", "click 1", "click 94", "expect message The payment was not recorded.",
              "answer OK"}));
    // Equal bytes mean that both the 98.00 in paid and the 2.00 in adjustments were taken off the
    // invoice again, and that no record or key was added.
    EXPECT_EQ(ledger(), before);
}

// Another workstation holds the end of ACCOUNT.DAT (an append under way) for longer than the
// lock's attempts: nothing is applied and nothing posted.
TEST_F(ARPaymentsTest, ApplicationsNotHadPostNothing) {
    const int32_t customer = addCustomer("Smith", "Ann");
    postInvoice(customer, 7, 100);
    shareDataDirectory();
    // With the empty slot and one invoice the file ends at 2 * 182 = 364. The other workstation
    // therefore locks the place where the next record would go, not the invoice itself. Without
    // the check that it holds the lock, the test would prove nothing.
    OtherWorkstation other(dir.file("ACCOUNT.DAT"), 2 * kSize, kSize);
    ASSERT_TRUE(other.holds());
    const std::string before = ledger();
    pay(then(chooseCustomer(customer),
             {"expect dialog 1086", "set 101 10.00", "click 1", "expect dialog 1087", "click 90",
              "expect dialog 1088", "set 108 10.00", "click 1", "click 94",
              "expect message The payment was not recorded.", "answer OK"}));
    adjust(then(chooseCustomer(customer),
                {"expect dialog 1118", "click 90", "expect dialog 1089", "set 108 1.00", "click 1",
                 "click 94", "expect message The adjustment was not recorded.", "answer OK"}));
    EXPECT_EQ(ledger(), before);
}

// ACCOUNT.DAT cannot be opened for the applications and Cancel is answered: the payment is
// not posted either.
TEST_F(ARPaymentsTest, ApplicationsRefusedPostNothing) {
    const int32_t customer = addCustomer("Smith", "Ann");
    postInvoice(customer, 7, 100);
    const std::string before = ledger();
    const std::string account = dir.file("ACCOUNT.DAT");
    TestDisplay& steps = stepsToSelection(customer);
    // The file is replaced at the moment 94 is clicked, after the list was loaded from it. A
    // directory of the same name makes opening fail, where a missing file might simply be created.
    steps.then([&account](const ScreenState&) {
        std::filesystem::rename(account, account + ".away");
        std::filesystem::create_directory(account);
        return clickEvent(94);
    });
    std::vector<std::string> messages;
    std::string caption;
    // Two boxes are answered in turn: Cancel to the failed opening, then OK to the notice. The
    // texts are collected and compared after the run; caption keeps that of the last box.
    for (int answer : {IdCancel, IdOk})
        steps.then([&messages, &caption, answer](const ScreenState& screen) {
            messages.push_back(activeWindow(screen).text);
            caption = activeWindow(screen).caption;
            return clickEvent(answer);
        });
    ARFunc(nullptr).processPayments();
    EXPECT_TRUE(steps.done());
    // The directory has to go before the real file can take its name back, and both must happen
    // before ledger() reads it.
    std::filesystem::remove(account);
    std::filesystem::rename(account + ".away", account);
    EXPECT_EQ(messages, (std::vector<std::string>{"Unable to open required file.",
                                                  "The payment was not recorded."}));
    EXPECT_EQ(caption, "Error");
    EXPECT_EQ(ledger(), before);
}

// Meanwhile the record read has become another transaction (a pack moved the records down):
// nothing is applied to it, and the payment is posted.
TEST_F(ARPaymentsTest, RecordThatIsNoLongerTheTransactionIsLeftAlone) {
    const int32_t customer = addCustomer("Smith", "Ann");
    postInvoice(customer, 7, 100);
    // A copy of the invoice that differs in type and number alone, so the same offset now holds a
    // different transaction of the same customer.
    TARTransaction other = stored(1);
    other.type = ledger::kPayment;
    other.number = 0;
    TestDisplay& steps = stepsToSelection(customer);
    // Runs after the application was accepted and before it is written, so the offset in the work
    // list is already out of date.
    steps.then([this, &other](const ScreenState&) {
        std::string bytes = dir.read("ACCOUNT.DAT");
        bytes.replace(kSize, kSize, reinterpret_cast<const char*>(&other), kSize);
        dir.write("ACCOUNT.DAT", bytes);
        return clickEvent(94);
    });
    ARFunc(nullptr).processPayments();
    EXPECT_TRUE(steps.done());
    EXPECT_FLOAT_EQ(stored(1).paid, 0.0f);
    EXPECT_EQ(stored(1).type, ledger::kPayment);
    ASSERT_EQ(records(), 3);
    EXPECT_FLOAT_EQ(stored(2).amount, -10.0f);
}

// Two workstations apply payments to one invoice at once: every application is counted.
TEST_F(ARPaymentsTest, TwoWorkstationsApplyingToOneInvoiceAreBothCounted) {
    const int32_t customer = addCustomer("Smith", "Ann");
    constexpr int kInvoices = 20;
    constexpr int kRounds = 150;
    for (int n = 1; n <= kInvoices; ++n) postInvoice(customer, n, 100000);
    shareDataDirectory();
    // Each workstation lists the invoices once and applies 1.00 to each, round after round.
    const auto applyRounds = [customer] {
        ARFunc ar(nullptr);
        ARWorkList list(10, 10);
        ar.loadOpenTransactions(customer, list);
        // Set once before the rounds, so applying must leave applyNow as it is for the next round
        // to apply 1.00 again.
        for (uint16_t i = 0; i < list.count(); ++i) list.at(i).applyNow = 1;
        int applied = 0;
        for (int i = 0; i < kRounds; ++i)
            applied += ar.applyToTransactions(list, ledger::kPayment) == 1 ? 1 : 0;
        return applied;
    };
    int applied = 0;
    const int childApplied =
        alongsideOtherWorkstation(applyRounds, [&] { applied = applyRounds(); });
    // A round can fail when the other side holds the lock too long, so more than half of the 150
    // is asked for, not the full number. This also shows that both sides really did work.
    EXPECT_GT(applied, kRounds / 2);
    EXPECT_GT(childApplied, kRounds / 2);
    // A round that failed must leave no part behind, so each invoice holds exactly the rounds that
    // succeeded. If both sides manage all 150, that is 300.
    for (int n = 1; n <= kInvoices; ++n)
        EXPECT_FLOAT_EQ(stored(n).paid, float(applied + childApplied)) << "invoice " << n;
}

TEST_F(ARPaymentsTest, CustomerBalanceShowsNameNumberAndBalance) {
    TCustomer customer{};
    setFieldFull(customer.lastName, "Smith");
    setFieldFull(customer.firstName, "Ann");
    customer.number = 42;
    // The script is started first because the dialog runs inside its constructor: the result is
    // read right after it.
    start({"expect dialog 1068", "expect text 101 Smith, Ann  (#42)",
           "expect text 102 Current Balance = -12.50", "click 1"});
    CustomerBalanceDlg dialog(nullptr, customer, -12.5f);
    EXPECT_EQ(dialog.result(), IdOk);
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
}

}  // namespace

namespace {

// Built on SalesTest directly and without the fixed day of the fixture above, so the test checks
// types and amounts but no dates.
class ARPaymentMenuTest : public SalesTest {};

// Payments and Adjust Account run from the AR menu through the whole program.
TEST_F(ARPaymentMenuTest, BothCommandsRunFromTheMenu) {
    const int32_t customer = addCustomer("Smith", "Ann");
    const std::string number = "set 101 #" + std::to_string(customer);
    EXPECT_EQ(
        playCommand({"menu 182", "expect dialog 1069", "click 1", "expect dialog 1010", number,
                     "click 1", "expect dialog 1086", "set 101 12.00", "click 1",
                     "expect dialog 1087", "click 94", "menu 196", "expect dialog 1069", "click 1",
                     "expect dialog 1010", number, "click 1", "expect dialog 1118", "click 94"}),
        0)
        << transcript();
    const std::string ledger = dir.read("ACCOUNT.DAT");
    // The size is checked first, since the two copies below read up to byte 546. The payment is
    // the record at 182 and the adjustment the one at 364.
    ASSERT_EQ(ledger.size(), 3u * 182);
    TARTransaction payment{}, adjustment{};
    std::memcpy(&payment, ledger.data() + 182, 182);
    std::memcpy(&adjustment, ledger.data() + 364, 182);
    EXPECT_EQ(payment.type, arledger::kPayment);
    EXPECT_FLOAT_EQ(payment.amount, -12.0f);
    EXPECT_EQ(adjustment.type, arledger::kAdjustment);
}

}  // namespace
