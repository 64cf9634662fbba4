// The usage scans over the invoices on file: the codes their lines hold, the units they sold.

#include "sales/InvoiceFunc.h"
#include "sales/SortedScan.h"
#include "storage/FileServices.h"
#include "storage/RecordFileUi.h"
#include "storage/SummaryItems.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"

// The list is sorted by code; each item takes out at most its own code. The scans run to their
// end: the purge that asks decides on what is left.
int16_t InvoiceFunc::scanCodes(CDSummaryDCollection& codes) {
    const int handle = openItemFile(FileServices::kRead);
    if (handle <= 0) return -1;
    openIndexes();
    int16_t result = 1;
    KeyEntry at;
    if (itemIndex_->first(at) == KeyIndex::kFound) {
        const std::unique_ptr<ProgressUi> progress =
            recordFileUi().openProgress("Scanning Invoices");
        do {
            progress->checkCancel();
            if (codes.count() == 0) break;
            if (readItem(handle, at.offset) != 1) {
                // An item that could not be read may name any code: nothing was checked.
                if (!itemFile_.readFailed()) continue;
                result = -1;
                break;
            }
            takeOutMatch(codes, fieldText(item().stockCode),
                         [](const TCodeSummaryItem& c) { return fieldText(c.code); });
        } while (itemIndex_->next(at) == KeyIndex::kFound);
    }
    closeIndexes();
    closeItemFile();
    return result;
}

int16_t InvoiceFunc::removeInvoicedEntries(TSerialDCollection& units) {
    openIndexes();
    {
        const std::unique_ptr<ProgressUi> progress =
            recordFileUi().openProgress("Scanning Invoices");
        for (uint16_t n = units.count(); n-- > 0;) {
            progress->checkCancel();
            const int32_t invoice = (**units.at(n)).invoiceNumber;
            KeyEntry found;
            if (invoice != 0 && numberIndex_->find(numberKey(invoice), found) == KeyIndex::kFound)
                units.atFree(n);
        }
    }
    closeIndexes();
    return 1;
}
