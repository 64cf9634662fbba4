#include "service/ServiceReferences.h"

#include <string_view>
#include <utility>

#include "inventory/UsageReferences.h"
#include "service/SOFunc.h"
#include "storage/FileServices.h"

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
    usage::CodeHolderAnswers answers;
    answers.inUse = [](Window* owner, std::string_view code) {
        SOFunc so(owner);
        return so.stockCodeHasSOs(code) == 1 ? usage::kCodeInUse : usage::kCodeUnused;
    };
    // No part line refuses a rename: it can follow whenever its file opens.
    answers.canRename = [](Window* owner, std::string_view) {
        SOFunc so(owner);
        const int handle = so.openItemFile(FileServices::kRead);
        so.closeItemFile();
        return int16_t(handle > 0 ? 1 : -1);
    };
    answers.rename = [](Window* owner, std::string_view from, std::string_view to) {
        SOFunc so(owner);
        return so.renameStockCode(from, to);
    };
    usage::registerCodeHolder(usage::CodeHolder::serviceOrders, std::move(answers));
}
