/*
 * Builds the sales dialogs and runs them from their own constructors. A constructor fills the
 * static fields, binds members to the edit controls, sets the focus and shows the dialog last, so
 * a caller gets a finished dialog and reads its result and members. The information dialogs leave
 * all of this to their shared base. The payment dialog splits the work: a protected constructor
 * builds, the public one then runs, and storeFields carries the entries into a header.
 */
#include "sales/InvoiceDialogs.h"

#include <cmath>
#include <cstdio>

#include "inventory/CodeDialogs.h"
#include "platform/Picture.h"
#include "sales/InvoiceFunc.h"
#include "sales/SalesResources.h"
#include "services/GlobalFunc.h"
#include "services/NotesDlg.h"
#include "storage/TConfig.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"

namespace {

constexpr const char* kEntryPrompts[] = {
    "Invoice to Edit:", "Invoice to VOID:", "Invoice to Select:"};

// A price with the configured number of decimals.
std::string price(float value) {
    // Only a precision from 2 to 4 is taken; a missing configuration or another value gives 2.
    // With precision 3, 1.5 reads 1.500; with 0 or 5 it reads 1.50.
    const int decimals = configRecord != nullptr && configRecord->pricePrecision >= 2 &&
                                 configRecord->pricePrecision <= 4
                             ? configRecord->pricePrecision
                             : 2;
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, double(value));
    return text;
}

}  // namespace

using docdialogs::money;
using docdialogs::textPicture;
using docdialogs::typed;

InvoiceEntryDlg::InvoiceEntryDlg(Window* parent, int resourceId, const std::string& initialText,
                                 int16_t mode)
    : kzFormDialog(parent, resourceId, HELP_INVOICE_ENTRY), text(initialText) {
    // Modes count from 1 and the prompts from 0, so mode 2 shows kEntryPrompts[1], "Invoice to
    // VOID:". A mode out of range leaves the prompt as the resource has it.
    if (mode >= 1 && mode <= int16_t(std::size(kEntryPrompts)))
        setStatic(ID_INVOICE_ENTRY_PROMPT, kEntryPrompts[mode - 1]);
    bindText(ID_INVOICE_ENTRY_TEXT, text);
    setFocus(ID_INVOICE_ENTRY_TEXT);
    globalFunc->showDialog(this, 1);
}

InvoiceInfoDlg::InvoiceInfoDlg(Window* parent, int resourceId, TInvoiceHeader& header)
    : InvoiceInfoDlg(parent, resourceId, header, false) {}

// Both information dialogs end here; the flag and the resource id are all that tells the GST form
// from the plain one.
InvoiceInfoDlg::InvoiceInfoDlg(Window* parent, int resourceId, TInvoiceHeader& header, bool gstForm)
    : DocumentInfoDlg(parent, resourceId, HELP_INVOICE_INFO, header, gstForm) {}

InvoiceInfoGSTDlg::InvoiceInfoGSTDlg(Window* parent, int resourceId, TInvoiceHeader& header)
    : InvoiceInfoDlg(parent, resourceId, header, true) {}

InvoiceDlg::InvoiceDlg(Window* parent, int resourceId, InvoiceFunc& invoice,
                       const std::vector<std::string>& lines)
    : DocumentLinesDlg(parent, resourceId, HELP_INVOICE, invoice, invoice.header().shipping,
                       invoice.header().noGst, lines),
      invoice_(invoice) {
    // The handler must be attached before showDialog, which runs the dialog inside this
    // constructor.
    onClick(ID_INVOICE_NOTES, [this] { onNotes(); });
    globalFunc->showDialog(this, 1);
}

void InvoiceDlg::onNotes() {
    TInvoiceHeader& header = invoice_.header();
    const std::string notes(fieldText(header.notes));
    NotesDlg dialog(this, DLG_NOTES, "Invoice Notes:", notes.c_str());
    // Cancel leaves the header's notes as they were; the totals and the focus are restored either
    // way.
    if (dialog.result() == IdOk) setFieldText(header.notes, dialog.notes);
    showTotals();
    setFocus(ID_INVOICE_LIST);
}

InvoiceNSerialDlg::InvoiceNSerialDlg(Window* parent, int resourceId, const TLineItem& line,
                                     int16_t type)
    : InvoiceNSerialDlg(parent, resourceId, line, type, false) {}

// An order (type 2) starts from the quantity ordered, other types from the quantity of this
// document: with 5 ordered and now at 2, an order shows 5 and an invoice 2.
InvoiceNSerialDlg::InvoiceNSerialDlg(Window* parent, int resourceId, const TLineItem& line,
                                     int16_t type, bool serialized)
    : kzFormDialog(parent, resourceId, serialized ? HELP_INVOICE_SERIAL_ITEM : HELP_INVOICE_ITEM),
      quantity(type == 2 ? line.ordered : line.now),
      price(line.price),
      text(fieldText(line.text)) {
    if (type == 2) setCaption("Order Item Information");
    if (type == 6) setCaption("Service Order Item Information");
    setStatic(ID_ITEM_CODE, fieldText(line.code));
    setStatic(ID_ITEM_MANUFACTURER, fieldText(line.manufacturer));
    setStatic(ID_ITEM_MODEL, fieldText(line.model));
    setStatic(ID_ITEM_DESCRIPTION, fieldText(line.description));
    // The :: is needed because the member price hides the function of that name here. The five
    // price controls must have consecutive ids from ID_ITEM_LIST.
    for (int i = 0; i < 5; ++i) setStatic(ID_ITEM_LIST + i, ::price(line.prices[i]));
    setStatic(ID_ITEM_AVAILABLE, money(line.available));
    // A serialized line shows its quantity as plain text and binds only the price, so the quantity
    // member keeps its starting value; the caller counts the serial units instead.
    if (serialized) {
        setStatic(ID_ITEM_QUANTITY, ::price(line.now));
        setFocus(ID_ITEM_PRICE);
    } else {
        bindNumber(ID_ITEM_QUANTITY, quantity, price2Picture);
        setFocus(ID_ITEM_QUANTITY);
    }
    bindNumber(ID_ITEM_PRICE, price, pricePicture);
    globalFunc->showDialog(this, 1);
}

InvoiceSerialDlg::InvoiceSerialDlg(Window* parent, int resourceId, const TLineItem& line,
                                   int16_t type)
    : InvoiceNSerialDlg(parent, resourceId, line, type, true) {}

// The delegated constructor has built everything before showDialog runs. A class derived through
// the protected constructor has to call showDialog itself.
InvoicePaidDlg::InvoicePaidDlg(Window* parent, int resourceId, const TInvoiceHeader& header)
    : InvoicePaidDlg(parent, resourceId, HELP_INVOICE_PAID,
                     amountsOf(header, header.depositApplied, header.cash, header.check,
                               header.charge, header.account)) {
    globalFunc->showDialog(this, 1);
}

// The total is fixed here from subtotal, taxes and shipping. The prepaid amount is not part of it
// and comes off only in the balance.
InvoicePaidDlg::InvoicePaidDlg(Window* parent, int resourceId, int16_t helpContext,
                               const Amounts& amounts)
    : kzFormDialog(parent, resourceId, helpContext),
      amounts_(amounts),
      total_(amounts.subtotal + amounts.taxes + amounts.shipping) {
    setStatic(ID_PAID_SUBTOTAL, money(amounts_.subtotal));
    setStatic(ID_PAID_TAXES, money(amounts_.taxes));
    setStatic(ID_PAID_SHIPPING, money(amounts_.shipping));
    setStatic(ID_PAID_TOTAL, money(total_));
    setStatic(ID_PAID_PREPAID, money(amounts_.prepaid));
    bindNumber(ID_PAID_CASH, amounts_.cash, price2Picture);
    bindNumber(ID_PAID_CHECK, amounts_.check, price2Picture);
    bindNumber(ID_PAID_CHARGE, amounts_.charge, price2Picture);
    bindNumber(ID_PAID_ACCOUNT, amounts_.account, price2Picture);
    bindText(ID_PAID_TERMS, amounts_.terms, textPicture(16));
    for (int id : {ID_PAID_CASH, ID_PAID_CHECK, ID_PAID_CHARGE, ID_PAID_ACCOUNT})
        onEditChange(id, [this] { showBalance(); });
    // Gives the first balance before anything is typed. It reads the controls, not amounts_, so it
    // has to follow the bindings.
    showBalance();
    setFocus(ID_PAID_CASH);
}

// The balance is not stored here: InvoiceFunc::settleBalance works it out from these tenders
// afterwards.
void InvoicePaidDlg::storeFields(TInvoiceHeader& header) const {
    header.cash = amounts_.cash;
    header.check = amounts_.check;
    header.charge = amounts_.charge;
    header.account = amounts_.account;
    setFieldFull(header.terms, amounts_.terms);
}

void InvoicePaidDlg::showBalance() {
    amounts_.cash = typed(*this, ID_PAID_CASH);
    amounts_.check = typed(*this, ID_PAID_CHECK);
    amounts_.charge = typed(*this, ID_PAID_CHARGE);
    amounts_.account = typed(*this, ID_PAID_ACCOUNT);
    const float tendered = amounts_.cash + amounts_.check + amounts_.charge + amounts_.account;
    // A total of 107.00 with 20.00 prepaid and 50.00 in cash leaves 37.00; a negative balance
    // means more was tendered than is due.
    setStatic(ID_PAID_BALANCE, money(total_ - tendered - amounts_.prepaid));
}

SelectInvoiceDlg::SelectInvoiceDlg(Window* parent, int resourceId,
                                   const std::vector<std::string>& lines)
    : kzFormDialog(parent, resourceId, HELP_SELECT_INVOICE) {
    Control& list = control(ID_SELECT_INVOICE_LIST);
    for (const std::string& line : lines) list.addLine(line);
    // An empty list has no first line to select.
    if (list.count() > 0) list.select(0);
    setFocus(ID_SELECT_INVOICE_LIST);
    onDoubleClick(ID_SELECT_INVOICE_LIST, [this] { okPressed(); });
    globalFunc->showDialog(this, 1);
    // Stays empty unless the dialog ended with OK, which a double click on a line also gives.
    if (result() == IdOk) chosen = control(ID_SELECT_INVOICE_LIST).text();
}

SummarySalesDlg::SummarySalesDlg(Window* parent, int resourceId, const std::string& text)
    : kzFormDialog(parent, resourceId, HELP_SUMMARY_SALES) {
    setStatic(ID_SUMMARY_SALES_TEXT, text);
    globalFunc->showDialog(this, 1);
}
