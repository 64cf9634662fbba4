// Index verification, packing, purging and the quantity validations of the stock code file.
#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "inventory/CodeFunc.h"
#include "inventory/IndexWalk.h"
#include "inventory/UsageReferences.h"
#include "storage/FileServices.h"
#include "storage/Pools.h"
#include "storage/RecordFileUi.h"
#include "storage/TextField.h"

namespace {

constexpr uint16_t kPurgeBatch = 2000;

// Nothing projected on hand (on hand less allocated plus on order) and depleting.
bool purgeable(const TStockCode& record) {
    return record.nonDepleting != 1 && record.onHand - record.allocated + record.onOrder == 0;
}

}  // namespace

TCodeSummaryItem* CodeFunc::summaryItemFor(CDSummaryDCollection& items, std::string_view code) {
    TCodeSummaryItem key{};
    setFieldText(key.code, code);
    if (TCodeSummaryItem* found = *items.find(&key)) return found;
    TCodeSummaryItem* item = allocCodeSummaryItem();
    if (item == nullptr) return nullptr;
    setFieldText(item->code, code);
    const int16_t at = items.insert(item);
    return at < 0 ? nullptr : *items.at(uint16_t(at));
}

int16_t CodeFunc::verifyIndex() {
    return codeFile_.verify("Verifying Code Index", kCodeIndex, Progress::WithCancel);
}

int16_t CodeFunc::pack() {
    return codeFile_.pack("Packing Codes", kCodeIndex);
}

// Collects the next batch of codes with nothing on hand, allocated or on order, walking
// COUNT.IDX on from after lastExamined (from its first entry when empty). False when the walk
// reached the end of the index or the user cancelled.
bool CodeFunc::collectPurgeBatch(CDSummaryDCollection& batch, std::string& lastExamined,
                                 ProgressUi& progress, bool& cancelled) {
    KeyIndex& index = *codeIndex_;
    KeyEntry entry;
    int16_t result = resumeWalk(index, lastExamined, entry);
    const TStockCode& record = this->record();
    for (; result == KeyIndex::kFound; result = index.next(entry)) {
        if (progress.checkCancel()) {
            cancelled = true;
            return false;
        }
        if (readRecord(codeFile_.handle(), entry.offset) == 1 && purgeable(record)) {
            TCodeSummaryItem* item = allocCodeSummaryItem();
            if (item == nullptr) return batch.count() > 0;
            setFieldText(item->code, fieldText(record.code));
            if (batch.insert(item) < 0 && batch.count() > 0) return true;
        }
        lastExamined = entry.key;
        if (batch.count() >= kPurgeBatch) return true;
    }
    return false;
}

// Each code goes as a delete does, in one save of the journal with its serial units. Its
// record is read again under its lock: one edited, deleted or given stock since the batch was
// collected stays.
void CodeFunc::markPurged(CDSummaryDCollection& batch, ProgressUi& progress, bool& cancelled) {
    for (uint16_t i = 0; i < batch.count(); ++i) {
        if (progress.checkCancel()) {
            cancelled = true;
            return;
        }
        const std::string code(fieldText((*batch.at(i))->code));
        int32_t offset = -1;
        if (lookUpCode(code, offset) != 1 || offset <= 0) continue;
        if (const RecordLock lock = codeFile_.lock(offset)) {
            const TStockCode& r = record();
            // A mark left by a workstation that no longer edits the code does not keep it.
            if (codeFile_.read(offset) == 1 && r.deleted == 0 &&
                (r.beingEdited != 1 || !codeFile_.isEditedNow(offset)) &&
                fieldText(r.code) == code && purgeable(r))
                changeInJournal({true, offset, code, ""});
        }
    }
}

void CodeFunc::purge() {
    if (openDataFile(FileServices::kReadWrite) <= 0) return;
    openIndex();
    KeyEntry first;
    if (codeIndex_->first(first) == KeyIndex::kFound) {
        SummaryCodeCollection batch(1000, 250, kOrderByCode, 0);
        purgeInBatches(
            "Purging Codes", batch, [this](auto&... args) { return collectPurgeBatch(args...); },
            [this](CDSummaryDCollection& codes) {
                return usage::ask(usage::CodeScan::invoiceLines, owner(), codes) == 1 &&
                       usage::ask(usage::CodeScan::orderLines, owner(), codes) == 1 &&
                       usage::ask(usage::CodeScan::serviceOrderLines, owner(), codes) == 1;
            },
            [this](auto&... args) { markPurged(args...); });
    }
    closeIndex();
    closeDataFile();
}

// Each rewrite re-reads the record under its lock, so a posting made meanwhile stays; a code
// without an entry or whose lock is not had is skipped.
void CodeFunc::setQuantities(int handle, CDSummaryDCollection& items,
                             void (*set)(TStockCode& record, float quantity)) {
    for (uint16_t i = 0; i < items.count(); ++i) {
        const TCodeSummaryItem& item = **items.at(i);
        rewriteRecord(handle, fieldText(item.code), OnLockFailure::skip, [&](TStockCode& record) {
            set(record, item.quantity);
            return true;
        });
    }
}

int16_t CodeFunc::validateSerialQuantities() {
    const int serialHandle = SerialFunc::openDataFile(FileServices::kReadWrite);
    if (serialHandle <= 0) return -1;
    SerialFunc::openIndexes();
    SummaryCodeCollection items(100, 100, kOrderByCode, 0);
    bool stopped = false;
    // Asked at the first unit that names a service order; a unit of a completed one has left
    // stock, so it counts only while its order is open.
    std::vector<int32_t> openOrders;
    bool openOrdersRead = false;
    {
        const std::unique_ptr<ProgressUi> progress =
            recordFileUi().openProgress("Validating Serial Quantities");
        const TSerialStruct& unit = currentUnit();
        KeyIndex& index = *serialIndex_.keys;
        KeyEntry entry;
        for (int16_t r = index.first(entry); r == KeyIndex::kFound; r = index.next(entry)) {
            if (progress->checkCancel()) {
                stopped = true;
                break;
            }
            if (SerialFunc::readRecord(serialHandle, entry.offset) != 1 ||
                unit.invoiceNumber != 0) {
                continue;
            }
            if (unit.soNumber != 0) {
                if (!openOrdersRead) {
                    if (usage::openServiceOrders(owner(), openOrders) != 1) {
                        stopped = true;
                        break;
                    }
                    openOrdersRead = true;
                }
                if (!std::binary_search(openOrders.begin(), openOrders.end(),
                                        int32_t(unit.soNumber)))
                    continue;
            }
            if (TCodeSummaryItem* item = summaryItemFor(items, fieldText(unit.stockCode))) {
                item->quantity += 1;
            }
        }
    }
    SerialFunc::closeIndexes();
    SerialFunc::closeDataFile();
    if (stopped) return -1;

    const int handle = openDataFile(FileServices::kReadWrite);
    if (handle <= 0) return -1;
    openIndex();
    setQuantities(handle, items, [](TStockCode& r, float quantity) { r.onHand = quantity; });
    closeIndex();
    closeDataFile();
    return 1;
}

int16_t CodeFunc::openAndSetQuantities(CDSummaryDCollection& items,
                                       void (*set)(TStockCode& record, float quantity)) {
    const int handle = openDataFile(FileServices::kReadWrite);
    if (handle <= 0) return -1;
    openIndex();
    setQuantities(handle, items, set);
    closeIndex();
    closeDataFile();
    return 1;
}

// The batch gives the sums of every open order and SO, made in full: a code none of them holds
// has nothing allocated, whatever drift it carries.
int16_t CodeFunc::setAllocatedQuantities(CDSummaryDCollection& items) {
    const int handle = openDataFile(FileServices::kReadWrite);
    if (handle <= 0) return -1;
    openIndex();
    setQuantities(handle, items, [](TStockCode& r, float quantity) { r.allocated = quantity; });
    // Collected first: each rewrite looks its code up in the index the walk goes through.
    std::vector<std::string> unheld;
    KeyEntry entry;
    for (int16_t at = codeIndex_->first(entry); at == KeyIndex::kFound;
         at = codeIndex_->next(entry)) {
        if (readRecord(handle, entry.offset) != 1 || record().allocated == 0) continue;
        TCodeSummaryItem key{};
        setFieldText(key.code, entry.key);
        if (*items.find(&key) == nullptr) unheld.push_back(entry.key);
    }
    for (const std::string& code : unheld) {
        rewriteRecord(handle, code, OnLockFailure::skip, [&items](TStockCode& r) {
            TCodeSummaryItem key{};
            setFieldText(key.code, fieldText(r.code));
            if (r.allocated == 0 || *items.find(&key) != nullptr) return false;
            r.allocated = 0;
            return true;
        });
    }
    closeIndex();
    closeDataFile();
    return 1;
}

int16_t CodeFunc::setOnOrderQuantities(CDSummaryDCollection& items) {
    return openAndSetQuantities(items, [](TStockCode& r, float quantity) { r.onOrder = quantity; });
}
