#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Control.h"

class LIDCollection;
class TLineItem;
class Window;

// The document dialogs' line lists have no insertion in place: their lines are put back with the
// change. A line put at an index outside the list is dropped.
inline void putListLine(Control& list, int index, const std::string& text, bool insert) {
    std::vector<std::string> lines = list.lines();
    if (index < 0 || index > int(lines.size())) return;
    if (insert)
        lines.insert(lines.begin() + index, text);
    else if (index < int(lines.size()))
        lines[std::size_t(index)] = text;
    else
        return;
    list.clear();
    for (const std::string& line : lines) list.addLine(line);
}

// The text a document gives one of its lines in its list.
using LineFormat = void (*)(const TLineItem& line, std::string& text);

// Puts the line's text back at index and selects it.
void redrawListLine(Control& list, int index, const TLineItem& line, LineFormat format);

// Delete on a document line: a removed line comes back; a live one, once confirmed, is marked
// removed (a stored line keeps its place, so that the save takes it off) or, never stored,
// taken out of the lines and the list. 1, or -1 when nothing changed.
int16_t toggleLineRemoved(Window* owner, LIDCollection& lines, int index, Control& list,
                          LineFormat format);
