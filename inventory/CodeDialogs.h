#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "services/kzFormDialog.h"
#include "storage/TStockCode.h"

class TLineItem;
class LIDCollection;
class Control;

// The handlers of a line list with Insert, Edit and Delete buttons: each button, a double click
// (Edit) and the release of the Insert and Delete keys in the list run command with its id.
void bindLineListCommands(Window& dialog, int listId, int insertId, int editId, int deleteId,
                          const std::function<void(int)>& command);
// Puts text into a list at index: inserted before that line, or replacing it. The list has no
// insertion in place, so its lines are put back with the change.
void putListLine(Control& list, int index, const std::string& text, bool insert);

// The dialogs of the stock codes. Each is built, run with exec() (or run()) and read by its
// caller.

// Stock Code Entry: the prompt of the mode (0 "New Code:" ... 8 "Code to Assemble:", empty
// above), the code starting with the caller's text; OK stores the text as typed (at most 15
// characters, upper case), refusing an empty field.
class StockCodeEntryDlg : public kzFormDialog {
  public:
    StockCodeEntryDlg(Window* parent, std::string& code, int mode);
    static const char* prompt(int mode);
};

// Stock Code Information over a stock record: run() stores, after OK, the texts trimmed, the
// numbers, the flags (taxFlags only from its two boxes) and vendor entry 0's code into it.
// The Notes button writes the record's notes at once.
class StockCodeDlg : public kzFormDialog {
  public:
    StockCodeDlg(Window* parent, TStockCode& record);
    int run();

  private:
    void onNotes();

    TStockCode& record_;
    std::string category_, subCategory_, manufacturer_, model_, description_, location_, unit_,
        vendor_;
    // The record's numbers lie off their alignment: the edits work on copies.
    float minimum_, maximum_, listPrice_, salePrice_, discount1_, discount2_, discount3_, cost_,
        onHand_, weight_;
    int16_t serialized_, taxable_, gst_, nonDepleting_;
};

// A pick list over the caller's lines, the first selected; a double click is OK.
class CodeListDlg : public kzFormDialog {
  public:
    std::string chosen();

  protected:
    CodeListDlg(Window* parent, int templateId, int16_t help, int listId,
                const std::vector<std::string>& lines, bool focusList);

  private:
    int listId_;
};

// Stock Code Selection: the lines of the selection list under their heading.
class SelectCodeDlg : public CodeListDlg {
  public:
    SelectCodeDlg(Window* parent, const std::vector<std::string>& lines);
};

// Stock Code Undelete Selection: the deleted records, one line each.
class SelectDeletedCodeDlg : public CodeListDlg {
  public:
    SelectDeletedCodeDlg(Window* parent, const std::vector<std::string>& lines);
};

// The read-only view of a stock record: prices with the configured decimals, quantities with
// two, available as on hand less allocated.
class CodeQueryDlg : public kzFormDialog {
  public:
    CodeQueryDlg(Window* parent, const TStockCode& record);
};

// Secondary Selection Criteria under the title line: OK stores the four texts into criteria
// (manufacturer, model, description, category, as CodeFunc keeps them).
class SecondaryCriteriaDlg : public kzFormDialog {
  public:
    SecondaryCriteriaDlg(Window* parent, std::array<std::string, 4>& criteria,
                         const std::string& title);
    int run();

  private:
    std::array<std::string, 4>& criteria_;
    std::array<std::string, 4> entered_;
};

// Stock Code Label Printing. The list command (Insert 91, Edit 90, Delete 92) belongs to the
// label printing, which keeps the list, the buttons and the lines in step.
class CodeLabelDlg : public kzFormDialog {
  public:
    using ListCommand =
        std::function<void(int command, Control& list, Control& edit, Control& remove,
                           CodeLabelDlg& dialog, LIDCollection& lines)>;
    static constexpr const char* kBarcodeTypes[] = {"None", "3 of 9 Barcode", "Codabar"};

    CodeLabelDlg(Window* parent, const std::vector<std::string>& lines, LIDCollection& items,
                 ListCommand listCommand, std::string& barcodeType);

  private:
    void onCommand(int command);

    LIDCollection& items_;
    ListCommand listCommand_;
};

// Label Quantity over a document line: OK stores the whole number entered.
class LabelQuantityDlg : public kzFormDialog {
  public:
    LabelQuantityDlg(Window* parent, const TLineItem& line, uint16_t& quantity);
};
