/*
 * Connects the shell's menu commands to the code that carries them out, through one constant table
 * that shellCommands() hands to its caller. A row holds the command id, a pointer to the TUser
 * permission word that goes with it or nullptr, and a handler. Handlers are either the small
 * functions here, which pass the work to zApp, globalFunc or the login code, or runFunc instances
 * naming a class and one of its member functions. All handlers share one signature, so the int16_t
 * is present even where it is not used.
 */
#include "shell/Commands.h"

#include <string>

#include "platform/MessageBox.h"
#include "platform/zApp.h"
#include "services/GlobalFunc.h"
#include "shell/AppMain.h"
#include "shell/BatchFunc.h"
#include "shell/EmpFunc.h"
#include "shell/KvInfoFunc.h"
#include "shell/MainWindow.h"
#include "shell/ShellResources.h"
#include "storage/TConfig.h"
#include "storage/TDataPaths.h"
#include "storage/TUser.h"
#include "storage/TextField.h"

namespace {

void exitProgram(Window&, int16_t) {
    zApp::instance().postQuit(0);
}

void help(Window& owner, int16_t) {
    zApp::instance().help(&owner, HELP_MAIN_TOPIC);
}

// The shell runs its commands with the main window as owner.
void logoff(Window& owner, int16_t) {
    // With securityEnabled 0 the command does nothing and the current user stays in place.
    if (configRecord->securityEnabled == 0) return;
    loginAgain(static_cast<mainWindow&>(owner));
}

// Rights and settings belong to a data directory: a new one logs the user off and runs its own
// login before any other command.
void dataLocation(Window& owner, int16_t) {
    // A copy of the text, not a view: the dialog may change dataDirectory in place, and the
    // comparison below needs the old value.
    const std::string before(fieldText(pathRecord->dataDirectory));
    KvInfoFunc(&owner).dataLocation();
    // The stored text decides, not how the dialog was closed. Going from /data/a to /data/b starts
    // a new session, while a cancel or the same directory again keeps the user logged in.
    if (fieldText(pathRecord->dataDirectory) != before)
        startDataDirectorySession(static_cast<mainWindow&>(owner));
}

void about(Window& owner, int16_t) {
    showAbout(owner);
}

void notYetFunctional(Window& owner, int16_t) {
    MessageBox::show(&owner, "This selection is not yet functional.", "Message",
                     MsgIcon::Information, MsgButtons::Ok);
}

void backupRestore(Window& owner, int16_t) {
    globalFunc->backupRestore(&owner);
}

void fileViewer(Window& owner, int16_t) {
    globalFunc->selectAndViewFile(&owner);
}

// clang-format off
const CommandRow kCommands[] = {
    {CM_SALES_EXIT, nullptr, exitProgram},
    {CM_USER_NEW_USER, &TUser::addEditUsers, runFunc<EmpFunc, &EmpFunc::newUser>},
    {CM_USER_RESET_PASSWORD, &TUser::addEditUsers, runFunc<EmpFunc, &EmpFunc::resetPassword>},
    {CM_USER_EDIT_USER, &TUser::addEditUsers, runFunc<EmpFunc, &EmpFunc::editUser>},
    {CM_USER_CHANGE_YOUR_PASSWORD, &TUser::addEditUsers, runFunc<EmpFunc, &EmpFunc::changePassword>},
    {CM_USER_DELETE_USER, &TUser::addEditUsers, runFunc<EmpFunc, &EmpFunc::deleteUser>},
    {CM_USER_LOGOFF, nullptr, logoff},
    {CM_OPTIONS_BATCH_PROCESSING, &TUser::batchProcessing, runFunc<BatchFunc, &BatchFunc::runCommand>},
    {CM_OPTIONS_BACKUP_RESTORE, nullptr, backupRestore},
    {CM_OPTIONS_CUSTOMIZATION_COMPANY_INFORMATION, &TUser::customization, runFunc<KvInfoFunc, &KvInfoFunc::companyInformation>},
    {CM_OPTIONS_CUSTOMIZATION_DISCLAIMER_LINES, &TUser::customization, runFunc<KvInfoFunc, &KvInfoFunc::disclaimerLines>},
    {CM_OPTIONS_CUSTOMIZATION_DEFAULT_VALUES, &TUser::customization, runFunc<KvInfoFunc, &KvInfoFunc::defaultValues>},
    {CM_OPTIONS_CUSTOMIZATION_SERVICE_ORDER_DEFAULTS, &TUser::customization, runFunc<KvInfoFunc, &KvInfoFunc::serviceOrderDefaults>},
    {CM_OPTIONS_CUSTOMIZATION_SECURITY, &TUser::customization, runFunc<KvInfoFunc, &KvInfoFunc::security>},
    {CM_OPTIONS_DATA_LOCATION, nullptr, dataLocation},
    {CM_OPTIONS_VERIFY_INDEXES_USERS, nullptr, runFunc<EmpFunc, &EmpFunc::verifyIndex>},
    {CM_OPTIONS_FILE_VIEWER, nullptr, fileViewer},
    {CM_OPTIONS_HELP, nullptr, help},
    {CM_RMA_CREATE, &TUser::createRMAs, notYetFunctional},
    {CM_RMA_CREATE_OTHER, &TUser::createRMAs, notYetFunctional},
    {CM_RMA_EDIT, &TUser::editRMAs, notYetFunctional},
    {CM_ABOUT, nullptr, about},
};
// clang-format on

}  // namespace

std::span<const CommandRow> shellCommands() {
    // The span refers to an array of static lifetime, so a caller may keep it without copying the
    // rows.
    return kCommands;
}
