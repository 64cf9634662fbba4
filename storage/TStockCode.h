#pragma once

#include <cstddef>
#include <cstdint>

#include "storage/RecordBytes.h"
#include "storage/RecordCheck.h"

// COUNT.DAT, one stock code per 577-byte record; record n at n * 577, record 0 the header.
//
//   OFFSET  SIZE  FIELD
//        0     4  reserved (the data version in record 0)
//        4    16  code, the COUNT.IDX key
//       20    32  reserved, copied along by Clone
//       52    31  manufacturer
//       83    11  model
//       94    31  description
//      125    11  category
//      136    11  subCategory
//      147     6  unit
//      153    11  location
//      164  6 x 4 cost, listPrice, salePrice, discount1..3
//      188     1  taxFlags (bit 0 taxable, bit 1 GST)
//      189  3 x 4 onHand, minimum, maximum
//      201     1  serialized
//      202     1  reserved
//      203     1  beingEdited
//      204   100  vendorHistory: 5 x {vendorCode[16], lastCost}, newest first
//      304     1  nonDepleting
//      305     1  reserved
//      306  2 x 4 spareValue, weight
//      314     1  deleted
//      315  3 x 4 onOrder, allocated, onRMA
//      327    11  reserved
//      338   181  notes
//      519    58  reserved

#pragma pack(push, 1)

struct VendorHistoryEntry {
    char vendorCode[16];
    float lastCost;
};
static_assert(sizeof(VendorHistoryEntry) == 20);
static_assert(offsetof(VendorHistoryEntry, lastCost) == 16);

inline constexpr int kVendorHistoryEntries = 5;

struct TStockCode {
    uint8_t reserved[4];
    char code[16];
    uint8_t reserved2[32];
    char manufacturer[31];
    char model[11];
    char description[31];
    char category[11];
    char subCategory[11];
    char unit[6];
    char location[11];
    float cost;
    float listPrice;
    float salePrice;
    float discount1;
    float discount2;
    float discount3;
    uint8_t taxFlags;
    float onHand;
    float minimum;
    float maximum;
    uint8_t serialized;
    uint8_t reserved3;
    uint8_t beingEdited;
    VendorHistoryEntry vendorHistory[kVendorHistoryEntries];
    uint8_t nonDepleting;
    uint8_t reserved4;
    float spareValue;
    float weight;
    uint8_t deleted;
    float onOrder;
    float allocated;
    float onRMA;
    uint8_t reserved5[11];
    char notes[181];
    uint8_t reserved6[58];
};

#pragma pack(pop)

static_assert(sizeof(TStockCode) == 577);
static_assert(offsetof(TStockCode, code) == 4);
static_assert(offsetof(TStockCode, manufacturer) == 52);
static_assert(offsetof(TStockCode, model) == 83);
static_assert(offsetof(TStockCode, description) == 94);
static_assert(offsetof(TStockCode, category) == 125);
static_assert(offsetof(TStockCode, subCategory) == 136);
static_assert(offsetof(TStockCode, unit) == 147);
static_assert(offsetof(TStockCode, location) == 153);
static_assert(offsetof(TStockCode, cost) == 164);
static_assert(offsetof(TStockCode, discount3) == 184);
static_assert(offsetof(TStockCode, taxFlags) == 188);
static_assert(offsetof(TStockCode, onHand) == 189);
static_assert(offsetof(TStockCode, serialized) == 201);
static_assert(offsetof(TStockCode, beingEdited) == 203);
static_assert(offsetof(TStockCode, vendorHistory) == 204);
static_assert(offsetof(TStockCode, nonDepleting) == 304);
static_assert(offsetof(TStockCode, weight) == 310);
static_assert(offsetof(TStockCode, deleted) == 314);
static_assert(offsetof(TStockCode, onOrder) == 315);
static_assert(offsetof(TStockCode, allocated) == 319);
static_assert(offsetof(TStockCode, onRMA) == 323);
static_assert(offsetof(TStockCode, notes) == 338);

// Fields no stock code of the program can hold (storage/RecordCheck.h).
inline bool possibleRecord(const TStockCode& c) {
    for (const VendorHistoryEntry& v : c.vendorHistory)
        if (!recordcheck::amount(v.lastCost)) return false;
    return recordcheck::code(c.code) &&
           recordcheck::amounts(c.cost, c.listPrice, c.salePrice, c.discount1, c.discount2,
                                c.discount3, c.onHand, c.minimum, c.maximum, c.weight, c.onOrder,
                                c.allocated, c.onRMA);
}
