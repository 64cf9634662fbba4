#include "inventory/CodeFunc.h"

#include <sys/stat.h>

#include <cstring>

#include "services/GlobalFunc.h"
#include "storage/FileServices.h"
#include "storage/TConfig.h"
#include "storage/TDataPaths.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"

namespace {
constexpr const char* kIndexFile = "COUNT.IDX";
}  // namespace

void putVendorHistory(TStockCode& record, std::string_view vendor, float unitCost) {
    VendorHistoryEntry* history = record.vendorHistory;
    int found = kVendorHistoryEntries - 1;
    for (int i = 0; i < kVendorHistoryEntries - 1; ++i) {
        if (fieldText(history[i].vendorCode) == vendor) {
            found = i;
            break;
        }
    }
    for (int i = found; i > 0; --i) history[i] = history[i - 1];
    setFieldText(history[0].vendorCode, vendor);
    history[0].lastCost = unitCost;
}

void applyReceipt(TStockCode& record, float quantity, float unitCost, float onOrderChange,
                  std::string_view vendor, int costMethod, int16_t pricePrecision) {
    if (!vendor.empty()) putVendorHistory(record, vendor, unitCost);
    if (costMethod == kAverageCost) {
        // A receipt of nothing (a purchase order saved) leaves the average as it is; stock
        // below zero has no cost to average with.
        if (quantity != 0) {
            const float divisor = record.onHand + quantity;
            float cost = unitCost;
            if (divisor != 0 && record.onHand >= 0) {
                cost =
                    ((record.onHand + record.onRMA) * record.cost + quantity * unitCost) / divisor;
            }
            globalFunc->round(cost, pricePrecision);
            record.cost = cost;
        }
    } else {
        record.cost = unitCost;
    }
    if (record.nonDepleting == 0) {
        record.onHand += quantity;
        record.onOrder += onOrderChange;
    }
}

CodeFunc::CodeFunc(Window* owner)
    : SerialFunc(owner),
      record_(takeCodeRecord()),
      file_(recordLayout<TStockCode>("COUNT.DAT", offsetof(TStockCode, beingEdited),
                                     offsetof(TStockCode, deleted)),
            record_.get()) {}

CodeFunc::~CodeFunc() {
    closeIndex();
}

// ---- file layer

int CodeFunc::openDataFile(int16_t mode) {
    return file_.openDataFile(mode);
}

void CodeFunc::closeDataFile() {
    file_.close();
}

int16_t CodeFunc::createDataFile() {
    return file_.createHeader() == 1 ? 1 : -1;
}

int16_t CodeFunc::openIndex() {
    if (indexOpen_) return 1;
    const std::string path = dataPath(kIndexFile);
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        indexOpen(path, index_, 0);
    } else {
        indexCreate(path, index_, 0);
    }
    indexOpen_ = true;
    return 1;
}

int16_t CodeFunc::closeIndex() {
    if (indexOpen_) indexClose(index_);
    index_ = IndexDescriptor{};
    indexOpen_ = false;
    return 1;
}

int16_t CodeFunc::lookUpCode(std::string_view code, int32_t& offset) {
    offset = -1;
    if (!indexOpen_) return -1;
    IndexEntry entry{};
    setIndexKey(entry, code);
    const int16_t result = indexFind(entry, index_);
    if (result == -1) return -1;
    if (result != 1) return 0;
    offset = entry.recordOffset;
    return 1;
}

int32_t CodeFunc::findCode(std::string_view code) {
    int32_t offset = -1;
    return lookUpCode(code, offset) == 1 ? offset : -1;
}

int16_t CodeFunc::addKey(std::string_view code, int32_t offset) {
    if (!indexOpen_) return -1;
    IndexEntry entry{};
    setIndexKey(entry, code);
    entry.recordOffset = offset;
    const int16_t result = indexAdd(entry, index_);
    indexFlush(index_);
    return result == 1 ? 1 : -1;
}

int16_t CodeFunc::deleteKey(std::string_view code) {
    if (!indexOpen_) return -1;
    IndexEntry entry{};
    setIndexKey(entry, code);
    const int16_t result = indexDelete(entry, index_);
    indexFlush(index_);
    return result == 1 ? 1 : -1;
}

int16_t CodeFunc::readRecord(int handle, int32_t offset) {
    if (handle != file_.handle()) {
        clearRecord();
        return -1;
    }
    return file_.readRecord(offset);
}

int16_t CodeFunc::readRecordInto(int handle, int32_t offset, TStockCode& buffer) {
    const TStockCode saved = *record_;
    const int16_t result = readRecord(handle, offset);
    buffer = *record_;
    *record_ = saved;
    return result;
}

int16_t CodeFunc::readByCode(int handle, std::string_view code) {
    const int32_t offset = findCode(code);
    if (offset <= 0) return -1;
    return readRecord(handle, offset) == 1 ? 1 : -1;
}

int32_t CodeFunc::writeRecord(int handle, int32_t offset) {
    if (handle != file_.handle()) return -1;
    return file_.writeRecord(offset);
}

int32_t CodeFunc::lockRecord(int handle, int32_t offset) {
    if (handle != file_.handle()) return -1;
    return file_.lockRecord(offset);
}

int16_t CodeFunc::unlockRecord(int handle, int32_t offset) {
    if (handle != file_.handle()) return -1;
    return file_.unlockRecord(offset);
}

void CodeFunc::clearRecord() {
    clearRecordBuffer(*record_);
}

void CodeFunc::clearRecordBuffer(TStockCode& buffer) {
    std::memset(static_cast<void*>(&buffer), 0, sizeof buffer);
}

// ---- postings

int16_t CodeFunc::rewriteRecord(int handle, std::string_view code, OnLockFailure onLockFailure,
                                const std::function<bool(TStockCode&)>& change) {
    for (;;) {
        int32_t offset = -1;
        const int16_t found = lookUpCode(code, offset);
        if (found == 0 || (found == 1 && offset <= 0)) return -1;
        if (found == 1 && lockRecord(handle, offset) == offset) {
            int16_t result = -1;
            TStockCode& record = *record_;
            // The entry may have gone stale meanwhile: only the live record of this code.
            if (readRecord(handle, offset) == 1 && record.deleted == 0 &&
                fieldText(record.code) == code) {
                result = change(record) ? (writeRecord(handle, offset) == offset ? 1 : -1) : 1;
            }
            unlockRecord(handle, offset);
            return result;
        }
        if (onLockFailure == OnLockFailure::skip || globalFunc->reportLockFailure(owner()) != 4) {
            return -1;
        }
    }
}

int16_t CodeFunc::receiveStock(std::string_view code, float quantity, float unitCost,
                               float onOrderChange, int handle, std::string_view vendor) {
    return rewriteRecord(handle, code, OnLockFailure::ask, [&](TStockCode& record) {
        applyReceipt(record, quantity, unitCost, onOrderChange, vendor, configRecord->costMethod,
                     configRecord->pricePrecision);
        return true;
    });
}

int16_t CodeFunc::postQuantities(std::string_view code, float onHandChange, float allocatedChange,
                                 int handle) {
    return rewriteRecord(handle, code, OnLockFailure::ask, [&](TStockCode& record) {
        if (record.nonDepleting != 0) return false;
        record.onHand += onHandChange;
        record.allocated += allocatedChange;
        return true;
    });
}

int16_t CodeFunc::postServiceQuantities(std::string_view code, float quantity, int16_t alsoOnHand,
                                        int handle) {
    return rewriteRecord(handle, code, OnLockFailure::ask, [&](TStockCode& record) {
        if (record.nonDepleting != 0) return false;
        record.allocated += quantity;
        if (alsoOnHand != 0) record.onHand += quantity;
        return true;
    });
}

int16_t CodeFunc::moveToRMA(std::string_view code, float quantity, int handle) {
    return rewriteRecord(handle, code, OnLockFailure::ask, [&](TStockCode& record) {
        if (record.nonDepleting != 0) return false;
        record.onHand -= quantity;
        record.onRMA += quantity;
        return true;
    });
}

int16_t CodeFunc::updatePricing(LIDCollection& lines) {
    const int handle = openDataFile(FileServices::kReadWrite);
    if (handle <= 0) return -1;
    openIndex();
    for (uint16_t i = 0; i < lines.count(); ++i) {
        const TLineItem& line = **lines.at(i);
        rewriteRecord(handle, fieldText(line.code), OnLockFailure::skip, [&](TStockCode& record) {
            record.listPrice = line.prices[0];
            record.salePrice = line.prices[1];
            record.discount1 = line.prices[2];
            record.discount2 = line.prices[3];
            record.discount3 = line.prices[4];
            return true;
        });
    }
    closeIndex();
    closeDataFile();
    return 1;
}

int16_t CodeFunc::isSerialized(std::string_view code) {
    const int handle = openDataFile(FileServices::kRead);
    if (handle <= 0) return 0;
    openIndex();
    const int16_t serialized = readByCode(handle, code) == 1 ? record_->serialized : 0;
    closeIndex();
    closeDataFile();
    return serialized;
}

void CodeFunc::fillLineItem(TLineItem& line) const {
    const TStockCode& record = *record_;
    setFieldText(line.code, fieldText(record.code));
    setFieldText(line.category, fieldText(record.category));
    setFieldText(line.subCategory, fieldText(record.subCategory));
    setFieldText(line.manufacturer, fieldText(record.manufacturer));
    setFieldText(line.model, fieldText(record.model));
    setFieldText(line.description, fieldText(record.description));
    setFieldText(line.location, fieldText(record.location));
    std::memcpy(line.vendorHistory, record.vendorHistory, sizeof line.vendorHistory);
    setFieldText(line.firstVendor, fieldText(record.vendorHistory[0].vendorCode));
    line.onHand = record.onHand;
    line.allocated = record.allocated;
    line.onOrder = record.onOrder;
    line.available = record.onHand - record.allocated;
    line.prices[0] = record.listPrice;
    line.prices[1] = record.salePrice;
    line.prices[2] = record.discount1;
    line.prices[3] = record.discount2;
    line.prices[4] = record.discount3;
    line.cost = record.cost;
    line.stockCost = record.cost;
    line.taxFlags = record.taxFlags;
    line.serialized = record.serialized;
    line.weight = record.weight;
}
