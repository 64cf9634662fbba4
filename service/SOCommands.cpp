// New SO, Edit SO, Complete SO and Reprint, and the ways an SO is chosen.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "sales/ARFunc.h"
#include "sales/SalesResources.h"
#include "service/SODialogs.h"
#include "service/SOFunc.h"
#include "services/CriteriaFunc.h"
#include "services/GlobalFunc.h"
#include "services/SetOutputDlg.h"
#include "services/zAbstractPrinterDisplay.h"
#include "storage/FileServices.h"
#include "storage/Journal.h"
#include "storage/TConfig.h"
#include "storage/TextField.h"

namespace {

// The SO number leads the line because searchSOs and selectOutstandingSO read it back from the
// chosen line with strtol. The widths add up to 50 characters for numbers of up to eight digits,
// within the 64 of the buffer. Longer names are cut at 30, so the date column stays in line.
std::string selectionLine(const TSOHeader& h, const TCustomer& c) {
    char date[11];
    FileServices::formatDate(date, dateKey(h.soDate).c_str());
    char line[64];
    std::snprintf(line, sizeof line, "%-8ld %-30.30s %10.10s", long(h.soNumber),
                  std::string(fieldText(c.lastName)).c_str(), date);
    return line;
}

float cents(float value) {
    FileServices::roundMoney(value);
    return value == 0.0f ? 0.0f : value;  // no -0.00 stored or offered as change
}

// What a completed SO owes: its total less what was paid on it. The amount put on account stays
// on the account, and the deposit has a transaction of its own.
float completedBalance(const TSOHeader& h) {
    // With subtotal 100.00, tax 8.00 and 120.00 paid in cash this gives -12.00. A negative result
    // therefore means overpayment, which completeSO offers as change.
    return cents(h.tax + h.gst + h.shipping + h.subtotal - h.cashTendered - h.checkTendered -
                 h.cardTendered);
}

// The deposit taken on a new SO: the money came in today on this SO, so it is dated, numbered
// and carries only tenders.
ARDocument depositDocument(const TSOHeader& h, const TSOHeader& deposit) {
    ARDocument document;
    document.customerNumber = h.customerNumber;
    document.date = fieldText(h.soDate);
    document.number = h.soNumber;
    document.cash = deposit.cashTendered;
    document.check = deposit.checkTendered;
    document.charge = deposit.cardTendered;
    // The deposit counts in the customer's favour, so a prepaid amount of 50.00 becomes a balance
    // of -50.00.
    document.balance = -h.prepaid;
    return document;
}

// The completed SO's account transaction, dated on its completion.
ARDocument completionDocument(const TSOHeader& h) {
    ARDocument document;
    document.customerNumber = h.customerNumber;
    // post uses this same document to add the transaction at completion and to update it after a
    // later edit. Both carry the completion date and the SO number, so an edit does not move the
    // transaction to the day of the edit.
    document.date = fieldText(h.completionDate);
    document.number = h.soNumber;
    document.terms = fieldText(h.terms);
    document.subtotal = h.subtotal;
    document.tax = h.tax;
    document.gst = h.gst;
    document.cash = h.cashTendered;
    document.check = h.checkTendered;
    document.charge = h.cardTendered;
    document.balance = h.balance;
    return document;
}

}  // namespace

// Returns -1 for Cancel, 0 for an entry that gives no positive number, and otherwise the number.
// "1234" gives 1234, while "?" and "-5" both give 0. The trimmed text goes back through the
// pointer, when there is one, so that askExistingSO can tell "?" from a mistyped number.
int32_t SOFunc::askSONumber(int16_t mode, std::string* text) {
    SOEntryDlg dialog(owner_, mode);
    if (dialog.result() != IdOk) return -1;
    const std::string typed = trimmed(dialog.text);
    if (text) *text = typed;
    // A negative number names no SO; -1 stays Cancel's.
    const long number = std::strtol(typed.c_str(), nullptr, 10);
    return number > 0 ? int32_t(number) : 0;
}

// Asks again until an SO with a readable header is named or the user cancels. A "?" anywhere in
// the entry switches to the date search, and giving that up ends the whole question. On success
// header() has been filled by readInfo, but the files are closed again, so callers look the offset
// up anew.
int32_t SOFunc::askExistingSO(int16_t mode) {
    for (;;) {
        std::string text;
        int32_t so = askSONumber(mode, &text);
        if (so < 0) return -1;
        if (text.find('?') != std::string::npos) {
            so = searchSOs();
            if (so < 0) return -1;
        }
        openIndexes();
        const int32_t offset = findSO(so);
        closeIndexes();
        // A header that cannot be read whole names no SO either.
        bool readable = false;
        if (offset > 0) {
            const int handle = openInfoFile(FileServices::kRead);
            // A file that will not open ends the question with the same -1 as Cancel; asking for
            // another number would not help.
            if (handle <= 0) return -1;
            readable = readInfo(handle, offset) == 1;
            closeInfoFile();
        }
        if (readable) return so;
        globalFunc->reportNotFound(owner_);
    }
}

// Lists the SOs within a date range and returns the number on the chosen line, or -1 on Cancel or
// when a file will not open. OK without a chosen line gives 0, which askExistingSO then looks up
// like a typed number. The walk loads header after header into header(), so its earlier contents
// are lost.
int32_t SOFunc::searchSOs() {
    CriteriaFunc criteria(owner_);
    if (criteria.askDateRange(1) != 1) return -1;
    const int handle = openInfoFile(FileServices::kRead);
    if (handle <= 0) return -1;
    if (customer_.file().open(FileServices::kRead) <= 0) {
        closeInfoFile();
        return -1;
    }
    const std::string begin(fieldText(criteria.dateBegin));
    const std::string end(fieldText(criteria.dateEnd));
    std::vector<std::string> lines;
    openIndexes();
    KeyEntry at;
    for (int16_t found = infoIndex_->first(at); found == KeyIndex::kFound;
         found = infoIndex_->next(at)) {
        // An index entry without a usable record is skipped, so one bad header does not end the
        // search.
        if (at.offset <= 0 || readInfo(handle, at.offset) != 1) continue;
        const TSOHeader& h = header();
        const std::string date(fieldText(h.soDate));
        if (date < begin) continue;
        // The walk stops at the first date past the range instead of reading the rest of the
        // index. This relies on dates not falling as the index advances; saveNewSO helps by dating
        // an SO on the day it takes its number. The string comparison likewise needs date keys
        // that sort in calendar order.
        if (date > end) break;
        // Without the clear, an SO whose customer is not found would be listed under the name left
        // from the line before.
        if (customer_.findByNumber(h.customerNumber) <= 0) customer_.file().clear();
        lines.push_back(selectionLine(h, customer_.record()));
    }
    closeIndexes();
    customer_.file().close();
    closeInfoFile();
    SelectSODlg dialog(owner_, lines);
    if (dialog.result() != IdOk) return -1;
    return int32_t(std::strtol(dialog.chosen.c_str(), nullptr, 10));
}

// Expects the info file open on the given handle. The result tells whether the outstanding index
// held an entry at all, not whether a header could be read: with one entry and an unreadable
// record it is 1 and nothing is added.
int16_t SOFunc::loadOutstandingHeaders(int handle, SOInfoCollection& copies) {
    openOutstandingIndex();
    KeyEntry at;
    int16_t found = outstandingIndex_->first(at);
    const int16_t result = found == KeyIndex::kFound ? 1 : 0;
    for (; found == KeyIndex::kFound; found = outstandingIndex_->next(at)) {
        if (at.offset <= 0 || readInfo(handle, at.offset) != 1) continue;
        // A copy is needed because the next readInfo overwrites header().
        copies.insert(new TSOHeader(header()));
    }
    closeOutstandingIndex();
    return result;
}

// The headers are collected first and the info file closed before the customer file is opened for
// the names. Cancel, a file that will not open and an empty choice all give -1, so completeSO has
// one value to test.
int32_t SOFunc::selectOutstandingSO() {
    SOInfoCollection copies;
    const int handle = openInfoFile(FileServices::kRead);
    if (handle <= 0) return -1;
    loadOutstandingHeaders(handle, copies);
    closeInfoFile();
    if (customer_.file().open(FileServices::kRead) <= 0) return -1;
    std::vector<std::string> lines;
    for (uint16_t i = 0; i < copies.count(); ++i) {
        const TSOHeader& h = **copies.at(i);
        if (customer_.findByNumber(h.customerNumber) <= 0) customer_.file().clear();
        lines.push_back(selectionLine(h, customer_.record()));
    }
    customer_.file().close();
    SelectSODlg dialog(owner_, lines);
    if (dialog.result() != IdOk) return -1;
    // OK on an empty list names no SO.
    const int32_t so = int32_t(std::strtol(dialog.chosen.c_str(), nullptr, 10));
    return so > 0 ? so : -1;
}

int16_t SOFunc::askDeposit() {
    return MessageBox::show(owner_, "Take a deposit against this service order?", "Question",
                            MsgIcon::Question, MsgButtons::YesNo) == IdYes
               ? 1
               : -1;
}

// completeSO passes the balance as it stands, so an overpayment of 12.00 reaches the question as
// -12.00. The answer is 1 for Yes and -1 otherwise; the header is changed by the caller.
int16_t SOFunc::askChangeReturned(float amount) {
    char text[96];
    std::snprintf(text, sizeof text, "Treat balance of %.2f as change returned?", double(amount));
    return MessageBox::show(owner_, text, "Confirmation", MsgIcon::Question, MsgButtons::YesNo) ==
                   IdYes
               ? 1
               : -1;
}

void SOFunc::reportNotPosted(int32_t so) {
    char text[128];
    std::snprintf(text, sizeof text,
                  "Service order %ld was saved but could not be posted to the customer's account.",
                  long(so));
    MessageBox::show(owner_, text, "Error", MsgIcon::Exclamation, MsgButtons::Ok);
}

// SOINFO.DAT, SOITEMS.DAT and SOJOB.DAT read/write in that order: 1, or -1 with none left open.
int16_t SOFunc::openDataFiles() {
    if (openInfoFile(FileServices::kReadWrite) > 0 && openItemFile(FileServices::kReadWrite) > 0 &&
        openJobFile(FileServices::kReadWrite) > 0)
        return 1;
    closeDataFiles();
    return -1;
}

void SOFunc::closeDataFiles() {
    closeInfoFile();
    closeItemFile();
    closeJobFile();
}

// Prints the SO held in memory, so header, jobs and customer must be loaded beforehand. layout_
// merely borrows the display: the pointer is reset before the display is destroyed at the end of
// the method, also when printer setup is declined.
void SOFunc::printOnPrinter() {
    auto display = std::make_unique<zAbstractPrinterDisplay>();
    layout_.display = display.get();
    if (display->printerSetup(owner_)) {
        display->startDoc("SO Printing", "Service Order " + std::to_string(header().soNumber));
        printSO(display.get());
        display->endDoc();
    }
    layout_.display = nullptr;
}

// Builds the SO in memory from the customer, the configuration and the dialogs; nothing is written
// until saveNewSO. Leaving either dialog without OK therefore needs no undoing. A bad check brings
// a warning but does not stop the SO.
void SOFunc::newSO() {
    if (customer_.selectCustomer(1) != 1) return;
    const TCustomer& customer = customer_.record();
    if (customer.badCheck != 0) CustFunc::badCheckWarning(owner_);

    clearHeader();
    TSOHeader& h = header();
    const TConfig& config = *configRecord;
    h.customerNumber = customer.number;
    // The rates and tax settings are copied into the header, so the SO carries its own values and
    // its labour rate can be changed in SOInfoDlg without touching the configuration.
    h.labourRate = config.soLaborRate;
    h.localTaxRate = config.localTaxRate;
    h.gstRate = config.gstRate;
    h.taxExempt = customer.taxExempt;
    h.gstApplies = config.gstApplies;
    h.noGst = config.gstApplies == 1 ? 0 : 1;
    h.labourFlags = uint8_t(config.soLaborFlags);
    h.taxOnGst = config.localTaxTaxesGst;
    FileServices::todayKey(h.dateDue);
    // Marks an SO without a purchase date. SOInfoDlg lets this text through as long as it is left
    // unchanged.
    setFieldFull(h.purchaseDate, "########");
    if (runInfoDialog() != 1 || runMainDialog() != 1) return;

    std::unique_ptr<TSOHeader> deposit;
    if (askDeposit() == 1) {
        // The deposit dialog works on a copy, so its tenders stay out of the SO's own. With 20.00
        // cash and 30.00 by check, h.prepaid becomes 50.00 while h.cashTendered keeps its value;
        // otherwise completedBalance would count the deposit as payment at completion.
        deposit = std::make_unique<TSOHeader>(h);
        if (runDepositDialog(*deposit) == 1) {
            h.prepaid =
                cents(deposit->cashTendered + deposit->checkTendered + deposit->cardTendered);
        } else {
            deposit.reset();
        }
    }

    bool jobsSaved = true;
    // A deposit that adds up to zero is passed as null, so no account transaction is made for it.
    const int32_t so = saveNewSO(jobsSaved, deposit && h.prepaid != 0 ? deposit.get() : nullptr);
    if (so < 0) return;
    // From here on the SO is on file, so it is printed even after this message.
    if (!jobsSaved) reportNotPosted(so);
    printOnPrinter();
}

// Returns the new SO number, or -1 when the SO was not saved. jobsSaved turns false when the
// header was written but saving the jobs or posting the deposit failed. Locks and files are taken
// in the order units, files, header place, number, and giveUp lets go of them on the early exits
// that come after the files are open.
int32_t SOFunc::saveNewSO(bool& jobsSaved, const TSOHeader* deposit) {
    jobsSaved = true;
    // Before the header's place, which no one then waits for while the user answers at a
    // unit's lock. A unit given up there leaves the SO unsaved.
    if (lockPartUnits() != 1) return -1;
    if (openDataFiles() != 1) {
        releaseUnits();
        return -1;
    }
    const int info = infoFile_.handle();
    openIndexes();
    RecordLock lock = lockHeader(info, 0);
    const auto giveUp = [this, &lock] {
        lock.release();
        releaseUnits();
        closeIndexes();
        closeDataFiles();
        return -1;
    };
    if (!lock) return giveUp();
    TSOHeader& h = header();
    FileServices::todayKey(h.soDate);
    int32_t so = nextSONumber();
    // A negative number means the counter could not be had; the user may retry as often as needed,
    // and another answer abandons the SO before a record is written.
    while (so < 0) {
        if (globalFunc->reportLockFailure(owner_) != IdRetry) return giveUp();
        so = nextSONumber();
    }
    // post opens and closes the indexes itself, so they are closed before it runs.
    closeIndexes();
    h.soNumber = so;
    statusAsLoaded = 0;
    const int32_t offset = lock.offset();
    int16_t saved = -1;
    {
        // The plan is made before post changes a file. The braces matter: save ends at the closing
        // one, while the units and the header's place are still locked.
        const journal::Save save(journal::kServiceOrder, plan(kNewSO, offset, deposit));
        saved = post(kNewSO, offset, deposit);
    }
    releaseUnits();
    lock.release();
    closeDataFiles();
    if (saved < 0) {
        char text[96];
        std::snprintf(text, sizeof text, "Service order %ld could not be saved.", long(so));
        MessageBox::show(owner_, text, "Error", MsgIcon::Exclamation, MsgButtons::Ok);
        return -1;
    }
    jobsSaved = saved == 1;
    return so;
}

// Writes the SO held in memory and returns 1 when all went through, 0 when the jobs or the account
// transaction failed, and -1 when a new header could not be written or the kind is unknown. The
// three data files must be open. A failed saveJobs does not hold back the account posting; both
// results are joined at the end.
int16_t SOFunc::post(int16_t kind, int32_t offset, const TSOHeader* deposit) {
    const TSOHeader& h = header();
    const int info = infoFile_.handle();
    int16_t saved = 1;
    bool posted = true;
    switch (kind) {
        case kNewSO:
            openIndexes();
            openOutstandingIndex();
            addInfoKey(h.soNumber, offset);
            addOutstandingKey(h.soNumber, offset);
            if (writeInfo(info, offset) != offset) {
                // The keys went in ahead of the header, so both come out again; otherwise the
                // indexes would lead to an SO that was not written.
                deleteInfoKey(h.soNumber, offset);
                deleteOutstandingKey(h.soNumber);
                closeOutstandingIndex();
                closeIndexes();
                return -1;
            }
            closeOutstandingIndex();
            saved = saveJobs(jobFile_.handle(), itemFile_.handle());
            closeIndexes();
            if (deposit)
                posted = ARFunc(owner_).postServiceOrder(depositDocument(h, *deposit)) == 1;
            break;
        case kEditedSO:
            openIndexes();
            saved = saveJobs(jobFile_.handle(), itemFile_.handle());
            closeIndexes();
            writeInfo(info, offset);
            // A completed SO's account transaction follows the totals the edit changed.
            if (statusAsLoaded != 0)
                posted = ARFunc(owner_).updateServiceOrder(completionDocument(h)) == 1;
            break;
        case kCompletedSO:
            writeInfo(info, offset);
            openIndexes();
            saved = saveJobs(jobFile_.handle(), itemFile_.handle());
            closeIndexes();
            openOutstandingIndex();
            // Taking the key out removes the SO from the list completeSO offers, so it is not
            // offered for completion again.
            deleteOutstandingKey(h.soNumber);
            closeOutstandingIndex();
            posted = ARFunc(owner_).postServiceOrder(completionDocument(h)) == 1;
            break;
        default:
            return -1;
    }
    return saved == 1 && posted ? 1 : 0;
}

// Finds, opens, reads and marks the SO, then loads its jobs and customer: 1 with the three
// files open, -1 with nothing left marked or open.
int16_t SOFunc::holdSO(int32_t so, int32_t& offset) {
    openIndexes();
    offset = findSO(so);
    closeIndexes();
    if (offset <= 0) {
        globalFunc->reportNotFound(owner_);
        return -1;
    }
    if (openDataFiles() != 1) return -1;
    const int info = infoFile_.handle();
    const int items = itemFile_.handle();
    const int jobFile = jobFile_.handle();
    if (readInfo(info, offset) != 1) {
        closeDataFiles();
        globalFunc->reportNotFound(owner_);
        return -1;
    }
    TSOHeader& h = header();
    // Another user may have the SO open, or the byte may be left from an edit that did not finish.
    // The program cannot tell which, so the user decides.
    if (h.beingEdited == 1 && globalFunc->confirmEditInUse(owner_) != 1) {
        closeDataFiles();
        return -1;
    }
    infoFile_.markEditing(offset);
    // The mark has to reach the file for others to see it. If the write fails, editEnded takes
    // back markEditing before the files are closed.
    if (writeInfo(info, offset) != offset) {
        infoFile_.editEnded(offset);
        closeDataFiles();
        return -1;
    }
    openIndexes();
    loadJobs(jobFile, so, items);
    closeIndexes();
    if (customer_.file().open(FileServices::kRead) <= 0) {
        // The mark is already on file here, so closing the files would not be enough; releaseSO
        // also clears the byte.
        releaseSO(offset);
        return -1;
    }
    if (customer_.findByNumber(h.customerNumber) <= 0) customer_.file().clear();
    customer_.file().close();
    return 1;
}

// Holds the SO and runs its job list: 1 after OK; after Cancel the SO is released.
int16_t SOFunc::holdForJobList(int32_t so, int32_t& offset) {
    if (holdSO(so, offset) != 1) return -1;
    if (runMainDialog() == 1) return 1;
    releaseSO(offset);
    return -1;
}

// Drops what memory holds: the header as on file, with its byte cleared.
void SOFunc::releaseSO(int32_t offset) {
    const int info = infoFile_.handle();
    // Reading the header again discards the changes made in the dialogs, so clearing the byte does
    // not save them by accident. If the read fails nothing is written, but the edit is still ended
    // and the files closed.
    if (readInfo(info, offset) == 1) {
        header().beingEdited = 0;
        writeInfo(info, offset);
    }
    infoFile_.editEnded(offset);
    closeDataFiles();
}

void SOFunc::editSO() {
    const int32_t so = askExistingSO(1);
    if (so < 0) return;
    int32_t offset = 0;
    if (holdForJobList(so, offset) != 1) return;
    if (saveChange(offset) < 0) reportNotPosted(so);
}

// Expects the SO held by holdSO and lets it go on each path. Returns 1 when saved and posted, 0
// when a unit lock was given up and the edit dropped, and -1 when post fell short. editSO reports
// only the last.
int16_t SOFunc::saveChange(int32_t offset) {
    TSOHeader& h = header();
    // A completed SO keeps its payments while its total may have changed: 108.00 paid against a
    // new total of 120.00 leaves 12.00 owing.
    if (statusAsLoaded != 0) h.balance = completedBalance(h);
    // Cleared in memory first, so the header post writes also lifts the mark on file.
    h.beingEdited = 0;
    if (lockPartUnits() != 1) {
        releaseSO(offset);
        return 0;
    }
    int16_t saved = -1;
    {
        const journal::Save save(journal::kServiceOrder, plan(kEditedSO, offset, nullptr));
        saved = post(kEditedSO, offset, nullptr);
    }
    releaseUnits();
    infoFile_.editEnded(offset);
    closeDataFiles();
    return saved == 1 ? 1 : -1;
}

// Takes an outstanding SO through the job list, payment and change, then saves and prints it.
// Until saveCompletion the payment exists in memory alone, so each early exit calls releaseSO to
// restore the header from file.
void SOFunc::completeSO() {
    const int32_t so = selectOutstandingSO();
    if (so < 0) return;
    int32_t offset = 0;
    if (holdForJobList(so, offset) != 1) return;
    TSOHeader& h = header();
    {
        SOPaidDlg payment(owner_, DLG_INVOICE_PAID, h);
        if (payment.result() != IdOk) {
            releaseSO(offset);
            return;
        }
        // paid refers to data inside the dialog, so the amounts are copied before the block ends
        // and the dialog goes.
        const InvoicePaidDlg::Amounts& paid = payment.amounts();
        h.cashTendered = paid.cash;
        h.checkTendered = paid.check;
        h.cardTendered = paid.charge;
        h.onAccount = paid.account;
        setFieldFull(h.terms, paid.terms);
    }
    float balance = completedBalance(h);
    if (balance < 0 && askChangeReturned(balance) == 1) {
        // The balance is negative, so adding it lowers the cash: 120.00 taken with a balance of
        // -12.00 becomes 108.00 kept and nothing owing. If the user answers No, the negative
        // balance stays and is posted to the account.
        h.cashTendered += balance;
        balance = 0;
    }
    h.balance = balance;
    // The parts leave stock: without the stock file the SO stays open.
    if (openDataFile(FileServices::kReadWrite) <= 0) {
        releaseSO(offset);
        return;
    }
    closeDataFile();
    const int16_t saved = saveCompletion(offset);
    // Zero means the SO was released unsaved, so there is nothing to print. A negative result is
    // reported and the SO printed all the same.
    if (saved == 0) return;
    if (saved < 0) reportNotPosted(so);
    printOnPrinter();
}

int16_t SOFunc::saveCompletion(int32_t offset) {
    TSOHeader& h = header();
    h.beingEdited = 0;
    h.status = 1;
    // completionDocument takes its date from this field, so it is set before the plan and the
    // posting.
    FileServices::todayKey(h.completionDate);
    if (lockPartUnits() != 1) {
        // The status and completion date set above are lost when releaseSO reads the header again,
        // so the SO stays outstanding.
        releaseSO(offset);
        return 0;
    }
    int16_t saved = -1;
    {
        const journal::Save save(journal::kServiceOrder, plan(kCompletedSO, offset, nullptr));
        saved = post(kCompletedSO, offset, nullptr);
    }
    releaseUnits();
    infoFile_.editEnded(offset);
    closeDataFiles();
    return saved == 1 ? 1 : -1;
}

// Loads the SO without marking it as being edited, since nothing is written back. The data files
// are closed before the output is chosen, so they are not held open while the user decides;
// printing works from memory.
void SOFunc::reprintSO() {
    const int32_t so = askExistingSO(3);
    if (so < 0) return;
    openIndexes();
    const int32_t offset = findSO(so);
    closeIndexes();
    if (offset <= 0) return;
    if (openDataFiles() != 1) return;
    const int info = infoFile_.handle();
    const int items = itemFile_.handle();
    const int jobFile = jobFile_.handle();
    if (readInfo(info, offset) != 1) {
        closeDataFiles();
        return;
    }
    openIndexes();
    const int16_t loaded = loadJobs(jobFile, so, items);
    closeIndexes();
    closeDataFiles();
    if (loaded != 1) return;
    if (customer_.file().open(FileServices::kReadWrite) <= 0) return;
    if (customer_.findByNumber(header().customerNumber) <= 0) customer_.file().clear();
    customer_.file().close();

    std::unique_ptr<zAbstractPrinterDisplay> output = chooseOutput(owner_);
    // No output means the user backed out of the choice.
    if (!output) return;
    layout_.display = output.get();
    output->startDoc("SO Printing", "Service Order " + std::to_string(header().soNumber));
    printSO(output.get());
    output->endDoc();
    layout_.display = nullptr;
}
