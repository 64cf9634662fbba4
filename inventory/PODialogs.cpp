/*
 * Puts purchase-order data on screen and turns clicks and keys into calls on POFunc, which owns
 * the lines and does the work. The small entry dialogs bind their fields to variables of the
 * caller, so those must outlive the dialog. The two list dialogs keep no copy of the lines: a list
 * row and a PO line share one index, and after a change the list is rebuilt from POFunc. A POFunc
 * action reports the row to select next, with a negative result when nothing is to be selected.
 */
#include "inventory/PODialogs.h"

#include <cstdio>

#include "inventory/InventoryResources.h"
#include "inventory/POFunc.h"
#include "platform/Keys.h"
#include "services/GlobalFunc.h"
#include "services/NotesDlg.h"
#include "services/ServicesResources.h"
#include "storage/TConfig.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"

namespace {

// Indexed by the kind of entry. Index 0 is never read, because the constructor below sends 0 to
// index 3.
const char* const kPrompts[] = {"PO to Select:", "PO to Edit:", "PO to VOID:", "PO to Select:"};

}  // namespace

POEntryDlg::POEntryDlg(Window* parent, int kind, std::string& text)
    : kzFormDialog(parent, DLG_PO_ENTRY, HELP_PO_ENTRY) {
    // A kind outside 1 to 3 is treated as 3: kinds 0, -1 and 7 all give "PO to Select:", and 2
    // gives "PO to VOID:". This keeps the index inside the array.
    setStatic(ID_PO_ENTRY_PROMPT, kPrompts[kind >= 1 && kind <= 3 ? kind : 3]);
    // The limit of 15 characters is the length askPONumber() also cuts the text to.
    bindText(ID_PO_ENTRY_TEXT, text, {}, {.trim = true, .maxLength = 15});
}

SelectOutstandingPODlg::SelectOutstandingPODlg(Window* parent,
                                               const std::vector<std::string>& lines)
    : kzFormDialog(parent, DLG_SELECT_PO, HELP_SELECT_PO) {
    Control& list = control(ID_SELECT_PO_LIST);
    for (const std::string& line : lines) list.addLine(line);
    // With no lines there is no row to select, so the selection is left alone.
    if (list.count() > 0) list.select(0);
    setFocus(ID_SELECT_PO_LIST);
    onDoubleClick(ID_SELECT_PO_LIST, [this] { okPressed(); });
}

// Returns the whole text of the row. chooseFrom() reads the PO number from its start, which works
// because pickLine() writes the number first.
std::string SelectOutstandingPODlg::chosen() {
    return control(ID_SELECT_PO_LIST).text();
}

POCreateItemDlg::POCreateItemDlg(Window* parent, const TLineItem& line, float& quantity,
                                 float& cost)
    : kzFormDialog(parent, DLG_PO_ITEM, HELP_PO_ITEM) {
    char onHand[32];
    std::snprintf(onHand, sizeof onHand, "%.2f", double(line.onHand));
    setStatic(ID_PO_ITEM_CODE, fieldText(line.code));
    setStatic(ID_PO_ITEM_MANUFACTURER, fieldText(line.manufacturer));
    setStatic(ID_PO_ITEM_MODEL, fieldText(line.model));
    setStatic(ID_PO_ITEM_ON_HAND, onHand);
    // Quantity and cost refer to the caller's variables; their values on entry are what the user
    // sees first.
    bindNumber(ID_PO_ITEM_QUANTITY, quantity, "-######0.00");
    bindNumber(ID_PO_ITEM_COST, cost, pricePicture);
    setFocus(ID_PO_ITEM_QUANTITY);
}

POCreateDlg::POCreateDlg(Window* parent, POFunc& po)
    : kzFormDialog(parent, DLG_PO_CREATE, HELP_PO_CREATE), po_(po) {
    setStatic(ID_PO_VENDOR, fieldText(po_.header().vendorCode));
    // Fills the list and sets the button states and the total before the first user action.
    refresh(0);
    onClick(ID_PO_INSERT_LINE, [this] { lineAction(po_.addLine()); });
    onKey(ID_PO_LIST, Key::Insert, KeyPhase::Up, [this] {
        lineAction(po_.addLine());
        return true;
    });
    // The count is tested here as well as in the button state, because a double click on the list
    // does not go through the disabled button. Without it, selected() would offer row 0 of an
    // empty PO.
    const auto edit = [this] {
        if (po_.lines().count() > 0) lineAction(po_.editLine(selected()));
    };
    onClick(ID_PO_EDIT_LINE, edit);
    onDoubleClick(ID_PO_LIST, edit);
    const auto remove = [this] {
        if (po_.lines().count() > 0) lineAction(po_.toggleRemoved(selected()));
    };
    onClick(ID_PO_DELETE_LINE, remove);
    // Captures the closure by value, since the local variable is gone once the constructor
    // returns.
    onKey(ID_PO_LIST, Key::Delete, KeyPhase::Up, [remove] {
        remove();
        return true;
    });
    onClick(ID_PO_NOTES, [this] {
        TPOHeader& header = po_.header();
        const std::string notes(fieldText(header.notes));
        NotesDlg dlg(this, DLG_NOTES, "PO Notes:", notes.c_str());  // runs at once
        // Notes reach the header in memory as soon as the notes dialog is accepted; any other
        // result leaves them unchanged.
        if (dlg.result() == IdOk) setFieldText(header.notes, dlg.notes);
    });
    onClick(ID_PO_OK, [this] { okPressed(); });
    onClick(IdCancel, [this] {
        // The question is asked only when there are lines to lose; an empty PO closes at once. Any
        // answer but 1 keeps the dialog open.
        if (po_.lines().count() > 0 && globalFunc->confirmCancel(this) != 1) return;
        done(IdCancel);
    });
    setFocus(ID_PO_LIST);
}

// Falls back to row 0 when nothing is selected, so callers must rule out an empty PO first.
int POCreateDlg::selected() {
    const int index = control(ID_PO_LIST).selectedIndex();
    return index < 0 ? 0 : index;
}

void POCreateDlg::refresh(int select) {
    Control& list = control(ID_PO_LIST);
    list.clear();
    // Rows are added in line order with none skipped, removed lines included. Leaving one out
    // would shift the rows and make later edits hit the wrong line.
    for (uint16_t n = 0; n < po_.lines().count(); ++n)
        list.addLine(po_.formatEntryLine(**po_.lines().at(n)));
    const bool any = list.count() > 0;
    // A row outside the list falls back to the first: with 3 rows, 2 is kept and 3 becomes 0.
    if (any) list.select(select >= 0 && select < list.count() ? select : 0);
    control(ID_PO_EDIT_LINE).enable(any);
    control(ID_PO_DELETE_LINE).enable(any);
    // Must come before totalText(), which only formats the sum stored by computeTotal().
    po_.computeTotal();
    setStatic(ID_PO_TOTAL, po_.totalText());
}

void POCreateDlg::lineAction(int select) {
    // A negative result means that nothing is to be newly selected, so the current row is kept.
    // selected() is evaluated before refresh() clears the list; afterwards the row would be lost.
    refresh(select >= 0 ? select : selected());
    setFocus(ID_PO_LIST);
}

POOnlineDlg::POOnlineDlg(Window* parent, POFunc& po)
    : kzFormDialog(parent, DLG_PO_ONLINE, HELP_PO_ONLINE), po_(po) {
    onClick(ID_PO_ONLINE_INSERT, [this] { onCommand(ID_PO_ONLINE_INSERT); });
    onKey(ID_PO_ONLINE_LIST, Key::Insert, KeyPhase::Up, [this] {
        onCommand(ID_PO_ONLINE_INSERT);
        return true;
    });
    onClick(ID_PO_ONLINE_EDIT, [this] { onCommand(ID_PO_ONLINE_EDIT); });
    onDoubleClick(ID_PO_ONLINE_LIST, [this] { onCommand(ID_PO_ONLINE_EDIT); });
    onClick(ID_PO_ONLINE_DELETE, [this] { onCommand(ID_PO_ONLINE_DELETE); });
    onKey(ID_PO_ONLINE_LIST, Key::Delete, KeyPhase::Up, [this] {
        onCommand(ID_PO_ONLINE_DELETE);
        return true;
    });
    onClick(ID_PO_ONLINE_OK, [this] { okPressed(); });
    onClick(IdCancel, [this] {
        if (po_.lines().count() > 0 && globalFunc->confirmCancel(this) != 1) {
            setFocus(ID_PO_ONLINE_LIST);
            return;
        }
        done(IdCancel);
    });
    Control& list = control(ID_PO_ONLINE_LIST);
    for (uint16_t n = 0; n < po_.lines().count(); ++n)
        list.addLine(po_.formatOnlineLine(**po_.lines().at(n)));
    if (list.count() > 0) list.select(0);
    control(ID_PO_ONLINE_EDIT).enable(list.count() > 0);
    control(ID_PO_ONLINE_DELETE).enable(list.count() > 0);
    setStatic(ID_PO_ONLINE_TOTAL, "Total: 0.00");
    setFocus(ID_PO_ONLINE_LIST);
}

// Takes the button's control id as the action, so button, key and double click share one path into
// onlineCommand().
void POOnlineDlg::onCommand(int action) {
    Control& list = control(ID_PO_ONLINE_LIST);
    // Insert is the one action that makes sense without lines.
    if (action != ID_PO_ONLINE_INSERT && po_.lines().count() == 0) return;
    const int index = list.selectedIndex() < 0 ? 0 : list.selectedIndex();
    const int select = po_.onlineCommand(action, index);
    // A negative result leaves the list as it is, except after a delete, where the rows are always
    // rebuilt.
    if (select >= 0 || action == ID_PO_ONLINE_DELETE) {
        list.clear();
        for (uint16_t n = 0; n < po_.lines().count(); ++n)
            list.addLine(po_.formatOnlineLine(**po_.lines().at(n)));
        if (list.count() > 0) list.select(select >= 0 && select < list.count() ? select : index);
    }
    const bool any = po_.lines().count() > 0;
    control(ID_PO_ONLINE_EDIT).enable(any);
    control(ID_PO_ONLINE_DELETE).enable(any);
    po_.computeTotal();
    setStatic(ID_PO_ONLINE_TOTAL, po_.totalText());
    setFocus(ID_PO_ONLINE_LIST);
}

POOnlineItemDlg::POOnlineItemDlg(Window* parent, int resourceId, POFunc& po, const TLineItem& line,
                                 float& quantity, float& cost, std::string& vendor)
    : kzFormDialog(parent, resourceId, HELP_PO_ONLINE_ITEM), po_(po), vendor_(vendor) {
    // Returns a string rather than the buffer, which ceases to exist when the lambda ends.
    const auto number = [](float value) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", double(value));
        return std::string(text);
    };
    setStatic(ID_PO_ITEM_CODE, fieldText(line.code));
    setStatic(ID_PO_ITEM_MANUFACTURER, fieldText(line.manufacturer));
    setStatic(ID_PO_ITEM_MODEL, fieldText(line.model));
    setStatic(ID_PO_ITEM_ON_HAND, number(line.onHand));
    bindNumber(ID_PO_ITEM_QUANTITY, quantity, price2Picture);
    bindNumber(ID_PO_ITEM_COST, cost, pricePicture);
    // The insert's template has none of the controls below.
    if (resourceId == DLG_PO_ONLINE_ITEM) {
        setStatic(ID_PO_ONLINE_ITEM_DESCRIPTION, fieldText(line.description));
        setStatic(ID_PO_ONLINE_ITEM_ALLOCATED, number(line.allocated));
        setStatic(ID_PO_ONLINE_ITEM_ON_ORDER, number(line.onOrder));
        setStatic(ID_PO_ONLINE_ITEM_SUGGESTED, number(line.suggested));
        setStatic(ID_PO_ONLINE_ITEM_VENDOR, vendor_);
        for (int n = 0; n < kVendorHistoryEntries; ++n) {
            const VendorHistoryEntry entry = line.vendorHistory[n];
            const std::string code(fieldText(entry.vendorCode));
            char text[48] = "";
            // A history slot without a vendor code stays blank instead of showing a cost of 0.00.
            // A filled one takes 15 + 1 + 8 = 24 characters at ordinary costs.
            if (!code.empty())
                std::snprintf(text, sizeof text, "%-15.15s %8.2f", code.c_str(),
                              double(entry.lastCost));
            setStatic(ID_PO_ONLINE_ITEM_HISTORY + n, text);
        }
        onClick(ID_PO_ONLINE_ITEM_VENDOR_BUTTON, [this] { onVendor(); });
    }
    setFocus(ID_PO_ITEM_QUANTITY);
}

void POOnlineItemDlg::onVendor() {
    std::string code;
    // On any result other than 1 the vendor stays as it was. vendor_ refers to the caller's
    // string, so a choice is written there at once.
    if (po_.selectVendor(code) == 1) {
        vendor_ = code;
        setStatic(ID_PO_ONLINE_ITEM_VENDOR, vendor_);
    }
    setFocus(ID_PO_ITEM_QUANTITY);
}
