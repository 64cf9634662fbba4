#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

#include "storage/Collections.h"
#include "storage/KeyIndex.h"
#include "storage/Pools.h"
#include "storage/RecordFile.h"
#include "storage/RecordFileUi.h"
#include "storage/SummaryItems.h"
#include "storage/TextField.h"

// One step of a usage scan over a list sorted by its key: the first element whose key equals
// the record's is taken out (and deleted); the elements below it are passed over and the first
// greater one ends the look.
template <class List, class Key, class KeyOf>
void takeOutMatch(List& list, const Key& key, KeyOf keyOf) {
    for (uint16_t n = 0; n < list.count(); ++n) {
        const Key listed = keyOf(**list.at(n));
        if (listed < key) continue;
        if (listed == key) list.atFree(n);
        break;
    }
}

// A usage scan over a document's items, in the order of their index: each item read takes its
// stock code out of codes (sorted by code) until none is left. read(entry) reads the entry's
// item into items' record, 1 when it did; an item that could not be read may name any code, so
// a failed read of the file ends the scan with -1. The progress (openProgress(), made only when
// there is an item) is stepped at each item and the scan runs to its end: the purge that asks
// decides on what is left.
template <class Item, class OpenProgress, class Read>
int16_t takeOutItemCodes(KeyIndex& index, RecordFile<Item>& items, CDSummaryDCollection& codes,
                         OpenProgress openProgress, Read read) {
    KeyEntry at;
    if (index.first(at) != KeyIndex::kFound) return 1;
    const std::unique_ptr<ProgressUi> progress = openProgress();
    do {
        progress->checkCancel();
        if (codes.count() == 0) break;
        if (read(at) != 1) {
            if (!items.readFailed()) continue;
            return -1;
        }
        takeOutMatch(codes, fieldText(items.record().stockCode),
                     [](const TCodeSummaryItem& c) { return fieldText(c.code); });
    } while (index.next(at) == KeyIndex::kFound);
    return 1;
}

// Asks a scan about one key held by item (the list empty, taking ownership): 1 when the scan
// took it out, 0 when it left it, -1 when the scan did not run through its file (or the list
// could not take the item), so that "could not look" is never taken for "not there".
template <class List, class Item, class Scan>
int16_t scanOne(List& list, Item item, Scan scan) {
    if (!item || list.insert(item.release()) < 0) return -1;
    if (scan(list) != 1) return -1;
    return list.count() == 0 ? 1 : 0;
}

// scanOne over a one-customer list; scan takes a SummaryCustCollection&.
template <class Scan>
int16_t scanForCustomer(int32_t number, Scan scan) {
    SummaryCustCollection customers(1, 1, kOrderByName, 0);
    auto wanted = takeCustSummaryItem();
    if (wanted) {
        *wanted = TCustSummaryItem{};
        wanted->number = number;
    }
    return scanOne(customers, std::move(wanted), scan);
}

// scanOne over a one-code list; scan takes a SummaryCodeCollection&.
template <class Scan>
int16_t scanForCode(std::string_view code, Scan scan) {
    SummaryCodeCollection codes(1, 1, kOrderByCode, 0);
    auto wanted = takeCodeSummaryItem();
    if (wanted) {
        *wanted = TCodeSummaryItem{};
        setFieldFull(wanted->code, code);
    }
    return scanOne(codes, std::move(wanted), scan);
}
