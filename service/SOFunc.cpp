// The service orders. SOINFO.DAT (headers) with SOINFO.IDX (number, unique) and SO_OUT.IDX (the
// open ones); SOJOB.DAT (jobs) with SOJOB.IDX; SOITEMS.DAT (part lines) with SOITEM.IDX (SO and
// job). The index entries go through the document layer's helpers (sales/DocumentFiles.h). A save
// posts its parts to the stock codes and units (CodeFunc, its base), reads the customer
// (CustFunc) and posts its deposit and completion to the account (ARFunc, in SOCommands.cpp).
#include "service/SOFunc.h"
#include "platform/DisplayState.h"

#include <cstddef>
#include <filesystem>
#include <memory>

#include "sales/DocumentFiles.h"
#include "services/GlobalFunc.h"
#include "services/SequenceEntryDlg.h"
#include "services/ServicesResources.h"
#include "storage/DocumentNumbers.h"
#include "storage/FileServices.h"
#include "storage/RecordFileUi.h"
#include "storage/TextField.h"

const RecordFileSpec<TSOItem> kSOItemFile{"SOITEMS.DAT", kNoMark, offsetof(TSOItem, removed)};

namespace {
const RecordFileSpec<TSOHeader> kInfoFile{
    "SOINFO.DAT", offsetof(TSOHeader, beingEdited), offsetof(TSOHeader, deleted), {}, true};
const RecordFileSpec<SOJobStructure> kJobFile{"SOJOB.DAT", kNoMark,
                                              offsetof(SOJobStructure, deleted)};

// Jobs hold few.
constexpr uint16_t kJobLimit = 5;
}  // namespace

SOFunc::SOFunc(Window* owner)
    : CodeFunc(owner),
      OpenDocumentKeys("SO_OUT.IDX"),
      customer_(owner),
      layout_(nullptr),
      owner_(owner),
      infoFile_(kInfoFile),
      itemFile_(kSOItemFile),
      jobFile_(kJobFile),
      jobs_(std::make_unique<JobCollection>(kJobLimit, kJobLimit)) {}

SOFunc::~SOFunc() = default;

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
        if (globalFunc->reportLockFailure(owner_) != IdRetry) return {};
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

int16_t SOFunc::addInfoKey(int32_t so, int32_t offset) {
    return docfiles::addKey(infoIndex_, numberKey(so), offset);
}

int16_t SOFunc::deleteInfoKey(int32_t so, int32_t offset) {
    return docfiles::removeKey(infoIndex_, numberKey(so), offset);
}

int16_t SOFunc::addJobKey(int32_t so, int32_t offset) {
    return docfiles::addKey(jobIndex_, numberKey(so), offset);
}

int16_t SOFunc::deleteJobKey(int32_t so, int32_t offset) {
    return docfiles::removeKey(jobIndex_, numberKey(so), offset);
}

int16_t SOFunc::addItemKey(int32_t so, int16_t job, int32_t offset) {
    return docfiles::addKey(itemIndex_, soItemKey(so, job), offset);
}

int16_t SOFunc::deleteItemKey(int32_t so, int16_t job, int32_t offset) {
    return docfiles::removeKey(itemIndex_, soItemKey(so, job), offset);
}

int32_t SOFunc::findSO(int32_t so) {
    return docfiles::findNumber(infoIndex_, so);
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
