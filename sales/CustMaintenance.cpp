// Delete, merge, undelete, index verification, pack and purge of the customer file.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "inventory/IndexWalk.h"
#include "sales/ARFunc.h"
#include "sales/CustDialogs.h"
#include "sales/CustFunc.h"
#include "sales/CustKeys.h"
#include "sales/CustomerUsage.h"
#include "sales/SalesResources.h"
#include "services/GlobalFunc.h"
#include "storage/Collections.h"
#include "storage/FileServices.h"
#include "storage/Journal.h"
#include "storage/KeyIndex.h"
#include "storage/Pools.h"
#include "storage/RecordFileUi.h"
#include "storage/TextField.h"

namespace {

// The most customers one round of purge gathers before the document scans run over them together.
// With 3200 customers that may go, the rounds take 1500, 1500 and 200.
constexpr uint16_t kPurgeBatch = 1500;

const IndexSpec<TCustomer>& numberIndex() {
    return kCustomerIndexes[1];
}

bool numberKeyed(int32_t number) {
    KeyIndex numbers(numberIndex());
    KeyEntry found;
    return numbers.find(custkeys::numberKey(number), found) == KeyIndex::kFound;
}

// "%s, %s #%ld" of a customer, as the merge's confirmation names it.
std::string mergeName(const TCustomer& c) {
    char text[96];
    std::snprintf(text, sizeof text, "%s, %s #%" PRId32, std::string(fieldText(c.lastName)).c_str(),
                  std::string(fieldText(c.firstName)).c_str(), c.number);
    return text;
}

}  // namespace

// Returns 1 when the customer was marked deleted, else -1, a cancelled prompt included. Number 0
// asks the user for one. With ask 0 both the question and the search of the documents are skipped,
// so a caller passing it must have settled those itself.
int16_t CustFunc::deleteCustomer(int32_t number, int16_t ask) {
    file_.clear();
    if (number == 0) {
        number = askCustomerNumber(0, 2);
        if (number < 0) return -1;
    }
    if (file_.open(FileServices::kReadWrite) <= 0) return -1;
    int16_t result = -1;
    const int32_t offset = findByNumber(number);
    RecordLock locked;
    // The lock comes before the read below, so that the live check and noDelete are judged on a
    // record that stays put until it is written.
    if (offset > 0) locked = file_.lock(offset);
    if (offset == RecordFileBase::kLockFailed || (offset > 0 && !locked)) {
        // The command ends whichever button is pressed.
        globalFunc->reportLockFailure(owner_);
    } else if (locked && file_.read(offset) == 1 && isLive(number) && record().noDelete == 0) {
        bool refused = false;
        if (ask != 0) {
            const std::string lastName(fieldText(record().lastName));
            refused = globalFunc->confirmDelete(owner_, "Customer", lastName.c_str()) != 1;
            if (!refused) {
                // A document file that could not be read showed its own box; nothing changes.
                const int16_t used = custusage::anyRefersTo(owner_, number);
                if (used == custusage::kReferred) globalFunc->reportInUseCannotDelete(owner_);
                refused = used != custusage::kNotReferred;
            }
        }
        if (!refused) {
            record().deleted = 1;
            // The keys go after the mark is written: a failed write leaves the customer live and
            // still found through its indexes.
            if (file_.write(offset) == offset) {
                locked.release();
                file_.removeKeys(kCustomerIndexes, offset);
                result = 1;
            }
        }
    }
    locked.release();
    file_.close();
    return result;
}

// Returns the source and sets target to a different number above 0. Cancelling the source prompt
// gives -1; cancelling the target prompt goes back to the source prompt, since the loop ends only
// through a negative source or a usable target.
int32_t CustFunc::askMergePair(int32_t& target) {
    for (;;) {
        file_.clear();
        const int32_t source = askCustomerNumber(0, 3);
        if (source < 0) return -1;
        target = askCustomerNumber(0, 4);
        if (target == source) {
            globalFunc->reportSameTarget(owner_);
            continue;
        }
        if (target > 0) return source;
    }
}

void CustFunc::mergeCustomers() {
    int32_t target = 0;
    const int32_t source = askMergePair(target);
    if (source < 0) return;
    if (file_.open(FileServices::kReadWrite) <= 0) return;
    std::string from, to;
    // Both lookups fill the same record buffer, so the source's text is copied out before the
    // target is read.
    if (findByNumber(source) > 0) from = mergeName(record());
    if (!from.empty() && findByNumber(target) > 0) to = mergeName(record());
    file_.close();
    if (from.empty() || to.empty()) return;
    if (globalFunc->confirmRenameMerge(owner_, "Customer", from.c_str(), to.c_str()) != 1) return;
    if (mergeCustomer(source, target) != 1) globalFunc->reportNotRenamed(owner_);
}

namespace {

#pragma pack(push, 1)
// Start of the plan saved in the journal, packed to 13 bytes (4 + 4 + 1 + 4) and followed by count
// MergePlace entries. mergeCustomer writes it and finishMerge reads it back, so both structs must
// keep their layout while a saved plan may still be waiting.
struct MergeHead {
    int32_t source;
    int32_t target;
    uint8_t accounts;  // 1: ACCOUNT.DAT was had and its change is listed
    int32_t count;
};
struct MergePlace {
    int32_t offset;
    uint8_t fromSource;
    float previousBalance;
    float balance;
};
#pragma pack(pop)

}  // namespace

// One save of the journal from the first rewrite to the source's delete. The account
// transactions go first, under the end lock of ACCOUNT.DAT that their change was worked out
// under, so that no posting slips between the two.
int16_t CustFunc::mergeCustomer(int32_t source, int32_t target) {
    ARFunc accounts(owner_);
    MergeHead head{source, target, 0, 0};
    std::vector<arledger::NumberChange> changes;
    RecordLock end;
    if (accounts.file().open(FileServices::kReadWrite) > 0) end = accounts.file().lockAppend();
    // Without the end lock the list stays empty and accounts stays 0. moveCustomer then gets no
    // list, still tries to rewrite the documents, but returns -1 and leaves the source undeleted.
    if (end) {
        changes = accounts.numberChanges(source, target);
        head.accounts = 1;
        head.count = int32_t(changes.size());
    }
    journal::PlanWriter out;
    out.put(head);
    for (const arledger::NumberChange& c : changes)
        out.put(MergePlace{c.offset, c.fromSource, c.previousBalance, c.balance});
    const journal::Save save(journal::kCustomerMerge, out.bytes, journal::Steps::unlisted);
    return moveCustomer(source, target, accounts, head.accounts != 0 ? &changes : nullptr);
}

// Every rewrite is tried; those done stay done when another fails (a second merge completes
// them). The account change is made when listed, with ACCOUNT.DAT open and its end locked.
int16_t CustFunc::moveCustomer(int32_t source, int32_t target, ARFunc& accounts,
                               const std::vector<arledger::NumberChange>* changes) {
    const int16_t moved = changes ? accounts.applyNumberChanges(source, target, *changes) : -1;
    accounts.file().close();
    // The three changes run while the array is filled, in this order and whatever the earlier ones
    // returned; joining them with && would skip the rest after a failure. An account change that
    // was not listed counts as a failure through its -1.
    const int16_t results[] = {
        moved,
        custusage::change(custusage::Holder::orders, owner_, source, target),
        custusage::change(custusage::Holder::invoices, owner_, source, target),
        custusage::change(custusage::Holder::serviceOrders, owner_, source, target),
    };
    // The source is deleted only when all four succeeded, as a file that was not rewritten may
    // still refer to its number.
    if (!std::all_of(std::begin(results), std::end(results), [](int16_t r) { return r == 1; }))
        return -1;
    removeMerged(source);
    return 1;
}

// The merge's delete of its source. A second run finds the record marked already when the
// first got that far, and takes its keys away.
void CustFunc::removeMerged(int32_t number) {
    if (file_.open(FileServices::kReadWrite) <= 0) return;
    KeyEntry found;
    // The index is asked directly, without judging the record, so that a record already marked
    // deleted is still reached through a key left behind.
    const int32_t offset =
        KeyIndex(numberIndex()).find(custkeys::numberKey(number), found) == KeyIndex::kFound
            ? found.offset
            : 0;
    if (offset > 0) {
        if (const RecordLock locked = file_.lock(offset)) {
            TCustomer& c = record();
            if (file_.read(offset) == 1 && c.number == number && c.noDelete == 0) {
                const bool marked = c.deleted != 0;
                c.deleted = 1;
                if (marked || file_.write(offset) == offset)
                    file_.removeKeys(kCustomerIndexes, offset);
            }
        }
    }
    file_.close();
}

// Carries out a saved merge with the balances listed in the plan instead of working them out
// again. The plan is read to its end before anything changes, and one that is too short or has a
// negative count is given up with true. False comes back only when account changes are listed and
// ACCOUNT.DAT cannot be opened and locked; nothing has been changed then.
bool CustFunc::finishMerge(std::span<const unsigned char> bytes) {
    journal::PlanReader in(bytes);
    MergeHead head{};
    if (!in.get(head) || head.count < 0) return true;
    std::vector<arledger::NumberChange> changes;
    for (int32_t i = 0; i < head.count; ++i) {
        MergePlace p{};
        if (!in.get(p)) return true;
        changes.push_back({p.offset, p.fromSource, p.previousBalance, p.balance});
    }
    ARFunc accounts(owner_);
    RecordLock end;
    if (head.accounts != 0) {
        if (accounts.file().open(FileServices::kReadWrite) > 0) end = accounts.file().lockAppend();
        if (!end) return false;
    }
    moveCustomer(head.source, head.target, accounts, head.accounts != 0 ? &changes : nullptr);
    return true;
}

void CustFunc::registerJournalKinds() {
    journal::registerKind(journal::kCustomerMerge, [](std::span<const unsigned char> plan) {
        return CustFunc(nullptr).finishMerge(plan);
    });
}

// Needs file_ open for writing. The record and its number are checked again under the lock,
// because either may have changed while the list was on screen, and a second entry for the number
// would not fit the unique index. The mark is cleared before the keys are added, so a failed write
// adds none.
int16_t CustFunc::restore(int32_t offset) {
    const RecordLock locked = file_.lock(offset);
    if (!locked || file_.read(offset) != 1 || record().deleted != 1) return -1;
    if (numberKeyed(record().number)) return -1;
    record().deleted = 0;
    if (file_.write(offset) != offset) return -1;
    file_.addKeys(kCustomerIndexes, offset);
    return 1;
}

void CustFunc::undeleteCustomer() {
    if (file_.open(FileServices::kReadWrite) <= 0) return;
    struct Entry {
        int32_t offset;
        std::string name;
    };
    std::vector<Entry> entries;
    // Deleted customers have lost their keys, so the file is walked by position. It starts at slot
    // 1, as the lookups here take only offsets above 0 as found, and the 64-bit product lets the
    // INT32_MAX test catch an offset that would overflow.
    for (int64_t n = 1;; ++n) {
        const int64_t at = n * int64_t(sizeof(TCustomer));
        if (at > INT32_MAX || file_.read(int32_t(at)) != 1) break;
        const TCustomer& c = record();
        if (c.deleted != 1 || numberKeyed(c.number)) continue;
        entries.push_back({int32_t(at), std::string(fieldText(c.lastName)) + ", " +
                                            std::string(fieldText(c.firstName))});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.name < b.name; });
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        char line[96];
        // Built after the sort, so that the leading number is the place in entries: the third line
        // starts with "2", and strtol below turns it back into entries[2].
        std::snprintf(line, sizeof line, "%-8d %s", int(i), entries[i].name.c_str());
        lines.push_back(line);
    }
    SelectDeletedCustDlg dialog(owner_, DLG_SELECT_DELETED_CUSTOMER, lines);
    if (dialog.result() == IdOk && !dialog.chosen.empty()) {
        char* end = nullptr;
        const long position = std::strtol(dialog.chosen.c_str(), &end, 10);
        // Text without digits also gives 0 from strtol; comparing end with the start keeps it from
        // restoring the first entry.
        if (end != dialog.chosen.c_str() && position >= 0 && std::size_t(position) < entries.size())
            restore(entries[std::size_t(position)].offset);
    }
    file_.close();
}

int16_t CustFunc::verifyIndexes(bool* cancelled) {
    return file_.verify("Verifying Customer Indexes", kCustomerIndexes, Progress::WithCancel,
                        cancelled);
}

int16_t CustFunc::pack(bool* cancelled) {
    return file_.pack("Packing Customers", kCustomerIndexes, Progress::WithCancel, cancelled);
}

// The customer is judged again under the lock, because it may have been edited, protected or
// deleted while the documents were scanned. One that fails a check or cannot be locked is left as
// it is.
void CustFunc::purgeOne(int32_t number) {
    const int32_t offset = findByNumber(number);
    if (offset <= 0) return;
    const RecordLock locked = file_.lock(offset);
    if (!locked || file_.read(offset) != 1 || !isLive(number) || file_.isEditedNow(offset) ||
        record().noDelete != 0) {
        return;
    }
    record().beingEdited = 0;  // a mark left by an editor that has ended
    record().deleted = 1;
    if (file_.write(offset) != offset) return;
    file_.removeKeys(kCustomerIndexes, offset);
}

// Works in rounds: gather a batch in number order, run the three document scans over it, delete
// what is left in the batch, then resume after the last number examined. It relies on the scans
// taking out the customers that documents refer to. Returns 1 even when some customers had to be
// left.
int16_t CustFunc::purge() {
    if (file_.open(FileServices::kReadWrite) <= 0) return -1;
    {
        KeyIndex numbers(numberIndex());
        // The window is pumped between records; its Cancel does not stop the purge.
        const std::unique_ptr<ProgressUi> progress =
            recordFileUi().openProgressWithoutCancel("Purging Customers");
        SummaryCustCollection batch(1000, 250, kOrderByNumber, 0);
        std::string lastExamined;
        KeyEntry entry;
        int16_t walk = resumeWalk(numbers, lastExamined, entry);
        while (walk == KeyIndex::kFound) {
            for (; walk == KeyIndex::kFound && batch.count() < kPurgeBatch;
                 walk = numbers.next(entry)) {
                progress->checkCancel();
                if (file_.readEntry(numberIndex(), entry) == 1 && record().noDelete == 0 &&
                    !file_.isEditedNow(entry.offset)) {
                    // A refused item (deleted by a refusing collection) ends the batch; the
                    // walk takes its customer up again after it.
                    TCustSummaryItem* item = allocCustSummaryItem();
                    if (item == nullptr) break;
                    *item = TCustSummaryItem{};
                    item->number = record().number;
                    if (batch.insert(item) < 0) break;
                }
                // Protected and edited customers count as examined too, or the next round would
                // start with them again. The two breaks above come before this line, so a customer
                // that got no item is not passed over.
                lastExamined = entry.key;
            }
            // Nothing could be gathered at all: no memory for even one customer.
            if (walk == KeyIndex::kFound && batch.count() == 0) break;
            // One failed scan spares the whole batch, since documents that were not read could
            // still refer to its customers; the walk goes on with the next batch.
            const bool documentsAgree =
                custusage::scan(custusage::Holder::invoices, owner_, batch) == 1 &&
                custusage::scan(custusage::Holder::orders, owner_, batch) == 1 &&
                custusage::scan(custusage::Holder::serviceOrders, owner_, batch) == 1;
            if (documentsAgree) {
                for (uint16_t i = 0; i < batch.count(); ++i) {
                    progress->checkCancel();
                    purgeOne((*batch.at(i))->number);
                }
            }
            batch.freeAll();
            // The deletes moved the walk: it goes on after the last number examined.
            if (walk == KeyIndex::kFound) walk = resumeWalk(numbers, lastExamined, entry);
        }
    }
    file_.close();
    return 1;
}
