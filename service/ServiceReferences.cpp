#include "service/ServiceReferences.h"

#include "inventory/UsageReferences.h"
#include "service/SOFunc.h"

void registerServiceAnswers() {
    usage::registerScan(usage::SerialScan::serviceOrderUnits,
                        [](Window* owner, SortedSerialItems& units) {
                            SOFunc so(owner);
                            return so.scanSerials(units);
                        });
    usage::registerScan(usage::CodeScan::serviceOrderLines,
                        [](Window* owner, CDSummaryDCollection& codes) {
                            SOFunc so(owner);
                            return so.scanStockCodes(codes);
                        });
}
