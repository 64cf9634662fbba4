// The usage scan over the orders on file: the codes their items hold.
#include <memory>
#include <string>

#include "sales/OrderFunc.h"
#include "storage/FileServices.h"
#include "storage/RecordFileUi.h"
#include "storage/SummaryItems.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"

// The list is sorted by code; each indexed item takes out at most its own code. The scan runs to
// its end: the purge that asks decides on what is left.
int16_t OrderFunc::scanStockCodes(CDSummaryDCollection& codes) {
    const int handle = openItemFile(FileServices::kRead);
    if (handle <= 0) return -1;
    openIndexes();
    int16_t result = 1;
    KeyEntry at;
    if (itemIndex_->first(at) == KeyIndex::kFound) {
        const std::unique_ptr<ProgressUi> progress =
            recordFileUi().openProgressWithoutCancel("Scanning Orders");
        do {
            progress->checkCancel();
            if (codes.count() == 0) break;
            if (itemFile_.readEntry(kOrderItemIndex, at) != 1) {
                // An item that could not be read may name any code: nothing was checked.
                if (!itemFile_.readFailed()) continue;
                result = -1;
                break;
            }
            const std::string_view code = fieldText(item().stockCode);
            for (uint16_t n = 0; n < codes.count(); ++n) {
                const std::string_view listed = fieldText((**codes.at(n)).code);
                if (listed < code) continue;
                if (listed == code) codes.atFree(n);
                break;
            }
        } while (itemIndex_->next(at) == KeyIndex::kFound);
    }
    closeIndexes();
    closeItemFile();
    return result;
}
