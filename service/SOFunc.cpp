#include "service/SOFunc.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "inventory/SerialKeys.h"
#include "services/GlobalFunc.h"
#include "services/SequenceEntryDlg.h"
#include "services/ServicesResources.h"
#include "storage/DocumentNumbers.h"
#include "storage/FileServices.h"
#include "storage/RecordFileUi.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"

const RecordFileSpec<TSOItem> kSOItemFile{"SOITEMS.DAT", kNoMark, offsetof(TSOItem, removed)};

namespace {
const RecordFileSpec<TSOHeader> kInfoFile{
    "SOINFO.DAT", offsetof(TSOHeader, beingEdited), offsetof(TSOHeader, deleted), {}, true};
const RecordFileSpec<SOJobStructure> kJobFile{"SOJOB.DAT", kNoMark,
                                              offsetof(SOJobStructure, deleted)};

// Parts lists sort by stock code (order 150); jobs hold few.
constexpr int16_t kPartsOrder = 150;
constexpr uint16_t kLoadedPartsLimit = 20;
constexpr uint16_t kJobLimit = 5;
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

SOFunc::SOFunc(Window* owner)
    : CodeFunc(owner),
      customer_(owner),
      layout_(nullptr),
      owner_(owner),
      infoFile_(kInfoFile),
      itemFile_(kSOItemFile),
      jobFile_(kJobFile),
      jobs_(std::make_unique<JobCollection>(kJobLimit, kJobLimit)) {}

SOFunc::~SOFunc() = default;

// ---- file layer

int SOFunc::openFile(RecordFileBase& file, int16_t mode) {
    if (mode != FileServices::kCreate && !std::filesystem::exists(file.path())) createFiles();
    return file.open(mode);
}

int SOFunc::openInfoFile(int16_t mode) {
    return openFile(infoFile_, mode);
}

int SOFunc::openJobFile(int16_t mode) {
    return openFile(jobFile_, mode);
}

int SOFunc::openItemFile(int16_t mode) {
    return openFile(itemFile_, mode);
}

void SOFunc::closeInfoFile() {
    infoFile_.close();
}

void SOFunc::closeJobFile() {
    jobFile_.close();
}

void SOFunc::closeItemFile() {
    itemFile_.close();
}

// Opening a missing file makes it with its header record (under a temporary name, so two
// workstations cannot empty each other's); the header buffer is left alone.
int16_t SOFunc::createFiles() {
    RecordFile<TSOHeader> info(kInfoFile);
    RecordFile<SOJobStructure> jobs(kJobFile);
    RecordFile<TSOItem> items(kSOItemFile);
    for (RecordFileBase* file :
         {static_cast<RecordFileBase*>(&info), static_cast<RecordFileBase*>(&jobs),
          static_cast<RecordFileBase*>(&items)}) {
        if (std::filesystem::exists(file->path())) continue;
        file->open(FileServices::kRead);
        file->close();
    }
    return 1;
}

int16_t SOFunc::readInfo(int handle, int32_t offset) {
    if (handle != infoFile_.handle()) offset = -1;
    const int16_t result = infoFile_.read(offset);
    statusAsLoaded = infoFile_.record().status;
    return result;
}

int32_t SOFunc::writeInfo(int handle, int32_t offset) {
    if (handle != infoFile_.handle()) return -1;
    return infoFile_.write(offset);
}

int16_t SOFunc::readJob(int handle, int32_t offset, SOJobStructure& job) {
    if (handle != jobFile_.handle() || jobFile_.read(offset) != 1) return -1;
    job = jobFile_.record();
    return 1;
}

int32_t SOFunc::writeJob(int handle, int32_t offset, const SOJobStructure& job) {
    if (handle != jobFile_.handle()) return -1;
    jobFile_.record() = job;  // the copy leaves the parts slot 0
    return jobFile_.write(offset);
}

int16_t SOFunc::readItem(int handle, int32_t offset) {
    if (handle != itemFile_.handle()) offset = -1;
    return itemFile_.read(offset);
}

int32_t SOFunc::writeItem(int handle, int32_t offset) {
    return writeItemFrom(handle, offset, itemFile_.record());
}

int32_t SOFunc::writeItemFrom(int handle, int32_t offset, const TSOItem& record) {
    if (handle != itemFile_.handle()) return -1;
    if (&record != &itemFile_.record()) itemFile_.record() = record;
    return itemFile_.write(offset);
}

void SOFunc::clearHeader() {
    infoFile_.clear();
    statusAsLoaded = 0;
}

void SOFunc::clearItem() {
    itemFile_.clear();
}

RecordLock SOFunc::lockFor(RecordFileBase& file, int handle, int32_t offset) {
    if (handle <= 0 || handle != file.handle() || offset < 0) return {};
    for (;;) {
        if (RecordLock lock = file.lock(offset)) return lock;
        if (globalFunc->reportLockFailure(owner_) != 4) return {};
    }
}

// A new record (offset 0) goes to the append position, locked until it is written; offset
// becomes -1 when the user gave the lock up.
RecordLock SOFunc::placeRecord(RecordFileBase& file, int handle, int32_t& offset) {
    if (offset != 0) return {};
    RecordLock lock = lockFor(file, handle, 0);
    offset = lock ? lock.offset() : -1;
    return lock;
}

RecordLock SOFunc::lockHeader(int handle, int32_t offset) {
    return lockFor(infoFile_, handle, offset);
}

RecordLock SOFunc::lockJob(int handle, int32_t offset) {
    return lockFor(jobFile_, handle, offset);
}

RecordLock SOFunc::lockItem(int handle, int32_t offset) {
    return lockFor(itemFile_, handle, offset);
}

// ---- key layer

int16_t SOFunc::openIndexes() {
    infoIndex_.emplace("SOINFO.IDX", KeyIndex::kUniqueKeys);
    jobIndex_.emplace("SOJOB.IDX", KeyIndex::kEqualKeys);
    itemIndex_.emplace("SOITEM.IDX", KeyIndex::kEqualKeys);
    return 1;
}

int16_t SOFunc::closeIndexes() {
    infoIndex_.reset();
    jobIndex_.reset();
    itemIndex_.reset();
    return 1;
}

int16_t SOFunc::openOutstandingIndex() {
    outstandingIndex_.emplace("SO_OUT.IDX", KeyIndex::kUniqueKeys);
    return 1;
}

int16_t SOFunc::closeOutstandingIndex() {
    outstandingIndex_.reset();
    return 1;
}

int16_t SOFunc::addEntry(std::optional<KeyIndex>& index, const std::string& key, int32_t offset) {
    if (!index) return -1;
    return index->add(key, offset) == KeyIndex::kFound ? 1 : -1;
}

int16_t SOFunc::removeEntry(std::optional<KeyIndex>& index, const std::string& key,
                            int32_t offset) {
    if (!index) return -1;
    return index->remove(key, offset) == KeyIndex::kFound ? 1 : -1;
}

int16_t SOFunc::addInfoKey(int32_t so, int32_t offset) {
    return addEntry(infoIndex_, numberKey(so), offset);
}

int16_t SOFunc::deleteInfoKey(int32_t so, int32_t offset) {
    return removeEntry(infoIndex_, numberKey(so), offset);
}

int16_t SOFunc::addOutstandingKey(int32_t so, int32_t offset) {
    return addEntry(outstandingIndex_, numberKey(so), offset);
}

int16_t SOFunc::deleteOutstandingKey(int32_t so) {
    if (!outstandingIndex_) return -1;
    KeyEntry entry;
    if (outstandingIndex_->find(numberKey(so), entry) != KeyIndex::kFound) return -1;
    return removeEntry(outstandingIndex_, entry.key, entry.offset);
}

int16_t SOFunc::addJobKey(int32_t so, int32_t offset) {
    return addEntry(jobIndex_, numberKey(so), offset);
}

int16_t SOFunc::deleteJobKey(int32_t so, int32_t offset) {
    return removeEntry(jobIndex_, numberKey(so), offset);
}

int16_t SOFunc::addItemKey(int32_t so, int16_t job, int32_t offset) {
    return addEntry(itemIndex_, soItemKey(so, job), offset);
}

int16_t SOFunc::deleteItemKey(int32_t so, int16_t job, int32_t offset) {
    return removeEntry(itemIndex_, soItemKey(so, job), offset);
}

int32_t SOFunc::findSO(int32_t so) {
    if (!infoIndex_) return -1;
    KeyEntry entry;
    if (infoIndex_->find(numberKey(so), entry) != KeyIndex::kFound) return -1;
    // Offset 0 is the header record: a sequence placeholder has no SO behind it.
    return entry.offset > 0 ? entry.offset : -1;
}

int32_t SOFunc::nextSONumber() {
    if (!infoIndex_) return -1;
    const int32_t last = lastDocumentNumber(
        *infoIndex_, infoFile_, offsetof(TSOHeader, soNumber),
        {{jobFile_, offsetof(SOJobStructure, soNumber)}, {itemFile_, offsetof(TSOItem, soNumber)}});
    return last < 0 ? -1 : last + 1;
}

// Command 219: a placeholder key for the number before the one entered moves the sequence on.
void SOFunc::setSOSequence() {
    uint32_t entered = 0;
    for (;;) {
        openIndexes();
        int32_t next = nextSONumber();
        closeIndexes();
        if (SequenceEntryDlg::enterNumber(owner_, DLG_SEQUENCE_ENTRY, "Service Order",
                                          uint32_t(next > 0 ? next : 1), entered) != 1) {
            return;
        }
        // Another workstation may have saved an SO while the dialog was open.
        openIndexes();
        next = nextSONumber();
        const bool accepted = next > 0 && entered > uint32_t(next);
        if (accepted) addInfoKey(int32_t(entered - 1), 0);
        closeIndexes();
        if (accepted) return;
        globalFunc->reportSequenceRefused(owner_);
    }
}

int16_t SOFunc::scanSerials(SortedSerialItems& units) {
    openIndexes();
    {
        const auto progress = recordFileUi().openProgress("Scanning SO's");
        for (uint16_t i = units.count(); i-- > 0;) {
            progress->checkCancel();
            const TSerialStruct& unit = **units.at(i);
            if (unit.soNumber != 0 && findSO(unit.soNumber) > 0) units.atFree(i);
        }
    }
    closeIndexes();
    return 1;
}

// ---- jobs and parts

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

int16_t SOFunc::saveItems(int itemHandle, SOJobStructure& job) {
    LIDCollection* parts = job.parts();
    if (!parts) return 1;
    TSOItem& record = item();
    for (uint16_t i = 0; i < parts->count(); ++i) {
        const TLineItem& line = **parts->at(i);
        itemToRecord(line);
        record.soNumber = job.soNumber;
        record.jobNumber = job.jobNumber;
        const bool isNew = line.itemOffset == 0;
        int32_t offset = line.itemOffset;
        RecordLock lock = placeRecord(itemFile_, itemHandle, offset);
        if (offset < 0) return -1;
        if (job.deleted != 0) record.removed = 1;
        const int32_t written = writeItem(itemHandle, offset);
        lock.release();
        if (isNew && written > 0) offset = written;
        // A removed line keeps its record but loses its key, so it is not loaded again.
        if (isNew && written == offset && record.removed == 0) {
            addItemKey(job.soNumber, job.jobNumber, offset);
        }
        if (!isNew && record.removed != 0) deleteItemKey(job.soNumber, job.jobNumber, offset);
    }
    return 1;
}

int16_t SOFunc::postStock(SOJobStructure& job, uint8_t completing) {
    LIDCollection* parts = job.parts();
    if (!parts) return 1;
    const int handle = openDataFile(FileServices::kReadWrite);
    if (handle <= 0) return -1;
    openIndex();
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
