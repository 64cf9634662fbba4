#pragma once

#include <cstddef>
#include <cstdint>

#include "storage/RecordBytes.h"

// INVOICE.DAT, one invoice header per 645-byte record, and INVITEMS.DAT, one invoice line per
// 113-byte record; record n at n * size. Record 0 of INVOICE.DAT holds the data version (bytes
// 0-3), the recalculation request (bytes 4-7, int32) and the creation date (bytes 8-16); record 0
// of INVITEMS.DAT the data version alone.
#pragma pack(push, 1)

struct TInvoiceHeader {
    uint8_t reserved[4];
    int32_t number;  // record 0: the recalculation request
    char date[9];    // YYYYMMDD: the day it was saved
    int32_t customerNumber;
    char terms[16];
    char customerPo[16];
    char salesperson[16];
    uint8_t reserved2[2];
    uint8_t taxExempt;
    float taxRate;
    uint8_t noGst;
    float gstRate;
    float cash;
    float check;
    float charge;
    float account;  // shown only: not taken off the balance
    float depositApplied;
    float creditTotal;
    float shipping;
    float subtotal;
    float tax;
    float gst;
    float balance;  // the amount of its account transaction
    uint8_t gstInUse;
    char reference[16];
    char shipVia[16];
    int32_t returnOf;  // a return: the invoice it was made against (0 on returns made before)
    uint8_t reserved3[20];
    float writeoffTotal;
    float paid;
    int32_t orderNumber;
    uint8_t reserved4[5];
    uint8_t beingEdited;
    uint8_t reserved5;
    uint8_t taxOnGst;
    uint8_t purged;
    char notes[181];
    char altName[31];
    char altStreet1[26];
    char altStreet2[26];
    char altCity[21];
    char altState[21];
    char altZip[11];
    uint8_t reserved6[125];
};

struct TInvoiceItem {
    uint8_t reserved[4];
    int32_t number;
    char stockCode[16];
    float quantity;  // negative on a return
    float unitPrice;
    float cost;
    float actualCost;  // the cost of its serial units
    uint8_t taxFlags;  // bit 0 taxable, bit 1 GST
    uint8_t reserved2[4];
    uint8_t serialized;
    char text[16];
    uint8_t purged;
    uint8_t reserved3[50];
};

#pragma pack(pop)

static_assert(sizeof(TInvoiceHeader) == 645);
static_assert(offsetof(TInvoiceHeader, number) == 4);
static_assert(offsetof(TInvoiceHeader, date) == 8);
static_assert(offsetof(TInvoiceHeader, customerNumber) == 17);
static_assert(offsetof(TInvoiceHeader, terms) == 21);
static_assert(offsetof(TInvoiceHeader, salesperson) == 53);
static_assert(offsetof(TInvoiceHeader, taxExempt) == 71);
static_assert(offsetof(TInvoiceHeader, noGst) == 76);
static_assert(offsetof(TInvoiceHeader, cash) == 81);
static_assert(offsetof(TInvoiceHeader, shipping) == 105);
static_assert(offsetof(TInvoiceHeader, balance) == 121);
static_assert(offsetof(TInvoiceHeader, gstInUse) == 125);
static_assert(offsetof(TInvoiceHeader, shipVia) == 142);
static_assert(offsetof(TInvoiceHeader, returnOf) == 158);
static_assert(offsetof(TInvoiceHeader, writeoffTotal) == 182);
static_assert(offsetof(TInvoiceHeader, orderNumber) == 190);
static_assert(offsetof(TInvoiceHeader, beingEdited) == 199);
static_assert(offsetof(TInvoiceHeader, taxOnGst) == 201);
static_assert(offsetof(TInvoiceHeader, purged) == 202);
static_assert(offsetof(TInvoiceHeader, notes) == 203);
static_assert(offsetof(TInvoiceHeader, altName) == 384);
static_assert(offsetof(TInvoiceHeader, altStreet2) == 441);
static_assert(offsetof(TInvoiceHeader, altState) == 488);
static_assert(offsetof(TInvoiceHeader, altZip) == 509);
static_assert(offsetof(TInvoiceHeader, reserved6) == 520);

static_assert(sizeof(TInvoiceItem) == 113);
static_assert(offsetof(TInvoiceItem, stockCode) == 8);
static_assert(offsetof(TInvoiceItem, quantity) == 24);
static_assert(offsetof(TInvoiceItem, actualCost) == 36);
static_assert(offsetof(TInvoiceItem, taxFlags) == 40);
static_assert(offsetof(TInvoiceItem, serialized) == 45);
static_assert(offsetof(TInvoiceItem, text) == 46);
static_assert(offsetof(TInvoiceItem, purged) == 62);
