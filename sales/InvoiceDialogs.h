#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sales/DocumentDialogs.h"
#include "services/kzFormDialog.h"
#include "storage/TInvoice.h"

class InvoiceFunc;
class TLineItem;

// The invoice dialogs. Each runs in its constructor; the runner reads the result and the
// dialog's values afterwards.

// The invoice number prompt. Modes: 1 edit, 2 void, 3 select.
class InvoiceEntryDlg : public kzFormDialog {
  public:
    InvoiceEntryDlg(Window* parent, int resourceId, const std::string& initialText, int16_t mode);
    std::string text;
};

// The invoice information; storeFields copies the entries back into the header.
class InvoiceInfoDlg : public DocumentInfoDlg<TInvoiceHeader> {
  public:
    InvoiceInfoDlg(Window* parent, int resourceId, TInvoiceHeader& header);

  protected:
    InvoiceInfoDlg(Window* parent, int resourceId, TInvoiceHeader& header, bool gstForm);
};

// The same with GST exempt and GST rate.
class InvoiceInfoGSTDlg : public InvoiceInfoDlg {
  public:
    InvoiceInfoGSTDlg(Window* parent, int resourceId, TInvoiceHeader& header);
};

using AlternateInvoiceAddressDlg = DocumentAddressDlg<TInvoiceHeader>;

// The line dialog of an invoice, with its notes.
class InvoiceDlg : public DocumentLinesDlg {
  public:
    InvoiceDlg(Window* parent, int resourceId, InvoiceFunc& invoice,
               const std::vector<std::string>& lines);

  private:
    void onNotes();

    InvoiceFunc& invoice_;
};

// A line's quantity and price (InvoiceNSerialDlg) or its price alone, the quantity coming from
// its serial units (InvoiceSerialDlg). Document types: 1 invoice, 2 order, 6 service order.
class InvoiceNSerialDlg : public kzFormDialog {
  public:
    InvoiceNSerialDlg(Window* parent, int resourceId, const TLineItem& line, int16_t type);
    float quantity = 0;
    float price = 0;
    std::string text;

  protected:
    InvoiceNSerialDlg(Window* parent, int resourceId, const TLineItem& line, int16_t type,
                      bool serialized);
};

class InvoiceSerialDlg : public InvoiceNSerialDlg {
  public:
    InvoiceSerialDlg(Window* parent, int resourceId, const TLineItem& line, int16_t type);
};

// The payment: tenders and terms, with the balance still unallocated.
class InvoicePaidDlg : public kzFormDialog {
  public:
    // What the dialog shows and starts from; after OK the tenders and terms as entered.
    struct Amounts {
        float subtotal = 0, taxes = 0, shipping = 0, prepaid = 0;
        float cash = 0, check = 0, charge = 0, account = 0;
        std::string terms;
    };
    InvoicePaidDlg(Window* parent, int resourceId, const TInvoiceHeader& header);
    // The amounts of a header: its totals and terms with the prepaid amount and tenders given
    // (a header's own fields, which differ in name; packed, so passed by value).
    template <class Header>
    static Amounts amountsOf(const Header& h, float prepaid, float cash, float check, float charge,
                             float account) {
        return {.subtotal = h.subtotal,
                .taxes = h.tax + h.gst,
                .shipping = h.shipping,
                .prepaid = prepaid,
                .cash = cash,
                .check = check,
                .charge = charge,
                .account = account,
                .terms = std::string(fieldText(h.terms))};
    }
    // Cash, check, credit card, account and terms.
    void storeFields(TInvoiceHeader& header) const;
    // Stores the tenders typed and shows the balance.
    void showBalance();
    const Amounts& amounts() const { return amounts_; }

  protected:
    // Builds the dialog without running it.
    InvoicePaidDlg(Window* parent, int resourceId, int16_t helpContext, const Amounts& amounts);

  private:
    Amounts amounts_;
    float total_ = 0;
};

// A list of invoices or orders, sorted as text; chosen holds the line taken with OK.
class SelectInvoiceDlg : public kzFormDialog {
  public:
    SelectInvoiceDlg(Window* parent, int resourceId, const std::vector<std::string>& lines);
    std::string chosen;
};

// A one-line summary of a report.
class SummarySalesDlg : public kzFormDialog {
  public:
    SummarySalesDlg(Window* parent, int resourceId, const std::string& text);
};
