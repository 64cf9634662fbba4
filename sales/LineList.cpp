/*
 * Keeps a document's collection of lines and the list control that shows them in step: one index
 * names the same line in both, so a line goes in or comes out of the two together. The text comes
 * from the LineFormat the caller passes, which lets documents show different quantities. Adding
 * puts the line in both places before it is edited, and takes it out of both if the edit fails.
 */
#include "sales/LineList.h"

#include <cstdio>

#include "services/GlobalFunc.h"
#include "storage/Collections.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"

void formatDocumentLine(const TLineItem& line, float quantity, std::string& text) {
    constexpr int kCodeColumns = 16;
    const std::string code(fieldText(line.code));
    const std::string description(fieldText(line.description));
    char buffer[128];
    // The two kCodeColumns arguments are the width and the cut-off of the code. A quantity of 3 at
    // 2.50 ends the line with 3.00, 2.50 and 7.50.
    std::snprintf(buffer, sizeof buffer, "%c%-*.*s %-22.22s %8.2f %8.2f %10.2f",
                  line.removed != 0 ? '*' : ' ', kCodeColumns, kCodeColumns, code.c_str(),
                  description.c_str(), double(quantity), double(line.price),
                  double(quantity * line.price));
    text = buffer;
}

void insertListLine(Control& list, int index, const TLineItem& line, LineFormat format) {
    std::string text;
    format(line, text);
    putListLine(list, index, text, true);
}

void redrawListLine(Control& list, int index, const TLineItem& line, LineFormat format) {
    std::string text;
    format(line, text);
    putListLine(list, index, text, false);
    list.select(index);
}

int16_t toggleLineRemoved(Window* owner, LIDCollection& lines, int index, Control& list,
                          LineFormat format) {
    // Tested before the cast to uint16_t, which would turn -1 into 65535.
    if (index < 0 || index >= lines.count()) return -1;
    TLineItem& line = **lines.at(uint16_t(index));
    if (line.removed != 0) {
        line.removed = 0;
        redrawListLine(list, index, line, format);
        return 1;
    }
    const std::string code(fieldText(line.code));
    if (globalFunc->confirmDelete(owner, "Item", code.c_str()) != 1) return -1;
    line.removed = 1;
    if (line.itemOffset != 0) {
        redrawListLine(list, index, line, format);
        return 1;
    }
    lines.atFree(uint16_t(index));
    list.deleteLine(index);
    // Deleting entry 3 selects entry 2; deleting entry 0 selects the one that moved up into its
    // place.
    if (list.count() > 0) list.select(index > 0 ? index - 1 : 0);
    return 1;
}

int16_t addListLine(Window* owner, LIDCollection& lines, std::unique_ptr<TLineItem> line,
                    Control& list, LineFormat format,
                    const std::function<int16_t(TLineItem&)>& edit) {
    // The lines delete a line they refuse as listed, so the line is let go only once it is in.
    const int16_t index = *lines.find(line.get()) == nullptr ? lines.insert(line.get()) : -1;
    if (index < 0) {
        globalFunc->reportAlreadyExists(owner);
        return -1;
    }
    // From here the collection owns the line, so a failed edit drops it with atFree.
    TLineItem& added = *line.release();
    insertListLine(list, index, added, format);
    list.select(index);
    if (edit(added) != 1) {
        lines.atFree(uint16_t(index));
        list.deleteLine(index);
        return -1;
    }
    return 1;
}
