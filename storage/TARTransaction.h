#pragma once

#include <cstddef>
#include <cstdint>

#include "storage/RecordBytes.h"
#include "storage/RecordCheck.h"

// ACCOUNT.DAT, one receivable transaction per 182-byte record; record n at n * 182. Its header
// record is all zeros (no data version).
#pragma pack(push, 1)

struct TARTransaction {
    int32_t customerNumber;
    char date[9];        // YYYYMMDD
    char secondDate[9];  // payments: the date received
    uint8_t type;        // 1 invoice, 2 order, 4 payment, 5 adjustment, 6 S.O., 7 finance, 8 b/f
    int32_t number;
    uint8_t reserved;
    uint8_t purged;
    char text[16];
    float subtotal;
    float tax;
    float gst;
    float cash;
    float check;
    float charge;
    float adjustments;
    float creditTotal;
    float writeoffTotal;
    float amount;
    float balance;
    float previousBalance;
    uint8_t reserved2[5];
    float paid;
    float agingCurrent;
    float aging30;
    float aging60;
    float aging90;
    float applyNow;     // memory only: written as 0
    float discountNow;  // memory only: written as 0
    // Memory only, 0 in the file: a copy on a statement or payment list keeps the byte offset
    // of the record it came from here; ARCollection orders by it.
    int32_t recordOffset;
    uint8_t reserved3[52];
};

#pragma pack(pop)

static_assert(sizeof(TARTransaction) == 182);
static_assert(offsetof(TARTransaction, date) == 4);
static_assert(offsetof(TARTransaction, secondDate) == 13);
static_assert(offsetof(TARTransaction, type) == 22);
static_assert(offsetof(TARTransaction, number) == 23);
static_assert(offsetof(TARTransaction, purged) == 28);
static_assert(offsetof(TARTransaction, text) == 29);
static_assert(offsetof(TARTransaction, subtotal) == 45);
static_assert(offsetof(TARTransaction, amount) == 81);
static_assert(offsetof(TARTransaction, balance) == 85);
static_assert(offsetof(TARTransaction, previousBalance) == 89);
static_assert(offsetof(TARTransaction, paid) == 98);
static_assert(offsetof(TARTransaction, aging90) == 114);
static_assert(offsetof(TARTransaction, applyNow) == 118);
static_assert(offsetof(TARTransaction, discountNow) == 122);
static_assert(offsetof(TARTransaction, recordOffset) == 126);

// Fields no account transaction of the program can hold (storage/RecordCheck.h). Payments,
// adjustments and finance charges carry number 0; the adjustment of the recalculation carries
// neither customer nor date.
inline bool possibleRecord(const TARTransaction& t) {
    const bool knownType = t.type == 1 || t.type == 2 || (t.type >= 4 && t.type <= 8);
    return knownType && recordcheck::reference(t.customerNumber) &&
           recordcheck::reference(t.number) && recordcheck::date(t.date) &&
           recordcheck::date(t.secondDate) &&
           recordcheck::amounts(t.subtotal, t.tax, t.gst, t.cash, t.check, t.charge, t.adjustments,
                                t.creditTotal, t.writeoffTotal, t.amount, t.balance,
                                t.previousBalance, t.paid, t.agingCurrent, t.aging30, t.aging60,
                                t.aging90);
}
