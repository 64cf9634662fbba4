// Index verification, packing and purging of the serial unit file.
#include <array>
#include <cstring>
#include <memory>
#include <string>

#include "inventory/IndexWalk.h"
#include "inventory/SerialFunc.h"
#include "inventory/SerialKeys.h"
#include "inventory/UsageReferences.h"
#include "storage/FileServices.h"
#include "storage/RecordFileUi.h"
#include "storage/TextField.h"

using Unit = const TSerialStruct&;
const std::array<IndexSpec<TSerialStruct>, 6> kSerialIndexes = {{
    {"SERIAL.IDX", KeyIndex::kEqualKeys, [](Unit u, int32_t) { return serialkeys::serial(u); }},
    {"CDSERIAL.IDX", KeyIndex::kEqualKeys,
     [](Unit u, int32_t) { return serialkeys::codeSerial(u); }},
    {"STOCKNUM.IDX", KeyIndex::kUniqueKeys,
     [](Unit u, int32_t) { return serialkeys::stockNumber(u); }},
    {"SERINV.IDX", KeyIndex::kEqualKeys, [](Unit u, int32_t) { return serialkeys::invoice(u); },
     [](Unit u) { return u.invoiceNumber != 0; }},
    {"SERSO.IDX", KeyIndex::kEqualKeys, [](Unit u, int32_t) { return serialkeys::serviceOrder(u); },
     [](Unit u) { return u.soNumber != 0; }},
    {"SERRMA.IDX", KeyIndex::kEqualKeys, [](Unit u, int32_t) { return serialkeys::rma(u); },
     [](Unit u) { return u.rmaNumber != 0; }},
}};

namespace {

constexpr uint16_t kPurgeBatch = 2000;

// Whether the record read at a purge candidate's offset is still that unit, unchanged and
// live: code and serial numbers repeat, so only the offset and the stock number tell the unit
// the batch examined from a twin.
bool stillPurgeable(const TSerialStruct& candidate, const TSerialStruct& record) {
    return record.deleted == 0 && record.stockNumber == candidate.stockNumber &&
           record.invoiceNumber == candidate.invoiceNumber &&
           record.soNumber == candidate.soNumber && record.rmaNumber == candidate.rmaNumber &&
           fieldText(record.stockCode) == fieldText(candidate.stockCode) &&
           fieldText(record.serialNumber) == fieldText(candidate.serialNumber);
}

}  // namespace

int16_t SerialFunc::verifyIndexes() {
    return file_.verify("Verifying Serial Indexes",
                        std::span<const IndexSpec<TSerialStruct>>(kSerialIndexes.data(), 5),
                        Progress::WithCancel);
}

int16_t SerialFunc::packSerials() {
    return file_.pack("Packing Serial Items", kSerialIndexes);
}

// Collects the next batch of units a document once held, walking STOCKNUM.IDX on from after
// lastExamined (from its first entry when empty). Returns false when the walk reached the end
// of the index or the user cancelled.
bool SerialFunc::collectPurgeBatch(SortedSerialItems& batch, std::string& lastExamined,
                                   ProgressUi& progress, bool& cancelled) {
    KeyIndex& index = *stockNumberIndex_.keys;
    KeyEntry entry;
    int16_t result = resumeWalk(index, lastExamined, entry);
    const TSerialStruct& record = file_.record();
    for (; result == KeyIndex::kFound; result = index.next(entry)) {
        if (progress.checkCancel()) {
            cancelled = true;
            return false;
        }
        const int32_t offset = entry.offset;
        if (offset > 0 && readRecord(file_.handle(), offset) == 1 && record.deleted == 0 &&
            !file_.isEditedNow(offset) &&
            (record.invoiceNumber != 0 || record.rmaNumber != 0 || record.soNumber != 0)) {
            auto* unit = new TSerialStruct(std::string(fieldText(record.stockCode)).c_str(),
                                           std::string(fieldText(record.serialNumber)).c_str());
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
// A unit another workstation edits now stays; a mark its editor left when it ended does not
// keep it.
void SerialFunc::markPurged(SortedSerialItems& batch, ProgressUi& progress, bool& cancelled) {
    TSerialStruct& record = file_.record();
    for (uint16_t i = 0; i < batch.count(); ++i) {
        if (progress.checkCancel()) {
            cancelled = true;
            return;
        }
        const TSerialStruct& candidate = **batch.at(i);
        const int32_t offset = candidate.loadedOffset;
        if (offset <= 0) continue;
        bool marked = false;
        if (const RecordLock lock = file_.lock(offset)) {
            if (file_.read(offset) == 1 && !file_.isEditedNow(offset) &&
                stillPurgeable(candidate, record)) {
                record.beingEdited = 0;
                record.deleted = 1;
                marked = writeRecord(file_.handle(), offset) == offset;
            }
        }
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
    KeyEntry first;
    if (stockNumberIndex_.keys->first(first) == KeyIndex::kFound) {
        SortedSerialItems batch(kPurgeBatch + 1, 250);
        purgeInBatches(
            "Purging Serialized", batch,
            [this](auto&... args) { return collectPurgeBatch(args...); },
            [this](SortedSerialItems& units) {
                return usage::ask(usage::SerialScan::invoicedUnits, owner_, units) == 1 &&
                       usage::ask(usage::SerialScan::serviceOrderUnits, owner_, units) == 1;
            },
            [this](auto&... args) { markPurged(args...); });
    }
    closeSOIndex();
    closeRMAIndex();
    closeIndexes();
    closeDataFile();
}
