#pragma once

#include <cstddef>
#include <cstdint>
#include "storage/RecordCheck.h"

// POINFO.DAT, one purchase order per 318-byte header; POITEMS.DAT, one line per 111-byte item.
// Record n at n * size, record 0 the file's header (the data version). Little-endian.
//
//   TPOHeader  OFFSET SIZE  FIELD
//              4      4     poNumber, key "%8.8ld" of POINFO.IDX and PO_OUT.IDX
//              8      16    vendorCode
//              55     9     dateCreated, YYYYMMDD
//              64     1     completed: every live line received in full, or voided
//              65     1     voided: set by Void, so that no maintenance keys the PO again
//              67     1     beingEdited
//              68     18    reference
//              86     1     purged
//              87     181   notes, at most 180 characters
//
//   TPOItem    4      4     poNumber, key "%8.8ld" of POITEM.IDX (equal keys)
//              8      16    stockCode
//              24     4     quantityOrdered (float)
//              28     4     quantityReceived (float)
//              32     4     cost (float)
//              39     1     renameBlocked: a stock-code rename leaves the line alone
//              40     16    lineText
//              56     1     removed
#pragma pack(push, 1)

struct TPOHeader {
    uint8_t reserved[4];
    int32_t poNumber;
    char vendorCode[16];
    uint8_t reserved2[31];
    char dateCreated[9];
    uint8_t completed;
    uint8_t voided;
    uint8_t reserved3;
    uint8_t beingEdited;
    char reference[18];
    uint8_t purged;
    char notes[181];
    uint8_t reserved4[50];
};

struct TPOItem {
    uint8_t reserved[4];
    int32_t poNumber;
    char stockCode[16];
    float quantityOrdered;
    float quantityReceived;
    float cost;
    uint8_t reserved2[3];
    uint8_t renameBlocked;
    char lineText[16];
    uint8_t removed;
    uint8_t reserved3[54];
};

#pragma pack(pop)

static_assert(sizeof(TPOHeader) == 318);
static_assert(offsetof(TPOHeader, poNumber) == 4);
static_assert(offsetof(TPOHeader, vendorCode) == 8);
static_assert(offsetof(TPOHeader, dateCreated) == 55);
static_assert(offsetof(TPOHeader, completed) == 64);
static_assert(offsetof(TPOHeader, voided) == 65);
static_assert(offsetof(TPOHeader, beingEdited) == 67);
static_assert(offsetof(TPOHeader, reference) == 68);
static_assert(offsetof(TPOHeader, purged) == 86);
static_assert(offsetof(TPOHeader, notes) == 87);
static_assert(sizeof(TPOItem) == 111);
static_assert(offsetof(TPOItem, stockCode) == 8);
static_assert(offsetof(TPOItem, quantityOrdered) == 24);
static_assert(offsetof(TPOItem, quantityReceived) == 28);
static_assert(offsetof(TPOItem, cost) == 32);
static_assert(offsetof(TPOItem, renameBlocked) == 39);
static_assert(offsetof(TPOItem, lineText) == 40);
static_assert(offsetof(TPOItem, removed) == 56);

// Fields no purchase order of the program can hold (storage/RecordCheck.h).
inline bool possibleRecord(const TPOHeader& h) {
    return recordcheck::number(h.poNumber) && recordcheck::date(h.dateCreated) &&
           recordcheck::text(h.vendorCode);
}

inline bool possibleRecord(const TPOItem& i) {
    return recordcheck::number(i.poNumber) && recordcheck::code(i.stockCode) &&
           recordcheck::amounts(i.quantityOrdered, i.quantityReceived, i.cost);
}
