// Payments and adjustments: the operations of ARFunc behind commands 182 and 196.
#include <cstring>
#include <string>
#include <vector>

#include "platform/Control.h"
#include "platform/MessageBox.h"
#include "sales/ARFunc.h"
#include "sales/ARLedger.h"
#include "sales/ARPaymentDialogs.h"
#include "sales/ARPayments.h"
#include "sales/InvoiceFunc.h"
#include "sales/SalesResources.h"
#include "services/GlobalFunc.h"
#include "storage/FileServices.h"
#include "storage/Journal.h"
#include "storage/KeyIndex.h"
#include "storage/TextField.h"

using namespace arledger;
using arpayments::ARWorkList;

namespace {

// Sorted by customer number and then record number, so a walk from a customer's first key meets
// its transactions in the order they were appended.
const IndexSpec<TARTransaction>& kAccounts = kAccountIndexes[0];

// The stored transaction is still the one the copy was made from.
bool sameTransaction(const TARTransaction& stored, const TARTransaction& copy) {
    // The list is loaded before the dialogs run, and the file is closed meanwhile. A pack can move
    // another record to the offset, a purge can mark it and a merge can renumber it, so the record
    // is compared again before it is written.
    return !stored.purged && stored.customerNumber == copy.customerNumber &&
           stored.type == copy.type && stored.number == copy.number;
}

// What an application added to one field taken back from the field as it is now: exactly as
// read when nobody changed it since, else less only what this command added.
float withoutApplication(float now, float written, float before) {
    // The equal case returns before itself because float subtraction might miss it by a rounding
    // step. With before 20 and written 70, a field still at 70 goes back to 20; one that another
    // workstation raised to 100 goes to 50 and keeps the other 30.
    return now == written ? before : now - (written - before);
}

// Dialog is a class whose constructor runs the dialog to its end, so result() is ready on the next
// statement. It edits two locals, and the copy changes only after OK.
template <class Dialog>
int16_t applyToLine(Control& list, int index, zFormDialog& selection, TARTransaction& copy,
                    int16_t mode) {
    float first = copy.applyNow;
    float second = copy.discountNow;
    Dialog dialog(&selection, copy, first, second);
    if (dialog.result() != IdOk) return -1;
    copy.applyNow = first;
    copy.discountNow = second;
    ARFunc::refreshListLine(list, index, copy, mode);
    // The line was deleted and added anew, so the selection is put back on it.
    list.select(index);
    return 1;
}

}  // namespace

void ARFunc::processPayments() {
    settleAccount(kPayment);
}

void ARFunc::adjustAccount() {
    settleAccount(kAdjustment);
}

// Nothing is written before the selection's OK; then the applications go first and the new
// transaction last, and when either cannot be written neither stays.
void ARFunc::settleAccount(uint8_t type) {
    const bool payment = type == kPayment;
    const int32_t customer = selectAccount();
    if (customer < 0) return;
    TARTransaction t{};
    t.customerNumber = customer;
    globalFunc->todayKey(t.date);
    // For an adjustment the second date stays today; for a payment askPaymentInfo replaces it with
    // the received date.
    std::memcpy(t.secondDate, t.date, sizeof t.date);
    // On the invoice route selectAccount sets only the number in the customer record; the
    // selection dialog also needs the last name.
    customers_.readByNumber(customer);
    if (payment && askPaymentInfo(t) != 1) return;

    const uint16_t size = payment ? 10 : 50;
    ARWorkList list(size, size);
    // The load's result is not tested: a customer without open transactions still reaches the
    // selection, and the payment can be posted with nothing applied.
    if (payment)
        loadOpenTransactions(customer, list);
    else
        loadTransactions(customer, list);
    t.type = type;
    if (selectAndApply(t, list) != 1) return;
    if (payment) {
        // Credits are negative amounts, so chaining lowers the customer's balance. Cash 50, check
        // 30 and discounts of 5 give -85, which takes a balance of 200 to 115. The tenders count
        // in full, however much of them was applied.
        t.creditTotal = list.discountTotal();
        t.amount = -(t.cash + t.check + t.charge + t.creditTotal);
    } else {
        t.creditTotal = list.appliedTotal();
        t.writeoffTotal = list.discountTotal();
        t.amount = -(t.writeoffTotal + t.creditTotal);
    }

    if (recordSettlement(t, list) != 1)
        MessageBox::show(
            owner_, payment ? "The payment was not recorded." : "The adjustment was not recorded.",
            "Error", MsgIcon::Exclamation, MsgButtons::Ok);
}

// A workstation that ends after the first application leaves the rest and the posting to the
// journal's next settling.
int16_t ARFunc::recordSettlement(const TARTransaction& transaction, ARWorkList& list) {
    // The plan is made before the first write, and the save stays in scope through the
    // applications, the posting and any undo.
    const journal::Save save(journal::kAccountSettlement, settlementPlan(transaction, list));
    const int16_t applied = applyToTransactions(list, transaction.type);
    // No undo is needed here: 0 means nothing was written, and at -1 applyLocked has already
    // restored its writes.
    if (applied != 1) return applied;
    // Filled only now, because applying uses the same record buffer for each transaction it
    // writes.
    record_ = transaction;
    // The header record occupies offset 0, so an appended transaction has an offset above 0.
    if (post(0) > 0) return 1;
    undoApplications(list);
    return -1;
}

int32_t ARFunc::selectAccount() {
    int16_t choice = ID_MATCH_BY_CUSTOMER;
    AccountMatchingDlg dialog(owner_, choice);
    if (dialog.result() != IdOk) return -1;
    if (choice == ID_MATCH_BY_INVOICE) {
        InvoiceFunc invoices(owner_);
        const int32_t number = invoices.askAndFindInvoice(3);
        if (number < 0) return -1;
        const int32_t customer = invoices.readInvoice(number);
        if (customer < 0) return -1;
        customers_.record().number = customer;
        return customer;
    }
    if (customers_.selectCustomer(0) != 1) return -1;
    return customers_.record().number;
}

int16_t ARFunc::askPaymentInfo(TARTransaction& payment) {
    char shown[11];
    FileServices::formatDate(shown, std::string(fieldText(payment.date)).c_str());
    std::string received = shown;
    float cash = 0, check = 0, charge = 0;
    ARPaidDlg dialog(owner_, received, cash, check, charge);
    if (dialog.result() != IdOk) return -1;
    // Only the second date takes the received date; the transaction's own date stays the day of
    // entry.
    FileServices::dateToKeyCopy(payment.secondDate, received.c_str());
    payment.cash = cash;
    payment.check = check;
    payment.charge = charge;
    return 1;
}

int16_t ARFunc::loadOpenTransactions(int32_t customerNumber, ARWorkList& list) {
    return loadList(customerNumber, list, true);
}

int16_t ARFunc::loadTransactions(int32_t customerNumber, ARWorkList& list) {
    return loadList(customerNumber, list, false);
}

int16_t ARFunc::loadList(int32_t customerNumber, ARWorkList& list, bool openOnly) {
    if (file_.open(FileServices::kRead) <= 0) return -1;
    int16_t result = -1;
    {
        // The index object lives in this inner block, so it is destroyed before the data file is
        // closed.
        const std::string customer = numberKey(customerNumber);
        KeyIndex accounts(kAccounts);
        KeyEntry entry;
        // The bare customer number is shorter than any full key, so locate normally reports not
        // found and leaves the next greater entry, the customer's first. Any other status ends the
        // walk.
        for (int16_t at = accounts.locate(customer, entry);
             at == KeyIndex::kFound || at == KeyIndex::kNotFound; at = accounts.next(entry)) {
            if (accountCustomerPart(entry.key) != customer) break;
            // Set before the filters: 1 says that the customer has index entries, even if the list
            // stays empty.
            result = 1;
            if (file_.readEntry(kAccounts, entry) != 1 || record_.type == kBalanceForward) continue;
            // An amount of 100 with 60 paid and 30 adjusted still owes 10 and is listed; with 40
            // adjusted it is left out. Payments, being negative, drop out too.
            if (openOnly && !(record_.amount - record_.paid - record_.adjustments > 0)) continue;
            list.add(record_, entry.offset);
        }
    }
    file_.close();
    return result;
}

int16_t ARFunc::selectAndApply(const TARTransaction& transaction, ARWorkList& list) {
    const bool payment = transaction.type == kPayment;
    const int16_t mode = payment ? arpayments::kPaymentMode : arpayments::kAdjustmentMode;
    std::vector<std::string> lines;
    // Line i must show copy i, since the dialog uses the selected line's index to fetch the copy.
    for (uint16_t i = 0; i < list.count(); ++i) {
        std::string line;
        formatTransactionLine(list.at(i), line, mode);
        lines.push_back(line);
    }
    const std::string lastName(fieldText(customers_.record().lastName));
    if (payment) {
        PaymentProcessingDlg dialog(owner_, *this, list, lines, lastName,
                                    transaction.cash + transaction.check + transaction.charge);
        return dialog.result() == IdOk ? 1 : -1;
    }
    AdjustmentProcessingDlg dialog(owner_, *this, list, lines, lastName);
    return dialog.result() == IdOk ? 1 : -1;
}

// Under the append lock, which re-posts and the other workstations' applications also hold,
// so that no application or re-post is lost between reading a transaction and writing it.
int16_t ARFunc::applyToTransactions(ARWorkList& list, uint8_t type) {
    // Entries left from an earlier attempt would otherwise be taken back by a later undo.
    list.written.clear();
    if (file_.open(FileServices::kReadWrite) <= 0) return 0;
    int16_t result = 0;
    // The lock lasts until the end of this if statement, so it is released before the file closes.
    if (const RecordLock end = file_.lockAppend()) result = applyLocked(list, type);
    file_.close();
    return result;
}

// Each copy finds its transaction at the offset it was read from: a type and number lookup
// takes the first of several equal keys, and payments, adjustments and finance charges all
// have number 0.
int16_t ARFunc::applyLocked(ARWorkList& list, uint8_t type) {
    for (uint16_t i = 0; i < list.count(); ++i) {
        const TARTransaction& copy = list.at(i);
        if (copy.applyNow == 0 && copy.discountNow == 0) continue;
        const int32_t offset = list.offsetAt(i);
        // Read again under the lock: the amounts are applied to the transaction as it stands now,
        // not to the copy's older values.
        TARTransaction stored{};
        if (readRecordInto(offset, stored) != 1 || !sameTransaction(stored, copy)) continue;
        ARWorkList::Written written{offset, stored, stored};
        arpayments::applyTo(written.after, copy, type);
        record_ = written.after;
        if (writeRecord(offset) != offset) {
            restoreLocked(list);
            return -1;
        }
        // Recorded only after a successful write, so a restore touches nothing that this command
        // did not change.
        list.written.push_back(written);
    }
    return 1;
}

// The lock was released after applying, so others may have written meanwhile; restoreLocked
// therefore works on the current records.
void ARFunc::undoApplications(ARWorkList& list) {
    if (list.written.empty()) return;
    if (file_.open(FileServices::kReadWrite) <= 0) return;
    if (const RecordLock end = file_.lockAppend()) restoreLocked(list);
    file_.close();
}

void ARFunc::restoreLocked(ARWorkList& list) {
    for (const ARWorkList::Written& w : list.written) {
        TARTransaction now{};
        if (readRecordInto(w.offset, now) != 1 || !sameTransaction(now, w.before)) continue;
        // Only these two fields are taken back. Writing the whole earlier record would lose, for
        // example, an amount that a re-post changed since.
        now.paid = withoutApplication(now.paid, w.after.paid, w.before.paid);
        now.adjustments =
            withoutApplication(now.adjustments, w.after.adjustments, w.before.adjustments);
        record_ = now;
        writeRecord(w.offset);
    }
    list.written.clear();
}

void ARFunc::formatTransactionLine(const TARTransaction& copy, std::string& line, int16_t mode) {
    line = arpayments::transactionLine(copy, mode);
}

int16_t ARFunc::applyPaymentToLine(Control& list, int index, zFormDialog& selection,
                                   TARTransaction& copy) {
    return applyToLine<ARApplicationDlg>(list, index, selection, copy, arpayments::kPaymentMode);
}

int16_t ARFunc::applyAdjustmentToLine(Control& list, int index, zFormDialog& selection,
                                      TARTransaction& copy) {
    return applyToLine<ARAdjustmentDlg>(list, index, selection, copy, arpayments::kAdjustmentMode);
}

// The list is unsorted: the lines after the index are added again behind the new one.
void ARFunc::refreshListLine(Control& list, int index, const TARTransaction& copy, int16_t mode) {
    if (index < 0 || index >= list.count()) return;
    const std::vector<std::string> after(list.lines().begin() + index + 1, list.lines().end());
    while (list.count() > index) list.deleteLine(list.count() - 1);
    std::string line;
    formatTransactionLine(copy, line, mode);
    list.addLine(line);
    for (const std::string& rest : after) list.addLine(rest);
}
