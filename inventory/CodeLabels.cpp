/*
 * Lets the user build a list of stock codes with a quantity each and prints that many labels for
 * every code, with barcode, code, description and price. The dialog's list control and the line
 * item collection run in parallel: row i shows item i, so each insertion or removal is made in
 * both at the same index. The dialog's buttons come back through stockLabelListCommand, which
 * changes the two together. Printing follows only after the list, the sheet layout and the printer
 * setup have each been accepted.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "inventory/CodeDialogs.h"
#include "inventory/CodeFunc.h"
#include "inventory/InventoryResources.h"
#include "inventory/StockLabels.h"
#include "platform/Control.h"
#include "services/GlobalFunc.h"
#include "services/SelectLabelDlg.h"
#include "services/zLabelDisplay.h"
#include "storage/RecordFileUi.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"

namespace {

constexpr float kLabelWidth = 2.5f;
constexpr float kLabelHeight = 0.9375f;

// What the quantity dialog can hold: a receipt's quantity may be negative or beyond it.
float clampedQuantity(const TLineItem& line) {
    // The upper bound is the largest uint16_t, the type the quantity dialog hands back: -3 becomes
    // 0 and 70000 becomes 65535.
    return std::clamp(line.now, 0.0f, 65535.0f);
}

}  // namespace

std::string formatLabelListEntry(const TLineItem& line) {
    char text[80];
    const std::string code(fieldText(line.code));
    const std::string description(fieldText(line.description));
    // Each width is given twice, as minimum and as precision, so short texts are padded and long
    // ones cut, which keeps the columns at fixed offsets. A usual row takes 16 + 2 + 31 + 2 + 8 =
    // 59 characters of the 80.
    std::snprintf(text, sizeof text, "%-*.*s  %-*.*s  %8.0f", 16, 16, code.c_str(), 31, 31,
                  description.c_str(), double(line.now));
    return text;
}

// Inserts by reading all rows, clearing the control and adding them again. An index below 0 goes
// to the front and one past the end is appended; callers select the row themselves afterwards.
void insertLabelListEntry(Control& list, std::string_view text, int index) {
    std::vector<std::string> lines = list.lines();
    index = std::clamp(index, 0, int(lines.size()));
    lines.insert(lines.begin() + index, std::string(text));
    list.clear();
    for (const std::string& line : lines) list.addLine(line);
}

// Adds the start and stop characters the symbology needs: code 1234 becomes *1234* in 3 of 9 and
// A1234B in Codabar. Any other kind gives an empty text. The kind is compared exactly and also
// serves as the font name when printing.
std::string barcodeText(std::string_view kind, const TLineItem& line) {
    const std::string code(fieldText(line.code));
    if (kind == "3 of 9 Barcode") return "*" + code + "*";
    if (kind == "Codabar") return "A" + code + "B";
    return std::string();
}

// The list price is shown only when the second price undercuts it: 10.00 and 8.50 give "List:
// 10.00  Price: 8.50", while 10.00 and 10.00 give just "Price: 10.00".
std::string labelPriceText(const TLineItem& line) {
    const float list = line.prices[0];
    const float sale = line.prices[1];
    char text[64];
    if (sale >= list)
        std::snprintf(text, sizeof text, "Price: %.2f", double(sale));
    else
        std::snprintf(text, sizeof text, "List: %.2f  Price: %.2f", double(list), double(sale));
    return text;
}

// A fraction rounds up, so 2.25 gives 3 labels; zero or a negative quantity gives none.
int32_t labelCount(const TLineItem& line) {
    return static_cast<int32_t>(std::ceil(clampedQuantity(line)));
}

void CodeFunc::stockLabelsCommand() {
    SortedLineItems lines(50, 50, kOrderByCode);
    printStockLabels(lines);
}

void CodeFunc::printStockLabels(LIDCollection& lines) {
    std::string kind;
    {
        // Built in collection order, because a selected row number is later used directly as an
        // index into lines.
        std::vector<std::string> texts;
        for (uint16_t i = 0; i < lines.count(); ++i)
            texts.push_back(formatLabelListEntry(**lines.at(i)));
        auto listCommand = [this](int command, Control& list, Control& edit, Control& remove,
                                  CodeLabelDlg& dialog, LIDCollection& items) {
            stockLabelListCommand(command, list, edit, remove, dialog, items);
        };
        CodeLabelDlg dialog(owner(), texts, lines, listCommand, kind);
        if (dialog.exec() != IdOk) return;
    }
    int16_t layout;
    {
        SelectLabelDlg dialog(owner(), DLG_SELECT_LABEL);
        if (dialog.result() != IdOk) return;
        layout = dialog.layout;
    }
    zLabelDisplay device;
    // Asked before startDoc, so backing out here leaves no print document begun.
    if (!device.printerSetup(owner())) return;
    device.setLabelGeometry(kLabelWidth, kLabelHeight, layout == SelectLabelDlg::oneAcross ? 1 : 3,
                            0);
    // Twelve rows of one-inch labels do not fit the printable height of a page: the sheet
    // takes the rows that print whole.
    device.keepRowsOnPage(kLabelHeight);
    device.startDoc("Stock Labels");
    printLabelSheet(device, lines, kind);
    device.endDoc();
}

void CodeFunc::printLabelSheet(zLabelDisplay& device, LIDCollection& lines,
                               const std::string& kind) {
    const std::unique_ptr<ProgressUi> progress = recordFileUi().openProgress("Printing Labels");
    // The font for the text lines, set once; the barcode font is set over it for a single line of
    // each label and dropped again.
    device.setLabelFont(60, 100, "New Times Roman");
    int16_t cancelled = 0;
    for (uint16_t i = 0; i < lines.count() && cancelled != 1; ++i) {
        const TLineItem& line = **lines.at(i);
        const int32_t count = labelCount(line);
        for (int32_t n = 0; n < count && cancelled != 1; ++n) {
            // A cancel noted here ends both loops only at their next test, so the label in hand is
            // still printed whole.
            cancelled = progress->checkCancel();
            device.setLabelFont(105, 150, kind.c_str());
            device.printLabelLine(barcodeText(kind, line).c_str());
            device.dropFont();
            device.printLabelLine(std::string(fieldText(line.code)).c_str());
            device.printLabelLine(std::string(fieldText(line.description)).c_str());
            device.printLabelLine(labelPriceText(line).c_str());
            device.nextLabel();
        }
    }
    // A sheet that just filled its page has ended it already: no blank page after it.
    if (device.pageDevice().currentPageHasInk()) device.newPage();
}

void CodeFunc::stockLabelListCommand(int command, Control& list, Control& edit, Control& remove,
                                     CodeLabelDlg&, LIDCollection& lines) {
    if (command == ID_LABEL_INSERT)
        addLabelLine(list, lines);
    else if (command == ID_LABEL_EDIT)
        editLabelQuantity(list, lines);
    else if (command == ID_LABEL_DELETE)
        removeLabelLine(list, lines);
    // Worked out again after every command, since an insert can fill an empty list and a delete
    // can empty it; edit and delete need a line to act on.
    const bool any = lines.count() > 0;
    edit.enable(any);
    remove.enable(any);
    list.setFocus();
}

// The new line enters the collection and the list before its quantity is asked, and is taken out
// of both again when that question is cancelled. A code the collection refuses is reported and
// leaves the list as it was.
int16_t CodeFunc::addLabelLine(Control& list, LIDCollection& lines) {
    std::unique_ptr<TLineItem> picked(new TLineItem);
    if (!picked || selectCode(*picked) != 1) return -1;
    picked->now = 0;
    TLineItem* line = picked.release();
    // A refused line has been deleted by the collection.
    const int16_t at = lines.insert(line);
    if (at < 0) {
        globalFunc->reportAlreadyExists(owner());
        return -1;
    }
    insertLabelListEntry(list, formatLabelListEntry(*line), at);
    // Must come before the quantity is asked: askLabelQuantity redraws whichever row is selected.
    list.select(at);
    if (askLabelQuantity(*line, list) != 1) {
        lines.atFree(uint16_t(at));
        list.deleteLine(at);
    }
    return 1;
}

int16_t CodeFunc::editLabelQuantity(Control& list, LIDCollection& lines) {
    const int index = list.selectedIndex();
    // Covers no selection, given as a negative index, and a row with no item behind it.
    if (index < 0 || index >= lines.count()) return -1;
    return askLabelQuantity(**lines.at(uint16_t(index)), list);
}

int16_t CodeFunc::askLabelQuantity(TLineItem& line, Control& list) {
    uint16_t quantity = 0;
    {
        LabelQuantityDlg dialog(owner(), line, quantity);
        if (dialog.exec() != IdOk) return -1;
    }
    // Reached only after OK, so Cancel keeps the former quantity.
    line.now = quantity;
    const int index = list.selectedIndex();
    if (index >= 0) {
        // The row is replaced by deleting and reinserting it at the same index. That place stays
        // right because the quantity plays no part in the order by code.
        list.deleteLine(index);
        insertLabelListEntry(list, formatLabelListEntry(line), index);
        list.select(index);
    }
    return 1;
}

int16_t CodeFunc::removeLabelLine(Control& list, LIDCollection& lines) {
    const int index = list.selectedIndex();
    if (index < 0 || index >= lines.count()) return -1;
    const std::string code(fieldText((*lines.at(uint16_t(index)))->code));
    if (globalFunc->confirmDelete(owner(), "Item", code.c_str()) != 1) return -1;
    // Frees the item, then drops the row at the same index; doing only one would shift later rows
    // against their items.
    lines.atFree(uint16_t(index));
    list.deleteLine(index);
    // Selects the row above the removed one: after removing row 3, row 2; after removing row 0,
    // the new row 0.
    if (list.count() > 0) list.select(std::max(index - 1, 0));
    return 1;
}
