/*
 * Runs the dialogs that edit a service order in memory: its header, its job list, and each job's
 * list of parts. A dialog runs inside its constructor, so the functions here build one and then
 * read its result, copying values back only after OK. The two list commands work straight on the
 * job and part collections, using the selected row as the collection index, so rows and
 * collections must stay in the same order. A new part goes from code selection through its
 * starting price to the item dialog. The customer record must be loaded before names or prices are
 * asked for.
 */
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "inventory/CodeDialogs.h"
#include "platform/Control.h"
#include "platform/MessageBox.h"
#include "sales/InvoiceDialogs.h"
#include "sales/InvoiceFunc.h"
#include "sales/LineList.h"
#include "sales/SalesResources.h"
#include "service/SODialogs.h"
#include "service/SOFunc.h"
#include "service/ServiceResources.h"
#include "services/GlobalFunc.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"

namespace {

constexpr uint16_t kNewPartsLimit = 10;
constexpr int16_t kPartsOrder = 150;  // by stock code
constexpr int16_t kServiceOrderItem = 6;
constexpr int kSaleSerials = 2;
// Both the width and the precision of the code column: short codes are padded to 16 and longer
// ones cut.
constexpr int kCodeColumns = 16;

// Indexed by pricing level, so the order matters: 0 gives "Sale" and 4 gives "List".
constexpr const char* kPricingLevels[] = {"Sale", "Discount 1", "Discount 2", "Discount 3", "List"};

int16_t runResult(const zFormDialog& dialog) {
    return dialog.result() == IdOk ? 1 : -1;
}

}  // namespace

// Text past 79 characters is cut to fit the buffer.
std::string SOFunc::customerName() {
    const TCustomer& c = customer_.record();
    char text[80];
    std::snprintf(text, sizeof text, "%s, %s", std::string(fieldText(c.lastName)).c_str(),
                  std::string(fieldText(c.firstName)).c_str());
    return text;
}

int16_t SOFunc::runInfoDialog() {
    SOInfoDlg dialog(owner_, header(), customerName());
    if (dialog.result() == IdOk) dialog.storeFields(header());
    return runResult(dialog);
}

// The job commands change jobs() directly, so a result of -1 does not mean the jobs are as they
// were before.
int16_t SOFunc::runMainDialog() {
    SOMainDlg dialog(owner_, *this);
    return runResult(dialog);
}

// Cancel drops the typed fields but not the parts: the dialog holds the job by reference and its
// Parts button edits them in place.
int16_t SOFunc::runJobDialog(SOJobStructure& job) {
    SOJobDlg dialog(owner_, *this, job);
    if (dialog.result() == IdOk) dialog.storeFields(job);
    return runResult(dialog);
}

// Cancel keeps the changes made to the list, so the job totals follow it either way.
int16_t SOFunc::runPartsDialog(SOJobStructure& job) {
    // The loop below and the part commands dereference the list, so a job without one gets an
    // empty one first.
    if (job.parts() == nullptr)
        job.setParts(
            std::make_unique<SortedLineItems>(kNewPartsLimit, kNewPartsLimit, kPartsOrder));
    std::vector<std::string> lines;
    const LIDCollection& parts = *job.parts();
    for (uint16_t i = 0; i < parts.count(); ++i) {
        formatPartLine(**parts.at(i), lines.emplace_back());
    }
    SOPartsDlg dialog(owner_, *this, job, lines);
    computeJobTotals(job);
    return runResult(dialog);
}

int16_t SOFunc::runDepositDialog(TSOHeader& copy) {
    SODepositDlg dialog(owner_);
    // Cancel leaves the copy untouched. Tenders of 20 cash and 30 by check give a balance of -50.
    if (dialog.result() != IdOk) return -1;
    copy.cashTendered = dialog.cash;
    copy.checkTendered = dialog.check;
    copy.cardTendered = dialog.card;
    copy.balance = 0 - dialog.cash - dialog.check - dialog.card;
    return 1;
}

void SOFunc::jobListCommand(int command, Control& list, Control& editButton, Control& deleteButton,
                            Window& dialog) {
    // Read before the refill below, which clears the list and selects its first row.
    const int selected = list.selectedIndex();
    if (command == ID_SOMAIN_INSERT)
        addJob();
    else if (command == ID_SOMAIN_DELETE)
        deleteJob(selected);
    else
        editJob(selected);
    fillJobList(list, editButton, deleteButton);
    dialog.setFocus(list.id());
}

int16_t SOFunc::addJob() {
    std::unique_ptr<SOJobStructure> job(new SOJobStructure());
    if (!job) return -1;
    job->setParts(std::make_unique<SortedLineItems>(kNewPartsLimit, kNewPartsLimit, kPartsOrder));
    job->jobNumber = int16_t(jobs().count());  // the number it takes, shown by its parts
    // The job is still outside the collection here, so Cancel frees it together with any parts
    // added to it.
    if (runJobDialog(*job) != 1) return -1;
    job->jobNumber = int16_t(jobs().count());
    // The collection takes over the job. Numbers count from 0: with two jobs present the new one
    // is 2, listed as 3.
    return jobs().insert(job.release()) >= 0 ? 1 : -1;
}

int16_t SOFunc::editJob(int index) {
    if (index < 0 || index >= jobs().count()) return -1;
    return runJobDialog(**jobs().at(uint16_t(index)));
}

int16_t SOFunc::deleteJob(int index) {
    if (index < 0 || index >= jobs().count()) return -1;
    // Only a job whose ownOffset is 0, the offset the file layer takes as an append, can be
    // dropped from memory.
    if ((*jobs().at(uint16_t(index)))->ownOffset != 0) {
        MessageBox::show(owner_, "The item you have selected cannot be delete.", "Message",
                         MsgIcon::Information, MsgButtons::Ok);
        return -1;
    }
    jobs().atFree(uint16_t(index));
    // Closes the gap in the numbers: dropping job 1 of 0, 1, 2 turns 2 into 1.
    renumberJobs();
    return 1;
}

void SOFunc::renumberJobs() {
    for (uint16_t i = 0; i < jobs().count(); ++i) (*jobs().at(i))->jobNumber = int16_t(i);
}

void SOFunc::formatJobLine(const SOJobStructure& job, std::string& text) {
    const std::string indications(fieldText(job.indications));
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%c %-3d %-20.20s", job.deleted != 0 ? '*' : ' ',
                  job.jobNumber + 1, indications.c_str());
    text = buffer;
}

void SOFunc::insertJobLine(Control& list, int index, const SOJobStructure& job) {
    std::string text;
    formatJobLine(job, text);
    putListLine(list, index, text, true);
}

void SOFunc::fillJobList(Control& list, Control& editButton, Control& deleteButton) {
    list.clear();
    for (uint16_t i = 0; i < jobs().count(); ++i) insertJobLine(list, i, **jobs().at(i));
    // Edit and Delete need a row to act on, so both are disabled while the list is empty.
    const bool any = list.count() > 0;
    if (any) list.select(0);
    editButton.enable(any);
    deleteButton.enable(any);
}

const char* SOFunc::pricingLevelName(int16_t level) {
    return level >= 0 && level < int16_t(std::size(kPricingLevels)) ? kPricingLevels[level] : "";
}

// The customer's discount comes off the price of their level: 200 with a discountPercent of 10
// starts at 180.
float SOFunc::startingPartPrice(const TLineItem& line) {
    const TCustomer& c = customer_.record();
    const float price = InvoiceFunc::levelPrice(line, c.pricingLevel);
    return price - price * (c.discountPercent / 100.0f);
}

void SOFunc::partsListCommand(int command, Control& list, Control& editButton,
                              Control& deleteButton, Window& dialog, SOJobStructure& job) {
    const int selected = list.selectedIndex();
    if (command == ID_SOPARTS_INSERT)
        addPart(dialog, job, list);
    else if (command == ID_SOPARTS_DELETE)
        togglePartRemoved(dialog, job, selected, list);
    else
        editPartLine(dialog, job, selected, list);
    // Unlike the job list, this one is not refilled; each operation updates its own row, and only
    // the buttons are set again.
    const bool any = list.count() > 0;
    editButton.enable(any);
    deleteButton.enable(any);
    dialog.setFocus(list.id());
}

void SOFunc::formatPartLine(const TLineItem& line, std::string& text) {
    const std::string code(fieldText(line.code));
    const std::string description(fieldText(line.description));
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%c%-*.*s %-26.26s %8.2f  %8.2f",
                  line.removed != 0 ? '*' : ' ', kCodeColumns, kCodeColumns, code.c_str(),
                  description.c_str(), double(line.now), double(line.price));
    text = buffer;
}

void SOFunc::insertPartLine(Control& list, int index, const TLineItem& line) {
    insertListLine(list, index, line, formatPartLine);
}

int16_t SOFunc::addPart(Window& dialog, SOJobStructure& job, Control& list) {
    std::unique_ptr<TLineItem> line(new TLineItem);
    if (!line || selectCode(*line) != 1) return -1;
    line->now = 0;
    line->price = startingPartPrice(*line);
    // editPart takes the serial number path only when this collection exists; without it the part
    // would be handled as a plain quantity.
    if (line->serialized != 0) line->serials = std::make_unique<SortedSerialItems>(50, 50);
    return addListLine(
        &dialog, *job.parts(), std::move(line), list, formatPartLine,
        [this, &dialog, &list](TLineItem& added) { return editPart(dialog, added, list); });
}

int16_t SOFunc::editPart(Window& dialog, TLineItem& line, Control& list) {
    // The dialogs are shown the quantity without its sign. Cancel must put the original back: -3
    // is shown as 3 and returns to -3.
    const float held = line.now;
    line.now = std::fabs(held);
    auto* units = dynamic_cast<SortedSerialItems*>(line.serials.get());
    if (line.serialized != 0 && units != nullptr) {
        InvoiceSerialDlg item(&dialog, DLG_INVOICE_SERIAL_ITEM, line, kServiceOrderItem);
        if (item.result() != IdOk) {
            line.now = held;
            return -1;
        }
        line.price = item.price;
        // The units come before the count: a serialized part's quantity is not typed but follows
        // from its units.
        serialProcessing(&dialog, fieldText(line.code), *units, kSaleSerials);
        line.now = countOpenSerials(*units);  // units marked removed are not in the job
        setFieldFull(line.text, item.text);
    } else {
        InvoiceNSerialDlg item(&dialog, DLG_INVOICE_ITEM, line, kServiceOrderItem);
        if (item.result() != IdOk) {
            line.now = held;
            return -1;
        }
        line.price = item.price;
        line.now = item.quantity;
        setFieldFull(line.text, item.text);
    }
    const int selected = list.selectedIndex();
    if (selected >= 0) redrawListLine(list, selected, line, formatPartLine);
    return 1;
}

int16_t SOFunc::editPartLine(Window& dialog, SOJobStructure& job, int index, Control& list) {
    // Needs the parts list to exist, which runPartsDialog ensures. A bad index and a cancelled
    // edit both give -1.
    if (index < 0 || index >= job.parts()->count()) return -1;
    TLineItem& line = **job.parts()->at(uint16_t(index));
    if (editPart(dialog, line, list) != 1) return -1;
    redrawListLine(list, index, line, formatPartLine);
    return 1;
}

// The part is marked, not freed as in deleteJob, because posting works from the line:
// decidePartPosting takes the removed flag and a current quantity of 0.
int16_t SOFunc::togglePartRemoved(Window& dialog, SOJobStructure& job, int index, Control& list) {
    return toggleLineRemoved(&dialog, *job.parts(), index, list, formatPartLine);
}
