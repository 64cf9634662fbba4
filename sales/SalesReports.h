#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "sales/InvoiceFunc.h"
#include "services/CriteriaFunc.h"
#include "storage/FileServices.h"
#include "storage/TextField.h"

class ProgressUi;
class SummaryCodeCollection;
struct TCodeSummaryItem;
class SummaryCustCollection;
class zAbstractPrinterDisplay;

// What one invoice item adds to the sales figures, in 4-byte floats: the extended price E
// (p x q to cents), GST on E, tax on E (or E + GST when the invoice taxes GST), the cost (a
// serialized item's actual cost, else c x q to cents) and the net (p x q - cost unrounded for
// a serialized item, else E - cost).
struct SalesItemFigures {
    float extended = 0;
    float gst = 0;
    float tax = 0;
    float cost = 0;
    float net = 0;
    bool taxable = false;
};
SalesItemFigures salesItemFigures(const TInvoiceHeader& header, const TInvoiceItem& item);

// What the sales walk and the printed report read alike: money rounded to cents, a text field
// as a string.
namespace salestext {
inline float rounded(float value) {
    FileServices::roundMoney(value);
    return value;
}
template <std::size_t N>
std::string text(const char (&field)[N]) {
    return std::string(fieldText(field));
}
}  // namespace salestext

// The customer test of the sales walk: the last name, case ignored, is not below the beginning
// bound over that bound's length and not above the ending bound over its length.
bool lastNameInBounds(std::string_view lastName, std::string_view begin, std::string_view end);

// The criteria a sales criteria dialog collected: the ranges as typed, the dates as YYYYMMDD
// and the sort chosen.
template <class Dialog>
void takeSalesRanges(CriteriaFunc& criteria, const Dialog& dialog) {
    criteria.setStockRanges(dialog);
    CriteriaFunc::setBound(criteria.customerBegin, dialog.customerBegin);
    CriteriaFunc::setBound(criteria.customerEnd, dialog.customerEnd);
    CriteriaFunc::setBound(criteria.salespersonBegin, dialog.salespersonBegin);
    CriteriaFunc::setBound(criteria.salespersonEnd, dialog.salespersonEnd);
    FileServices::dateToKeyCopy(criteria.dateBegin, dialog.dateBegin.c_str());
    FileServices::dateToKeyCopy(criteria.dateEnd, dialog.dateEnd.c_str());
    criteria.sortOrder = dialog.sort;
}

// The sums of one sales walk.
struct SalesTotals {
    float quantity = 0;
    float taxable = 0;
    float nonTaxable = 0;
    float tax = 0;
    float gst = 0;
    float cost = 0;
    float serialQuantity = 0;
    float serialGross = 0;
    float serialTax = 0;
    float serialGst = 0;
    float serialCost = 0;
    float gross() const { return taxable + nonTaxable; }
};

// The closing lines of a detailed sales report, from the row after an empty one; the page is
// ended.
void printSalesTotals(zAbstractPrinterDisplay& output, int16_t row, const SalesTotals& totals);

// The header of a sales report page: the company and the title centred on rows 0 and 1 with
// today on the right, a centred row for each range with a bound (personPattern names the
// salesperson range), the page number, a rule, the column heading and a rule. The next row.
int16_t printReportHeader(zAbstractPrinterDisplay& output, int16_t page, const std::string& title,
                          const CriteriaFunc& criteria, const char* personPattern,
                          const std::string& columns);

// The element of the code, made from its stock record and inserted in order when the
// collection has none; nullptr when none can be had.
TCodeSummaryItem* codeSummaryElement(SummaryCodeCollection& codes, std::string_view code,
                                     const TStockCode& record);

// The sales reports of the Reports menu (145 to 149, 206, 227), the month-to-date report of
// the batch run and the customer sales extract of the customer reports. Made for one command;
// it only reads the files.
class SalesReports : public InvoiceFunc {
  public:
    explicit SalesReports(Window* owner);

    void summaryReport(int16_t command);
    void salesReport(int16_t command);
    void summarySalesReport(int16_t command);
    // The month-to-date detailed report on the batch's output, with the month criteria the
    // batch set; nothing without an output.
    void batchSalesReport(zAbstractPrinterDisplay* output);

    // The extract criteria: 1 after OK, -1 after Cancel.
    int16_t extractCriteria();
    // One element per customer who bought within the criteria, in the criteria's order (name
    // or zip; equal keys by customer number). 1, or -1 when a file cannot be opened or the
    // collection cannot hold every customer.
    int16_t customerSalesExtract(SummaryCustCollection& customers);

    // The walk: with an output the detailed report, with a collection the stock-code elements,
    // with neither the summary box. 1, or -1 when a file cannot be opened.
    int16_t runSalesReport(zAbstractPrinterDisplay* output, int16_t command,
                           SummaryCodeCollection* codes);
    // Ends the page before when page > 1; the row after the header.
    int16_t printPageHeader(zAbstractPrinterDisplay& output, int16_t page, int16_t command);
    // Adds the current item (stock record in record()) to its code's element.
    void addToSummary(SummaryCodeCollection& codes);
    void printSummaryLines(zAbstractPrinterDisplay& output, int16_t command,
                           SummaryCodeCollection& codes);
    void computeProfitPercentages(SummaryCodeCollection& codes);

    CriteriaFunc criteria;
    float costTotal = 0;
    float grossTotal = 0;
    SalesTotals totals;

  private:
    // The criteria dialog of the command: 1, or -1 on Cancel.
    int16_t askCriteria(int16_t command);

    struct WalkFiles {
        int headers = -1, items = -1, codes = -1;
        bool readCustomer = false;  // CUST.DAT is open: each invoice's customer is read
        bool customerTest = false;
        ProgressUi* progress = nullptr;
    };
    // The invoices of the date range that pass the salesperson and customer tests and their
    // items that pass the stock ranges, the item in item() and its stock record in record().
    // onItem answers what comes next. false after a confirmed Cancel.
    enum class Next { item, invoice, stop };
    bool walkInvoices(const WalkFiles& files, const std::function<Next()>& onItem);
};
