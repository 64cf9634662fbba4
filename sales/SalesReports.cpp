/*
 * Works out what each invoice item contributes to the sales figures and walks the invoices of a
 * date range for the reports. The walk goes through the date index to the headers, tests
 * salesperson and customer, then follows the item index to the lines and tests their stock ranges.
 * It leaves the current header, item, stock record and customer in the object's shared buffers,
 * where the callback reads them and answers how to go on. Callers open the files and the stock
 * index before the walk and close them after it. The customer extract is one such caller, using
 * the walk to collect distinct buyers.
 */
#include "sales/SalesReports.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "sales/InvoiceDialogs.h"
#include "sales/SalesResources.h"
#include "services/CriteriaDialogs.h"
#include "services/ReportText.h"
#include "services/zAbstractPrinterDisplay.h"
#include "storage/Collections.h"
#include "storage/FileServices.h"
#include "storage/KeyIndex.h"
#include "storage/Pools.h"
#include "storage/RecordFileUi.h"
#include "storage/SummaryItems.h"
#include "storage/TCustomer.h"
#include "storage/TextField.h"

namespace {

// Bits of an item's taxFlags, tested separately: a value of 3 makes the item subject to both.
constexpr uint8_t kTaxable = 0x01;
constexpr uint8_t kGst = 0x02;
// The last name is padded to this width, so comparing the joined names weighs last names before
// first names.
constexpr int kNameWidth = 30;

using salestext::rounded;
using salestext::text;

// Compares the name with the bound over the bound's length, case ignored.
int compareOverBound(std::string_view name, std::string_view bound) {
    const std::size_t n = bound.size();
    std::string head(name.substr(0, std::min(n, name.size())));
    // A name shorter than the bound is filled with zeros and so sorts below it: Sm comes before
    // SMI, while Smith is cut to Smi and counts as equal. An empty bound compares nothing and
    // gives 0, so it lets every name pass.
    head.resize(n, '\0');
    return ::strncasecmp(head.c_str(), std::string(bound).c_str(), n);
}

// Puts the elements in the order, equal keys by customer number (a re-sort alone moves each
// element before its equals).
void orderKeepingEqualKeysByNumber(SummaryCustCollection& customers, int16_t orderId) {
    // The order is set first because compare below follows it.
    customers.setOrder(orderId);
    std::vector<TCustSummaryItem*> all;
    for (uint16_t i = 0; i < customers.count(); ++i) all.push_back(*customers.at(i));
    std::stable_sort(all.begin(), all.end(), [&](TCustSummaryItem* a, TCustSummaryItem* b) {
        const int16_t order = customers.compare(a, b);
        return order != 0 ? order < 0 : a->number < b->number;
    });
    // The elements themselves live on: the pointers in all are put back one by one at the end,
    // which keeps the sorted sequence.
    customers.removeAll();
    for (TCustSummaryItem* element : all) customers.atInsert(element, customers.count());
}

}  // namespace

// GST comes before tax because tax may be charged on it. For 3 at 19.99 the extended price is
// 59.97 and 5% GST is 3.00; 8% tax is then 5.04 on 62.97 when the header taxes GST, or 4.80 on
// 59.97 when it does not.
SalesItemFigures salesItemFigures(const TInvoiceHeader& header, const TInvoiceItem& item) {
    SalesItemFigures f;
    const float q = item.quantity;
    const float p = item.unitPrice;
    f.extended = rounded(p * q);
    if ((item.taxFlags & kGst) && header.noGst == 0)
        f.gst = rounded(header.gstRate / 100 * f.extended);
    if ((item.taxFlags & kTaxable) && header.taxExempt == 0) {
        const float base = header.taxOnGst ? f.extended + f.gst : f.extended;
        f.tax = rounded(header.taxRate / 100 * base);
        f.taxable = true;
    }
    if (item.serialized == 1) {
        // actualCost is the cost of the whole line, so it is not multiplied by the quantity.
        f.cost = item.actualCost;
        f.net = p * q - f.cost;
    } else {
        f.cost = rounded(item.cost * q);
        f.net = f.extended - f.cost;
    }
    return f;
}

// Each bound is compared over its own length, so an ending bound of M still admits Miller.
bool lastNameInBounds(std::string_view lastName, std::string_view begin, std::string_view end) {
    return compareOverBound(lastName, begin) >= 0 && compareOverBound(lastName, end) <= 0;
}

SalesReports::SalesReports(Window* owner) : InvoiceFunc(owner), criteria(owner) {}

int16_t SalesReports::extractCriteria() {
    CustSalesExtractDlg dialog(owner(), DLG_CUST_SALES_EXTRACT);
    if (dialog.result() != IdOk) return -1;
    takeSalesRanges(criteria, dialog);
    return 1;
}

bool SalesReports::walkInvoices(const WalkFiles& files, const std::function<Next()>& onItem) {
    KeyIndex dates(kInvoiceIndexes[1]);
    KeyIndex items(kInvoiceItemIndex);
    const std::string end = criteria.dateEnd;
    // A month's lines name the same codes again and again: each stock record is read once.
    CodesRead stock;
    // An invoice's lines lie side by side: taken in one read, as they are when it is reached.
    const ReadAhead lines(itemFile_);
    KeyEntry at;
    // kNotFound is accepted because the beginning date itself may have no invoice; the walk then
    // starts from the entry the index stopped at. Keys are YYYYMMDD text, so comparing them as
    // strings compares dates.
    for (int16_t found = dates.locate(criteria.dateBegin, at);
         (found == KeyIndex::kFound || found == KeyIndex::kNotFound) && at.key <= end;
         found = dates.next(at)) {
        if (files.progress->checkCancel() == 1) return false;
        if (readHeader(files.headers, at.offset) != 1) continue;
        const TInvoiceHeader h = header();
        if (criteria.inSalespersonRange(text(h.salesperson).c_str()) != 1) continue;
        if (files.readCustomer) {
            // A customer that cannot be read fails the test: it was not seen within the bounds.
            if (customers().findByNumber(h.customerNumber) <= 0) continue;
            if (files.customerTest &&
                !lastNameInBounds(fieldText(customers().record().lastName), criteria.customerBegin,
                                  criteria.customerEnd))
                continue;
        }
        const std::string key = numberKey(h.number);
        // Lines read ahead for the previous invoice are dropped, so this invoice's lines come
        // fresh from the file.
        itemFile_.forgetReadAhead();
        KeyEntry line;
        for (int16_t f = items.locate(key, line); f == KeyIndex::kFound && line.key == key;
             f = items.next(line)) {
            if (files.progress->checkCancel() == 1) return false;
            // The number in the record is checked against the header too, so an index entry that
            // leads to another invoice's item is skipped.
            if (readItem(files.items, line.offset) != 1 || item().number != h.number) continue;
            const std::string code = text(item().stockCode);
            if (criteria.inStockCodeRange(code.c_str()) != 1) continue;
            // Without the clear, an item with no stock record would be tested and reported with
            // the previous item's category and description.
            if (readByCodeOnce(files.codes, code, stock) != 1) clearRecord();
            if (criteria.inCategoryRange(text(record().category).c_str()) != 1 ||
                criteria.inSubCategoryRange(text(record().subCategory).c_str()) != 1)
                continue;
            const Next next = onItem();
            if (next == Next::stop) return false;
            // Leaves the item loop alone; the date loop goes on with the next invoice.
            if (next == Next::invoice) break;
        }
    }
    return true;
}

// Buyers are gathered in number order, then sorted as the criteria ask. A Cancel still returns 1,
// with the customers found until then.
int16_t SalesReports::customerSalesExtract(SummaryCustCollection& customers) {
    const int headers = openHeaderFile(FileServices::kRead);
    if (headers <= 0) return -1;
    const int itemHandle = openItemFile(FileServices::kRead);
    const int codes = itemHandle > 0 ? openDataFile(FileServices::kRead) : -1;
    const int people = codes > 0 ? this->customers().file().open(FileServices::kRead) : -1;
    if (people <= 0) {
        if (codes > 0) closeDataFile();
        if (itemHandle > 0) closeItemFile();
        closeHeaderFile();
        return -1;
    }
    openIndex();
    // One element per customer number whatever the collection's own order; the chosen order
    // comes after, keeping customers of equal name or zip.
    customers.setOrder(kOrderByNumber);
    bool full = false;
    {
        const auto progress = recordFileUi().openProgress("Processing Report");
        // The customer is read even without bounds, because each element is filled from the
        // customer record.
        WalkFiles files{headers,
                        itemHandle,
                        codes,
                        true,
                        criteria.customerBegin[0] != 0 && criteria.customerEnd[0] != 0,
                        progress.get()};
        walkInvoices(files, [&] {
            const TCustomer& c = this->customers().record();
            auto element = takeCustSummaryItem();
            if (!element) {
                full = true;
                return Next::stop;
            }
            element->number = c.number;
            std::snprintf(element->name, sizeof element->name, "%-*s%-s", kNameWidth,
                          text(c.lastName).c_str(), text(c.firstName).c_str());
            setFieldText(element->zip, fieldText(c.shipZip));
            // A customer already collected is not inserted again; the new element then stays with
            // its pointer and is given back on return.
            if (*customers.find(element.get()) == nullptr &&
                customers.insert(element.release()) < 0) {
                full = true;
                return Next::stop;
            }
            // One matching item proves the purchase, so the invoice's other lines need not be
            // read.
            return Next::invoice;
        });
    }
    closeIndex();
    this->customers().file().close();
    closeDataFile();
    closeItemFile();
    closeHeaderFile();
    orderKeepingEqualKeysByNumber(customers, criteria.sortOrder);
    return full ? -1 : 1;
}
