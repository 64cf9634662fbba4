/*
 * Lays a customer out so that the struct in memory matches the file record byte for byte. Packing
 * removes the padding the compiler would otherwise insert, and the assertions at the end stop the
 * build if a listed field moves. A change of width must therefore be balanced within the reserved
 * bytes, or existing files would be misread.
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include "storage/RecordBytes.h"

// CUST.DAT, one customer per 664-byte record; record n at n * 664, record 0 the header.
// A text that fills its whole field is stored without a terminator.
#pragma pack(push, 1)

struct TCustomer {
    uint8_t reserved[4];  // the data version in record 0
    // Read texts with the field width as limit: a 31-character name leaves no NUL, and an
    // unbounded read would run on into firstName.
    char lastName[31];
    char firstName[31];
    uint8_t reserved2[31];
    char shipStreet1[26];
    char shipStreet2[26];
    char shipCity[21];
    char shipState[21];
    char shipZip[11];
    char mailStreet1[26];
    char mailStreet2[26];
    char mailCity[21];
    char mailState[21];
    char mailZip[11];
    char resaleNumber[16];
    char contact[21];
    char phone[13];
    char extension[6];
    char fax[13];
    char terms[16];
    char salesperson[16];
    int32_t number;
    uint8_t beingEdited;
    // Sits at odd offset 413, so use it through the struct and not through a plain int16_t
    // pointer.
    int16_t pricingLevel;  // 0 sale, 1-3 discount 1-3, 4 list
    uint8_t reserved3;
    uint8_t noDelete;
    uint8_t badCheck;
    uint8_t taxExempt;
    uint8_t deleted;
    char dateAdded[9];  // YYYYMMDD
    uint8_t reserved4[4];
    char notes[181];
    float discountPercent;
    // Fills the record up: discountPercent ends at 618, and 618 + 46 = 664.
    uint8_t reserved5[46];
};

#pragma pack(pop)

static_assert(sizeof(TCustomer) == 664);
static_assert(offsetof(TCustomer, lastName) == 4);
static_assert(offsetof(TCustomer, firstName) == 35);
static_assert(offsetof(TCustomer, shipStreet1) == 97);
static_assert(offsetof(TCustomer, shipCity) == 149);
static_assert(offsetof(TCustomer, shipState) == 170);
static_assert(offsetof(TCustomer, shipZip) == 191);
static_assert(offsetof(TCustomer, mailStreet1) == 202);
static_assert(offsetof(TCustomer, mailZip) == 296);
static_assert(offsetof(TCustomer, resaleNumber) == 307);
static_assert(offsetof(TCustomer, phone) == 344);
static_assert(offsetof(TCustomer, terms) == 376);
static_assert(offsetof(TCustomer, salesperson) == 392);
static_assert(offsetof(TCustomer, number) == 408);
static_assert(offsetof(TCustomer, beingEdited) == 412);
static_assert(offsetof(TCustomer, pricingLevel) == 413);
static_assert(offsetof(TCustomer, noDelete) == 416);
static_assert(offsetof(TCustomer, deleted) == 419);
static_assert(offsetof(TCustomer, dateAdded) == 420);
static_assert(offsetof(TCustomer, notes) == 433);
static_assert(offsetof(TCustomer, discountPercent) == 614);
