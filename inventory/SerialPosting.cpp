// Posting documents to the serial units and changing their stock code.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "inventory/SerialFunc.h"
#include "inventory/SerialKeys.h"
#include "storage/FileServices.h"
#include "storage/Journal.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"

namespace {
// Attempts to find a free stock number for one unit whose number was taken meanwhile.
constexpr int kStockNumberAttempts = 1000;

// The serial a line's unit stands for on file: the one it was loaded with, which the line may
// have changed since.
std::string serialOnFile(const TSerialStruct& unit) {
    const char* loaded = unit.loadedSerial();
    return loaded ? std::string(loaded) : std::string(fieldText(unit.serialNumber));
}
}  // namespace

int16_t SerialFunc::updateSerials(TSerialDCollection& units, int16_t type, int32_t number) {
    // Reopening would let go of the locks lockPostedUnits holds.
    const bool held = unitsHeld_ && file_.isOpen();
    const int handle = held ? file_.handle() : openDataFile(FileServices::kReadWrite);
    if (handle <= 0) return -1;
    openIndexes();
    switch (type) {
        case kReceiving:
            postReceivedUnits(handle, units);
            break;
        case kRMA:
            postRMAUnits(units, number);
            break;
        case kServiceOrder:
            postServiceUnits(units);
            break;
        default:
            postInvoiceUnits(units, type);
            break;
    }
    if (held) return 1;
    closeIndexes();
    closeDataFile();
    return 1;
}

// The records postInvoiceUnits and postRMAUnits rewrite for the units: the one each unit stands
// for and, for a serial changed on the line, the unit of the new serial it takes.
std::vector<int32_t> SerialFunc::recordsOfPosting(const TSerialDCollection& units, int16_t type) {
    std::vector<int32_t> offsets;
    if (type == kReceiving) return offsets;
    const bool sale = type != kReturn && type != kRMA;
    for (uint16_t i = 0; i < units.count(); ++i) {
        const TSerialStruct& unit = **units.at(i);
        const std::string code(fieldText(unit.stockCode));
        const std::string serial(fieldText(unit.serialNumber));
        const std::string lookup = serialOnFile(unit);
        bool read = false;
        const int32_t offset = recordOfUnit(code, unit.loadedOffset, lookup, sale, &read);
        offsets.push_back(offset);
        if (unit.loadedOffset <= 0 && offset > 0) found_.push_back({code, lookup, sale, offset});
        if (type == kRMA || offset <= 0 || (!read && file_.read(offset) != 1)) continue;
        if (fieldText(file_.record().serialNumber) != serial) {
            const int32_t taken = recordOfUnit(code, 0, serial, sale);
            offsets.push_back(taken);
            if (taken > 0) found_.push_back({code, serial, sale, taken});
        }
    }
    return offsets;
}

namespace {

bool hasUnits(const TLineItem& line) {
    return line.serialized != 0 && line.serials && line.serials->count() != 0;
}

}  // namespace

int16_t SerialFunc::lockPostedUnits(const LIDCollection& lines, int16_t type) {
    bool any = false;
    for (uint16_t n = 0; n < lines.count() && !any; ++n) any = hasUnits(**lines.at(n));
    if (!any) return 1;
    if (!unitsHeld_) {
        if (openDataFile(FileServices::kReadWrite) <= 0) return -1;
        unitsHeld_ = true;
    }
    openIndexes();
    std::vector<int32_t> offsets;
    {
        // The units' look-ups under one lock of the index: no other lock is taken meanwhile.
        std::optional<KeyIndex::Hold> hold;
        if (codeSerialIndex_.keys) hold.emplace(*codeSerialIndex_.keys);
        for (uint16_t n = 0; n < lines.count(); ++n) {
            const TLineItem& line = **lines.at(n);
            if (!hasUnits(line)) continue;
            const std::vector<int32_t> more = recordsOfPosting(*line.serials, type);
            offsets.insert(offsets.end(), more.begin(), more.end());
        }
    }
    return lockUnitRecords(std::move(offsets));
}

// In the order of the records' offsets, each once; a record this object holds already is not
// locked again.
int16_t SerialFunc::lockUnitRecords(std::vector<int32_t> offsets) {
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    for (const int32_t offset : offsets) {
        if (offset <= 0) continue;
        const bool had =
            std::any_of(unitLocks_.begin(), unitLocks_.end(),
                        [offset](const RecordLock& l) { return l.offset() == offset; });
        if (had) continue;
        RecordLock lock = lockForRewrite(offset);
        if (!lock) {
            releaseUnits();
            return -1;
        }
        unitLocks_.push_back(std::move(lock));
    }
    return 1;
}

// Type 1: the units are appended under one lock at the end of the file with consecutive stock
// numbers. A number another workstation took meanwhile is replaced by the next free one, so
// that no unit is left without its STOCKNUM.IDX entry.
void SerialFunc::postReceivedUnits(int handle, TSerialDCollection& units) {
    const int16_t count = int16_t(units.count());
    if (count == 0) return;
    const RecordLock places = file_.lock(0, count);
    // Finishing the save after a crash numbers the units it appended already as it did then.
    int32_t next = journal::remember(nextStockNumber());
    if (next <= 0) next = 1;
    for (uint16_t i = 0; i < units.count(); ++i) {
        TSerialStruct& unit = **units.at(i);
        unit.stockNumber = next;
        const int32_t offset = writeUnit(handle, 0, unit);
        if (offset <= 0) continue;
        addEntry(serialIndex_, serialkeys::serial(unit), offset);
        addEntry(codeSerialIndex_, serialkeys::codeSerial(unit), offset);
        addStockNumberKey(handle, unit, offset);
        next = unit.stockNumber + 1;
    }
}

int16_t SerialFunc::addStockNumberKey(int handle, TSerialStruct& unit, int32_t offset) {
    for (int attempt = 0; attempt < kStockNumberAttempts; ++attempt) {
        const int16_t added = addEntry(stockNumberIndex_, serialkeys::stockNumber(unit), offset);
        if (added == 1) return 1;
        if (added == 0) {
            const int32_t free = journal::remember(nextStockNumber());
            unit.stockNumber = free > unit.stockNumber ? free : unit.stockNumber + 1;
            if (writeUnit(handle, offset, unit) != offset) return -1;
        }
    }
    return -1;
}

void SerialFunc::unlinkInvoice(int32_t offset) {
    TSerialStruct& record = file_.record();
    if (record.invoiceNumber != 0) {
        deleteInvoiceKey(fieldText(record.stockCode), record.invoiceNumber, offset);
    }
    record.invoiceNumber = 0;
}

// A record that still names another invoice loses that entry first.
void SerialFunc::linkInvoice(int32_t offset, int32_t invoice) {
    TSerialStruct& record = file_.record();
    if (record.invoiceNumber == invoice) return;
    unlinkInvoice(offset);
    record.invoiceNumber = invoice;
    if (invoice != 0) addInvoiceKey(fieldText(record.stockCode), invoice, offset);
}

void SerialFunc::unlinkServiceOrder(int32_t offset) {
    TSerialStruct& record = file_.record();
    if (record.soNumber != 0) {
        deleteSOKey(fieldText(record.stockCode), record.soNumber, record.soJob, offset);
    }
    record.soNumber = 0;
    record.soJob = 0;
}

void SerialFunc::linkServiceOrder(int32_t offset, int32_t so, int16_t job) {
    TSerialStruct& record = file_.record();
    if (record.soNumber == so && record.soJob == job) return;
    unlinkServiceOrder(offset);
    record.soNumber = so;
    record.soJob = job;
    if (so != 0) addSOKey(fieldText(record.stockCode), so, job, offset);
}

int32_t SerialFunc::recordOfUnit(std::string_view code, int32_t chosenFrom, std::string_view serial,
                                 bool inStockFirst, bool* read) {
    if (read != nullptr) *read = false;
    if (chosenFrom > 0) return chosenFrom;
    // Locked since it was found, and not written: no other record has become the one.
    if (unitsHeld_) {
        for (const FoundUnit& f : found_)
            if (f.code == code && f.serial == serial && f.inStockFirst == inStockFirst)
                return f.offset;
    }
    const int32_t inStock = inStockFirst ? findSerialWhere(code, serial, isInStock) : -1;
    if (inStock > 0 && read != nullptr) *read = true;
    return inStock > 0 ? inStock : findSerial(code, serial);
}

// A record written here may no longer be the one its code and serial find.
void SerialFunc::forgetFound(int32_t offset) {
    std::erase_if(found_, [offset](const FoundUnit& f) { return f.offset == offset; });
}

// Types 2 and 3 (invoice link) and 5 (service-order link). Each unit's record is the one the
// line's unit was loaded or chosen from (its code and serial may be another unit's too), and it
// is rewritten under its lock; a unit whose record is not found, or whose lock the user gave
// up, is passed over. A serial changed on the line takes a unit of that serial in stock.
void SerialFunc::postInvoiceUnits(TSerialDCollection& units, int16_t type) {
    const bool serviceOrder = type == kServiceOrder;
    const bool sale = type != kReturn;
    for (uint16_t i = 0; i < units.count(); ++i) {
        const TSerialStruct& unit = **units.at(i);
        const std::string code(fieldText(unit.stockCode));
        const std::string serial(fieldText(unit.serialNumber));
        const std::string lookup = serialOnFile(unit);

        const int32_t offset = recordOfUnit(code, unit.loadedOffset, lookup, sale);
        UnitPosting posting;
        if (RecordLock lock = lockAndReadUnit(offset, code, lookup)) {
            posting = decideUnitPosting(unit, file_.record(), type);
            if (posting.passOver) continue;
            if (posting.unlink) serviceOrder ? unlinkServiceOrder(offset) : unlinkInvoice(offset);
            if (posting.moved) {
                serviceOrder ? linkServiceOrder(offset, unit.soNumber, unit.soJob)
                             : linkInvoice(offset, unit.invoiceNumber);
            }
            if (posting.unlink || posting.moved) {
                writeRecord(file_.handle(), offset);
                forgetFound(offset);
            }
        }
        if (!posting.changed) continue;

        const int32_t newOffset = recordOfUnit(code, 0, serial, sale);
        if (RecordLock lock = lockAndReadUnit(newOffset, code, serial)) {
            serviceOrder ? linkServiceOrder(newOffset, unit.soNumber, unit.soJob)
                         : linkInvoice(newOffset, unit.invoiceNumber);
            writeRecord(file_.handle(), newOffset);
            forgetFound(newOffset);
        }
    }
}

void SerialFunc::postServiceUnits(TSerialDCollection& units) {
    openSOIndex();
    postInvoiceUnits(units, kServiceOrder);
    closeSOIndex();
}

// Type 4: links a unit flagged onRMA to the RMA, unlinks the others.
void SerialFunc::postRMAUnits(TSerialDCollection& units, int32_t number) {
    openRMAIndex();
    for (uint16_t i = 0; i < units.count(); ++i) {
        const TSerialStruct& unit = **units.at(i);
        const std::string code(fieldText(unit.stockCode));
        const std::string lookup = serialOnFile(unit);
        const int32_t offset = recordOfUnit(code, unit.loadedOffset, lookup, false);
        const RecordLock lock = lockAndReadUnit(offset, code, lookup);
        if (!lock) continue;
        TSerialStruct& record = file_.record();
        if (record.rmaNumber != 0 && (unit.onRMA == 0 || record.rmaNumber != number)) {
            deleteRMAKey(code, record.rmaNumber, offset);
            record.rmaNumber = 0;
        }
        if (unit.onRMA != 0 && record.rmaNumber != number) {
            record.rmaNumber = number;
            addRMAKey(code, number, offset);
        }
        writeRecord(file_.handle(), offset);
    }
    closeRMAIndex();
}

void SerialFunc::addDocumentKeys(int32_t offset) {
    const TSerialStruct& record = file_.record();
    const std::string_view code = fieldText(record.stockCode);
    if (record.invoiceNumber != 0) addInvoiceKey(code, record.invoiceNumber, offset);
    if (record.soNumber != 0) addSOKey(code, record.soNumber, record.soJob, offset);
    if (record.rmaNumber != 0) addRMAKey(code, record.rmaNumber, offset);
}

void SerialFunc::deleteDocumentKeys(int32_t offset) {
    const TSerialStruct& record = file_.record();
    const std::string_view code = fieldText(record.stockCode);
    if (record.invoiceNumber != 0) deleteInvoiceKey(code, record.invoiceNumber, offset);
    if (record.soNumber != 0) deleteSOKey(code, record.soNumber, record.soJob, offset);
    if (record.rmaNumber != 0) deleteRMAKey(code, record.rmaNumber, offset);
}

std::vector<int32_t> SerialFunc::unitsOfCode(std::string_view code) {
    std::vector<int32_t> offsets;
    if (!codeSerialIndex_.keys) return offsets;
    KeyIndex& index = *codeSerialIndex_.keys;
    const std::string prefix = serialkeys::paddedCode(code);
    KeyEntry at;
    for (int16_t result = index.locate(prefix, at);
         result == KeyIndex::kFound || result == KeyIndex::kNotFound; result = index.next(at)) {
        if (at.key.compare(0, prefix.size(), prefix) != 0) break;
        offsets.push_back(at.offset);
    }
    return offsets;
}

// The units are collected and locked before any key changes: the walk would otherwise meet its
// own moved entries (or lose its place at the first deleted one), and a unit given up at its
// lock must leave every unit as it was, not the code's units split between two codes.
int16_t SerialFunc::lockUnitsOfCode(std::string_view code) {
    if (openDataFile(FileServices::kReadWrite) <= 0) return -1;
    openIndexes();
    openRMAIndex();
    openSOIndex();
    return lockUnitRecords(unitsOfCode(code));
}

void SerialFunc::releaseUnits() {
    unitLocks_.clear();
    unitsHeld_ = false;
    found_.clear();
    closeSOIndex();
    closeRMAIndex();
    closeIndexes();
    closeDataFile();
}

// A renamed unit gets the new code's entries before its record and loses the old code's after
// it, its CDSERIAL entry last: a run ended anywhere leaves the unit under that entry, where a
// second run finds it and finishes it. A deleted unit is written first and loses its keys
// after, the same entry last.
int16_t SerialFunc::changeLockedUnits(std::string_view oldCode, std::string_view newCode) {
    if (!file_.isOpen()) return -1;
    const int handle = file_.handle();
    TSerialStruct& record = file_.record();
    for (const RecordLock& lock : unitLocks_) {
        const int32_t offset = lock.offset();
        if (readRecord(handle, offset) != 1) continue;
        const std::string_view held = fieldText(record.stockCode);
        const std::string serial(fieldText(record.serialNumber));
        if (held == oldCode && newCode.empty()) {
            if (record.deleted == 0) {
                record.deleted = 1;
                if (writeRecord(handle, offset) != offset) continue;
            }
            deleteDocumentKeys(offset);
            deleteKeys(oldCode, serial, record.stockNumber, offset);
        } else if (record.deleted != 0) {
            continue;
        } else if (!newCode.empty() && (held == oldCode || held == newCode)) {
            setFieldText(record.stockCode, newCode);
            addEntry(codeSerialIndex_, serialkeys::codeSerial(newCode, serial), offset);
            addDocumentKeys(offset);
            if (writeRecord(handle, offset) != offset) continue;
            setFieldText(record.stockCode, oldCode);
            deleteDocumentKeys(offset);
            removeEntry(codeSerialIndex_, serialkeys::codeSerial(oldCode, serial), offset);
        }
    }
    return 1;
}

int16_t SerialFunc::changeStockCode(std::string_view oldCode, std::string_view newCode) {
    if (lockUnitsOfCode(oldCode) != 1) return -1;
    const int16_t changed = changeLockedUnits(oldCode, newCode);
    releaseUnits();
    return changed;
}
