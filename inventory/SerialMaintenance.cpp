// Index verification, packing and purging of the serial unit file.
#include <array>
#include <cstring>
#include <memory>
#include <string>

#include "inventory/SerialFunc.h"
#include "inventory/SerialKeys.h"
#include "inventory/UsageReferences.h"
#include "storage/FileServices.h"
#include "storage/RecordFileUi.h"
#include "storage/TextField.h"

namespace {

const TSerialStruct& unitOf(const void* record) {
    return *static_cast<const TSerialStruct*>(record);
}

// The five indexes the verification keeps, then SERRMA.IDX, which only the pack moves.
const std::array<IndexSpec, 6> kSerialIndexes = {{
    {"SERIAL.IDX", 1, [](const void* r) { return serialkeys::serial(unitOf(r)); }},
    {"CDSERIAL.IDX", 1, [](const void* r) { return serialkeys::codeSerial(unitOf(r)); }},
    {"STOCKNUM.IDX", 0, [](const void* r) { return serialkeys::stockNumber(unitOf(r)); }},
    {"SERINV.IDX", 1, [](const void* r) { return serialkeys::invoice(unitOf(r)); },
     [](const void* r) { return unitOf(r).invoiceNumber != 0; }},
    {"SERSO.IDX", 1, [](const void* r) { return serialkeys::serviceOrder(unitOf(r)); },
     [](const void* r) { return unitOf(r).soNumber != 0; }},
    {"SERRMA.IDX", 1, [](const void* r) { return serialkeys::rma(unitOf(r)); },
     [](const void* r) { return unitOf(r).rmaNumber != 0; }},
}};

constexpr uint16_t kPurgeBatch = 2000;

// Whether the record read at a purge candidate's offset is still that unit, unchanged, live
// and free: code and serial numbers repeat, so only the offset and the stock number tell the
// unit the batch examined from a twin.
bool stillPurgeable(const TSerialStruct& candidate, const TSerialStruct& record) {
    return record.deleted == 0 && record.beingEdited == 0 &&
           record.stockNumber == candidate.stockNumber &&
           record.invoiceNumber == candidate.invoiceNumber &&
           record.soNumber == candidate.soNumber && record.rmaNumber == candidate.rmaNumber &&
           fieldText(record.stockCode) == fieldText(candidate.stockCode) &&
           fieldText(record.serialNumber) == fieldText(candidate.serialNumber);
}

}  // namespace

int16_t SerialFunc::verifyIndexes(bool* cancelled) {
    return file_.verifyIndexes("Verifying Serial Indexes",
                               std::span<const IndexSpec>(kSerialIndexes.data(), 5), cancelled);
}

int16_t SerialFunc::packSerials() {
    return file_.pack("Packing Serial Items", kSerialIndexes);
}

// Collects the next batch of units a document once held, walking STOCKNUM.IDX on from after
// lastExamined (from its first entry when empty). Returns false when the walk reached the end
// of the index or the user cancelled.
bool SerialFunc::collectPurgeBatch(SortedSerialItems& batch, std::string& lastExamined,
                                   ProgressUi& progress, bool& cancelled) {
    IndexDescriptor& index = stockNumberIndex_->descriptor;
    IndexEntry entry{};
    int16_t result;
    if (lastExamined.empty()) {
        result = indexFirst(entry, index);
    } else {
        setIndexKey(entry, lastExamined);
        result = indexLocate(entry, index);
        if (result == 1) result = indexNext(entry, index);
        if (result == 0) result = 1;
    }
    const TSerialStruct& record = *currentUnit_;
    for (; result == 1; result = indexNext(entry, index)) {
        if (progress.checkCancel()) {
            cancelled = true;
            return false;
        }
        const int32_t offset = entry.recordOffset;
        if (offset > 0 && readRecord(file_.handle(), offset) == 1 && record.deleted == 0 &&
            record.beingEdited == 0 &&
            (record.invoiceNumber != 0 || record.rmaNumber != 0 || record.soNumber != 0)) {
            auto* unit = new TSerialStruct(record.stockCode, record.serialNumber);
            if (unit == nullptr) return batch.count() > 0;
            unit->stockNumber = record.stockNumber;
            unit->invoiceNumber = record.invoiceNumber;
            unit->soNumber = record.soNumber;
            unit->rmaNumber = record.rmaNumber;
            unit->loadedOffset = offset;
            // A refused insert (a twin of a unit in the batch) starts the next batch.
            if (batch.insert(unit) < 0 && batch.count() > 0) return true;
        }
        lastExamined = entry.key;
        if (batch.count() >= kPurgeBatch) return true;
    }
    return false;
}

// Marks the batch's units deleted, each re-read under its lock at the offset it was found at.
void SerialFunc::markPurged(int handle, SortedSerialItems& batch, ProgressUi& progress,
                            bool& cancelled) {
    TSerialStruct& record = *currentUnit_;
    for (uint16_t i = 0; i < batch.count(); ++i) {
        if (progress.checkCancel()) {
            cancelled = true;
            return;
        }
        const TSerialStruct& candidate = **batch.at(i);
        const int32_t offset = candidate.loadedOffset;
        if (lockUnits(handle, offset, 1) != offset) continue;
        bool marked = false;
        if (readRecord(handle, offset) == 1 && stillPurgeable(candidate, record)) {
            record.deleted = 1;
            marked = writeRecord(handle, offset) == offset;
        }
        unlockUnits(handle, offset, 1);
        if (!marked) continue;
        deleteKeys(fieldText(record.stockCode), fieldText(record.serialNumber), record.stockNumber,
                   offset);
        deleteDocumentKeys(offset);
    }
}

void SerialFunc::purgeSerials() {
    const int handle = openDataFile(FileServices::kReadWrite);
    if (handle <= 0) return;
    openIndexes();
    openRMAIndex();
    openSOIndex();
    IndexEntry first{};
    if (indexFirst(first, stockNumberIndex_->descriptor) == 1) {
        const std::unique_ptr<ProgressUi> progress =
            recordFileUi().openProgress("Purging Serialized");
        SortedSerialItems batch(kPurgeBatch + 1, 250);
        std::string lastExamined;
        bool cancelled = false;
        bool more = true;
        while (more && !cancelled) {
            more = collectPurgeBatch(batch, lastExamined, *progress, cancelled);
            if (!cancelled && batch.count() > 0 &&
                usage::ask(usage::SerialScan::invoicedUnits, owner_, batch) == 1 &&
                usage::ask(usage::SerialScan::serviceOrderUnits, owner_, batch) == 1) {
                markPurged(handle, batch, *progress, cancelled);
            }
            batch.freeAll();
        }
    }
    closeSOIndex();
    closeRMAIndex();
    closeIndexes();
    closeDataFile();
}
