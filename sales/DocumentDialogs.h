#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "services/kzFormDialog.h"
#include "storage/TConfig.h"
#include "storage/TCustomer.h"
#include "storage/TInvoice.h"
#include "storage/TOrder.h"
#include "storage/TextField.h"

class InvoiceFunc;

// What the document dialogs show and read.
namespace docdialogs {
// "X(width)".
std::string textPicture(std::size_t width);
// Two decimals.
std::string money(float value);
// The value an edit shows now, as OK would store it.
float typed(Window& dialog, int id);
}  // namespace docdialogs

// The dialogs invoices and orders share, over the header they fill.

// An order keeps its texts terminated inside their fields; an invoice's may fill them.
template <class Header>
inline constexpr bool kTerminatedTexts = false;
template <>
inline constexpr bool kTerminatedTexts<TOrderHeader> = true;

template <class Header, std::size_t N>
void putHeaderText(char (&field)[N], std::string_view text) {
    if constexpr (kTerminatedTexts<Header>)
        setFieldText(field, text);
    else
        setFieldFull(field, text);
}

// A new document's header, cleared before, for the customer chosen: the rates and flags of the
// configuration and the customer, the configured carrier and the customer's salesperson.
template <class Header>
void startHeader(Header& h, const TCustomer& customer) {
    h.customerNumber = customer.number;
    h.taxRate = configRecord->localTaxRate;
    h.gstRate = configRecord->gstRate;
    h.taxExempt = customer.taxExempt;
    h.noGst = configRecord->gstApplies == 1 ? 0 : 1;
    h.gstInUse = configRecord->gstApplies;
    h.taxOnGst = configRecord->localTaxTaxesGst;
    putHeaderText<Header>(h.shipVia, fieldText(configRecord->shipVia));
    putHeaderText<Header>(h.salesperson, fieldText(customer.salesperson));
}

// The information of a document; storeFields copies the entries back into the header. Ship To
// writes the alternate address into the header at once. An order's adds Ship Partial.
template <class Header>
class DocumentInfoDlg : public kzFormDialog {
  public:
    void storeFields(Header& header) const;

  protected:
    DocumentInfoDlg(Window* parent, int resourceId, int16_t helpContext, Header& header,
                    bool gstForm);

  private:
    void onShipTo();

    Header& header_;
    bool gstForm_;
    std::string salesperson_, customerPo_, reference_, shipVia_;
    uint8_t taxExempt_ = 0, noGst_ = 0, shipPartial_ = 0;
    float taxRate_ = 0, gstRate_ = 0;
};

// The alternate ship-to address; storeFields copies the six texts, trimmed, into the header.
template <class Header>
class DocumentAddressDlg : public kzFormDialog {
  public:
    static constexpr int kTextCount = 6;
    DocumentAddressDlg(Window* parent, int resourceId, const Header& header);
    void storeFields(Header& header) const;

  private:
    std::string texts_[kTextCount];
};

// The information dialog on the header, its GST form while GST is in use: 1 after OK with the
// entries stored, -1 after Cancel.
template <class Dlg, class GstDlg, class Header>
int16_t enterDocumentInfo(Window* owner, Header& h, int resourceId, int gstResourceId) {
    std::unique_ptr<Dlg> dialog;
    if (h.gstInUse != 0)
        dialog = std::make_unique<GstDlg>(owner, gstResourceId, h);
    else
        dialog = std::make_unique<Dlg>(owner, resourceId, h);
    if (dialog->result() != IdOk) return -1;
    dialog->storeFields(h);
    return 1;
}

extern template class DocumentInfoDlg<TInvoiceHeader>;
extern template class DocumentInfoDlg<TOrderHeader>;
extern template class DocumentAddressDlg<TInvoiceHeader>;
extern template class DocumentAddressDlg<TOrderHeader>;

// The lines of a document with its shipping and totals: the buttons run the document's line
// operations (InvoiceFunc::lineButton, an order's through its own). Built without running it.
class DocumentLinesDlg : public kzFormDialog {
  public:
    float shipping() const { return shipping_; }
    // The totals and weight lines from the document's last totals and the shipping typed.
    void showTotals();

  protected:
    // noGst: the header's flag, read again at each showing.
    DocumentLinesDlg(Window* parent, int resourceId, int16_t helpContext, InvoiceFunc& document,
                     float shipping, const uint8_t& noGst, const std::vector<std::string>& lines);

  private:
    void onLineButton(int id);
    void onCancel();

    InvoiceFunc& document_;
    const uint8_t& noGst_;
    float shipping_ = 0;
};
