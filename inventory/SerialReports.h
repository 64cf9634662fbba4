#pragma once

#include <cstdint>

#include "inventory/CodeFunc.h"
#include "services/CriteriaFunc.h"

class zAbstractPrinterDisplay;
class Window;

// The serialized stock report (142): units in stock grouped by code, with a value per code.
class SerialReports : public CodeFunc {
  public:
    explicit SerialReports(Window* owner);

    void serializedReport();
    // The whole report, its last page ended. 1, or -1 when SERIAL.DAT or COUNT.DAT cannot be
    // opened.
    int16_t printSerializedReport(zAbstractPrinterDisplay& output);
    // Starts the page and prints its heading; the next free row (7 to 10 with range lines).
    int16_t printSerializedHeader(zAbstractPrinterDisplay& output, int16_t page);

    CriteriaFunc criteria;

  private:
    // Whether the unit in currentUnit is listed; when it is, record() holds its stock record.
    bool unitListed(int codeHandle);
};
