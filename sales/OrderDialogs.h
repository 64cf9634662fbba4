#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
class OrderInfoDlg : public kzFormDialog {
  public:
    OrderInfoDlg(Window* parent, int resourceId, TOrderHeader& header);
    void storeFields(TOrderHeader& header) const;

  protected:
    OrderInfoDlg(Window* parent, int resourceId, TOrderHeader& header, bool gstForm);

  private:
    void shipTo();

    TOrderHeader& header_;
    bool gstForm_;
    std::string salesperson_, customerPo_, reference_, shipVia_;
    uint8_t taxExempt_ = 0, noGst_ = 0, shipPartial_ = 0;
    float taxRate_ = 0, gstRate_ = 0;
};

// The same with GST exempt and GST rate.
class OrderInfoGSTDlg : public OrderInfoDlg {
  public:
    OrderInfoGSTDlg(Window* parent, int resourceId, TOrderHeader& header);
};

// The alternate ship-to address; storeFields copies the six texts, trimmed, into the header.
class AlternateOrderAddressDlg : public kzFormDialog {
  public:
    static constexpr int kTextCount = 6;
    AlternateOrderAddressDlg(Window* parent, int resourceId, const TOrderHeader& header);
    void storeFields(TOrderHeader& header) const;

  private:
    std::string texts_[kTextCount];
};

// The lines of an order: its buttons run the order's line operations.
class OrderDlg : public kzFormDialog {
  public:
    OrderDlg(Window* parent, int resourceId, OrderFunc& order,
             const std::vector<std::string>& lines);
    float shipping() const { return shipping_; }
    // The totals and weight lines from the order's last totals and the shipping typed.
    void showTotals();

  private:
    void lineCommand(int id);
    void cancelPressed();

    OrderFunc& order_;
    float shipping_ = 0;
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
