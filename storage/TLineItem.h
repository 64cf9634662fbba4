#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "storage/Collections.h"
#include "storage/TSerialStruct.h"
#include "storage/TStockCode.h"

// One line of a document in memory (invoice, customer order, purchase order, service-order
// part, stock label). Filled from a stock code or loaded from the document's item record;
// each document maps it to its own item record, so it is never written whole.
//
// New lines come zero-filled from the document-line pool; new gives nullptr, and constructs
// nothing, when the pool is exhausted. A line owns its serial units.
class TLineItem final {
  public:
    TLineItem() = default;
    ~TLineItem();
    TLineItem(const TLineItem&) = delete;
    TLineItem& operator=(const TLineItem&) = delete;

    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    char code[16]{};
    char category[11]{};
    char subCategory[11]{};
    char manufacturer[31]{};
    char model[11]{};
    char description[31]{};
    char location[16]{};
    VendorHistoryEntry vendorHistory[kVendorHistoryEntries]{};  // newest first
    char firstVendor[16]{};  // vendorHistory[0]'s vendor: on-line purchase orders group by it
    float onHand = 0;
    float allocated = 0;
    float onOrder = 0;
    float available = 0;  // onHand - allocated when filled
    float ordered = 0;    // order and purchase-order lines
    float before = 0;     // shipped (orders) or received (purchase orders) before
    float now = 0;        // this line's quantity now; labels: the number of labels
    float prices[5]{};    // list, sale, discount 1 to 3
    float cost = 0;       // purchase-order lines: the purchase cost
    float actualCost = 0;
    float stockCost = 0;  // the stock code's cost when filled
    float price = 0;
    uint8_t taxFlags = 0;  // bit 0 taxable, bit 1 GST
    uint8_t serialized = 0;
    int32_t itemOffset = 0;  // 0 until the line's item record is written
    // The line's units (a SortedSerialItems of 50 growing by 50) when its code is serialized.
    std::unique_ptr<TSerialDCollection> serials;
    char text[16]{};
    float weight = 0;
    uint8_t removed = 0;      // removed while editing; the save acts on it
    float savedQuantity = 0;  // the quantity in the item file, so a save posts the difference
    float suggested = 0;      // on-line purchase orders: the suggested quantity
};
