// What happens to a saved invoice: Reprint, Returns, Edit Invoice and Void Invoice.
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "platform/MessageBox.h"
#include "sales/ARFunc.h"
#include "sales/ARLedger.h"
#include "sales/InvoiceFunc.h"
#include "services/GlobalFunc.h"
#include "storage/FileServices.h"
#include "storage/Journal.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"

namespace {

bool accountMayChange(Window* owner, int32_t number) {
    if (std::make_unique<ARFunc>(owner)->transactionState(arledger::kInvoice, number) == 1)
        return true;
    globalFunc->reportCannotModify(owner);
    return false;
}

}  // namespace

int16_t InvoiceFunc::confirmDocument(int32_t number, const char* date, const char* name) {
    char shown[11];
    FileServices::formatDate(shown, date);
    char text[160];
    std::snprintf(text, sizeof text, "Invoice/Order: %ld\nDate: %s\nName: %s", long(number), shown,
                  name);
    return MessageBox::show(owner(), text, "Confirmation", MsgIcon::Question,
                            MsgButtons::OkCancel) == IdOk
               ? 1
               : -1;
}

int16_t InvoiceFunc::confirmStoredInvoice() {
    const TInvoiceHeader& h = header();
    const std::string date(fieldText(h.date));
    const std::string name(fieldText(customers().record().lastName));
    return confirmDocument(h.number, date.c_str(), name.c_str());
}

void InvoiceFunc::voidLine(TLineItem& line) {
    line.now = 0;
    line.removed = 1;
    line.actualCost = 0;
    if (!line.serials) return;
    for (uint16_t u = 0; u < line.serials->count(); ++u) (**line.serials->at(u)).deleted = 1;
}

int16_t InvoiceFunc::voidLines() {
    for (uint16_t n = 0; n < lines().count(); ++n) voidLine(**lines().at(n));
    return 1;
}

int16_t InvoiceFunc::readStoredHeader(int32_t at, int32_t number) {
    if (openHeaderFile(FileServices::kRead) <= 0) return -1;
    const bool read = readHeader(headerFile_.handle(), at) == 1 && header().number == number;
    closeHeaderFile();
    return read ? 1 : -1;
}

int16_t InvoiceFunc::readCustomerOfHeader() {
    if (customers().file().open(FileServices::kRead) <= 0) return -1;
    customers().file().close();
    // A customer no longer on file leaves an empty record: its name shows empty.
    customers().readByNumber(header().customerNumber);
    return 1;
}

void InvoiceFunc::reprintInvoice(int16_t type) {
    int32_t number = 0;
    const int32_t at = askForStoredInvoice(kSelectPrompt, number);
    if (at <= 0 || readStoredHeader(at, number) != 1) return;
    const int itemHandle = openItemFile(FileServices::kRead);
    if (itemHandle <= 0) return;
    const int16_t loaded = readItems(itemHandle, number);
    closeItemFile();
    if (loaded != 1) return;
    customers().readByNumber(header().customerNumber);
    const TInvoiceHeader& h = header();
    computeTotals(h.taxExempt, h.taxRate, h.noGst, h.gstRate, h.taxOnGst, 0, &lines());
    printToChosenOutput(type);
}

void InvoiceFunc::processReturn() {
    returnMode = 1;
    int32_t number = 0;
    const int32_t at = askForStoredInvoice(kSelectPrompt, number);
    if (at <= 0) return;
    originalInvoice = number;
    if (readStoredHeader(at, number) != 1 || readCustomerOfHeader() != 1 ||
        confirmStoredInvoice() != 1)
        return;

    // The return starts from its original invoice's header, owing nothing yet, and is saved as a
    // new invoice of its own: nothing of that invoice's state goes with it.
    TInvoiceHeader& h = header();
    h.cash = h.check = h.charge = h.account = 0;
    h.depositApplied = h.creditTotal = h.shipping = 0;
    h.beingEdited = h.purged = 0;
    h.paid = h.writeoffTotal = 0;
    // A void of the original invoice looks for its returns by this.
    h.returnOf = number;

    if (enterLinesAndPayment() != 1) return;
    h.balance = owingBalance();
    if (saveNewInvoice(kInvoiceMode) != 1) {
        reportNotSaved();
        return;
    }
    printOnPrinter();
}

int32_t InvoiceFunc::beginChange(int16_t mode, int32_t& number,
                                 const std::function<bool()>& refused) {
    const int32_t at = askForStoredInvoice(mode, number);
    if (at <= 0 || readStoredHeader(at, number) != 1 || !accountMayChange(owner(), number))
        return -1;
    if (refused && refused()) return -1;
    // Marks the invoice, after asking when another workstation has it. From here every way
    // out clears the mark.
    if (headerFile_.beginEdit(at) != 1) return -1;
    const int itemHandle = openItemFile(FileServices::kReadWrite);
    if (itemHandle <= 0 || readItems(itemHandle, number) != 1 || readCustomerOfHeader() != 1 ||
        confirmStoredInvoice() != 1) {
        abandonChange(at);
        return -1;
    }
    return at;
}

void InvoiceFunc::abandonChange(int32_t at) {
    closeItemFile();
    headerFile_.cancelEdit(at);
}

void InvoiceFunc::editInvoice() {
    int32_t number = 0;
    const int32_t at = beginChange(kSelectPrompt, number);
    if (at <= 0) return;
    if (enterInvoiceInfo() != 1 || enterLinesAndPayment() != 1) {
        abandonChange(at);
        return;
    }
    TInvoiceHeader& h = header();
    // An invoice made by shipping an order was saved net of the deposit the order took.
    h.balance = owingBalance(h.depositApplied);

    // A stored line deleted in the dialog is given back as a void gives back its lines: its
    // stock returns, its units are freed and its item keeps quantity 0.
    for (uint16_t n = 0; n < lines().count(); ++n) {
        TLineItem& line = **lines().at(n);
        if (line.removed != 0 && line.itemOffset != 0) voidLine(line);
    }
    updateSerialCosts();
    finishChange(at, false);

    if (MessageBox::show(owner(), "Reprint Invoice?", "Confirmation", MsgIcon::Question,
                         MsgButtons::YesNo) == IdYes)
        printToChosenOutput(kPrintInvoice);
}

// A void gives back every unit the invoice sold. Units a return already gave back would count
// twice, and the return's credit would stand against a sale that no longer exists: the return
// is voided first, which takes back what it gave, and then the invoice.
bool InvoiceFunc::refuseVoidAfterReturn() {
    const TInvoiceHeader& h = header();
    const int32_t returned = liveReturnOf(h.number, dateKey(h.date));
    if (returned == 0) return false;
    // A file that could not be opened has told the user so already.
    if (returned < 0) return true;
    char text[160];
    std::snprintf(text, sizeof text,
                  "Invoice %ld cannot be voided: return %ld was made against it. Void the "
                  "return first.",
                  long(h.number), long(returned));
    MessageBox::show(owner(), text, "Message", MsgIcon::Information, MsgButtons::Ok);
    return true;
}

int32_t InvoiceFunc::liveReturnOf(int32_t number, const std::string& date) {
    RecordFile<TInvoiceHeader> headers(kInvoiceFile);
    RecordFile<TInvoiceItem> items(kInvoiceItemFile);
    if (headers.open(FileServices::kRead) <= 0) return -1;
    if (items.open(FileServices::kRead) <= 0) return -1;
    KeyIndex dates(kInvoiceIndexes[1]);
    KeyIndex itemKeys(kInvoiceItemIndex);
    // Returns are dated on or after the day of the invoice they return.
    KeyEntry at;
    for (int16_t found = dates.locate(date, at);
         found == KeyIndex::kFound || found == KeyIndex::kNotFound; found = dates.next(at)) {
        if (headers.readEntry(kInvoiceIndexes[1], at) != 1 || headers.record().returnOf != number)
            continue;
        // A return voided since gives nothing back any more: its lines are all 0.
        const int32_t returnNumber = headers.record().number;
        const std::string key = numberKey(returnNumber);
        KeyEntry line;
        for (int16_t rc = itemKeys.locate(key, line); rc == KeyIndex::kFound && line.key == key;
             rc = itemKeys.next(line)) {
            if (items.readEntry(kInvoiceItemIndex, line) == 1 && items.record().quantity != 0)
                return returnNumber;
        }
    }
    return 0;
}

void InvoiceFunc::voidInvoice() {
    int32_t number = 0;
    // Held as an edit is, so that no edit elsewhere writes the voided invoice back.
    const int32_t at = beginChange(kVoidPrompt, number, [this] { return refuseVoidAfterReturn(); });
    if (at <= 0) return;
    // The header is stored as it is posted, owing nothing, so that a verification and a
    // recalculation later find 0 for it too.
    TInvoiceHeader& h = header();
    h.subtotal = h.tax = h.gst = 0;
    h.cash = h.check = h.charge = h.account = h.balance = 0;
    h.shipping = h.depositApplied = 0;
    setFieldFull(h.terms, "");
    if (globalFunc->confirmVoid(owner(), "Invoice") != 1) {
        abandonChange(at);
        return;
    }

    voidLines();
    finishChange(at, true);
}

void InvoiceFunc::finishChange(int32_t at, bool voiding) {
    if (lockLineUnits() != 1) {
        abandonChange(at);
        reportNotSaved();
        return;
    }
    InvoiceSaveFaults faults;
    {
        const journal::Save save(journal::kChangedInvoice, plan(kInvoiceMode, at, voiding));
        faults = postChange(at, voiding);
    }
    releaseUnits();
    closeItemFile();
    reportFaults(header().number, faults);
}

InvoiceSaveFaults InvoiceFunc::postChange(int32_t at, bool voiding) {
    const TInvoiceHeader changed = header();
    InvoiceSaveFaults faults;
    openIndexes();
    faults.items = writeItems(itemFile_.handle(), 0) != 1;
    if (voiding) removeHeaderKeys(changed.number, dateKey(changed.date), at);
    closeIndexes();
    faults.account = std::make_unique<ARFunc>(owner())->updateInvoice(accountDocument()) != 1;
    headerFile_.saveEdit(at, [&changed](TInvoiceHeader& stored) {
        stored = changed;
        return true;
    });
    faults.stock = postInventory(kInvoiceMode) != 1;
    return faults;
}
