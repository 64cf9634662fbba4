// Order housekeeping (history purge, number sequence, verification, pack, allocation
// validation) and the questions other commands ask of the orders (stock codes, customers).
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>

#include "sales/OrderFunc.h"
#include "sales/SortedScan.h"
#include "services/CriteriaFunc.h"
#include "services/GlobalFunc.h"
#include "services/SequenceEntryDlg.h"
#include "storage/Collections.h"
#include "storage/FileServices.h"
#include "storage/Pools.h"
#include "storage/RecordFileUi.h"
#include "storage/SummaryItems.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"

namespace {

// Verification and pack of the headers treat the purged byte as the deleted mark: a purged
// header has no place in the indexes and the pack drops it. A voided header is live: it gets its
// number key back.
const RecordFileSpec<TOrderHeader> kPurgeableHeaders{
    "ORDER.DAT", offsetof(TOrderHeader, beingEdited), offsetof(TOrderHeader, purged), {}, true};
// Built on first use: the specs they copy belong to another file's start-up.
std::span<const IndexSpec<TOrderHeader>> headerIndexes() {
    static const IndexSpec<TOrderHeader> indexes[] = {kOrderIndex, kOutstandingIndex};
    return indexes;
}

// The pack drops removed items (purged orders' items are removed too).
const RecordFileSpec<TOrderItem> kRemovableItems{"OE_ITEMS.DAT", kNoMark,
                                                 offsetof(TOrderItem, removed)};
std::span<const IndexSpec<TOrderItem>> itemIndexes() {
    static const IndexSpec<TOrderItem> indexes[] = {kOrderItemIndex};
    return indexes;
}

// Verification keeps the entries of removed (purged) items while they name their order: the
// stock-code questions see purged orders' lines. Only items not removed get theirs back.
std::span<const IndexSpec<TOrderItem>> verifiedItemIndexes() {
    static const IndexSpec<TOrderItem> indexes[] = {
        {kOrderItemIndex.fileName, kOrderItemIndex.duplicatesAllowed, kOrderItemIndex.key,
         [](const TOrderItem& i) { return i.removed == 0; }, true}};
    return indexes;
}

// The list's item of the line's code, made and inserted in code order when there is none.
TCodeSummaryItem* codeItem(CDSummaryDCollection& codes, const TLineItem& line) {
    auto key = takeCodeSummaryItem();
    if (!key) return nullptr;
    *key = TCodeSummaryItem{};
    setFieldText(key->code, fieldText(line.code));
    bool equal = false;
    const uint16_t at = codes.search(key.get(), equal);
    if (!equal && codes.atInsert(key.get(), at) < 0) return nullptr;
    if (!equal) key.release();
    return *codes.at(at);
}

}  // namespace

// Command 221.
void OrderFunc::purgeHistory() {
    CriteriaFunc criteria(owner());
    if (criteria.askDateWithDefault(1) != 1) return;
    purgeBefore(std::string(fieldText(criteria.dateBegin)));
}

// Nothing is posted to stock or accounts; the items keep their entries, so the stock-code
// questions still see them.
int16_t OrderFunc::purgeBefore(const std::string& cutoff) {
    const int headers = openHeaderFile(FileServices::kReadWrite);
    if (headers <= 0) return -1;
    const int items = openItemFile(FileServices::kReadWrite);
    if (items <= 0) {
        closeHeaderFile();
        return -1;
    }
    openIndexes();
    KeyEntry entry;
    if (orderIndex_->first(entry) == KeyIndex::kFound) {
        const std::unique_ptr<ProgressUi> progress = recordFileUi().openProgress("Purging History");
        for (int16_t at = KeyIndex::kFound; at == KeyIndex::kFound; at = orderIndex_->next(entry)) {
            if (progress->checkCancel()) break;
            if (entry.offset <= 0 || headerFile_.readEntry(kOrderIndex, entry) != 1) continue;
            TOrderHeader& h = header();
            if (dateKey(h.date) >= cutoff || h.completed == 0 || h.purged != 0) continue;
            lines().freeAll();
            if (loadItems(items, h.number) != 1) continue;
            // Writing the lines would work the completed byte out again from them.
            const uint8_t completed = h.completed;
            h.purged = 1;
            writeItems(items);
            h.completed = completed;
            if (writeHeader(headers, entry.offset) == entry.offset)
                removeHeaderKey(h.number, entry.offset);
        }
        lines().freeAll();
    }
    closeIndexes();
    closeItemFile();
    closeHeaderFile();
    return 1;
}

// Command 151: a placeholder key for the number before the one entered moves the sequence on.
void OrderFunc::setOrderSequence() {
    uint32_t entered = 0;
    for (;;) {
        openIndexes();
        int32_t next = nextNumber();
        closeIndexes();
        if (SequenceEntryDlg::enterNumber(owner(), DLG_SEQUENCE_ENTRY, "Order",
                                          uint32_t(next > 0 ? next : 1), entered) != 1) {
            return;
        }
        // Another workstation may have saved orders while the dialog was open.
        openIndexes();
        next = nextNumber();
        const bool accepted =
            next > 0 && entered > uint32_t(next) &&
            orderIndex_->add(numberKey(int32_t(entered - 1)), 0) == KeyIndex::kFound;
        closeIndexes();
        if (accepted) return;
        globalFunc->reportSequenceRefused(owner());
    }
}

int16_t OrderFunc::verifyIndexes(bool* cancelled) {
    bool stopped = false;
    if (cancelled) *cancelled = false;
    RecordFile<TOrderHeader> headers(kPurgeableHeaders);
    if (headers.verify("Verifying Order Indexes", headerIndexes(), Progress::WithCancel,
                       &stopped) != 1) {
        return -1;
    }
    if (!stopped) {
        RecordFile<TOrderItem> items(kOrderItemFile);
        if (items.verify("Verifying Order Items", verifiedItemIndexes(), Progress::WithCancel,
                         &stopped) != 1)
            return -1;
    }
    if (cancelled) *cancelled = stopped;
    return 1;
}

// Both passes move records with every entry that points at them and drop the entries of the
// records they leave out, so no entry is left pointing at another order's item.
int16_t OrderFunc::packOrders(bool* cancelled) {
    bool stopped = false;
    if (cancelled) *cancelled = false;
    RecordFile<TOrderHeader> headers(kPurgeableHeaders);
    if (headers.pack("Packing Orders", headerIndexes(), Progress::WithCancel, &stopped) != 1)
        return -1;
    if (!stopped) {
        RecordFile<TOrderItem> items(kRemovableItems);
        if (items.pack("Packing Order Items", itemIndexes(), Progress::WithCancel, &stopped) != 1)
            return -1;
    }
    if (cancelled) *cancelled = stopped;
    return 1;
}

// The batch writes the allocated quantities from the list only after a walk that reached its
// end: a cancelled one answers -1.
int16_t OrderFunc::validateAllocations(CDSummaryDCollection& codes) {
    const int handle = openItemFile(FileServices::kReadWrite);
    if (handle <= 0) return -1;
    openIndexes();
    openOutstandingIndex();
    bool cancelled = false;
    {
        const std::unique_ptr<ProgressUi> progress =
            recordFileUi().openProgress("Validating Allocations");
        KeyEntry entry;
        int16_t at = outstandingIndex_->first(entry);
        for (; at == KeyIndex::kFound; at = outstandingIndex_->next(entry)) {
            lines().freeAll();
            if (loadItems(handle, keyNumber(entry.key)) == 1) {
                for (uint16_t n = 0; n < lines().count(); ++n) {
                    const TLineItem& line = **lines().at(n);
                    if (TCodeSummaryItem* code = codeItem(codes, line))
                        code->quantity += orderCommitment(line.ordered, line.before);
                }
            }
            if (progress->checkCancel()) {
                cancelled = true;
                break;
            }
        }
        // A walk the index lock cut short is no sum of every open order either.
        if (at == KeyIndex::kLockFailed) cancelled = true;
        lines().freeAll();
    }
    closeOutstandingIndex();
    closeIndexes();
    closeItemFile();
    return cancelled ? -1 : 1;
}

int16_t OrderFunc::stockCodeHasOrders(std::string_view code) {
    return scanForCode(code, [this](SummaryCodeCollection& list) { return scanStockCodes(list); });
}

// The edit running on another workstation writes its lines back when it ends: its order's
// items are left alone. ORDER.IDX and ORDER.DAT must be open.
bool OrderFunc::orderBeingEdited(int32_t number) {
    const int32_t offset = findOrder(number);
    return offset > 0 && headerFile_.read(offset) == 1 && headerFile_.isEditedNow(offset);
}

int16_t OrderFunc::renameCodeItems(std::string_view from, const std::string_view* to) {
    if (openHeaderFile(FileServices::kRead) <= 0) return -1;
    const int handle = openItemFile(to ? FileServices::kReadWrite : FileServices::kRead);
    if (handle <= 0) {
        closeHeaderFile();
        return -1;
    }
    openIndexes();
    int16_t result = 1;
    KeyEntry entry;
    for (int16_t at = itemIndex_->first(entry); at == KeyIndex::kFound;
         at = itemIndex_->next(entry)) {
        if (itemFile_.readEntry(kOrderItemIndex, entry) != 1) {
            if (!itemFile_.readFailed()) continue;
            result = -1;
            break;
        }
        if (fieldText(item().stockCode) != from) continue;
        if (item().renameLock == 1 || orderBeingEdited(item().number)) {
            result = 0;
            continue;
        }
        if (to == nullptr) continue;
        setFieldFull(item().stockCode, *to);
        if (writeItem(handle, entry.offset) != entry.offset) result = 0;
    }
    closeIndexes();
    closeItemFile();
    closeHeaderFile();
    return result;
}

int16_t OrderFunc::renameStockCode(std::string_view from, std::string_view to) {
    return renameCodeItems(from, &to);
}

int16_t OrderFunc::canRenameStockCode(std::string_view code) {
    return renameCodeItems(code, nullptr);
}

int16_t OrderFunc::changeCustomer(int32_t from, int32_t to) {
    if (openHeaderFile(FileServices::kReadWrite) <= 0) return -1;
    openIndexes();
    int16_t result = 1;
    KeyEntry entry;
    for (int16_t at = orderIndex_->first(entry); at == KeyIndex::kFound;
         at = orderIndex_->next(entry)) {
        if (entry.offset <= 0) continue;
        bool left = false;
        // Re-read under the record's lock: an edit starting elsewhere is seen.
        const int16_t rewritten = headerFile_.rewrite(entry.offset, [&](TOrderHeader& h) {
            if (h.number != keyNumber(entry.key) || h.purged != 0 || h.customerNumber != from)
                return false;
            left = headerFile_.isEditedNow(entry.offset);
            if (left) return false;
            h.beingEdited = 0;  // its editor has ended
            h.customerNumber = to;
            return true;
        });
        if (rewritten < 0 && headerFile_.readFailed()) {
            result = -1;
            break;
        }
        if (left || rewritten < 0) result = 0;
    }
    closeIndexes();
    closeHeaderFile();
    return result;
}

// The list is sorted by customer number; each order takes out at most its own customer. The
// scan runs to its end: the command that asks decides on what is left.
int16_t OrderFunc::scanCustomers(SummaryCustCollection& customers) {
    if (openHeaderFile(FileServices::kRead) <= 0) return -1;
    openIndexes();
    int16_t result = 1;
    KeyEntry entry;
    if (orderIndex_->first(entry) == KeyIndex::kFound) {
        const std::unique_ptr<ProgressUi> progress =
            recordFileUi().openProgressWithoutCancel("Scanning Orders");
        for (int16_t at = KeyIndex::kFound; at == KeyIndex::kFound && customers.count() > 0;
             at = orderIndex_->next(entry)) {
            progress->checkCancel();
            if (entry.offset <= 0) continue;
            if (headerFile_.readEntry(kOrderIndex, entry) != 1) {
                // An order that could not be read may name any customer: nothing was checked.
                if (!headerFile_.readFailed()) continue;
                result = -1;
                break;
            }
            // A voided order that verification keyed again names no customer of the store's.
            if (header().purged != 0 || isVoided()) continue;
            takeOutMatch(customers, int32_t(header().customerNumber),
                         [](const TCustSummaryItem& c) { return c.number; });
        }
    }
    closeIndexes();
    closeHeaderFile();
    return result;
}

int16_t OrderFunc::customerHasOrders(int32_t number) {
    return scanForCustomer(number,
                           [this](SummaryCustCollection& list) { return scanCustomers(list); });
}
