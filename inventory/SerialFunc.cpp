#include "inventory/SerialFunc.h"

#include <sys/stat.h>

#include <cstring>
#include <vector>

#include "inventory/SerialKeys.h"
#include "services/GlobalFunc.h"
#include "storage/FileServices.h"
#include "storage/TDataPaths.h"
#include "storage/TextField.h"

namespace {

constexpr int32_t kUnitSize = int32_t(sizeof(TSerialStruct));

}  // namespace

UnitPosting decideUnitPosting(const TSerialStruct& unit, const TSerialStruct& record,
                              int16_t type) {
    UnitPosting posting;
    posting.removed = unit.deleted != 0;
    posting.changed = fieldText(unit.serialNumber) != fieldText(record.serialNumber);
    if (type == kServiceOrder) {
        posting.moved = unit.soNumber != record.soNumber;
        posting.unlink = posting.removed || posting.changed;
        return posting;
    }
    posting.moved = unit.invoiceNumber != record.invoiceNumber;
    posting.unlink = posting.removed || posting.changed || type == kReturn;
    // A unit taken off a return was never given back: it stays on its original invoice.
    posting.passOver = type == kReturn && posting.removed;
    return posting;
}

SerialFunc::SerialFunc(Window* owner)
    : owner_(owner),
      serialIndex_(new Index{"SERIAL.IDX", 1}),
      codeSerialIndex_(new Index{"CDSERIAL.IDX", 1}),
      stockNumberIndex_(new Index{"STOCKNUM.IDX", 0}),
      invoiceIndex_(new Index{"SERINV.IDX", 1}),
      rmaIndex_(new Index{"SERRMA.IDX", 1}),
      soIndex_(new Index{"SERSO.IDX", 1}),
      currentUnit_(new TSerialStruct()),
      unitList_(std::make_unique<SortedSerialItems>(100, 100)),
      file_(recordLayout<TSerialStruct>("SERIAL.DAT", offsetof(TSerialStruct, beingEdited),
                                        offsetof(TSerialStruct, deleted)),
            currentUnit_.get()) {}

SerialFunc::~SerialFunc() {
    for (Index* index : {serialIndex_.get(), codeSerialIndex_.get(), stockNumberIndex_.get(),
                         invoiceIndex_.get(), rmaIndex_.get(), soIndex_.get()}) {
        closeIndex(*index);
    }
}

// ---- file layer

int SerialFunc::openDataFile(int16_t mode) {
    return file_.openDataFile(mode);
}

void SerialFunc::closeDataFile() {
    file_.close();
}

int16_t SerialFunc::createDataFile() {
    return file_.createHeader() == 1 ? 1 : -1;
}

int16_t SerialFunc::readRecord(int handle, int32_t offset) {
    if (handle != file_.handle()) {
        std::memset(static_cast<void*>(currentUnit_.get()), 0, sizeof(TSerialStruct));
        return -1;
    }
    return file_.readRecord(offset);
}

int32_t SerialFunc::writeRecord(int handle, int32_t offset) {
    return writeUnit(handle, offset, *currentUnit_);
}

// The memory-only fields (the load offset, the loaded-serial slot) are written as 0.
int32_t SerialFunc::writeUnit(int handle, int32_t offset, TSerialStruct& unit) {
    if (handle != file_.handle()) return -1;
    unit.clearLoadedSerial();
    TSerialStruct& buffer = *currentUnit_;
    const TSerialStruct saved = buffer;
    buffer = unit;
    buffer.loadedOffset = 0;
    std::memset(buffer.loadedSerialSlot, 0, sizeof buffer.loadedSerialSlot);
    const int32_t written = file_.writeRecord(offset);
    buffer = saved;
    return written;
}

int32_t SerialFunc::lockUnits(int handle, int32_t offset, int16_t count) {
    if (handle <= 0 || count <= 0) return -1;
    return FileServices::lockRecord(handle, offset, int32_t(count) * kUnitSize);
}

int16_t SerialFunc::unlockUnits(int handle, int32_t offset, int16_t count) {
    if (handle <= 0 || count <= 0) return -1;
    return FileServices::unlockRecord(handle, offset, int32_t(count) * kUnitSize);
}

bool SerialFunc::lockForRewrite(int handle, int32_t offset) {
    while (lockUnits(handle, offset, 1) != offset) {
        if (globalFunc->reportLockFailure(owner_) != 4) return false;
    }
    return true;
}

bool SerialFunc::lockAndReadUnit(int handle, int32_t offset, std::string_view code,
                                 std::string_view serial) {
    if (offset <= 0 || !lockForRewrite(handle, offset)) return false;
    const TSerialStruct& unit = *currentUnit_;
    if (readRecord(handle, offset) == 1 && unit.deleted == 0 && fieldText(unit.stockCode) == code &&
        fieldText(unit.serialNumber) == serial) {
        return true;
    }
    unlockUnits(handle, offset, 1);
    return false;
}

// ---- indexes

int16_t SerialFunc::openIndex(Index& index) {
    if (index.open) return 1;
    const std::string path = dataPath(index.fileName);
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        indexOpen(path, index.descriptor, index.duplicatesAllowed);
    } else {
        indexCreate(path, index.descriptor, index.duplicatesAllowed);
    }
    index.open = true;
    return 1;
}

int16_t SerialFunc::closeIndex(Index& index) {
    if (index.open) indexClose(index.descriptor);
    index.descriptor = IndexDescriptor{};
    index.open = false;
    return 1;
}

int16_t SerialFunc::openIndexes() {
    openIndex(*serialIndex_);
    openIndex(*codeSerialIndex_);
    openIndex(*stockNumberIndex_);
    return openIndex(*invoiceIndex_);
}

int16_t SerialFunc::closeIndexes() {
    closeIndex(*serialIndex_);
    closeIndex(*codeSerialIndex_);
    closeIndex(*stockNumberIndex_);
    return closeIndex(*invoiceIndex_);
}

int16_t SerialFunc::openInvoiceIndex() {
    return openIndex(*invoiceIndex_);
}
int16_t SerialFunc::closeInvoiceIndex() {
    return closeIndex(*invoiceIndex_);
}
int16_t SerialFunc::openRMAIndex() {
    return openIndex(*rmaIndex_);
}
int16_t SerialFunc::closeRMAIndex() {
    return closeIndex(*rmaIndex_);
}
int16_t SerialFunc::openSOIndex() {
    return openIndex(*soIndex_);
}
int16_t SerialFunc::closeSOIndex() {
    return closeIndex(*soIndex_);
}

// Engine result: 1 added, 0 refused (a unique key present), -1 lock failed.
int16_t SerialFunc::addEntry(Index& index, const std::string& key, int32_t offset) {
    if (!index.open) return -1;
    IndexEntry entry{};
    setIndexKey(entry, key);
    entry.recordOffset = offset;
    const int16_t result = indexAdd(entry, index.descriptor);
    indexFlush(index.descriptor);
    return result;
}

int16_t SerialFunc::deleteEntry(Index& index, const std::string& key, int32_t offset) {
    if (!index.open) return -1;
    IndexEntry entry{};
    setIndexKey(entry, key);
    entry.recordOffset = offset;
    const int16_t result = indexDelete(entry, index.descriptor);
    indexFlush(index.descriptor);
    return result;
}

int16_t SerialFunc::addKeys(std::string_view code, std::string_view serial, int32_t stockNumber,
                            int32_t offset) {
    if (addEntry(*serialIndex_, serialkeys::serial(serial), offset) != 1) return -1;
    if (addEntry(*codeSerialIndex_, serialkeys::codeSerial(code, serial), offset) != 1) return -1;
    if (addEntry(*stockNumberIndex_, serialkeys::stockNumber(stockNumber), offset) != 1) return -1;
    return 1;
}

int16_t SerialFunc::deleteKeys(std::string_view code, std::string_view serial, int32_t stockNumber,
                               int32_t offset) {
    const bool serialGone = deleteEntry(*serialIndex_, serialkeys::serial(serial), offset) == 1;
    const bool codeGone =
        deleteEntry(*codeSerialIndex_, serialkeys::codeSerial(code, serial), offset) == 1;
    const bool numberGone =
        deleteEntry(*stockNumberIndex_, serialkeys::stockNumber(stockNumber), offset) == 1;
    return serialGone && codeGone && numberGone ? 1 : -1;
}

int16_t SerialFunc::addInvoiceKey(std::string_view code, int32_t invoice, int32_t offset) {
    return addEntry(*invoiceIndex_, serialkeys::codeDocument(code, invoice), offset) == 1 ? 1 : -1;
}
int16_t SerialFunc::deleteInvoiceKey(std::string_view code, int32_t invoice, int32_t offset) {
    return deleteEntry(*invoiceIndex_, serialkeys::codeDocument(code, invoice), offset) == 1 ? 1
                                                                                             : -1;
}
int16_t SerialFunc::addRMAKey(std::string_view code, int32_t rma, int32_t offset) {
    return addEntry(*rmaIndex_, serialkeys::codeDocument(code, rma), offset) == 1 ? 1 : -1;
}
int16_t SerialFunc::deleteRMAKey(std::string_view code, int32_t rma, int32_t offset) {
    return deleteEntry(*rmaIndex_, serialkeys::codeDocument(code, rma), offset) == 1 ? 1 : -1;
}
int16_t SerialFunc::addSOKey(std::string_view code, int32_t so, int16_t job, int32_t offset) {
    return addEntry(*soIndex_, serialkeys::serviceOrder(so, job, code), offset) == 1 ? 1 : -1;
}
int16_t SerialFunc::deleteSOKey(std::string_view code, int32_t so, int16_t job, int32_t offset) {
    return deleteEntry(*soIndex_, serialkeys::serviceOrder(so, job, code), offset) == 1 ? 1 : -1;
}

int32_t SerialFunc::findSerial(std::string_view code, std::string_view serial) {
    if (!codeSerialIndex_->open) return -1;
    IndexEntry entry{};
    setIndexKey(entry, serialkeys::codeSerial(code, serial));
    return indexFind(entry, codeSerialIndex_->descriptor) == 1 ? entry.recordOffset : -1;
}

int32_t SerialFunc::nextStockNumber() {
    if (!stockNumberIndex_->open) return -1;
    IndexEntry entry{};
    const int16_t result = indexLast(entry, stockNumberIndex_->descriptor);
    if (result == -1) return -1;
    if (result != 1) return 1;
    return int32_t(std::strtol(entry.key, nullptr, 10)) + 1;
}
