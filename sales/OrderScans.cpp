// The usage scan over the orders on file: the codes their items hold.
#include "sales/OrderFunc.h"
#include "sales/SortedScan.h"
#include "storage/FileServices.h"
#include "storage/RecordFileUi.h"
#include "storage/SummaryItems.h"

// Each indexed item takes out its code.
int16_t OrderFunc::scanStockCodes(CDSummaryDCollection& codes) {
    if (openItemFile(FileServices::kRead) <= 0) return -1;
    openIndexes();
    const int16_t result = takeOutItemCodes(
        *itemIndex_, itemFile_, codes,
        [] { return recordFileUi().openProgressWithoutCancel("Scanning Orders"); },
        [&](const KeyEntry& at) { return itemFile_.readEntry(kOrderItemIndex, at); });
    closeIndexes();
    closeItemFile();
    return result;
}
