// New Invoice and the line editing of the invoice dialog.
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "inventory/CodeDialogs.h"
#include "platform/Control.h"
#include "platform/MessageBox.h"
#include "sales/InvoiceDialogs.h"
#include "sales/InvoiceFunc.h"
#include "sales/LineList.h"
#include "sales/SalesResources.h"
#include "services/GlobalFunc.h"
#include "services/zAbstractPrinterDisplay.h"
#include "storage/FileServices.h"
#include "storage/TConfig.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"

// Runs a new invoice from customer to printout. A Cancel at the customer, the information, the
// lines or the payment ends it before the save; a save that fails is reported and nothing is
// printed.
void InvoiceFunc::createInvoice() {
    if (customers().selectCustomer(1) != 1) return;
    const TCustomer& customer = customers().record();
    // The warning does not stop the sale.
    if (customer.badCheck != 0) CustFunc::badCheckWarning(owner());

    clearHeader();
    startHeader(header(), customer);
    if (enterInvoiceInfo() != 1) return;

    if (enterLinesAndPayment() != 1) return;
    // Has to stand between payment and save: it needs the tenders, and the balance and any reduced
    // cash it sets must be in the header that is saved.
    settleBalance();
    if (saveNewInvoice(kInvoiceMode) != 1) {
        reportNotSaved();
        return;
    }
    printOnPrinter();
}

int16_t InvoiceFunc::enterLinesAndPayment() {
    TInvoiceHeader& h = header();
    // Brings the totals up to date before the dialog opens on the lines already in the collection.
    computeTotals(h.taxExempt, h.taxRate, h.noGst, h.gstRate, h.taxOnGst, 0, &lines());
    std::vector<std::string> texts;
    for (uint16_t n = 0; n < lines().count(); ++n) {
        std::string text;
        formatLine(**lines().at(n), text);
        texts.push_back(text);
    }
    {
        // The block ends this dialog before the payment dialog opens. Its shipping is copied
        // first, because the payment takes its total from the header.
        InvoiceDlg dialog(owner(), DLG_INVOICE, *this, texts);
        if (dialog.result() != IdOk) return -1;
        h.shipping = dialog.shipping();
    }
    // The members hold the totals lineButton last computed; they too must reach the header before
    // InvoicePaidDlg reads it.
    h.subtotal = subtotal;
    h.tax = tax;
    h.gst = gst;
    InvoicePaidDlg payment(owner(), DLG_INVOICE_PAID, h);
    if (payment.result() != IdOk) return -1;
    payment.storeFields(h);
    return 1;
}

int16_t InvoiceFunc::enterInvoiceInfo() {
    return enterDocumentInfo<InvoiceInfoDlg, InvoiceInfoGSTDlg>(owner(), header(), DLG_INVOICE_INFO,
                                                                DLG_INVOICE_INFO_GST);
}

// With 100.00 due and 120.00 in cash the balance is -20.00. Yes brings the cash down to 100.00 and
// the balance to 0; No keeps the cash and stores -20.00 as the balance.
void InvoiceFunc::settleBalance() {
    TInvoiceHeader& h = header();
    float balance = owingBalance();
    if (balance < 0.0f && confirmChangeReturned(balance) == 1) {
        h.cash += balance;
        balance = 0.0f;
    }
    h.balance = balance;
}

// The account tender is not subtracted, since that part is still owed: 107.00 with 50.00 in cash
// and 57.00 on account gives 57.00.
float InvoiceFunc::owingBalance(float deduction) const {
    const TInvoiceHeader& h = headerFile_.record();
    float balance = h.tax + h.gst + h.shipping + h.subtotal - h.cash - h.check - h.charge;
    balance -= deduction;
    // Paying the total shown must leave nothing, not float noise offered as change.
    FileServices::roundMoney(balance);
    // Negative zero also equals 0, so this drops its sign, which would otherwise print as -0.00.
    if (balance == 0.0f) balance = 0.0f;
    return balance;
}

int16_t InvoiceFunc::confirmChangeReturned(float balance) {
    char text[96];
    std::snprintf(text, sizeof text, "Treat balance of %.2f as change returned?", double(balance));
    return MessageBox::show(owner(), text, "Confirmation", MsgIcon::Question, MsgButtons::YesNo) ==
                   IdYes
               ? 1
               : -1;
}

// Insert works without a selection. Delete and edit need one and do nothing without it, though the
// buttons, totals and focus are still refreshed.
void InvoiceFunc::lineButton(int16_t id, Control& list, Control& editButton, Control& deleteButton,
                             Window& dialog) {
    const int selected = list.selectedIndex();
    if (id == ID_INVOICE_INSERT)
        insertLine(list);
    else if (selected >= 0 && id == ID_INVOICE_DELETE)
        toggleLineRemoved(selected, list);
    else if (selected >= 0)
        editSelectedLine(selected, list);
    const bool any = lines().count() > 0;
    editButton.enable(any);
    deleteButton.enable(any);
    // A virtual call, so a derived document can put in its own totals.
    computeLineTotals();
    dialog.setFocus(list.id());
}

void InvoiceFunc::computeLineTotals() {
    const TInvoiceHeader& h = header();
    computeTotals(h.taxExempt, h.taxRate, h.noGst, h.gstRate, h.taxOnGst, 0, &lines());
}

// The levels do not match the positions in prices: levels 1 to 3 read prices[2] to prices[4],
// level 4 reads prices[0] and any other level prices[1].
float InvoiceFunc::levelPrice(const TLineItem& line, int16_t pricingLevel) {
    switch (pricingLevel) {
        case 1:
        case 2:
        case 3:
            return line.prices[pricingLevel + 1];
        case 4:
            return line.prices[0];
        default:
            return line.prices[1];
    }
}

// During a return the item buffer must already hold the original invoice's item, which
// isOnOriginalInvoice loads. For a sale, a level price of 80.00 with a 15 percent discount gives
// 68.00.
float InvoiceFunc::startingUnitPrice(const TLineItem& line) {
    if (returnMode != 0) return item().unitPrice;
    const TCustomer& customer = customers().record();
    const float price = levelPrice(line, customer.pricingLevel);
    return price - price * (customer.discountPercent / 100.0f);
}

int16_t InvoiceFunc::insertLine(Control& list) {
    std::unique_ptr<TLineItem> line(new TLineItem);
    if (!line || selectCode(*line) != 1) return -1;
    // A return takes back only what its original invoice sold; the item found gives the price.
    if (returnMode != 0 && isOnOriginalInvoice(*line) != 1) return reportNotOnOriginal();
    line->now = 0;
    line->price = startingUnitPrice(*line);
    // The collection must exist before editLine runs, which takes the serial path only when it
    // finds one.
    if (line->serialized != 0) line->serials = std::make_unique<SortedSerialItems>(50, 50);
    // Ownership of the line passes on here, so the edit works on the reference it is handed and
    // not on the local pointer.
    return addListLine(owner(), lines(), std::move(line), list, lineFormat(),
                       [this, &list](TLineItem& added) { return editLine(owner(), added, list); });
}

// The quantity is edited without its sign, which is put back at the end: a line at -3 shows 3, and
// an entry of 2 stores -2. Cancel restores the held quantity and leaves price and text alone.
int16_t InvoiceFunc::editLine(Window* owner, TLineItem& line, Control& list) {
    const float held = line.now;
    const bool heldNegative = held < 0.0f;
    line.now = std::fabs(held);
    // Null when the line has no serial collection; such a line gets the quantity dialog even if it
    // is marked serialized.
    auto* units = dynamic_cast<SortedSerialItems*>(line.serials.get());
    if (line.serialized != 0 && units != nullptr) {
        InvoiceSerialDlg dialog(owner, DLG_INVOICE_SERIAL_ITEM, line, kPrintInvoice);
        if (dialog.result() != IdOk) {
            line.now = held;
            return -1;
        }
        line.price = dialog.price;
        serialProcessing(owner, fieldText(line.code), *units, returnMode != 0 ? 3 : 2);
        // Counted only after serialProcessing, since the units open at that point make up the
        // quantity.
        line.now = countOpenSerials(*units);
        setFieldFull(line.text, dialog.text);
    } else {
        InvoiceNSerialDlg dialog(owner, DLG_INVOICE_ITEM, line, kPrintInvoice);
        if (dialog.result() != IdOk) {
            line.now = held;
            return -1;
        }
        line.price = dialog.price;
        line.now = dialog.quantity;
        setFieldFull(line.text, dialog.text);
    }
    // The dialog shows the quantity without its sign: a returned line stays a return.
    if (returnMode != 0 || heldNegative) line.now = -line.now;
    const int selected = list.selectedIndex();
    // A line being inserted may have no selected entry to redraw.
    if (selected >= 0) redrawListLine(list, selected, line, formatLine);
    // Only a warning: the edit stands and 1 is returned.
    if (line.price < line.cost) warnBelowCost(owner);
    return 1;
}

int16_t InvoiceFunc::editSelectedLine(int index, Control& list) {
    // Checked before the cast to uint16_t, which would turn -1 into 65535.
    if (index < 0 || index >= lines().count()) return -1;
    TLineItem& line = **lines().at(uint16_t(index));
    if (editLine(owner(), line, list) != 1) return -1;
    // editLine above redraws with the invoice's formatLine; this draws the entry again with
    // lineFormat(), which a derived document may override.
    redrawListLine(list, index, line, lineFormat());
    return 1;
}

int16_t InvoiceFunc::toggleLineRemoved(int index, Control& list) {
    // The :: reaches the shared list function; without it the name would mean this method.
    return ::toggleLineRemoved(owner(), lines(), index, list, lineFormat());
}

void InvoiceFunc::formatLine(const TLineItem& line, std::string& text) {
    // An invoice lists the quantity in now, negative on a returned line.
    formatDocumentLine(line, line.now, text);
}

void InvoiceFunc::insertListLine(Control& list, int index, const TLineItem& line) {
    ::insertListLine(list, index, line, formatLine);
}

void InvoiceFunc::warnBelowCost(Window* owner) {
    MessageBox::show(owner, "The item just processed is being sold below cost.", "Warning",
                     MsgIcon::Information, MsgButtons::Ok);
}
