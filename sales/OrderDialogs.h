#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sales/DocumentDialogs.h"
#include "services/kzFormDialog.h"
#include "storage/TOrder.h"

class OrderFunc;

// The customer order dialogs. Each runs in its constructor; the caller reads the result and
// the dialog's values afterwards.

// The order number prompt. Modes: 1 edit, 2 void, 3 select.
class OrderEntryDlg : public kzFormDialog {
  public:
    OrderEntryDlg(Window* parent, int resourceId, std::string& text, int16_t mode);
};

// The order information; storeFields copies the entries back into the header. Ship To writes
// the alternate address into the header at once.
class OrderInfoDlg : public DocumentInfoDlg<TOrderHeader> {
  public:
    OrderInfoDlg(Window* parent, int resourceId, TOrderHeader& header);

  protected:
    OrderInfoDlg(Window* parent, int resourceId, TOrderHeader& header, bool gstForm);
};

// The same with GST exempt and GST rate.
class OrderInfoGSTDlg : public OrderInfoDlg {
  public:
    OrderInfoGSTDlg(Window* parent, int resourceId, TOrderHeader& header);
};

using AlternateOrderAddressDlg = DocumentAddressDlg<TOrderHeader>;

// The lines of an order: its buttons run the order's line operations.
class OrderDlg : public DocumentLinesDlg {
  public:
    OrderDlg(Window* parent, int resourceId, OrderFunc& order,
             const std::vector<std::string>& lines);
};

// The payment of a new order: tenders and terms, with the balance still open.
class OrderPaidDlg : public kzFormDialog {
  public:
    OrderPaidDlg(Window* parent, int resourceId, const TOrderHeader& header);
    // Cash, check, credit card, account and terms.
    void storeFields(TOrderHeader& header) const;
    void showBalance();

  private:
    float total_ = 0;
    float cash_ = 0, check_ = 0, charge_ = 0, account_ = 0;
    std::string terms_;
};
