#include "shell/Commands.h"

#include <cstring>
#include <memory>

#include "platform/MessageBox.h"
#include "platform/zApp.h"
#include "services/GlobalFunc.h"
#include "shell/AppMain.h"
#include "shell/EmpFunc.h"
#include "shell/KvInfoFunc.h"
#include "shell/MainWindow.h"
#include "storage/TConfig.h"

namespace commands {

int16_t exitProgram(mainWindow&, int16_t) {
    zApp::instance().postQuit(0);
    return 1;
}

int16_t help(mainWindow& window, int16_t) {
    zApp::instance().help(&window, 5001);
    return 1;
}

int16_t logoff(mainWindow& window, int16_t) {
    if (configRecord->securityEnabled == 0) return 1;
    std::memset(currentUser, 0, sizeof *currentUser);
    enableMenuByRights(window);
    auto emp = std::make_unique<EmpFunc>(&window);
    const int16_t result = emp->login();
    emp.reset();
    if (result == 1)
        enableMenuByRights(window);
    else
        zApp::instance().postQuit(0);
    return 1;
}

int16_t about(mainWindow& window, int16_t) {
    showAbout(window);
    return 1;
}

int16_t notYetFunctional(mainWindow& window, int16_t) {
    MessageBox::show(&window, "This selection is not yet functional.", "Message",
                     MsgIcon::Information, MsgButtons::Ok);
    return 1;
}

int16_t backupRestore(mainWindow& window, int16_t) {
    globalFunc->backupRestore(&window);
    return 1;
}

int16_t fileViewer(mainWindow& window, int16_t) {
    globalFunc->selectAndViewFile(&window);
    return 1;
}

int16_t users(mainWindow& window, int16_t id) {
    auto emp = std::make_unique<EmpFunc>(&window);
    switch (id) {
        case 183:
            emp->newUser();
            break;
        case 184:
            emp->editUser();
            break;
        case 185:
            emp->deleteUser();
            break;
        case 186:
            emp->resetPassword();
            break;
        case 187:
            emp->changePassword();
            break;
        case 233:
            emp->verifyIndex();
            break;
        default:
            break;
    }
    return 1;
}

int16_t customization(mainWindow& window, int16_t id) {
    auto kv = std::make_unique<KvInfoFunc>(&window);
    switch (id) {
        case 103:
            kv->companyInformation();
            break;
        case 104:
            kv->disclaimerLines();
            break;
        case 105:
            kv->defaultValues();
            break;
        case 203:
            kv->serviceOrderDefaults();
            break;
        case 217:
            kv->security();
            break;
        case 180:
            kv->dataLocation();
            break;
        default:
            break;
    }
    return 1;
}

}  // namespace commands
