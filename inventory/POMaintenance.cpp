// The next PO number, index verification, pack, on-order validation and purge of PO history.
#include <cstdlib>
#include <memory>
#include <string>

#include "inventory/POFunc.h"
#include "services/CriteriaFunc.h"
#include "services/GlobalFunc.h"
#include "services/SequenceEntryDlg.h"
#include "services/ServicesResources.h"
#include "storage/FileServices.h"
#include "storage/Pools.h"
#include "storage/RecordFileUi.h"
#include "storage/SummaryItems.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"

namespace {

// PO numbers are keyed with eight digits.
constexpr const char* kPONumberTooLarge = "The number must not be greater than 99999999.";

int32_t keyNumber(const std::string& key) {
    return int32_t(std::strtol(key.c_str(), nullptr, 10));
}

}  // namespace

void POFunc::setPOSequence() {
    uint32_t entered = 0;
    for (;;) {
        int32_t next = nextPONumber();
        if (SequenceEntryDlg::enterNumber(owner(), DLG_SEQUENCE_ENTRY, "Purchase Order",
                                          uint32_t(next > 0 ? next : 1), entered,
                                          kPONumberTooLarge) != 1) {
            return;
        }
        // Another workstation may have saved POs while the dialog was open: the number is
        // looked at again under the lock the placeholder is added under.
        KeyIndex numbers(kHeaderIndexes[0]);
        const KeyIndex::Hold hold(numbers);
        next = hold.held() ? nextNumberIn(numbers) : -1;
        if (next > 0 && entered > uint32_t(next)) {
            numbers.add(numberKey(int32_t(entered - 1)), 0);
            return;
        }
        globalFunc->reportSequenceRefused(owner());
    }
}

int16_t POFunc::verifyIndexes() {
    bool cancelled = false;
    if (headers_.verify("Verifying PO Indexes", kHeaderIndexes, Progress::WithCancel, &cancelled) !=
        1) {
        return -1;
    }
    if (cancelled) return 1;
    return items_.verify("Verifying PO Items", kItemIndexes) == 1 ? 1 : -1;
}

int16_t POFunc::packPOs() {
    bool cancelled = false;
    if (headers_.pack("Packing PO's", kHeaderIndexes, Progress::WithCancel, &cancelled) != 1)
        return -1;
    // The item pass after a stopped header pass would be stopped as well: leave the items.
    if (cancelled) return 1;
    return items_.pack("Packing PO Items", kItemIndexes) == 1 ? 1 : -1;
}

int16_t POFunc::validateQuantities() {
    if (headers_.open(FileServices::kRead) <= 0) return -1;
    if (items_.open(FileServices::kRead) <= 0) {
        headers_.close();
        return -1;
    }
    SummaryCodeCollection sums(100, 100, kOrderByCode, 0);
    const std::unique_ptr<ProgressUi> progress =
        recordFileUi().openProgress("Validating PO Quantities");
    bool cancelled = false;
    {
        KeyIndex outstanding(kHeaderIndexes[1]);
        KeyEntry entry;
        for (int16_t rc = outstanding.first(entry); rc == KeyIndex::kFound;
             rc = outstanding.next(entry)) {
            if (progress->checkCancel() == 1) {
                cancelled = true;
                break;
            }
            // Only a header still outstanding under its key counts.
            if (headers_.readEntry(kHeaderIndexes[1], entry) != 1) continue;
            lines_.freeAll();
            if (loadItems(keyNumber(entry.key)) != 1) continue;
            for (uint16_t n = 0; n < lines_.count(); ++n) {
                const TLineItem& line = **lines_.at(n);
                if (TCodeSummaryItem* sum = CodeFunc::summaryItemFor(sums, fieldText(line.code)))
                    sum->quantity += POFunc::outstanding(line.ordered, line.before);
            }
        }
    }
    lines_.freeAll();
    items_.close();
    headers_.close();
    if (cancelled) return -1;
    return codeFunc_.setOnOrderQuantities(sums);
}

void POFunc::purgeHistory() {
    CriteriaFunc criteria(owner());
    if (criteria.askDateWithDefault(1) != 1) return;
    const std::string cutOff(fieldText(criteria.dateBegin));
    if (headers_.open(FileServices::kReadWrite) <= 0) return;
    if (items_.open(FileServices::kReadWrite) <= 0) {
        headers_.close();
        return;
    }
    KeyIndex numbers(kHeaderIndexes[0]);
    KeyEntry entry;
    int16_t rc = numbers.first(entry);
    if (rc == KeyIndex::kFound) {
        const std::unique_ptr<ProgressUi> progress = recordFileUi().openProgress("Purging History");
        for (; rc == KeyIndex::kFound; rc = numbers.next(entry)) {
            if (progress->checkCancel() == 1) break;
            if (headers_.readEntry(kHeaderIndexes[0], entry) != 1) continue;
            // A PO being edited would be saved back with live lines and its key.
            const auto purgeable = [&](const TPOHeader& h) {
                return h.completed == 1 && h.beingEdited != 1 &&
                       std::string(fieldText(h.dateCreated)) < cutOff;
            };
            if (!purgeable(header())) continue;
            // Marked under the header's lock, after a fresh read: an edit may have begun.
            const int16_t marked = headers_.rewrite(entry.offset, [&](TPOHeader& h) {
                if (!purgeable(h)) return false;
                h.purged = 1;
                return true;
            });
            if (marked != 1) continue;
            numbers.remove(entry.key, entry.offset);
            lines_.freeAll();
            if (loadItems(header().poNumber) == 1) saveItems();
        }
    }
    lines_.freeAll();
    items_.close();
    headers_.close();
}
