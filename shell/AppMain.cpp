/*
 * Takes the program from its registrations to its exit status. appMain registers what the other
 * modules supply, creates the main window and hands both over to start, which reads the
 * configuration, runs the checks and the login and then stays in the message loop. Each check can
 * end the start early, and every such return comes back through appMain, which tears the window
 * down in one place.
 */
#include "shell/AppMain.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "inventory/CodeFunc.h"
#include "inventory/POFunc.h"
#include "platform/MessageBox.h"
#include "platform/zApp.h"
#include "sales/ARFunc.h"
#include "sales/CustFunc.h"
#include "sales/InvoiceFunc.h"
#include "sales/OrderFunc.h"
#include "sales/SalesCommands.h"
#include "service/SOFunc.h"
#include "services/AboutDlg.h"
#include "shell/BatchFunc.h"
#include "shell/ConfigFiles.h"
#include "shell/EmpFunc.h"
#include "shell/InitialPassword.h"
#include "shell/KvInfoFunc.h"
#include "shell/MainWindow.h"
#include "shell/ShellResources.h"
#include "shell/StartupChecks.h"
#include "storage/FileServices.h"
#include "storage/Journal.h"
#include "storage/TConfig.h"
#include "storage/TDataPaths.h"

void showAbout(Window& owner) {
    AboutDlg about(&owner, DLG_ABOUT);
}

namespace {

// Answers kStartStopped when a check fails, 0 when the login is refused, and otherwise the result
// of the message loop.
int start(zApp& app, mainWindow* window) {
    app.setMainWindow(window);
    window->fitScreen(app.screenSize());
    window->show();
    app.loadAccelerators(ACCEL_MAIN);

    // The shared records are cleared before setUpPictures and the reads below; clearing them any
    // later would wipe out what had been loaded.
    std::memset(configRecord, 0, sizeof *configRecord);
    std::memset(pathRecord, 0, sizeof *pathRecord);
    configfiles::setUpPictures();
    std::memset(currentUser, 0, sizeof *currentUser);
    sharedMode = false;
    setProgramDirectory(app.programDirectory());
    {
        KvInfoFunc kv(nullptr);
        kv.readDataPath();
        kv.readConfig();
    }
    // Before anything posts: a save another workstation left half done is finished first.
    if (journal::open(durableSaves())) journal::recoverOrphans();

    // Any answer but 1 stops the start, before the data version is read.
    if (checkFileHandles() != 1) {
        MessageBox::show(window, app.loadString(STR_FILE_HANDLES, kMaxStringLength), "Error",
                         MsgIcon::Stop, MsgButtons::Ok);
        return kStartStopped;
    }
    const DataVersion data = readDataVersion();
    if (data.older) {
        MessageBox::show(window,
                         "Korvane has detected data created by an older version of Korvane.  "
                         "Please run the conversion routine.",
                         "ERROR", MsgIcon::Stop, MsgButtons::Ok);
        return kStartStopped;
    }
    recalcRequested = data.recalcRequest;

    // Settings that cannot be used are told before anyone relies on them.
    const std::vector<std::string> settings = settingsProblems();
    // Each problem goes to cerr at once, but the message box waits until after the About box. The
    // line break is put only between problems, so two of them give two lines and no empty one.
    std::string told;
    for (const std::string& problem : settings) {
        std::cerr << problem << "\n";
        told += (told.empty() ? "" : "\n") + problem;
    }

    showAbout(*window);
    if (!told.empty())
        MessageBox::show(window, told, "Settings", MsgIcon::Exclamation, MsgButtons::Ok);

    if (configRecord->securityEnabled != 0) {
        auto emp = std::make_unique<EmpFunc>(window);
        const int16_t result = emp->login();
        // The login object is destroyed before its result is acted on. A result other than 1
        // leaves with 0, a normal end, so a requested recalculation is not run.
        emp.reset();
        if (result != 1) return 0;
        enableMenuByRights(*window);
    } else {
        disableSecurityItems(*window);
    }

    // INVOICE.DAT asks for its totals to be computed again, on indexes verified first.
    // Workstations starting together run it once.
    if (recalcRequested) {
        // run(1) shows no setup dialog and keeps the flags as resetFlags leaves them, so it
        // verifies the indexes and neither purges nor packs.
        runRequestedRecalculation([window] {
            BatchFunc(window).run(1);
            InvoiceFunc(window).recalculate();
        });
        recalcRequested = false;
    }

    return app.runMessageLoop();
}

}  // namespace

int appMain(zApp& app) {
    recalcRequested = false;
    // Registration has to come before start(), which already recovers unfinished saves from the
    // journal.
    registerSalesUsageAnswers();
    InvoiceFunc::registerJournalKinds();
    ARFunc::registerJournalKinds();
    OrderFunc::registerJournalKinds();
    POFunc::registerJournalKinds();
    SOFunc::registerJournalKinds();
    CodeFunc::registerJournalKinds();
    CustFunc::registerJournalKinds();
    registerPurchaseOrderAnswers();
    char title[32];
    // Two decimals are always shown, so 3.1 appears as 3.10. snprintf cuts a title that would not
    // fit the buffer.
    std::snprintf(title, sizeof title, "Korvane %.2f", static_cast<double>(programVersion));
    auto window = std::make_unique<mainWindow>(title);
    const int status = start(app, window.get());
    // The application lets go of the window first, so that it never holds a pointer to a destroyed
    // one.
    app.setMainWindow(nullptr);
    window.reset();
    return status;
}
