#include "services/RecordFileUiImpl.h"

#include "platform/zApp.h"
#include "services/GlobalFunc.h"
#include "services/StatusWindow.h"

namespace {
class StatusWindowProgress : public ProgressUi {
  public:
    StatusWindowProgress(Window* owner, const std::string& title)
        : window_(std::make_unique<StatusWindow>(owner, title.c_str())) {}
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

bool RecordFileUiImpl::retryOpen() {
    return zApp::exists() && globalFunc->reportOpenFailure(activeOwner()) == 4;
}

bool RecordFileUiImpl::continueEditInUse() {
    return zApp::exists() && globalFunc->confirmEditInUse(activeOwner()) == 1;
}

std::unique_ptr<ProgressUi> RecordFileUiImpl::openProgress(const std::string& title) {
    if (!zApp::exists()) return std::make_unique<NoProgress>();
    return std::make_unique<StatusWindowProgress>(activeOwner(), title);
}
