#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "services/kzFormDialog.h"
#include "storage/TARTransaction.h"
#include "storage/TCustomer.h"

class ARFunc;
namespace arpayments {
class ARWorkList;
}

// The dialogs of payments and adjustments. Each runs in its constructor; the caller reads
// the fields it bound after OK.

// How the account is chosen: ID_MATCH_BY_CUSTOMER (preselected) or ID_MATCH_BY_INVOICE.
class AccountMatchingDlg : public kzFormDialog {
  public:
    AccountMatchingDlg(Window* parent, int16_t& choice);
};

// The money received and the day it came in ("MM/DD/YYYY", a real day).
class ARPaidDlg : public kzFormDialog {
  public:
    ARPaidDlg(Window* parent, std::string& received, float& cash, float& check, float& charge);

  protected:
    bool okCheck() override;
};

// The customer's transactions to apply to, one line each. Apply (90, the default button, or
// a double click) opens the application dialog of the selected line; OK (94) ends the
// selection with IdOk.
class PaymentProcessingDlg : public kzFormDialog {
  public:
    PaymentProcessingDlg(Window* parent, ARFunc& ar, arpayments::ARWorkList& list,
                         const std::vector<std::string>& lines, const std::string& lastName,
                         float amountPaid);
    void command(int id);
    // "Amount Paid: %.2f   Applied: %.2f   Remaining: %.2f".
    void showAmounts();

  protected:
    PaymentProcessingDlg(Window* parent, int resourceId, int16_t helpContext, ARFunc& ar,
                         arpayments::ARWorkList& list, const std::vector<std::string>& lines,
                         const std::string& lastName, int16_t mode, float amountPaid);

  private:
    ARFunc& ar_;
    arpayments::ARWorkList& list_;
    int16_t mode_;
    float amountPaid_;
};

// The same for credits and write-offs, without the amounts line.
class AdjustmentProcessingDlg : public PaymentProcessingDlg {
  public:
    AdjustmentProcessingDlg(Window* parent, ARFunc& ar, arpayments::ARWorkList& list,
                            const std::vector<std::string>& lines, const std::string& lastName);
};

// What to apply to one transaction: the payment and the discount (edits 108 and 109), shown
// against the transaction's date, age, terms, discount and balance.
class ARApplicationDlg : public kzFormDialog {
  public:
    ARApplicationDlg(Window* parent, const TARTransaction& copy, float& payment, float& discount);
    // Shows the new balance of the two edits as they stand.
    void amountsChanged();

  protected:
    ARApplicationDlg(Window* parent, int resourceId, int16_t helpContext,
                     const TARTransaction& copy, float& first, float& second);

  private:
    float current_;
};

// The credit and the write-off given on one transaction.
class ARAdjustmentDlg : public ARApplicationDlg {
  public:
    ARAdjustmentDlg(Window* parent, const TARTransaction& copy, float& credit, float& writeoff);
};

// The balance inquiry's answer: the customer's name and number and the balance given, with
// OK alone.
class CustomerBalanceDlg : public kzFormDialog {
  public:
    CustomerBalanceDlg(Window* parent, const TCustomer& customer, float balance);
};
