// Purchase History (detailed and summary): the invoice lines of one customer over a date range.
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "sales/CustDialogs.h"
#include "sales/CustReports.h"
#include "sales/SalesResources.h"
#include "services/ReportText.h"
#include "storage/FileServices.h"
#include "storage/KeyIndex.h"
#include "storage/RecordFileUi.h"
#include "storage/SummaryItems.h"
#include "storage/TextField.h"

namespace {

template <std::size_t N>
std::string text(const char (&field)[N]) {
    return std::string(fieldText(field));
}

}  // namespace

// Returns -1 when the prompt is cancelled. A typed "#1042" gives 1042 and a bare "#" gives 0;
// other text goes to findByName.
int32_t CustReports::askHistoryCustomer() {
    customers().file().clear();
    std::string typed;
    if (customers().askCustomer(typed, 5) != 1) return -1;
    // A number is taken as typed: one without a customer shows an empty history.
    if (!typed.empty() && typed[0] == '#') return int32_t(std::atol(typed.c_str() + 1));
    return customers().findByName(typed, 0);
}

void CustReports::purchaseHistory(int16_t command) {
    const int32_t customer = askHistoryCustomer();
    if (customer < 0) return;
    if (criteria.askDateRange(2) != 1) return;
    const bool detailed = command == CM_REPORTS_CUSTOMER_PURCHASES;
    // The order chosen here also decides which entries addPurchase takes as the same: in the
    // summary, lines with one stock code run together over all invoices in the range.
    SummaryCodeCollection purchases(100, 100, detailed ? kOrderByNumber : kOrderByCode, 0);
    if (collectPurchases(purchases, customer) != 1) return;
    std::vector<std::string> lines;
    if (detailed) {
        lines = detailedHistoryLines(purchases);
        PurchaseHistoryDlg(owner(), DLG_PURCHASE_HISTORY, lines);
    } else {
        if (summaryHistoryLines(purchases, lines) != 1) return;
        PurchaseHistoryDlg(owner(), DLG_SUMMARY_PURCHASE_HISTORY, lines);
    }
}

// Walks the invoices by date and, for those of the customer, their lines by invoice number. A file
// that will not open gives -1; a cancel still gives 1, so what was gathered up to then is shown.
int16_t CustReports::collectPurchases(SummaryCodeCollection& purchases, int32_t customer) {
    const int headers = InvoiceFunc::openHeaderFile(FileServices::kRead);
    if (headers <= 0) return -1;
    const int items = InvoiceFunc::openItemFile(FileServices::kRead);
    if (items <= 0) {
        InvoiceFunc::closeHeaderFile();
        return -1;
    }
    {
        KeyIndex dates(kInvoiceIndexes[1]);
        KeyIndex lines(kInvoiceItemIndex);
        const std::unique_ptr<ProgressUi> progress =
            recordFileUi().openProgress("Processing Report");
        // The end date is compared as text and belongs to the range, which needs dates whose text
        // order is their date order.
        const std::string end(criteria.dateEnd);
        bool cancelled = false;
        KeyEntry entry;
        // kNotFound is accepted because the first date need not have an invoice; the walk then
        // starts at the entry where locate stopped.
        for (int16_t at = dates.locate(criteria.dateBegin, entry);
             !cancelled && (at == KeyIndex::kFound || at == KeyIndex::kNotFound) &&
             entry.key <= end;
             at = dates.next(entry)) {
            cancelled = progress->checkCancel() == 1;
            if (cancelled || InvoiceFunc::readHeader(headers, entry.offset) != 1) continue;
            // A copy of the header, so that its number and date hold while the lines are read.
            const TInvoiceHeader invoice = InvoiceFunc::header();
            if (invoice.purged != 0 || invoice.customerNumber != customer) continue;
            const std::string key = numberKey(invoice.number);
            KeyEntry line;
            // The lines of an invoice lie next to each other under its key, so the walk stops at
            // the first other key. An invoice without lines is not found and adds nothing.
            for (int16_t found = lines.locate(key, line);
                 !cancelled && found == KeyIndex::kFound && line.key == key;
                 found = lines.next(line)) {
                cancelled = progress->checkCancel() == 1;
                if (cancelled || InvoiceFunc::readItem(items, line.offset) != 1) continue;
                if (InvoiceFunc::item().number != invoice.number || InvoiceFunc::item().purged != 0)
                    continue;
                addPurchase(purchases, InvoiceFunc::item(), invoice.number, invoice.date);
            }
        }
    }
    InvoiceFunc::closeItemFile();
    InvoiceFunc::closeHeaderFile();
    return 1;
}

// Adds an invoice line to the entry that matches it, or makes a new one. quantity grows with each
// matching line, while secondQuantity and amount1 keep the values of the first: lines of 3 and 5
// leave quantity 8 and secondQuantity 3.
void CustReports::addPurchase(SummaryCodeCollection& purchases, const TInvoiceItem& line,
                              int32_t invoiceNumber, const char* invoiceDate) {
    PoolPtr<TCodeSummaryItem> element = takeCodeSummaryItem();
    if (!element) return;
    setFieldFull(element->code, fieldText(line.stockCode));
    element->wholeNumber = invoiceNumber;
    // When an entry matches, the new element has served as the search key alone, and its PoolPtr
    // gives it back on return. Otherwise release below hands it to the collection.
    if (TCodeSummaryItem* const* same = purchases.find(element.get()); *same != nullptr) {
        (*same)->quantity += line.quantity;
        return;
    }
    char date[11];
    FileServices::formatDate(date, invoiceDate);
    setFieldText(element->subCategory, date);
    element->secondQuantity = line.quantity;
    element->amount1 = line.unitPrice;
    element->quantity = line.quantity;
    purchases.insert(element.release());
}

std::vector<std::string> CustReports::detailedHistoryLines(const SummaryCodeCollection& purchases) {
    std::vector<std::string> lines;
    for (uint16_t i = 0; i < purchases.count(); ++i) {
        const TCodeSummaryItem& p = **purchases.at(i);
        lines.push_back(reportText("%-8ld  %10.10s  %-15.15s    %8.2f  %8.2f", long(p.wholeNumber),
                                   text(p.subCategory).c_str(), text(p.code).c_str(),
                                   double(p.secondQuantity), double(p.amount1)));
    }
    return lines;
}

// Returns -1 without lines when the code file cannot be opened, and the caller then shows no
// dialog. Codes are padded and cut to 16 characters and descriptions to 31, so that the quantities
// line up.
int16_t CustReports::summaryHistoryLines(const SummaryCodeCollection& purchases,
                                         std::vector<std::string>& lines) {
    const int handle = openDataFile(FileServices::kRead);
    if (handle <= 0) return -1;
    openIndex();
    for (uint16_t i = 0; i < purchases.count(); ++i) {
        const TCodeSummaryItem& p = **purchases.at(i);
        // A code no longer on file shows no description, never the one read before.
        clearRecord();
        // InvoiceFunc::findCode asks the invoice lines.
        const int32_t offset = CodeFunc::findCode(fieldText(p.code));
        if (offset > 0) readRecord(handle, offset);
        lines.push_back(reportText("%-*.*s  %-*.*s   %8.2f", 16, 16, text(p.code).c_str(), 31, 31,
                                   text(record().description).c_str(), double(p.quantity)));
    }
    closeIndex();
    closeDataFile();
    return 1;
}
