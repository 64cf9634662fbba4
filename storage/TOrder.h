#pragma once

#include <cstddef>
#include <cstdint>

#include "storage/RecordBytes.h"
#include "storage/RecordCheck.h"

// ORDER.DAT, one customer order header per 635-byte record, and OE_ITEMS.DAT, one order line per
// 109-byte record; record n at n * size, record 0 of each the data version alone.
#pragma pack(push, 1)

struct TOrderHeader {
    uint8_t reserved[4];
    int32_t number;
    char date[9];  // YYYYMMDD: the day it was first saved
    int32_t customerNumber;
    char terms[16];
    char customerPo[16];
    char salesperson[16];
    uint8_t reserved2[2];
    uint8_t taxExempt;
    float taxRate;
    float gstRate;
    char reference[16];
    char shipVia[16];
    uint8_t shipPartial;
    uint8_t completed;   // nothing left to ship, or voided
    uint8_t shipStatus;  // set in memory only; stored 0
    float cash;
    float check;
    float charge;
    float account;  // shown only: not taken off the balance
    uint8_t reserved3[33];
    uint8_t taxOnGst;
    uint8_t beingEdited;
    uint8_t noGst;
    uint8_t gstInUse;
    float shipping;
    float subtotal;
    float tax;
    float gst;
    float balance;
    float tendersApplied;  // taken into invoices by shipping
    uint8_t purged;
    char notes[181];
    char altName[31];
    char altStreet1[26];
    char altStreet2[26];
    char altCity[21];
    char altState[21];
    char altZip[11];
    uint8_t reserved4[125];
};

struct TOrderItem {
    uint8_t reserved[4];
    int32_t number;
    char stockCode[16];
    float ordered;
    float shipped;  // all shipments together
    uint8_t reserved2[4];
    float unitPrice;
    uint8_t renameLock;
    char text[16];
    uint8_t removed;  // removed from the order, or the order purged
    uint8_t reserved3[51];
};

#pragma pack(pop)

static_assert(sizeof(TOrderHeader) == 635);
static_assert(offsetof(TOrderHeader, number) == 4);
static_assert(offsetof(TOrderHeader, date) == 8);
static_assert(offsetof(TOrderHeader, customerNumber) == 17);
static_assert(offsetof(TOrderHeader, terms) == 21);
static_assert(offsetof(TOrderHeader, salesperson) == 53);
static_assert(offsetof(TOrderHeader, taxExempt) == 71);
static_assert(offsetof(TOrderHeader, reference) == 80);
static_assert(offsetof(TOrderHeader, shipPartial) == 112);
static_assert(offsetof(TOrderHeader, completed) == 113);
static_assert(offsetof(TOrderHeader, cash) == 115);
static_assert(offsetof(TOrderHeader, account) == 127);
static_assert(offsetof(TOrderHeader, taxOnGst) == 164);
static_assert(offsetof(TOrderHeader, beingEdited) == 165);
static_assert(offsetof(TOrderHeader, gstInUse) == 167);
static_assert(offsetof(TOrderHeader, shipping) == 168);
static_assert(offsetof(TOrderHeader, subtotal) == 172);
static_assert(offsetof(TOrderHeader, balance) == 184);
static_assert(offsetof(TOrderHeader, tendersApplied) == 188);
static_assert(offsetof(TOrderHeader, purged) == 192);
static_assert(offsetof(TOrderHeader, notes) == 193);
static_assert(offsetof(TOrderHeader, altName) == 374);
static_assert(offsetof(TOrderHeader, altStreet2) == 431);
static_assert(offsetof(TOrderHeader, altZip) == 499);
static_assert(offsetof(TOrderHeader, reserved4) == 510);

static_assert(sizeof(TOrderItem) == 109);
static_assert(offsetof(TOrderItem, stockCode) == 8);
static_assert(offsetof(TOrderItem, ordered) == 24);
static_assert(offsetof(TOrderItem, shipped) == 28);
static_assert(offsetof(TOrderItem, unitPrice) == 36);
static_assert(offsetof(TOrderItem, renameLock) == 40);
static_assert(offsetof(TOrderItem, text) == 41);
static_assert(offsetof(TOrderItem, removed) == 57);

// Fields no order of the program can hold (storage/RecordCheck.h).
inline bool possibleRecord(const TOrderHeader& h) {
    return recordcheck::number(h.number) && recordcheck::date(h.date) &&
           recordcheck::reference(h.customerNumber) &&
           recordcheck::amounts(h.taxRate, h.gstRate, h.cash, h.check, h.charge, h.account,
                                h.shipping, h.subtotal, h.tax, h.gst, h.balance, h.tendersApplied);
}

inline bool possibleRecord(const TOrderItem& i) {
    return recordcheck::number(i.number) && recordcheck::code(i.stockCode) &&
           recordcheck::amounts(i.ordered, i.shipped, i.unitPrice);
}
