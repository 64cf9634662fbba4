#include "shell/EmpDialogs.h"

#include <span>

#include "platform/MessageBox.h"
#include "services/GlobalFunc.h"
#include "services/kzFormDialog.h"
#include "shell/EmpFunc.h"
#include "shell/Password.h"
#include "storage/TConfig.h"
#include "storage/TextField.h"

namespace {

const char* const kIdPrompts[] = {"ID to Edit:", "ID to Delete:", "ID to Select:", "ID to Reset:"};
const char* const kPasswordPrompts[] = {"Current Password:", "New Password:", "Confirm Password:"};

class IDEntryDlg : public kzFormDialog {
  public:
    IDEntryDlg(Window* parent, int kind, std::string& text) : kzFormDialog(parent, 1063, 5069) {
        setStatic(102, kIdPrompts[kind]);
        bindText(101, text, codePicture);
    }
};

class SelectIDDlg : public kzFormDialog {
  public:
    SelectIDDlg(Window* parent, const std::vector<std::string>& lines)
        : kzFormDialog(parent, 1062, 5070) {
        Control& list = control(101);
        for (const std::string& line : lines) list.addLine(line);
        if (list.count() > 0) list.select(0);
        setFocus(101);
        onDoubleClick(101, [this] { okPressed(); });
    }
    std::string chosen() { return control(101).text(); }
};

class PasswordEntryDlg : public kzFormDialog {
  public:
    PasswordEntryDlg(Window* parent, int kind, std::string& text)
        : kzFormDialog(parent, 1060, 5072) {
        setStatic(102, kPasswordPrompts[kind]);
        bindText(103, text, codePicture);
    }
};

class LoginDlg : public kzFormDialog {
  public:
    LoginDlg(Window* parent, std::string& id, std::string& password)
        : kzFormDialog(parent, 1095, 5071) {
        bindText(101, id, codePicture);
        bindText(103, password, codePicture);
    }
};

struct PermissionBox {
    int id;
    int16_t TUser::*word;
};

// A per-area permission dialog: one check box per permission word of the record.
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

// The User Information dialog: ID, name, manager and the buttons of the permission dialogs.
class EmpDlg : public kzFormDialog {
  public:
    EmpDlg(Window* parent, TUser& record, std::string& id, std::string& name)
        : kzFormDialog(parent, 1061, 5060), record_(record) {
        bindText(101, id);
        control(101).limitText(kUserIdMax);
        bindText(102, name, textPictures[5]);
        manager_ = record.manager;
        bindCheck(103, manager_);
        area(104, 1097, 5061, kSales);
        area(105, 1098, 5062, kInventory);
        area(106, 1099, 5120, kPO);
        area(108, 1100, 5063, kVendor);
        area(109, 1101, 5064, kAR);
        area(112, 1103, 5065, kService);
        area(113, 1104, 5066, kReports);
        area(114, 1105, 5067, kOptions);
        area(110, 1106, 5068, kUser);
    }
    int run() {
        const int result = exec();
        if (result == IdOk) record_.manager = manager_;
        return result;
    }

  private:
    void area(int button, int templateId, int16_t help, std::span<const PermissionBox> boxes) {
        onClick(button, [this, templateId, help, boxes] {
            EmpPermissionDlg(this, templateId, help, record_, boxes).run();
        });
    }
    TUser& record_;
    int16_t manager_ = 0;
};

class DialogEmpUi : public EmpUi {
  public:
    explicit DialogEmpUi(Window* owner) : owner_(owner) {}

    bool askId(int kind, std::string& text) override {
        std::string entered = text;
        if (IDEntryDlg(owner_, kind, entered).exec() != IdOk) return false;
        text = entered;
        return true;
    }
    bool chooseId(const std::vector<std::string>& lines, std::string& chosen) override {
        SelectIDDlg dlg(owner_, lines);
        if (dlg.exec() != IdOk) return false;
        chosen = dlg.chosen();
        return true;
    }
    bool askPassword(int kind, std::string& text) override {
        std::string entered;
        const bool ok = PasswordEntryDlg(owner_, kind, entered).exec() == IdOk;
        if (ok) text = entered;
        wipe(entered);
        return ok;
    }
    bool askLogin(std::string& id, std::string& password) override {
        std::string enteredId = id, enteredPassword;
        const bool ok = LoginDlg(owner_, enteredId, enteredPassword).exec() == IdOk;
        if (ok) {
            id = enteredId;
            password = enteredPassword;
        }
        wipe(enteredPassword);
        return ok;
    }
    bool editUser(TUser& record, std::string& id, std::string& name) override {
        std::string enteredId = id, enteredName = name;
        if (EmpDlg(owner_, record, enteredId, enteredName).run() != IdOk) return false;
        id = enteredId;
        name = enteredName;
        return true;
    }
    void error(const std::string& text) override {
        MessageBox::show(owner_, text, "Error", MsgIcon::Stop, MsgButtons::Ok);
    }
    void reportNotFound() override { globalFunc->reportNotFound(owner_); }
    void reportNoMatches() override { globalFunc->reportNoMatches(owner_); }
    void reportOpenFailure() override { globalFunc->reportOpenFailure(owner_); }
    bool confirmDelete(const std::string& id) override {
        return globalFunc->confirmDelete(owner_, "Employee", id.c_str()) == 1;
    }

  private:
    Window* owner_;
};

}  // namespace

std::unique_ptr<EmpUi> makeDialogEmpUi(Window* owner) {
    return std::make_unique<DialogEmpUi>(owner);
}

EmpFunc::EmpFunc(Window* owner) : EmpFunc(makeDialogEmpUi(owner)) {}
