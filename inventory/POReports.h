#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "inventory/POFunc.h"
#include "services/CriteriaFunc.h"
#include "storage/Collections.h"
#include "storage/SummaryItems.h"

class zAbstractPrinterDisplay;

// PO Backorder (command 174), Summary PO History (175) and Detailed PO History (176).
class POReports : public POFunc {
  public:
    static constexpr int16_t kBackorder = 174;
    static constexpr int16_t kSummary = 175;
    static constexpr int16_t kDetailed = 176;

    explicit POReports(Window* owner) : POFunc(owner), criteria(owner) {}

    void backorderReport();
    void historyReport(int16_t command);
    void summaryReport() { historyReport(kSummary); }
    void detailedReport() { historyReport(kDetailed); }

    // The heading rows of the page (ending the page before it first); the first free row.
    int16_t printReportHeader(zAbstractPrinterDisplay& output, int16_t page, int16_t command);
    // The report bodies: 1, or -1 when a file cannot be opened.
    int16_t printBackorders(zAbstractPrinterDisplay& output);
    int16_t printHistory(zAbstractPrinterDisplay& output, CDSummaryDCollection& summary,
                         int16_t command);
    int16_t printSummary(zAbstractPrinterDisplay& output, CDSummaryDCollection& summary);

    // The ranges of the history reports, dates as YYYYMMDD; sortOrder 150 or 154.
    CriteriaFunc criteria;

  private:
    // The stock record of the current item into the code buffer (cleared when the code has
    // no entry): whether the item passes the code, category and sub-category ranges.
    bool itemInRanges(int countHandle);
    using SummaryByCode = std::map<std::string, TCodeSummaryItem>;
    void addToSummary(SummaryByCode& sums);
};
