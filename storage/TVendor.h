/*
 * Lays out a vendor record as byte-sized members alone, so no padding can arise and an offset is
 * the sum of the sizes before it; the asserts stop the build when a changed field would shift the
 * stored data.
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include "storage/RecordBytes.h"

// VENDOR.DAT, one vendor per 613-byte record; record n at n * 613, record 0 the header.
// Offsets are in the static_asserts below; the phone fields hold "999-999-9999".
#pragma pack(push, 1)

struct TVendor {
    uint8_t reserved[4];  // the data version in record 0
    char code[16];        // VENDOR.IDX key
    char name[31];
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
    char contact[21];
    // Twelve characters of the form above and the terminator.
    char phone[13];
    char extension[6];
    char fax[13];
    char customerServicePhone[13];
    char techSupportPhone[13];
    char terms[16];
    char customerNumber[24];
    uint8_t beingEdited;
    uint8_t deleted;
    // Takes up the rest of the record: 382 + 231 = 613.
    char notes[231];
};

#pragma pack(pop)

static_assert(sizeof(TVendor) == 613);
static_assert(offsetof(TVendor, code) == 4);
static_assert(offsetof(TVendor, name) == 20);
// 20 for the start of name, then 31 + 26 + 26 gives 103.
static_assert(offsetof(TVendor, shipCity) == 103);
static_assert(offsetof(TVendor, shipZip) == 145);
static_assert(offsetof(TVendor, mailStreet1) == 156);
static_assert(offsetof(TVendor, mailZip) == 250);
static_assert(offsetof(TVendor, contact) == 261);
static_assert(offsetof(TVendor, phone) == 282);
static_assert(offsetof(TVendor, fax) == 301);
static_assert(offsetof(TVendor, techSupportPhone) == 327);
static_assert(offsetof(TVendor, terms) == 340);
static_assert(offsetof(TVendor, customerNumber) == 356);
// Both flags follow customerNumber directly: 356 + 24 = 380, then 381.
static_assert(offsetof(TVendor, beingEdited) == 380);
static_assert(offsetof(TVendor, deleted) == 381);
static_assert(offsetof(TVendor, notes) == 382);
