#include "services/StatusWindow.h"

#include "platform/zApp.h"
#include "services/GlobalFunc.h"
#include "services/ServicesResources.h"
#include "storage/Env.h"

StatusWindow::StatusWindow(Window* owner, const char* title, int16_t noCancel)
    : kzFormDialog(owner, templateId, 0, WindowKind::Progress),
      owner_(owner),
      text_(title != nullptr ? title : "") {
    setStatic(ID_STATUS_TEXT, text_.title());
    onClick(2, [this] { cancelPressed(); });
    setFocus(2);
    if (noCancel != 0) control(2).disable();
    zApp::instance().setWaitCursor(true);
    // An owner that an outer progress window already disabled stays disabled after this one.
    if (owner_ != nullptr && owner_->enabled()) {
        owner_->disable();
        disabledOwner_ = true;
    }
    globalFunc->showDialog(this, 0);
}

StatusWindow::~StatusWindow() {
    removeHandlers(2);
    zApp& app = zApp::instance();
    app.setWaitCursor(false);
    if (disabledOwner_ && app.isAlive(owner_)) owner_->enable();
    hide();
}

int16_t StatusWindow::checkCancel() {
    return showMessage("");
}

int16_t StatusWindow::showMessage(const char* text) {
    message_ = text != nullptr ? text : "";
    zApp::instance().pumpPending();
    if (const auto line = text_.step(message_.c_str(), Env::current().now())) {
        setStatic(ID_STATUS_TEXT, *line);
    }
    return cancelled;
}

void StatusWindow::cancelPressed() {
    cancelled = globalFunc->confirmCancel(this) == 1 ? 1 : 0;
}

// The close box is another way to press Cancel; nothing else may end the window, which
// belongs to the loop that made it.
void StatusWindow::closeRequested() {
    if (control(2).enabled()) cancelPressed();
}

void StatusWindow::defaultClick(int) {}
