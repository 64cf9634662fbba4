// The account reports: revenue, balances and the histories.
//
// Golden files are rewritten after a meant change with
//   KV_UPDATE_GOLDEN=1 ctest --test-dir build -R ARReportsTest.Golden
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "sales/ARLedger.h"
#include "sales/ARReports.h"
#include "sales/SalesResources.h"
#include "services/zAbstractPrinterDisplay.h"
#include "storage/Env.h"
#include "storage/TConfig.h"
#include "storage/TextField.h"
#include "tests/sales/SalesFixture.h"
#include "tests/support/GoldenSupport.h"
#include "tests/support/ReportFiles.h"

namespace {

using namespace arledger;

// The fields from subtotal on default to 0, so a posting can stop after its amount. The values are
// given by position: {smith, kInvoice, 2, "19950301", 0, 20, 0, 20} is an amount of 0 with a
// subtotal of 20, no tax and 20 in cash.
struct Posting {
    int32_t customer;
    uint8_t type;
    int32_t number;
    const char* date;
    float amount;
    float subtotal = 0, tax = 0, cash = 0, check = 0, charge = 0, paid = 0, adjustments = 0;
};

class ARReportsTest : public SalesTest {
  protected:
    // env_ is built from day_, so day_ has to stay declared before it: members are constructed in
    // the order of their declaration.
    ARReportsTest() : env_(day_) { setFieldText(configRecord->companyName, "Corner Radio"); }

    // Goes through a new ARFunc for each entry, so no field is left over from the one before. The
    // list's order is the order of posting, on which the running balances and the order of equal
    // keys depend.
    static void postAll(std::initializer_list<Posting> postings) {
        for (const Posting& p : postings) {
            ARFunc ar(nullptr);
            TARTransaction& t = ar.record();
            t.customerNumber = p.customer;
            t.type = p.type;
            t.number = p.number;
            setFieldText(t.date, p.date);
            t.amount = p.amount;
            t.subtotal = p.subtotal;
            t.tax = p.tax;
            t.cash = p.cash;
            t.check = p.check;
            t.charge = p.charge;
            t.paid = p.paid;
            t.adjustments = p.adjustments;
            EXPECT_GT(ar.post(), 0);
        }
    }

    template <class Body>
    std::string report(Body body) {
        // The inner block ends before the file is read, so the device and the reports object are
        // gone by then and the report is complete. The body gets both objects and does the
        // printing between startDoc and endDoc.
        const std::string path = dir.file("OUT.RPT");
        {
            zAbstractPrinterDisplay device;
            device.outputToFile(nullptr, createReportFile(path), path.c_str());
            ARReports reports(nullptr);
            device.startDoc("AR Report");
            body(reports, device);
            device.endDoc();
        }
        return readReportFile(path);
    }
    // Both bounds belong to the range: the same date twice gives the report of that one day.
    std::string revenue(const char* begin, const char* end) {
        return report([&](ARReports& r, zAbstractPrinterDisplay& o) {
            CriteriaFunc::setBound(r.criteria.dateBegin, begin);
            CriteriaFunc::setBound(r.criteria.dateEnd, end);
            EXPECT_EQ(r.printRevenueReport(o), 1);
        });
    }
    std::string balances() {
        return report([](ARReports& r, zAbstractPrinterDisplay& o) {
            EXPECT_EQ(r.printBalanceReport(o, CM_REPORTS_AR_BALANCE_REPORT), 1);
        });
    }

    FixedDay day_;
    ScopedEnv env_;
};

TEST_F(ARReportsTest, RevenueOfADayListsItsTransactionsAndTotals) {
    const int32_t smith = addCustomer("Smith", "Ann");
    // The amount is what goes on the account and may differ from the sale: invoice 2 was paid in
    // cash, so its subtotal is 20 and its amount 0. Invoice 3 belongs to a customer who does not
    // exist and must still be listed and counted.
    postAll({
        {smith, kInvoice, 1, "19950228", 9, 9},  // the day before
        {99, kInvoice, 3, "19950301", 80, 80},   // no such customer: listed after Smith's
        {smith, kInvoice, 2, "19950301", 0, 20, 0, 20},
        {smith, kPayment, 0, "19950301", -50, 0, 0, 0, 50},
        {smith, kBalanceForward, 4, "19950301", 0},  // never listed
        {smith, kInvoice, 5, "19950302", 7, 7},      // the day after
    });
    const std::vector<std::string> rows = reportLines(revenue("19950301", "19950301"));
    // The name column is 55 wide and "Smith, Ann" takes 10 of it. A customer not found prints as
    // ", " followed by 53 blanks.
    const std::string blank(55 - 10, ' ');
    // The first six lines are the page header. The totals add up the columns below it; the account
    // total is -50 + 0 + 80 = 30.
    const std::vector<std::string> body(rows.begin() + 6, rows.end());
    // Transactions of one day come in the order ACCTDATE.IDX keeps equal keys: the latest
    // first.
    EXPECT_EQ(body, (std::vector<std::string>{
                        "Payment             03/01/1995  Smith, Ann" + blank +
                            "       0.00      50.00       0.00      -50.00",
                        "Invoice 2           03/01/1995  Smith, Ann" + blank +
                            "      20.00       0.00       0.00        0.00",
                        "Invoice 3           03/01/1995  , " + std::string(53, ' ') +
                            "       0.00       0.00       0.00       80.00",
                        "",
                        "Totals:  Cash: 20.00    Check: 50.00   Credit Card: 0.00   Account: 30.00",
                    }));
}

// The only transaction is one day before the range, so not even a line of zero totals follows the
// six header lines.
TEST_F(ARReportsTest, RevenueAfterEveryTransactionPrintsTheHeaderAlone) {
    postAll({{addCustomer("Smith"), kInvoice, 2, "19950301", 10, 10}});
    const std::vector<std::string> rows = reportLines(revenue("19950302", "19950310"));
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[1].find("Sales Revenue Report for 03/02/1995 to 03/10/1995"), 41u);
}

// The golden files hold the full text, including the header lines that the other tests skip.
TEST_F(ARReportsTest, GoldenRevenueAndBalanceHeaders) {
    const int32_t smith = addCustomer("Smith", "Ann");
    postAll({{smith, kInvoice, 2, "19950301", 10, 10}});
    invtest::expectGolden("revenue.txt", revenue("19950301", "19950301"), "tests/sales/golden");
    invtest::expectGolden("balances.txt", balances(), "tests/sales/golden");
}

TEST_F(ARReportsTest, CustomerBalanceShowsTheLastRunningBalanceOrZero) {
    const int32_t owes = addCustomer("Owes", "Oz");
    addCustomer("New", "Nell");
    // Customer 1 shows the running balance of the last posting, 50 - 7.50 = 42.50. Customer 2 has
    // no transaction, and that must read as 0.00 and not as an error.
    postAll({{owes, kInvoice, 1, "19950201", 50, 50}, {owes, kPayment, 0, "19950210", -7.5f}});
    for (const auto& [typed, shown] :
         {std::pair{"#1", "Current Balance = 42.50"}, std::pair{"#2", "Current Balance = 0.00"}}) {
        SCOPED_TRACE(typed);
        EXPECT_EQ(playCommand({"menu 181", "expect dialog 1010", std::string("set 101 ") + typed,
                               "click 1", "expect dialog 1068",
                               std::string("expect text 102 ") + shown, "click 1"}),
                  0)
            << transcript();
    }
}

// On the fixed day 03/01/1995 the three open invoices are 120, 45 and 9 days old, so 40, 5 and 2
// land in different columns. Past due is 5 + 40 = 45 and the balance 47. Even's 10 - 10 = 0 gives
// no line, while Credit's -12 does, with nothing in the age columns.
TEST_F(ARReportsTest, BalancesListCreditsAndSkipZeroAccounts) {
    const int32_t credit = addCustomer("Credit", "Cy");
    const int32_t even = addCustomer("Even", "Eve");
    const int32_t owes = addCustomer("Owes", "Oz");
    postAll({
        {credit, kPayment, 0, "19950201", -12},
        {even, kInvoice, 1, "19950201", 10, 10},
        {even, kPayment, 0, "19950202", -10},
        {owes, kInvoice, 2, "19941101", 40, 40},  // 90+
        {owes, kInvoice, 3, "19950115", 5, 5},    // 30+
        {owes, kInvoice, 4, "19950220", 2, 2},    // current
    });
    const std::vector<std::string> rows = reportLines(balances());
    // The header takes seven lines here. The totals count the credit, too: 47 - 12 = 35.
    const std::vector<std::string> body(rows.begin() + 7, rows.end());
    EXPECT_EQ(body, (std::vector<std::string>{
                        "Credit, Cy (1)" + std::string(36, ' ') +
                            "          0.00        0.00        0.00        0.00           0.00"
                            "           -12.00",
                        "Owes, Oz (3)" + std::string(38, ' ') +
                            "          2.00        5.00        0.00       40.00          45.00"
                            "            47.00",
                        "",
                        std::string(50, ' ') +
                            "          2.00        5.00        0.00       40.00          45.00"
                            "            35.00",
                    }));
}

// Seven header lines, a blank one and the totals make nine. Unlike the revenue report, this one
// prints its totals even when nothing was listed.
TEST_F(ARReportsTest, BalancesWithoutCustomersPrintTheTotals) {
    const std::vector<std::string> rows = reportLines(balances());
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows[8], std::string(50, ' ') +
                           "          0.00        0.00        0.00        0.00           0.00"
                           "             0.00");
}

class HistoryTest : public ARReportsTest {
  protected:
    // Smith becomes customer 1 and Other customer 2, the numbers that the postings and the scripts
    // rely on. The invoice of customer 2 falls among Smith's dates and must not show up in his
    // histories.
    void SetUp() override {
        const int32_t smith = addCustomer("Smith", "Ann");
        addCustomer("Other");
        postAll({
            {smith, kInvoice, 1, "19950105", 30, 30},
            {smith, kInvoice, 2, "19950210", 50, 45, 5, 0, 0, 0, 10, 5},
            {2, kInvoice, 9, "19950211", 70, 70},
            {smith, kPayment, 0, "19950215", -10, 0, 0, 0, 10},
            {smith, kAdjustment, 0, "19950220", -5},
            {smith, kBalanceForward, 3, "19950225", 0},
            {smith, kInvoice, 4, "19950301", 8, 8},
        });
    }
    // Runs the whole program from the menu: the customer, the dates, then the choice in dialog
    // 1026. With radio 102 the report's text ends up in the transcript, where shownReport finds it
    // by its title; Escape then closes it.
    std::vector<std::string> history(int16_t command, const char* from, const char* to) {
        EXPECT_EQ(playCommand({"menu " + std::to_string(command), "expect dialog 1010",
                               "expect text 102 Customer to Select:", "set 101 #1", "click 1",
                               "expect dialog 1045", std::string("set 103 ") + from,
                               std::string("set 104 ") + to, "click 1", "expect dialog 1026",
                               "radio 102", "click 1", "key Escape"}),
                  0)
            << transcript();
        return shownReport(transcript(), "Customer Account History");
    }
};

TEST_F(HistoryTest, AccountHistoryListsPaymentsWithoutATotalWithinTheRange) {
    const std::vector<std::string> rows =
        history(CM_REPORTS_AR_ACCOUNT_HISTORY, "02/01/1995", "02/28/1995");
    // Stops the test here when the report is too short, since the lines below index into it and
    // skip 18 header lines.
    ASSERT_GE(rows.size(), 18u);
    EXPECT_EQ(rows[7], std::string(28, ' ') + "*** Account History ***");
    EXPECT_EQ(rows[10], std::string(40, ' ') + "Smith, Ann");
    EXPECT_EQ(rows[16],
              "Transaction      Date      Trans Total Trans Bal      Paid  Adjustment   Balance");
    const std::vector<std::string> body(rows.begin() + 18, rows.end());
    // The balance column is the account's running balance, so it includes what came before the
    // range: invoice 1's 30 and invoice 2's 50 make 80, then 70 and 65. The balance forward of
    // 02/25 lies within the range but has no line.
    EXPECT_EQ(body, (std::vector<std::string>{
                        "Invoice 2        02/10/1995      50.00     50.00     10.00        5.00"
                        "     80.00",
                        "Payment          02/15/1995               -10.00      0.00        0.00"
                        "     70.00",
                        "Adjustment       02/20/1995                -5.00      0.00        0.00"
                        "     65.00",
                    }));
}

TEST_F(HistoryTest, TransactionHistoryLeavesPaymentsOutAndTotalsItsLines) {
    const std::vector<std::string> rows =
        history(CM_REPORTS_AR_TRANSACTION_HISTORY, "02/01/1995", "03/01/1995");
    ASSERT_GE(rows.size(), 18u);
    EXPECT_EQ(rows[7], std::string(26, ' ') + "*** Transaction History ***");
    EXPECT_EQ(rows[16],
              "Transaction      Date        Trans Total     Payments   Adjustments      Balance");
    const std::vector<std::string> body(rows.begin() + 18, rows.end());
    // Here the balance is that of the line itself: 50 - 10 - 5 = 35 for invoice 2. The adjustment
    // is listed with zeros, although -5 was posted, so it does not change the totals: 50 + 8 = 58
    // and 35 + 8 = 43.
    EXPECT_EQ(
        body,
        (std::vector<std::string>{
            "Invoice 2        02/10/1995        50.00        10.00          5.00        35.00",
            "Adjustment       02/20/1995         0.00         0.00          0.00         0.00",
            "Invoice 4        03/01/1995         8.00         0.00          0.00         8.00",
            "",
            "Totals: 58.00   Payments: 10.00  Adjustments: 5.00  Balance: 43.00",
        }));
}

TEST_F(HistoryTest, AHistoryWithoutTransactionsPrintsTheHeaderAlone) {
    // Customer 3 has no transaction and no key follows its own.
    addCustomer("Newcomer");
    const std::string text = report([](ARReports& r, zAbstractPrinterDisplay& o) {
        // The report takes its customer from this record, so it has to be read before printing.
        // Newcomer is number 3, after the two that SetUp added.
        r.customers().readByNumber(3);
        CriteriaFunc::setBound(r.criteria.dateBegin, "19950101");
        CriteriaFunc::setBound(r.criteria.dateEnd, "19950301");
        // The two empty cases return different values: -1 when the search finds no key at all, and
        // 1 when it finds one that belongs to another customer. Both print the 18 header lines and
        // nothing more.
        EXPECT_EQ(r.printAccountHistory(o, CM_REPORTS_AR_TRANSACTION_HISTORY), -1);
    });
    EXPECT_EQ(reportLines(text).size(), 18u);
    // Customer 1 of a ledger whose keys all belong to later customers: no totals either.
    const std::string before = report([](ARReports& r, zAbstractPrinterDisplay& o) {
        // Number 0 sorts before customers 1 and 2, so the search stops at a key of someone else.
        r.customers().record().number = 0;
        CriteriaFunc::setBound(r.criteria.dateBegin, "19950101");
        CriteriaFunc::setBound(r.criteria.dateEnd, "19950301");
        EXPECT_EQ(r.printAccountHistory(o, CM_REPORTS_AR_TRANSACTION_HISTORY), 1);
    });
    EXPECT_EQ(reportLines(before).size(), 18u);
}

}  // namespace
