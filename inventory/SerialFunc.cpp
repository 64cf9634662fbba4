/*
 * Reads, writes and locks the records of SERIAL.DAT and keeps their index entries, all through one
 * shared record buffer, the one currentUnit gives out. A caller opens the file and the indexes it
 * needs, finds a record's offset by key, locks and reads it, then writes it and moves its keys by
 * separate calls: writing a record touches no index. A closed index holds a null pointer, and the
 * key methods answer that as a failure. The stock number sequence has no counter of its own; it
 * follows from the last key of STOCKNUM.IDX.
 */
#include "inventory/SerialFunc.h"

#include <cstring>
#include <vector>

#include "inventory/SerialKeys.h"
#include "platform/DisplayState.h"
#include "services/GlobalFunc.h"
#include "services/SequenceEntryDlg.h"
#include "services/ServicesResources.h"
#include "storage/FileServices.h"
#include "storage/TextField.h"

namespace {

// Stock numbers are keyed with eight digits.
constexpr const char* kStockNumberTooLarge =
    "The next stock number cannot be greater than 99999999.";

const RecordFileSpec<TSerialStruct> kSerialFile{"SERIAL.DAT", offsetof(TSerialStruct, beingEdited),
                                                offsetof(TSerialStruct, deleted)};

}  // namespace

// Only compares; the caller does the writing. A return unit on invoice 500 whose record names
// invoice 400, with the same serial number and not removed, gives moved and unlink but not
// passOver. Marked removed, it gives passOver as well, and the record is to stay as it is.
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

// Tests onRMA rather than rmaNumber, so a record that still names an RMA can count as in stock.
// The deleted flag is not looked at; callers check it themselves.
bool isInStock(const TSerialStruct& record) {
    return record.invoiceNumber == 0 && record.onRMA == 0 && record.soNumber == 0;
}

SerialFunc::SerialFunc(Window* owner)
    : owner_(owner), unitList_(std::make_unique<SortedSerialItems>(100, 100)), file_(kSerialFile) {}

SerialFunc::~SerialFunc() = default;

int SerialFunc::openDataFile(int16_t mode) {
    return file_.open(mode);
}

void SerialFunc::closeDataFile() {
    file_.close();
}

int16_t SerialFunc::createDataFile() {
    return file_.createHeader() == 1 ? 1 : -1;
}

int16_t SerialFunc::readRecord(int handle, int32_t offset) {
    // A handle other than the open one becomes offset -1, so the read fails in the usual way and
    // the buffer does not keep an earlier record that could be taken for this one.
    if (handle != file_.handle()) offset = -1;
    return file_.read(offset);
}

int32_t SerialFunc::writeRecord(int handle, int32_t offset) {
    return writeUnit(handle, offset, file_.record());
}

// The memory-only fields (the load offset, the loaded-serial slot) are written as 0.
int32_t SerialFunc::writeUnit(int handle, int32_t offset, TSerialStruct& unit) {
    if (handle != file_.handle()) return -1;
    // Must come before the copy below is saved: writeRecord passes the buffer itself as the unit,
    // and the restore would otherwise bring the loaded serial back.
    unit.clearLoadedSerial();
    TSerialStruct& buffer = file_.record();
    // The file layer writes from its own buffer, so the unit borrows it. The record that was there
    // returns whether or not the write succeeds, and the zeroed memory-only fields reach the file
    // without being lost to the caller.
    const TSerialStruct saved = buffer;
    buffer = unit;
    buffer.loadedOffset = 0;
    std::memset(buffer.loadedSerialSlot, 0, sizeof buffer.loadedSerialSlot);
    const int32_t written = file_.write(offset);
    buffer = saved;
    return written;
}

RecordLock SerialFunc::lockForRewrite(int32_t offset) {
    for (;;) {
        RecordLock lock = file_.lock(offset);
        if (lock || globalFunc->reportLockFailure(owner_) != IdRetry) return lock;
    }
}

// The checks run after the lock is had, because another workstation may have changed, deleted or
// reused the record since its offset was found. On a mismatch the local lock is let go on return.
// Offsets of 0 or less, such as a failed search's -1 or a placeholder's 0, are turned away before
// any lock is asked for.
RecordLock SerialFunc::lockAndReadUnit(int32_t offset, std::string_view code,
                                       std::string_view serial) {
    if (offset <= 0) return {};
    RecordLock lock = lockForRewrite(offset);
    const TSerialStruct& unit = file_.record();
    if (lock && file_.read(offset) == 1 && unit.deleted == 0 && fieldText(unit.stockCode) == code &&
        fieldText(unit.serialNumber) == serial) {
        return lock;
    }
    return {};
}

int16_t SerialFunc::openIndex(Index& index) {
    // Opening is not counted: a second open changes nothing, and one close ends the use for
    // everyone. Closing the invoice index alone therefore also closes it for a caller that had
    // called openIndexes.
    if (!index.keys) index.keys = &*index.use.emplace(index.fileName, index.duplicatesAllowed);
    return 1;
}

int16_t SerialFunc::closeIndex(Index& index) {
    // The pointer refers into the object held by use, so it is cleared before that object goes.
    index.keys = nullptr;
    index.use.reset();
    return 1;
}

int16_t SerialFunc::openIndexes() {
    openIndex(serialIndex_);
    openIndex(codeSerialIndex_);
    openIndex(stockNumberIndex_);
    return openIndex(invoiceIndex_);
}

int16_t SerialFunc::closeIndexes() {
    closeIndex(serialIndex_);
    closeIndex(codeSerialIndex_);
    closeIndex(stockNumberIndex_);
    return closeIndex(invoiceIndex_);
}

int16_t SerialFunc::openInvoiceIndex() {
    return openIndex(invoiceIndex_);
}
int16_t SerialFunc::closeInvoiceIndex() {
    return closeIndex(invoiceIndex_);
}
int16_t SerialFunc::openRMAIndex() {
    return openIndex(rmaIndex_);
}
int16_t SerialFunc::closeRMAIndex() {
    return closeIndex(rmaIndex_);
}
int16_t SerialFunc::openSOIndex() {
    return openIndex(soIndex_);
}
int16_t SerialFunc::closeSOIndex() {
    return closeIndex(soIndex_);
}

// The index's result: 1 added, 0 refused (a unique key present), -1 lock failed.
int16_t SerialFunc::addEntry(Index& index, const std::string& key, int32_t offset) {
    return index.keys ? index.keys->add(key, offset) : KeyIndex::kLockFailed;
}

int16_t SerialFunc::removeEntry(Index& index, const std::string& key, int32_t offset) {
    return index.keys ? index.keys->remove(key, offset) : KeyIndex::kLockFailed;
}

// A repeated serial number passes, since the first two indexes allow equal keys. A stock number
// already present is refused only at the last step, when the first two entries are in.
int16_t SerialFunc::addKeys(std::string_view code, std::string_view serial, int32_t stockNumber,
                            int32_t offset) {
    if (addEntry(serialIndex_, serialkeys::serial(serial), offset) != 1) return -1;
    if (addEntry(codeSerialIndex_, serialkeys::codeSerial(code, serial), offset) != 1) return -1;
    if (addEntry(stockNumberIndex_, serialkeys::stockNumber(stockNumber), offset) != 1) return -1;
    return 1;
}

int16_t SerialFunc::deleteKeys(std::string_view code, std::string_view serial, int32_t stockNumber,
                               int32_t offset) {
    // Each result is kept in its own variable; chaining the calls with && would skip the remaining
    // removals after the first miss.
    const bool serialGone = removeEntry(serialIndex_, serialkeys::serial(serial), offset) == 1;
    const bool numberGone =
        removeEntry(stockNumberIndex_, serialkeys::stockNumber(stockNumber), offset) == 1;
    // Last: a code's delete finds its units by this entry when it runs again.
    const bool codeGone =
        removeEntry(codeSerialIndex_, serialkeys::codeSerial(code, serial), offset) == 1;
    return serialGone && codeGone && numberGone ? 1 : -1;
}

int16_t SerialFunc::addInvoiceKey(std::string_view code, int32_t invoice, int32_t offset) {
    return addEntry(invoiceIndex_, serialkeys::codeDocument(code, invoice), offset) == 1 ? 1 : -1;
}
int16_t SerialFunc::deleteInvoiceKey(std::string_view code, int32_t invoice, int32_t offset) {
    return removeEntry(invoiceIndex_, serialkeys::codeDocument(code, invoice), offset) == 1 ? 1
                                                                                            : -1;
}
int16_t SerialFunc::addRMAKey(std::string_view code, int32_t rma, int32_t offset) {
    return addEntry(rmaIndex_, serialkeys::codeDocument(code, rma), offset) == 1 ? 1 : -1;
}
int16_t SerialFunc::deleteRMAKey(std::string_view code, int32_t rma, int32_t offset) {
    return removeEntry(rmaIndex_, serialkeys::codeDocument(code, rma), offset) == 1 ? 1 : -1;
}
// The order number leads this key, so the units of one order and job lie together whatever their
// codes: order 42, job 1, code AB gives 00000042001AB.
int16_t SerialFunc::addSOKey(std::string_view code, int32_t so, int16_t job, int32_t offset) {
    return addEntry(soIndex_, serialkeys::serviceOrder(so, job, code), offset) == 1 ? 1 : -1;
}
int16_t SerialFunc::deleteSOKey(std::string_view code, int32_t so, int16_t job, int32_t offset) {
    return removeEntry(soIndex_, serialkeys::serviceOrder(so, job, code), offset) == 1 ? 1 : -1;
}

// Answers from the index alone, so the record may be deleted; findSerialWhere also reads and
// checks it.
int32_t SerialFunc::findSerial(std::string_view code, std::string_view serial) {
    KeyEntry found;
    if (!codeSerialIndex_.keys ||
        codeSerialIndex_.keys->find(serialkeys::codeSerial(code, serial), found) != 1) {
        return -1;
    }
    return found.offset;
}

std::vector<int32_t> SerialFunc::findSerials(std::string_view code, std::string_view serial) {
    std::vector<int32_t> offsets;
    if (!codeSerialIndex_.keys) return offsets;
    const std::string key = serialkeys::codeSerial(code, serial);
    KeyEntry at;
    // The walk runs on into larger keys, so the comparison ends it: a search for serial 12 stops
    // before 123.
    for (int16_t found = codeSerialIndex_.keys->find(key, at);
         found == KeyIndex::kFound && at.key == key; found = codeSerialIndex_.keys->next(at))
        offsets.push_back(at.offset);
    return offsets;
}

int32_t SerialFunc::findSerialWhere(std::string_view code, std::string_view serial,
                                    const std::function<bool(const TSerialStruct&)>& test) {
    const TSerialStruct& record = file_.record();
    for (const int32_t offset : findSerials(code, serial)) {
        // No lock is held on the unit found, so a rewrite has to lock and read it again.
        if (offset > 0 && file_.read(offset) == 1 && record.deleted == 0 &&
            fieldText(record.stockCode) == code && fieldText(record.serialNumber) == serial &&
            test(record))
            return offset;
    }
    return -1;
}

int32_t SerialFunc::nextStockNumber() {
    if (!stockNumberIndex_.keys) return -1;
    KeyEntry last;
    const int16_t result = stockNumberIndex_.keys->last(last);
    if (result == KeyIndex::kLockFailed) return -1;
    if (result != KeyIndex::kFound) return 1;
    // Keys of equal width sort as numbers do, so the last one is the highest: 00000120 gives 121.
    // Placeholders count too.
    return int32_t(std::strtol(last.key.c_str(), nullptr, 10)) + 1;
}

// Command 153: a placeholder key for the number before the one entered moves the sequence on.
void SerialFunc::setStockNumberSequence() {
    uint32_t entered = 0;
    for (;;) {
        openIndexes();
        int32_t next = nextStockNumber();
        // The indexes are not kept open while the dialog waits for the user.
        closeIndexes();
        if (SequenceEntryDlg::enterNumber(owner_, DLG_SEQUENCE_ENTRY, "Stock Number",
                                          uint32_t(next > 0 ? next : 1), entered,
                                          kStockNumberTooLarge) != 1) {
            return;
        }
        // Another workstation may have received units while the dialog was open.
        openIndexes();
        next = nextStockNumber();
        // With 120 as the last key, next is 121. Entering 500 adds 499, and the next unit gets
        // 500; entering 121 is refused, as its placeholder 120 is already there. Testing next
        // first also keeps a failed -1 from turning into a huge unsigned number.
        const bool accepted = next > 0 && entered > uint32_t(next);
        // Offset 0 marks an entry without a record, which the readers of this index skip.
        if (accepted) addEntry(stockNumberIndex_, serialkeys::stockNumber(int32_t(entered - 1)), 0);
        closeIndexes();
        if (accepted) return;
        globalFunc->reportSequenceRefused(owner_);
    }
}
