// The stock codes. COUNT.DAT holds one code a record, found by its code through COUNT.IDX
// (unique); the being-edited byte and the deleted byte are the record's own. The code's serial
// units are SerialFunc's (its base). What a purge or a rename must not take from a document
// (invoice, order and service-order lines, their units, open purchase orders) is asked through
// the answers registered in inventory/UsageReferences.h, never of those owners directly.
#include "inventory/CodeFunc.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/DisplayState.h"
#include "services/GlobalFunc.h"
#include "storage/FileServices.h"
#include "storage/TConfig.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"

namespace {
// The two flag positions are taken from the structure itself, so they follow when its fields move.
const RecordFileSpec<TStockCode> kCodeFile{"COUNT.DAT", offsetof(TStockCode, beingEdited),
                                           offsetof(TStockCode, deleted)};
constexpr const char* kIndexFile = "COUNT.IDX";
}  // namespace

// Keeps the latest vendor first: with A, B, C stored, a receipt from C gives C, A, B. A vendor not
// yet listed pushes the others down and the last entry drops out. The vendor text must not point
// into this record's own history, because the entries are shifted before it is copied.
void putVendorHistory(TStockCode& record, std::string_view vendor, float unitCost) {
    VendorHistoryEntry* history = record.vendorHistory;
    // The last entry is the default, which serves both a new vendor and one already in last place;
    // that is why the search stops one short.
    int found = kVendorHistoryEntries - 1;
    for (int i = 0; i < kVendorHistoryEntries - 1; ++i) {
        if (fieldText(history[i].vendorCode) == vendor) {
            found = i;
            break;
        }
    }
    // Runs from the back so that each entry is copied down before it is overwritten.
    for (int i = found; i > 0; --i) history[i] = history[i - 1];
    setFieldText(history[0].vendorCode, vendor);
    history[0].lastCost = unitCost;
}

// With average costing, 10 on hand at 2.00, none on RMA, and a receipt of 5 at 3.50 give (20 +
// 17.5) / 15 = 2.50. With any other method the unit cost simply becomes the cost, even for a
// quantity of zero. The cost must be worked out before the quantity is added, as the formula needs
// the stock before the receipt.
void applyReceipt(TStockCode& record, float quantity, float unitCost, float onOrderChange,
                  std::string_view vendor, int costMethod, int16_t pricePrecision) {
    if (!vendor.empty()) putVendorHistory(record, vendor, unitCost);
    if (costMethod == kAverageCost) {
        // A receipt of nothing (a purchase order saved) leaves the average as it is; stock
        // below zero has no cost to average with.
        if (quantity != 0) {
            const float divisor = record.onHand + quantity;
            float cost = unitCost;
            // Otherwise the unit cost stands: a quantity of -5 against 5 on hand would divide by
            // zero.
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
    // A non-depleting code takes the new vendor and cost but its quantities are never moved here.
    if (record.nonDepleting == 0) {
        record.onHand += quantity;
        record.onOrder += onOrderChange;
    }
}

CodeFunc::CodeFunc(Window* owner) : SerialFunc(owner), codeFile_(kCodeFile) {}

CodeFunc::~CodeFunc() = default;

int CodeFunc::openDataFile(int16_t mode) {
    return codeFile_.open(mode);
}

void CodeFunc::closeDataFile() {
    codeFile_.close();
}

int16_t CodeFunc::createDataFile() {
    return codeFile_.createHeader() == 1 ? 1 : -1;
}

// Calls are not counted: a second one keeps the index already open, and a single closeIndex ends
// it for everyone using this object.
int16_t CodeFunc::openIndex() {
    if (!codeIndex_) codeIndex_.emplace(kIndexFile, KeyIndex::kUniqueKeys);
    return 1;
}

int16_t CodeFunc::closeIndex() {
    codeIndex_.reset();
    // The remembered offsets came from this index and must not outlast it, since entries may
    // change while it is closed.
    codesFound_.clear();
    return 1;
}

// Looks up the codes of a whole document ahead of time, so that rewriteRecord can take their
// offsets from codesFound_. A code on several lines is looked up once. Codes that were not found
// are not remembered, so rewriteRecord asks the index for them again.
void CodeFunc::lookUpCodes(const LIDCollection& lines) {
    codesFound_.clear();
    if (!codeIndex_) return;
    // One hold spans all the lookups and ends with the function.
    const KeyIndex::Hold hold(*codeIndex_);
    for (uint16_t n = 0; n < lines.count(); ++n) {
        const std::string code(fieldText((*lines.at(n))->code));
        if (std::any_of(codesFound_.begin(), codesFound_.end(),
                        [&](const auto& found) { return found.first == code; }))
            continue;
        int32_t offset = -1;
        if (lookUpCode(code, offset) == 1 && offset > 0) codesFound_.emplace_back(code, offset);
    }
}

// Gives 1 when found, 0 when the index has no such code, and -1 when the index is not open or
// could not be locked. rewriteRecord depends on the difference: a 0 ends it, a -1 can be tried
// again. The offset is -1 unless the result is 1.
int16_t CodeFunc::lookUpCode(std::string_view code, int32_t& offset) {
    offset = -1;
    if (!codeIndex_) return -1;
    KeyEntry found;
    const int16_t result = codeIndex_->find(code, found);
    if (result == KeyIndex::kLockFailed) return -1;
    if (result != KeyIndex::kFound) return 0;
    offset = found.offset;
    return 1;
}

// Folds a missing code and a failed lookup into the same -1; use lookUpCode where they must be
// told apart.
int32_t CodeFunc::findCode(std::string_view code) {
    int32_t offset = -1;
    return lookUpCode(code, offset) == 1 ? offset : -1;
}

int16_t CodeFunc::addKey(std::string_view code, int32_t offset) {
    return codeIndex_ && codeIndex_->add(code, offset) == KeyIndex::kFound ? 1 : -1;
}

// The index is unique: the code's one entry goes, whatever its offset.
int16_t CodeFunc::deleteKey(std::string_view code) {
    int32_t offset = -1;
    if (lookUpCode(code, offset) != 1) return -1;
    // The pointer is valid here, because a lookup that gave 1 proves the index is open.
    return codeIndex_->remove(code, offset) == KeyIndex::kFound ? 1 : -1;
}

// A handle that is not this file's does not return early: the offset becomes -1 and the outcome is
// left to the read.
int16_t CodeFunc::readRecord(int handle, int32_t offset) {
    if (handle != codeFile_.handle()) offset = -1;
    return codeFile_.read(offset);
}

// Reads through the shared record and then puts its former contents back, so a caller can look at
// a second record without losing the current one. The buffer is filled even when the read fails,
// so check the result first.
int16_t CodeFunc::readRecordInto(int handle, int32_t offset, TStockCode& buffer) {
    const TStockCode saved = record();
    const int16_t result = readRecord(handle, offset);
    buffer = record();
    record() = saved;
    return result;
}

int16_t CodeFunc::readByCode(int handle, std::string_view code) {
    const int32_t offset = findCode(code);
    if (offset <= 0) return -1;
    return readRecord(handle, offset) == 1 ? 1 : -1;
}

// Remembers both outcomes: a hit restores the stored copy into record(), just as a read would, and
// a failure is kept as an empty entry and gives -1 without going to the file again. The copies do
// not follow later writes, so the map should last for one pass only.
int16_t CodeFunc::readByCodeOnce(int handle, std::string_view code, CodesRead& seen) {
    std::string name(code);
    if (const auto known = seen.find(name); known != seen.end()) {
        if (!known->second) return -1;
        record() = *known->second;
        return 1;
    }
    const int16_t found = readByCode(handle, code);
    seen.emplace(std::move(name), found == 1 ? std::optional(record()) : std::nullopt);
    return found;
}

int32_t CodeFunc::writeRecord(int handle, int32_t offset) {
    if (handle != codeFile_.handle()) return -1;
    return codeFile_.write(offset);
}

// The lock is kept in heldRecords_ because it would end with this function if it stayed local. It
// lasts until unlockRecord is called with the offset returned here.
int32_t CodeFunc::lockRecord(int handle, int32_t offset) {
    if (handle != codeFile_.handle()) return -1;
    RecordLock lock = codeFile_.lock(offset);
    if (!lock) return -1;
    // Read before the move, after which the local lock no longer stands for the record.
    const int32_t locked = lock.offset();
    heldRecords_.push_back(std::move(lock));
    return locked;
}

// Erasing the entry is what releases the lock. Success is 0 here, not the 1 that most methods of
// this class return.
int16_t CodeFunc::unlockRecord(int handle, int32_t offset) {
    if (handle != codeFile_.handle()) return -1;
    const auto held = std::find_if(heldRecords_.begin(), heldRecords_.end(),
                                   [offset](const RecordLock& l) { return l.offset() == offset; });
    if (held == heldRecords_.end()) return -1;
    heldRecords_.erase(held);
    return 0;
}

void CodeFunc::clearRecord() {
    codeFile_.clear();
}

void CodeFunc::clearRecordBuffer(TStockCode& buffer) {
    buffer = TStockCode{};
}

// The one path by which the posting methods change a record: find the offset, lock, read again,
// apply change, write. Both an index and a record that could not be locked lead to onLockFailure,
// which either gives up or asks the user and starts over. A result of 1 means the change was
// written or that change declined it by returning false.
int16_t CodeFunc::rewriteRecord(int handle, std::string_view code, OnLockFailure onLockFailure,
                                const std::function<bool(TStockCode&)>& change) {
    if (handle <= 0 || handle != codeFile_.handle()) return -1;
    for (;;) {
        int32_t offset = -1;
        const auto early = std::find_if(codesFound_.begin(), codesFound_.end(),
                                        [&](const auto& found) { return found.first == code; });
        const bool foundEarlier = early != codesFound_.end();
        // Stays 1 for a remembered offset, which then goes on like a fresh index hit.
        int16_t found = 1;
        if (foundEarlier)
            offset = early->second;
        else
            found = lookUpCode(code, offset);
        // The code does not exist, so trying again would not help. A -1 passes both tests and
        // reaches the retry question below.
        if (found == 0 || (found == 1 && offset <= 0)) return -1;
        if (found == 1) {
            // The lock covers the read, the change and the write. Reading before locking could
            // overwrite what another user stored in between.
            if (const RecordLock lock = codeFile_.lock(offset)) {
                TStockCode& record = codeFile_.record();
                // The entry may have gone stale meanwhile: only the live record of this code.
                if (codeFile_.read(offset) != 1 || record.deleted != 0 ||
                    fieldText(record.code) != code) {
                    // An offset fresh from the index is not tried twice, whereas a remembered one
                    // is dropped and the next pass asks the index, so this cannot loop forever.
                    if (!foundEarlier) return -1;
                    // Found before the lock: looked up again now.
                    codesFound_.erase(early);
                    continue;
                }
                if (!change(record)) return 1;
                return codeFile_.write(offset) == offset ? 1 : -1;
            }
        }
        // With skip the user is never asked; with ask the loop goes on for as long as the answer
        // is IdRetry.
        if (onLockFailure == OnLockFailure::skip ||
            globalFunc->reportLockFailure(owner()) != IdRetry) {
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

// Both changes are signed and added as they are. A non-depleting code is left unwritten and still
// reports 1, so callers need not treat it as an error.
int16_t CodeFunc::postQuantities(std::string_view code, float onHandChange, float allocatedChange,
                                 int handle) {
    return rewriteRecord(handle, code, OnLockFailure::ask, [&](TStockCode& record) {
        if (record.nonDepleting != 0) return false;
        record.onHand += onHandChange;
        record.allocated += allocatedChange;
        return true;
    });
}

// With alsoOnHand set, both quantities move together and what is available stays the same: 10 on
// hand less 4 allocated is 6, and after adding 3 it is 13 less 7, still 6.
int16_t CodeFunc::postServiceQuantities(std::string_view code, float quantity, int16_t alsoOnHand,
                                        int handle) {
    return rewriteRecord(handle, code, OnLockFailure::ask, [&](TStockCode& record) {
        if (record.nonDepleting != 0) return false;
        record.allocated += quantity;
        if (alsoOnHand != 0) record.onHand += quantity;
        return true;
    });
}

// Moves stock between two counts without changing their sum: 3 out of 10 on hand leaves 7 and adds
// 3 on RMA. A negative quantity moves it back.
int16_t CodeFunc::moveToRMA(std::string_view code, float quantity, int handle) {
    return rewriteRecord(handle, code, OnLockFailure::ask, [&](TStockCode& record) {
        if (record.nonDepleting != 0) return false;
        record.onHand -= quantity;
        record.onRMA += quantity;
        return true;
    });
}

// Locked records are skipped so that one of them does not hold up the whole batch. The result is 1
// once the file is open, even if some lines failed; those codes are found only in notWritten,
// which may be null.
int16_t CodeFunc::updatePricing(LIDCollection& lines, std::vector<std::string>* notWritten) {
    const int handle = openDataFile(FileServices::kReadWrite);
    if (handle <= 0) return -1;
    openIndex();
    for (uint16_t i = 0; i < lines.count(); ++i) {
        const TLineItem& line = **lines.at(i);
        const int16_t written = rewriteRecord(handle, fieldText(line.code), OnLockFailure::skip,
                                              [&](TStockCode& record) {
                                                  record.listPrice = line.prices[0];
                                                  record.salePrice = line.prices[1];
                                                  record.discount1 = line.prices[2];
                                                  record.discount2 = line.prices[3];
                                                  record.discount3 = line.prices[4];
                                                  return true;
                                              });
        if (written != 1 && notWritten) notWritten->emplace_back(fieldText(line.code));
    }
    closeIndex();
    closeDataFile();
    return 1;
}

// A 0 stands for a code that is not serialized, one that was not found and a file that did not
// open. The call replaces the current record and closes the index, so a caller in the middle of
// other work must open the index again.
int16_t CodeFunc::isSerialized(std::string_view code) {
    const int handle = openDataFile(FileServices::kRead);
    if (handle <= 0) return 0;
    openIndex();
    const int16_t serialized = readByCode(handle, code) == 1 ? record().serialized : 0;
    closeIndex();
    closeDataFile();
    return serialized;
}

// Copies from the current record, so a successful read must come first. The line gets values of
// that moment and does not follow later postings.
void CodeFunc::fillLineItem(TLineItem& line) const {
    const TStockCode& record = this->record();
    setFieldText(line.code, fieldText(record.code));
    setFieldText(line.category, fieldText(record.category));
    setFieldText(line.subCategory, fieldText(record.subCategory));
    setFieldText(line.manufacturer, fieldText(record.manufacturer));
    setFieldText(line.model, fieldText(record.model));
    setFieldText(line.description, fieldText(record.description));
    setFieldText(line.location, fieldText(record.location));
    // Copied as raw bytes by the size of the line's array, so both histories must keep the same
    // entry layout.
    std::memcpy(line.vendorHistory, record.vendorHistory, sizeof line.vendorHistory);
    setFieldText(line.firstVendor, fieldText(record.vendorHistory[0].vendorCode));
    line.onHand = record.onHand;
    line.allocated = record.allocated;
    line.onOrder = record.onOrder;
    line.available = record.onHand - record.allocated;
    // This order of the five prices is the one updatePricing writes back from; change both
    // together.
    line.prices[0] = record.listPrice;
    line.prices[1] = record.salePrice;
    line.prices[2] = record.discount1;
    line.prices[3] = record.discount2;
    line.prices[4] = record.discount3;
    // Both costs of the line start from the same record value.
    line.cost = record.cost;
    line.stockCost = record.cost;
    line.taxFlags = record.taxFlags;
    line.serialized = record.serialized;
    line.weight = record.weight;
}
