#pragma once

#include <cstddef>
#include <cstdint>

#include "storage/RecordBytes.h"

#pragma pack(push, 1)

// A customer entry of the customer reports, scans and purges. The zip-code count keeps the
// number of customers in `number`, the city in `name` and the state in `secondText`; the
// undelete list keeps a record offset in `number`.
struct TCustSummaryItem {
    int32_t number;
    char name[62];  // last name padded to 30 and first name, or "last, first"
    char secondText[21];
    char zip[11];
};

// A stock-code entry of the code reports, scans, validations and purges; each report uses the
// fields it needs (the invoice history by code keeps a date MM/DD/YYYY in `subCategory` and
// the invoice number in `wholeNumber`).
struct TCodeSummaryItem {
    char code[16];
    char category[11];
    char subCategory[11];
    char manufacturer[31];
    char description[31];
    char model[11];
    int32_t wholeNumber;
    float quantity;
    float secondQuantity;  // or a price
    float amount1;         // sales
    float amount2;         // cost
    float percentage;      // profit percentage
};

#pragma pack(pop)

static_assert(sizeof(TCustSummaryItem) == 98);
static_assert(offsetof(TCustSummaryItem, name) == 4);
static_assert(offsetof(TCustSummaryItem, secondText) == 66);
static_assert(offsetof(TCustSummaryItem, zip) == 87);

static_assert(sizeof(TCodeSummaryItem) == 135);
static_assert(offsetof(TCodeSummaryItem, category) == 16);
static_assert(offsetof(TCodeSummaryItem, subCategory) == 27);
static_assert(offsetof(TCodeSummaryItem, manufacturer) == 38);
static_assert(offsetof(TCodeSummaryItem, description) == 69);
static_assert(offsetof(TCodeSummaryItem, model) == 100);
static_assert(offsetof(TCodeSummaryItem, wholeNumber) == 111);
static_assert(offsetof(TCodeSummaryItem, quantity) == 115);
static_assert(offsetof(TCodeSummaryItem, percentage) == 131);
