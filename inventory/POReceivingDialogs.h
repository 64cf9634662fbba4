#pragma once

#include <string>

#include "services/kzFormDialog.h"
#include "storage/Collections.h"

class POFunc;
class TLineItem;

// The dialogs of purchase-order receiving. Each is built, run with exec() and read by POFunc.

// PO Item Receiving for a line that is not serialized: OK stores the quantity and the cost.
class POReceiveNSerialDlg : public kzFormDialog {
  public:
    POReceiveNSerialDlg(Window* parent, const TLineItem& line, float& quantity, float& cost);
};

// PO Serialized Receiving: OK stores the cost; the units are entered afterwards.
class POReceiveSerialDlg : public kzFormDialog {
  public:
    POReceiveSerialDlg(Window* parent, const TLineItem& line, float& cost);
};

// Purchase Order Receiving (direct false) or Direct Receiving (direct true) over the lines;
// the line actions act at once and OK posts.
class POReceivingDlg : public kzFormDialog {
  public:
    POReceivingDlg(Window* parent, POFunc& po, bool direct);

    // Shows the lines again with the one at select chosen.
    void refresh(int select);

  private:
    void afterAction(int select);
    int selected();

    POFunc& po_;
    bool direct_;
};

// The margin of a price level over the current cost and the price that keeps it at the new
// cost, as shown ("40.00%", "12.50").
struct PriceLevelText {
    std::string margin;
    std::string suggested;
};
PriceLevelText priceLevelText(float currentCost, float newCost, float price);

// Pricing Adjutment for one work-list copy: OK stores the five new prices into it.
class PricingAdjDlg : public kzFormDialog {
  public:
    PricingAdjDlg(Window* parent, TLineItem& copy);

  private:
    void showLevel(int level);
    void acceptSuggested();

    TLineItem& copy_;
    float prices_[5];
};

// Price Modification over the work list; 90 or a double click edits the selected copy.
class PricingDlg : public kzFormDialog {
  public:
    PricingDlg(Window* parent, LIDCollection& work);

  private:
    void onEdit();
    std::string showLine(const TLineItem& copy) const;
    void refresh(int select);

    LIDCollection& work_;
};
