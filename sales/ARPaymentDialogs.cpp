/*
 * Dialogs for choosing an account, entering a payment, and applying payments or adjustments to
 * single transactions. Each public constructor fills the controls, binds the caller's variables by
 * reference and then runs the dialog, so callers read the result right after construction. The
 * processing dialogs hand the selected copy to ARFunc, which opens the application dialog over
 * them and redraws the line. Amounts entered here change only the work list in memory; nothing is
 * written to the ledger.
 */
#include "sales/ARPaymentDialogs.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "sales/ARFunc.h"
#include "sales/ARPayments.h"
#include "sales/SalesResources.h"
#include "services/DateCheck.h"
#include "services/GlobalFunc.h"
#include "storage/FileServices.h"
#include "storage/TConfig.h"
#include "storage/TextField.h"

namespace {

constexpr const char* kDatePicture = "99'/'99'/'9999";

std::string money(float amount) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", double(amount));
    return text;
}

// An edit's amount as typed so far; what cannot be read yet counts as 0.
float typedAmount(const Control& edit) {
    // strtof reads the leading number and ignores the rest, so "12." counts as 12 and an empty
    // edit as 0.
    return std::strtof(edit.text().c_str(), nullptr);
}

}  // namespace

AccountMatchingDlg::AccountMatchingDlg(Window* parent, int16_t& choice)
    : kzFormDialog(parent, DLG_ACCOUNT_MATCHING, HELP_ACCOUNT_MATCHING) {
    // Set before the radio buttons are bound, so the dialog opens on the customer choice whatever
    // the caller passed.
    choice = ID_MATCH_BY_CUSTOMER;
    bindRadio(std::vector<int>{ID_MATCH_BY_CUSTOMER, ID_MATCH_BY_INVOICE}, choice);
    setFocus(ID_MATCH_BY_CUSTOMER);
    globalFunc->showDialog(this, 1);
}

ARPaidDlg::ARPaidDlg(Window* parent, std::string& received, float& cash, float& check,
                     float& charge)
    : kzFormDialog(parent, DLG_AR_PAID, HELP_AR_PAID) {
    // The edits are bound to the caller's variables, which must outlive the dialog.
    bindText(ID_AR_PAID_RECEIVED, received, kDatePicture);
    bindNumber(ID_AR_PAID_CASH, cash, price2Picture);
    bindNumber(ID_AR_PAID_CHECK, check, price2Picture);
    bindNumber(ID_AR_PAID_CHARGE, charge, price2Picture);
    setFocus(ID_AR_PAID_RECEIVED);
    globalFunc->showDialog(this, 1);
}

// The picture passes 13/45/1995; the received date goes into the ledger, so it must name a day.
bool ARPaidDlg::okCheck() {
    if (isRealDateEntry(control(ID_AR_PAID_RECEIVED).text())) return true;
    setFocus(ID_AR_PAID_RECEIVED);
    return false;
}

PaymentProcessingDlg::PaymentProcessingDlg(Window* parent, ARFunc& ar, arpayments::ARWorkList& list,
                                           const std::vector<std::string>& lines,
                                           const std::string& lastName, float amountPaid)
    : PaymentProcessingDlg(parent, DLG_PAYMENT_PROCESSING, HELP_PAYMENT_PROCESSING, ar, list, lines,
                           lastName, arpayments::kPaymentMode, amountPaid) {
    // Shown before the dialog runs, so the amounts line is filled from the start, with the whole
    // payment remaining if nothing is applied yet.
    showAmounts();
    globalFunc->showDialog(this, 1);
}

// Shared by the payment and adjustment dialogs. It does not run the dialog: a derived
// constructor's body starts only after this one ends, so each public constructor makes the call
// itself when its setup is complete.
PaymentProcessingDlg::PaymentProcessingDlg(Window* parent, int resourceId, int16_t helpContext,
                                           ARFunc& ar, arpayments::ARWorkList& list,
                                           const std::vector<std::string>& lines,
                                           const std::string& lastName, int16_t mode,
                                           float amountPaid)
    : kzFormDialog(parent, resourceId, helpContext),
      ar_(ar),
      list_(list),
      mode_(mode),
      amountPaid_(amountPaid) {
    setStatic(ID_PROCESSING_CUSTOMER, lastName);
    Control& listBox = control(ID_PROCESSING_LIST);
    for (const std::string& line : lines) listBox.addLine(line);
    // With no lines only Apply is disabled; OK still works, so a payment can be accepted without
    // applying it to a transaction.
    if (listBox.count() > 0)
        listBox.select(0);
    else
        control(ID_PROCESSING_APPLY).disable();
    onClick(ID_PROCESSING_APPLY, [this] { command(ID_PROCESSING_APPLY); });
    onDoubleClick(ID_PROCESSING_LIST, [this] { command(ID_PROCESSING_APPLY); });
    onClick(ID_PROCESSING_OK, [this] { command(ID_PROCESSING_OK); });
    setFocus(ID_PROCESSING_LIST);
}

void PaymentProcessingDlg::command(int id) {
    if (id == ID_PROCESSING_OK) {
        done(IdOk);
        return;
    }
    Control& listBox = control(ID_PROCESSING_LIST);
    const int index = listBox.selectedIndex();
    // No selection gives an index outside the list, and the command then only returns the focus to
    // it.
    if (index >= 0 && index < list_.count()) {
        TARTransaction& copy = list_.at(uint16_t(index));
        if (mode_ == arpayments::kPaymentMode) {
            // The result can be ignored: after Cancel the copy is unchanged, and showAmounts
            // prints the same figures again.
            ar_.applyPaymentToLine(listBox, index, *this, copy);
            showAmounts();
        } else {
            ar_.applyAdjustmentToLine(listBox, index, *this, copy);
        }
    }
    setFocus(ID_PROCESSING_LIST);
}

void PaymentProcessingDlg::showAmounts() {
    // An adjustment has no received amount to compare with; its dialog passes 0.
    if (mode_ != arpayments::kPaymentMode) return;
    // Added up from the list each time, so changing an earlier application cannot leave a stale
    // total. With 80 paid and 50 applied, 30 remains.
    const float applied = list_.appliedTotal();
    char text[128];
    std::snprintf(text, sizeof text, "Amount Paid: %.2f   Applied: %.2f   Remaining: %.2f",
                  double(amountPaid_), double(applied), double(amountPaid_ - applied));
    setStatic(ID_PROCESSING_AMOUNTS, text);
}

AdjustmentProcessingDlg::AdjustmentProcessingDlg(Window* parent, ARFunc& ar,
                                                 arpayments::ARWorkList& list,
                                                 const std::vector<std::string>& lines,
                                                 const std::string& lastName)
    : PaymentProcessingDlg(parent, DLG_ADJUSTMENT_PROCESSING, HELP_ADJUSTMENT_PROCESSING, ar, list,
                           lines, lastName, arpayments::kAdjustmentMode, 0) {
    globalFunc->showDialog(this, 1);
}

ARApplicationDlg::ARApplicationDlg(Window* parent, const TARTransaction& copy, float& payment,
                                   float& discount)
    : ARApplicationDlg(parent, DLG_AR_APPLICATION, HELP_AR_APPLICATION, copy, payment, discount) {
    setStatic(ID_APPLY_TERMS, fieldText(copy.text));
    setStatic(ID_APPLY_DISCOUNT, arpayments::discountText(copy));
    globalFunc->showDialog(this, 1);
}

// Common part of the application and adjustment dialogs, which differ in their resource and in
// what the two amounts mean: payment and discount, or credit and write-off. Like the processing
// dialogs' shared constructor, it leaves running the dialog to the public ones.
ARApplicationDlg::ARApplicationDlg(Window* parent, int resourceId, int16_t helpContext,
                                   const TARTransaction& copy, float& first, float& second)
    : kzFormDialog(parent, resourceId, helpContext), current_(arpayments::currentBalance(copy)) {
    char date[11];
    FileServices::formatDate(date, std::string(fieldText(copy.date)).c_str());
    setStatic(ID_APPLY_DATE, date);
    // Eight digits of YYYYMMDD and the terminator.
    char today[9];
    globalFunc->todayKey(today);
    const std::string since(fieldText(copy.secondDate));
    // The days run from the second date, not from the transaction date shown above.
    setStatic(ID_APPLY_DAYS, std::to_string(FileServices::daysBetween(since.c_str(), today)));
    setStatic(ID_APPLY_TOTAL, money(copy.amount));
    setStatic(ID_APPLY_CREDITED, money(copy.paid + copy.adjustments));
    setStatic(ID_APPLY_CURRENT, money(current_));
    bindNumber(ID_APPLY_FIRST, first, price2Picture);
    bindNumber(ID_APPLY_SECOND, second, price2Picture);
    // The amounts may already be filled from an earlier visit to the same line, so they count at
    // once: 100 current, 60 and 5 entered, show 35.
    setStatic(ID_APPLY_NEW_BALANCE, money(current_ - first - second));
    onEditChange(ID_APPLY_FIRST, [this] { amountsChanged(); });
    onEditChange(ID_APPLY_SECOND, [this] { amountsChanged(); });
    setFocus(ID_APPLY_FIRST);
}

void ARApplicationDlg::amountsChanged() {
    // Both edits are read again whichever one changed, and from their text, so the new balance
    // follows the typing. current_ stays as it was when the dialog opened.
    const float first = typedAmount(control(ID_APPLY_FIRST));
    const float second = typedAmount(control(ID_APPLY_SECOND));
    setStatic(ID_APPLY_NEW_BALANCE, money(current_ - first - second));
}

ARAdjustmentDlg::ARAdjustmentDlg(Window* parent, const TARTransaction& copy, float& credit,
                                 float& writeoff)
    : ARApplicationDlg(parent, DLG_AR_ADJUSTMENT, HELP_AR_ADJUSTMENT, copy, credit, writeoff) {
    globalFunc->showDialog(this, 1);
}

CustomerBalanceDlg::CustomerBalanceDlg(Window* parent, const TCustomer& customer, float balance)
    : kzFormDialog(parent, DLG_CUSTOMER_BALANCE, HELP_CUSTOMER_BALANCE) {
    const std::string last(fieldText(customer.lastName));
    const std::string first(fieldText(customer.firstName));
    char text[160];
    // snprintf cuts a name too long for the buffer instead of overrunning it.
    std::snprintf(text, sizeof text, "%s, %s  (#%ld)", last.c_str(), first.c_str(),
                  long(customer.number));
    setStatic(ID_BALANCE_NAME, text);
    std::snprintf(text, sizeof text, "Current Balance = %.2f", double(balance));
    setStatic(ID_BALANCE_AMOUNT, text);
    globalFunc->showDialog(this, 1);
}
