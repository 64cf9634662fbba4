#pragma once

#include <initializer_list>

#include "inventory/CodeFunc.h"
#include "storage/FileServices.h"
#include "storage/TextField.h"

// Writes keyed stock codes with the quantity on hand, in the order given.
inline void addStockCodes(std::initializer_list<const char*> codes, float onHand) {
    CodeFunc f(nullptr);
    const int h = f.openDataFile(FileServices::kReadWrite);
    f.openIndex();
    for (const char* code : codes) {
        f.clearRecord();
        setFieldText(f.record().code, code);
        f.record().onHand = onHand;
        f.addKey(code, f.writeRecord(h, 0));
    }
    f.closeIndex();
    f.closeDataFile();
}
