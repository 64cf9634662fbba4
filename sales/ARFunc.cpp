#include "sales/ARFunc.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "sales/ARLedger.h"
#include "sales/IndexFiles.h"
#include "services/CriteriaFunc.h"
#include "storage/Collections.h"
#include "storage/FileServices.h"
#include "storage/Pools.h"
#include "storage/RecordFileUi.h"
#include "storage/SummaryItems.h"
#include "storage/TDataPaths.h"
#include "storage/TextField.h"

using namespace arledger;

namespace {

const RecordLayout kAccountLayout = recordLayout<TARTransaction>(
    "ACCOUNT.DAT", RecordLayout::kNoByte, offsetof(TARTransaction, purged));

bool sameCustomer(const IndexEntry& entry, int32_t customerNumber) {
    return accountCustomerPart(entry.key) == numberKey(customerNumber);
}

// The copy a document's changes are taken from: its own fields of the posting table.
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

}  // namespace

ARFunc::ARFunc(Window* owner) : owner_(owner), customers_(owner), file_(kAccountLayout, &record_) {}

ARFunc::~ARFunc() {
    closeIndexes();
}

// ---- file layer

void ARFunc::clearRecord() {
    std::memset(&record_, 0, sizeof record_);
}

int ARFunc::openDataFile(int16_t mode) {
    struct stat st {};
    if (mode != FileServices::kCreate && ::stat(file_.path().c_str(), &st) != 0) createDataFile();
    return file_.openDataFile(mode);
}

void ARFunc::closeDataFile() {
    file_.close();
}

// Its header record is all zeros: nothing reads a data version from this file.
int16_t ARFunc::createDataFile() {
    const TARTransaction saved = record_;
    clearRecord();
    int16_t result = -1;
    if (file_.openDataFile(FileServices::kCreate) > 0 && file_.writeRecord(0) == 0) result = 1;
    file_.close();
    record_ = saved;
    return result;
}

int16_t ARFunc::openIndexes() {
    if (indexesOpen_) return 1;
    openOrCreateIndex("CUSTACCT.IDX", accountIndex_, 1);
    openOrCreateIndex("ACCTDATE.IDX", dateIndex_, 1);
    openOrCreateIndex("TRNSACT.IDX", transactionIndex_, 1);
    indexesOpen_ = true;
    return 1;
}

int16_t ARFunc::closeIndexes() {
    if (!indexesOpen_) return 1;
    indexClose(accountIndex_);
    indexClose(dateIndex_);
    indexClose(transactionIndex_);
    indexesOpen_ = false;
    return 1;
}

int16_t ARFunc::readRecord(int32_t offset) {
    return file_.readRecord(offset);
}

int16_t ARFunc::readRecordInto(int32_t offset, TARTransaction& destination) {
    const TARTransaction saved = record_;
    const int16_t result = file_.readRecord(offset);
    destination = record_;
    if (&destination != &record_) record_ = saved;
    return result;
}

int32_t ARFunc::writeRecord(int32_t offset) {
    const TARTransaction kept = record_;
    record_ = fileImage(kept);
    const int32_t written = file_.writeRecord(offset);
    record_ = kept;
    return written;
}

int32_t ARFunc::lockRecord(int32_t offset) {
    return file_.lockRecord(offset);
}

int16_t ARFunc::unlockRecord(int32_t offset) {
    return file_.unlockRecord(offset);
}

int16_t ARFunc::addKeys(const TARTransaction& t, int32_t offset) {
    IndexDescriptor* indexes[] = {&accountIndex_, &dateIndex_, &transactionIndex_};
    const std::string keys[] = {accountKey(t, offset), dateKey(t), transactionKey(t)};
    for (int i = 0; i < 3; ++i) {
        IndexEntry entry = indexEntry(keys[i], offset);
        if (indexAdd(entry, *indexes[i]) == 1) continue;
        // A transaction with only some keys would be missing from one walk and not another.
        while (--i >= 0) {
            IndexEntry added = indexEntry(keys[i], offset);
            indexDelete(added, *indexes[i]);
        }
        return -1;
    }
    return 1;
}

int16_t ARFunc::removeKeys(const TARTransaction& t, int32_t offset) {
    IndexDescriptor* indexes[] = {&accountIndex_, &dateIndex_, &transactionIndex_};
    const std::string keys[] = {accountKey(t, offset), dateKey(t), transactionKey(t)};
    int16_t result = 1;
    for (int i = 0; i < 3; ++i) {
        IndexEntry entry = indexEntry(keys[i], offset);
        if (indexDelete(entry, *indexes[i]) != 1) result = -1;
    }
    return result;
}

// ---- finding

int32_t ARFunc::findTransaction(int type, int32_t number) {
    IndexEntry entry = indexEntry(transactionKey(type, number), 0);
    return indexFind(entry, transactionIndex_) == 1 ? entry.recordOffset : -1;
}

int16_t ARFunc::lastEntryOf(int32_t customerNumber, IndexEntry& entry) {
    entry = indexEntry(accountProbe(customerNumber), 0);
    int16_t at = indexLocate(entry, accountIndex_);
    if (at == -1) return -1;
    at = at == -2 ? indexLast(entry, accountIndex_) : indexPrev(entry, accountIndex_);
    if (at == -1) return -1;
    return at == 1 && sameCustomer(entry, customerNumber) ? 1 : 0;
}

int32_t ARFunc::findLastOfCustomer(int32_t customerNumber) {
    IndexEntry entry{};
    return lastEntryOf(customerNumber, entry) == 1 ? entry.recordOffset : -1;
}

int32_t ARFunc::findLastBalanceForward(int32_t customerNumber) {
    IndexEntry entry{};
    if (lastEntryOf(customerNumber, entry) != 1) return -1;
    TARTransaction t{};
    for (int16_t at = 1; at == 1; at = indexPrev(entry, accountIndex_)) {
        if (!sameCustomer(entry, customerNumber)) return -1;
        if (readRecordInto(entry.recordOffset, t) != 1) continue;
        if (t.customerNumber != customerNumber) return -1;
        if (t.type == kBalanceForward && t.purged == 0) return entry.recordOffset;
    }
    return -1;
}

int32_t ARFunc::nextNumber() {
    IndexEntry last{};
    const int16_t at = indexLast(last, transactionIndex_);
    return nextNumberAfter(at == 1 ? last.key : "");
}

// ---- fillers

void ARFunc::fillFromInvoice(const ARDocument& invoice) {
    fillDocument(record_, kInvoice, invoice);
    setFieldText(record_.text, invoice.terms);
    record_.subtotal = invoice.subtotal;
    record_.tax = invoice.tax;
    record_.gst = invoice.gst;
    record_.amount = invoice.balance;
    record_.paid = invoice.paid;
}

void ARFunc::fillFromOrder(const ARDocument& order) {
    fillDocument(record_, kOrder, order);
}

void ARFunc::fillFromServiceOrder(const ARDocument& serviceOrder) {
    fillDocument(record_, kServiceOrder, serviceOrder);
    setFieldText(record_.text, serviceOrder.terms);
    record_.subtotal = serviceOrder.subtotal;
    record_.tax = serviceOrder.tax;
    record_.gst = serviceOrder.gst;
    record_.amount = serviceOrder.balance;
}

// ---- postings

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

int32_t ARFunc::post(int16_t indexesOpen) {
    if (openDataFile(FileServices::kReadWrite) <= 0) return -1;
    if (!indexesOpen) openIndexes();
    int32_t result = -1;
    const int32_t offset = lockRecord(0);
    if (offset > 0) {
        result = appendAt(offset);
        unlockRecord(offset);
    }
    if (!indexesOpen) closeIndexes();
    closeDataFile();
    return result;
}

// The running balance goes on from the customer's last transaction; when that cannot be
// read (or its key looked up) the balance is unknown and nothing is written.
int32_t ARFunc::appendAt(int32_t offset) {
    IndexEntry last{};
    const int16_t found = lastEntryOf(record_.customerNumber, last);
    if (found == -1) return -1;
    if (found == 1) {
        TARTransaction previous{};
        if (readRecordInto(last.recordOffset, previous) != 1 ||
            previous.customerNumber != record_.customerNumber || previous.purged)
            return -1;
        chainAfter(record_, &previous);
    } else {
        chainAfter(record_, nullptr);
    }
    if (addKeys(record_, offset) != 1) return -1;
    if (writeRecord(offset) != offset) {
        removeKeys(record_, offset);
        return -1;
    }
    return offset;
}

// ---- re-posts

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
    if (openDataFile(FileServices::kReadWrite) <= 0) return -1;
    openIndexes();
    int16_t result = -1;
    const int32_t lock = lockRecord(0);
    if (lock > 0) {
        result = repostLocked();
        unlockRecord(lock);
    }
    closeIndexes();
    closeDataFile();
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
    const float difference = repostInto(stored, filled);
    record_ = stored;
    if (writeRecord(at) != at) return -1;

    IndexEntry entry = indexEntry(accountKey(stored, at), at);
    if (indexFindExact(entry, accountIndex_) != 1) return 1;
    entry = indexEntry(accountKey(stored, at), at);
    indexFind(entry, accountIndex_);
    TARTransaction later{};
    while (indexNext(entry, accountIndex_) == 1 && sameCustomer(entry, stored.customerNumber)) {
        if (readRecordInto(entry.recordOffset, later) != 1 || later.purged) continue;
        shift(later, difference);
        record_ = later;
        writeRecord(entry.recordOffset);
    }
    record_ = stored;
    return 1;
}

// ---- open test

int16_t ARFunc::transactionState(int type, int32_t number) {
    if (openDataFile(FileServices::kRead) <= 0) return -1;
    openIndexes();
    int16_t result = -1;
    const int32_t at = findTransaction(type, number);
    TARTransaction t{};
    if (at > 0 && readRecordInto(at, t) == 1 && t.type == type && t.number == number) {
        const int32_t customer = t.customerNumber;
        IndexEntry entry = indexEntry(accountKey(t, at), at);
        if (indexFindExact(entry, accountIndex_) == 1) {
            entry = indexEntry(accountKey(t, at), at);
            indexFind(entry, accountIndex_);
            result = 1;
            for (int16_t step = 1; step == 1; step = indexNext(entry, accountIndex_)) {
                if (readRecordInto(entry.recordOffset, t) != 1) continue;
                if (t.customerNumber > customer) break;
                if (t.type == kBalanceForward) {
                    result = -1;
                    break;
                }
            }
        }
    }
    closeIndexes();
    closeDataFile();
    return result;
}

// ---- purge

void ARFunc::purgeHistory() {
    CriteriaFunc criteria(owner_);
    if (criteria.askDateWithDefault(1) != 1) return;
    purge(std::string(fieldText(criteria.dateBegin)));
}

int16_t ARFunc::purge(const std::string& cutoff) {
    if (openDataFile(FileServices::kReadWrite) <= 0) return -1;
    openIndexes();
    const int32_t lock = lockRecord(0);
    if (lock > 0) {
        purgeLocked(cutoff);
        unlockRecord(lock);
    }
    closeIndexes();
    closeDataFile();
    return 1;
}

// A customer's last transaction carries the balance the next posting goes on from, and its
// last balance forward closes everything before it to edits: neither goes.
int16_t ARFunc::purgeLocked(const std::string& cutoff) {
    IndexEntry entry{};
    if (indexFirst(entry, dateIndex_) != 1) return 1;
    const auto progress = recordFileUi().openProgress("Purging AR History");
    TARTransaction t{};
    for (int16_t at = 1; at == 1; at = indexNext(entry, dateIndex_)) {
        if (progress->checkCancel()) break;
        const int32_t offset = entry.recordOffset;
        if (readRecordInto(offset, t) != 1 || !purgeable(t, cutoff)) continue;
        IndexEntry last{};
        const int16_t found = lastEntryOf(t.customerNumber, last);
        if (found == -1 || (found == 1 && last.recordOffset == offset)) continue;
        if (t.type == kBalanceForward && findLastBalanceForward(t.customerNumber) == offset)
            continue;
        t.purged = 1;
        record_ = t;
        if (writeRecord(offset) != offset) continue;
        removeKeys(t, offset);
    }
    return 1;
}

// ---- customer merge

int16_t ARFunc::changeCustomerNumber(int32_t from, int32_t to) {
    if (openDataFile(FileServices::kReadWrite) <= 0) return -1;
    openIndexes();
    int16_t result = -1;
    const int32_t lock = lockRecord(0);
    if (lock > 0) {
        result = changeLocked(from, to);
        unlockRecord(lock);
    }
    closeIndexes();
    closeDataFile();
    return result;
}

// The source's transactions take the target's number, and the two running balances become
// one, in the order the transactions were appended.
int16_t ARFunc::changeLocked(int32_t from, int32_t to) {
    std::vector<MergedEntry> merged;
    std::vector<int32_t> offsets;
    IndexEntry entry = indexEntry(accountKey(std::min(from, to), 0), 0);
    int16_t at = indexLocate(entry, accountIndex_);
    TARTransaction t{};
    for (at = at == 0 || at == 1 ? 1 : at; at == 1; at = indexNext(entry, accountIndex_)) {
        const bool source = sameCustomer(entry, from);
        if (!source && !sameCustomer(entry, to)) {
            if (accountCustomerPart(entry.key) > numberKey(std::max(from, to))) break;
            continue;
        }
        if (readRecordInto(entry.recordOffset, t) != 1 || t.purged ||
            t.customerNumber != (source ? from : to))
            continue;
        merged.push_back({t, source});
        offsets.push_back(entry.recordOffset);
    }
    // CUSTACCT order within one customer is the order of record numbers.
    std::vector<std::size_t> order(merged.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return offsets[a] < offsets[b]; });
    std::vector<MergedEntry> chain;
    std::vector<int32_t> places;
    for (std::size_t i : order) {
        chain.push_back(merged[i]);
        places.push_back(offsets[i]);
    }
    mergeBalances(chain);
    for (std::size_t i = 0; i < chain.size(); ++i) {
        record_ = chain[i].t;
        record_.customerNumber = to;
        if (writeRecord(places[i]) != places[i]) continue;
        if (!chain[i].fromSource) continue;
        IndexEntry old = indexEntry(accountKey(from, places[i] / kRecordSize), places[i]);
        indexDelete(old, accountIndex_);
        IndexEntry moved = indexEntry(accountKey(to, places[i] / kRecordSize), places[i]);
        indexAdd(moved, accountIndex_);
    }
    return 1;
}

// ---- history scans

int16_t ARFunc::scanCustomers(SummaryCustCollection& customers) {
    if (openDataFile(FileServices::kRead) <= 0) return -1;
    openIndexes();
    IndexEntry entry{};
    if (indexFirst(entry, accountIndex_) == 1) {
        const auto progress = recordFileUi().openProgress("Scanning AR History");
        TARTransaction t{};
        uint16_t next = 0;
        for (int16_t at = 1; at == 1 && customers.count() > 0;
             at = indexNext(entry, accountIndex_)) {
            progress->checkCancel();
            if (readRecordInto(entry.recordOffset, t) != 1) continue;
            while (next < customers.count() && (*customers.at(next))->number < t.customerNumber)
                ++next;
            if (next < customers.count() && (*customers.at(next))->number == t.customerNumber)
                customers.atFree(next);
        }
    }
    closeIndexes();
    closeDataFile();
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
