// The account reports: revenue, balances, a customer's balance and the histories. They only
// read the account file.
#include "sales/ARReports.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "sales/ARLedger.h"
#include "sales/ARPaymentDialogs.h"
#include "sales/PrintBlocks.h"
#include "sales/SalesResources.h"
#include "services/ReportText.h"
#include "services/SetOutputDlg.h"
#include "services/zAbstractPrinterDisplay.h"
#include "storage/FileServices.h"
#include "storage/KeyIndex.h"
#include "storage/RecordFileUi.h"
#include "storage/TConfig.h"
#include "storage/TextField.h"

using namespace arledger;

namespace {

constexpr int16_t kRight = 2;
constexpr int16_t kCentred = 4;
// The limits are not tested alike: revenue and history break once the next row is past the limit,
// so rows 75 and 55 are still used, while the balance report breaks on reaching it and last prints
// on row 69.
constexpr int16_t kRevenueLastRow = 75;
constexpr int16_t kBalanceLastRow = 70;
constexpr int16_t kHistoryLastRow = 55;

// A string_view need not end in a null character; the copy does, so its c_str() can go to "%s".
// The temporary lives until the end of the full expression, long enough for the print call it
// stands in.
std::string text(std::string_view field) {
    return std::string(field);
}

std::string todayText() {
    char today[16];
    FileServices::todayText(today);
    return today;
}

// "%s, %s" of the last and first name, as the reports list a customer.
std::string listedName(const TCustomer& c) {
    return text(fieldText(c.lastName)) + ", " + text(fieldText(c.firstName));
}

// ACCOUNT.DAT and CUST.DAT open for one report; each closes what it opened.
struct ReportFiles {
    RecordFile<TARTransaction>& ledger;
    RecordFile<TCustomer>& customers;
    bool ledgerOpen = false, customersOpen = false;
    ReportFiles(RecordFile<TARTransaction>& l, int16_t ledgerMode, RecordFile<TCustomer>& c)
        : ledger(l), customers(c) {
        // The customer file is tried only once the ledger is open. The two flags record which
        // opens succeeded, so the destructor is right after a partial failure and on every return
        // from a report.
        ledgerOpen = ledger.open(ledgerMode) > 0;
        if (ledgerOpen) customersOpen = customers.open(FileServices::kRead) > 0;
    }
    bool ok() const { return ledgerOpen && customersOpen; }
    ~ReportFiles() {
        if (customersOpen) customers.close();
        if (ledgerOpen) ledger.close();
    }
};

// Returns null when chooseOutput gives no output, so callers test the result before printing.
// Otherwise the document is already started, and the caller ends it with endDoc.
std::unique_ptr<zAbstractPrinterDisplay> startReport(Window* owner, const char* title) {
    std::unique_ptr<zAbstractPrinterDisplay> output = chooseOutput(owner);
    if (output) output->startDoc(title);
    return output;
}

}  // namespace

// Prints for the customer now in customers().record(), so that record must be loaded first. The
// result is the first free row below the heading.
int16_t ARReports::printAccountHeader(zAbstractPrinterDisplay& output, int16_t page,
                                      const char* title, const char* heading) {
    // Page 1 needs no page break before it; later pages do.
    if (page > 1) output.newPage();
    const TCustomer& c = customers().record();
    int16_t highest = printblocks::printCompanyBlock(output);
    output.printLine(2, todayText().c_str(), kRight);
    output.printLine(7, title, kCentred);
    output.printAt(40, 9, "Bill To:");
    int16_t row = 10;
    output.printAt(40, row++, printblocks::customerName(c).c_str());
    output.printAt(40, row++, text(fieldText(c.mailStreet1)).c_str());
    // An empty second street takes no row: the city line then moves up from row 13 to row 12,
    // still clear of the fixed rows that start at 14.
    if (!fieldText(c.mailStreet2).empty())
        output.printAt(40, row++, text(fieldText(c.mailStreet2)).c_str());
    output.printAt(
        40, row,
        printblocks::cityLine(fieldText(c.mailCity), fieldText(c.mailState), fieldText(c.mailZip))
            .c_str());
    output.printLine(14, reportText("Page: %d", int(page)).c_str(), 0);
    output.printLine(14, reportText("Customer #: %ld", long(c.number)).c_str(), kRight);
    const std::string rule(80, '-');
    output.printAt(0, 15, rule.c_str());
    output.printAt(0, 16, heading);
    output.printAt(0, 17, rule.c_str());
    // The heading block ends on row 17, so the body starts on row 18 at the earliest, and lower if
    // the company block reached further down.
    if (highest < 17) highest = 17;
    return int16_t(highest + 1);
}

// The date range is asked first because the header and the index walk both read it from criteria.
// Leaving either the range or the output choice ends the command before a document is started.
void ARReports::revenueReport() {
    if (criteria.askDateRange(0) != 1) return;
    std::unique_ptr<zAbstractPrinterDisplay> output = startReport(owner_, "Revenue Report");
    if (!output) return;
    printRevenueReport(*output);
    output->endDoc();
}

int16_t ARReports::printRevenueHeader(zAbstractPrinterDisplay& output, int16_t page) {
    if (page > 1) output.newPage();
    // The dates are held as YYYYMMDD and cut up by offset: "20240315" has its month at 4 and its
    // day at 6 and prints as 03/15/2024. The precision in each "%2.2s" stops the copy at the end
    // of its part.
    const char* b = criteria.dateBegin;
    const char* e = criteria.dateEnd;
    output.printLine(0, text(fieldText(configRecord->companyName)).c_str(), kCentred);
    output.printLine(1,
                     reportText("Sales Revenue Report for %2.2s/%2.2s/%4.4s to %2.2s/%2.2s/%4.4s",
                                b + 4, b + 6, b, e + 4, e + 6, e)
                         .c_str(),
                     kCentred);
    output.printLine(1, todayText().c_str(), kRight);
    const std::string rule(132, '-');
    output.printAt(0, 2, reportText("Page: %d", int(page)).c_str());
    output.printAt(0, 3, rule.c_str());
    output.printAt(0, 4,
                   "Transaction         Date        Customer                                       "
                   "               Cash      Check     C Card     Account");
    output.printAt(0, 5, rule.c_str());
    return 6;
}

// Returns -1 before printing anything if either file does not open, otherwise 1, also after a
// cancel.
int16_t ARReports::printRevenueReport(zAbstractPrinterDisplay& output) {
    ReportFiles files(ledger_, FileServices::kRead, customers().file());
    if (!files.ok()) return -1;
    const auto progress = recordFileUi().openProgress("Processing Report");
    output.setCompressedFont();
    int16_t page = 1;
    int16_t row = printRevenueHeader(output, page);
    KeyIndex dates(kAccountIndexes[1]);
    KeyEntry entry;
    int16_t at = dates.locate(fieldText(criteria.dateBegin), entry);
    // kNotFound is accepted along with kFound, since there may be no transaction on the first day
    // of the range; the walk then begins at the entry locate filled in. With any other answer the
    // page keeps its header alone, without totals.
    if (at == KeyIndex::kFound || at == KeyIndex::kNotFound) {
        const std::string end(fieldText(criteria.dateEnd));
        float cash = 0, check = 0, charge = 0, amount = 0;
        for (; at == KeyIndex::kFound || at == KeyIndex::kNotFound; at = dates.next(entry)) {
            if (progress->checkCancel() == 1) break;
            // Keys compare as text, which for YYYYMMDD is also date order. A key equal to the end
            // date is still printed, and the first greater one ends the walk.
            if (entry.key > end) break;
            if (ledger_.read(entry.offset) != 1) continue;
            const TARTransaction& t = ledger_.record();
            // Balance-forward records are left out of both the lines and the totals.
            if (t.type == kBalanceForward) continue;
            // Clearing first keeps the previous customer's name off this line when the lookup
            // finds nobody.
            customers().file().clear();
            customers().findByNumber(t.customerNumber);
            cash += t.cash;
            check += t.check;
            charge += t.charge;
            amount += t.amount;
            output.printNextLine(
                reportText("%-18.18s  %10.10s  %-55.55s  %9.2f  %9.2f  %9.2f   %9.2f",
                           typeLabel(t).c_str(), printblocks::dateText(t.date).c_str(),
                           listedName(customers().record()).c_str(), double(t.cash),
                           double(t.check), double(t.charge), double(t.amount))
                    .c_str(),
                0);
            // printNextLine takes no row number, so row counts along with it just to tell when the
            // page is full.
            if (++row > kRevenueLastRow) row = printRevenueHeader(output, ++page);
        }
        // A cancelled run gets here too; its totals cover the lines printed up to then.
        output.printNextLine("", 0);
        output.printNextLine(
            reportText("Totals:  Cash: %.2f    Check: %.2f   Credit Card: %.2f   Account: %.2f",
                       double(cash), double(check), double(charge), double(amount))
                .c_str(),
            0);
    }
    output.newPage();
    return 1;
}

void ARReports::customerBalance() {
    if (customers().selectCustomer(0) != 1) return;
    const int32_t customerNumber = customers().record().number;
    // No transaction shows 0.00, never what the buffer held before.
    std::memset(&record(), 0, sizeof record());
    if (openDataFile(FileServices::kReadWrite) <= 0) return;
    // The balance shown is the one stored in the customer's last transaction, not a sum over the
    // account. A result of 0 or less means there is none to read, and the zeroed record stays as
    // it is.
    const int32_t last = findLastOfCustomer(customerNumber);
    if (last > 0) readRecordInto(last, record());
    closeDataFile();
    CustomerBalanceDlg(owner_, customers().record(), record().balance);
}

void ARReports::balanceReport() {
    std::unique_ptr<zAbstractPrinterDisplay> output = startReport(owner_, "Account Balance Report");
    if (!output) return;
    printBalanceReport(*output, CM_REPORTS_AR_BALANCE_REPORT);
    output->endDoc();
}

int16_t ARReports::printBalanceHeader(zAbstractPrinterDisplay& output, int16_t page) {
    if (page > 1) output.newPage();
    output.printLine(0, text(fieldText(configRecord->companyName)).c_str(), kCentred);
    output.printLine(1, "Customer Balance Report", kCentred);
    output.printLine(2, todayText().c_str(), kRight);
    const std::string rule(132, '-');
    output.printAt(0, 3, reportText("Page: %d", int(page)).c_str());
    output.printAt(0, 4, rule.c_str());
    output.printAt(0, 5,
                   "Customer Name (Number)                                   Current         30+  "
                   "       60+         90+       Past Due  Account Balance");
    output.printAt(0, 6, rule.c_str());
    return 7;
}

// The command argument is unnamed because the report has a single form. Customers come in the
// order of their number index, and each one's balance is taken from the last transaction.
int16_t ARReports::printBalanceReport(zAbstractPrinterDisplay& output, int16_t) {
    ReportFiles files(ledger_, FileServices::kReadWrite, customers().file());
    if (!files.ok()) return -1;
    const auto progress = recordFileUi().openProgress("Processing");
    output.setCompressedFont();
    int16_t page = 1;
    int16_t row = printBalanceHeader(output, page);
    float totalCurrent = 0, total30 = 0, total60 = 0, total90 = 0, totalPastDue = 0,
          totalBalance = 0;
    KeyIndex numbers(kCustomerIndexes[1]);
    KeyEntry entry;
    for (int16_t at = numbers.first(entry); at == KeyIndex::kFound; at = numbers.next(entry)) {
        if (progress->checkCancel() == 1) break;
        // Base 10 is given explicitly so that leading zeros in a key would not make it octal.
        const int32_t customerNumber = int32_t(std::strtol(entry.key.c_str(), nullptr, 10));
        const int32_t last = findLastOfCustomer(customerNumber);
        if (last <= 0 || ledger_.read(last) != 1) continue;
        // Taken by value before agingBuckets runs, because that call is handed the same ledger_
        // and its record buffer need not stay on this transaction.
        const float balance = ledger_.record().balance;
        // Only an exact zero is skipped, so a customer in credit, with a negative balance, is
        // still listed.
        if (balance == 0) continue;
        // The buckets are members that outlive one customer, so they start from zero before
        // agingBuckets works on the next.
        current = over30 = over60 = over90 = 0;
        agingBuckets(ledger_, customerNumber);
        // Current is not past due: with current 100, over30 50, over60 25 and over90 0, past due
        // is 75. The account balance beside it comes from the ledger record, not from these
        // buckets.
        const float pastDue = over30 + over60 + over90;
        totalCurrent += current;
        total30 += over30;
        total60 += over60;
        total90 += over90;
        totalPastDue += pastDue;
        totalBalance += balance;
        // entry still belongs to the customer number index, so its offset points into the customer
        // file. The read waits until here so that skipped customers cost none.
        customers().file().read(entry.offset);
        const TCustomer& c = customers().record();
        const std::string name = reportText("%s, %s (%ld)", text(fieldText(c.lastName)).c_str(),
                                            text(fieldText(c.firstName)).c_str(), long(c.number));
        output.printAt(0, row++,
                       reportText("%-50.50s     %9.2f   %9.2f   %9.2f   %9.2f      %9.2f        "
                                  "%9.2f",
                                  name.c_str(), double(current), double(over30), double(over60),
                                  double(over90), double(pastDue), double(balance))
                           .c_str());
        if (row >= kBalanceLastRow) row = printBalanceHeader(output, ++page);
    }
    // One row is left blank above the totals. The amounts are ten wide instead of nine with one
    // space less before them, so they end in the same columns as the lines above; the last column
    // keeps its width.
    output.printAt(0, row + 1,
                   reportText("%-50.50s    %10.2f  %10.2f  %10.2f  %10.2f     %10.2f        %9.2f",
                              "", double(totalCurrent), double(total30), double(total60),
                              double(total90), double(totalPastDue), double(totalBalance))
                       .c_str());
    output.newPage();
    return 1;
}

// Each question can end the command before any output is chosen: a negative customer number, or a
// date range that was not confirmed.
void ARReports::accountHistory(int16_t command) {
    const int32_t number = customers().askCustomerNumber(0, 5);
    if (number < 0) return;
    if (criteria.askDateRange(2) != 1) return;
    RecordFile<TCustomer>& customerFile = customers().file();
    customerFile.clear();
    if (customerFile.open(FileServices::kRead) > 0) {
        // The record loaded here is what hands the customer on: printAccountHistory and its page
        // header take number, name and address from customers().record(), not from an argument.
        customers().findByNumber(number);
        customerFile.close();
    }
    std::unique_ptr<zAbstractPrinterDisplay> output =
        startReport(owner_, "Customer Account History");
    if (!output) return;
    printAccountHistory(*output, command);
    output->endDoc();
}

// The two headings belong to the line formats in printAccountHistory; a column changed in one has
// to be changed in the other.
int16_t ARReports::printHistoryHeader(zAbstractPrinterDisplay& output, int16_t page,
                                      int16_t command) {
    if (command == CM_REPORTS_AR_TRANSACTION_HISTORY)
        return printAccountHeader(
            output, page, "*** Transaction History ***",
            "Transaction      Date        Trans Total     Payments   Adjustments      Balance");
    return printAccountHeader(
        output, page, "*** Account History ***",
        "Transaction      Date      Trans Total Trans Bal      Paid  Adjustment   Balance");
}

// Serves two reports, chosen by command: the transaction history, with totals and without
// payments, and the account history, with payments and the stored running balance. Returns -1 if
// the ledger does not open or the index gives no starting place.
int16_t ARReports::printAccountHistory(zAbstractPrinterDisplay& output, int16_t command) {
    if (ledger_.open(FileServices::kRead) <= 0) return -1;
    const bool transactions = command == CM_REPORTS_AR_TRANSACTION_HISTORY;
    output.setNormalFont();
    int16_t page = 1;
    int16_t row = printHistoryHeader(output, page, command);
    const int32_t customerNumber = customers().record().number;
    KeyIndex accounts(kAccountIndexes[0]);
    KeyEntry entry;
    // The key holds the customer number alone, while index entries carry more than that part, so
    // kNotFound is a usual answer here and the walk starts from the entry returned.
    int16_t at = accounts.locate(numberKey(customerNumber), entry);
    if (at != KeyIndex::kFound && at != KeyIndex::kNotFound) {
        // The header is already printed by now, so this return closes the ledger and finishes the
        // page as the normal end does.
        ledger_.close();
        output.newPage();
        return -1;
    }
    const std::string customerPart = numberKey(customerNumber);
    bool anyRead = false;
    float sumTotal = 0, sumPaid = 0, sumAdjustments = 0;
    for (; at == KeyIndex::kFound || at == KeyIndex::kNotFound; at = accounts.next(entry)) {
        // Entries of one customer stand together in the index, so the first key with another
        // customer part ends the walk. It also ends at once if locate landed on a different
        // customer.
        if (accountCustomerPart(entry.key) != customerPart) break;
        if (ledger_.read(entry.offset) != 1) continue;
        // Set before the type and date filters: a customer whose transactions all fall outside the
        // range still gets a totals line, with zeros.
        anyRead = true;
        const TARTransaction& t = ledger_.record();
        if (t.type == kBalanceForward || (transactions && t.type == kPayment)) continue;
        char date[9];
        setFieldText(date, fieldText(t.date));
        if (criteria.inDateRange(date) != 1) continue;
        // The total is built from subtotal, tax and gst; amount is a separate figure, which the
        // account history prints in the column after it.
        const float total = t.subtotal + t.tax + t.gst;
        sumTotal += total;
        sumPaid += t.paid;
        sumAdjustments += t.adjustments;
        const std::string label = typeLabel(t);
        const std::string shown = printblocks::dateText(t.date);
        // The transaction history works out a balance for each line: a total of 107 with 50 paid
        // and 7 adjusted shows 50. The account history prints the stored balance instead, and for
        // payments and adjustments fills the Trans Total column with blanks through "%9c", so the
        // later columns stay in line.
        std::string line;
        if (transactions)
            line = reportText("%-16.16s %10.10s    %9.2f    %9.2f     %9.2f    %9.2f",
                              label.c_str(), shown.c_str(), double(total), double(t.paid),
                              double(t.adjustments), double(total - t.paid - t.adjustments));
        else if (t.type == kPayment || t.type == kAdjustment)
            line = reportText("%-16.16s %10.10s  %9c %9.2f %9.2f   %9.2f %9.2f", label.c_str(),
                              shown.c_str(), ' ', double(t.amount), double(t.paid),
                              double(t.adjustments), double(t.balance));
        else
            line = reportText("%-16.16s %10.10s  %9.2f %9.2f %9.2f   %9.2f %9.2f", label.c_str(),
                              shown.c_str(), double(total), double(t.amount), double(t.paid),
                              double(t.adjustments), double(t.balance));
        output.printAt(0, row++, line.c_str());
        if (row > kHistoryLastRow) row = printHistoryHeader(output, ++page, command);
    }
    // Totals only under transactions of the customer: a walk that met none prints the header
    // alone.
    if (transactions && anyRead)
        output.printAt(0, row + 1,
                       reportText("Totals: %.2f   Payments: %.2f  Adjustments: %.2f  Balance: %.2f",
                                  double(sumTotal), double(sumPaid), double(sumAdjustments),
                                  double(sumTotal - sumPaid - sumAdjustments))
                           .c_str());
    ledger_.close();
    output.newPage();
    return 1;
}
