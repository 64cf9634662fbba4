// Invoice housekeeping (number sequence, verification, pack, purge, recalculation) and the
// questions other commands ask of the invoices (stock codes, customers, serial units).
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>

#include "sales/ARFunc.h"
#include "sales/ARLedger.h"
#include "sales/InvoiceFunc.h"
#include "services/CriteriaFunc.h"
#include "services/GlobalFunc.h"
#include "services/SequenceEntryDlg.h"
#include "storage/FileServices.h"
#include "storage/Pools.h"
#include "storage/RecordFileUi.h"
#include "storage/SummaryItems.h"
#include "storage/TextField.h"
#include "storage/UnixFile.h"

namespace {

// Verification and pack treat the purged byte as the deleted mark: a purged record has no
// place in the indexes and the pack drops it.
const RecordFileSpec<TInvoiceHeader> kPurgeableHeaders{
    "INVOICE.DAT", offsetof(TInvoiceHeader, beingEdited), offsetof(TInvoiceHeader, purged),
    kInvoiceFile.header};
const RecordFileSpec<TInvoiceItem> kPurgeableItems{"INVITEMS.DAT", kNoMark,
                                                   offsetof(TInvoiceItem, purged)};

// A one-customer list needs no order of its own.
constexpr int16_t kOrderByCustomer = 153;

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

// ---- housekeeping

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

int16_t InvoiceFunc::verifyIndexes() {
    RecordFile<TInvoiceHeader> headers(kPurgeableHeaders);
    bool cancelled = false;
    if (headers.verify("Verifying Invoice Indexes", kInvoiceIndexes, Progress::WithCancel,
                       &cancelled) != 1)
        return -1;
    if (cancelled) return 1;
    RecordFile<TInvoiceItem> items(kPurgeableItems);
    const IndexSpec<TInvoiceItem> itemIndexes[] = {kInvoiceItemIndex};
    return items.verify("Verifying Invoice Items", itemIndexes) == 1 ? 1 : -1;
}

int16_t InvoiceFunc::pack() {
    RecordFile<TInvoiceHeader> headers(kPurgeableHeaders);
    bool cancelled = false;
    if (headers.pack("Packing Invoices", kInvoiceIndexes, Progress::WithCancel, &cancelled) != 1)
        return -1;
    if (cancelled) return 1;
    RecordFile<TInvoiceItem> items(kPurgeableItems);
    const IndexSpec<TInvoiceItem> itemIndexes[] = {kInvoiceItemIndex};
    return items.pack("Packing Invoice Items", itemIndexes) == 1 ? 1 : -1;
}

// Command 220.
void InvoiceFunc::purgeHistory() {
    CriteriaFunc criteria(owner());
    if (criteria.askDateWithDefault(1) != 1) return;
    purge(std::string(fieldText(criteria.dateBegin)));
}

// The items keep their keys: their numbers still match them, and the pack drops them with
// their records.
int16_t InvoiceFunc::purge(const std::string& cutoff) {
    const int headerHandle = openHeaderFile(FileServices::kReadWrite);
    if (headerHandle <= 0) return -1;
    const int itemHandle = openItemFile(FileServices::kReadWrite);
    if (itemHandle <= 0) {
        closeHeaderFile();
        return -1;
    }
    openIndexes();
    KeyEntry entry;
    if (numberIndex_->first(entry) == KeyIndex::kFound) {
        const std::unique_ptr<ProgressUi> progress = recordFileUi().openProgress("Purging History");
        for (int16_t at = KeyIndex::kFound; at == KeyIndex::kFound;
             at = numberIndex_->next(entry)) {
            if (progress->checkCancel()) break;
            if (!isInvoiceEntry(entry) || readHeader(headerHandle, entry.offset) != 1) continue;
            TInvoiceHeader& h = header();
            if (dateKey(h.date) >= cutoff || h.purged != 0) continue;
            lines().freeAll();
            readItems(itemHandle, h.number);
            h.purged = 1;
            writeItems(itemHandle, 0);
            if (writeHeader(headerHandle, entry.offset) != entry.offset) continue;
            removeHeaderKeys(h.number, dateKey(h.date), entry.offset);
        }
    }
    lines().freeAll();
    closeIndexes();
    closeItemFile();
    closeHeaderFile();
    return 1;
}

// A re-run re-posts the invoice's transaction instead of adding another, so balances count
// each invoice once; the deposit an order already took is not billed again.
int16_t InvoiceFunc::recalculate() {
    const int headerHandle = openHeaderFile(FileServices::kReadWrite);
    if (headerHandle <= 0) return -1;
    const int itemHandle = openItemFile(FileServices::kReadWrite);
    if (itemHandle <= 0) {
        closeHeaderFile();
        return -1;
    }
    openIndexes();
    KeyEntry entry;
    if (numberIndex_->first(entry) == KeyIndex::kFound) {
        const std::unique_ptr<ProgressUi> progress =
            recordFileUi().openProgressWithoutCancel("Recalculating:");
        ARFunc account(owner());
        for (int16_t at = KeyIndex::kFound; at == KeyIndex::kFound;
             at = numberIndex_->next(entry)) {
            if (!isInvoiceEntry(entry)) continue;
            lines().freeAll();
            if (readHeader(headerHandle, entry.offset) != 1) continue;
            TInvoiceHeader& h = header();
            char shown[16];
            std::snprintf(shown, sizeof shown, "%ld", long(h.number));
            progress->showMessage(shown);
            readItems(itemHandle, h.number);
            computeTotals(h.taxExempt, h.taxRate, h.noGst, h.gstRate, h.taxOnGst, 1);
            h.subtotal = subtotal;
            h.tax = tax;
            h.gst = gst;
            h.balance = h.tax + h.gst + h.shipping + h.subtotal - h.cash - h.check - h.charge -
                        h.depositApplied;
            FileServices::roundMoney(h.balance);
            updateSerialCosts();
            writeItems(itemHandle, 0);
            if (writeHeader(headerHandle, entry.offset) != entry.offset) continue;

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
        }
    }
    lines().freeAll();
    closeIndexes();
    closeItemFile();

    // The request is the 32-bit field after the data version in the header record.
    const int32_t done = 0;
    const int16_t result =
        pwriteFull(headerHandle, &done, sizeof done, offsetof(TInvoiceHeader, number)) ? 1 : -1;
    closeHeaderFile();
    return result;
}

// ---- cross-references

// Items without a key (removed lines, voided invoices) keep the old code.
int16_t InvoiceFunc::renameItemCode(std::string_view from, std::string_view to) {
    const int handle = openItemFile(FileServices::kReadWrite);
    if (handle <= 0) return -1;
    openIndexes();
    KeyEntry entry;
    for (int16_t at = itemIndex_->first(entry); at == KeyIndex::kFound;
         at = itemIndex_->next(entry)) {
        if (readItem(handle, entry.offset) != 1 || fieldText(item().stockCode) != from) continue;
        setFieldFull(item().stockCode, to);
        writeItem(handle, entry.offset);
    }
    closeIndexes();
    closeItemFile();
    return 1;
}

int16_t InvoiceFunc::findCode(std::string_view code) {
    SummaryCodeCollection codes(1, 1, kOrderByCode, 0);
    auto wanted = takeCodeSummaryItem();
    setFieldFull(wanted->code, code);
    codes.insert(wanted.release());
    if (scanCodes(codes) != 1) return -1;
    return codes.count() == 0 ? 1 : 0;
}

// A file that cannot be opened holds no code.
int16_t InvoiceFunc::codeOnInvoices(std::string_view code) {
    return findCode(code) == 1 ? 1 : 0;
}

int16_t InvoiceFunc::renameCustomer(int32_t from, int32_t to) {
    const int handle = openHeaderFile(FileServices::kReadWrite);
    if (handle <= 0) return -1;
    openIndexes();
    KeyEntry entry;
    for (int16_t at = numberIndex_->first(entry); at == KeyIndex::kFound;
         at = numberIndex_->next(entry)) {
        if (!isInvoiceEntry(entry) || readHeader(handle, entry.offset) != 1 ||
            header().customerNumber != from)
            continue;
        header().customerNumber = to;
        writeHeader(handle, entry.offset);
    }
    closeIndexes();
    closeHeaderFile();
    return 1;
}

// The list is sorted by customer number; each invoice takes out at most its own customer.
int16_t InvoiceFunc::scanCustomers(SummaryCustCollection& customers) {
    const int handle = openHeaderFile(FileServices::kRead);
    if (handle <= 0) return -1;
    openIndexes();
    KeyEntry entry;
    if (numberIndex_->first(entry) == KeyIndex::kFound) {
        const std::unique_ptr<ProgressUi> progress =
            recordFileUi().openProgress("Scanning Invoices");
        for (int16_t at = KeyIndex::kFound; at == KeyIndex::kFound && customers.count() > 0;
             at = numberIndex_->next(entry)) {
            progress->checkCancel();
            if (!isInvoiceEntry(entry) || readHeader(handle, entry.offset) != 1) continue;
            const int32_t customer = header().customerNumber;
            for (uint16_t n = 0; n < customers.count(); ++n) {
                const int32_t listed = (*customers.at(n))->number;
                if (listed < customer) continue;
                if (listed == customer) customers.atFree(n);
                break;
            }
        }
    }
    closeIndexes();
    closeHeaderFile();
    return 1;
}

int16_t InvoiceFunc::customerOnInvoices(int32_t number) {
    SummaryCustCollection customers(1, 1, kOrderByCustomer, 0);
    auto wanted = takeCustSummaryItem();
    wanted->number = number;
    customers.insert(wanted.release());
    return scanCustomers(customers) == 1 && customers.count() == 0 ? 1 : 0;
}
