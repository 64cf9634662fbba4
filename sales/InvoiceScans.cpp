// The usage scans over the invoices on file: the codes their lines hold, the units they sold.

#include "sales/InvoiceFunc.h"
#include "sales/SortedScan.h"
#include "storage/FileServices.h"
#include "storage/RecordFileUi.h"
#include "storage/SummaryItems.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"

// Lends the open item index and file to takeOutItemCodes, with a callback that reads the item at
// an entry's offset. Returns -1, codes untouched, when the item file cannot be opened.
int16_t InvoiceFunc::scanCodes(CDSummaryDCollection& codes) {
    const int handle = openItemFile(FileServices::kRead);
    if (handle <= 0) return -1;
    openIndexes();
    const int16_t result = takeOutItemCodes(
        *itemIndex_, itemFile_, codes,
        [] { return recordFileUi().openProgress("Scanning Invoices"); },
        [&](const KeyEntry& at) { return readItem(handle, at.offset); });
    closeIndexes();
    closeItemFile();
    return result;
}

int16_t InvoiceFunc::removeInvoicedEntries(TSerialDCollection& units) {
    openIndexes();
    {
        const std::unique_ptr<ProgressUi> progress =
            recordFileUi().openProgress("Scanning Invoices");
        // Runs from the last unit down, so that taking one out shifts only units already looked
        // at: with three units n is 2, 1, 0.
        for (uint16_t n = units.count(); n-- > 0;) {
            progress->checkCancel();
            const int32_t invoice = (**units.at(n)).invoiceNumber;
            KeyEntry found;
            // An invoice number of 0 is not looked up, and its unit stays in the list.
            if (invoice != 0 && numberIndex_->find(numberKey(invoice), found) == KeyIndex::kFound)
                units.atFree(n);
        }
    }
    closeIndexes();
    return 1;
}
