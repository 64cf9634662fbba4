#pragma once

#include <string>
#include <vector>

#include "platform/Control.h"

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
