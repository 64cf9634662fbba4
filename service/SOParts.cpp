// The jobs and part lines of a service order: loading and saving them with their serial units,
// and what a part line's save does to its stock code.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "inventory/SerialKeys.h"
#include "platform/DisplayState.h"
#include "service/SOFunc.h"
#include "services/GlobalFunc.h"
#include "storage/FileServices.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"

namespace {
// Parts lists sort by stock code (order 150).
constexpr int16_t kPartsOrder = 150;
constexpr uint16_t kLoadedPartsLimit = 20;
constexpr uint16_t kUnitLimit = 50;
}  // namespace

PartPosting decidePartPosting(bool wasComplete, bool isComplete, bool removed, float quantityNow,
                              float quantityLoaded) {
    const float q = removed ? 0.0f : quantityNow;
    const float s = quantityLoaded;
    PartPosting posting;
    if (!wasComplete && !isComplete) {
        posting.allocatedChange = q - s;
    } else if (!wasComplete) {
        // Completion releases what was allocated and takes what is used now.
        posting.allocatedChange = -s;
        posting.onHandChange = -q;
    } else if (isComplete) {
        posting.onHandChange = -(q - s);
    } else {
        // Reopened: back on allocation, back in stock.
        posting.allocatedChange = q;
        posting.onHandChange = s;
    }
    return posting;
}

void SOFunc::itemToRecord(const TLineItem& line) {
    TSOItem& record = itemFile_.record();
    setFieldFull(record.stockCode, fieldText(line.code));
    setFieldFull(record.text, fieldText(line.text));
    record.quantity = line.now;
    record.unitPrice = line.price;
    record.unitCost = line.cost;
    record.serialCost = line.actualCost;
    record.taxFlags = line.taxFlags;
    record.serialized = line.serialized;
    record.removed = line.removed;
}

// The code always comes from the record: a line whose stock code is gone must not keep the
// code of the line read before it.
void SOFunc::recordToItem(TLineItem& line) const {
    const TSOItem& record = itemFile_.record();
    setFieldFull(line.code, fieldText(record.stockCode));
    setFieldFull(line.text, fieldText(record.text));
    line.now = record.quantity;
    line.savedQuantity = record.quantity;
    line.price = record.unitPrice;
    line.cost = record.unitCost;
    line.actualCost = record.serialCost;
    line.taxFlags = uint8_t(record.taxFlags & 0xff);
    line.serialized = uint8_t(record.serialized & 0xff);
}

int16_t SOFunc::loadJobs(int jobHandle, int32_t so, int itemHandle) {
    if (!jobIndex_) return -1;
    const std::string key = numberKey(so);
    KeyEntry entry;
    int16_t found = jobIndex_->locate(key, entry);
    // An SO without jobs (also the last one on file) loads as an empty list.
    if (found == KeyIndex::kLockFailed) return -1;
    int16_t result = 1;
    for (; found == KeyIndex::kFound && entry.key == key; found = jobIndex_->next(entry)) {
        const int32_t offset = entry.offset;
        auto* job = new SOJobStructure();
        if (!job) break;
        if (readJob(jobHandle, offset, *job) != 1) {
            delete job;
            continue;
        }
        job->setParts(
            std::make_unique<SortedLineItems>(kLoadedPartsLimit, kLoadedPartsLimit, kPartsOrder));
        job->ownOffset = offset;
        if (loadItems(itemHandle, *job) != 1) result = -1;
        // A second job of the same number is refused and deleted by the collection.
        jobs_->insert(job);
    }
    return found == KeyIndex::kLockFailed ? -1 : result;
}

int16_t SOFunc::loadItems(int itemHandle, SOJobStructure& job) {
    LIDCollection* parts = job.parts();
    if (!parts || !itemIndex_) return -1;
    const int codeHandle = openDataFile(FileServices::kRead);
    if (codeHandle <= 0) return -1;
    openIndex();
    const std::string key = soItemKey(job.soNumber, job.jobNumber);
    KeyEntry entry;
    int16_t found = itemIndex_->locate(key, entry);
    int16_t result = found == KeyIndex::kLockFailed ? -1 : 1;
    for (; found == KeyIndex::kFound && entry.key == key; found = itemIndex_->next(entry)) {
        if (readItem(itemHandle, entry.offset) != 1) continue;
        auto* line = new TLineItem();
        if (!line) break;
        if (readByCode(codeHandle, fieldText(item().stockCode)) == 1) fillLineItem(*line);
        recordToItem(*line);
        if (line->serialized != 0)
            line->serials = std::make_unique<SortedSerialItems>(kUnitLimit, kUnitLimit);
        line->itemOffset = entry.offset;
        parts->insert(line);
    }
    if (found == KeyIndex::kLockFailed) result = -1;
    closeIndex();
    closeDataFile();
    if (result != 1) return -1;
    return loadItemSerials(job);
}

int16_t SOFunc::loadItemSerials(SOJobStructure& job) {
    LIDCollection* parts = job.parts();
    if (!parts) return 1;
    const int handle = SerialFunc::openDataFile(FileServices::kRead);
    if (handle <= 0) return -1;
    openSOIndex();
    for (uint16_t i = 0; i < parts->count() && soIndex_.keys; ++i) {
        TLineItem& line = **parts->at(i);
        if (!line.serials) continue;
        const std::string key =
            serialkeys::serviceOrder(job.soNumber, job.jobNumber, fieldText(line.code));
        KeyEntry entry;
        for (int16_t found = soIndex_.keys->locate(key, entry);
             found == KeyIndex::kFound && entry.key == key; found = soIndex_.keys->next(entry)) {
            if (SerialFunc::readRecord(handle, entry.offset) != 1) continue;
            auto* unit = new TSerialStruct(currentUnit());
            if (!unit) break;
            const std::string serial(fieldText(unit->serialNumber));
            unit->setLoadedSerial(serial.c_str());
            unit->loadedOffset = entry.offset;
            line.serials->insert(unit);
        }
    }
    closeSOIndex();
    SerialFunc::closeDataFile();
    return 1;
}

int16_t SOFunc::saveJobs(int jobHandle, int itemHandle) {
    const TSOHeader& head = header();
    int16_t result = 1;
    const uint16_t count = jobs_->count();
    for (uint16_t i = 0; i < count; ++i) {
        SOJobStructure& job = **jobs_->at(i);
        if (job.soNumber == 0) job.soNumber = head.soNumber;
        const bool isNew = job.ownOffset == 0;
        int32_t offset = job.ownOffset;
        RecordLock lock = placeRecord(jobFile_, jobHandle, offset);
        if (offset < 0) return -1;
        if (head.deleted != 0) job.deleted = 1;
        const int32_t written = writeJob(jobHandle, offset, job);
        lock.release();
        // Finishing a save after a crash: a job it appended already keeps its place.
        if (isNew && written > 0) offset = written;
        if (isNew && written == offset) addJobKey(job.soNumber, offset);
        if (job.deleted != 0 && !isNew) deleteJobKey(job.soNumber, offset);
        // The parts are written with the cost of the units they hold.
        linkSerials(job);
        if (saveItems(itemHandle, job) != 1) return -1;
        if (postStock(job, head.status) != 1) result = -1;
    }
    return result;
}

// Stored parts are rewritten in place; the new ones go as one run at the end, their keys added
// together under one hold of the index.
int16_t SOFunc::saveItems(int itemHandle, SOJobStructure& job) {
    LIDCollection* parts = job.parts();
    if (!parts) return 1;
    TSOItem& record = item();
    std::vector<TSOItem> appended;
    for (uint16_t i = 0; i < parts->count(); ++i) {
        const TLineItem& line = **parts->at(i);
        itemToRecord(line);
        record.soNumber = job.soNumber;
        record.jobNumber = job.jobNumber;
        if (job.deleted != 0) record.removed = 1;
        if (line.itemOffset == 0) {
            appended.push_back(record);
            continue;
        }
        const int32_t offset = line.itemOffset;
        writeItem(itemHandle, offset);
        // A removed line keeps its record but loses its key, so it is not loaded again.
        if (record.removed != 0) deleteItemKey(job.soNumber, job.jobNumber, offset);
    }
    if (appended.empty()) return 1;
    if (itemHandle <= 0 || itemHandle != itemFile_.handle()) return -1;
    std::vector<int32_t> offsets(appended.size(), -1);
    // A lock not had leaves nothing written: the run is tried again on Retry.
    while (itemFile_.appendRun(appended, offsets) == RecordFileBase::kLockFailed)
        if (globalFunc->reportLockFailure(owner_) != IdRetry) return -1;
    std::optional<KeyIndex::Hold> hold;
    if (itemIndex_) hold.emplace(*itemIndex_);
    for (std::size_t i = 0; i < appended.size(); ++i)
        if (offsets[i] > 0 && appended[i].removed == 0)
            addItemKey(job.soNumber, job.jobNumber, offsets[i]);
    return 1;
}

int16_t SOFunc::lockPartUnits() {
    for (uint16_t j = 0; j < jobs_->count(); ++j) {
        LIDCollection* parts = (**jobs_->at(j)).parts();
        if (parts && lockPostedUnits(*parts, kServiceOrder) != 1) return -1;
    }
    return 1;
}

int16_t SOFunc::postStock(SOJobStructure& job, uint8_t completing) {
    LIDCollection* parts = job.parts();
    if (!parts) return 1;
    const int handle = openDataFile(FileServices::kReadWrite);
    if (handle <= 0) return -1;
    openIndex();
    lookUpCodes(*parts);
    for (uint16_t i = 0; i < parts->count(); ++i) {
        TLineItem& line = **parts->at(i);
        // The lines of a deleted job leave the SO as removed lines do.
        const bool removed = line.removed != 0 || job.deleted != 0;
        const PartPosting posting = decidePartPosting(statusAsLoaded != 0, completing != 0, removed,
                                                      line.now, line.savedQuantity);
        if (posting.allocatedChange != 0 || posting.onHandChange != 0) {
            postQuantities(fieldText(line.code), posting.onHandChange, posting.allocatedChange,
                           handle);
        }
        if (line.serialized == 0 || !line.serials || line.serials->count() == 0) continue;
        if (removed) {
            for (uint16_t u = 0; u < line.serials->count(); ++u)
                (*line.serials->at(u))->deleted = 1;
        }
        linkSerials(job);
        updateSerials(*line.serials, kServiceOrder, header().soNumber);
    }
    closeIndex();
    closeDataFile();
    return 1;
}

// The serial cost counts the units the line still holds, not those taken off it.
int16_t SOFunc::linkSerials(SOJobStructure& job) {
    LIDCollection* parts = job.parts();
    if (!parts) return 1;
    for (uint16_t i = 0; i < parts->count(); ++i) {
        TLineItem& line = **parts->at(i);
        if (line.serialized != 1 || !line.serials) continue;
        float cost = 0;
        for (uint16_t u = 0; u < line.serials->count(); ++u) {
            TSerialStruct& unit = **line.serials->at(u);
            if (unit.deleted == 0) cost += unit.cost;
            unit.soNumber = job.soNumber;
            unit.soJob = job.jobNumber;
        }
        line.actualCost = cost;
    }
    return 1;
}
