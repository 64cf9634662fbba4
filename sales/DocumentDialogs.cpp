/*
 * Shows and edits a document's header fields, alternate address and lines in dialogs. The
 * information and address dialogs copy the header into members, bind these to controls and run
 * inside their constructors; the caller then checks result() and calls storeFields to copy the
 * entries back. The lines dialog is only set up by its constructor and must be run afterwards. It
 * works on the live document, taking the totals from it and adding the shipping typed.
 */
#include "sales/DocumentDialogs.h"

#include <cstdio>
#include <string_view>

#include "platform/Picture.h"
#include "sales/InvoiceFunc.h"
#include "sales/LineList.h"
#include "sales/SalesResources.h"
#include "services/GlobalFunc.h"
#include "storage/TextField.h"

namespace docdialogs {

std::string textPicture(std::size_t width) {
    return "X(" + std::to_string(width) + ")";
}

std::string money(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", double(value));
    return text;
}

// Parses the text now in the control rather than a bound member, so it can be used while the user
// is still typing.
float typed(Window& dialog, int id) {
    return float(Picture::parseNumber(dialog.control(id).text()));
}

}  // namespace docdialogs

using docdialogs::textPicture;

namespace {

// Indexed by the customer's pricingLevel, 0 to 4, so the order of the texts matters.
constexpr const char* kPricingLevels[] = {"Sale", "Discount 1", "Discount 2", "Discount 3", "List"};

}  // namespace

// Runs the dialog as its last step, so each binding and handler has to be set before showDialog,
// and result() is ready once the constructor returns. The edits go to the member copies, which
// leaves these header fields unchanged on Cancel.
template <class Header>
DocumentInfoDlg<Header>::DocumentInfoDlg(Window* parent, int resourceId, int16_t helpContext,
                                         Header& header, bool gstForm)
    : kzFormDialog(parent, resourceId, helpContext),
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
    // Compiled only for a header type that has a shipPartial field; for other types the block is
    // dropped and shipPartial_ stays 0.
    if constexpr (requires { header.shipPartial; }) {
        shipPartial_ = header.shipPartial;
        bindCheck(ID_ORDER_INFO_SHIP_PARTIAL, shipPartial_);
    }
    onClick(ID_INFO_SHIP_TO, [this] { onShipTo(); });
    setFocus(ID_INFO_SALESPERSON);
    globalFunc->showDialog(this, 1);
}

template <class Header>
void DocumentInfoDlg<Header>::onShipTo() {
    DocumentAddressDlg<Header> address(this, DLG_ALTERNATE_ADDRESS, header_);
    // Writes straight to the header, so an address accepted here stays even when the information
    // dialog is cancelled afterwards.
    if (address.result() == IdOk) address.storeFields(header_);
}

template <class Header>
void DocumentInfoDlg<Header>::storeFields(Header& header) const {
    putHeaderText<Header>(header.salesperson, salesperson_);
    putHeaderText<Header>(header.customerPo, customerPo_);
    putHeaderText<Header>(header.reference, reference_);
    header.taxExempt = taxExempt_;
    header.taxRate = taxRate_;
    putHeaderText<Header>(header.shipVia, shipVia_);
    // Without the GST form these two had no controls, so the header's values are left as they are.
    if (gstForm_) {
        header.noGst = noGst_;
        header.gstRate = gstRate_;
    }
    if constexpr (requires { header.shipPartial; }) header.shipPartial = shipPartial_;
}

namespace {

template <class Header>
struct AddressField {
    int id;
    std::string_view (*get)(const Header&);
    void (*set)(Header&, std::string_view);
    std::size_t width;
};

// Builds a table row from a member pointer. The lambdas capture nothing, which lets them convert
// to plain function pointers, and the width is the field's full array size: a char[30] field gives
// 30 and so the picture "X(30)".
template <class Header, auto Member>
constexpr AddressField<Header> addressField(int id) {
    return {id, [](const Header& h) { return fieldText(h.*Member); },
            [](Header& h, std::string_view text) { putHeaderText<Header>(h.*Member, text); },
            sizeof(Header{}.*Member)};
}

// Needs kTextCount complete rows, because a missing one would hold null function pointers that the
// loops below call. A row's index is also the index of its text in texts_.
template <class Header>
constexpr AddressField<Header> kAddress[DocumentAddressDlg<Header>::kTextCount] = {
    addressField<Header, &Header::altName>(ID_ALT_NAME),
    addressField<Header, &Header::altStreet1>(ID_ALT_STREET1),
    addressField<Header, &Header::altStreet2>(ID_ALT_STREET2),
    addressField<Header, &Header::altCity>(ID_ALT_CITY),
    addressField<Header, &Header::altState>(ID_ALT_STATE),
    addressField<Header, &Header::altZip>(ID_ALT_ZIP),
};

}  // namespace

template <class Header>
DocumentAddressDlg<Header>::DocumentAddressDlg(Window* parent, int resourceId, const Header& header)
    : kzFormDialog(parent, resourceId, HELP_ALTERNATE_ADDRESS) {
    for (int i = 0; i < kTextCount; ++i) {
        texts_[i] = std::string(kAddress<Header>[i].get(header));
        bindText(kAddress<Header>[i].id, texts_[i], textPicture(kAddress<Header>[i].width));
    }
    setFocus(ID_ALT_NAME);
    globalFunc->showDialog(this, 1);
}

template <class Header>
void DocumentAddressDlg<Header>::storeFields(Header& header) const {
    for (int i = 0; i < kTextCount; ++i) kAddress<Header>[i].set(header, trimmed(texts_[i]));
}

// The template bodies are in this file alone, so another header type needs its instantiation here
// and an extern declaration in the header.
template class DocumentInfoDlg<TInvoiceHeader>;
template class DocumentInfoDlg<TOrderHeader>;
template class DocumentAddressDlg<TInvoiceHeader>;
template class DocumentAddressDlg<TOrderHeader>;

// The customer must already be in the document's customer buffer, since the name and pricing level
// are read from it. The document and the noGst flag are kept by reference and must outlive the
// dialog.
DocumentLinesDlg::DocumentLinesDlg(Window* parent, int resourceId, int16_t helpContext,
                                   InvoiceFunc& document, float shipping, const uint8_t& noGst,
                                   const std::vector<std::string>& lines)
    : kzFormDialog(parent, resourceId, helpContext),
      document_(document),
      noGst_(noGst),
      shipping_(shipping) {
    const TCustomer& customer = document.customers().record();
    setStatic(ID_INVOICE_CUSTOMER, fieldText(customer.lastName));
    const int level = customer.pricingLevel;
    // A level outside 0 to 4 shows an empty text instead of reading past the table.
    setStatic(ID_INVOICE_LEVEL, level >= 0 && level <= 4 ? kPricingLevels[level] : "");
    Control& list = control(ID_INVOICE_LIST);
    for (const std::string& line : lines) list.addLine(line);
    if (list.count() > 0) {
        list.select(0);
    } else {
        // With no line to act on, only Insert stays usable.
        control(ID_INVOICE_EDIT).disable();
        control(ID_INVOICE_DELETE).disable();
    }
    bindNumber(ID_INVOICE_SHIPPING, shipping_, price2Picture);
    // Updates the totals on every change of the edit, without waiting for OK.
    onEditChange(ID_INVOICE_SHIPPING, [this] {
        shipping_ = docdialogs::typed(*this, ID_INVOICE_SHIPPING);
        showTotals();
    });
    bindLineListCommands(*this, ID_INVOICE_LIST, ID_INVOICE_INSERT, ID_INVOICE_EDIT,
                         ID_INVOICE_DELETE, [this](int id) { onLineButton(id); });
    onClick(ID_INVOICE_OK, [this] { okPressed(); });
    onClick(IdCancel, [this] { onCancel(); });
    showTotals();
    setFocus(ID_INVOICE_LIST);
}

// Adds shipping at display time and leaves the document's own total alone: a total of 110.00 with
// 5.50 typed shows 115.50. The flag decides only whether the GST figure is listed, not the sum.
void DocumentLinesDlg::showTotals() {
    const float total = document_.total + shipping_;
    char text[160];
    if (noGst_ != 0) {
        std::snprintf(text, sizeof text, "Sub Total: %.2f  Tax: %.2f  Total: %.2f",
                      double(document_.subtotal), double(document_.tax), double(total));
    } else {
        std::snprintf(text, sizeof text, "Sub Total: %.2f  Tax: %.2f  GST: %.2f  Total: %.2f",
                      double(document_.subtotal), double(document_.tax), double(document_.gst),
                      double(total));
    }
    setStatic(ID_INVOICE_TOTALS, text);
    std::snprintf(text, sizeof text, "Weight: %.2f", double(document_.weight));
    setStatic(ID_INVOICE_WEIGHT, text);
}

void DocumentLinesDlg::onLineButton(int id) {
    Control& list = control(ID_INVOICE_LIST);
    if (id != ID_INVOICE_INSERT && list.count() == 0) return;
    // The line operation gets the list and both buttons to work with; the totals are shown again
    // afterwards because it may have changed them.
    document_.lineButton(int16_t(id), list, control(ID_INVOICE_EDIT), control(ID_INVOICE_DELETE),
                         *this);
    showTotals();
}

void DocumentLinesDlg::onCancel() {
    // An empty list closes without a question; otherwise any answer but 1 keeps the dialog open.
    if (control(ID_INVOICE_LIST).count() > 0 && globalFunc->confirmCancel(this) != 1) return;
    done(IdCancel);
}
