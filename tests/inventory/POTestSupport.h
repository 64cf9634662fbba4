#pragma once

#include <cstdint>
#include <vector>

#include "inventory/POFunc.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"

namespace invtest {

// A line of a PO made for a test: its code, the quantity ordered and what was received of it.
struct POLine {
    const char* code;
    float ordered;
    float received = 0;
};

inline void addPOLine(POFunc& po, const POLine& l, float cost) {
    auto* line = new TLineItem;
    setFieldText(line->code, l.code);
    line->ordered = l.ordered;
    line->before = l.received;
    line->cost = cost;
    po.lines().insert(line);
}

// Saves a new PO of the vendor with the lines at the cost; savePO's result.
inline int16_t saveNewPO(const std::vector<POLine>& lines, const char* vendor, float cost) {
    POFunc po(nullptr);
    setFieldText(po.header().vendorCode, vendor);
    for (const POLine& l : lines) addPOLine(po, l, cost);
    return po.savePO();
}

}  // namespace invtest
