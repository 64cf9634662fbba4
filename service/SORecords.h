#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "storage/RecordBytes.h"
#include "storage/RecordCheck.h"
#include "storage/TextField.h"

// SOINFO.DAT, one service-order header per 590-byte record; record n at n * 590, record 0 the
// header record. Texts may fill their fields without a terminator; dates are YYYYMMDD.
//
//   OFFSET  SIZE  FIELD
//        4     4  soNumber
//        8     4  customerNumber
//       12  3 x 9 soDate, dateDue, completionDate
//       41    16  serviceRep
//       57    31  manufacturer
//       88    11  model
//       99    19  serialNumber
//      118    19  alternateId
//      137    11  purchaseDate, MM/DD/YYYY as typed
//      195   181  notes
//      376  3 x 4 pickupCharge, deliveryCharge, labourRate
//      388    18  terms
//      406     1  taxExempt
//      407     4  localTaxRate
//      411     1  noGst
//      412     4  gstRate
//      416  5 x 4 cashTendered, checkTendered, cardTendered, onAccount, prepaid
//      436     4  reserved float
//      440  5 x 4 shipping, subtotal, tax, gst, balance
//      460     1  gstApplies
//      462  3 x 1 status (0 open, 1 complete), beingEdited, deleted
//      540  2 x 1 labourFlags, taxOnGst
#pragma pack(push, 1)

struct TSOHeader {
    uint8_t reserved[4];
    int32_t soNumber;
    int32_t customerNumber;
    char soDate[9];
    char dateDue[9];
    char completionDate[9];
    uint8_t reserved2[2];
    char serviceRep[16];
    char manufacturer[31];
    char model[11];
    char serialNumber[19];
    char alternateId[19];
    char purchaseDate[11];
    uint8_t reserved3[47];
    char notes[181];
    float pickupCharge;
    float deliveryCharge;
    float labourRate;
    char terms[18];
    uint8_t taxExempt;
    float localTaxRate;
    uint8_t noGst;
    float gstRate;
    float cashTendered;
    float checkTendered;
    float cardTendered;
    float onAccount;
    float prepaid;
    float reservedFloat;
    float shipping;
    float subtotal;
    float tax;
    float gst;
    float balance;
    uint8_t gstApplies;
    uint8_t reserved4;
    uint8_t status;
    uint8_t beingEdited;
    uint8_t deleted;
    uint8_t reserved5[75];
    uint8_t labourFlags;
    uint8_t taxOnGst;
    uint8_t reserved6[48];
};

// SOITEMS.DAT, one part line of a job per 117-byte record.
//
//   OFFSET  SIZE  FIELD
//        4     4  soNumber
//        8     2  jobNumber
//       10    16  stockCode
//       26  4 x 4 quantity, unitPrice, unitCost, serialCost
//       42    16  text
//       58     1  removed
//       59     2  taxFlags: bit 0 taxable, bit 1 GST
//       61     2  serialized
struct TSOItem {
    uint8_t reserved[4];
    int32_t soNumber;
    int16_t jobNumber;
    char stockCode[16];
    float quantity;
    float unitPrice;
    float unitCost;
    float serialCost;
    char text[16];
    uint8_t removed;
    int16_t taxFlags;
    int16_t serialized;
    uint8_t reserved2[54];
};

#pragma pack(pop)

static_assert(sizeof(TSOHeader) == 590);
static_assert(offsetof(TSOHeader, soNumber) == 4);
static_assert(offsetof(TSOHeader, customerNumber) == 8);
static_assert(offsetof(TSOHeader, soDate) == 12);
static_assert(offsetof(TSOHeader, dateDue) == 21);
static_assert(offsetof(TSOHeader, completionDate) == 30);
static_assert(offsetof(TSOHeader, serviceRep) == 41);
static_assert(offsetof(TSOHeader, manufacturer) == 57);
static_assert(offsetof(TSOHeader, purchaseDate) == 137);
static_assert(offsetof(TSOHeader, notes) == 195);
static_assert(offsetof(TSOHeader, pickupCharge) == 376);
static_assert(offsetof(TSOHeader, terms) == 388);
static_assert(offsetof(TSOHeader, taxExempt) == 406);
static_assert(offsetof(TSOHeader, localTaxRate) == 407);
static_assert(offsetof(TSOHeader, noGst) == 411);
static_assert(offsetof(TSOHeader, cashTendered) == 416);
static_assert(offsetof(TSOHeader, prepaid) == 432);
static_assert(offsetof(TSOHeader, shipping) == 440);
static_assert(offsetof(TSOHeader, balance) == 456);
static_assert(offsetof(TSOHeader, gstApplies) == 460);
static_assert(offsetof(TSOHeader, status) == 462);
static_assert(offsetof(TSOHeader, beingEdited) == 463);
static_assert(offsetof(TSOHeader, deleted) == 464);
static_assert(offsetof(TSOHeader, labourFlags) == 540);
static_assert(offsetof(TSOHeader, taxOnGst) == 541);

static_assert(sizeof(TSOItem) == 117);
static_assert(offsetof(TSOItem, soNumber) == 4);
static_assert(offsetof(TSOItem, jobNumber) == 8);
static_assert(offsetof(TSOItem, stockCode) == 10);
static_assert(offsetof(TSOItem, quantity) == 26);
static_assert(offsetof(TSOItem, serialCost) == 38);
static_assert(offsetof(TSOItem, text) == 42);
static_assert(offsetof(TSOItem, removed) == 58);
static_assert(offsetof(TSOItem, taxFlags) == 59);
static_assert(offsetof(TSOItem, serialized) == 61);

// SOITEM.IDX: the SO number, one blank, the job number in three digits ("00000042 012").
inline std::string soItemKey(int32_t soNumber, int16_t jobNumber) {
    return numberKey(soNumber) + ' ' + numberKey(jobNumber, 3);
}

// Fields no service order of the program can hold (storage/RecordCheck.h). The due date is
// stored as entered.
inline bool possibleRecord(const TSOHeader& h) {
    return recordcheck::number(h.soNumber) && recordcheck::reference(h.customerNumber) &&
           recordcheck::date(h.soDate) && recordcheck::date(h.completionDate) &&
           recordcheck::amounts(h.pickupCharge, h.deliveryCharge, h.labourRate, h.localTaxRate,
                                h.gstRate, h.cashTendered, h.checkTendered, h.cardTendered,
                                h.onAccount, h.prepaid, h.shipping, h.subtotal, h.tax, h.gst,
                                h.balance);
}

inline bool possibleRecord(const TSOItem& i) {
    return recordcheck::number(i.soNumber) && i.jobNumber >= 0 && i.jobNumber <= 999 &&
           recordcheck::code(i.stockCode) &&
           recordcheck::amounts(i.quantity, i.unitPrice, i.unitCost, i.serialCost);
}
