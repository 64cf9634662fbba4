#include "sales/ARFunc.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <numeric>
#include <vector>

#include "platform/MessageBox.h"
#include "sales/ARLedger.h"
#include "services/CriteriaFunc.h"
#include "services/GlobalFunc.h"
#include "storage/Collections.h"
#include "storage/FileServices.h"
#include "storage/Journal.h"
#include "storage/KeyIndex.h"
#include "storage/Pools.h"
#include "storage/RecordFileUi.h"
#include "storage/SummaryItems.h"
#include "storage/TextField.h"

using namespace arledger;

const RecordFileSpec<TARTransaction> kAccountFile{
    "ACCOUNT.DAT", kNoMark, offsetof(TARTransaction, purged), [](TARTransaction&) {}};

const IndexSpec<TARTransaction> kAccountIndexes[3] = {
    {"CUSTACCT.IDX", KeyIndex::kEqualKeys,
     [](const TARTransaction& t, int32_t offset) { return accountKey(t, offset); }},
    {"ACCTDATE.IDX", KeyIndex::kEqualKeys,
     [](const TARTransaction& t, int32_t) { return dateKey(t); }},
    {"TRNSACT.IDX", KeyIndex::kEqualKeys,
     [](const TARTransaction& t, int32_t) { return transactionKey(t); }},
};

namespace {

const IndexSpec<TARTransaction>& kAccounts = kAccountIndexes[0];
const IndexSpec<TARTransaction>& kDates = kAccountIndexes[1];
const IndexSpec<TARTransaction>& kTransactions = kAccountIndexes[2];

bool sameCustomer(const KeyEntry& entry, int32_t customerNumber) {
    return accountCustomerPart(entry.key) == numberKey(customerNumber);
}

// A document's own fields of the posting table.
void fillDocument(TARTransaction& t, uint8_t type, const ARDocument& d) {
    std::memset(&t, 0, sizeof t);
    t.customerNumber = d.customerNumber;
    setFieldText(t.date, d.date);
    setFieldText(t.secondDate, d.date);
    t.type = type;
    t.number = d.number;
    t.cash = d.cash;
    t.check = d.check;
    t.charge = d.charge;
}

void fillTotals(TARTransaction& t, const ARDocument& d) {
    setFieldText(t.text, d.terms);
    t.subtotal = d.subtotal;
    t.tax = d.tax;
    t.gst = d.gst;
    t.amount = d.balance;
}

}  // namespace

ARFunc::ARFunc(Window* owner)
    : owner_(owner), customers_(owner), file_(kAccountFile), record_(file_.record()) {}

ARFunc::~ARFunc() = default;

int ARFunc::openDataFile(int16_t mode) {
    return file_.open(mode);
}

void ARFunc::closeDataFile() {
    file_.close();
}

int16_t ARFunc::readRecordInto(int32_t offset, TARTransaction& destination) {
    const TARTransaction saved = record_;
    const int16_t result = file_.read(offset);
    destination = record_;
    if (&destination != &record_) record_ = saved;
    return result;
}

int32_t ARFunc::writeRecord(int32_t offset) {
    const TARTransaction kept = record_;
    record_ = fileImage(kept);
    const int32_t written = file_.write(offset);
    record_ = kept;
    return written;
}

// The latest of them: a service order's deposit and its completion share type and number, and
// the completion, posted last, is what an edit of the order re-posts.
int32_t ARFunc::findTransaction(int type, int32_t number) {
    IndexUse transactions(kTransactions);
    const std::string key = transactionKey(type, number);
    KeyEntry found;
    int32_t latest = -1;
    for (int16_t at = transactions->find(key, found); at == KeyIndex::kFound && found.key == key;
         at = transactions->next(found))
        latest = std::max(latest, found.offset);
    return latest;
}

int16_t ARFunc::lastEntryOf(KeyIndex& accounts, int32_t customerNumber, KeyEntry& entry) {
    // One lock for the look-up and the steps back: they see the index as one moment left it.
    const KeyIndex::Hold hold(accounts);
    if (!hold.held()) return -1;
    int16_t at = accounts.locate(accountProbe(customerNumber), entry);
    if (at == KeyIndex::kLockFailed) return -1;
    at = at == KeyIndex::kEnd ? accounts.last(entry) : accounts.prev(entry);
    // Finishing the save of a workstation that ended between the keys of its append and the
    // record: those keys lead nowhere, and the last transaction is the one before. Elsewhere a
    // key without its record leaves the balance unknown.
    const int32_t end =
        journal::replaying() && file_.isOpen() ? file_.offsetOf(file_.recordCount()) : 0;
    while (at == KeyIndex::kFound && end > 0 && entry.offset >= end &&
           sameCustomer(entry, customerNumber))
        at = accounts.prev(entry);
    if (at == KeyIndex::kLockFailed) return -1;
    return at == KeyIndex::kFound && sameCustomer(entry, customerNumber) ? 1 : 0;
}

int16_t ARFunc::lastEntryOf(int32_t customerNumber, KeyEntry& entry) {
    IndexUse accounts(kAccounts);
    return lastEntryOf(*accounts, customerNumber, entry);
}

int32_t ARFunc::findLastOfCustomer(int32_t customerNumber) {
    KeyEntry entry;
    return lastEntryOf(customerNumber, entry) == 1 ? entry.offset : -1;
}

int32_t ARFunc::findLastBalanceForward(int32_t customerNumber) {
    KeyIndex accounts(kAccounts);
    KeyEntry entry;
    if (lastEntryOf(accounts, customerNumber, entry) != 1) return -1;
    TARTransaction t{};
    for (int16_t at = KeyIndex::kFound; at == KeyIndex::kFound; at = accounts.prev(entry)) {
        if (!sameCustomer(entry, customerNumber)) return -1;
        if (readRecordInto(entry.offset, t) != 1) continue;
        if (t.customerNumber != customerNumber) return -1;
        if (t.type == kBalanceForward && t.purged == 0) return entry.offset;
    }
    return -1;
}

int32_t ARFunc::nextNumber() {
    KeyIndex transactions(kTransactions);
    KeyEntry last;
    return nextNumberAfter(transactions.last(last) == KeyIndex::kFound ? last.key : "");
}

void ARFunc::fillFromInvoice(const ARDocument& invoice) {
    fillDocument(record_, kInvoice, invoice);
    fillTotals(record_, invoice);
    record_.paid = invoice.paid;
}

void ARFunc::fillFromOrder(const ARDocument& order) {
    fillDocument(record_, kOrder, order);
}

void ARFunc::fillFromServiceOrder(const ARDocument& serviceOrder) {
    fillDocument(record_, kServiceOrder, serviceOrder);
    fillTotals(record_, serviceOrder);
}

int16_t ARFunc::postInvoice(const ARDocument& invoice) {
    fillFromInvoice(invoice);
    return post(0) > 0 ? 1 : -1;
}

int16_t ARFunc::postOrder(const ARDocument& order) {
    fillFromOrder(order);
    return post(0) > 0 ? 1 : -1;
}

int16_t ARFunc::postServiceOrder(const ARDocument& serviceOrder) {
    fillFromServiceOrder(serviceOrder);
    return post(0) > 0 ? 1 : -1;
}

int16_t ARFunc::postAdjustment(const TARTransaction& adjustment) {
    record_ = adjustment;
    record_.type = kAdjustment;
    return post(0) > 0 ? 1 : -1;
}

// A lock that another workstation holds past its attempts asks "Unable to obtain required file
// lock."; Retry posts the transaction as filled again.
int32_t ARFunc::post(int16_t) {
    for (;;) {
        if (file_.open(FileServices::kReadWrite) <= 0) return -1;
        int32_t result = RecordFileBase::kLockFailed;
        if (const RecordLock place = file_.lockAppend()) result = appendLocked();
        file_.close();
        if (result > 0) return result;
        if (result != RecordFileBase::kLockFailed ||
            globalFunc->reportLockFailure(owner_) != IdRetry)
            return -1;
    }
}

// The running balance goes on from the customer's last transaction; when that cannot be
// read (or its key looked up) the balance is unknown and nothing is written. The offset
// written, kLockFailed when an index lock was not had, else another failure (< 0).
int32_t ARFunc::appendLocked() {
    KeyEntry last;
    const int16_t found = lastEntryOf(record_.customerNumber, last);
    if (found == -1) return RecordFileBase::kLockFailed;
    if (found == 1) {
        TARTransaction previous{};
        if (readRecordInto(last.offset, previous) != 1 ||
            previous.customerNumber != record_.customerNumber || previous.purged)
            return RecordFileBase::kWriteFailed;
        chainAfter(record_, &previous);
    } else {
        chainAfter(record_, nullptr);
    }
    const TARTransaction kept = record_;
    record_ = fileImage(kept);
    const int32_t at = file_.append(kAccountIndexes);
    record_ = kept;
    return at != 0 ? at : RecordFileBase::kWriteFailed;
}

int16_t ARFunc::updateInvoice(const ARDocument& invoice) {
    fillFromInvoice(invoice);
    return repost();
}

int16_t ARFunc::updateOrder(const ARDocument& order) {
    fillFromOrder(order);
    return repost();
}

int16_t ARFunc::updateServiceOrder(const ARDocument& serviceOrder) {
    fillFromServiceOrder(serviceOrder);
    return repost();
}

int16_t ARFunc::repost() {
    if (file_.open(FileServices::kReadWrite) <= 0) return -1;
    int16_t result = -1;
    if (const RecordLock end = file_.lockAppend()) result = repostLocked();
    file_.close();
    return result;
}

// The stored transaction keeps its date, its keys and what payments applied to it; its
// customer's later transactions move by the difference.
int16_t ARFunc::repostLocked() {
    const TARTransaction filled = record_;
    const int32_t at = findTransaction(filled.type, filled.number);
    TARTransaction stored{};
    if (at <= 0 || readRecordInto(at, stored) != 1 || stored.purged ||
        transactionKey(stored) != transactionKey(filled))
        return -1;
    const TARTransaction onFile = fileImage(stored);
    // Carried over from a first run that rewrote the stored transaction before it ended.
    const float difference = journal::remember(repostInto(stored, filled));
    record_ = stored;
    // A document posted again as it stood (a recalculation of an unchanged invoice) changes
    // no byte: neither it nor the customer's later transactions are written again.
    const TARTransaction image = fileImage(stored);
    if (std::memcmp(&image, &onFile, sizeof image) != 0 && writeRecord(at) != at) return -1;
    if (difference == 0.0f) return 1;

    IndexUse accounts(kAccounts);
    KeyEntry entry;
    if (accounts->find(accountKey(stored, at), entry) != KeyIndex::kFound) return 1;
    TARTransaction later{};
    while (accounts->next(entry) == KeyIndex::kFound &&
           sameCustomer(entry, stored.customerNumber)) {
        if (readRecordInto(entry.offset, later) != 1 || later.purged ||
            later.customerNumber != stored.customerNumber)
            continue;
        shift(later, difference);
        record_ = later;
        writeRecord(entry.offset);
    }
    record_ = stored;
    return 1;
}

int16_t ARFunc::transactionState(int type, int32_t number) {
    if (file_.open(FileServices::kRead) <= 0) return -1;
    int16_t result = -1;
    const int32_t at = findTransaction(type, number);
    TARTransaction t{};
    if (at > 0 && readRecordInto(at, t) == 1 && t.type == type && t.number == number) {
        const int32_t customer = t.customerNumber;
        KeyIndex accounts(kAccounts);
        KeyEntry entry;
        if (accounts.findExact(accountKey(t, at), at) == KeyIndex::kFound &&
            accounts.find(accountKey(t, at), entry) == KeyIndex::kFound) {
            result = 1;
            for (int16_t step = KeyIndex::kFound; step == KeyIndex::kFound;
                 step = accounts.next(entry)) {
                if (readRecordInto(entry.offset, t) != 1) continue;
                if (t.customerNumber > customer) break;
                if (t.type == kBalanceForward) {
                    result = -1;
                    break;
                }
            }
        }
    }
    file_.close();
    return result;
}

int16_t ARFunc::verifyIndexes() {
    return file_.verify("Verifying AR Indexes", kAccountIndexes);
}

int16_t ARFunc::pack() {
    return file_.pack("Packing AR", kAccountIndexes, Progress::WithoutCancel);
}

void ARFunc::purgeHistory() {
    CriteriaFunc criteria(owner_);
    if (criteria.askDateWithDefault(1) != 1) return;
    purge(std::string(fieldText(criteria.dateBegin)));
}

int16_t ARFunc::purge(const std::string& cutoff) {
    if (file_.open(FileServices::kReadWrite) <= 0) return -1;
    if (const RecordLock end = file_.lockAppend()) purgeLocked(cutoff);
    file_.close();
    return 1;
}

// A customer's last transaction carries the balance the next posting goes on from, and its
// last balance forward closes everything before it to edits: neither goes.
int16_t ARFunc::purgeLocked(const std::string& cutoff) {
    KeyIndex dates(kDates);
    KeyEntry entry;
    if (dates.first(entry) != KeyIndex::kFound) return 1;
    const auto progress = recordFileUi().openProgress("Purging AR History");
    TARTransaction t{};
    for (int16_t at = KeyIndex::kFound; at == KeyIndex::kFound; at = dates.next(entry)) {
        if (progress->checkCancel()) break;
        const int32_t offset = entry.offset;
        if (readRecordInto(offset, t) != 1 || !purgeable(t, cutoff)) continue;
        KeyEntry last;
        const int16_t found = lastEntryOf(t.customerNumber, last);
        if (found == -1 || (found == 1 && last.offset == offset)) continue;
        if (t.type == kBalanceForward && findLastBalanceForward(t.customerNumber) == offset)
            continue;
        record_ = t;
        record_.purged = 1;
        if (writeRecord(offset) == offset) file_.removeKeys(kAccountIndexes, offset);
    }
    return 1;
}

int16_t ARFunc::changeCustomerNumber(int32_t from, int32_t to) {
    if (file_.open(FileServices::kReadWrite) <= 0) return -1;
    int16_t result = -1;
    if (const RecordLock end = file_.lockAppend()) result = changeLocked(from, to);
    file_.close();
    return result;
}

// The live transactions of one customer in CUSTACCT order, with their offsets.
void ARFunc::collectChain(int32_t customerNumber, bool fromSource, std::vector<MergedEntry>& chain,
                          std::vector<int32_t>& places) {
    KeyIndex accounts(kAccounts);
    KeyEntry entry;
    TARTransaction t{};
    int16_t at = accounts.locate(accountKey(customerNumber, 0), entry);
    for (; at == KeyIndex::kFound || at == KeyIndex::kNotFound; at = accounts.next(entry)) {
        if (!sameCustomer(entry, customerNumber)) break;
        if (readRecordInto(entry.offset, t) != 1 || t.purged || t.customerNumber != customerNumber)
            continue;
        chain.push_back({t, fromSource});
        places.push_back(entry.offset);
    }
}

int16_t ARFunc::changeLocked(int32_t from, int32_t to) {
    return applyNumberChanges(from, to, numberChanges(from, to));
}

// The source's transactions take the target's number, and the two running balances become
// one, in the order the transactions were appended.
std::vector<ARFunc::NumberChange> ARFunc::numberChanges(int32_t from, int32_t to) {
    std::vector<MergedEntry> chain;
    std::vector<int32_t> places;
    collectChain(to, false, chain, places);
    collectChain(from, true, chain, places);
    // Record numbers give the order in which the two customers' transactions were appended.
    std::vector<std::size_t> order(chain.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return places[a] < places[b]; });
    std::vector<MergedEntry> merged;
    for (std::size_t i : order) merged.push_back(chain[i]);
    mergeBalances(merged);
    std::vector<NumberChange> changes;
    for (std::size_t n = 0; n < order.size(); ++n) {
        changes.push_back({places[order[n]], uint8_t(merged[n].fromSource ? 1 : 0),
                           merged[n].t.previousBalance, merged[n].t.balance});
    }
    return changes;
}

// Each transaction is set to what the change says rather than moved from what it holds, so a
// second run (finishing a merge a workstation left) gives the same records and keys.
int16_t ARFunc::applyNumberChanges(int32_t from, int32_t to,
                                   std::span<const NumberChange> changes) {
    int16_t result = 1;
    for (const NumberChange& c : changes) {
        const int16_t written = file_.rewrite(c.offset, [&](TARTransaction& t) {
            if (t.customerNumber != from && t.customerNumber != to) return false;
            t.customerNumber = to;
            t.previousBalance = c.previousBalance;
            t.balance = c.balance;
            return true;
        });
        if (written < 0) result = -1;
        if (written != 1 || c.fromSource == 0) continue;
        // The CUSTACCT key holds the customer; the date and type keys stay as they are.
        file_.addKeys({&kAccounts, 1}, c.offset);
        record_.customerNumber = from;
        file_.removeKeys({&kAccounts, 1}, c.offset);
        record_.customerNumber = to;
    }
    return result;
}

int16_t ARFunc::scanCustomers(SummaryCustCollection& customers) {
    if (file_.open(FileServices::kRead) <= 0) return -1;
    {
        KeyIndex accounts(kAccounts);
        KeyEntry entry;
        if (accounts.first(entry) == KeyIndex::kFound) {
            const auto progress = recordFileUi().openProgress("Scanning AR History");
            TARTransaction t{};
            uint16_t next = 0;
            for (int16_t at = KeyIndex::kFound; at == KeyIndex::kFound && customers.count() > 0;
                 at = accounts.next(entry)) {
                progress->checkCancel();
                if (readRecordInto(entry.offset, t) != 1) continue;
                while (next < customers.count() && (*customers.at(next))->number < t.customerNumber)
                    ++next;
                if (next < customers.count() && (*customers.at(next))->number == t.customerNumber)
                    customers.atFree(next);
            }
        }
    }
    file_.close();
    return 1;
}

int16_t ARFunc::scanHistory(int32_t customerNumber) {
    SummaryCustCollection customers(1, 1, kOrderByNumber, 0);
    auto item = takeCustSummaryItem();
    item->number = customerNumber;
    customers.insert(item.release());
    scanCustomers(customers);
    return customers.count() == 0 ? 1 : 0;
}
