// Invoice housekeeping (number sequence, verification, pack, purge, recalculation) and the
// questions other commands ask of the invoices (stock codes, customers, serial units).
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>

#include "sales/ARFunc.h"
#include "sales/ARLedger.h"
#include "sales/InvoiceFunc.h"
#include "sales/SortedScan.h"
#include "services/CriteriaFunc.h"
#include "services/GlobalFunc.h"
#include "services/SequenceEntryDlg.h"
#include "storage/FileServices.h"
#include "storage/Pools.h"
#include "storage/RecordFileUi.h"
#include "storage/SummaryItems.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"
#include "storage/UnixFile.h"

namespace {

// Verification and pack treat the purged byte as the deleted mark: a purged record has no
// place in the indexes and the pack drops it.
const RecordFileSpec<TInvoiceHeader> kPurgeableHeaders{
    "INVOICE.DAT", offsetof(TInvoiceHeader, beingEdited), offsetof(TInvoiceHeader, purged),
    kInvoiceFile.header, true};
const RecordFileSpec<TInvoiceItem> kPurgeableItems{"INVITEMS.DAT", kNoMark,
                                                   offsetof(TInvoiceItem, purged)};

// The placeholder of the number sequence points at the header record.
bool isInvoiceEntry(const KeyEntry& entry) {
    return entry.offset > 0;
}

}  // namespace

ARDocument InvoiceFunc::accountDocument() const {
    const TInvoiceHeader& h = headerFile_.record();
    ARDocument invoice;
    invoice.customerNumber = h.customerNumber;
    invoice.date = dateKey(h.date);
    invoice.number = h.number;
    invoice.terms = fieldText(h.terms);
    invoice.subtotal = h.subtotal;
    invoice.tax = h.tax;
    invoice.gst = h.gst;
    invoice.cash = h.cash;
    invoice.check = h.check;
    invoice.charge = h.charge;
    invoice.balance = h.balance;
    invoice.paid = h.paid;
    return invoice;
}

// Command 150: a placeholder key for the number before the one entered moves the sequence on.
void InvoiceFunc::invoiceSequence() {
    uint32_t entered = 0;
    for (;;) {
        openIndexes();
        int32_t next = nextNumber();
        closeIndexes();
        if (SequenceEntryDlg::enterNumber(owner(), DLG_SEQUENCE_ENTRY, "Invoice",
                                          uint32_t(next > 0 ? next : 2), entered) != 1) {
            return;
        }
        // Another workstation may have saved invoices while the dialog was open.
        openIndexes();
        next = nextNumber();
        const bool accepted =
            next > 0 && entered > uint32_t(next) &&
            numberIndex_->add(numberKey(int32_t(entered - 1)), 0) == KeyIndex::kFound;
        closeIndexes();
        if (accepted) return;
        globalFunc->reportSequenceRefused(owner());
    }
}

namespace {

// Runs pass (a record file's verify or pack) over INVOICE.DAT, then, unless it failed or was
// cancelled, over INVITEMS.DAT.
template <class Pass>
int16_t bothFiles(const char* headerTitle, const char* itemTitle, Pass pass) {
    RecordFile<TInvoiceHeader> headers(kPurgeableHeaders);
    bool cancelled = false;
    if (pass(headers, headerTitle, std::span(kInvoiceIndexes), &cancelled) != 1) return -1;
    if (cancelled) return 1;
    RecordFile<TInvoiceItem> items(kPurgeableItems);
    const IndexSpec<TInvoiceItem> itemIndexes[] = {kInvoiceItemIndex};
    return pass(items, itemTitle, std::span(itemIndexes), &cancelled) == 1 ? 1 : -1;
}

}  // namespace

int16_t InvoiceFunc::verifyIndexes() {
    return bothFiles("Verifying Invoice Indexes", "Verifying Invoice Items",
                     [](auto& file, const char* title, auto indexes, bool* cancelled) {
                         return file.verify(title, indexes, Progress::WithCancel, cancelled);
                     });
}

int16_t InvoiceFunc::pack() {
    return bothFiles("Packing Invoices", "Packing Invoice Items",
                     [](auto& file, const char* title, auto indexes, bool* cancelled) {
                         return file.pack(title, indexes, Progress::WithCancel, cancelled);
                     });
}

// Command 220.
void InvoiceFunc::purgeHistory() {
    CriteriaFunc criteria(owner());
    if (criteria.askDateWithDefault(1) != 1) return;
    purge(std::string(fieldText(criteria.dateBegin)));
}

// Opens both record files for rewriting and the indexes, and hands step each invoice of
// INVOICE.IDX in key order with its header read; step answers false to stop. 1, or -1 when a
// file cannot be opened.
int16_t InvoiceFunc::rewriteEachInvoice(const char* title, Progress progress,
                                        const std::function<bool(Invoices&)>& step) {
    Invoices at;
    at.headers = openHeaderFile(FileServices::kReadWrite);
    if (at.headers <= 0) return -1;
    at.items = openItemFile(FileServices::kReadWrite);
    if (at.items <= 0) {
        closeHeaderFile();
        return -1;
    }
    openIndexes();
    KeyEntry entry;
    if (numberIndex_->first(entry) == KeyIndex::kFound) {
        const std::unique_ptr<ProgressUi> window =
            progress == Progress::WithCancel ? recordFileUi().openProgress(title)
                                             : recordFileUi().openProgressWithoutCancel(title);
        at.progress = window.get();
        for (int16_t found = KeyIndex::kFound; found == KeyIndex::kFound;
             found = numberIndex_->next(entry)) {
            if (progress == Progress::WithCancel && window->checkCancel()) break;
            lines().freeAll();
            if (!isInvoiceEntry(entry) || readHeader(at.headers, entry.offset) != 1) continue;
            at.offset = entry.offset;
            if (!step(at)) break;
        }
    }
    lines().freeAll();
    closeIndexes();
    closeItemFile();
    closeHeaderFile();
    return 1;
}

// The items keep their keys: their numbers still match them, and the pack drops them with
// their records.
int16_t InvoiceFunc::purge(const std::string& cutoff) {
    return rewriteEachInvoice("Purging History", Progress::WithCancel, [&](Invoices& at) {
        TInvoiceHeader& h = header();
        if (dateKey(h.date) >= cutoff || h.purged != 0) return true;
        readItems(at.items, h.number);
        h.purged = 1;
        writeItems(at.items, 0);
        if (writeHeader(at.headers, at.offset) == at.offset)
            removeHeaderKeys(h.number, dateKey(h.date), at.offset);
        return true;
    });
}

void InvoiceFunc::holdLineFiles(bool hold) {
    if (!hold) {
        if (!lineFilesHeld_) return;
        lineFilesHeld_ = false;
        codesRead_.clear();
        itemsRead_.clear();
        closeInvoiceIndex();
        SerialFunc::closeDataFile();
        closeIndex();
        closeDataFile();
        return;
    }
    if (openDataFile(FileServices::kRead) <= 0) return;
    openIndex();
    SerialFunc::openDataFile(FileServices::kRead);
    openInvoiceIndex();
    lineFilesHeld_ = true;
}

void InvoiceFunc::writeChangedItems(int handle) {
    if (!lineFilesHeld_) {
        writeItems(handle, 0);
        return;
    }
    for (uint16_t n = 0; n < lines().count(); ++n) {
        const TLineItem& line = **lines().at(n);
        clearItem();
        fillItem(line);
        if (header().purged == 1) item().purged = 1;
        const auto read = std::find_if(itemsRead_.begin(), itemsRead_.end(),
                                       [&](const auto& r) { return r.first == line.itemOffset; });
        if (read != itemsRead_.end() &&
            std::memcmp(&read->second, &item(), sizeof(TInvoiceItem)) == 0)
            continue;
        writeItem(handle, line.itemOffset);
    }
}

// A re-run re-posts the invoice's transaction instead of adding another, so balances count
// each invoice once; the deposit an order already took is not billed again.
int16_t InvoiceFunc::recalculate() {
    // Each invoice's posting opens the ledger's file again.
    const KeepFilesOpen keep;
    ARFunc account(owner());
    holdLineFiles(true);
    const int16_t walked =
        rewriteEachInvoice("Recalculating:", Progress::WithoutCancel, [&](Invoices& at) {
            TInvoiceHeader& h = header();
            const TInvoiceHeader asRead = h;
            char shown[16];
            std::snprintf(shown, sizeof shown, "%ld", long(h.number));
            at.progress->showMessage(shown);
            readItems(at.items, h.number);
            computeTotals(h.taxExempt, h.taxRate, h.noGst, h.gstRate, h.taxOnGst, 1);
            h.subtotal = subtotal;
            h.tax = tax;
            h.gst = gst;
            h.balance = h.tax + h.gst + h.shipping + h.subtotal - h.cash - h.check - h.charge -
                        h.depositApplied;
            float balance = h.balance;
            FileServices::roundMoney(balance);
            h.balance = balance;
            updateSerialCosts();
            writeChangedItems(at.items);
            // What comes out as it was read is not written again: the bytes are the same.
            if (std::memcmp(&asRead, &h, sizeof h) != 0 &&
                writeHeader(at.headers, at.offset) != at.offset)
                return true;

            const ARDocument invoice = accountDocument();
            if (account.findTransaction(arledger::kInvoice, h.number) > 0)
                account.updateInvoice(invoice);
            else
                account.postInvoice(invoice);
            if (h.creditTotal != 0 || h.writeoffTotal != 0) {
                TARTransaction adjustment{};
                adjustment.creditTotal = h.creditTotal;
                adjustment.writeoffTotal = h.writeoffTotal;
                account.postAdjustment(adjustment);
            }
            return true;
        });
    holdLineFiles(false);
    if (walked != 1) return -1;

    // The request is the 32-bit field after the data version in the header record.
    const int handle = openHeaderFile(FileServices::kReadWrite);
    if (handle <= 0) return -1;
    const int32_t done = 0;
    const bool cleared = pwriteFull(handle, &done, sizeof done, offsetof(TInvoiceHeader, number));
    closeHeaderFile();
    return cleared ? 1 : -1;
}

// Items without a key (removed lines, voided invoices) keep the old code.
int16_t InvoiceFunc::renameItemCode(std::string_view from, std::string_view to) {
    const int handle = openItemFile(FileServices::kReadWrite);
    if (handle <= 0) return -1;
    openIndexes();
    int16_t result = 1;
    KeyEntry entry;
    for (int16_t at = itemIndex_->first(entry); at == KeyIndex::kFound;
         at = itemIndex_->next(entry)) {
        if (readItem(handle, entry.offset) != 1) {
            if (!itemFile_.readFailed()) continue;
            result = -1;
            break;
        }
        if (fieldText(item().stockCode) != from) continue;
        setFieldFull(item().stockCode, to);
        writeItem(handle, entry.offset);
    }
    closeIndexes();
    closeItemFile();
    return result;
}

int16_t InvoiceFunc::findCode(std::string_view code) {
    return scanForCode(code, [this](SummaryCodeCollection& list) { return scanCodes(list); });
}

// Only a scan that ran through can say "not on an invoice"; a file that could not be read
// answers "in use", so that nothing an invoice may name is deleted.
int16_t InvoiceFunc::codeOnInvoices(std::string_view code) {
    return findCode(code) == 0 ? 0 : 1;
}

int16_t InvoiceFunc::renameCustomer(int32_t from, int32_t to) {
    const int handle = openHeaderFile(FileServices::kReadWrite);
    if (handle <= 0) return -1;
    openIndexes();
    int16_t result = 1;
    KeyEntry entry;
    for (int16_t at = numberIndex_->first(entry); at == KeyIndex::kFound;
         at = numberIndex_->next(entry)) {
        if (!isInvoiceEntry(entry)) continue;
        if (readHeader(handle, entry.offset) != 1) {
            if (!headerFile_.readFailed()) continue;
            result = -1;
            break;
        }
        if (header().customerNumber != from) continue;
        header().customerNumber = to;
        writeHeader(handle, entry.offset);
    }
    closeIndexes();
    closeHeaderFile();
    return result;
}

// The list is sorted by customer number; each invoice takes out at most its own customer.
int16_t InvoiceFunc::scanCustomers(SummaryCustCollection& customers) {
    const int handle = openHeaderFile(FileServices::kRead);
    if (handle <= 0) return -1;
    openIndexes();
    int16_t result = 1;
    KeyEntry entry;
    if (numberIndex_->first(entry) == KeyIndex::kFound) {
        const std::unique_ptr<ProgressUi> progress =
            recordFileUi().openProgress("Scanning Invoices");
        for (int16_t at = KeyIndex::kFound; at == KeyIndex::kFound && customers.count() > 0;
             at = numberIndex_->next(entry)) {
            progress->checkCancel();
            if (!isInvoiceEntry(entry)) continue;
            if (readHeader(handle, entry.offset) != 1) {
                // An invoice that could not be read may name any customer: nothing was checked.
                if (!headerFile_.readFailed()) continue;
                result = -1;
                break;
            }
            takeOutMatch(customers, int32_t(header().customerNumber),
                         [](const TCustSummaryItem& c) { return c.number; });
        }
    }
    closeIndexes();
    closeHeaderFile();
    return result;
}

// -1 when INVOICE.DAT could not be read: a delete must not take that for "not on an invoice".
int16_t InvoiceFunc::customerOnInvoices(int32_t number) {
    return scanForCustomer(number,
                           [this](SummaryCustCollection& list) { return scanCustomers(list); });
}
