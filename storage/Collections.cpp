/*
 * Supplies what differs between the sorted collections: how an element is destroyed and how two
 * elements compare. The constructors pass fixed sorting and ownership flags to the shared base,
 * and some let the caller choose whether duplicates are allowed. Each compare returns a negative,
 * zero or positive value, and zero also decides what counts as a duplicate. Where the order can
 * change, compare reads orderId_, so setOrder stores the new id before it sorts.
 */
#include "storage/Collections.h"

#include <cmath>
#include <cstring>

#include "storage/Pools.h"
#include "storage/SOJobStructure.h"
#include "storage/SummaryItems.h"
#include "storage/TARTransaction.h"
#include "storage/TLineItem.h"
#include "storage/TSerialStruct.h"
#include "storage/TStockCode.h"
#include "storage/TVendor.h"

// The destroy functions are template arguments of the collection classes. Their bodies belong
// here, where the element types are complete; the header only declares those types, and deleting
// an incomplete type would not run its destructor properly.
void destroyCodeRecord(TStockCode* record) {
    freeCodeRecord(record);
}
void destroyLineItem(TLineItem* line) {
    delete line;
}
void destroySerialUnit(TSerialStruct* unit) {
    delete unit;
}
void destroyVendorRecord(TVendor* record) {
    freeVendorRecord(record);
}
void destroyCustSummaryItem(TCustSummaryItem* item) {
    freeCustSummaryItem(item);
}
void destroyCodeSummaryItem(TCodeSummaryItem* item) {
    freeCodeSummaryItem(item);
}
void destroyJob(SOJobStructure* job) {
    delete job;
}
void destroyTransactionCopy(TARTransaction* copy) {
    delete copy;
}

namespace {
// Reduces the result to -1, 0 or 1 before narrowing. Casting the int directly could lose the sign
// or turn a difference such as 65536 into 0, making unequal texts look equal.
int16_t sign(int value) {
    return static_cast<int16_t>((value > 0) - (value < 0));
}

// Texts compare as unsigned bytes up to their terminator; a text that fills its field may have
// none, so no compare reads past the field.
template <std::size_t N>
int16_t compareText(const char (&key)[N], const char (&element)[N]) {
    // N is deduced from both arguments, so the two fields must have the same size or the call does
    // not compile.
    return sign(std::strncmp(key, element, N));
}

template <class Number>
int16_t compareNumber(Number key, Number element) {
    // Compares instead of subtracting, because a difference could wrap or overflow: for unsigned 2
    // and 5 this gives 0 - 1 = -1.
    return static_cast<int16_t>((key > element) - (key < element));
}

// Percentages less than a whole unit apart are equal: the difference is cut toward zero.
// Differences beyond the 16-bit range are held at its ends, and one that is not a number is 0.
int16_t comparePercentage(float key, float element) {
    // For example, 12.9 against 12.0 gives 0, and 12.0 against 10.5 gives 1. The checks must come
    // before the cast, since converting a float outside the 16-bit range is undefined. NaN needs
    // its own test because it fails both range comparisons.
    float difference = key - element;
    if (std::isnan(difference)) return 0;
    if (difference >= 32767.0f) return 32767;
    if (difference <= -32768.0f) return -32768;
    return static_cast<int16_t>(difference);
}

// The second result counts only when the first is 0. Both are computed before the call, so neither
// compare may depend on the other having found a tie.
int16_t thenBy(int16_t first, int16_t second) {
    return first != 0 ? first : second;
}
}  // namespace

SortedLineItems::SortedLineItems(uint16_t limit, uint16_t delta, int16_t orderId)
    : LIDCollection(limit, delta, 1, 0, 1, 1), orderId_(orderId) {}

int16_t SortedLineItems::compare(const TLineItem* key, const TLineItem* element) const {
    // The code serves as tie-breaker in vendor order and as the whole key otherwise. By vendor,
    // vendor "A" with code "9" comes before vendor "B" with code "1".
    int16_t byCode = compareText(key->code, element->code);
    if (orderId_ == kOrderByVendor) {
        return thenBy(compareText(key->firstVendor, element->firstVendor), byCode);
    }
    return byCode;
}

void SortedLineItems::setOrder(int16_t orderId) {
    orderId_ = orderId;
    sort();
}

SortedSerialItems::SortedSerialItems(uint16_t limit, uint16_t delta)
    : TSerialDCollection(limit, delta, 1, 0, 1, 1) {}

int16_t SortedSerialItems::compare(const TSerialStruct* key, const TSerialStruct* element) const {
    // The same serial number under two stock codes makes two distinct units; only a match in both
    // fields compares as 0.
    return thenBy(compareText(key->stockCode, element->stockCode),
                  compareText(key->serialNumber, element->serialNumber));
}

SortedCodeCollection::SortedCodeCollection(uint16_t limit, uint16_t delta, int16_t orderId,
                                           int16_t duplicates)
    : SCodeDCollection(limit, delta, 1, duplicates, 1, 1), orderId_(orderId) {}

int16_t SortedCodeCollection::compare(const TStockCode* key, const TStockCode* element) const {
    int16_t byCode = compareText(key->code, element->code);
    switch (orderId_) {
        case kOrderByCategory:
            return thenBy(compareText(key->category, element->category), byCode);
        case kOrderByManufacturer:
            return thenBy(compareText(key->manufacturer, element->manufacturer), byCode);
        case kOrderByVendor:
            // Only the first history entry is read, so vendors further down the history do not
            // affect the order.
            return thenBy(
                compareText(key->vendorHistory[0].vendorCode, element->vendorHistory[0].vendorCode),
                byCode);
        default:
            return byCode;
    }
}

void SortedCodeCollection::setOrder(int16_t orderId) {
    orderId_ = orderId;
    sort();
}

SortedVendorCollection::SortedVendorCollection(uint16_t limit, uint16_t delta, int16_t orderId)
    : VIDCollection(limit, delta, 1, 0, 1, 1), orderId_(orderId) {}

int16_t SortedVendorCollection::compare(const TVendor* key, const TVendor* element) const {
    int16_t byCode = compareText(key->code, element->code);
    // Vendors that share a name stay distinct through their codes.
    if (orderId_ == kOrderByName) return thenBy(compareText(key->name, element->name), byCode);
    return byCode;
}

void SortedVendorCollection::setOrder(int16_t orderId) {
    orderId_ = orderId;
    sort();
}

SummaryCustCollection::SummaryCustCollection(uint16_t limit, uint16_t delta, int16_t orderId,
                                             int16_t duplicates, int16_t option)
    : CSummaryDCollection(limit, delta, 1, duplicates, 1, 1), orderId_(orderId), option_(option) {}

int16_t SummaryCustCollection::compare(const TCustSummaryItem* key,
                                       const TCustSummaryItem* element) const {
    switch (orderId_) {
        case kOrderByNumber:
            // Customers with the same number are still told apart by name.
            return thenBy(compareNumber(key->number, element->number),
                          compareText(key->name, element->name));
        case kOrderByZip:
            // There is no tie-breaker here, so two customers in the same zip compare as equal, and
            // whether both can be held depends on the duplicates flag given to the constructor.
            return compareText(key->zip, element->zip);
        default:
            // The number is not consulted, so customers with identical names compare as equal in
            // this order.
            return compareText(key->name, element->name);
    }
}

void SummaryCustCollection::setOrder(int16_t orderId) {
    orderId_ = orderId;
    sort();
}

SummaryCodeCollection::SummaryCodeCollection(uint16_t limit, uint16_t delta, int16_t orderId,
                                             int16_t duplicates)
    : CDSummaryDCollection(limit, delta, 1, duplicates, 1, 1), orderId_(orderId) {}

int16_t SummaryCodeCollection::compare(const TCodeSummaryItem* key,
                                       const TCodeSummaryItem* element) const {
    int16_t byCode = compareText(key->code, element->code);
    switch (orderId_) {
        case kOrderByCategory:
            return thenBy(compareText(key->category, element->category), byCode);
        case kOrderByManufacturer:
            return thenBy(compareText(key->manufacturer, element->manufacturer), byCode);
        case kOrderByNumber:
            return thenBy(compareNumber(key->wholeNumber, element->wholeNumber), byCode);
        case kOrderByPercentage:
            // Percentages 45.2 and 45.9 tie, so the codes decide: 45.9 with code "A" comes before
            // 45.2 with code "B".
            return thenBy(comparePercentage(key->percentage, element->percentage), byCode);
        default:
            return byCode;
    }
}

void SummaryCodeCollection::setOrder(int16_t orderId) {
    orderId_ = orderId;
    sort();
}

ARCollection::ARCollection(uint16_t limit, uint16_t delta)
    : AInfoDCollection(limit, delta, 1, 1, 0, 0) {}

int16_t ARCollection::compare(const TARTransaction* key, const TARTransaction* element) const {
    // Copies with the same offset compare as 0, yet can be held together because this collection
    // is built with duplicates allowed.
    return compareNumber(key->recordOffset, element->recordOffset);
}

JobCollection::JobCollection(uint16_t limit, uint16_t delta)
    : SOJInfoDCollection(limit, delta, 1, 0, 1, 1) {}

int16_t JobCollection::compare(const SOJobStructure* key, const SOJobStructure* element) const {
    // Only jobNumber is read, so a key needs no other field filled in, and a second job with the
    // same number counts as a duplicate.
    return compareNumber(key->jobNumber, element->jobNumber);
}
