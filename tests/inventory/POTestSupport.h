#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "inventory/POFunc.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"
#include "tests/inventory/InventoryTestSupport.h"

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

// The files of the data directory the path record names.
inline std::string dataFile(const char* name) {
    return std::string(fieldText(pathRecord->dataDirectory)) + "/" + name;
}

template <class T>
void writeRecordAt(const char* file, std::size_t n, const T& record) {
    FILE* f = std::fopen(dataFile(file).c_str(), "r+b");
    ASSERT_NE(nullptr, f);
    std::fseek(f, long(n * sizeof(T)), SEEK_SET);
    std::fwrite(&record, sizeof(T), 1, f);
    std::fclose(f);
}

inline std::vector<TPOHeader> headers() {
    return readRecords<TPOHeader>(dataFile("POINFO.DAT"));
}
inline std::vector<TPOItem> items() {
    return readRecords<TPOItem>(dataFile("POITEMS.DAT"));
}
// Equal keys in offset order.
inline Entries keys(const char* index) {
    Entries entries = indexEntries(dataFile(index), std::string(index) == "POITEM.IDX" ? 1 : 0);
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Saves a PO as saveNewPO does: its number, or -1.
inline int32_t savePO(const std::vector<POLine>& lines, const char* vendor = "ACME",
                      float cost = 2) {
    POFunc numbers(nullptr);
    const int32_t number = numbers.nextPONumber();
    return saveNewPO(lines, vendor, cost) == 1 ? number : -1;
}

// Changes the header of the PO in place, and each of its items.
inline void patchPO(int32_t number, const std::function<void(TPOHeader&)>& header,
                    const std::function<void(TPOItem&)>& item = {}) {
    const std::vector<TPOHeader> all = headers();
    for (std::size_t n = 1; n < all.size(); ++n) {
        if (all[n].poNumber != number) continue;
        TPOHeader changed = all[n];
        header(changed);
        writeRecordAt("POINFO.DAT", n, changed);
    }
    if (!item) return;
    const std::vector<TPOItem> lines = items();
    for (std::size_t n = 1; n < lines.size(); ++n) {
        if (lines[n].poNumber != number) continue;
        TPOItem changed = lines[n];
        item(changed);
        writeRecordAt("POITEMS.DAT", n, changed);
    }
}

inline void completePO(int32_t number, const char* created = nullptr) {
    patchPO(number, [&](TPOHeader& h) {
        h.completed = 1;
        if (created) setFieldText(h.dateCreated, created);
    });
    KeyIndex(POFunc::kHeaderIndexes[1]).remove(numberKey(number), POFunc(nullptr).findPO(number));
}

}  // namespace invtest
