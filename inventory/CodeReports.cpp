/*
 * Turns stock records into paged text reports, one line per record, with the menu command id
 * deciding the title, the column heading, the line layout and which records are listed. The full
 * reports print while walking the code index; the selective ones first copy the matching records
 * into a sorted collection and print from that. Both paths share the page header and the line
 * builders, and both read through the one buffer behind record(), which the next read overwrites.
 * The callers pair startDoc with endDoc, while the print methods handle fonts, pages and files.
 */
#include "inventory/CodeReports.h"

#include <cstdio>
#include <memory>
#include <string>

#include "inventory/InventoryResources.h"
#include "platform/zApp.h"
#include "services/CriteriaDialogs.h"
#include "services/SetOutputDlg.h"
#include "services/zAbstractPrinterDisplay.h"
#include "storage/FileServices.h"
#include "storage/Pools.h"
#include "storage/RecordFileUi.h"
#include "storage/TConfig.h"
#include "storage/TextField.h"

namespace {

// A page holds rows up to 72: a line about to go on row 73 starts a new page.
constexpr int16_t kPageEndRow = 73;

// Ties a command id to its printed title and to the string resource with its column heading. The
// heading text must line up with the columns of the line builder that stockReportLine picks for
// the same command.
struct ReportTitle {
    int16_t command;
    const char* title;
    int headingId;
};

constexpr ReportTitle kTitles[] = {
    {CM_REPORTS_INVENTORY_STOCK_BY_CODE, "Inventory Stock Report by Stock Code",
     STR_HEADING_STOCK_BY_CODE},
    {CM_REPORTS_INVENTORY_OVERSTOCK, "Inventory Overstock Report", STR_HEADING_OVERSTOCK},
    {CM_REPORTS_INVENTORY_REORDER, "Inventory Reorder Report", STR_HEADING_REORDER},
    {CM_REPORTS_INVENTORY_STOCK_VALUE, "Inventory Stock Value", STR_HEADING_STOCK_VALUE},
    {CM_REPORTS_INVENTORY_DISCOUNT_LIST, "Discount Price List", STR_HEADING_DISCOUNT_LIST},
    {CM_REPORTS_INVENTORY_PRICE_LIST, "Price List", STR_HEADING_PRICE_LIST},
    {CM_REPORTS_INVENTORY_SELECTIVE, "Selective Stock Report by Stock Code",
     STR_HEADING_SELECTIVE_STOCK},
    {CM_REPORTS_INVENTORY_MARGIN_LIST, "Selective Stock Margin Report", STR_HEADING_MARGIN_LIST},
};

// A command without a row gets the first one, Stock by Code, so that row must stay first:
// stockReportLine falls back to the same report's layout.
const ReportTitle& titleOf(int16_t command) {
    for (const ReportTitle& t : kTitles) {
        if (t.command == command) return t;
    }
    return kTitles[0];
}

// Makes an owned, null-terminated copy, because a string_view promises no terminator and the %s
// conversions in format need one.
std::string text(std::string_view field) {
    return std::string(field);
}

// The arguments go straight to a C variadic call, so strings must arrive as const char* and a "*"
// precision as an int. Pointers from temporary strings stay valid because the temporaries live
// until the caller's full expression ends. Output beyond 511 characters is cut, not overrun.
template <class... Args>
std::string format(const char* pattern, Args... args) {
    char line[512];
    std::snprintf(line, sizeof line, pattern, args...);
    return line;
}

int precision() {
    return configRecord->pricePrecision;
}

// The projected quantity: on hand less allocated plus on order.
float projected(const TStockCode& r) {
    return r.onHand - r.allocated + r.onOrder;
}

// The distance from the projected quantity to the midpoint of minimum and maximum.
float overstockQuantity(const TStockCode& r) {
    // With minimum 10 and maximum 30 the midpoint is 20. A projected 45 gives 20 - 45 = -25,
    // returned as 25 too many; a projected 5 gives 15 too few. Dropping the sign lets the
    // overstock and reorder reports share one column.
    const float distance = r.minimum + (r.maximum - r.minimum) / 2 - projected(r);
    return distance < 0 ? -distance : distance;
}

// Both limits are strict: with minimum 10 and maximum 30, a projected 31 is overstock and 9 is a
// reorder, while exactly 10 or 30 is on neither report. Records with nonDepleting set are left off
// these two reports, and other commands list everything.
bool listedOn(const TStockCode& r, int16_t command) {
    if (command == CM_REPORTS_INVENTORY_OVERSTOCK)
        return r.nonDepleting == 0 && projected(r) > r.maximum;
    if (command == CM_REPORTS_INVENTORY_REORDER)
        return r.nonDepleting == 0 && projected(r) < r.minimum;
    return true;
}

// Unit cost follows the price precision p, but the extended value in the last column stays at two
// decimals. A precision such as .20 cuts long text so that the later columns keep their place.
std::string stockByCodeLine(const TStockCode& r, int p) {
    return format("%-15s %-20.20s  %-20.20s %-12.12s %-10.10s %8.2f %8.2f  %8.2f   %8.*f  %9.2f",
                  text(fieldText(r.code)).c_str(), text(fieldText(r.description)).c_str(),
                  text(fieldText(r.manufacturer)).c_str(), text(fieldText(r.category)).c_str(),
                  text(fieldText(r.location)).c_str(), double(r.minimum), double(r.maximum),
                  double(r.onHand), p, double(r.cost), double(r.onHand * r.cost));
}

// The last column values onHand and onRMA together, which printStockReport repeats in its total
// for this command; the two must change together.
std::string stockValueLine(const TStockCode& r, int p) {
    return format("%-15s %-20.20s  %-20.20s %-12.12s %-10.10s   %8.2f    %8.2f     %8.*f     %9.2f",
                  text(fieldText(r.code)).c_str(), text(fieldText(r.description)).c_str(),
                  text(fieldText(r.manufacturer)).c_str(), text(fieldText(r.category)).c_str(),
                  text(fieldText(r.location)).c_str(), double(r.onHand), double(r.onRMA), p,
                  double(r.cost), double((r.onHand + r.onRMA) * r.cost));
}

// Serves both overstock and reorder. The last column is the unsigned distance from
// overstockQuantity, rounded to whole units.
std::string overstockLine(const TStockCode& r, int p) {
    return format("%-15s %-20.20s %-20.20s %-10.10s %8.2f %8.2f %8.2f  %8.2f %8.2f %8.*f %8.0f",
                  text(fieldText(r.code)).c_str(), text(fieldText(r.description)).c_str(),
                  text(fieldText(r.manufacturer)).c_str(), text(fieldText(r.model)).c_str(),
                  double(r.minimum), double(r.maximum), double(r.allocated), double(r.onOrder),
                  double(r.onHand), p, double(r.cost), double(overstockQuantity(r)));
}

std::string discountListLine(const TStockCode& r, int p) {
    return format("%-15s %-25.25s %-20.20s %-10s %-10s %8.*f  %8.*f %8.*f  %8.*f  %8.*f",
                  text(fieldText(r.code)).c_str(), text(fieldText(r.description)).c_str(),
                  text(fieldText(r.manufacturer)).c_str(), text(fieldText(r.model)).c_str(),
                  text(fieldText(r.category)).c_str(), p, double(r.listPrice), p,
                  double(r.salePrice), p, double(r.discount1), p, double(r.discount2), p,
                  double(r.discount3));
}

std::string priceListLine(const TStockCode& r, int p) {
    return format("%-15s %-30.30s %-30.30s %-10s  %-10.10s  %-10.10s  %8.*f  %8.*f",
                  text(fieldText(r.code)).c_str(), text(fieldText(r.description)).c_str(),
                  text(fieldText(r.manufacturer)).c_str(), text(fieldText(r.model)).c_str(),
                  text(fieldText(r.category)).c_str(), text(fieldText(r.subCategory)).c_str(), p,
                  double(r.listPrice), p, double(r.salePrice));
}

// Each price is followed by its margin over cost in brackets. The line is built in three pieces
// joined by single spaces, so a width changed in one piece shifts all the columns after it.
std::string marginLine(const TStockCode& r, int p) {
    auto margin = [&r](float price) { return double(priceMargin(price, r.cost)); };
    const std::string names =
        format("%-15s %-19.19s %-18.18s", text(fieldText(r.code)).c_str(),
               text(fieldText(r.description)).c_str(), text(fieldText(r.manufacturer)).c_str());
    const std::string prices =
        format("%7.*f %7.*f(%4.1f) %7.*f(%4.1f)", p, double(r.cost), p, double(r.listPrice),
               margin(r.listPrice), p, double(r.salePrice), margin(r.salePrice));
    const std::string discounts = format(
        "%7.*f(%4.1f) %7.*f(%4.1f) %7.*f(%4.1f)", p, double(r.discount1), margin(r.discount1), p,
        double(r.discount2), margin(r.discount2), p, double(r.discount3), margin(r.discount3));
    return format("%s %s %s", names.c_str(), prices.c_str(), discounts.c_str());
}

// Rows 0 to 5 of a stock or selective report page; the first row for lines.
int16_t printReportHeader(zAbstractPrinterDisplay& output, int16_t page, int16_t command) {
    // Page 1 starts without a page break, which would otherwise put out a blank sheet first; the
    // break after the last page is left to the print methods.
    if (page > 1) output.newPage();
    const ReportTitle& title = titleOf(command);
    char today[11];
    FileServices::todayText(today);
    output.printLine(0, text(fieldText(configRecord->companyName)).c_str(), 4);
    output.printLine(1, title.title, 4);
    output.printLine(1, today, 2);
    output.printNextLine(format("Page: %d", page).c_str(), 0);
    const std::string rule(132, '-');
    output.printNextLine(rule.c_str(), 0);
    // Without an application object the heading is empty, but its line is still printed, so the
    // header keeps its height and the returned row 6 stays right.
    const std::string heading =
        zApp::exists() ? zApp::instance().loadString(title.headingId) : std::string();
    output.printNextLine(heading.c_str(), 0);
    output.printNextLine(rule.c_str(), 0);
    return 6;
}

}  // namespace

float priceMargin(float price, float cost) {
    // Guards the division by price, and also keeps an item without a cost from showing a margin of
    // 100. A price of 200 at cost 150 gives 50 / 200 x 100 = 25; a price below cost gives a
    // negative margin.
    if (price == 0 || cost == 0) return 0;
    return (price - cost) / price * 100;
}

// The default covers Stock by Code and the selective stock report, which share a layout, as well
// as any id not named here.
std::string stockReportLine(const TStockCode& record, int16_t command, int p) {
    switch (command) {
        case CM_REPORTS_INVENTORY_STOCK_VALUE:
            return stockValueLine(record, p);
        case CM_REPORTS_INVENTORY_OVERSTOCK:
        case CM_REPORTS_INVENTORY_REORDER:
            return overstockLine(record, p);
        case CM_REPORTS_INVENTORY_DISCOUNT_LIST:
            return discountListLine(record, p);
        case CM_REPORTS_INVENTORY_PRICE_LIST:
            return priceListLine(record, p);
        case CM_REPORTS_INVENTORY_MARGIN_LIST:
            return marginLine(record, p);
        default:
            return stockByCodeLine(record, p);
    }
}

CodeReports::CodeReports(Window* owner) : CodeFunc(owner), criteria(owner) {}

void CodeReports::stockReport(int16_t command) {
    std::unique_ptr<zAbstractPrinterDisplay> output = chooseOutput(owner());
    if (!output) return;
    output->startDoc("Stock Report");
    // The result is not looked at, so endDoc follows startDoc even when the data file could not be
    // opened.
    printStockReport(*output, command);
    output->endDoc();
}

void CodeReports::selectiveStockReport(int16_t command) {
    {
        // The dialog lives only in this block: its ranges and sort order are copied into criteria
        // before it is destroyed, and the output choice comes after that.
        CodeCriteriaDlg dialog(owner(), DLG_CODE_CRITERIA);
        if (dialog.result() != IdOk) return;
        criteria.setStockRanges(dialog);
        criteria.sortOrder = dialog.sort;
    }
    std::unique_ptr<zAbstractPrinterDisplay> output = chooseOutput(owner());
    if (!output) return;
    output->startDoc("Stock Report");
    printSelectiveReport(*output, command);
    output->endDoc();
}

void CodeReports::batchStockReport(zAbstractPrinterDisplay* output) {
    // The caller keeps ownership of the output, but the document is started and ended here, so the
    // caller must not do so as well.
    if (!output) return;
    output->startDoc("Stock Report");
    printStockReport(*output, CM_REPORTS_INVENTORY_STOCK_BY_CODE);
    output->endDoc();
}

int16_t CodeReports::printStockHeader(zAbstractPrinterDisplay& output, int16_t page,
                                      int16_t command) {
    return printReportHeader(output, page, command);
}

int16_t CodeReports::printSelectiveHeader(zAbstractPrinterDisplay& output, int16_t page,
                                          int16_t command) {
    return printReportHeader(output, page, command);
}

int16_t CodeReports::printStockReport(zAbstractPrinterDisplay& output, int16_t command) {
    const int handle = openDataFile(FileServices::kRead);
    if (handle <= 0) return -1;
    openIndex();
    KeyEntry at;
    // An empty index is no failure here: the loop is skipped and the report comes out as a heading
    // with zero totals, unlike the selective report, which returns -1.
    int16_t walk = codeIndex()->first(at);
    {
        const std::unique_ptr<ProgressUi> progress =
            recordFileUi().openProgress("Processing Report");
        output.setCompressedFont();
        int16_t page = 1;
        int16_t row = printStockHeader(output, page, command);
        int lines = 0;
        double items = 0;
        double value = 0;
        for (; walk == KeyIndex::kFound; walk = codeIndex()->next(at)) {
            const int16_t cancelled = progress->checkCancel();
            // Lines fill rows 6 to 72, which makes 67 a page. After the 67th line row is 73, so
            // the next pass prints a new header and row goes back to 6.
            if (row >= kPageEndRow) row = printStockHeader(output, ++page, command);
            // The read must come first, since listedOn looks at the record buffer that it fills.
            // An unreadable record is passed over and does not count in the totals.
            if (readRecord(handle, at.offset) == 1 && listedOn(record(), command)) {
                const TStockCode& r = record();
                output.printNextLine(stockReportLine(r, command, precision()).c_str(), 0);
                ++lines;
                items += r.onHand;
                value += r.onHand * r.cost;
                // Keeps the total equal to the sum of the value column: 3 on hand and 2 on RMA at
                // cost 10 add 30 + 20 = 50. The item count above still takes the 3 on hand alone.
                if (command == CM_REPORTS_INVENTORY_STOCK_VALUE) value += r.onRMA * r.cost;
                ++row;
            }
            // Tested at the end of the pass, so the entry in hand is still handled and the totals
            // below match the lines printed up to the cancel.
            if (cancelled == 1) break;
        }
        closeDataFile();
        closeIndex();
        output.printNextLine("", 0);
        output.printNextLine(format("%d Line items", lines).c_str(), 0);
        output.printNextLine(format("Total Number of Items: %-12.2f", items).c_str(), 0);
        output.printNextLine(format("Total Stock Value: %-12.2f", value).c_str(), 0);
        // Ends the last page, because the header routine breaks only before page 2 and later.
        output.newPage();
    }
    return 1;
}

int16_t CodeReports::printSelectiveReport(zAbstractPrinterDisplay& output, int16_t command) {
    const int handle = openDataFile(FileServices::kRead);
    if (handle <= 0) return -1;
    openIndex();
    KeyEntry at;
    int16_t walk = codeIndex()->first(at);
    if (walk != KeyIndex::kFound) {
        closeDataFile();
        closeIndex();
        return -1;
    }
    // The collection holds pointers to copies made in the walk below and puts them in the chosen
    // sort order, which need not be the index order. Nothing can be printed until the walk is
    // over.
    SortedCodeCollection selected(100, 100, criteria.sortOrder, 0);
    const std::unique_ptr<ProgressUi> progress = recordFileUi().openProgress("Processing Report");
    int16_t cancelled = 0;
    for (; walk == KeyIndex::kFound && cancelled != 1; walk = codeIndex()->next(at)) {
        cancelled = progress->checkCancel();
        if (readRecord(handle, at.offset) != 1) continue;
        const TStockCode& r = record();
        // A record must lie in all three ranges to be selected.
        if (criteria.inStockCodeRange(text(fieldText(r.code)).c_str()) &&
            criteria.inCategoryRange(text(fieldText(r.category)).c_str()) &&
            criteria.inSubCategoryRange(text(fieldText(r.subCategory)).c_str())) {
            // Out of memory the code is left off, as a record that cannot be read is.
            if (TStockCode* copy = allocCodeRecord()) {
                *copy = r;
                // The copy is needed because r refers to the shared buffer that the next
                // readRecord overwrites. From here the collection holds it until freeAll.
                selected.insert(copy);
            }
        }
    }
    output.setCompressedFont();
    int16_t page = 1;
    int16_t row = printSelectiveHeader(output, page, command);
    // A cancel during the walk drops the whole selection, since a partly collected sorted list
    // would look complete. The heading page is still printed and the result is still 1.
    if (cancelled != 1) {
        for (uint16_t i = 0; i < selected.count(); ++i) {
            // Polled so the window stays responsive; once printing has begun it runs to the end.
            progress->checkCancel();
            if (row >= kPageEndRow) row = printSelectiveHeader(output, ++page, command);
            output.printNextLine(stockReportLine(**selected.at(i), command, precision()).c_str(),
                                 0);
            ++row;
        }
    }
    closeDataFile();
    closeIndex();
    // Releases the record copies, which must outlive the print loop because the lines are built
    // from them.
    selected.freeAll();
    output.newPage();
    return 1;
}
