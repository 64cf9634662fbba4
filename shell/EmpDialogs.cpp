/*
 * Builds the dialogs through which EmpFunc asks for IDs and passwords and edits a user record. The
 * entry dialogs bind their fields to strings of the caller. EmpDlg works directly on the caller's
 * TUser and opens one EmpPermissionDlg per permission area, driven by the tables here, so a
 * permission is added by a table row rather than by code. The areas write to the same record as
 * EmpDlg, which means their changes are in memory before EmpDlg itself is closed; writing the
 * record to disk is left to EmpFunc.
 */
#include "shell/EmpDialogs.h"

#include <span>

#include "platform/MessageBox.h"
#include "shell/ShellResources.h"
#include "storage/TConfig.h"

namespace {

// Indexed by the kind given to IDEntryDlg without a range check, so the order is part of the
// interface: kinds 0 to 3.
const char* const kIdPrompts[] = {"ID to Edit:", "ID to Delete:", "ID to Select:", "ID to Reset:"};
// Indexed by kind 0 to 2. EmpFunc::askNewPassword passes its step number as the kind, so the order
// here must follow its steps.
const char* const kPasswordPrompts[] = {"Current Password:", "New Password:", "Confirm Password:"};

// Pairs a check box with the TUser word it shows. The pointer to member lets one dialog class
// serve all areas.
struct PermissionBox {
    int id;
    int16_t TUser::*word;
};

// A per-area permission dialog: one check box per permission word of the record. The words lie
// off their alignment in the packed record, so they are read and written through the helpers.
class EmpPermissionDlg : public kzFormDialog {
  public:
    EmpPermissionDlg(Window* parent, int templateId, int16_t help, TUser& record,
                     std::span<const PermissionBox> boxes)
        : kzFormDialog(parent, templateId, help), record_(record), boxes_(boxes) {
        // Only the value 1 shows as checked. A word with some other value appears unchecked, and
        // OK then stores 0 for it.
        for (const PermissionBox& box : boxes_)
            control(box.id).setCheck(permission(record_, box.word) == 1);
    }
    // OK stores 1 for each checked box and 0 for each other one.
    void run() {
        // Leaving by anything but OK returns before the first store, so the words of the area stay
        // as they were.
        if (exec() != IdOk) return;
        for (const PermissionBox& box : boxes_)
            setPermission(record_, box.word, control(box.id).checked() ? 1 : 0);
    }

  private:
    // The record of the caller, not a copy; it must outlive the dialog.
    TUser& record_;
    // A view of one of the constant tables below, which exist for the whole run of the program.
    std::span<const PermissionBox> boxes_;
};

// The tables from here to kUser hold the boxes of one area each. Each id must be a control of the
// template that kAreas pairs with the table, because the constructor looks all of them up.
constexpr PermissionBox kSales[] = {
    {ID_PERM_CREATE_INVOICES, &TUser::createInvoices},
    {ID_PERM_PROCESS_RETURNS, &TUser::processReturns},
    {ID_PERM_EDIT_INVOICES, &TUser::editInvoices},
    {ID_PERM_VOID_INVOICES, &TUser::voidInvoices},
    {ID_PERM_CREATE_ORDERS, &TUser::createOrders},
    {ID_PERM_EDIT_ORDERS, &TUser::editOrders},
    {ID_PERM_SHIP_ORDERS, &TUser::shipOrders},
    {ID_PERM_VOID_ORDERS, &TUser::voidOrders},
};
constexpr PermissionBox kInventory[] = {{ID_PERM_ADD_CODES, &TUser::addCodes},
                                        {ID_PERM_MODIFY_CODES, &TUser::modifyCodes},
                                        {ID_PERM_QUERY_CODES, &TUser::queryCodes}};
constexpr PermissionBox kPO[] = {{ID_PERM_CREATE_EDIT_POS, &TUser::createEditPOs},
                                 {ID_PERM_RECEIVE_POS, &TUser::receivePOs}};
constexpr PermissionBox kVendor[] = {{ID_PERM_CREATE_VENDORS, &TUser::createVendors},
                                     {ID_PERM_EDIT_VENDORS, &TUser::editVendors}};
constexpr PermissionBox kAR[] = {{ID_PERM_STATEMENTS, &TUser::processStatements},
                                 {ID_PERM_PAYMENTS_ADJUSTMENTS, &TUser::paymentsAdjustments},
                                 {ID_PERM_CUSTOMER_BALANCE, &TUser::viewCustomerBalance}};
constexpr PermissionBox kService[] = {
    {ID_PERM_CREATE_SERVICE_ORDERS, &TUser::createServiceOrders},
    {ID_PERM_EDIT_SERVICE_ORDERS, &TUser::editServiceOrders},
    {ID_PERM_COMPLETE_SERVICE_ORDERS, &TUser::completeServiceOrders}};
constexpr PermissionBox kReports[] = {
    {ID_PERM_AR_REPORTS, &TUser::arReports},
    {ID_PERM_CUSTOMER_REPORTS, &TUser::customerReports},
    {ID_PERM_INVENTORY_REPORTS, &TUser::inventoryReports},
    {ID_PERM_PO_REPORTS, &TUser::poReports},
    {ID_PERM_ORDER_REPORTS, &TUser::orderReports},
    {ID_PERM_VENDOR_REPORTS, &TUser::vendorReports},
    {ID_PERM_SALES_REPORTS, &TUser::salesReports},
    {ID_PERM_SERVICE_REPORTS, &TUser::serviceReports},
};
constexpr PermissionBox kOptions[] = {{ID_PERM_BATCH_PROCESSING, &TUser::batchProcessing},
                                      {ID_PERM_CUSTOMIZATION, &TUser::customization},
                                      {ID_PERM_PURGE_HISTORY, &TUser::purgeHistory},
                                      {ID_PERM_NUMBER_SEQUENCES, &TUser::numberSequences}};
constexpr PermissionBox kUser[] = {{ID_PERM_ADD_EDIT_USERS, &TUser::addEditUsers}};

// What a permission button of EmpDlg needs to open its dialog: the button, the template, the help
// topic and the boxes.
struct PermissionArea {
    int button;
    int templateId;
    int16_t help;
    std::span<const PermissionBox> boxes;
};

// EmpDlg attaches a click handler for each row, so a new area needs a row here and a button with
// that id in the template DLG_EMP.
const PermissionArea kAreas[] = {
    {ID_EMP_SALES, DLG_EMP_SALES, HELP_EMP_SALES, kSales},
    {ID_EMP_INVENTORY, DLG_EMP_INVENTORY, HELP_EMP_INVENTORY, kInventory},
    {ID_EMP_PO, DLG_EMP_PO, HELP_EMP_PO, kPO},
    {ID_EMP_VENDOR, DLG_EMP_VENDOR, HELP_EMP_VENDOR, kVendor},
    {ID_EMP_AR, DLG_EMP_AR, HELP_EMP_AR, kAR},
    {ID_EMP_SERVICE, DLG_EMP_SERVICE, HELP_EMP_SERVICE, kService},
    {ID_EMP_REPORTS, DLG_EMP_REPORTS, HELP_EMP_REPORTS, kReports},
    {ID_EMP_OPTIONS, DLG_EMP_OPTIONS, HELP_EMP_OPTIONS, kOptions},
    {ID_EMP_USER, DLG_EMP_USER, HELP_EMP_USER, kUser},
};

}  // namespace

IDEntryDlg::IDEntryDlg(Window* parent, int kind, std::string& text)
    : kzFormDialog(parent, DLG_ID_ENTRY, HELP_ID_ENTRY) {
    setStatic(ID_ID_PROMPT, kIdPrompts[kind]);
    bindText(ID_ID_TEXT, text, codePicture, {.trim = true});
}

SelectIDDlg::SelectIDDlg(Window* parent, const std::vector<std::string>& lines)
    : kzFormDialog(parent, DLG_SELECT_ID, HELP_SELECT_ID) {
    Control& list = control(ID_SELECT_ID_LIST);
    for (const std::string& line : lines) list.addLine(line);
    if (list.count() > 0) list.select(0);
    setFocus(ID_SELECT_ID_LIST);
    onDoubleClick(ID_SELECT_ID_LIST, [this] { okPressed(); });
}

// Returns the whole line, ID and name together; EmpFunc::pickUser cuts the ID from its front.
std::string SelectIDDlg::chosen() {
    return control(ID_SELECT_ID_LIST).text();
}

PasswordEntryDlg::PasswordEntryDlg(Window* parent, int kind, std::string& text)
    : kzFormDialog(parent, DLG_PASSWORD_ENTRY, HELP_PASSWORD_ENTRY) {
    setStatic(ID_PASSWORD_PROMPT, kPasswordPrompts[kind]);
    bindText(ID_PASSWORD_TEXT, text, codePicture, {.trim = true});
}

LoginDlg::LoginDlg(Window* parent, std::string& id, std::string& password)
    : kzFormDialog(parent, DLG_LOGIN, HELP_LOGIN) {
    // Unlike the other entry dialogs, no trim option is given here, so blanks typed around the ID
    // or password are kept.
    bindText(ID_LOGIN_ID, id, codePicture);
    bindText(ID_LOGIN_PASSWORD, password, codePicture);
}

// manager_ is loaded before the bindings because bindCheck works on this aligned copy instead of
// the word in the packed record.
EmpDlg::EmpDlg(Window* parent, TUser& record)
    : kzFormDialog(parent, DLG_EMP, HELP_EMP), record_(record), manager_(record.manager) {
    bindText(ID_EMP_ID, record.userId, {}, {.trim = true});
    // Entry 5 of the text pictures is built from length 31, giving "X(31)".
    bindText(ID_EMP_NAME, record.userName, textPictures[5]);
    bindCheck(ID_EMP_MANAGER, manager_);
    for (const PermissionArea& area : kAreas) {
        // Capturing area by reference is sound although the loop ends: it refers to an element of
        // the static kAreas, not to a loop-local copy.
        onClick(area.button, [this, &area] {
            EmpPermissionDlg(this, area.templateId, area.help, record_, area.boxes).run();
        });
    }
}

// Callers use this in place of exec(), which would leave a changed manager box in manager_ and
// never bring it to the record.
int EmpDlg::run() {
    const int result = exec();
    if (result == IdOk) record_.manager = manager_;
    return result;
}

bool EmpDlg::okCheck() {
    // Looks at the text in the control. For three blanks find_first_not_of gives npos, so the
    // message appears and the focus returns to the ID.
    if (control(ID_EMP_ID).text().find_first_not_of(' ') != std::string::npos) return true;
    MessageBox::show(this, "A User ID must be entered.", "Error", MsgIcon::Stop, MsgButtons::Ok);
    setFocus(ID_EMP_ID);
    return false;
}
