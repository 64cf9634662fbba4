#pragma once

#include <string>
#include <vector>

#include "services/kzFormDialog.h"
#include "storage/Collections.h"
#include "storage/TOrder.h"

class OrderFunc;
class TLineItem;

// Copies of the open orders' headers, each carrying its ship status letter, in the order of
// the scan.
class OrderInfoCollection final : public OInfoDCollection<TOrderHeader> {
  public:
    OrderInfoCollection() : OInfoDCollection(25, 25, 0, 1, 0, 1) {}
    int16_t compare(const TOrderHeader* key, const TOrderHeader* element) const override;
};

// The open orders to ship, sorted as text; chosen holds the line taken with OK.
class SelectOrderDlg : public kzFormDialog {
  public:
    SelectOrderDlg(Window* parent, int resourceId, const std::vector<std::string>& lines);
    std::string chosen;
};

// The lines of the order being shipped: its buttons run the order's shipping operations.
class OrderShippingDlg : public kzFormDialog {
  public:
    OrderShippingDlg(Window* parent, int resourceId, OrderFunc& order,
                     const std::vector<std::string>& lines);

  private:
    void command(int id);

    OrderFunc& order_;
};

// What to ship now of a line and at what price; a shipped total below 0 is refused.
class OrderShippingNSerialDlg : public kzFormDialog {
  public:
    OrderShippingNSerialDlg(Window* parent, int resourceId, const TLineItem& line);
    float quantity = 0;
    float price = 0;
    std::string text;

  protected:
    OrderShippingNSerialDlg(Window* parent, int resourceId, const TLineItem& line, bool serialized);
    bool okCheck() override;

  private:
    float shippedBefore_ = 0;
    bool serialized_ = false;
};

// A serialized line: the price only; the units are chosen after it.
class OrderShippingSerialDlg : public OrderShippingNSerialDlg {
  public:
    OrderShippingSerialDlg(Window* parent, int resourceId, const TLineItem& line);
};
