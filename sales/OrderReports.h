#pragma once

#include <cstdint>

#include "sales/OrderFunc.h"
#include "services/CriteriaFunc.h"

class SummaryCodeCollection;
class zAbstractPrinterDisplay;

// The order reports of the Reports menu: the outstanding orders (177) and the order history in
// its summary (178) and detailed (179) forms. Made for one command; it only reads the files.
class OrderReports : public OrderFunc {
  public:
    explicit OrderReports(Window* owner);

    void outstandingReport();
    void historyReport(int16_t command);

    // Ends the page before when page > 1; the row of the first data row.
    int16_t printHeading(zAbstractPrinterDisplay& output, int16_t page, int16_t command);
    // The report bodies: 1, or -1 when a file cannot be opened.
    int16_t printOutstanding(zAbstractPrinterDisplay& output);
    int16_t printHistory(zAbstractPrinterDisplay& output, SummaryCodeCollection& codes,
                         int16_t command);
    // Adds the current item (stock record in record()) to its code's entry: 1.
    int16_t addToSummary(SummaryCodeCollection& codes);
    int16_t printSummary(zAbstractPrinterDisplay& output, SummaryCodeCollection& codes,
                         int16_t command);

    CriteriaFunc criteria;
};
