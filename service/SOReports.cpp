/*
 * Builds the service-order reports: outstanding orders, allocated parts, warranty jobs and parts
 * sales. A report with a range asks for its criteria first, then runReport lets the user choose an
 * output and runs the printing between startDoc and endDoc. The printing methods open the three
 * order files, walk a key index for record offsets, read each header with readInfo and fetch its
 * jobs with loadJobs. They share the header, job list and customer held by the SOFunc base, so
 * what one order leaves there is replaced by the next. Sales figures gather in totals, which the
 * summary dialog reads after salesEngine has run without an output.
 */
#include "service/SOReports.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/zApp.h"
#include "sales/InvoiceDialogs.h"
#include "sales/SalesResources.h"
#include "service/ServiceResources.h"
#include "services/ReportText.h"
#include "services/SetOutputDlg.h"
#include "services/zAbstractPrinterDisplay.h"
#include "storage/Collections.h"
#include "storage/FileServices.h"
#include "storage/KeyIndex.h"
#include "storage/RecordFileUi.h"
#include "storage/SummaryItems.h"
#include "storage/TConfig.h"
#include "storage/TCustomer.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"

namespace {

constexpr std::size_t kWrapWidth = 90;
// Each limit is the first row that is no longer printed: a limit of 75 makes 74 the last row used.
constexpr int16_t kListLastRow = 75;
constexpr int16_t kWarrantyLastRow = 55;
constexpr int16_t kSalesLastRow = 77;

// The length is bounded by the field size, because a record text may fill its field without a
// terminator and a plain string conversion would read on into the next field.
std::string text(const char* field, std::size_t size) {
    return std::string(field, strnlen(field, size));
}
// Takes the size from the array type, so it works only on a real array member. A pointer needs the
// overload with an explicit size, as Pages::wrapped uses.
template <std::size_t N>
std::string text(const char (&field)[N]) {
    return text(field, N);
}

std::string dateText(const char* yyyymmdd) {
    char out[11];
    FileServices::formatDate(out, yyyymmdd);
    return out;
}

// Without an application object there are no resources to load from, so the heading is then empty.
std::string heading(int id) {
    return zApp::exists() ? zApp::instance().loadString(id) : std::string();
}

// roundMoney changes its argument in place. Taking the value as a copy allows whole expressions to
// be passed and leaves the caller's figure as it was.
float rounded(float value) {
    FileServices::roundMoney(value);
    return value;
}

// The three service-order files, open for one report; each closes what it opened.
struct OpenFiles {
    SOFunc& so;
    int info = 0, jobs = 0, items = 0;
    OpenFiles(SOFunc& f, int16_t mode) : so(f) {
        // Each file is opened only after the one before it succeeded, and an unopened one keeps
        // its 0. That is why ok() can look at items alone.
        info = so.openInfoFile(mode);
        if (info > 0) jobs = so.openJobFile(mode);
        if (jobs > 0) items = so.openItemFile(mode);
    }
    bool ok() const { return items > 0; }
    // Closes in reverse order and only what was opened, so the early returns after a failed ok()
    // need no clean-up of their own.
    ~OpenFiles() {
        if (items > 0) so.closeItemFile();
        if (jobs > 0) so.closeJobFile();
        if (info > 0) so.closeInfoFile();
    }
};

// A page of a report with its row; a new page prints the header again.
template <class Header>
struct Pages {
    zAbstractPrinterDisplay& output;
    int16_t lastRow;
    Header header;
    int16_t page = 1;
    // Creating a Pages object already prints the first header through this initializer. It uses
    // the members above it, so their order must stay, and the font has to be set on the output
    // before the object is made.
    int16_t row = header(output, page);
    // Before a row: a new page once the row has reached the limit.
    void check() {
        if (row >= lastRow) row = header(output, ++page);
    }
    void print(int16_t column, const std::string& line) {
        check();
        output.printAt(column, row++, line.c_str());
    }
    // The size comes along because the field arrives as a pointer. Every piece goes through
    // print(), so a long text can run over a page end.
    void wrapped(int16_t column, const char* field, std::size_t size) {
        for (const std::string& piece : wrapReportText(text(field, size), kWrapWidth))
            print(column, piece);
    }
};
// Pages is an aggregate, and before C++20 the compiler needs this guide to work out the type of
// the header lambda.
template <class Header>
Pages(zAbstractPrinterDisplay&, int16_t, Header) -> Pages<Header>;

}  // namespace

// Breaks at the last blank at or before the width, and the blank stays at the front of the next
// row. With width 10, "replace the belt" becomes "replace" and " the belt". A stretch without a
// blank is cut at the width. The width must be at least 1, since a cut of 0 would never shorten
// the text.
std::vector<std::string> wrapReportText(std::string_view rest, std::size_t width) {
    std::vector<std::string> rows;
    while (rest.size() > width) {
        std::size_t cut = width;
        for (std::size_t at = width; at >= 1; --at) {
            if (rest[at] == ' ') {
                cut = at;
                break;
            }
        }
        rows.emplace_back(rest.substr(0, cut));
        rest.remove_prefix(cut);
    }
    // An empty text still gives one empty row, so a caller that prints the pieces always moves
    // down by at least one row.
    rows.emplace_back(rest);
    return rows;
}

SOReports::SOReports(Window* owner) : SOFunc(owner), criteria(owner), owner_(owner) {}

namespace {
// No output means the user gets no report and body is not called. The result of the body is not
// looked at, so endDoc follows even when the files could not be opened.
template <class Body>
void runReport(Window* owner, const char* title, Body body) {
    std::unique_ptr<zAbstractPrinterDisplay> output = chooseOutput(owner);
    if (!output) return;
    output->startDoc(title);
    body(*output);
    output->endDoc();
}
}  // namespace

void SOReports::outstandingReport() {
    runReport(owner_, "Outstanding SO Report",
              [this](zAbstractPrinterDisplay& output) { printOutstanding(output); });
}

void SOReports::partsReport() {
    runReport(owner_, "SO Parts Report",
              [this](zAbstractPrinterDisplay& output) { printParts(output); });
}

void SOReports::warrantyJobReport() {
    // Asked before the output is chosen, so an answer other than 1 ends the report before any
    // document is started.
    if (criteria.askDateRange(0) != 1) return;
    runReport(owner_, "Warranty Job Report",
              [this](zAbstractPrinterDisplay& output) { printWarrantyJobs(output); });
}

// The two month-to-date commands ask for a month, and any other command asks for a single date.
int16_t SOReports::askSalesDates(int16_t command) {
    const bool month = command == CM_REPORTS_SERVICE_SUMMARY_MONTH_TO_DATE ||
                       command == CM_REPORTS_SERVICE_MTD_SALES;
    return month ? criteria.askMonth() : criteria.askDate();
}

void SOReports::summarySales(int16_t command) {
    if (askSalesDates(command) != 1) return;
    // With a null output the engine prints nothing and only fills totals. A result other than 1
    // means the files did not open, and then no dialog appears.
    if (salesEngine(nullptr, command) != 1) return;
    // Net is gross less cost: 500.00 gross with a cost of 320.00 shows 180.00.
    const float gross = totals.gross();
    SummarySalesDlg(
        owner_, DLG_SUMMARY_SALES,
        reportText("Gross: %.2f  Quantity: %.2f  Cost: %.2f  Net: %.2f", double(gross),
                   double(totals.quantity), double(totals.cost), double(gross - totals.cost)));
}

void SOReports::detailedSales(int16_t command) {
    if (askSalesDates(command) != 1) return;
    runReport(owner_, "Detailed SO Sales Report",
              [this, command](zAbstractPrinterDisplay& output) { salesEngine(&output, command); });
}

// Used for the open-orders and the parts lists, told apart by the command. The first page skips
// newPage, and the result 7 is the first row under the second rule.
int16_t SOReports::printListHeader(zAbstractPrinterDisplay& output, int16_t page, int16_t command) {
    if (page > 1) output.newPage();
    char today[16];
    FileServices::todayText(today);
    output.printLine(1, text(configRecord->companyName).c_str(), 4);
    output.printLine(2,
                     command == CM_REPORTS_SERVICE_OPEN_SERVICE_ORDERS
                         ? "Outstanding Service Order Report"
                         : "Service Order Parts Allocations",
                     4);
    output.printLine(2, today, 2);
    const std::string rule(132, '-');
    output.printAt(0, 3, reportText("Page: %d", page).c_str());
    output.printAt(0, 4, rule.c_str());
    // The string from heading() is a temporary that lives until printAt returns, so its c_str()
    // may be used inside this call but not kept.
    output.printAt(0, 5,
                   command == CM_REPORTS_SERVICE_OPEN_SERVICE_ORDERS
                       ? heading(STR_HEADING_OPEN_SOS).c_str()
                       : "Stock Code        Description                      Manufacturer       "
                         "              Model        Category     Sub          Allocated");
    output.printAt(0, 6, rule.c_str());
    return 7;
}

int16_t SOReports::printHeader(zAbstractPrinterDisplay& output, int16_t page, int16_t command) {
    if (page > 1) output.newPage();
    const char* b = criteria.dateBegin;
    const char* e = criteria.dateEnd;
    std::string title;
    if (command == CM_REPORTS_SERVICE_WARRANTY_JOBS) {
        // The dates are YYYYMMDD: offset 4 is the month, 6 the day and 0 the year. The precisions
        // in %2.2s and %4.4s stop each part at its length, as the digits run on without
        // separators.
        title = reportText("Warranty Job Report for %2.2s/%2.2s/%4.4s to %2.2s/%2.2s/%4.4s", b + 4,
                           b + 6, b, e + 4, e + 6, e);
    } else if (command == CM_REPORTS_SERVICE_MTD_SALES) {
        title = reportText("MTD SO Sales Report for %2.2s/%4.4s", b + 4, b);
    } else {
        title = reportText("Daily SO Sales Report for %2.2s/%2.2s/%4.4s", b + 4, b + 6, b);
    }
    return printReportHeader(
        output, page, title, criteria, "Service Reps from %s to %s",
        heading(command == CM_REPORTS_SERVICE_WARRANTY_JOBS ? STR_HEADING_WARRANTY_JOBS
                                                            : STR_HEADING_SO_SALES));
}

// Returns -1 when the files do not open and 1 otherwise, also after a cancel or with no
// outstanding order. In that last case not even a header is printed.
int16_t SOReports::printOutstanding(zAbstractPrinterDisplay& output) {
    OpenFiles files(*this, FileServices::kReadWrite);
    if (!files.ok()) return -1;
    openIndexes();
    KeyIndex open("SO_OUT.IDX", KeyIndex::kUniqueKeys);
    KeyEntry entry;
    int16_t found = open.first(entry);
    if (found == KeyIndex::kFound) {
        const auto progress = recordFileUi().openProgress("Processing Report");
        output.setCompressedFont();
        Pages pages{output, kListLastRow, [this](zAbstractPrinterDisplay& o, int16_t p) {
                        return printListHeader(o, p, CM_REPORTS_SERVICE_OPEN_SERVICE_ORDERS);
                    }};
        for (; found == KeyIndex::kFound; found = open.next(entry)) {
            if (progress->checkCancel() == 1) break;
            jobs().freeAll();
            if (readInfo(files.info, entry.offset) != 1) continue;
            // A copy, so the values of this order stay put while the jobs and the customer are
            // read.
            const TSOHeader h = header();
            if (loadJobs(files.jobs, h.soNumber, files.items) != 1) continue;
            std::string last, first;
            // An order whose customer cannot be read is still listed, with both parts of the name
            // empty.
            if (customer().readByNumber(h.customerNumber) == 1) {
                last = text(customer().record().lastName);
                first = text(customer().record().firstName);
            }
            const std::string name = last + ", " + first;
            // The pairs such as 30, 30 give width and precision together, so a text is padded and
            // also cut and the columns keep their places.
            pages.print(
                0, reportText("%-8ld %-40.40s %-*.*s %-*.*s %-*.*s %10.10s %10.10s",
                              long(h.soNumber), name.c_str(), 30, 30, text(h.manufacturer).c_str(),
                              10, 10, text(h.model).c_str(), 18, 18, text(h.serialNumber).c_str(),
                              dateText(h.soDate).c_str(), dateText(h.dateDue).c_str()));
            for (uint16_t j = 0; j < jobs().count(); ++j) {
                const SOJobStructure& job = **jobs().at(j);
                // Job number, state and the first piece of the indications share one row, so the
                // page is checked before the first of them. print() checks again inside wrapped(),
                // but the row has not moved by then, so no page can turn between them. The first
                // piece is also what moves the row on.
                pages.check();
                output.printAt(0, pages.row, reportText("     Job #%d", job.jobNumber + 1).c_str());
                output.printAt(15, pages.row, job.completed ? "Complete" : "Open");
                pages.wrapped(30, job.indications, sizeof job.indications);
            }
            // Leaves a blank row between orders.
            ++pages.row;
        }
        jobs().freeAll();
        output.newPage();
    }
    closeIndexes();
    return 1;
}

// Adds a part line to the entry of its stock code. The descriptive fields are taken from the first
// line that brings in the code, and later lines only add to the quantity: 2 and then 3 of the same
// code make 5.
void SOReports::addPartToCodeList(SummaryCodeCollection& codes, const TLineItem& line) {
    bool added = false;
    TCodeSummaryItem& item = codeItem(codes, line, added);
    if (added) {
        setFieldText(item.description, fieldText(line.description));
        setFieldText(item.manufacturer, fieldText(line.manufacturer));
        setFieldText(item.model, fieldText(line.model));
        setFieldText(item.category, fieldText(line.category));
        setFieldText(item.subCategory, fieldText(line.subCategory));
    }
    item.quantity += line.now;
}

// Works in two passes: the first gathers the quantities of all outstanding orders by stock code,
// the second prints one row per code. The rows cannot be printed during the first pass, because a
// later order may still add to a code.
int16_t SOReports::printParts(zAbstractPrinterDisplay& output) {
    OpenFiles files(*this, FileServices::kReadWrite);
    if (!files.ok()) return -1;
    openIndexes();
    SummaryCodeCollection codes(100, 100, kOrderByCode, 0);
    output.setCompressedFont();
    Pages pages{output, kListLastRow, [this](zAbstractPrinterDisplay& o, int16_t p) {
                    return printListHeader(o, p, CM_REPORTS_SERVICE_PARTS_ALLOCATED);
                }};
    const auto progress = recordFileUi().openProgress("Processing Report");
    bool cancelled = false;
    {
        KeyIndex open("SO_OUT.IDX", KeyIndex::kUniqueKeys);
        KeyEntry entry;
        for (int16_t found = open.first(entry); found == KeyIndex::kFound;
             found = open.next(entry)) {
            if (progress->checkCancel() == 1) {
                cancelled = true;
                break;
            }
            jobs().freeAll();
            if (readInfo(files.info, entry.offset) != 1) continue;
            if (loadJobs(files.jobs, header().soNumber, files.items) != 1) continue;
            for (uint16_t j = 0; j < jobs().count(); ++j) {
                const LIDCollection* parts = (*jobs().at(j))->parts();
                for (uint16_t p = 0; parts && p < parts->count(); ++p)
                    addPartToCodeList(codes, **parts->at(p));
            }
        }
        jobs().freeAll();
    }
    float total = 0;
    // After a cancel in the first pass the quantities cover only some of the orders, so no code
    // row is printed and the total stays 0. A cancel in this loop leaves a total of the rows
    // printed so far.
    for (uint16_t n = 0; n < codes.count() && !cancelled; ++n) {
        if (progress->checkCancel() == 1) break;
        const TCodeSummaryItem& c = **codes.at(n);
        pages.print(
            0,
            reportText("%-15s   %-30.30s   %-30.30s   %-10s   %-10.10s   %-10.10s   %9.2f",
                       text(c.code).c_str(), text(c.description).c_str(),
                       text(c.manufacturer).c_str(), text(c.model).c_str(),
                       text(c.category).c_str(), text(c.subCategory).c_str(), double(c.quantity)));
        total += c.quantity;
    }
    ++pages.row;
    // Goes through print(), so the total moves to a new page when the blank row before it has used
    // up the last one.
    pages.print(0, reportText("%111cTotals:  %12.2f", ' ', double(total)));
    output.newPage();
    closeIndexes();
    return 1;
}

// Walks every order in SOINFO.IDX, keeps the completed ones in the date range and prints their
// warranty jobs with parts, serial units and labour. An order without a warranty job leaves no
// trace on the report.
int16_t SOReports::printWarrantyJobs(zAbstractPrinterDisplay& output) {
    OpenFiles files(*this, FileServices::kReadWrite);
    if (!files.ok()) return -1;
    openIndexes();
    output.setCompressedFont();
    Pages pages{output, kWarrantyLastRow, [this](zAbstractPrinterDisplay& o, int16_t p) {
                    return printHeader(o, p, CM_REPORTS_SERVICE_WARRANTY_JOBS);
                }};
    const auto progress = recordFileUi().openProgress("Processing Report");
    bool cancelled = false;
    {
        KeyIndex all("SOINFO.IDX", KeyIndex::kUniqueKeys);
        KeyEntry entry;
        for (int16_t found = all.first(entry); found == KeyIndex::kFound && !cancelled;
             found = all.next(entry)) {
            if (progress->checkCancel() == 1) break;
            jobs().freeAll();
            if (readInfo(files.info, entry.offset) != 1) continue;
            const TSOHeader h = header();
            // Tested before loadJobs, so the job and item files are read only for orders that can
            // appear.
            if (h.status != 1 || criteria.inDateRange(text(h.completionDate).c_str()) != 1)
                continue;
            if (loadJobs(files.jobs, h.soNumber, files.items) != 1) continue;
            for (uint16_t j = 0; j < jobs().count() && !cancelled; ++j) {
                const SOJobStructure& job = **jobs().at(j);
                if (!job.warranty) continue;
                // The stored job number counts from 0, so job 0 is printed as 1.
                pages.print(
                    0, reportText("SO #: %-8ld  Job #: %-3d  Job Code: %-*.*s  "
                                  "Technician: %-*.*s",
                                  long(h.soNumber), job.jobNumber + 1, 16, 16,
                                  text(job.jobCode).c_str(), 31, 31, text(job.technician).c_str()));
                pages.print(
                    10,
                    reportText("Manufacturer: %-*.*s  Model: %-*.*s Serial Number: "
                               "%-*.*s Purchased: %s",
                               31, 31, text(h.manufacturer).c_str(), 11, 11, text(h.model).c_str(),
                               19, 19, text(h.serialNumber).c_str(), text(h.purchaseDate).c_str()));
                pages.wrapped(10, job.indications, sizeof job.indications);
                pages.wrapped(10, job.workPerformed, sizeof job.workPerformed);
                const LIDCollection* parts = job.parts();
                for (uint16_t p = 0; parts && p < parts->count() && !cancelled; ++p) {
                    // A break leaves only the innermost loop. The flag carries the cancel
                    // outwards, where each enclosing loop tests it.
                    if (progress->checkCancel() == 1) {
                        cancelled = true;
                        break;
                    }
                    const TLineItem& line = **parts->at(p);
                    // The last two columns are the line's price and cost times its quantity: 3 at
                    // a price of 12.50 and a cost of 8.00 show 37.50 and 24.00.
                    pages.print(10,
                                reportText("%-15s %-25s %-25s  %7.2f   %8.2f   %8.2f     "
                                           "%8.2f   %8.2f",
                                           text(line.code).c_str(), text(line.description).c_str(),
                                           text(line.manufacturer).c_str(), double(line.now),
                                           double(line.price), double(line.cost),
                                           double(rounded(line.now * line.price)),
                                           double(rounded(line.now * line.cost))));
                    if (!line.serialized || !line.serials) continue;
                    for (uint16_t u = 0; u < line.serials->count(); ++u) {
                        if (progress->checkCancel() == 1) {
                            cancelled = true;
                            break;
                        }
                        const TSerialStruct& unit = **line.serials->at(u);
                        pages.print(15, reportText("%10cStock Number: %-10ld   Serial #: %s", ' ',
                                                   long(unit.stockNumber),
                                                   text(unit.serialNumber).c_str()));
                    }
                }
                // A job cut short by a cancel gets no labour row.
                if (cancelled) break;
                // The hours belong to the job, but the rate is that of the order, so all jobs of
                // an order use the same one.
                pages.print(52, reportText("Labor                      %7.2f  %8.2f  %9.2f",
                                           double(job.labourHours), double(h.labourRate),
                                           double(job.labourHours * h.labourRate)));
            }
        }
        jobs().freeAll();
    }
    output.newPage();
    closeIndexes();
    return 1;
}

// One engine serves both sales reports: with an output it prints each part line, with null it only
// adds up. Only parts enter the figures, not labour. The result is -1 when the files do not open.
// A cancel still gives 1, with totals for the parts reached so far.
int16_t SOReports::salesEngine(zAbstractPrinterDisplay* output, int16_t command) {
    // Cleared before the files are opened, so a failed run leaves zeros and not the figures of an
    // earlier report.
    totals = SOSalesTotals{};
    OpenFiles files(*this, FileServices::kRead);
    if (!files.ok()) return -1;
    // The customer range counts only when both ends are filled in. Otherwise no customer is read
    // at all.
    const bool byCustomer = criteria.customerBegin[0] != 0 && criteria.customerEnd[0] != 0;
    openIndexes();
    const int16_t precision = int16_t(configRecord->pricePrecision);
    int16_t row = 0;
    int16_t page = 1;
    if (output) {
        output->setCompressedFont();
        row = printHeader(*output, page, command);
    }
    // The page turns after the print, not before it, so the row is always below the limit when a
    // line arrives and the totals after the loop find a row under a header.
    const auto line = [&](const std::string& textLine) {
        if (!output) return;
        output->printAt(0, row++, textLine.c_str());
        if (row >= kSalesLastRow) row = printHeader(*output, ++page, command);
    };
    const auto progress = recordFileUi().openProgress("Processing Report");
    bool cancelled = false;
    {
        KeyIndex all("SOINFO.IDX", KeyIndex::kUniqueKeys);
        KeyEntry entry;
        // Past the sequence placeholders below SO 1: the first key not below it.
        int16_t found = all.locate(numberKey(1), entry);
        // locate reports a miss when there is no SO 1, although the entry then holds the next
        // higher key. Treating that as found lets the loop start from it.
        if (found == KeyIndex::kNotFound) found = KeyIndex::kFound;
        for (; found == KeyIndex::kFound && !cancelled; found = all.next(entry)) {
            if (progress->checkCancel() == 1) break;
            if (readInfo(files.info, entry.offset) != 1) continue;
            const TSOHeader h = header();
            if (h.status != 1 || criteria.inDateRange(text(h.completionDate).c_str()) != 1 ||
                criteria.inSalespersonRange(text(h.serviceRep).c_str()) != 1)
                continue;
            // The order of the tests matters: the customer is read only when a range is set, and
            // its last name is looked at only after the read succeeded. An order whose customer
            // cannot be read is left out.
            if (byCustomer &&
                (customer().readByNumber(h.customerNumber) != 1 ||
                 criteria.inCustomerRange(text(customer().record().lastName).c_str()) != 1))
                continue;
            jobs().freeAll();
            if (loadJobs(files.jobs, h.soNumber, files.items) != 1) continue;
            for (uint16_t j = 0; j < jobs().count() && !cancelled; ++j) {
                const LIDCollection* parts = (*jobs().at(j))->parts();
                for (uint16_t p = 0; parts && p < parts->count() && !cancelled; ++p) {
                    const TLineItem& part = **parts->at(p);
                    const std::string code = text(part.code);
                    // The ranges for stock code, category and subcategory are tested per part, so
                    // one order can be counted in part.
                    if (criteria.inStockCodeRange(code.c_str()) != 1 ||
                        criteria.inCategoryRange(text(part.category).c_str()) != 1 ||
                        criteria.inSubCategoryRange(text(part.subCategory).c_str()) != 1)
                        continue;
                    const bool serialized = part.serialized != 0;
                    totals.quantity += part.now;
                    const float extended = rounded(part.price * part.now);
                    float tax = 0;
                    // Tax needs bit 0 of the line's flags and an order that is not exempt. A part
                    // that fails either test goes to nonTaxable in full, so the two sums together
                    // cover every counted part. The rate is in percent of the extended price: 6 on
                    // 100.00 gives 6.00.
                    if ((part.taxFlags & 1) && !h.taxExempt) {
                        tax = rounded(h.localTaxRate / 100 * extended);
                        totals.taxable += extended;
                        totals.tax += tax;
                        if (serialized) totals.serialTax += tax;
                    } else {
                        totals.nonTaxable += extended;
                    }
                    float gst = 0;
                    // GST has its own flag, bit 1, and its own switch on the order, so a part can
                    // carry it with or without the other tax. Its base is the extended price
                    // without that tax.
                    if ((part.taxFlags & 2) && h.noGst == 0) {
                        gst = rounded(h.gstRate / 100 * extended);
                        totals.gst += gst;
                        if (serialized) totals.serialGst += gst;
                    }
                    float cost;
                    // For a serialized part actualCost is taken as the cost of the whole line and
                    // is not multiplied by the quantity. Other parts use the unit cost times the
                    // quantity.
                    if (serialized) {
                        cost = part.actualCost;
                        totals.serialCost += cost;
                    } else {
                        cost = rounded(part.cost * part.now);
                    }
                    totals.cost += cost;
                    // Tax and GST do not enter the net: 5 at 12.00 with a line cost of 40.00 leave
                    // 20.00.
                    const float net = part.now * part.price - cost;
                    line(reportText("%-15s %-20s  %-20s %7ld   %9.*f   %7.2f  %8.2f  %8.2f",
                                    code.c_str(), text(part.description).c_str(),
                                    text(part.manufacturer).c_str(), long(h.soNumber), precision,
                                    double(part.price), double(part.now), double(tax),
                                    double(gst)) +
                         reportText("   %9.2f   %9.2f", double(cost), double(net)));
                    // The serial figures are a share of the overall ones: a serialized part has
                    // already been added to the general totals above.
                    if (!serialized) continue;
                    totals.serialQuantity += part.now;
                    totals.serialGross += extended;
                    // A serialized line without a serial list still counts in the totals and just
                    // prints no unit rows.
                    for (uint16_t u = 0; part.serials && u < part.serials->count(); ++u) {
                        if (progress->checkCancel() == 1) {
                            cancelled = true;
                            break;
                        }
                        const TSerialStruct& unit = **part.serials->at(u);
                        // The net of a unit sets the line's unit price against that unit's own
                        // cost, so units of one line can differ: at a price of 100.00, costs of
                        // 70.00 and 75.00 give 30.00 and 25.00.
                        const float unitNet = rounded(part.price - unit.cost);
                        line(reportText("%30cStock #: %8ld%12cSerial #: %-10s%33c%8.*f    %8.2f",
                                        ' ', long(unit.stockNumber), ' ',
                                        text(unit.serialNumber).c_str(), ' ', precision,
                                        double(unit.cost), double(unitNet)));
                    }
                }
            }
        }
        jobs().freeAll();
    }
    closeIndexes();
    // The extra row leaves a blank line above the totals. They are printed after a cancel as well.
    if (output) printSalesTotals(*output, row + 1, totals);
    return 1;
}
