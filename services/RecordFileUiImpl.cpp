/*
 * Answers a record-file helper's questions through the shared message boxes and its progress
 * requests through a status window, both over the active window. The application object is checked
 * before the window layer is used: without it a question gets the answer false, a damage report is
 * dropped and a progress object does nothing.
 */
#include "services/RecordFileUiImpl.h"

#include "platform/MessageBox.h"
#include "platform/zApp.h"
#include "services/GlobalFunc.h"
#include "services/StatusWindow.h"

namespace {
class StatusWindowProgress : public ProgressUi {
  public:
    StatusWindowProgress(Window* owner, const std::string& title, int16_t noCancel)
        : window_(std::make_unique<StatusWindow>(owner, title.c_str(), noCancel)) {}
    int16_t checkCancel() override { return window_->checkCancel(); }
    int16_t showMessage(const char* text) override { return window_->showMessage(text); }

  private:
    std::unique_ptr<StatusWindow> window_;
};

// Without a window layer (batch tools, tests) nothing is shown and nothing is cancelled.
class NoProgress : public ProgressUi {
  public:
    int16_t checkCancel() override { return 0; }
    int16_t showMessage(const char*) override { return 0; }
};
}  // namespace

Window* RecordFileUiImpl::activeOwner() {
    return zApp::exists() ? zApp::instance().activeWindow() : nullptr;
}

// The && tests exists() first, so globalFunc is not touched without an application; the two
// questions below rely on the same order.
bool RecordFileUiImpl::retryOpen() {
    return zApp::exists() && globalFunc->reportOpenFailure(activeOwner()) == 4;
}

bool RecordFileUiImpl::retryLock() {
    return zApp::exists() && globalFunc->reportLockFailure(activeOwner()) == IdRetry;
}

void RecordFileUiImpl::reportDamage(const std::string& text) {
    if (zApp::exists())
        MessageBox::show(activeOwner(), text, "Error", MsgIcon::Exclamation, MsgButtons::Ok);
}

bool RecordFileUiImpl::continueEditInUse() {
    return zApp::exists() && globalFunc->confirmEditInUse(activeOwner()) == 1;
}

// Gives an object in both cases, so callers need no null check. The caller owns it, and destroying
// it also destroys the StatusWindow inside.
std::unique_ptr<ProgressUi> RecordFileUiImpl::progress(const std::string& title, int16_t noCancel) {
    if (!zApp::exists()) return std::make_unique<NoProgress>();
    return std::make_unique<StatusWindowProgress>(activeOwner(), title, noCancel);
}

std::unique_ptr<ProgressUi> RecordFileUiImpl::openProgress(const std::string& title) {
    return progress(title, 0);
}

std::unique_ptr<ProgressUi> RecordFileUiImpl::openProgressWithoutCancel(const std::string& title) {
    return progress(title, 1);
}
