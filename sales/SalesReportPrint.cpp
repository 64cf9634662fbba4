// The Sales Report: its commands, the report walk over the invoices, its page header and the
// stock-code elements of its summary.

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "inventory/SerialKeys.h"
#include "platform/zApp.h"
#include "sales/InvoiceDialogs.h"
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
#include "storage/TextField.h"

namespace {

// Rows count from 0, and a new page starts as soon as the next row reaches this value, so row 76
// is the last one a detail line takes. After a header that leaves off at row 6, a page holds 71
// such lines.
constexpr int16_t kLastRow = 77;

using salestext::rounded;
using salestext::text;

}  // namespace

// The daily and month commands use the criteria's own prompts and pass their result on; the other
// commands open the range dialog. Callers go on only when the result is exactly 1.
int16_t SalesReports::askCriteria(int16_t command) {
    switch (command) {
        case CM_REPORTS_SALES_SUMMARY_DAILY:
        case CM_REPORTS_SALES_DAILY_SALES:
            return criteria.askDate();
        case CM_REPORTS_SALES_SUMMARY_MONTH_TO_DATE:
        case CM_REPORTS_SALES_MTD_SALES:
            return criteria.askMonth();
        default:
            break;
    }
    const bool analysis = command == CM_REPORTS_SALES_SALES_ANALYSIS;
    SalesCriteriaDlg dialog(owner(), analysis ? DLG_SALES_ANALYSIS_CRITERIA : DLG_SALES_CRITERIA, 0,
                            analysis ? ID_SORT_PO_NUMBER : ID_SORT_STOCK_CODE);
    // The ranges are copied after OK alone, so Cancel leaves the criteria as they were.
    if (dialog.result() != IdOk) return -1;
    takeSalesRanges(criteria, dialog);
    return 1;
}

void SalesReports::summaryReport(int16_t command) {
    if (askCriteria(command) != 1) return;
    runSalesReport(nullptr, command, nullptr);
}

// The document is started once both the criteria and the output are settled. endDoc follows
// whatever runSalesReport returns, so a started document is also ended when a file cannot be
// opened.
void SalesReports::salesReport(int16_t command) {
    if (askCriteria(command) != 1) return;
    std::unique_ptr<zAbstractPrinterDisplay> output = chooseOutput(owner());
    if (!output) return;
    output->startDoc("Detailed Sales Report");
    runSalesReport(output.get(), command, nullptr);
    output->endDoc();
}

// Nothing is asked here: the walk uses what criteria already holds, and the command passed on
// decides just the page title and column heading.
void SalesReports::batchSalesReport(zAbstractPrinterDisplay* output) {
    if (!output) return;
    output->startDoc("Detailed Sales Report");
    runSalesReport(output, CM_REPORTS_SALES_MTD_SALES, nullptr);
    output->endDoc();
}

void SalesReports::summarySalesReport(int16_t command) {
    if (askCriteria(command) != 1) return;
    std::unique_ptr<zAbstractPrinterDisplay> output = chooseOutput(owner());
    if (!output) return;
    output->startDoc("Summary Sales Report");
    // The collection starts in code order because codeSummaryElement finds and inserts elements by
    // code. The order the user chose is applied later, in printSummaryLines.
    SummaryCodeCollection codes(50, 50, kOrderByCode, 0);
    // The null output keeps detail lines off the page while the elements are gathered. The
    // percentages have to wait for the end of the walk, since they divide by the net of all its
    // items.
    if (runSalesReport(nullptr, command, &codes) == 1) {
        if (command == CM_REPORTS_SALES_SALES_ANALYSIS) computeProfitPercentages(codes);
        printSummaryLines(*output, command, codes);
    }
    output->endDoc();
}

// The data files are opened first, then the indexes. The lambda given to walkInvoices sums and
// prints the items, and everything is closed again before the closing totals are printed or the
// box opens.
int16_t SalesReports::runSalesReport(zAbstractPrinterDisplay* output, int16_t command,
                                     SummaryCodeCollection* codes) {
    // The sums are a member, so without this reset a second run on the same object would add to
    // the first.
    totals = SalesTotals{};
    // The customer test needs both bounds. With either one empty it is off, and the customer file
    // is not opened at all.
    const bool customerTest = criteria.customerBegin[0] != 0 && criteria.customerEnd[0] != 0;
    const int headers = openHeaderFile(FileServices::kRead);
    if (headers <= 0) return -1;
    // Each file is tried only if the one before it opened, and a failure travels down the chain as
    // -1, so the one test of people covers them all. Without a customer test, people simply
    // repeats stock.
    const int itemHandle = openItemFile(FileServices::kRead);
    const int units = itemHandle > 0 ? SerialFunc::openDataFile(FileServices::kRead) : -1;
    const int stock = units > 0 ? CodeFunc::openDataFile(FileServices::kReadWrite) : -1;
    const int people =
        stock > 0 && customerTest ? customers().file().open(FileServices::kRead) : stock;
    // Closes what did open, last file first. If the customer file failed, the stock, unit, item
    // and header files are closed; if the item file failed, just the header file is.
    if (people <= 0) {
        if (stock > 0) CodeFunc::closeDataFile();
        if (units > 0) SerialFunc::closeDataFile();
        if (itemHandle > 0) closeItemFile();
        closeHeaderFile();
        return -1;
    }
    openIndex();
    openInvoiceIndex();
    // The reference points into invoiceIndex_, so it may be used only between openInvoiceIndex and
    // closeInvoiceIndex.
    KeyIndex& serialsByInvoice = *invoiceIndex_.keys;
    const int precision = configRecord->pricePrecision;
    int16_t page = 1;
    int16_t row = 0;
    // Needs an output, which is why the walk's lambda returns before its first print when there is
    // none. The page is broken after a line rather than before the next one, so row is always
    // ready for use on return.
    const auto print = [&](const std::string& line) {
        output->printAt(0, row++, line.c_str());
        if (row >= kLastRow) row = printPageHeader(*output, ++page, command);
    };
    {
        // The block ends the life of the progress display with the walk, before the totals are
        // printed or the box opens.
        const auto progress = recordFileUi().openProgress("Processing Report");
        if (output) {
            output->setCompressedFont();
            row = printPageHeader(*output, page, command);
        }
        // The customer flag is given twice because this report reads the customer for the bounds
        // test alone.
        const WalkFiles files{headers,      itemHandle,   stock,
                              customerTest, customerTest, progress.get()};
        // The result of the walk is not tested: after a Cancel the files are closed as usual and
        // the report ends with the sums of the items seen so far.
        walkInvoices(files, [&] {
            const TInvoiceHeader& h = header();
            const TInvoiceItem& it = item();
            const bool serialized = it.serialized == 1;
            const SalesItemFigures f = salesItemFigures(h, it);
            totals.quantity += it.quantity;
            totals.gst += f.gst;
            if (serialized) totals.serialGst += f.gst;
            if (f.taxable) {
                // An item's extended price goes to either taxable or nonTaxable, and gross()
                // relies on that: 100.00 taxable and 40.00 not taxable give a gross of 140.00.
                totals.taxable += f.extended;
                totals.tax += f.tax;
                if (serialized) totals.serialTax += f.tax;
            } else {
                totals.nonTaxable += f.extended;
            }
            if (serialized) totals.serialCost += f.cost;
            totals.cost += f.cost;
            if (codes) {
                // A summary walk leaves here, so serialQuantity and serialGross stay 0 in it.
                addToSummary(*codes);
                return Next::item;
            }
            // Quantity and gross count for every serialized item, whatever units are on file.
            if (serialized) {
                totals.serialQuantity += it.quantity;
                totals.serialGross += f.extended;
            }
            if (!output) return Next::item;
            const std::string code = text(it.stockCode);
            print(reportText("%-15s %-20s  %-20s %7ld   %9.*f   %7.2f  %8.2f  %8.2f", code.c_str(),
                             text(record().description).c_str(),
                             text(record().manufacturer).c_str(), long(h.number), precision,
                             double(it.unitPrice), double(it.quantity), double(f.tax),
                             double(f.gst)) +
                  reportText("   %9.2f   %9.2f", double(f.cost), double(f.net)));
            if (!serialized) return Next::item;
            // The units of a line are found by stock code and invoice number together. The key is
            // compared at each step because next runs on into the entries of other items.
            const std::string key = serialkeys::codeDocument(code, h.number);
            KeyEntry entry;
            for (int16_t found = serialsByInvoice.locate(key, entry);
                 found == KeyIndex::kFound && entry.key == key;
                 found = serialsByInvoice.next(entry)) {
                if (progress->checkCancel() == 1) {
                    return Next::stop;
                }
                // A unit that cannot be read is missing from the list, but the item's own line and
                // sums are already complete.
                if (SerialFunc::readRecord(units, entry.offset) != 1) continue;
                const TSerialStruct& unit = currentUnit();
                // Uses the unit's own cost, not the item's actualCost: a price of 250.00 and a
                // unit cost of 180.00 give 70.00.
                const float margin = rounded(it.unitPrice - unit.cost);
                print(reportText("%30cStock #: %8ld%12cSerial #: %-10s%33c%8.*f    %8.2f", ' ',
                                 long(unit.stockNumber), ' ', text(unit.serialNumber).c_str(), ' ',
                                 precision, double(unit.cost), double(margin)));
            }
            return Next::item;
        });
    }
    // Kept for computeProfitPercentages, which runs after this method has returned.
    costTotal = totals.cost;
    grossTotal = totals.gross();
    closeInvoiceIndex();
    closeIndex();
    if (customerTest) customers().file().close();
    CodeFunc::closeDataFile();
    SerialFunc::closeDataFile();
    closeItemFile();
    closeHeaderFile();
    if (output) {
        // row is the next free row, so adding 1 leaves an empty line above the totals.
        printSalesTotals(*output, row + 1, totals);
    } else if (!codes) {
        const float gross = totals.gross();
        SummarySalesDlg(
            owner(), DLG_SUMMARY_SALES,
            reportText("Gross: %.2f  Quantity: %.2f  Cost: %.2f  Net: %.2f", double(gross),
                       double(totals.quantity), double(totals.cost), double(gross - totals.cost)));
    }
    return 1;
}

// Fills four rows in sequence, so a start at row 41 ends at row 44. The last column of the first
// two lines is gross less cost.
void printSalesTotals(zAbstractPrinterDisplay& output, int16_t row, const SalesTotals& totals) {
    const float gross = totals.gross();
    output.printAt(
        0, row++,
        reportText("%40cSerialized Totals:%10c%10.2f   %7.2f  %8.2f  %8.2f  "
                   "%10.2f  %10.2f",
                   ' ', ' ', double(totals.serialGross), double(totals.serialQuantity),
                   double(totals.serialTax), double(totals.serialGst), double(totals.serialCost),
                   double(totals.serialGross - totals.serialCost))
            .c_str());
    output.printAt(0, row++,
                   reportText("%51cTotals:%10c%10.2f  %8.2f  %8.2f  %8.2f  %10.2f  %10.2f", ' ',
                              ' ', double(gross), double(totals.quantity), double(totals.tax),
                              double(totals.gst), double(totals.cost), double(gross - totals.cost))
                       .c_str());
    output.printAt(
        0, row++,
        reportText("%38cTotal Taxable Sales:%8c%12.2f", ' ', ' ', double(totals.taxable)).c_str());
    output.printAt(
        0, row,
        reportText("%34cTotal Non-Taxable Sales:%8c%12.2f", ' ', ' ', double(totals.nonTaxable))
            .c_str());
    output.newPage();
}

// The returned row depends on the ranges in use: with none, the page number stands on row 2 and
// the result is 6; with two ranges the result is 8.
int16_t printReportHeader(zAbstractPrinterDisplay& output, int16_t page, const std::string& title,
                          const CriteriaFunc& criteria, const char* personPattern,
                          const std::string& columns) {
    char today[16];
    FileServices::todayText(today);
    output.printLine(0, text(configRecord->companyName).c_str(), 4);
    output.printLine(1, title.c_str(), 4);
    output.printLine(1, today, 2);
    int16_t row = 2;
    // The patterns are used as formats for two strings, so personPattern must hold two %s as well.
    const struct {
        const char* pattern;
        const char* begin;
        const char* end;
    } ranges[] = {
        {"Stock codes from %s to %s", criteria.codeBegin, criteria.codeEnd},
        {"Categories from %s to %s", criteria.categoryBegin, criteria.categoryEnd},
        {"Sub-categories from %s to %s", criteria.subCategoryBegin, criteria.subCategoryEnd},
        {"Customers from %s to %s", criteria.customerBegin, criteria.customerEnd},
        {personPattern, criteria.salespersonBegin, criteria.salespersonEnd},
    };
    for (const auto& r : ranges) {
        // A range is left out when both bounds are empty. A single bound still prints its line,
        // with nothing in the place of the other.
        if (r.begin[0] == 0 && r.end[0] == 0) continue;
        output.printLine(row++, reportText(r.pattern, r.begin, r.end).c_str(), 4);
    }
    const std::string rule(132, '-');
    output.printAt(0, row++, reportText("Page: %d", page).c_str());
    output.printAt(0, row++, rule.c_str());
    output.printAt(0, row++, columns.c_str());
    output.printAt(0, row++, rule.c_str());
    return row;
}

int16_t SalesReports::printPageHeader(zAbstractPrinterDisplay& output, int16_t page,
                                      int16_t command) {
    if (page > 1) output.newPage();
    // Zero-filled copies: an emptied date prints blanks, never what lies past its end.
    char b[12] = {}, e[12] = {};
    // strnlen stops at the size of the field, so a date that fills it without a terminator is not
    // read past its end.
    std::memcpy(b, criteria.dateBegin, strnlen(criteria.dateBegin, sizeof criteria.dateBegin));
    std::memcpy(e, criteria.dateEnd, strnlen(criteria.dateEnd, sizeof criteria.dateEnd));
    std::string title;
    int heading = STR_HEADING_SALES_DETAIL;
    // The patterns cut the parts out of YYYYMMDD: with 20240315, b + 4 gives 03, b + 6 gives 15
    // and b gives 2024. The precision in %2.2s is needed because each pointer runs on to the end
    // of the date.
    switch (command) {
        case CM_REPORTS_SALES_MTD_SALES:
            title = reportText("MTD Sales Report for %2.2s/%4.4s", b + 4, b);
            break;
        case CM_REPORTS_SALES_CUSTOM_SUMMARY:
            title = reportText(
                "Custom Summary Sales Report for %2.2s/%2.2s/%4.4s to "
                "%2.2s/%2.2s/%4.4s",
                b + 4, b + 6, b, e + 4, e + 6, e);
            heading = STR_HEADING_SALES_SUMMARY;
            break;
        case CM_REPORTS_SALES_CUSTOM_SALES:
            title = reportText("Custom Sales Report for %2.2s/%2.2s/%4.4s", b + 4, b + 6, b);
            break;
        case CM_REPORTS_SALES_SALES_ANALYSIS:
            title = reportText("Sales Analysis Report for %2.2s/%2.2s/%4.4s to %2.2s/%2.2s/%4.4s",
                               b + 4, b + 6, b, e + 4, e + 6, e);
            heading = STR_HEADING_SALES_ANALYSIS;
            break;
        default:
            title = reportText("Daily Sales Report for %2.2s/%2.2s/%4.4s", b + 4, b + 6, b);
            break;
    }
    // Without an application object no heading can be loaded; the column row is then empty but
    // still takes its place in the row count.
    const std::string columns = zApp::exists() ? zApp::instance().loadString(heading) : "";
    return printReportHeader(output, page, title, criteria, "Salespersons from %s to %s", columns);
}

// key is both the probe for the search and the element to insert. When the code is already
// present, key gives the probe back on return and the existing element is the answer.
TCodeSummaryItem* codeSummaryElement(SummaryCodeCollection& codes, std::string_view code,
                                     const TStockCode& record) {
    auto key = takeCodeSummaryItem();
    if (!key) return nullptr;
    setFieldText(key->code, code);
    bool equal = false;
    // The search yields the place where the code is or belongs, so the same index serves the
    // insertion and the final return. This holds only while the collection is in code order.
    const uint16_t at = codes.search(key.get(), equal);
    if (!equal) {
        setFieldText(key->manufacturer, fieldText(record.manufacturer));
        setFieldText(key->description, fieldText(record.description));
        setFieldText(key->model, fieldText(record.model));
        setFieldText(key->category, fieldText(record.category));
        setFieldText(key->subCategory, fieldText(record.subCategory));
        if (codes.atInsert(key.get(), at) < 0) return nullptr;
        // Ownership passes to the collection after the insertion has succeeded. Released earlier,
        // the element would be lost on failure; not released, it would be given back while the
        // collection still points to it.
        key.release();
    }
    return *codes.at(at);
}

// amount1 gathers sales and amount2 cost. A serialized item's actualCost stands for the whole
// line, while cost is per unit: 4 units at 2.50 add 10.00. Without an element the item is missing
// from the summary lines, though the totals already include it.
void SalesReports::addToSummary(SummaryCodeCollection& codes) {
    const TInvoiceItem& it = item();
    TCodeSummaryItem* element = codeSummaryElement(codes, fieldText(it.stockCode), record());
    if (!element) return;
    element->quantity += it.quantity;
    element->amount1 += it.unitPrice * it.quantity;
    element->amount2 += it.serialized == 1 ? it.actualCost : it.cost * it.quantity;
}

// Needs the grossTotal and costTotal of a finished walk. A code with sales of 150 and cost of 90,
// in a walk whose net is 240, gets 60 / 240 * 100 = 25.
void SalesReports::computeProfitPercentages(SummaryCodeCollection& codes) {
    const float net = grossTotal - costTotal;
    for (uint16_t i = 0; i < codes.count(); ++i) {
        TCodeSummaryItem& element = **codes.at(i);
        // A walk without net has no shares to give.
        element.percentage = net == 0 ? 0 : (element.amount1 - element.amount2) / net * 100;
        // The cast drops the fraction: 2.75 becomes 2.
        element.wholeNumber = int32_t(element.quantity);
    }
}

void SalesReports::printSummaryLines(zAbstractPrinterDisplay& output, int16_t command,
                                     SummaryCodeCollection& codes) {
    // Reordering has to wait until here, when no more elements are looked up by code.
    if (criteria.sortOrder != kOrderByCode) codes.setOrder(criteria.sortOrder);
    const auto progress = recordFileUi().openProgress("Processing Report");
    output.setCompressedFont();
    int16_t page = 1;
    int16_t row = printPageHeader(output, page, command);
    float quantity = 0;
    for (uint16_t i = 0; i < codes.count(); ++i) {
        if (progress->checkCancel() == 1) break;
        const TCodeSummaryItem& c = **codes.at(i);
        // Added after the cancel check, so the total matches the lines printed even when the
        // report is cut short.
        quantity += c.quantity;
        const std::string line =
            command == CM_REPORTS_SALES_SALES_ANALYSIS
                ? reportText("%-15s %-28.28s %-28.28s %-10s %9.2f %9.2f %9.2f  %8.2f  %6.2f",
                             text(c.code).c_str(), text(c.description).c_str(),
                             text(c.manufacturer).c_str(), text(c.model).c_str(), double(c.amount1),
                             double(c.amount2), double(c.amount1 - c.amount2), double(c.quantity),
                             double(c.percentage))
                : reportText("%-15s   %-30.30s   %-30.30s   %-10s   %-10.10s   %-10.10s   %9.2f",
                             text(c.code).c_str(), text(c.description).c_str(),
                             text(c.manufacturer).c_str(), text(c.model).c_str(),
                             text(c.category).c_str(), text(c.subCategory).c_str(),
                             double(c.quantity));
        output.printAt(0, row++, line.c_str());
        if (row >= kLastRow) row = printPageHeader(output, ++page, command);
    }
    if (command != CM_REPORTS_SALES_SALES_ANALYSIS) {
        ++row;
        output.printAt(0, row, reportText("%111cTotals:  %12.2f", ' ', double(quantity)).c_str());
    }
    output.newPage();
}
