// The next PO number, index verification, pack, on-order validation and purge of PO history.
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "inventory/POFunc.h"
#include "services/CriteriaFunc.h"
#include "services/GlobalFunc.h"
#include "services/SequenceEntryDlg.h"
#include "services/ServicesResources.h"
#include "storage/FileServices.h"
#include "storage/Journal.h"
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
    purgeBefore(std::string(fieldText(criteria.dateBegin)));
}

namespace {

// A PO being edited would be saved back with live lines and its key; a mark left by an editor
// that has ended keeps nothing (editedNow: RecordFileBase::isEditedNow).
bool purgeable(const TPOHeader& h, std::string_view cutOff, bool editedNow) {
    return h.completed == 1 && !editedNow && fieldText(h.dateCreated) < cutOff;
}

#pragma pack(push, 1)
struct PurgePlan {
    int32_t offset;
    char cutOff[9];
};
#pragma pack(pop)

}  // namespace

// Each PO purged is one save of the journal: its header, its key and its items' marks and keys.
void POFunc::purgeBefore(const std::string& cutOff) {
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
            if (!purgeable(header(), cutOff, headers_.isEditedNow(entry.offset))) continue;
            PurgePlan plan{};
            plan.offset = entry.offset;
            setFieldText(plan.cutOff, cutOff);
            journal::PlanWriter out;
            out.put(plan);
            const journal::Save save(journal::kPOPurge, out.bytes, journal::Steps::unlisted);
            purgeOne(numbers, entry.offset, cutOff);
        }
    }
    items_.close();
    headers_.close();
}

// Marked under the header's lock, after a fresh read: an edit may have begun. The items are
// found by their keys, each taken away after its item is marked: a second run finds what is
// left, and a header it finds marked already goes on from there.
void POFunc::purgeOne(KeyIndex& numbers, int32_t offset, std::string_view cutOff) {
    int32_t number = 0;
    const int16_t marked = headers_.rewrite(offset, [&](TPOHeader& h) {
        if (h.purged != 1 && !purgeable(h, cutOff, headers_.isEditedNow(offset))) return false;
        h.beingEdited = 0;
        h.purged = 1;
        number = h.poNumber;
        return true;
    });
    if (marked != 1) return;
    // The key of the header and of its items (POINFO.IDX, POITEM.IDX).
    const std::string key = numberKey(number);
    numbers.remove(key, offset);
    KeyIndex keys(kItemIndexes[0]);
    std::vector<int32_t> items;
    KeyEntry entry;
    for (int16_t rc = keys.locate(key, entry); rc >= 0 && entry.key == key; rc = keys.next(entry))
        items.push_back(entry.offset);
    for (const int32_t at : items) {
        if (items_.read(at) != 1 || item().poNumber != number) continue;
        if (item().removed != 1) {
            item().removed = 1;
            if (items_.write(at) != at) continue;
        }
        keys.remove(key, at);
    }
}

bool POFunc::finishPurge(std::span<const unsigned char> bytes) {
    PurgePlan plan{};
    if (!journal::PlanReader(bytes).get(plan)) return true;
    if (headers_.open(FileServices::kReadWrite) <= 0 ||
        items_.open(FileServices::kReadWrite) <= 0) {
        headers_.close();
        return false;
    }
    KeyIndex numbers(kHeaderIndexes[0]);
    purgeOne(numbers, plan.offset, fieldText(plan.cutOff));
    items_.close();
    headers_.close();
    return true;
}
