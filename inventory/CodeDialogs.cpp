/*
 * Builds the stock code dialogs by tying form controls to plain strings and numbers, and formats
 * record values as text for display. A constructor fills the controls and sets up the bindings;
 * the caller then runs the dialog and reads the outcome. The stock record and secondary criteria
 * dialogs edit copies, which their run() carries over to the caller's data after IdOk. The code
 * entry, label and label quantity dialogs bind the caller's own variable, so that variable must
 * outlive the dialog. Two shared helpers handle lists of lines: one routes buttons and keys to a
 * single command, the other changes one line.
 */
#include "inventory/CodeDialogs.h"

#include <algorithm>
#include <cstdio>

#include "inventory/InventoryResources.h"
#include "platform/Control.h"
#include "services/GlobalFunc.h"
#include "services/NotesDlg.h"
#include "storage/Collections.h"
#include "storage/TConfig.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"

namespace {

// A stock code holds 15 characters and its terminator.
constexpr std::size_t kCodeLength = 15;

// The position in this table is the mode number that callers pass, so a new prompt belongs at the
// end; one put in the middle would shift the prompts of the later modes.
const char* const kPrompts[] = {
    "New Code:",       "Code to Edit:",  "Code to Delete:", "Source Code:",     "Target Code:",
    "Code to Select:", "Code to Query:", "Code to Define:", "Code to Assemble:"};

// The configured precision goes in through the asterisk: with 2 decimals, 12.5 becomes "12.50".
// snprintf cuts the text at 39 characters instead of writing past the buffer.
std::string priceText(float value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.*f", int(configRecord->pricePrecision), double(value));
    return text;
}

// Two decimals whatever the price precision is, so 3 shows as "3.00".
std::string quantityText(float value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.2f", double(value));
    return text;
}

// The entry options of a text kept in a field of N bytes.
template <std::size_t N>
FieldOptions fieldOptions(const char (&)[N]) {
    // N counts the terminator, so a char[16] field accepts 15 characters. The array is taken by
    // reference because a pointer would have lost its size.
    return {.maxLength = N - 1};
}

}  // namespace

// Each handler keeps its own copy of command, so the caller may pass a temporary, but anything the
// command refers to must live as long as the dialog. The keys and the double click call command
// directly without looking at the state of the buttons, so command itself has to cope with an
// empty list.
void bindLineListCommands(Window& dialog, int listId, int insertId, int editId, int deleteId,
                          const std::function<void(int)>& command) {
    for (int id : {insertId, editId, deleteId}) dialog.onClick(id, [command, id] { command(id); });
    dialog.onDoubleClick(listId, [command, editId] { command(editId); });
    dialog.onKey(listId, Key::Insert, KeyPhase::Up, [command, insertId] {
        command(insertId);
        return true;
    });
    dialog.onKey(listId, Key::Delete, KeyPhase::Up, [command, deleteId] {
        command(deleteId);
        return true;
    });
}

// An insertion accepts an index from 0 to the line count, a replacement only one below the count;
// otherwise the list stays as it is. With the lines A and B, inserting X at 2 gives A, B, X, while
// replacing at 2 does nothing. No selection is set afterwards, so a caller that needs one must set
// it.
void putListLine(Control& list, int index, const std::string& text, bool insert) {
    // The lines are copied out before the list is cleared, as the copy is the only source for
    // putting them back.
    std::vector<std::string> lines = list.lines();
    if (index < 0 || index > int(lines.size())) return;
    if (insert) {
        lines.insert(lines.begin() + index, text);
    } else if (index < int(lines.size())) {
        lines[std::size_t(index)] = text;
    } else {
        return;
    }
    list.clear();
    for (const std::string& line : lines) list.addLine(line);
}

// A mode outside the table, negative ones included, gives an empty string and not a null pointer,
// so the result can go straight into a static text.
const char* StockCodeEntryDlg::prompt(int mode) {
    return mode >= 0 && mode < int(std::size(kPrompts)) ? kPrompts[mode] : "";
}

StockCodeEntryDlg::StockCodeEntryDlg(Window* parent, std::string& code, int mode)
    : kzFormDialog(parent, DLG_STOCK_CODE_ENTRY, HELP_STOCK_CODE_ENTRY) {
    setStatic(ID_CODE_ENTRY_PROMPT, prompt(mode));
    bindText(ID_CODE_ENTRY_TEXT, code, codePicture, {.required = true, .maxLength = kCodeLength});
}

// The members are filled before the body binds them, so the edits open with the record's values.
// The flags are brought to exactly 0 or 1 for the check boxes, whatever nonzero value the record
// holds. The record is kept by reference and must outlive the dialog.
StockCodeDlg::StockCodeDlg(Window* parent, TStockCode& record)
    : kzFormDialog(parent, DLG_STOCK_CODE, HELP_STOCK_CODE),
      record_(record),
      category_(fieldText(record.category)),
      subCategory_(fieldText(record.subCategory)),
      manufacturer_(fieldText(record.manufacturer)),
      model_(fieldText(record.model)),
      description_(fieldText(record.description)),
      location_(fieldText(record.location)),
      unit_(fieldText(record.unit)),
      vendor_(fieldText(record.vendorHistory[0].vendorCode)),
      minimum_(record.minimum),
      maximum_(record.maximum),
      listPrice_(record.listPrice),
      salePrice_(record.salePrice),
      discount1_(record.discount1),
      discount2_(record.discount2),
      discount3_(record.discount3),
      cost_(record.cost),
      onHand_(record.onHand),
      weight_(record.weight),
      serialized_(record.serialized != 0 ? 1 : 0),
      taxable_((record.taxFlags & 1) != 0 ? 1 : 0),
      gst_((record.taxFlags & 2) != 0 ? 1 : 0),
      nonDepleting_(record.nonDepleting != 0 ? 1 : 0) {
    // The code is shown as static text and has no edit, and run() leaves it alone: changing it
    // here would part the record from its index key.
    setStatic(ID_CODE_CODE, fieldText(record.code));
    bindText(ID_CODE_CATEGORY, category_, textPictures[1], fieldOptions(record.category));
    bindText(ID_CODE_SUB_CATEGORY, subCategory_, textPictures[1], fieldOptions(record.subCategory));
    bindText(ID_CODE_MANUFACTURER, manufacturer_, textPictures[5],
             fieldOptions(record.manufacturer));
    bindText(ID_CODE_MODEL, model_, textPictures[1], fieldOptions(record.model));
    bindText(ID_CODE_DESCRIPTION, description_, textPictures[5], fieldOptions(record.description));
    bindText(ID_CODE_LOCATION, location_, textPictures[1], fieldOptions(record.location));
    bindNumber(ID_CODE_MINIMUM, minimum_, price2Picture);
    bindNumber(ID_CODE_MAXIMUM, maximum_, price2Picture);
    bindText(ID_CODE_UNIT, unit_, "X(3)", fieldOptions(record.unit));
    bindCheck(ID_CODE_SERIALIZED, serialized_);
    bindCheck(ID_CODE_TAXABLE, taxable_);
    bindCheck(ID_CODE_GST, gst_);
    bindCheck(ID_CODE_NON_DEPLETING, nonDepleting_);
    bindNumber(ID_CODE_LIST_PRICE, listPrice_, pricePicture);
    bindNumber(ID_CODE_SALE_PRICE, salePrice_, pricePicture);
    bindNumber(ID_CODE_DISCOUNT1, discount1_, pricePicture);
    bindNumber(ID_CODE_DISCOUNT2, discount2_, pricePicture);
    bindNumber(ID_CODE_DISCOUNT3, discount3_, pricePicture);
    bindNumber(ID_CODE_COST, cost_, pricePicture);
    bindNumber(ID_CODE_ON_HAND, onHand_, price2Picture);
    bindText(ID_CODE_VENDOR, vendor_, codePicture,
             fieldOptions(record.vendorHistory[0].vendorCode));
    bindNumber(ID_CODE_WEIGHT, weight_, pricePicture);
    onClick(ID_CODE_NOTES, [this] { onNotes(); });
}

// The notes bypass the copies that the other fields use, so cancelling the stock code dialog
// afterwards does not bring the old notes back in the record.
void StockCodeDlg::onNotes() {
    NotesDlg notes(this, DLG_NOTES,
                   "Stock Code Notes:", std::string(fieldText(record_.notes)).c_str());
    if (notes.result() == IdOk) setFieldText(record_.notes, notes.notes);
}

// Any result but IdOk returns before the first assignment, so the bound members are simply
// dropped. The record is changed in memory only; writing it to the file is left to the caller.
int StockCodeDlg::run() {
    const int result = exec();
    if (result != IdOk) return result;
    TStockCode& r = record_;
    setFieldText(r.category, trimmed(category_));
    setFieldText(r.subCategory, trimmed(subCategory_));
    setFieldText(r.manufacturer, trimmed(manufacturer_));
    setFieldText(r.model, trimmed(model_));
    setFieldText(r.description, trimmed(description_));
    setFieldText(r.location, trimmed(location_));
    r.minimum = minimum_;
    r.maximum = maximum_;
    setFieldText(r.unit, trimmed(unit_));
    r.serialized = serialized_ != 0 ? 1 : 0;
    // The byte is built anew from the two boxes: both ticked give 1 | 2 = 3. Other bits are not
    // carried over, so a stored 5 opens with only the first box ticked and goes back as 1.
    r.taxFlags = uint8_t((taxable_ != 0 ? 1 : 0) | (gst_ != 0 ? 2 : 0));
    r.nonDepleting = nonDepleting_ != 0 ? 1 : 0;
    r.listPrice = listPrice_;
    r.salePrice = salePrice_;
    r.discount1 = discount1_;
    r.discount2 = discount2_;
    r.discount3 = discount3_;
    r.cost = cost_;
    r.onHand = onHand_;
    r.weight = weight_;
    // Only the code of entry 0 is replaced. Its last cost stays and the other entries do not move,
    // unlike putVendorHistory, which reorders the list.
    setFieldText(r.vendorHistory[0].vendorCode, trimmed(vendor_));
    return result;
}

// The selection is made only when there is a line to select. The derived dialogs differ just in
// their resource ids and in whether the list takes the focus at the start.
CodeListDlg::CodeListDlg(Window* parent, int templateId, int16_t help, int listId,
                         const std::vector<std::string>& lines, bool focusList)
    : kzFormDialog(parent, templateId, help), listId_(listId) {
    Control& list = control(listId);
    for (const std::string& line : lines) list.addLine(line);
    if (list.count() > 0) list.select(0);
    if (focusList) setFocus(listId);
    onDoubleClick(listId, [this] { okPressed(); });
}

// The text comes from the control and no copy is kept, so the dialog object must still exist when
// the caller asks.
std::string CodeListDlg::chosen() {
    return control(listId_).text();
}

SelectCodeDlg::SelectCodeDlg(Window* parent, const std::vector<std::string>& lines)
    : CodeListDlg(parent, DLG_SELECT_CODE, HELP_SELECT_CODE, ID_SELECT_CODE_LIST, lines, true) {}

SelectDeletedCodeDlg::SelectDeletedCodeDlg(Window* parent, const std::vector<std::string>& lines)
    : CodeListDlg(parent, DLG_SELECT_DELETED_CODE, HELP_SELECT_DELETED_CODE, ID_SELECT_DELETED_LIST,
                  lines, false) {}

CodeQueryDlg::CodeQueryDlg(Window* parent, const TStockCode& record)
    : kzFormDialog(parent, DLG_CODE_QUERY, HELP_CODE_QUERY) {
    setStatic(ID_QUERY_CODE, fieldText(record.code));
    setStatic(ID_QUERY_MANUFACTURER, fieldText(record.manufacturer));
    setStatic(ID_QUERY_MODEL, fieldText(record.model));
    setStatic(ID_QUERY_DESCRIPTION, fieldText(record.description));
    setStatic(ID_QUERY_UNIT, fieldText(record.unit));
    setStatic(ID_QUERY_LIST_PRICE, priceText(record.listPrice));
    setStatic(ID_QUERY_SALE_PRICE, priceText(record.salePrice));
    setStatic(ID_QUERY_DISCOUNT1, priceText(record.discount1));
    setStatic(ID_QUERY_DISCOUNT2, priceText(record.discount2));
    setStatic(ID_QUERY_DISCOUNT3, priceText(record.discount3));
    setStatic(ID_QUERY_ON_HAND, quantityText(record.onHand));
    setStatic(ID_QUERY_ALLOCATED, quantityText(record.allocated));
    setStatic(ID_QUERY_ON_ORDER, quantityText(record.onOrder));
    // Worked out here from two fields and not held below zero: 10 on hand with 12 allocated shows
    // "-2.00".
    setStatic(ID_QUERY_AVAILABLE, quantityText(record.onHand - record.allocated));
}

// The edits work on entered_, so criteria keeps its old texts unless run() ends with IdOk. The
// array order is not the order of the bindings: category is element 3 though it is bound second,
// and swapping indexes would put a text under the wrong criterion.
SecondaryCriteriaDlg::SecondaryCriteriaDlg(Window* parent, std::array<std::string, 4>& criteria,
                                           const std::string& title)
    : kzFormDialog(parent, DLG_SECONDARY_CRITERIA, HELP_SECONDARY_CRITERIA),
      criteria_(criteria),
      entered_(criteria) {
    setStatic(ID_CRITERIA_TITLE, title);
    bindText(ID_CRITERIA_MANUFACTURER, entered_[0], textPictures[5], {.maxLength = 30});
    bindText(ID_CRITERIA_CATEGORY, entered_[3], textPictures[1], {.maxLength = 10});
    bindText(ID_CRITERIA_MODEL, entered_[1], textPictures[1], {.maxLength = 10});
    bindText(ID_CRITERIA_DESCRIPTION, entered_[2], textPictures[5], {.maxLength = 30});
}

int SecondaryCriteriaDlg::run() {
    const int result = exec();
    // All four texts are taken over together and as entered; unlike the stock record dialog,
    // nothing is trimmed here.
    if (result == IdOk) criteria_ = entered_;
    return result;
}

CodeLabelDlg::CodeLabelDlg(Window* parent, const std::vector<std::string>& lines,
                           LIDCollection& items, ListCommand listCommand, std::string& barcodeType)
    : kzFormDialog(parent, DLG_CODE_LABEL, HELP_CODE_LABEL),
      items_(items),
      listCommand_(std::move(listCommand)) {
    Control& list = control(ID_LABEL_LIST);
    for (const std::string& line : lines) list.addLine(line);
    Control& types = control(ID_LABEL_BARCODE);
    for (const char* type : kBarcodeTypes) types.addLine(type);
    // Whatever the caller passed in is replaced by the first type before the binding, so the combo
    // box starts on one of its own entries.
    barcodeType = kBarcodeTypes[0];
    bindComboText(ID_LABEL_BARCODE, barcodeType);
    // With no lines there is nothing to edit or delete, so only Insert stays usable. Later changes
    // of the two buttons are up to the list command, which receives both.
    if (list.count() > 0) {
        list.select(0);
    } else {
        control(ID_LABEL_EDIT).disable();
        control(ID_LABEL_DELETE).disable();
    }
    setFocus(ID_LABEL_LIST);
    bindLineListCommands(*this, ID_LABEL_LIST, ID_LABEL_INSERT, ID_LABEL_EDIT, ID_LABEL_DELETE,
                         [this](int command) { onCommand(command); });
    // Button 2 goes through onCommand so that leaving can be confirmed first.
    onClick(2, [this] { onCommand(2); });
}

// Command 2 closes the dialog, at once if the list is empty and otherwise after a confirmation.
// Edit and Delete are passed on only when a line exists, because the Delete key and a double click
// can arrive while the buttons are disabled.
void CodeLabelDlg::onCommand(int command) {
    Control& list = control(ID_LABEL_LIST);
    if (command == 2) {
        if (list.count() == 0 || globalFunc->confirmCancel(this) == 1) {
            cancelPressed();
            // Leaves before the focus is set, as the dialog is closing; a refused confirmation
            // falls through and returns the focus to the list.
            return;
        }
    } else if (command == ID_LABEL_INSERT || list.count() > 0) {
        listCommand_(command, list, control(ID_LABEL_EDIT), control(ID_LABEL_DELETE), *this,
                     items_);
    }
    setFocus(ID_LABEL_LIST);
}

// The starting quantity is written into the caller's variable here, before the dialog runs, so its
// earlier value is lost even on Cancel. The limits are applied while the value is still a float,
// since converting one out of range is undefined: 2.7 starts as 2, -3 as 0 and 70000 as 65535.
LabelQuantityDlg::LabelQuantityDlg(Window* parent, const TLineItem& line, uint16_t& quantity)
    : kzFormDialog(parent, DLG_LABEL_QUANTITY, HELP_LABEL_QUANTITY) {
    setStatic(ID_LABEL_QTY_CODE, fieldText(line.code));
    setStatic(ID_LABEL_QTY_MANUFACTURER, fieldText(line.manufacturer));
    setStatic(ID_LABEL_QTY_MODEL, fieldText(line.model));
    setStatic(ID_LABEL_QTY_DESCRIPTION, fieldText(line.description));
    setStatic(ID_LABEL_QTY_LIST_PRICE, priceText(line.prices[0]));
    setStatic(ID_LABEL_QTY_SALE_PRICE, priceText(line.prices[1]));
    // A quantity beyond what the edit holds starts at its nearest bound.
    quantity = uint16_t(std::clamp(line.now, 0.0f, 65535.0f));
    bindNumber(ID_LABEL_QTY_QUANTITY, quantity, "#####", {.required = true});
}
