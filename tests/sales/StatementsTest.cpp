// The statement run: aging, finance charges, balance forwards and the printed statements.
//
// Golden files are rewritten after a meant change with
//   KV_UPDATE_GOLDEN=1 ctest --test-dir build -R StatementsTest.Golden
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "sales/ARLedger.h"
#include "sales/ARReports.h"
#include "services/zAbstractPrinterDisplay.h"
#include "storage/Collections.h"
#include "storage/Env.h"
#include "storage/ProgramVersion.h"
#include "storage/RecordFileUi.h"
#include "storage/TConfig.h"
#include "storage/TextField.h"
#include "tests/sales/SalesFixture.h"
#include "tests/support/GoldenSupport.h"
#include "tests/support/ReportFiles.h"

namespace {

using namespace arledger;

// A day that a test moves on; noon local time, no waits.
struct MovableDay : Env {
    // The run starts on 1995-03-01 unless a test assigns another value, and the ages expected in
    // the tests are counted from this day.
    int year = 1995, month = 3, day = 1;
    // Built from the fields at the moment of the call, so assigning to day between two runs moves
    // the program's date without making a new Env.
    std::time_t now() override {
        std::tm t{};
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = 12;
        // Minus one lets mktime find out whether daylight saving applies. A fixed value could move
        // the hour by one in zones that observe it.
        t.tm_isdst = -1;
        return std::mktime(&t);
    }
    // Returns at once, so code that pauses through Env does not slow the tests.
    void delayMilliseconds(int) override {}
};

// A row with left at the left and right ending in column 80.
std::string leftRight(const std::string& left, const std::string& right, std::size_t width = 80) {
    // The two texts together may not be longer than width, as the subtraction is unsigned and
    // would wrap to a huge count. "Page: 1" (7) and "Customer #: 1" (13) leave 60 spaces in 80
    // columns.
    return left + std::string(width - left.size() - right.size(), ' ') + right;
}

class StatementsTest : public SalesTest {
  protected:
    // Installs the movable day as the program's Env for the length of one test. It relies on day_
    // being declared before env_: the day is built first and destroyed last, so env_ refers to a
    // living object throughout.
    StatementsTest() : env_(day_) {}

    // An invoice of total amount (the subtotal), nothing paid: its offset.
    static int32_t invoice(int32_t customer, int32_t number, const char* date, float amount,
                           float paid = 0, float adjustments = 0) {
        // Posts straight to the ledger without the sales dialogs, so a test can choose any date
        // and any paid or adjusted part. Both dates are the same, and the subtotal equals the
        // amount because no tax is involved.
        ARFunc ar(nullptr);
        TARTransaction& t = ar.record();
        t.customerNumber = customer;
        t.type = kInvoice;
        t.number = number;
        setFieldText(t.date, date);
        setFieldText(t.secondDate, date);
        t.subtotal = amount;
        t.amount = amount;
        t.paid = paid;
        t.adjustments = adjustments;
        // The answer is the record's offset in ACCOUNT.DAT, which callers compare with the
        // recordOffset of collected lines.
        return ar.post();
    }
    // Smith, Ann with a mailing address of two streets.
    static int32_t addMailedCustomer() {
        CustFunc cust(nullptr);
        TCustomer& c = cust.record();
        setFieldFull(c.lastName, "Smith");
        setFieldFull(c.firstName, "Ann");
        setFieldFull(c.mailStreet1, "12 Oak Lane");
        setFieldFull(c.mailStreet2, "Apt 3");
        setFieldFull(c.mailCity, "Dayton");
        setFieldFull(c.mailState, "OH");
        setFieldFull(c.mailZip, "45402");
        // EXPECT and not ASSERT, because the fatal form returns without a value and this method
        // has to return the customer number.
        EXPECT_GT(cust.file().open(FileServices::kReadWrite), 0);
        // The number is taken with the file open and before the append, since the record is
        // written with it and its index keys are made from the record.
        c.number = cust.nextNumber();
        EXPECT_GT(cust.file().append(kCustomerIndexes), 0);
        cust.file().close();
        return c.number;
    }
    // The setting as the program reads it from KVINFO.DAT at its start.
    void lateCharge(float percent) {
        configRecord->lateChargePercent = percent;
        // A first KVINFO.DAT gets the program's own version. When a file is already there, the
        // version in configRecord stays as it is.
        if (!std::filesystem::exists(dir.file("KVINFO.DAT")))
            configRecord->dataVersion = programVersion;
        // The whole configuration record is written byte for byte, so the percentage reaches both
        // the record in memory and the file a started program reads.
        dir.write("KVINFO.DAT",
                  std::string(reinterpret_cast<const char*>(configRecord), sizeof *configRecord));
    }
    // Counts from record 0, which holds no transaction. The first posting is therefore stored(1),
    // and after one invoice a finance charge is stored(2) and the balance forward stored(3).
    TARTransaction stored(int32_t recordNumber) const {
        return storedRecord<TARTransaction>("ACCOUNT.DAT", recordNumber);
    }
    // Record 0 is counted too: an account file with one invoice gives 2. The division drops a
    // partly written last record.
    int32_t records() const {
        return int32_t(dir.read("ACCOUNT.DAT").size() / sizeof(TARTransaction));
    }

    // The statement run to a report file: its text.
    std::string runStatements(int16_t* result = nullptr) {
        const std::string path = dir.file("STMT.RPT");
        {
            // The device lives in a scope of its own, so it is destroyed and done with the report
            // file before the text is read back below.
            zAbstractPrinterDisplay device;
            device.outputToFile(nullptr, createReportFile(path), path.c_str());
            // The result goes out through the pointer only when the caller passed one. The text is
            // returned either way, also when the run fails.
            const int16_t r = ARReports(nullptr).processStatements(device);
            if (result) *result = r;
        }
        return readReportFile(path);
    }

    MovableDay day_;
    ScopedEnv env_;
};

// The limits belong to the older bucket: 29 days is current, 30 is over30, 60 is over60 and 90 is
// over90. What is aged is the amount less paid and adjustments, so 10 with 4 paid puts 6 into
// over30, and 10 with 12 adjusted puts -2 there. A transaction with a negative amount goes into no
// bucket.
TEST_F(StatementsTest, AgingBucketsByDaysAndOpenAmount) {
    struct Case {
        const char* what;
        const char* date;  // today is 1995-03-01
        float amount, paid, adjustments;
        float current, over30, over60, over90;
    };
    const Case cases[] = {
        {"29 days", "19950131", 10, 0, 0, 10, 0, 0, 0},
        {"30 days", "19950130", 10, 0, 0, 0, 10, 0, 0},
        {"59 days", "19950101", 10, 0, 0, 0, 10, 0, 0},
        {"60 days", "19941231", 10, 0, 0, 0, 0, 10, 0},
        {"89 days", "19941202", 10, 0, 0, 0, 0, 10, 0},
        {"90 days", "19941201", 10, 0, 0, 0, 0, 0, 10},
        {"a future date", "19950401", 10, 0, 0, 10, 0, 0, 0},
        {"partly paid", "19950115", 10, 4, 0, 0, 6, 0, 0},
        {"settled by adjustments", "19950115", 10, 0, 10, 0, 0, 0, 0},
        {"over-adjusted", "19950115", 10, 0, 12, 0, -2, 0, 0},
        {"paid in full", "19950115", 10, 10, 0, 0, 0, 0, 0},
        {"a credit", "19950115", -10, 0, 0, 0, 0, 0, 0},
    };
    int32_t customer = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new customer for each case keeps the amounts apart, although all the invoices pile up
        // in the same ledger. The number serves as the invoice number too.
        ++customer;
        invoice(customer, customer, c.date, c.amount, c.paid, c.adjustments);
        ARReports reports(nullptr);
        RecordFile<TARTransaction> ledger(kAccountFile);
        ASSERT_GT(ledger.open(FileServices::kRead), 0);
        // Zero means that the customer has transactions but no balance forward among them.
        EXPECT_EQ(reports.agingBuckets(ledger, customer), 0);
        EXPECT_FLOAT_EQ(reports.current, c.current);
        EXPECT_FLOAT_EQ(reports.over30, c.over30);
        EXPECT_FLOAT_EQ(reports.over60, c.over60);
        EXPECT_FLOAT_EQ(reports.over90, c.over90);
    }
}

// Besides filling the buckets, agingBuckets answers where the customer's last balance forward is.
// The answer has three forms: its offset, 0 when there is none, and -1 when the ledger has no key
// at or after the customer.
TEST_F(StatementsTest, AgingAnswersTheLastBalanceForwardOrMinusOne) {
    invoice(5, 1, "19950201", 10);
    const int32_t forward = post(5, kBalanceForward, 1, "19950215", 0);
    invoice(5, 2, "19950220", 7);
    ARReports reports(nullptr);
    RecordFile<TARTransaction> ledger(kAccountFile);
    ASSERT_GT(ledger.open(FileServices::kRead), 0);
    EXPECT_EQ(reports.agingBuckets(ledger, 5), forward);
    // Both invoices are aged: the balance forward only closes them to edits.
    EXPECT_FLOAT_EQ(reports.current, 17);
    EXPECT_EQ(reports.agingBuckets(ledger, 4), 0);  // a key after it: none of its own
    // Customer 6 is above the last customer on file, so the search finds no key to stop at.
    // Customer 4 gets 0 instead because customer 5's keys follow.
    EXPECT_EQ(reports.agingBuckets(ledger, 6), -1);
}

// A statement covers what lies between two balance forwards, neither of them included. Invoice 1
// lies before the earlier one, invoice 4 after the later one, and invoice 3 belongs to another
// customer, which leaves invoice 2 and the payment.
TEST_F(StatementsTest, LinesRunFromThePreviousBalanceForwardInFileOrder) {
    invoice(3, 1, "19950101", 10);
    post(3, kBalanceForward, 1, "19950131", 0);
    const int32_t second = invoice(3, 2, "19950205", 20);
    invoice(4, 3, "19950206", 99);  // another customer in between
    const int32_t payment = post(3, kPayment, 0, "19950210", -5);
    const int32_t forward = post(3, kBalanceForward, 2, "19950301", 0);
    invoice(3, 4, "19950302", 1);  // after the new balance forward

    ARReports reports(nullptr);
    RecordFile<TARTransaction> ledger(kAccountFile);
    ASSERT_GT(ledger.open(FileServices::kRead), 0);
    ARCollection list(50, 50);
    EXPECT_EQ(reports.collectStatementLines(list, ledger, 3, forward), 1);
    ASSERT_EQ(list.count(), 2);
    // Order matters here: the invoice was posted before the payment and has to be listed first.
    EXPECT_EQ((*list.at(0))->recordOffset, second);
    EXPECT_EQ((*list.at(0))->number, 2);
    EXPECT_EQ((*list.at(1))->recordOffset, payment);
    EXPECT_EQ((*list.at(1))->type, kPayment);
    // Emptied before the next collection, so the count checked there belongs to that call alone.
    list.freeAll();

    // Not posted: back from the customer's last transaction, which is listed too.
    EXPECT_EQ(reports.collectStatementLines(list, ledger, 3, -1), 1);
    // Going back from the last transaction, the collection stops at the balance forward of
    // 1995-03-01. Just invoice 4 lies after it.
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ((*list.at(0))->number, 4);
    list.freeAll();
}

// An invoice of 100.00 forty days old at 1.5%: a finance charge of 1.50 and a balance
// forward, shown on the Screen.
TEST_F(StatementsTest, FirstStatementChargesAndCarriesForward) {
    // Set before the program is started, which takes the percentage from KVINFO.DAT.
    lateCharge(1.5f);
    const int32_t customer = addCustomer("Smith", "Ann");
    invoice(customer, 7, "19950120", 100);
    ASSERT_EQ(playCommand({"menu 173", "expect dialog 1026", "radio 102", "click 1", "key Escape"}),
              0)
        << transcript();

    // Record 0, the invoice, the finance charge and the balance forward. The charge comes before
    // the balance forward, so that the balance carried includes it.
    ASSERT_EQ(records(), 4);
    const TARTransaction charge = stored(2);
    EXPECT_EQ(charge.type, kFinanceCharge);
    EXPECT_EQ(charge.customerNumber, customer);
    EXPECT_EQ(fieldText(charge.date), "19950301");
    EXPECT_EQ(fieldText(charge.secondDate), "19950301");
    EXPECT_EQ(charge.number, 0);
    EXPECT_FLOAT_EQ(charge.subtotal, 1.50f);
    EXPECT_FLOAT_EQ(charge.amount, 1.50f);
    EXPECT_FLOAT_EQ(charge.balance, 101.50f);
    const TARTransaction forward = stored(3);
    EXPECT_EQ(forward.type, kBalanceForward);
    EXPECT_EQ(forward.customerNumber, customer);
    EXPECT_EQ(fieldText(forward.date), "19950301");
    EXPECT_EQ(fieldText(forward.secondDate), "");
    // One above the greatest number of the highest type: the finance charge's 0 counts as 1.
    EXPECT_EQ(forward.number, 2);
    // The amount of a balance forward is the balance of the statement before it, zero on a first
    // statement. It does not add to the account: previousBalance and balance are both 101.50.
    EXPECT_FLOAT_EQ(forward.amount, 0.0f);
    EXPECT_FLOAT_EQ(forward.previousBalance, 101.50f);
    EXPECT_FLOAT_EQ(forward.balance, 101.50f);
    // The stored aging was taken before the charge was posted, so the 1.50 is missing here. The
    // printed aging at the end of this test does count it as current.
    EXPECT_FLOAT_EQ(forward.agingCurrent, 0.0f);
    EXPECT_FLOAT_EQ(forward.aging30, 100.0f);
    EXPECT_FLOAT_EQ(forward.aging60, 0.0f);
    EXPECT_FLOAT_EQ(forward.aging90, 0.0f);
    // The balance forward has closed the invoice, so its state is -1 and it can no longer be
    // edited.
    EXPECT_EQ(ARFunc(nullptr).transactionState(kInvoice, 7), -1);

    const std::vector<std::string> rows = shownReport(transcript(), "Statement Processing");
    // The rows are reached by index up to 23, so a shorter report has to stop the test here. The
    // transcript then shows what was printed.
    ASSERT_GE(rows.size(), 24u) << transcript();
    EXPECT_EQ(rows[7], std::string(27, ' ') + "*** Account Statement ***");
    EXPECT_EQ(rows[9], std::string(40, ' ') + "Bill To:");
    EXPECT_EQ(rows[10], std::string(40, ' ') + "Smith, Ann");
    EXPECT_EQ(rows[14], leftRight("Page: 1", "Customer #: 1"));
    EXPECT_EQ(rows[18], leftRight("Previous Balance", "0.00"));
    EXPECT_EQ(rows[19],
              "Invoice 7             01/20/1995      100.00        0.00        0.00      100.00");
    EXPECT_EQ(rows[20],
              "Finance Charge        03/01/1995        1.50        0.00        0.00        1.50");
    EXPECT_EQ(rows[21], leftRight("New Balance", "101.50"));
    EXPECT_EQ(rows[22], "");
    EXPECT_EQ(rows[23], "Current: 1.50   30+: 100.00   60+: 0.00   90+: 0.00");
}

// A month later: the invoice in 60+, the first charge in 30+, and the new charge rounded to
// cents (1.5225 would stay open for good).
TEST_F(StatementsTest, NextMonthChargesTheRoundedOverdue) {
    lateCharge(1.5f);
    const int32_t customer = addCustomer("Smith", "Ann");
    invoice(customer, 7, "19950120", 100);
    runStatements();
    // On March 31 the invoice is 70 days old and the first charge exactly 30, which puts them in
    // 60+ and 30+.
    day_.day = 31;
    const std::string text = runStatements();

    ASSERT_EQ(records(), 6);
    const TARTransaction charge = stored(4);
    EXPECT_EQ(charge.type, kFinanceCharge);
    // Both overdue amounts are charged: 1.5 % of 101.50 is 1.5225, stored as 1.52. The comparison
    // is exact, so a fraction of a cent left in the amount shows up.
    EXPECT_EQ(charge.amount, 1.52f);
    EXPECT_EQ(charge.subtotal, 1.52f);
    const TARTransaction forward = stored(5);
    EXPECT_FLOAT_EQ(forward.amount, 101.50f);  // the previous balance
    // The previous 101.50 plus the new charge of 1.52.
    EXPECT_FLOAT_EQ(forward.balance, 103.02f);
    EXPECT_FLOAT_EQ(forward.aging30, 1.50f);
    EXPECT_FLOAT_EQ(forward.aging60, 100.0f);
    const std::vector<std::string> rows = reportLines(text);
    ASSERT_GE(rows.size(), 22u);
    // The second statement opens with the balance carried by the first. The invoice itself is not
    // listed again, so the new charge is the one line between the two balances.
    EXPECT_EQ(rows[18], leftRight("Previous Balance", "101.50"));
    EXPECT_EQ(rows[19],
              "Finance Charge        03/31/1995        1.52        0.00        0.00        1.52");
    EXPECT_EQ(rows[20], leftRight("New Balance", "103.02"));
    EXPECT_EQ(rows[22], "Current: 1.52   30+: 1.50   60+: 100.00   90+: 0.00");
}

TEST_F(StatementsTest, NoChargeWithoutALateChargePercentage) {
    lateCharge(0);
    // The invoice is 120 days old, so the age would call for a charge if the percentage were not
    // zero.
    invoice(addCustomer("Smith"), 7, "19941101", 100);
    runStatements();
    // Record 0, the invoice and the balance forward: the account is still carried forward without
    // a charge.
    ASSERT_EQ(records(), 3);
    EXPECT_EQ(stored(2).type, kBalanceForward);
    EXPECT_FLOAT_EQ(stored(2).aging90, 100.0f);
}

// The account balance decides, not the age of the invoices. Both invoices are 120 days old, yet
// the balances are 0 and -5, so neither customer gets a charge, a balance forward or a page.
TEST_F(StatementsTest, BalancesOfZeroOrBelowGetNothing) {
    lateCharge(1.5f);
    const int32_t even = addCustomer("Even");
    const int32_t credit = addCustomer("Credit");
    invoice(even, 1, "19941101", 10);
    post(even, kPayment, 0, "19941102", -10);
    invoice(credit, 2, "19941101", 5);
    post(credit, kPayment, 0, "19941102", -10);
    const std::string before = dir.read("ACCOUNT.DAT");
    int16_t result = 0;
    const std::string text = runStatements(&result);
    // A run that finds nothing to print still ends with 1; the failed open in a later test gives
    // -1.
    EXPECT_EQ(result, 1);
    EXPECT_EQ(dir.read("ACCOUNT.DAT"), before);
    EXPECT_EQ(text, "");
}

// The run processes every customer: its progress window offers no Cancel.
TEST_F(StatementsTest, ProgressWindowOffersNoCancel) {
    // Answers Cancel whenever it is asked. A run that looked at the answer would stop early and
    // leave a customer without a balance forward.
    struct Progress : ProgressUi {
        int16_t checkCancel() override { return 1; }  // as if Cancel had been confirmed
        int16_t showMessage(const char*) override { return 1; }
    };
    struct Ui : RecordFileUi {
        std::vector<std::string> windows;
        bool retryOpen() override { return false; }
        bool continueEditInUse() override { return false; }
        std::unique_ptr<ProgressUi> openProgress(const std::string& title) override {
            // The suffix tells the two kinds of window apart in the recorded titles.
            windows.push_back(title + " with Cancel");
            return std::make_unique<Progress>();
        }
        std::unique_ptr<ProgressUi> openProgressWithoutCancel(const std::string& title) override {
            windows.push_back(title);
            return std::make_unique<Progress>();
        }
    } ui;
    // Declared after ui, so the earlier interface is put back before ui is destroyed.
    ScopedRecordFileUi scoped(ui);
    lateCharge(0);
    invoice(addCustomer("Smith"), 1, "19950201", 10);
    invoice(addCustomer("Jones"), 2, "19950201", 20);
    runStatements();
    EXPECT_EQ(ui.windows, std::vector<std::string>{"Processing"});
    // Record 0, two invoices and two balance forwards.
    EXPECT_EQ(records(), 5);  // both customers carried forward
}

TEST_F(StatementsTest, FilesNotOpenedEndTheRunWithoutWriting) {
    invoice(addCustomer("Smith"), 1, "19941101", 10);
    // CUST.DAT cannot be opened (nor made): the question is answered Cancel.
    std::filesystem::remove(dir.file("CUST.DAT"));
    // The link leads into a directory that does not exist, so opening fails and so does creating
    // the file.
    std::filesystem::create_symlink(dir.file("MISSING/CUST.DAT"), dir.file("CUST.DAT"));
    const std::string before = dir.read("ACCOUNT.DAT");
    int16_t result = 0;
    start({"expect message Unable to open required file.", "answer Cancel"});
    EXPECT_EQ(runStatements(&result), "");
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    // Minus one sets the failed open apart from a run without statements. The ledger must keep its
    // bytes, as nothing may be posted before all files are open.
    EXPECT_EQ(result, -1);
    EXPECT_EQ(dir.read("ACCOUNT.DAT"), before);
}

// Another workstation holds the end of ACCOUNT.DAT: the balance forward is not posted, the
// user is told, and the statement still lists the customer's open transactions.
TEST_F(StatementsTest, BalanceForwardNotPostedIsReportedAndTheStatementKeepsItsLines) {
    // Without a finance charge the balance forward is the first record the run tries to append, so
    // it is the one that meets the lock.
    lateCharge(0);
    const int32_t customer = addCustomer("Smith", "Ann");
    invoice(customer, 7, "19950210", 40);
    invoice(customer, 8, "19950220", 2);
    shareDataDirectory();
    // A ledger record has 182 bytes. Record 0 and the two invoices fill the first three, so the
    // locked region is the place of the next append.
    OtherWorkstation other(dir.file("ACCOUNT.DAT"), 3 * 182, 182);
    ASSERT_TRUE(other.holds());
    const std::string path = dir.file("STMT.RPT");
    start({"expect message Unable to obtain required file lock.", "answer Cancel",
           "expect message The balance forward of customer 1 could not be posted.", "answer OK"});
    {
        zAbstractPrinterDisplay device;
        device.outputToFile(nullptr, createReportFile(path), path.c_str());
        // One customer's failed posting does not fail the run, which still answers 1.
        EXPECT_EQ(ARReports(nullptr).processStatements(device), 1);
    }
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    EXPECT_EQ(records(), 3);
    const std::vector<std::string> rows = reportLines(readReportFile(path));
    ASSERT_GE(rows.size(), 22u);
    // With no new balance forward to start from, the lines are collected back from the customer's
    // last transaction, so both invoices appear.
    EXPECT_EQ(rows[19],
              "Invoice 7             02/10/1995       40.00        0.00        0.00       40.00");
    EXPECT_EQ(rows[20],
              "Invoice 8             02/20/1995        2.00        0.00        0.00        2.00");
    EXPECT_EQ(rows[21], leftRight("New Balance", "42.00"));
}

// Thirty-seven lines fill page 1 (rows 19 to 55); New Balance and the aging go to page 2.
TEST_F(StatementsTest, GoldenStatementOverTwoPages) {
    lateCharge(0);
    configRecord->printCompanyInfo = 1;
    setFieldText(configRecord->companyName, "Corner Radio");
    setFieldText(configRecord->companyStreet, "1 Main St");
    setFieldText(configRecord->companyCity, "Springfield");
    setFieldText(configRecord->companyState, "IL");
    setFieldText(configRecord->companyZip, "62701");
    setFieldText(configRecord->companyPhone, "217-555-0100");
    setFieldText(configRecord->companyFax, "217-555-0101");
    const int32_t customer = addMailedCustomer();
    // Amounts of 1 to 37 make each line different and add up to 703.00. All are 14 days old and so
    // current.
    for (int i = 1; i <= 37; ++i) invoice(customer, i, "19950215", float(i));
    const std::string text = runStatements();
    invtest::expectGolden("statement-two-pages.txt", text, "tests/sales/golden");
}

}  // namespace
