#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "storage/Journal.h"

// A document's lines with their serial units in a save's plan, and back again: what the saves
// post from a line (code, quantities, prices, costs, marks, item place) and each unit's record.
class LIDCollection;

namespace journal {

void putLines(PlanWriter& out, const LIDCollection& lines);
// Appends the lines read to lines: false when the plan does not read whole.
bool getLines(PlanReader& in, LIDCollection& lines);

// The plan of a document save: which save, the header's place and a mark of the save, then
// the header record and the lines.
#pragma pack(push, 1)
struct DocumentHead {
    int16_t kind = 0;
    int32_t at = 0;
    uint8_t mark = 0;
};
#pragma pack(pop)

template <class Header>
std::vector<unsigned char> documentPlan(const DocumentHead& head, const Header& header,
                                        const LIDCollection& lines) {
    PlanWriter out;
    out.put(head);
    out.put(header);
    putLines(out, lines);
    return out.bytes;
}

// false when the plan does not read whole.
template <class Header>
bool loadDocumentPlan(std::span<const unsigned char> bytes, DocumentHead& head, Header& header,
                      LIDCollection& lines) {
    PlanReader in(bytes);
    return in.get(head) && in.get(header) && getLines(in, lines);
}

}  // namespace journal
