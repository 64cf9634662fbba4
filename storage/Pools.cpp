/*
 * Hands out and takes back storage for customer, stock code, vendor and summary records, with one
 * pool per record type sized by that type's sizeof. An alloc function goes through take, which
 * gets a block from the type's pool and builds the object in it; the matching free function passes
 * the pointer to that same pool. The serial unit and document line pools have no such pair here,
 * only their accessors.
 */
#include "storage/Pools.h"

#include <new>

#include "storage/TLineItem.h"
#include "storage/TSerialStruct.h"

namespace {
// Never destroyed: blocks may still be returned while static objects are torn down.
FixedSizePool& makePool(std::size_t blockSize, std::size_t blocksPerChunk) {
    return *new FixedSizePool(blockSize, blocksPerChunk);
}

// The pool passed must be the one sized for T, as nothing here checks it: a 664-byte TCustomer
// built in a 98-byte summary block would overrun it.
template <class T>
T* take(FixedSizePool& pool) {
    void* block = pool.allocate();
    // Null is tested first because placement new would construct at a null address. T{}
    // initialises the object anew, whatever the block held before.
    return block ? new (block) T{} : nullptr;
}
}  // namespace

FixedSizePool& custRecordPool() {
    // The static reference is bound once, even when threads race to the first call, so later calls
    // reach the same pool. A chunk of 200 blocks holds 200 x 664 = 132,800 bytes of records.
    static FixedSizePool& pool = makePool(sizeof(TCustomer), 200);
    return pool;
}
FixedSizePool& custSummaryPool() {
    static FixedSizePool& pool = makePool(sizeof(TCustSummaryItem), 50);
    return pool;
}
FixedSizePool& codeRecordPool() {
    static FixedSizePool& pool = makePool(sizeof(TStockCode), 200);
    return pool;
}
FixedSizePool& vendorRecordPool() {
    static FixedSizePool& pool = makePool(sizeof(TVendor), 50);
    return pool;
}
FixedSizePool& serialUnitPool() {
    static FixedSizePool& pool = makePool(sizeof(TSerialStruct), 200);
    return pool;
}
FixedSizePool& codeSummaryPool() {
    static FixedSizePool& pool = makePool(sizeof(TCodeSummaryItem), 200);
    return pool;
}
FixedSizePool& lineItemPool() {
    static FixedSizePool& pool = makePool(sizeof(TLineItem), 50);
    return pool;
}

TCustomer* allocCustRecord() {
    return take<TCustomer>(custRecordPool());
}
void freeCustRecord(TCustomer* record) {
    // No destructor is run here before the block goes back, so a member owning memory would leak
    // it.
    custRecordPool().release(record);
}
TCustSummaryItem* allocCustSummaryItem() {
    return take<TCustSummaryItem>(custSummaryPool());
}
void freeCustSummaryItem(TCustSummaryItem* item) {
    custSummaryPool().release(item);
}
TStockCode* allocCodeRecord() {
    return take<TStockCode>(codeRecordPool());
}
void freeCodeRecord(TStockCode* record) {
    codeRecordPool().release(record);
}
TVendor* allocVendorRecord() {
    return take<TVendor>(vendorRecordPool());
}
void freeVendorRecord(TVendor* record) {
    vendorRecordPool().release(record);
}
TCodeSummaryItem* allocCodeSummaryItem() {
    return take<TCodeSummaryItem>(codeSummaryPool());
}
void freeCodeSummaryItem(TCodeSummaryItem* item) {
    codeSummaryPool().release(item);
}
