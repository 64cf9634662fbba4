#pragma once

#include <cstddef>
#include <memory>

#include "storage/FixedSizePool.h"
#include "storage/SummaryItems.h"
#include "storage/TCustomer.h"
#include "storage/TStockCode.h"
#include "storage/TVendor.h"

// The record buffers and items taken and returned in large numbers come from fixed-size pools:
// every take gives a zero-filled block, or nullptr when memory is exhausted; every return
// gives the block back to its pool (nullptr and blocks not in use are ignored). The pools are
// made on first use and kept for the rest of the run.
//
//   pool                   block                      blocks per chunk
//   customer record        TCustomer, 664             200
//   customer summary item  TCustSummaryItem, 98        50
//   stock code record      TStockCode, 577            200
//   vendor record          TVendor, 613                50
//   serial unit            TSerialStruct, 98          200  (TSerialStruct::operator new)
//   code summary item      TCodeSummaryItem, 135      200
//   document line          TLineItem                   50  (TLineItem::operator new)

TCustomer* allocCustRecord();
void freeCustRecord(TCustomer* record);
TCustSummaryItem* allocCustSummaryItem();
void freeCustSummaryItem(TCustSummaryItem* item);
TStockCode* allocCodeRecord();
void freeCodeRecord(TStockCode* record);
TVendor* allocVendorRecord();
void freeVendorRecord(TVendor* record);
TCodeSummaryItem* allocCodeSummaryItem();
void freeCodeSummaryItem(TCodeSummaryItem* item);

// The pools themselves, for the two classes that allocate through them and for inspection.
FixedSizePool& custRecordPool();
FixedSizePool& custSummaryPool();
FixedSizePool& codeRecordPool();
FixedSizePool& vendorRecordPool();
FixedSizePool& serialUnitPool();
FixedSizePool& codeSummaryPool();
FixedSizePool& lineItemPool();

// Owning handles that return the block to its pool: a Func object's record buffer, say.
struct PoolReturn {
    void operator()(TCustomer* p) const { freeCustRecord(p); }
    void operator()(TCustSummaryItem* p) const { freeCustSummaryItem(p); }
    void operator()(TStockCode* p) const { freeCodeRecord(p); }
    void operator()(TVendor* p) const { freeVendorRecord(p); }
    void operator()(TCodeSummaryItem* p) const { freeCodeSummaryItem(p); }
};
template <class T>
using PoolPtr = std::unique_ptr<T, PoolReturn>;

inline PoolPtr<TCustomer> takeCustRecord() {
    return PoolPtr<TCustomer>(allocCustRecord());
}
inline PoolPtr<TCustSummaryItem> takeCustSummaryItem() {
    return PoolPtr<TCustSummaryItem>(allocCustSummaryItem());
}
inline PoolPtr<TStockCode> takeCodeRecord() {
    return PoolPtr<TStockCode>(allocCodeRecord());
}
inline PoolPtr<TVendor> takeVendorRecord() {
    return PoolPtr<TVendor>(allocVendorRecord());
}
inline PoolPtr<TCodeSummaryItem> takeCodeSummaryItem() {
    return PoolPtr<TCodeSummaryItem>(allocCodeSummaryItem());
}
