// The save of a new invoice: its writes under the append lock, and what is told when it fails.

#include "platform/MessageBox.h"
#include "sales/ARFunc.h"
#include "sales/InvoiceFunc.h"
#include "services/GlobalFunc.h"
#include "storage/FileServices.h"
#include "storage/Journal.h"
#include "storage/RecordFileUi.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"

int16_t InvoiceFunc::saveNewInvoice(int16_t mode) {
    const KeepFilesOpen keep;
    const int headerHandle = openHeaderFile(FileServices::kReadWrite);
    if (headerHandle <= 0) return -1;
    const int itemHandle = openItemFile(FileServices::kReadWrite);
    if (itemHandle <= 0) {
        closeHeaderFile();
        return -1;
    }
    // Before the slot, so that no one waits for it while the user answers at a unit's lock. A
    // unit given up there leaves the invoice unsaved.
    if (lockLineUnits() != 1) {
        closeItemFile();
        closeHeaderFile();
        return -1;
    }
    InvoiceSaveFaults faults;
    std::unique_ptr<journal::Save> save;
    {
        // Held until the stock is posted: two workstations never share a number or a slot.
        // Retry tries again with the invoice as entered.
        RecordLock slot = lockHeader(headerHandle, 0);
        while (!slot && globalFunc->reportLockFailure(owner()) == IdRetry)
            slot = lockHeader(headerHandle, 0);
        if (!slot) {
            releaseUnits();
            closeItemFile();
            closeHeaderFile();
            return -1;
        }
        openIndexes();
        TInvoiceHeader& h = header();
        FileServices::todayKey(h.date);
        h.number = nextNumber();
        while (h.number < 0 && globalFunc->reportLockFailure(owner()) == IdRetry)
            h.number = nextNumber();
        if (h.number >= 0) {
            updateSerialCosts();
            save = std::make_unique<journal::Save>(journal::kNewInvoice,
                                                   plan(mode, slot.offset(), false));
        }
        if (h.number < 0 || postNew(mode, slot.offset(), faults) != 1) {
            save.reset();
            releaseUnits();
            closeIndexes();
            closeItemFile();
            closeHeaderFile();
            return -1;
        }
    }
    closeItemFile();
    closeHeaderFile();

    const ARDocument invoice = accountDocument();
    faults.account = std::make_unique<ARFunc>(owner())->postInvoice(invoice) != 1;
    postShipment();
    save.reset();
    releaseUnits();

    reportFaults(header().number, faults);
    return 1;
}

int16_t InvoiceFunc::postNew(int16_t mode, int32_t at, InvoiceSaveFaults& faults) {
    openIndexes();
    const TInvoiceHeader& h = header();
    // The keys go first, as for any append: a place no record holds yet needs no look along
    // the day's invoices for an entry of its own.
    const bool keyed = addNewHeaderKeys(h.number, dateKey(h.date), at) == 1;
    if (writeHeader(headerFile_.handle(), at) != at) {
        if (keyed) removeHeaderKeys(h.number, dateKey(h.date), at);
        closeIndexes();
        return -1;
    }
    faults.items = writeItems(itemFile_.handle(), mode == kShippedMode ? 1 : 0) != 1;
    faults.stock = postInventory(mode) != 1;
    closeIndexes();
    return 1;
}

void InvoiceFunc::reportNotSaved() {
    MessageBox::show(owner(),
                     returnMode != 0 ? "The return was not saved." : "The invoice was not saved.",
                     "Error", MsgIcon::Exclamation, MsgButtons::Ok);
}

void InvoiceFunc::reportFaults(int32_t number, const InvoiceSaveFaults& faults) {
    const auto report = [&](bool fault, const char* format) {
        if (!fault) return;
        char text[160];
        std::snprintf(text, sizeof text, format, long(number));
        MessageBox::show(owner(), text, "Error", MsgIcon::Exclamation, MsgButtons::Ok);
    };
    report(faults.items, "Invoice %ld was saved, but not all of its lines could be written.");
    report(faults.stock, "Invoice %ld was saved, but its stock could not be posted.");
    report(faults.account,
           "Invoice %ld was saved, but it could not be posted to the customer's "
           "account.");
}
