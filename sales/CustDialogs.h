#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "services/kzFormDialog.h"
#include "storage/TCustomer.h"

class CustFunc;

// The customer form over a caller's record. It runs in its constructor; after OK the caller
// takes the entries with storeFields. Notes accepted through the Notes button go into the
// record at once, however the form ends.
class CustDlg : public kzFormDialog {
  public:
    static constexpr int kTextCount = 19;  // edits 101-119

    CustDlg(Window* parent, int resourceId, TCustomer& customer);
    // Copies the entries into the record: texts trimmed except the phone and the fax (each cut
    // to its field), the flags, the discount, the pricing level, and with "Mailing = Shipping"
    // the shipping address into the mailing one.
    void storeFields(TCustomer& customer) const;

  protected:
    bool okCheck() override;

  private:
    void onNotes();

    TCustomer& customer_;
    std::array<std::string, kTextCount> texts_;
    int16_t badCheck_ = 0, noDelete_ = 0, taxExempt_ = 0, mailingIsShipping_ = 0;
    float discountPercent_ = 0.0f;
    int pricingLevel_ = 0;
};

// The one-line customer prompt; the text is stored on OK. Prompt modes: 0 "New Customer:",
// 1 "Customer to Edit:", 2 "Customer to Delete:", 3 "Source Customer:", 4 "Target Customer:",
// 5 "Customer to Select:".
class CustNameEntryDlg : public kzFormDialog {
  public:
    CustNameEntryDlg(Window* parent, int resourceId, std::string& text, int16_t promptMode);
};

// The lookup's pick list. New (only with allowNew) runs the new-customer command of cust with
// the proposed name; a customer made there is chosen at once.
class SelectCustDlg : public kzFormDialog {
  public:
    SelectCustDlg(Window* parent, int resourceId, const std::vector<std::string>& lines,
                  uint8_t allowNew, const std::string& proposedName, CustFunc& cust);
    // The number after the "|" of the line chosen with OK; -1 for none.
    int32_t selectedNumber() const;

  private:
    bool onNew();

    std::string chosen_;
    uint8_t allowNew_;
    std::string proposedName_;
    CustFunc& cust_;
};

// A read-only or choose-one list of lines, sorted by their text, first line selected.
// The undelete list (1056) and the purchase histories (1059, 1107).
class SelectDeletedCustDlg : public kzFormDialog {
  public:
    SelectDeletedCustDlg(Window* parent, int resourceId, const std::vector<std::string>& lines);
    std::string chosen;
};

class PurchaseHistoryDlg : public kzFormDialog {
  public:
    PurchaseHistoryDlg(Window* parent, int resourceId, const std::vector<std::string>& lines);
};
