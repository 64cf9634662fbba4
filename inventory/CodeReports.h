#pragma once

#include <cstdint>
#include <string>

#include "inventory/CodeFunc.h"
#include "services/CriteriaFunc.h"

class zAbstractPrinterDisplay;
class Window;

// The stock reports over every code in code order (126, 139, 140, 200 and the batch run's
// stock report) and the selective reports over the codes in the criteria's ranges, sorted as
// the criteria say (138, 141, 143, 230). Every report is on the compressed font.
class CodeReports : public CodeFunc {
  public:
    explicit CodeReports(Window* owner);

    // The menu commands: output choice (and for the selective ones the criteria first).
    void stockReport(int16_t command);
    void selectiveStockReport(int16_t command);
    // The batch run's Stock by Code report on the caller's output; null prints nothing.
    void batchStockReport(zAbstractPrinterDisplay* output);

    // The whole report, its last page ended. 1, or -1 when COUNT.DAT cannot be opened (or,
    // for the selective reports, holds no stock code: then nothing is printed).
    int16_t printStockReport(zAbstractPrinterDisplay& output, int16_t command);
    int16_t printSelectiveReport(zAbstractPrinterDisplay& output, int16_t command);
    // Starts the page and prints its heading; the first row for report lines (6).
    int16_t printStockHeader(zAbstractPrinterDisplay& output, int16_t page, int16_t command);
    int16_t printSelectiveHeader(zAbstractPrinterDisplay& output, int16_t page, int16_t command);

    CriteriaFunc criteria;
};

// The report line of a stock record for a command of either family, at precision decimals.
std::string stockReportLine(const TStockCode& record, int16_t command, int precision);
// (price - cost) / price x 100; 0 for a price of 0 and for every price when the cost is 0.
float priceMargin(float price, float cost);
