/*
 * Prints the outstanding orders and the summary and detailed order histories. The public entry
 * points ask for the ranges and output, then hand over to a body that opens the files, walks an
 * order index and reads headers, customers and items into buffers inherited from OrderFunc. Those
 * buffers are shared, so values needed across further reads are copied first. The outstanding and
 * detailed reports print as they read; the summary gathers quantities by stock code and prints
 * them after the walk. All of them take their page headings and first data row from
 * printHeading().
 */
#include "sales/OrderReports.h"

#include <memory>
#include <string>

#include "platform/zApp.h"
#include "sales/SalesReports.h"
#include "sales/SalesResources.h"
#include "services/CriteriaDialogs.h"
#include "services/ReportText.h"
#include "services/SetOutputDlg.h"
#include "services/zAbstractPrinterDisplay.h"
#include "storage/Collections.h"
#include "storage/FileServices.h"
#include "storage/KeyIndex.h"
#include "storage/Pools.h"
#include "storage/RecordFileUi.h"
#include "storage/SummaryItems.h"
#include "storage/TConfig.h"
#include "storage/TCustomer.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"

namespace {

// Last row that may hold data, tested before a row is printed: 74 is still used, 75 starts a new
// page.
constexpr int16_t kLastRow = 74;
constexpr int16_t kLastSummaryRow = 76;

// Taking the array by reference keeps the field's size N, which a plain char pointer would lose.
template <std::size_t N>
std::string text(const char (&field)[N]) {
    return std::string(fieldText(field));
}

std::string dateText(const char* yyyymmdd) {
    // Ten characters of date and the terminator.
    char out[11];
    FileServices::formatDate(out, yyyymmdd);
    return out;
}

// The files of an order report, each closed by the destructor when it was opened.
struct ReportFiles {
    OrderReports& reports;
    // Only a value above 0 counts as open, so a file that was not reached or failed to open is not
    // closed later.
    int orders = -1, items = -1, codes = -1, people = -1;
    // Opens the files in a chain, each only if the one before it succeeded.
    ReportFiles(OrderReports& r, bool withCodes) : reports(r) {
        orders = reports.openHeaderFile(FileServices::kRead);
        if (orders > 0) items = reports.openItemFile(FileServices::kRead);
        // A report that needs no stock records puts the item handle here, which lets the chain go
        // on to the customers.
        if (items > 0)
            codes = withCodes ? reports.CodeFunc::openDataFile(FileServices::kRead) : items;
        if (codes > 0) people = reports.customers().file().open(FileServices::kRead);
    }
    // The customer file is opened last, so its handle alone shows that the whole chain succeeded.
    bool ok() const { return people > 0; }
    ~ReportFiles() {
        if (people > 0) reports.customers().file().close();
        // Equal handles mean the stock file was not opened, and the item file is closed on the
        // next line.
        if (codes > 0 && codes != items) reports.CodeFunc::closeDataFile();
        if (items > 0) reports.closeItemFile();
        if (orders > 0) reports.closeHeaderFile();
    }
};

// The order's customer in the customer buffer, or an empty buffer when it has none: false then.
bool readCustomer(OrderReports& reports, int32_t number) {
    if (reports.customers().findByNumber(number) > 0) return true;
    // Without this the previous order's customer would be printed on this order's rows.
    reports.customers().file().clear();
    return false;
}

}  // namespace

OrderReports::OrderReports(Window* owner) : OrderFunc(owner), criteria(owner) {}

// Runs the outstanding report as one document. Cancelling the output choice prints nothing.
void OrderReports::outstandingReport() {
    std::unique_ptr<zAbstractPrinterDisplay> output = chooseOutput(owner());
    if (!output) return;
    output->startDoc("Outstanding Order Report");
    printOutstanding(*output);
    output->endDoc();
}

// Runs the summary or detailed history, as command says. Cancelling the criteria or the output
// choice ends it before a document is started.
void OrderReports::historyReport(int16_t command) {
    {
        SalesCriteriaDlg dialog(owner(), DLG_SALES_CRITERIA, 0, ID_SORT_STOCK_CODE);
        if (dialog.result() != IdOk) return;
        // The ranges are copied into criteria while the dialog still exists; it is gone before the
        // output is chosen.
        takeSalesRanges(criteria, dialog);
    }
    std::unique_ptr<zAbstractPrinterDisplay> output = chooseOutput(owner());
    if (!output) return;
    output->startDoc("Order History Report");
    // Kept by code while it is being filled, whatever sort order was asked for; printSummary()
    // changes the order afterwards. The detailed form leaves it empty.
    SummaryCodeCollection codes(50, 50, kOrderByCode, 0);
    printHistory(*output, codes, command);
    output->endDoc();
}

// The four lines from the page number to the lower rule take rows 3 to 6, so data starts at row 7,
// or at 8 when the stock code range is shown. Callers use the returned row rather than a fixed
// one.
int16_t OrderReports::printHeading(zAbstractPrinterDisplay& output, int16_t page, int16_t command) {
    if (page > 1) output.newPage();
    const char* title = command == CM_REPORTS_ORDER_OUTSTANDING       ? "Outstanding Order Report"
                        : command == CM_REPORTS_ORDER_SUMMARY_HISTORY ? "Summary Order History"
                                                                      : "Detailed Order History";
    char today[16];
    FileServices::todayText(today);
    output.printLine(1, text(configRecord->companyName).c_str(), 4);
    output.printLine(2, title, 4);
    output.printLine(2, today, 2);
    int16_t row = 3;
    // One filled bound is enough to show the range. The outstanding report does not use the
    // criteria, so it shows none.
    if (command != CM_REPORTS_ORDER_OUTSTANDING &&
        (criteria.codeBegin[0] != 0 || criteria.codeEnd[0] != 0))
        output.printAt(
            0, row++,
            reportText("Stock Codes from %s to %s", criteria.codeBegin, criteria.codeEnd).c_str());
    const std::string rule(132, '-');
    output.printAt(0, row++, reportText("Page: %d", page).c_str());
    output.printAt(0, row++, rule.c_str());
    output.printAt(0, row++,
                   command == CM_REPORTS_ORDER_SUMMARY_HISTORY
                       ? "Stock Code       Description                     Manufacturer          "
                         "     Model       Category    Sub           Ordered    Shipped"
                       : "Stock Code      Order   Customer               Date       Description  "
                         "          Manufacturer             Ordered   Shipped    Price");
    output.printAt(0, row++, rule.c_str());
    return row;
}

namespace {
// The row of the outstanding report and the detailed history.
std::string orderRow(const char* code, int32_t order, const TCustomer& customer, const char* date,
                     const char* description, const char* manufacturer, float ordered,
                     float shipped, float price) {
    return reportText("%-15s %-7ld %-22.22s %-10.10s %-22s %-22s %9.2f %9.2f %8.*f", code,
                      long(order), text(customer.lastName).c_str(), dateText(date).c_str(),
                      description, manufacturer, double(ordered), double(shipped),
                      int(configRecord->pricePrecision), double(price));
}
}  // namespace

// Walks the index of outstanding orders and prints the lines not yet fully shipped. A header or
// item load that fails skips that order. Returns 1 also when the user cancels or the index is
// empty.
int16_t OrderReports::printOutstanding(zAbstractPrinterDisplay& output) {
    ReportFiles files(*this, false);
    if (!files.ok()) return -1;
    openIndexes();
    {
        KeyIndex open(kOutstandingIndex);
        KeyEntry entry;
        int16_t found = open.first(entry);
        // An empty index prints no page at all. Otherwise the heading is printed before it is
        // known whether a line qualifies.
        if (found == KeyIndex::kFound) {
            const auto progress = recordFileUi().openProgress("Processing Report");
            output.setCompressedFont();
            int16_t page = 1;
            int16_t row = printHeading(output, page, CM_REPORTS_ORDER_OUTSTANDING);
            for (; found == KeyIndex::kFound; found = open.next(entry)) {
                // Cancel ends the walk but not the page: the rows printed so far are still ejected
                // below.
                if (progress->checkCancel() == 1) break;
                if (readHeader(files.orders, entry.offset) != 1) continue;
                // A copy, so the order's number and date do not depend on the shared buffer while
                // its items are loaded.
                const TOrderHeader h = header();
                readCustomer(*this, h.customerNumber);
                // Emptied before the load so that lines of the previous order cannot be printed
                // under this one.
                lines().freeAll();
                if (loadItems(files.items, h.number) != 1) continue;
                for (uint16_t n = 0; n < lines().count(); ++n) {
                    const TLineItem& line = **lines().at(n);
                    // With 5 ordered, a line with 3 shipped before is printed and one with 5 is
                    // left out.
                    if (!(line.before < line.ordered)) continue;
                    if (row > kLastRow)
                        row = printHeading(output, ++page, CM_REPORTS_ORDER_OUTSTANDING);
                    output.printAt(0, row++,
                                   orderRow(line.code, h.number, customers().record(), h.date,
                                            line.description, line.manufacturer, line.ordered,
                                            line.before, line.price)
                                       .c_str());
                }
            }
            lines().freeAll();
            output.newPage();
        }
    }
    closeIndexes();
    return 1;
}

// Works on the item and stock buffers, so both must hold the same line when it is called. Returns
// 1 even when no entry could be had and the item is not counted.
int16_t OrderReports::addToSummary(SummaryCodeCollection& codes) {
    TCodeSummaryItem* element = codeSummaryElement(codes, fieldText(item().stockCode), record());
    if (!element) return 1;
    // Lines of the same code add up: 5 and 3 ordered give one entry of 8.
    element->quantity += item().ordered;
    element->secondQuantity += item().shipped;
    return 1;
}

// Walks all orders by number key, then the items of each order that passes the criteria. Detailed
// rows are printed at once; summary quantities go into codes and are printed at the end.
int16_t OrderReports::printHistory(zAbstractPrinterDisplay& output, SummaryCodeCollection& codes,
                                   int16_t command) {
    const bool detailed = command == CM_REPORTS_ORDER_DETAILED_HISTORY;
    // The stock file is needed here, as descriptions and categories come from the code's stock
    // record.
    ReportFiles files(*this, true);
    if (!files.ok()) return -1;
    openIndexes();
    openIndex();
    {
        const auto progress = recordFileUi().openProgress("Processing Report");
        output.setCompressedFont();
        // Two cursors: orders moves through the headers while items is placed anew for each order.
        KeyIndex orders(kOrderIndex);
        KeyIndex items(kOrderItemIndex);
        KeyEntry entry;
        int16_t found = orders.first(entry);
        int16_t page = 1;
        int16_t row = 0;
        // The summary gets its first heading in printSummary(), so row stays unused during its
        // walk.
        if (found == KeyIndex::kFound && detailed) row = printHeading(output, page, command);
        // Carries a cancel from the item loop to the order loop, which a break alone would not
        // leave.
        bool cancelled = false;
        for (; found == KeyIndex::kFound && !cancelled; found = orders.next(entry)) {
            if (progress->checkCancel() == 1) break;
            if (readHeader(files.orders, entry.offset) != 1) continue;
            const TOrderHeader h = header();
            // Header tests come first, so a purged or out-of-range order costs no customer or item
            // reads.
            if (h.purged == 1 || criteria.inDateRange(text(h.date).c_str()) != 1 ||
                criteria.inSalespersonRange(text(h.salesperson).c_str()) != 1)
                continue;
            // A customer that cannot be found passes, with an empty name.
            if (readCustomer(*this, h.customerNumber) &&
                criteria.inCustomerRange(text(customers().record().lastName).c_str()) != 1)
                continue;
            const std::string key = numberKey(h.number);
            KeyEntry line;
            // Starts at the order's first item entry and stops when the key changes, since the
            // entries of one order lie together.
            for (int16_t f = items.locate(key, line); f == KeyIndex::kFound && line.key == key;
                 f = items.next(line)) {
                if (progress->checkCancel() == 1) {
                    cancelled = true;
                    break;
                }
                if (readItem(files.items, line.offset) != 1) continue;
                const TOrderItem it = item();
                const std::string code = text(it.stockCode);
                // A code without a stock record gets an empty one; otherwise the previous item's
                // description and category would be used. The empty categories then go through the
                // range tests like any others.
                if (readByCode(files.codes, code) != 1) clearRecord();
                if (criteria.inStockCodeRange(code.c_str()) != 1 ||
                    criteria.inSubCategoryRange(text(record().subCategory).c_str()) != 1 ||
                    criteria.inCategoryRange(text(record().category).c_str()) != 1)
                    continue;
                if (!detailed) {
                    // item() and record() still hold this line here, which addToSummary() relies
                    // on.
                    addToSummary(codes);
                    continue;
                }
                if (row > kLastRow) row = printHeading(output, ++page, command);
                output.printAt(0, row++,
                               orderRow(it.stockCode, h.number, customers().record(), h.date,
                                        record().description, record().manufacturer, it.ordered,
                                        it.shipped, it.unitPrice)
                                   .c_str());
            }
        }
    }
    closeIndex();
    closeIndexes();
    // The detailed report has only its last page to end. After a cancel the summary still prints
    // what was gathered up to then.
    if (detailed)
        output.newPage();
    else
        printSummary(output, codes, command);
    return 1;
}

// Prints one row per code and then the totals. Cancelling stops the rows, but the totals line and
// the page end still follow.
int16_t OrderReports::printSummary(zAbstractPrinterDisplay& output, SummaryCodeCollection& codes,
                                   int16_t command) {
    // The collection was built by code, so it is re-sorted only when another order was chosen.
    if (criteria.sortOrder != kOrderByCode) codes.setOrder(criteria.sortOrder);
    const auto progress = recordFileUi().openProgress("Processing Report");
    int16_t page = 1;
    int16_t row = printHeading(output, page, command);
    // Summed row by row as printed, so after a cancel the totals match the rows on paper.
    float ordered = 0, shipped = 0;
    for (uint16_t i = 0; i < codes.count(); ++i) {
        if (progress->checkCancel() == 1) break;
        const TCodeSummaryItem& c = **codes.at(i);
        if (row > kLastSummaryRow) row = printHeading(output, ++page, command);
        output.printAt(0, row++,
                       reportText("%-15s  %-30s  %-25s  %-10s  %-10s  %-10s  %9.2f  %9.2f",
                                  text(c.code).c_str(), text(c.description).c_str(),
                                  text(c.manufacturer).c_str(), text(c.model).c_str(),
                                  text(c.category).c_str(), text(c.subCategory).c_str(),
                                  double(c.quantity), double(c.secondQuantity))
                           .c_str());
        ordered += c.quantity;
        shipped += c.secondQuantity;
    }
    // One row is left blank: after a last data row of 76, row is 77 and the totals go on 78.
    output.printAt(
        0, row + 1,
        reportText("Totals:  Ordered: %.2f   Shipped: %.2f", double(ordered), double(shipped))
            .c_str());
    output.newPage();
    return 1;
}
