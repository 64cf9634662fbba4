// The statement run: aging, finance charges, balance forwards and the statements.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/MessageBox.h"
#include "sales/ARLedger.h"
#include "sales/ARReports.h"
#include "sales/PrintBlocks.h"
#include "services/ReportText.h"
#include "services/SetOutputDlg.h"
#include "services/zAbstractPrinterDisplay.h"
#include "storage/Collections.h"
#include "storage/FileServices.h"
#include "storage/KeyIndex.h"
#include "storage/RecordFileUi.h"
#include "storage/TConfig.h"
#include "storage/TextField.h"

using namespace arledger;

namespace {

// Last row for a transaction line; the closing lines may go up to two rows further down.
constexpr int16_t kStatementLastRow = 55;
constexpr int16_t kRight = 2;

// Compares the customer part of the key as text, so the number has to be put into key form by
// numberKey first. The index scans use it to notice that they have run into the next customer.
bool ofCustomer(const KeyEntry& entry, int32_t customerNumber) {
    return accountCustomerPart(entry.key) == numberKey(customerNumber);
}

// The list does not own its copies.
struct StatementLines {
    ARCollection list{50, 50};
    // Frees the copies on every way out of the scope that holds the list.
    ~StatementLines() { list.freeAll(); }
};

}  // namespace

// ledger_ is a file object with its own record buffer, so reading through it leaves record(), from
// which transactions are posted, untouched.
ARReports::ARReports(Window* owner)
    : ARFunc(owner), criteria(owner), owner_(owner), ledger_(kAccountFile) {}

// Adds the customer's open amounts to the four aging members, which the caller must have set to
// zero. Returns the offset of the last balance forward met, 0 if there is none, or -1 if the index
// could not be searched.
int32_t ARReports::agingBuckets(RecordFile<TARTransaction>& ledger, int32_t customerNumber) {
    char today[9];
    FileServices::todayKey(today);
    KeyIndex accounts(kAccountIndexes[0]);
    KeyEntry entry;
    int16_t at = accounts.locate(numberKey(customerNumber), entry);
    if (at != KeyIndex::kFound && at != KeyIndex::kNotFound) return -1;
    int32_t lastBalanceForward = 0;
    // The bare customer number need not be a key itself: kNotFound is accepted as a start, and the
    // customer test below ends the loop if the entry there is someone else's.
    for (; at == KeyIndex::kFound || at == KeyIndex::kNotFound; at = accounts.next(entry)) {
        if (!ofCustomer(entry, customerNumber)) break;
        if (ledger.read(entry.offset) != 1) continue;
        const TARTransaction& t = ledger.record();
        if (t.type == kBalanceForward) {
            lastBalanceForward = entry.offset;
            continue;
        }
        if (t.amount - t.paid <= 0) continue;
        char date[9];
        setFieldText(date, fieldText(t.date));
        const int16_t days = FileServices::daysBetween(date, today);
        const float open = t.amount - t.paid - t.adjustments;
        // Tested from the oldest down, so an amount lands in one bucket: 95 days goes to over90
        // only, 45 days to over30, 29 days to current.
        if (days >= 90)
            over90 += open;
        else if (days >= 60)
            over60 += open;
        else if (days >= 30)
            over30 += open;
        else
            current += open;
    }
    return lastBalanceForward;
}

int16_t ARReports::financeCharge(int32_t customerNumber, float overdue) {
    const float percent = configRecord->lateChargePercent;
    // With nothing overdue or no rate set there is nothing to post, which counts as success. The
    // rate is in percent: 200.00 overdue at 1.5 gives a charge of 3.00.
    if (overdue <= 0 || percent == 0) return 1;
    // Stored in cents: a sub-cent remainder could never be paid off and would be aged and
    // charged again every month.
    float charge = overdue * (percent / 100.0f);
    FileServices::roundMoney(charge);
    // post() works on the shared record(), so its contents are kept here and put back after the
    // charge is posted.
    const TARTransaction saved = record();
    TARTransaction& t = record();
    std::memset(&t, 0, sizeof t);
    t.customerNumber = customerNumber;
    char today[9];
    FileServices::todayKey(today);
    setFieldText(t.date, today);
    setFieldText(t.secondDate, today);
    t.type = kFinanceCharge;
    t.subtotal = charge;
    t.amount = charge;
    post(1);
    record() = saved;
    current += charge;
    return 1;
}

int16_t ARReports::collectStatementLines(ARCollection& list, RecordFile<TARTransaction>& ledger,
                                         int32_t customerNumber, int32_t balanceForward) {
    // Account keys end in the record number, hence the division of the byte offset by the record
    // size. Without a posted balance forward the search starts from the customer's probe key
    // instead.
    const std::string bound = balanceForward > 0
                                  ? accountKey(customerNumber, balanceForward / kRecordSize)
                                  : accountProbe(customerNumber);
    KeyIndex accounts(kAccountIndexes[0]);
    KeyEntry entry;
    int16_t at = accounts.locate(bound, entry);
    if (at == KeyIndex::kLockFailed) return 1;
    // Stepping back from the bound leaves the new balance forward itself out of the list. If the
    // bound lies past the end of the index, the scan starts at its last entry.
    at = at == KeyIndex::kEnd ? accounts.last(entry) : accounts.prev(entry);
    for (; at == KeyIndex::kFound && ofCustomer(entry, customerNumber); at = accounts.prev(entry)) {
        if (ledger.read(entry.offset) != 1) continue;
        // The earlier balance forward closed the previous statement, so everything before it has
        // already been reported.
        if (ledger.record().type == kBalanceForward) break;
        auto copy = std::make_unique<TARTransaction>(ledger.record());
        copy->recordOffset = entry.offset;
        // The pointer is released only once the list has accepted it; a refused copy is freed by
        // the unique_ptr.
        if (list.insert(copy.get()) >= 0) copy.release();
    }
    return 1;
}

void ARReports::statementProcessing() {
    std::unique_ptr<zAbstractPrinterDisplay> output = chooseOutput(owner_);
    // Leaving without an output happens before any posting, so the ledger stays as it was.
    if (!output) return;
    processStatements(*output);
}

int16_t ARReports::processStatements(zAbstractPrinterDisplay& output) {
    if (ledger_.open(FileServices::kRead) <= 0) return -1;
    RecordFile<TCustomer>& customerFile = customers().file();
    if (customerFile.open(FileServices::kRead) <= 0) {
        ledger_.close();
        return -1;
    }
    // Every customer is processed: a run stopped halfway would leave some customers with a
    // balance forward and others without.
    const auto progress = recordFileUi().openProgressWithoutCancel("Processing");
    output.startDoc("Statement Processing");
    output.setNormalFont();
    KeyIndex numbers(kCustomerIndexes[1]);
    KeyEntry entry;
    for (int16_t at = numbers.first(entry); at == KeyIndex::kFound; at = numbers.next(entry)) {
        progress->checkCancel();
        // This index is keyed by customer number; base 10 is given explicitly so that leading
        // zeros are not read as octal.
        const int32_t customerNumber = int32_t(std::strtol(entry.key.c_str(), nullptr, 10));
        statementOf(output, customerNumber, entry.offset);
        progress->checkCancel();
    }
    customerFile.close();
    ledger_.close();
    output.endDoc();
    return 1;
}

void ARReports::statementOf(zAbstractPrinterDisplay& output, int32_t customerNumber,
                            int32_t customerOffset) {
    const int32_t last = findLastOfCustomer(customerNumber);
    if (last <= 0 || ledger_.read(last) != 1) return;
    const TARTransaction lastOne = ledger_.record();
    // Customers who owe nothing get neither a charge, a balance forward nor a statement. Written
    // as a negation, the test also rejects a balance that is not a number.
    if (!(lastOne.balance > 0)) return;

    TARTransaction b{};
    b.customerNumber = customerNumber;
    b.type = kBalanceForward;
    b.balance = lastOne.balance;
    b.previousBalance = lastOne.previousBalance;
    if (openDataFile(FileServices::kRead) > 0) {
        // Has to run before the new balance forward is posted, or it would find that one. The
        // amount stays 0 when there is no earlier one, and is printed as the previous balance.
        const int32_t previous = findLastBalanceForward(customerNumber);
        TARTransaction earlier{};
        if (previous > 0 && readRecordInto(previous, earlier) == 1) b.amount = earlier.balance;
        closeDataFile();
    }

    current = over30 = over60 = over90 = 0;
    agingBuckets(ledger_, customerNumber);
    b.agingCurrent = current;
    b.aging30 = over30;
    b.aging60 = over60;
    b.aging90 = over90;
    // Needs the aged sums, so it follows agingBuckets(). It also precedes the posting of the
    // balance forward, which places the charge among the lines of this statement.
    financeCharge(customerNumber, over30 + over60 + over90);

    char today[9];
    FileServices::todayKey(today);
    setFieldText(b.date, today);
    b.number = nextNumber();
    record() = b;
    const int32_t posted = post(1);
    // Takes the record back as posted, so that the statement prints what the ledger holds.
    if (posted > 0) b = record();

    customers().file().read(customerOffset);

    StatementLines lines;
    collectStatementLines(lines.list, ledger_, customerNumber, posted);
    printStatement(output, b, lines.list);
    // The statement is printed even when the posting failed; the message then names the customer,
    // and the run goes on.
    if (posted <= 0) {
        char message[96];
        std::snprintf(message, sizeof message,
                      "The balance forward of customer %ld could not be posted.",
                      long(customerNumber));
        MessageBox::show(owner_, message, "Error", MsgIcon::Stop, MsgButtons::Ok);
    }
}

int16_t ARReports::printStatementHeader(zAbstractPrinterDisplay& output, int16_t page) {
    return printAccountHeader(
        output, page, "*** Account Statement ***",
        "Transaction           Date             Total        Paid  Adjustment     Balance");
}

int16_t ARReports::printStatement(zAbstractPrinterDisplay& output,
                                  const TARTransaction& balanceForward, const ARCollection& list) {
    int16_t page = 1;
    int16_t row = printStatementHeader(output, page);
    output.printLine(row, "Previous Balance", 0);
    output.printLine(row, reportText("%8.2f", double(balanceForward.amount)).c_str(), kRight);
    ++row;
    for (uint16_t i = 0; i < list.count(); ++i) {
        const TARTransaction& t = **list.at(i);
        const float total = t.subtotal + t.tax + t.gst;
        const float paid = t.cash + t.check + t.charge;
        const float adjustment = t.creditTotal + t.writeoffTotal;
        output.printAt(
            0, row++,
            reportText("%-18.18s    %10s    %8.2f    %8.2f    %8.2f    %8.2f", typeLabel(t).c_str(),
                       printblocks::dateText(t.date).c_str(), double(total), double(paid),
                       double(adjustment), double(total - paid))
                .c_str());
        // After a line on row 55 the row is 56 and a new page begins, even if that was the last
        // transaction; the closing lines then follow on the new page.
        if (row > kStatementLastRow) row = printStatementHeader(output, ++page);
    }
    output.printLine(row, "New Balance", 0);
    output.printLine(row, reportText("%8.2f", double(balanceForward.balance)).c_str(), kRight);
    row += 2;
    // Printed from the members and not from the balance forward, so Current includes the finance
    // charge just added.
    output.printAt(0, row,
                   reportText("Current: %.2f   30+: %.2f   60+: %.2f   90+: %.2f", double(current),
                              double(over30), double(over60), double(over90))
                       .c_str());
    output.newPage();
    return 1;
}
