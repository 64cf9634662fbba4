#pragma once

#include <cstdint>

#include "storage/DCollection.h"

struct TStockCode;
struct TSerialStruct;
struct TVendor;
struct TCustSummaryItem;
struct TCodeSummaryItem;
struct TARTransaction;
struct SOJobStructure;
class TLineItem;

// Sort orders as the criteria dialogs give them (their radio-button ids).
inline constexpr int16_t kOrderByCode = 150;
inline constexpr int16_t kOrderByCategory = 151;
inline constexpr int16_t kOrderByManufacturer = 152;
inline constexpr int16_t kOrderByName = 153;
inline constexpr int16_t kOrderByNumber = 154;  // customer number, whole quantity
inline constexpr int16_t kOrderByZip = 155;
inline constexpr int16_t kOrderByVendor = 156;
inline constexpr int16_t kOrderByPercentage = 157;

// How each instance deletes an element.
void destroyCodeRecord(TStockCode* record);
void destroyLineItem(TLineItem* line);
void destroySerialUnit(TSerialStruct* unit);
void destroyVendorRecord(TVendor* record);
void destroyCustSummaryItem(TCustSummaryItem* item);
void destroyCodeSummaryItem(TCodeSummaryItem* item);
void destroyJob(SOJobStructure* job);
void destroyTransactionCopy(TARTransaction* copy);

// The instances, one per element type; the sorted classes below supply compare. Arguments of
// the constructors: limit, delta, sorted, duplicates allowed, reject duplicates, owns.
class SCodeDCollection : public DCollection<TStockCode, destroyCodeRecord> {
    using DCollection::DCollection;
};
class LIDCollection : public DCollection<TLineItem, destroyLineItem> {
    using DCollection::DCollection;
};
class TSerialDCollection : public DCollection<TSerialStruct, destroySerialUnit> {
    using DCollection::DCollection;
};
class VIDCollection : public DCollection<TVendor, destroyVendorRecord> {
    using DCollection::DCollection;
};
class CSummaryDCollection : public DCollection<TCustSummaryItem, destroyCustSummaryItem> {
    using DCollection::DCollection;
};
class CDSummaryDCollection : public DCollection<TCodeSummaryItem, destroyCodeSummaryItem> {
    using DCollection::DCollection;
};
class AInfoDCollection : public DCollection<TARTransaction, destroyTransactionCopy> {
    using DCollection::DCollection;
};
class SOJInfoDCollection : public DCollection<SOJobStructure, destroyJob> {
    using DCollection::DCollection;
};
// Copies of order headers and of service-order headers, records of the sales and service
// folders, which give the element type and derive the sorted class.
template <class OrderCopy>
class OInfoDCollection : public DCollection<OrderCopy, plainDelete<OrderCopy>> {
    using DCollection<OrderCopy, plainDelete<OrderCopy>>::DCollection;
};
template <class ServiceOrderCopy>
class SInfoDCollection : public DCollection<ServiceOrderCopy, plainDelete<ServiceOrderCopy>> {
    using DCollection<ServiceOrderCopy, plainDelete<ServiceOrderCopy>>::DCollection;
};

// A document's lines: sorted, no duplicates, rejecting, owning. Order 156: first vendor, then
// code; any other: code (so a second line with a code already present is refused).
class SortedLineItems final : public LIDCollection {
  public:
    SortedLineItems(uint16_t limit, uint16_t delta, int16_t orderId);
    int16_t compare(const TLineItem* key, const TLineItem* element) const override;
    void setOrder(int16_t orderId);
    int16_t orderId() const { return orderId_; }

  private:
    int16_t orderId_;
};

// A line's serial units by stock code, then serial number: no duplicates, rejecting, owning.
class SortedSerialItems final : public TSerialDCollection {
  public:
    SortedSerialItems(uint16_t limit, uint16_t delta);
    int16_t compare(const TSerialStruct* key, const TSerialStruct* element) const override;
};

// Stock-code buffers. Order 151: category, then code; 152: manufacturer, then code; 156: the
// first vendor-history entry's vendor, then code; any other: code.
class SortedCodeCollection final : public SCodeDCollection {
  public:
    SortedCodeCollection(uint16_t limit, uint16_t delta, int16_t orderId, int16_t duplicates);
    int16_t compare(const TStockCode* key, const TStockCode* element) const override;
    void setOrder(int16_t orderId);
    int16_t orderId() const { return orderId_; }

  private:
    int16_t orderId_;
};

// Vendor buffers. Order 153: name, then code; any other: code.
class SortedVendorCollection final : public VIDCollection {
  public:
    SortedVendorCollection(uint16_t limit, uint16_t delta, int16_t orderId);
    int16_t compare(const TVendor* key, const TVendor* element) const override;
    void setOrder(int16_t orderId);
    int16_t orderId() const { return orderId_; }

  private:
    int16_t orderId_;
};

// Customer summary items. Order 154: number, then name; 155: zip alone (equal zips are equal);
// any other: name. `option` is kept but has no effect.
class SummaryCustCollection final : public CSummaryDCollection {
  public:
    SummaryCustCollection(uint16_t limit, uint16_t delta, int16_t orderId, int16_t duplicates,
                          int16_t option = 0);
    int16_t compare(const TCustSummaryItem* key, const TCustSummaryItem* element) const override;
    void setOrder(int16_t orderId);
    int16_t orderId() const { return orderId_; }
    int16_t option() const { return option_; }

  private:
    int16_t orderId_;
    int16_t option_;
};

// Code summary items. Order 151: category, then code; 152: manufacturer, then code; 154: whole
// number, then code; 157: percentage, then code, where percentages less than 1 apart are
// equal; any other: code.
class SummaryCodeCollection final : public CDSummaryDCollection {
  public:
    SummaryCodeCollection(uint16_t limit, uint16_t delta, int16_t orderId, int16_t duplicates);
    int16_t compare(const TCodeSummaryItem* key, const TCodeSummaryItem* element) const override;
    void setOrder(int16_t orderId);
    int16_t orderId() const { return orderId_; }

  private:
    int16_t orderId_;
};

// Copies of receivable transactions by their recordOffset: sorted, duplicates allowed, not
// owning (the copies belong to whoever made them).
class ARCollection final : public AInfoDCollection {
  public:
    ARCollection(uint16_t limit, uint16_t delta);
    int16_t compare(const TARTransaction* key, const TARTransaction* element) const override;
};

// A service order's jobs by job number: no duplicates, rejecting, owning.
class JobCollection final : public SOJInfoDCollection {
  public:
    JobCollection(uint16_t limit, uint16_t delta);
    int16_t compare(const SOJobStructure* key, const SOJobStructure* element) const override;
};
