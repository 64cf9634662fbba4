// Service-order cross-references for the other subsystems, and the maintenance of the files.
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "service/SOFunc.h"
#include "services/CriteriaFunc.h"
#include "storage/FileServices.h"
#include "storage/Pools.h"
#include "storage/RecordFileUi.h"
#include "storage/SummaryItems.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"

const IndexSpec<TSOHeader> kSOInfoIndexes[2] = {
    {"SOINFO.IDX", KeyIndex::kUniqueKeys,
     [](const TSOHeader& h, int32_t) { return numberKey(h.soNumber); }},
    {"SO_OUT.IDX", KeyIndex::kUniqueKeys,
     [](const TSOHeader& h, int32_t) { return numberKey(h.soNumber); },
     [](const TSOHeader& h) { return h.status == 0; }},
};
const IndexSpec<SOJobStructure> kSOJobIndexes[1] = {
    {"SOJOB.IDX", KeyIndex::kEqualKeys,
     [](const SOJobStructure& j, int32_t) { return numberKey(j.soNumber); }},
};
const IndexSpec<TSOItem> kSOItemIndexes[1] = {
    {"SOITEM.IDX", KeyIndex::kEqualKeys,
     [](const TSOItem& i, int32_t) { return soItemKey(i.soNumber, i.jobNumber); }},
};

namespace {

const auto& kInfoIndexes = kSOInfoIndexes;
const auto& kJobIndexes = kSOJobIndexes;
const auto& kItemIndexes = kSOItemIndexes;

// Goes through a sorted list for one record's value: below, on; equal, removed and freed;
// above, done.
template <class List, class Less, class Equal>
void dropMatch(List& list, Less below, Equal equal) {
    for (uint16_t i = 0; i < list.count(); ++i) {
        const auto& item = **list.at(i);
        if (below(item)) continue;
        if (equal(item)) list.atFree(i);
        return;
    }
}

}  // namespace

// Visits every keyed record of an index in key order. Sequence placeholders point at the header
// record and entries past the end read nothing: both are passed over. visit answers false to
// stop. False when a record could not be read (a failing disk): the walk has not seen every
// record, and a usage question must not take that for "not used".
template <class T>
static bool walkIndex(KeyIndex& index, RecordFile<T>& file,
                      const std::function<bool(int32_t offset)>& visit) {
    KeyEntry entry;
    for (int16_t r = index.first(entry); r == KeyIndex::kFound; r = index.next(entry)) {
        if (entry.offset <= 0) continue;
        if (file.read(entry.offset) != 1) {
            if (file.readFailed()) return false;
            continue;
        }
        if (!visit(entry.offset)) return true;
    }
    return true;
}

int16_t SOFunc::scanStockCodes(CDSummaryDCollection& codes) {
    if (itemFile_.open(FileServices::kRead) <= 0) return -1;
    openIndexes();
    bool read = true;
    {
        const auto progress = recordFileUi().openProgress("Scanning Service Orders");
        read = walkIndex<TSOItem>(*itemIndex_, itemFile_, [&](int32_t) {
            progress->checkCancel();
            if (codes.count() == 0) return false;
            const std::string_view code = fieldText(item().stockCode);
            dropMatch(
                codes, [&](const TCodeSummaryItem& c) { return fieldText(c.code) < code; },
                [&](const TCodeSummaryItem& c) { return fieldText(c.code) == code; });
            return codes.count() != 0;
        });
    }
    closeIndexes();
    itemFile_.close();
    return read ? 1 : -1;
}

int16_t SOFunc::scanCustomers(CSummaryDCollection& customers) {
    if (infoFile_.open(FileServices::kRead) <= 0) return -1;
    openIndexes();
    bool read = true;
    {
        const auto progress = recordFileUi().openProgress("Scanning Service Orders");
        read = walkIndex<TSOHeader>(*infoIndex_, infoFile_, [&](int32_t) {
            progress->checkCancel();
            if (customers.count() == 0) return false;
            const int32_t number = header().customerNumber;
            dropMatch(
                customers, [&](const TCustSummaryItem& c) { return c.number < number; },
                [&](const TCustSummaryItem& c) { return c.number == number; });
            return customers.count() != 0;
        });
    }
    closeIndexes();
    infoFile_.close();
    return read ? 1 : -1;
}

// A file that cannot be read must not let a delete go on: only a scan that ran can say "unused".
int16_t SOFunc::stockCodeHasSOs(std::string_view code) {
    SummaryCodeCollection codes(1, 1, 0, 0);
    auto item = takeCodeSummaryItem();
    setFieldText(item->code, code);
    codes.insert(item.release());
    if (scanStockCodes(codes) != 1) return 1;
    return codes.count() == 0 ? 1 : 0;
}

int16_t SOFunc::customerHasSOs(int32_t number) {
    SummaryCustCollection customers(1, 1, 154, 0);
    auto item = takeCustSummaryItem();
    item->number = number;
    customers.insert(item.release());
    if (scanCustomers(customers) != 1) return 1;
    return customers.count() == 0 ? 1 : 0;
}

int16_t SOFunc::changeCustomer(int32_t oldNumber, int32_t newNumber) {
    if (infoFile_.open(FileServices::kReadWrite) <= 0) return -1;
    openIndexes();
    int16_t result = 1;
    if (!walkIndex<TSOHeader>(*infoIndex_, infoFile_, [&](int32_t offset) {
            if (header().customerNumber != oldNumber) return true;
            header().customerNumber = newNumber;
            if (infoFile_.write(offset) != offset) result = -1;
            return true;
        }))
        result = -1;
    closeIndexes();
    infoFile_.close();
    return result;
}

int16_t SOFunc::renameStockCode(std::string_view oldCode, std::string_view newCode) {
    if (itemFile_.open(FileServices::kReadWrite) <= 0) return -1;
    openIndexes();
    int16_t result = 1;
    if (!walkIndex<TSOItem>(*itemIndex_, itemFile_, [&](int32_t offset) {
            if (fieldText(item().stockCode) != oldCode) return true;
            setFieldFull(item().stockCode, newCode);
            if (itemFile_.write(offset) != offset) result = -1;
            return true;
        }))
        result = -1;
    closeIndexes();
    itemFile_.close();
    return result;
}

TCodeSummaryItem& SOFunc::codeItem(CDSummaryDCollection& codes, const TLineItem& line,
                                   bool& added) {
    auto key = takeCodeSummaryItem();
    setFieldText(key->code, fieldText(line.code));
    bool equal = false;
    const uint16_t at = codes.search(key.get(), equal);
    added = !equal;
    if (!equal) codes.atInsert(key.release(), at);
    return **codes.at(at);
}

int16_t SOFunc::validateAllocations(CDSummaryDCollection& codes) {
    const int jobHandle = openJobFile(FileServices::kRead);
    if (jobHandle <= 0) return -1;
    const int itemHandle = openItemFile(FileServices::kRead);
    if (itemHandle <= 0) {
        closeJobFile();
        return -1;
    }
    openIndexes();
    openOutstandingIndex();
    // Only a sum over every open SO may be written: the batch then also clears what no SO
    // holds.
    bool whole = true;
    {
        const auto progress = recordFileUi().openProgressWithoutCancel("Validating Allocations");
        KeyEntry entry;
        int16_t r = outstandingIndex_->first(entry);
        for (; r == KeyIndex::kFound; r = outstandingIndex_->next(entry)) {
            jobs_->freeAll();
            const auto so = int32_t(std::strtol(entry.key.c_str(), nullptr, 10));
            if (loadJobs(jobHandle, so, itemHandle) != 1) {
                whole = false;
                break;
            }
            for (uint16_t j = 0; j < jobs_->count(); ++j) {
                LIDCollection* parts = (*jobs_->at(j))->parts();
                for (uint16_t p = 0; parts && p < parts->count(); ++p) {
                    const TLineItem& line = **parts->at(p);
                    bool added = false;
                    codeItem(codes, line, added).quantity += line.now;
                }
            }
        }
        if (r == KeyIndex::kLockFailed) whole = false;
        jobs_->freeAll();
    }
    closeOutstandingIndex();
    closeIndexes();
    closeItemFile();
    closeJobFile();
    return whole ? 1 : -1;
}

// One helper call per file, each opening and closing its file. A confirmed Cancel ends the
// running file's passes and leaves the later files alone.
int16_t SOFunc::verifyIndexes() {
    bool cancelled = false;
    if (infoFile_.verify("Verifying SO Indexes", kInfoIndexes, Progress::WithCancel, &cancelled) !=
        1) {
        return -1;
    }
    int16_t result = 1;
    if (!cancelled &&
        jobFile_.verify("Verifying SO Jobs", kJobIndexes, Progress::WithCancel, &cancelled) != 1) {
        result = -1;
    }
    if (!cancelled && itemFile_.verify("Verifying SO Items", kItemIndexes, Progress::WithCancel,
                                       &cancelled) != 1) {
        result = -1;
    }
    return result;
}

// A file the pack could not finish (no exclusive open, a failed write, Cancel) keeps every
// live record with its keys; the later files are then left as they are.
int16_t SOFunc::packSOs() {
    bool cancelled = false;
    if (infoFile_.pack("Packing SO's", kInfoIndexes, Progress::WithCancel, &cancelled) != 1 ||
        cancelled) {
        return -1;
    }
    if (jobFile_.pack("Packing SO Jobs", kJobIndexes, Progress::WithCancel, &cancelled) != 1 ||
        cancelled) {
        return -1;
    }
    if (itemFile_.pack("Packing SO Items", kItemIndexes, Progress::WithCancel, &cancelled) != 1 ||
        cancelled) {
        return -1;
    }
    return 1;
}

void SOFunc::purgeHistory() {
    CriteriaFunc criteria(owner_);
    if (criteria.askDateWithDefault(1) != 1) return;
    const std::string cutOff(fieldText(criteria.dateBegin));

    const int infoHandle = openInfoFile(FileServices::kReadWrite);
    if (infoHandle <= 0) return;
    const int itemHandle = openItemFile(FileServices::kReadWrite);
    const int jobHandle = itemHandle > 0 ? openJobFile(FileServices::kReadWrite) : -1;
    if (itemHandle > 0 && jobHandle > 0) {
        openIndexes();
        // The walk removes the entries it visits: it takes the list first.
        std::vector<KeyEntry> entries;
        KeyEntry entry;
        for (int16_t r = infoIndex_->first(entry); r == KeyIndex::kFound;
             r = infoIndex_->next(entry)) {
            entries.push_back(entry);
        }
        if (!entries.empty()) {
            const auto progress = recordFileUi().openProgress("Purging History");
            for (const KeyEntry& e : entries) {
                const bool cancelled = progress->checkCancel() != 0;
                if (e.offset > 0 && readInfo(infoHandle, e.offset) == 1) {
                    TSOHeader& h = header();
                    // An empty completion date sorts below any cut-off.
                    if (h.status == 1 && std::string(fieldText(h.completionDate)) < cutOff) {
                        jobs_->freeAll();
                        loadJobs(jobHandle, h.soNumber, itemHandle);
                        h.deleted = 1;
                        for (uint16_t j = 0; j < jobs_->count(); ++j) {
                            SOJobStructure& job = **jobs_->at(j);
                            // Offset 0 would append: only records read from the file.
                            if (job.ownOffset <= 0) continue;
                            job.deleted = 1;
                            writeJob(jobHandle, job.ownOffset, job);
                            deleteJobKey(job.soNumber, job.ownOffset);
                            LIDCollection* parts = job.parts();
                            for (uint16_t p = 0; parts && p < parts->count(); ++p) {
                                const int32_t at = (*parts->at(p))->itemOffset;
                                if (at <= 0 || readItem(itemHandle, at) != 1) continue;
                                item().removed = 1;
                                writeItem(itemHandle, at);
                                deleteItemKey(job.soNumber, job.jobNumber, at);
                            }
                        }
                        jobs_->freeAll();
                        if (writeInfo(infoHandle, e.offset) == e.offset)
                            deleteInfoKey(h.soNumber, e.offset);
                    }
                }
                if (cancelled) break;
            }
        }
        closeIndexes();
    }
    closeJobFile();
    closeItemFile();
    closeInfoFile();
}
