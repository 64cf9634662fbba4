/*
 * Builds the main frame with its status band, runs menu commands through the command table and
 * keeps the menu in line with the user's rights. A session begins in startDataDirectorySession.
 * With security on it goes through loginAgain, which applies the new user's rights or ends the
 * program; with security off it opens the menu without a login.
 */
#include "shell/MainWindow.h"

#include <cstring>
#include <utility>

#include "platform/zApp.h"
#include "shell/EmpFunc.h"
#include "shell/MenuTable.h"
#include "shell/ShellResources.h"
#include "storage/TConfig.h"
#include "storage/TUser.h"

StatusLine* statusLine = nullptr;

namespace {
constexpr int kStatusPaneId = 1;
const FontSpec kStatusFont{"Helv", 120, 400};
constexpr int kBandPadding = 7;
}  // namespace

mainWindow::mainWindow(std::string title) : zAppFrame(std::move(title), MENU_MAIN) {
    const int height = PaneDisplay::toFont(kStatusFont).charHeight() + kBandPadding;
    zPane& band = addBottomBand(kStatusPaneId, height);
    statusDisplay_ = std::make_unique<PaneDisplay>(band);
    status_ = std::make_unique<StatusLine>(
        *statusDisplay_, band.clientSize().w,
        [](int id) -> std::optional<std::string> {
            if (!zApp::exists()) return std::nullopt;
            return zApp::instance().resources().string(id, 99);
        },
        kStatusFont);
    statusLine = status_.get();
    band.onPaint([this](zPane& pane) {
        status_->resize(VisRect{0, 0, pane.clientSize().w, pane.clientSize().h});
        status_->paint();
    });
    band.invalidate();
    onMenuSelect(
        [this](int id, bool closed) { status_->menuHint(id, closed ? 0xFFFF : 0, !closed); });
    onFocus(0, [] { currentHelpContext = 0; });
}

mainWindow::~mainWindow() {
    // Cleared before the object goes, so that the global never points to a destroyed StatusLine.
    statusLine = nullptr;
    status_.reset();
}

bool mainWindow::command(int commandId) {
    const CommandRow* c = findMenuCommand(static_cast<int16_t>(commandId));
    // An unknown identifier and a row without a function both give false, which tells the caller
    // that nothing ran.
    if (!c || !c->run) return false;
    c->run(*this, static_cast<int16_t>(commandId));
    return true;
}

void enableMenuItem(zMenu& menu, int commandId, bool on) {
    if (menu.has(commandId)) menu.enable(commandId, on);
}

void enableMenuByRights(mainWindow& window) {
    applyRights(*currentUser, [&](int16_t id, bool on) { enableMenuItem(window.menu(), id, on); });
    window.notifyChanged();
}

void disableSecurityItems(mainWindow& window) {
    enableMenuItem(window.menu(), CM_USER_LOGOFF, false);
    enableMenuItem(window.menu(), CM_USER_CHANGE_YOUR_PASSWORD, false);
    window.notifyChanged();
}

int16_t loginAgain(mainWindow& window) {
    // Zeroed before the login, so the previous user's rights are gone from record and menu while
    // the dialog is open.
    std::memset(currentUser, 0, sizeof *currentUser);
    enableMenuByRights(window);
    const int16_t result = EmpFunc(&window).login();
    if (result == 1) {
        enableMenuByRights(window);
    } else {
        zApp::instance().postQuit(0);
    }
    return result;
}

int16_t startDataDirectorySession(mainWindow& window) {
    if (configRecord->securityEnabled != 0) {
        enableMenuItem(window.menu(), CM_USER_LOGOFF, true);
        return loginAgain(window);
    }
    std::memset(currentUser, 0, sizeof *currentUser);
    // The manager flag is set in a temporary record only; currentUser stays all zero.
    TUser everyRight{};
    everyRight.manager = 1;
    applyRights(everyRight, [&](int16_t id, bool on) { enableMenuItem(window.menu(), id, on); });
    // Must follow applyRights, which could otherwise switch these items on again.
    disableSecurityItems(window);
    return 1;
}
