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

constexpr const char* kPricingLevels[] = {"Sale", "Discount 1", "Discount 2", "Discount 3", "List"};

std::string textPicture(std::size_t width) {
    return "X(" + std::to_string(width) + ")";
}

std::string money(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", double(value));
    return text;
}

// A price with the configured number of decimals.
std::string price(float value) {
    const int decimals = configRecord != nullptr && configRecord->pricePrecision >= 2 &&
                                 configRecord->pricePrecision <= 4
                             ? configRecord->pricePrecision
                             : 2;
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, double(value));
    return text;
}

// The value an edit shows now, as OK would store it.
float typed(Window& dialog, int id) {
    return float(Picture::parseNumber(dialog.control(id).text()));
}

}  // namespace

// ---- InvoiceEntryDlg

InvoiceEntryDlg::InvoiceEntryDlg(Window* parent, int resourceId, const std::string& initialText,
                                 int16_t mode)
    : kzFormDialog(parent, resourceId, HELP_INVOICE_ENTRY), text(initialText) {
    if (mode >= 1 && mode <= int16_t(std::size(kEntryPrompts)))
        setStatic(ID_INVOICE_ENTRY_PROMPT, kEntryPrompts[mode - 1]);
    bindText(ID_INVOICE_ENTRY_TEXT, text);
    setFocus(ID_INVOICE_ENTRY_TEXT);
    globalFunc->showDialog(this, 1);
}

// ---- InvoiceInfoDlg, InvoiceInfoGSTDlg

InvoiceInfoDlg::InvoiceInfoDlg(Window* parent, int resourceId, TInvoiceHeader& header)
    : InvoiceInfoDlg(parent, resourceId, header, false) {}

InvoiceInfoDlg::InvoiceInfoDlg(Window* parent, int resourceId, TInvoiceHeader& header, bool gstForm)
    : kzFormDialog(parent, resourceId, HELP_INVOICE_INFO),
      header_(header),
      gstForm_(gstForm),
      salesperson_(fieldText(header.salesperson)),
      customerPo_(fieldText(header.customerPo)),
      reference_(fieldText(header.reference)),
      shipVia_(fieldText(header.shipVia)),
      taxExempt_(header.taxExempt),
      noGst_(header.noGst),
      taxRate_(header.taxRate),
      gstRate_(header.gstRate) {
    const std::string text16 = textPicture(16);
    bindText(ID_INFO_SALESPERSON, salesperson_, text16);
    bindText(ID_INFO_CUSTOMER_PO, customerPo_, text16);
    bindText(ID_INFO_REFERENCE, reference_, text16);
    bindCheck(ID_INFO_TAX_EXEMPT, taxExempt_);
    bindNumber(ID_INFO_TAX_RATE, taxRate_, price3Picture);
    if (gstForm_) {
        bindCheck(ID_INFO_GST_EXEMPT, noGst_);
        bindNumber(ID_INFO_GST_RATE, gstRate_, price3Picture);
    }
    bindText(ID_INFO_SHIP_VIA, shipVia_, text16);
    onClick(ID_INFO_SHIP_TO, [this] { onShipTo(); });
    setFocus(ID_INFO_SALESPERSON);
    globalFunc->showDialog(this, 1);
}

void InvoiceInfoDlg::onShipTo() {
    AlternateInvoiceAddressDlg address(this, DLG_ALTERNATE_ADDRESS, header_);
    if (address.result() == IdOk) address.storeFields(header_);
}

void InvoiceInfoDlg::storeFields(TInvoiceHeader& header) const {
    setFieldFull(header.salesperson, salesperson_);
    setFieldFull(header.customerPo, customerPo_);
    setFieldFull(header.reference, reference_);
    header.taxExempt = taxExempt_;
    header.taxRate = taxRate_;
    setFieldFull(header.shipVia, shipVia_);
    if (gstForm_) {
        header.noGst = noGst_;
        header.gstRate = gstRate_;
    }
}

InvoiceInfoGSTDlg::InvoiceInfoGSTDlg(Window* parent, int resourceId, TInvoiceHeader& header)
    : InvoiceInfoDlg(parent, resourceId, header, true) {}

// ---- AlternateInvoiceAddressDlg

namespace {

struct AddressField {
    int id;
    std::string_view (*get)(const TInvoiceHeader&);
    void (*set)(TInvoiceHeader&, std::string_view);
    std::size_t width;
};

template <auto Member>
constexpr AddressField addressField(int id) {
    return {id, [](const TInvoiceHeader& h) { return fieldText(h.*Member); },
            [](TInvoiceHeader& h, std::string_view text) { setFieldFull(h.*Member, text); },
            sizeof(TInvoiceHeader{}.*Member)};
}

constexpr AddressField kAddress[AlternateInvoiceAddressDlg::kTextCount] = {
    addressField<&TInvoiceHeader::altName>(ID_ALT_NAME),
    addressField<&TInvoiceHeader::altStreet1>(ID_ALT_STREET1),
    addressField<&TInvoiceHeader::altStreet2>(ID_ALT_STREET2),
    addressField<&TInvoiceHeader::altCity>(ID_ALT_CITY),
    addressField<&TInvoiceHeader::altState>(ID_ALT_STATE),
    addressField<&TInvoiceHeader::altZip>(ID_ALT_ZIP),
};

}  // namespace

AlternateInvoiceAddressDlg::AlternateInvoiceAddressDlg(Window* parent, int resourceId,
                                                       const TInvoiceHeader& header)
    : kzFormDialog(parent, resourceId, HELP_ALTERNATE_ADDRESS) {
    for (int i = 0; i < kTextCount; ++i) {
        texts_[i] = std::string(kAddress[i].get(header));
        bindText(kAddress[i].id, texts_[i], textPicture(kAddress[i].width));
    }
    setFocus(ID_ALT_NAME);
    globalFunc->showDialog(this, 1);
}

void AlternateInvoiceAddressDlg::storeFields(TInvoiceHeader& header) const {
    for (int i = 0; i < kTextCount; ++i) {
        kAddress[i].set(header, trimmed(texts_[i]));
    }
}

// ---- InvoiceDlg

InvoiceDlg::InvoiceDlg(Window* parent, int resourceId, InvoiceFunc& invoice,
                       const std::vector<std::string>& lines)
    : kzFormDialog(parent, resourceId, HELP_INVOICE),
      invoice_(invoice),
      shipping_(invoice.header().shipping) {
    const TCustomer& customer = invoice.customers().record();
    setStatic(ID_INVOICE_CUSTOMER, fieldText(customer.lastName));
    const int level = customer.pricingLevel;
    setStatic(ID_INVOICE_LEVEL, level >= 0 && level <= 4 ? kPricingLevels[level] : "");
    Control& list = control(ID_INVOICE_LIST);
    for (const std::string& line : lines) list.addLine(line);
    if (list.count() > 0) {
        list.select(0);
    } else {
        control(ID_INVOICE_EDIT).disable();
        control(ID_INVOICE_DELETE).disable();
    }
    bindNumber(ID_INVOICE_SHIPPING, shipping_, price2Picture);
    onEditChange(ID_INVOICE_SHIPPING, [this] {
        shipping_ = typed(*this, ID_INVOICE_SHIPPING);
        showTotals();
    });
    bindLineListCommands(*this, ID_INVOICE_LIST, ID_INVOICE_INSERT, ID_INVOICE_EDIT,
                         ID_INVOICE_DELETE, [this](int id) { onLineButton(id); });
    onClick(ID_INVOICE_NOTES, [this] { onNotes(); });
    onClick(ID_INVOICE_OK, [this] { okPressed(); });
    onClick(IdCancel, [this] { onCancel(); });
    showTotals();
    setFocus(ID_INVOICE_LIST);
    globalFunc->showDialog(this, 1);
}

void InvoiceDlg::showTotals() {
    const float total = invoice_.total + shipping_;
    char text[160];
    if (invoice_.header().noGst != 0) {
        std::snprintf(text, sizeof text, "Sub Total: %.2f  Tax: %.2f  Total: %.2f",
                      double(invoice_.subtotal), double(invoice_.tax), double(total));
    } else {
        std::snprintf(text, sizeof text, "Sub Total: %.2f  Tax: %.2f  GST: %.2f  Total: %.2f",
                      double(invoice_.subtotal), double(invoice_.tax), double(invoice_.gst),
                      double(total));
    }
    setStatic(ID_INVOICE_TOTALS, text);
    std::snprintf(text, sizeof text, "Weight: %.2f", double(invoice_.weight));
    setStatic(ID_INVOICE_WEIGHT, text);
}

void InvoiceDlg::onLineButton(int id) {
    Control& list = control(ID_INVOICE_LIST);
    if (id != ID_INVOICE_INSERT && list.count() == 0) return;
    invoice_.lineButton(int16_t(id), list, control(ID_INVOICE_EDIT), control(ID_INVOICE_DELETE),
                        *this);
    showTotals();
}

void InvoiceDlg::onNotes() {
    TInvoiceHeader& header = invoice_.header();
    const std::string notes(fieldText(header.notes));
    NotesDlg dialog(this, DLG_NOTES, "Invoice Notes:", notes.c_str());
    if (dialog.result() == IdOk) setFieldText(header.notes, dialog.notes);
    showTotals();
    setFocus(ID_INVOICE_LIST);
}

void InvoiceDlg::onCancel() {
    if (control(ID_INVOICE_LIST).count() > 0 && globalFunc->confirmCancel(this) != 1) return;
    done(IdCancel);
}

// ---- InvoiceNSerialDlg, InvoiceSerialDlg

InvoiceNSerialDlg::InvoiceNSerialDlg(Window* parent, int resourceId, const TLineItem& line,
                                     int16_t type)
    : InvoiceNSerialDlg(parent, resourceId, line, type, false) {}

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
    for (int i = 0; i < 5; ++i) setStatic(ID_ITEM_LIST + i, ::price(line.prices[i]));
    setStatic(ID_ITEM_AVAILABLE, money(line.available));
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

// ---- InvoicePaidDlg

namespace {

InvoicePaidDlg::Amounts invoiceAmounts(const TInvoiceHeader& h) {
    return {.subtotal = h.subtotal,
            .taxes = h.tax + h.gst,
            .shipping = h.shipping,
            .prepaid = h.depositApplied,
            .cash = h.cash,
            .check = h.check,
            .charge = h.charge,
            .account = h.account,
            .terms = std::string(fieldText(h.terms))};
}

}  // namespace

InvoicePaidDlg::InvoicePaidDlg(Window* parent, int resourceId, const TInvoiceHeader& header)
    : InvoicePaidDlg(parent, resourceId, HELP_INVOICE_PAID, invoiceAmounts(header)) {
    globalFunc->showDialog(this, 1);
}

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
    showBalance();
    setFocus(ID_PAID_CASH);
}

void InvoicePaidDlg::showBalance() {
    amounts_.cash = typed(*this, ID_PAID_CASH);
    amounts_.check = typed(*this, ID_PAID_CHECK);
    amounts_.charge = typed(*this, ID_PAID_CHARGE);
    amounts_.account = typed(*this, ID_PAID_ACCOUNT);
    const float tendered = amounts_.cash + amounts_.check + amounts_.charge + amounts_.account;
    setStatic(ID_PAID_BALANCE, money(total_ - tendered - amounts_.prepaid));
}

void InvoicePaidDlg::storeFields(TInvoiceHeader& header) const {
    header.cash = amounts_.cash;
    header.check = amounts_.check;
    header.charge = amounts_.charge;
    header.account = amounts_.account;
    setFieldFull(header.terms, amounts_.terms);
}

// ---- SelectInvoiceDlg, SummarySalesDlg

SelectInvoiceDlg::SelectInvoiceDlg(Window* parent, int resourceId,
                                   const std::vector<std::string>& lines)
    : kzFormDialog(parent, resourceId, HELP_SELECT_INVOICE) {
    Control& list = control(ID_SELECT_INVOICE_LIST);
    for (const std::string& line : lines) list.addLine(line);
    if (list.count() > 0) list.select(0);
    setFocus(ID_SELECT_INVOICE_LIST);
    onDoubleClick(ID_SELECT_INVOICE_LIST, [this] { okPressed(); });
    globalFunc->showDialog(this, 1);
    if (result() == IdOk) chosen = control(ID_SELECT_INVOICE_LIST).text();
}

SummarySalesDlg::SummarySalesDlg(Window* parent, int resourceId, const std::string& text)
    : kzFormDialog(parent, resourceId, HELP_SUMMARY_SALES) {
    setStatic(ID_SUMMARY_SALES_TEXT, text);
    globalFunc->showDialog(this, 1);
}
