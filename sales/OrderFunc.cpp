/*
 * Defines the order files and their indexes, and does the key work and numbering on them. The
 * number and item indexes are optional members that stay empty until openIndexes; nextNumber
 * returns -1 without the number index. The open-order index is handled apart, through
 * OpenDocumentKeys.
 */
#include "sales/OrderFunc.h"

#include "sales/DocumentFiles.h"
#include "storage/DocumentNumbers.h"
#include "storage/TextField.h"

const RecordFileSpec<TOrderHeader> kOrderFile{"ORDER.DAT", offsetof(TOrderHeader, beingEdited)};

const IndexSpec<TOrderHeader> kOrderIndex{
    "ORDER.IDX", KeyIndex::kUniqueKeys,
    [](const TOrderHeader& h, int32_t) { return numberKey(h.number); }};

// The last function limits the entries to orders not completed.
const IndexSpec<TOrderHeader> kOutstandingIndex{
    "ORDEROUT.IDX", KeyIndex::kUniqueKeys,
    [](const TOrderHeader& h, int32_t) { return numberKey(h.number); },
    [](const TOrderHeader& h) { return h.completed == 0; }};

const RecordFileSpec<TOrderItem> kOrderItemFile{"OE_ITEMS.DAT"};

// Equal keys, since the items of one order share its number.
const IndexSpec<TOrderItem> kOrderItemIndex{
    "OE_ITEMS.IDX", KeyIndex::kEqualKeys,
    [](const TOrderItem& i, int32_t) { return numberKey(i.number); }};

OrderFunc::OrderFunc(Window* owner)
    : InvoiceFunc(owner),
      OrderFiles(kOrderFile, kOrderItemFile),
      OpenDocumentKeys(kOutstandingIndex.fileName) {}

OrderFunc::~OrderFunc() = default;

// Opens only what is not open yet and keeps no count, so a single closeIndexes ends every earlier
// open, a caller's included.
int16_t OrderFunc::openIndexes() {
    if (!orderIndex_) orderIndex_.emplace(kOrderIndex);
    if (!itemIndex_) itemIndex_.emplace(kOrderItemIndex);
    return 1;
}

int16_t OrderFunc::closeIndexes() {
    orderIndex_.reset();
    itemIndex_.reset();
    return 1;
}

int16_t OrderFunc::addHeaderKey(int32_t number, int32_t offset) {
    return docfiles::addKey(orderIndex_, numberKey(number), offset);
}

int16_t OrderFunc::removeHeaderKey(int32_t number, int32_t offset) {
    return docfiles::removeKey(orderIndex_, numberKey(number), offset);
}

int16_t OrderFunc::addItemKey(int32_t number, int32_t offset) {
    return docfiles::addKey(itemIndex_, numberKey(number), offset);
}

int16_t OrderFunc::removeItemKey(int32_t number, int32_t offset) {
    return docfiles::removeKey(itemIndex_, numberKey(number), offset);
}

int32_t OrderFunc::nextNumber() {
    if (!orderIndex_) return -1;
    const int32_t last =
        lastDocumentNumber(*orderIndex_, headerFile_, offsetof(TOrderHeader, number),
                           {{itemFile_, offsetof(TOrderItem, number)}});
    // A failure stays -1 instead of becoming number 0; a last number of 41 gives 42, and 0 gives
    // 1.
    return last < 0 ? -1 : last + 1;
}

// The number-sequence placeholder (offset 0) is no order: record 0 is the file's header.
int32_t OrderFunc::findOrder(int32_t number) {
    return docfiles::findNumber(orderIndex_, number);
}
