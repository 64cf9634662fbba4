/*
 * Runs the service order dialogs: SO data, job list, job, parts, deposit, number entry, selection
 * and payment. The constructors fill and bind the controls and then show the dialog, so by the
 * time one returns the user has answered and the caller can test result(). Controls and handlers
 * must therefore be set up before showDialog. The info and job dialogs edit members of their own,
 * which storeFields copies into the record, while the job and parts lists pass their commands to
 * SOFunc, which shares its header and jobs with them.
 */
#include "service/SODialogs.h"

#include <cstdio>

#include "inventory/CodeDialogs.h"
#include "platform/Control.h"
#include "platform/MessageBox.h"
#include "platform/Picture.h"
#include "sales/DocumentDialogs.h"
#include "sales/SalesResources.h"
#include "service/SOFunc.h"
#include "service/ServiceResources.h"
#include "services/DateCheck.h"
#include "services/GlobalFunc.h"
#include "storage/FileServices.h"
#include "storage/TConfig.h"
#include "storage/TextField.h"

namespace {

// A date in this form, such as 12/31/1999, takes ten characters, hence the buffers of 11 for
// formatDate.
constexpr const char* kDatePicture = "99'/'99'/'9999";
constexpr std::size_t kNotesLength = 180;

using docdialogs::money;
using docdialogs::textPicture;
using docdialogs::typed;

// The array size N is taken from the record's field, so the entry limit follows the field if its
// length changes. The value is loaded before it is bound, and it must live as long as the dialog,
// which is why callers pass members.
template <std::size_t N>
void bindFieldText(kzFormDialog& dialog, int id, std::string& value, const char (&field)[N]) {
    value = std::string(fieldText(field));
    dialog.bindText(id, value, textPicture(N));
}

}  // namespace

SOInfoDlg::SOInfoDlg(Window* parent, const TSOHeader& header, const std::string& customerName)
    : kzFormDialog(parent, DLG_SO_INFO, HELP_SO_INFO),
      purchaseDate_(fieldText(header.purchaseDate)),
      notes_(fieldText(header.notes)),
      labourRate_(header.labourRate),
      pickup_(header.pickupCharge),
      delivery_(header.deliveryCharge) {
    setStatic(ID_SOINFO_CUSTOMER, customerName);
    char shown[11];
    FileServices::formatDate(shown, dateKey(header.dateDue).c_str());
    dateDue_ = shown;
    bindText(ID_SOINFO_DATE_DUE, dateDue_, kDatePicture);
    bindFieldText(*this, ID_SOINFO_REP, rep_, header.serviceRep);
    bindFieldText(*this, ID_SOINFO_MANUFACTURER, manufacturer_, header.manufacturer);
    bindFieldText(*this, ID_SOINFO_MODEL, model_, header.model);
    bindFieldText(*this, ID_SOINFO_SERIAL, serial_, header.serialNumber);
    bindFieldText(*this, ID_SOINFO_ALTERNATE_ID, alternateId_, header.alternateId);
    // Bound by hand: the picture passes neither the stored "########" of an SO without a
    // purchase date nor, unless checked, a day that does not exist.
    shownPurchaseDate_ = purchaseDate_;
    control(ID_SOINFO_PURCHASE_DATE).setPicture(Picture(kDatePicture));
    control(ID_SOINFO_PURCHASE_DATE).setText(purchaseDate_);
    bindMultiLine(ID_SOINFO_NOTES, notes_, kNotesLength);
    bindNumber(ID_SOINFO_LABOUR_RATE, labourRate_, price2Picture);
    bindNumber(ID_SOINFO_PICKUP, pickup_, price2Picture);
    bindNumber(ID_SOINFO_DELIVERY, delivery_, price2Picture);
    setFocus(ID_SOINFO_DATE_DUE);
    globalFunc->showDialog(this, 1);
}

// The due date must be a real date. The purchase date may also be empty or exactly as first shown,
// so an untouched "########" passes while a newly typed 02/30/2001 is refused. As that control is
// not bound, its text is fetched here, and purchaseDate_ changes only once both dates have passed.
bool SOInfoDlg::okCheck() {
    if (!isRealDateEntry(control(ID_SOINFO_DATE_DUE).text())) return refuseDate(ID_SOINFO_DATE_DUE);
    const std::string purchase = control(ID_SOINFO_PURCHASE_DATE).text();
    if (purchase != shownPurchaseDate_ && !purchase.empty() && !isRealDateEntry(purchase))
        return refuseDate(ID_SOINFO_PURCHASE_DATE);
    purchaseDate_ = purchase;
    return true;
}

// Returns false so that okCheck can refuse in a single statement, with the focus already on the
// date to correct.
bool SOInfoDlg::refuseDate(int id) {
    MessageBox::show(this, "The date entered is not a valid date.", "Error", MsgIcon::Stop,
                     MsgButtons::Ok);
    setFocus(id);
    return false;
}

// The due date goes back from its shown form to an eight-character key, which with its terminator
// fills the nine bytes. The purchase date is stored as it was typed, without conversion.
void SOInfoDlg::storeFields(TSOHeader& header) const {
    char key[9];
    FileServices::dateToKeyCopy(key, dateDue_.c_str());
    setFieldText(header.dateDue, key);
    setFieldFull(header.serviceRep, rep_);
    setFieldFull(header.manufacturer, manufacturer_);
    setFieldFull(header.model, model_);
    setFieldFull(header.serialNumber, serial_);
    setFieldFull(header.alternateId, alternateId_);
    setFieldFull(header.purchaseDate, purchaseDate_);
    setFieldText(header.notes, notes_);
    header.labourRate = labourRate_;
    header.pickupCharge = pickup_;
    header.deliveryCharge = delivery_;
}

SOMainDlg::SOMainDlg(Window* parent, SOFunc& so)
    : kzFormDialog(parent, DLG_SO_MAIN, HELP_SO_MAIN), so_(so) {
    setStatic(ID_SOMAIN_CUSTOMER, so.customerName());
    setStatic(ID_SOMAIN_NUMBER, std::to_string(so.header().soNumber));
    refresh();
    Control& list = control(ID_SOMAIN_LIST);
    so.fillJobList(list, control(ID_SOMAIN_EDIT), control(ID_SOMAIN_DELETE));
    bindLineListCommands(*this, ID_SOMAIN_LIST, ID_SOMAIN_INSERT, ID_SOMAIN_EDIT, ID_SOMAIN_DELETE,
                         [this](int id) { onCommand(id); });
    // The cast gives the list one element type, which the braces need for deduction.
    for (int id : {ID_SOMAIN_INFO, ID_SOMAIN_OK, int(IdCancel)})
        onClick(id, [this, id] { onCommand(id); });
    setFocus(ID_SOMAIN_LIST);
    globalFunc->showDialog(this, 1);
}

// Runs at the start and after the commands that keep the dialog open, because the info dialog can
// change the due date as well as the labour rate and charges that feed the totals.
void SOMainDlg::refresh() {
    char shown[11];
    FileServices::formatDate(shown, dateKey(so_.header().dateDue).c_str());
    setStatic(ID_SOMAIN_DATE_DUE, shown);
    so_.computeTotals();
}

// A break leads to the refresh at the end and keeps the dialog open; a return skips it, either
// because the dialog is closing or because nothing was done.
void SOMainDlg::onCommand(int id) {
    Control& list = control(ID_SOMAIN_LIST);
    switch (id) {
        case ID_SOMAIN_EDIT:
        case ID_SOMAIN_DELETE:
            // With no jobs there is no line to edit or delete, while Insert has to work on an
            // empty list.
            if (list.count() == 0) return;
            [[fallthrough]];
        case ID_SOMAIN_INSERT:
            so_.jobListCommand(id, list, control(ID_SOMAIN_EDIT), control(ID_SOMAIN_DELETE), *this);
            break;
        case ID_SOMAIN_INFO:
            so_.runInfoDialog();
            break;
        case ID_SOMAIN_OK:
            // The totals in the header must be current before the dialog closes, as completeSO
            // goes straight on to payment with them.
            so_.computeTotals();
            okPressed();
            return;
        case IdCancel:
            // An empty list has no jobs to lose, so Cancel then closes without asking. If the user
            // decides against cancelling, the dialog carries on after a refresh.
            if (list.count() > 0 && globalFunc->confirmCancel(this) != 1) break;
            so_.computeTotals();
            done(IdCancel);
            return;
        default:
            return;
    }
    refresh();
    setFocus(ID_SOMAIN_LIST);
}

// Text, checks, hours and charges are edited in members and reach the job through storeFields.
// Parts differ: onParts hands the job itself to SOFunc, so the parts dialog works on the record
// directly.
SOJobDlg::SOJobDlg(Window* parent, SOFunc& so, SOJobStructure& job)
    : kzFormDialog(parent, DLG_SO_JOB, HELP_SO_JOB),
      so_(so),
      job_(job),
      indications_(fieldText(job.indications)),
      work_(fieldText(job.workPerformed)),
      warranty_(job.warranty),
      completed_(job.completed),
      hours_(job.labourHours),
      disposal_(job.disposalCharge),
      sublet_(job.subletCharge) {
    bindFieldText(*this, ID_SOJOB_CODE, code_, job.jobCode);
    bindFieldText(*this, ID_SOJOB_TECHNICIAN, technician_, job.technician);
    bindMultiLine(ID_SOJOB_INDICATIONS, indications_, kNotesLength);
    bindMultiLine(ID_SOJOB_WORK, work_, kNotesLength);
    bindCheck(ID_SOJOB_WARRANTY, warranty_);
    bindCheck(ID_SOJOB_COMPLETED, completed_);
    bindNumber(ID_SOJOB_HOURS, hours_, price2Picture);
    bindNumber(ID_SOJOB_DISPOSAL, disposal_, price2Picture);
    bindNumber(ID_SOJOB_SUBLET, sublet_, price2Picture);
    for (int id : {ID_SOJOB_HOURS, ID_SOJOB_DISPOSAL, ID_SOJOB_SUBLET})
        onEditChange(id, [this] { updateTotals(); });
    onClick(ID_SOJOB_PARTS, [this] { onParts(); });
    // Fills the totals once before the dialog is shown, since the handlers above act on later
    // changes.
    updateTotals();
    setFocus(ID_SOJOB_CODE);
    globalFunc->showDialog(this, 1);
}

void SOJobDlg::updateTotals() {
    hours_ = typed(*this, ID_SOJOB_HOURS);
    disposal_ = typed(*this, ID_SOJOB_DISPOSAL);
    sublet_ = typed(*this, ID_SOJOB_SUBLET);
    const float labour = hours_ * so_.header().labourRate;
    setStatic(ID_SOJOB_LABOUR_TOTAL, money(labour));
    setStatic(ID_SOJOB_PARTS_TOTAL, money(job_.partsPrice));
    setStatic(ID_SOJOB_JOB_TOTAL, money(labour + job_.partsPrice + sublet_ + disposal_));
}

void SOJobDlg::onParts() {
    so_.runPartsDialog(job_);
    // The parts dialog may have changed job_.partsPrice, which no edit control here would signal.
    updateTotals();
}

// The parts price is left out because it is not edited here; updateTotals reads it from the job.
void SOJobDlg::storeFields(SOJobStructure& job) const {
    setFieldFull(job.technician, technician_);
    setFieldFull(job.jobCode, code_);
    job.warranty = warranty_;
    job.completed = completed_;
    setFieldText(job.indications, indications_);
    setFieldText(job.workPerformed, work_);
    job.labourHours = hours_;
    job.subletCharge = sublet_;
    job.disposalCharge = disposal_;
}

SOPartsDlg::SOPartsDlg(Window* parent, SOFunc& so, SOJobStructure& job,
                       const std::vector<std::string>& lines)
    : kzFormDialog(parent, DLG_SO_PARTS, HELP_SO_PARTS), so_(so), job_(job) {
    // Job numbers count from 0 in the record and from 1 on screen.
    setStatic(ID_SOPARTS_JOB, std::to_string(job.jobNumber + 1));
    setStatic(ID_SOPARTS_LEVEL, SOFunc::pricingLevelName(so.customer().record().pricingLevel));
    Control& list = control(ID_SOPARTS_LIST);
    for (const std::string& line : lines) list.addLine(line);
    if (list.count() > 0) {
        list.select(0);
    } else {
        // Nothing can be selected in an empty list, so Edit and Delete start disabled.
        // partsListCommand receives both controls along with the list.
        control(ID_SOPARTS_EDIT).disable();
        control(ID_SOPARTS_DELETE).disable();
    }
    bindLineListCommands(*this, ID_SOPARTS_LIST, ID_SOPARTS_INSERT, ID_SOPARTS_EDIT,
                         ID_SOPARTS_DELETE, [this](int id) { onCommand(id); });
    onClick(ID_SOPARTS_OK, [this] { okPressed(); });
    setFocus(ID_SOPARTS_LIST);
    globalFunc->showDialog(this, 1);
}

void SOPartsDlg::onCommand(int id) {
    Control& list = control(ID_SOPARTS_LIST);
    // Guards Edit and Delete on an empty list, whichever way the command arrives; Insert passes.
    if (id != ID_SOPARTS_INSERT && list.count() == 0) return;
    so_.partsListCommand(id, list, control(ID_SOPARTS_EDIT), control(ID_SOPARTS_DELETE), *this,
                         job_);
}

// The amounts are bound to the dialog's own members, and the header is not touched here. Zero
// amounts are accepted; newSO leaves out a deposit that adds up to nothing.
SODepositDlg::SODepositDlg(Window* parent) : kzFormDialog(parent, DLG_SO_DEPOSIT, HELP_SO_DEPOSIT) {
    bindNumber(ID_SODEPOSIT_CASH, cash, price2Picture);
    bindNumber(ID_SODEPOSIT_CHECK, check, price2Picture);
    bindNumber(ID_SODEPOSIT_CARD, card, price2Picture);
    setFocus(ID_SODEPOSIT_CASH);
    globalFunc->showDialog(this, 1);
}

SOEntryDlg::SOEntryDlg(Window* parent, int16_t mode)
    : kzFormDialog(parent, DLG_SO_ENTRY, HELP_SO_ENTRY) {
    // The mode affects nothing but the prompt: 1 asks for an SO to edit, other values such as
    // reprintSO's 3 for one to select.
    setStatic(ID_SOENTRY_PROMPT, mode == 1 ? "SO to Edit:" : "SO to Select:");
    // Bound without a picture, so a "?" can be typed to start the search in askExistingSO.
    bindText(ID_SOENTRY_TEXT, text);
    setFocus(ID_SOENTRY_TEXT);
    globalFunc->showDialog(this, 1);
}

SelectSODlg::SelectSODlg(Window* parent, const std::vector<std::string>& lines)
    : kzFormDialog(parent, DLG_SELECT_SO, HELP_SELECT_SO) {
    Control& list = control(ID_SELECTSO_LIST);
    for (const std::string& line : lines) list.addLine(line);
    // With the first line selected, OK straight away chooses it.
    if (list.count() > 0) list.select(0);
    setFocus(ID_SELECTSO_LIST);
    onDoubleClick(ID_SELECTSO_LIST, [this] { okPressed(); });
    globalFunc->showDialog(this, 1);
    // Set after OK alone, and holds the whole line; the callers take the SO number from its start.
    if (result() == IdOk) chosen = control(ID_SELECTSO_LIST).text();
}

// The amounts already in the header, the deposit among them, are handed to the base dialog as its
// starting values. The header itself is not changed: completeSO reads amounts() after OK and
// stores them. The caption is set before showDialog so that it is there when the dialog appears.
SOPaidDlg::SOPaidDlg(Window* parent, int resourceId, const TSOHeader& header)
    : InvoicePaidDlg(parent, resourceId, HELP_SO_PAID,
                     amountsOf(header, header.prepaid, header.cashTendered, header.checkTendered,
                               header.cardTendered, header.onAccount)) {
    setCaption("Payment Information");
    globalFunc->showDialog(this, 1);
}
