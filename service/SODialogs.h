#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sales/InvoiceDialogs.h"
#include "service/SORecords.h"
#include "services/kzFormDialog.h"
#include "storage/SOJobStructure.h"

class SOFunc;

// The service-order dialogs. Each runs in its constructor; the runner reads the result and the
// dialog's values afterwards.

// The header: date due, the unit, notes and the charges; storeFields copies them back.
class SOInfoDlg : public kzFormDialog {
  public:
    SOInfoDlg(Window* parent, const TSOHeader& header, const std::string& customerName);
    void storeFields(TSOHeader& header) const;

  protected:
    // The date due must name a day; the purchase date too once it is typed.
    bool okCheck() override;

  private:
    bool refuseDate(int id);

    std::string shownPurchaseDate_;
    std::string dateDue_, rep_, manufacturer_, model_, serial_, alternateId_, purchaseDate_, notes_;
    float labourRate_ = 0, pickup_ = 0, delivery_ = 0;
};

// The job list; its commands run the SO's job operations.
class SOMainDlg : public kzFormDialog {
  public:
    SOMainDlg(Window* parent, SOFunc& so);
    // The date due again and the SO's totals.
    void refresh();

  private:
    void onCommand(int id);

    SOFunc& so_;
};

// One job; the Parts button edits the job's parts in place. storeFields copies the nine fields.
class SOJobDlg : public kzFormDialog {
  public:
    SOJobDlg(Window* parent, SOFunc& so, SOJobStructure& job);
    void storeFields(SOJobStructure& job) const;
    // The labour, parts and job totals from the values typed.
    void updateTotals();

  private:
    void onParts();

    SOFunc& so_;
    SOJobStructure& job_;
    std::string code_, technician_, indications_, work_;
    uint8_t warranty_ = 0, completed_ = 0;
    float hours_ = 0, disposal_ = 0, sublet_ = 0;
};

// The parts of one job; Cancel closes at once.
class SOPartsDlg : public kzFormDialog {
  public:
    SOPartsDlg(Window* parent, SOFunc& so, SOJobStructure& job,
               const std::vector<std::string>& lines);

  private:
    void onCommand(int id);

    SOFunc& so_;
    SOJobStructure& job_;
};

// The deposit of a new SO, each tender from 0.
class SODepositDlg : public kzFormDialog {
  public:
    explicit SODepositDlg(Window* parent);
    float cash = 0, check = 0, card = 0;
};

// The number of an SO: the prompt of the mode ("SO to Edit:" 1, "SO to Select:" 3); text holds
// what was typed.
class SOEntryDlg : public kzFormDialog {
  public:
    SOEntryDlg(Window* parent, int16_t mode);
    std::string text;
};

// A list of SOs sorted as text; a double click is OK. chosen holds the line taken with OK.
class SelectSODlg : public kzFormDialog {
  public:
    SelectSODlg(Window* parent, const std::vector<std::string>& lines);
    std::string chosen;
};

// The payment of a completed SO on the invoice payment template; after OK amounts() holds the
// tenders and terms entered.
class SOPaidDlg : public InvoicePaidDlg {
  public:
    SOPaidDlg(Window* parent, int resourceId, const TSOHeader& header);
};
