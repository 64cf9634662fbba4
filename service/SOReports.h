#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sales/SalesReports.h"
#include "service/SOFunc.h"
#include "services/CriteriaFunc.h"

class SummaryCodeCollection;
class zAbstractPrinterDisplay;

// What the sales walk adds up over the parts of the completed SOs in the date range.
using SOSalesTotals = SalesTotals;

// The service-order reports of the Reports menu: open SOs (198), parts allocated (199),
// warranty jobs (207) and the sales of a day or month (208 to 211). They only read the files.
class SOReports : public SOFunc {
  public:
    explicit SOReports(Window* owner);

    void outstandingReport();
    void partsReport();
    void warrantyJobReport();
    void summarySales(int16_t command);
    void detailedSales(int16_t command);

    // The report bodies: 1, or -1 when a file could not be opened.
    int16_t printOutstanding(zAbstractPrinterDisplay& output);
    int16_t printParts(zAbstractPrinterDisplay& output);
    int16_t printWarrantyJobs(zAbstractPrinterDisplay& output);
    // With an output the detailed report of the command, without one the totals only.
    int16_t salesEngine(zAbstractPrinterDisplay* output, int16_t command);

    // Page headers (ending the page before when page > 1): the first data row.
    int16_t printListHeader(zAbstractPrinterDisplay& output, int16_t page, int16_t command);
    int16_t printHeader(zAbstractPrinterDisplay& output, int16_t page, int16_t command);
    void addPartToCodeList(SummaryCodeCollection& codes, const TLineItem& line);

    CriteriaFunc criteria;
    SOSalesTotals totals;

  private:
    // The day (208, 210) or the month (209, 211) of a sales command: 1, or -1 on Cancel.
    int16_t askSalesDates(int16_t command);

    Window* owner_;
};

// Wraps text into rows of at most width characters: a row ends before the last blank at
// position 1 to width of the rest (the blank starts the next row), else after width
// characters. An empty text is one empty row.
std::vector<std::string> wrapReportText(std::string_view text, std::size_t width);
