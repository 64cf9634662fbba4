#pragma once

#include "storage/Journal.h"

// A document's lines with their serial units in a save's plan, and back again: what the saves
// post from a line (code, quantities, prices, costs, marks, item place) and each unit's record.
class LIDCollection;

namespace journal {

void putLines(PlanWriter& out, const LIDCollection& lines);
// Appends the lines read to lines: false when the plan does not read whole.
bool getLines(PlanReader& in, LIDCollection& lines);

}  // namespace journal
