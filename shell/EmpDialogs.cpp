#include "shell/EmpDialogs.h"

#include <span>

#include "storage/TConfig.h"

namespace {

const char* const kIdPrompts[] = {"ID to Edit:", "ID to Delete:", "ID to Select:", "ID to Reset:"};
const char* const kPasswordPrompts[] = {"Current Password:", "New Password:", "Confirm Password:"};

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
        for (const PermissionBox& box : boxes_)
            control(box.id).setCheck(permission(record_, box.word) == 1);
    }
    // OK stores 1 for each checked box and 0 for each other one.
    void run() {
        if (exec() != IdOk) return;
        for (const PermissionBox& box : boxes_)
            setPermission(record_, box.word, control(box.id).checked() ? 1 : 0);
    }

  private:
    TUser& record_;
    std::span<const PermissionBox> boxes_;
};

constexpr PermissionBox kSales[] = {
    {129, &TUser::createInvoices}, {130, &TUser::processReturns}, {133, &TUser::editInvoices},
    {212, &TUser::voidInvoices},   {128, &TUser::createOrders},   {131, &TUser::editOrders},
    {132, &TUser::shipOrders},     {213, &TUser::voidOrders},
};
constexpr PermissionBox kInventory[] = {
    {101, &TUser::addCodes}, {102, &TUser::modifyCodes}, {109, &TUser::queryCodes}};
constexpr PermissionBox kPO[] = {{121, &TUser::createEditPOs}, {123, &TUser::receivePOs}};
constexpr PermissionBox kVendor[] = {{120, &TUser::createVendors}, {117, &TUser::editVendors}};
constexpr PermissionBox kAR[] = {{173, &TUser::processStatements},
                                 {182, &TUser::paymentsAdjustments},
                                 {181, &TUser::viewCustomerBalance}};
constexpr PermissionBox kService[] = {{191, &TUser::createServiceOrders},
                                      {192, &TUser::editServiceOrders},
                                      {193, &TUser::completeServiceOrders}};
constexpr PermissionBox kReports[] = {
    {101, &TUser::arReports},    {102, &TUser::customerReports}, {103, &TUser::inventoryReports},
    {104, &TUser::poReports},    {105, &TUser::orderReports},    {106, &TUser::vendorReports},
    {107, &TUser::salesReports}, {109, &TUser::serviceReports},
};
constexpr PermissionBox kOptions[] = {{194, &TUser::batchProcessing},
                                      {103, &TUser::customization},
                                      {101, &TUser::purgeHistory},
                                      {102, &TUser::numberSequences}};
constexpr PermissionBox kUser[] = {{183, &TUser::addEditUsers}};

struct PermissionArea {
    int button;
    int templateId;
    int16_t help;
    std::span<const PermissionBox> boxes;
};

const PermissionArea kAreas[] = {
    {104, 1097, 5061, kSales},   {105, 1098, 5062, kInventory}, {106, 1099, 5120, kPO},
    {108, 1100, 5063, kVendor},  {109, 1101, 5064, kAR},        {112, 1103, 5065, kService},
    {113, 1104, 5066, kReports}, {114, 1105, 5067, kOptions},   {110, 1106, 5068, kUser},
};

}  // namespace

IDEntryDlg::IDEntryDlg(Window* parent, int kind, std::string& text)
    : kzFormDialog(parent, 1063, 5069) {
    setStatic(102, kIdPrompts[kind]);
    bindText(101, text, codePicture, {.trim = true});
}

SelectIDDlg::SelectIDDlg(Window* parent, const std::vector<std::string>& lines)
    : kzFormDialog(parent, 1062, 5070) {
    Control& list = control(101);
    for (const std::string& line : lines) list.addLine(line);
    if (list.count() > 0) list.select(0);
    setFocus(101);
    onDoubleClick(101, [this] { okPressed(); });
}

std::string SelectIDDlg::chosen() {
    return control(101).text();
}

PasswordEntryDlg::PasswordEntryDlg(Window* parent, int kind, std::string& text)
    : kzFormDialog(parent, 1060, 5072) {
    setStatic(102, kPasswordPrompts[kind]);
    bindText(103, text, codePicture, {.trim = true});
}

LoginDlg::LoginDlg(Window* parent, std::string& id, std::string& password)
    : kzFormDialog(parent, 1095, 5071) {
    bindText(101, id, codePicture);
    bindText(103, password, codePicture);
}

EmpDlg::EmpDlg(Window* parent, TUser& record)
    : kzFormDialog(parent, 1061, 5060), record_(record), manager_(record.manager) {
    bindText(101, record.userId, {}, {.trim = true});
    bindText(102, record.userName, textPictures[5]);
    bindCheck(103, manager_);
    for (const PermissionArea& area : kAreas) {
        onClick(area.button, [this, &area] {
            EmpPermissionDlg(this, area.templateId, area.help, record_, area.boxes).run();
        });
    }
}

int EmpDlg::run() {
    const int result = exec();
    if (result == IdOk) record_.manager = manager_;
    return result;
}
