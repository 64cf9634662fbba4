#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "storage/RecordFileUi.h"

class Window;

// The record-file helper's questions answered with the shared message boxes and the progress
// window, over the window the user is in. Installed at start-up with setRecordFileUi.
class RecordFileUiImpl : public RecordFileUi {
  public:
    // "Unable to open required file." Retry -> true.
    bool retryOpen() override;
    // "Unable to obtain required file lock." Retry -> true.
    bool retryLock() override;
    // An error box with the text.
    void reportDamage(const std::string& text) override;
    // The being-edited question, Yes -> true.
    bool continueEditInUse() override;
    // A progress window over the active window (so one started inside another nests).
    std::unique_ptr<ProgressUi> openProgress(const std::string& title) override;
    // The same window with its Cancel disabled.
    std::unique_ptr<ProgressUi> openProgressWithoutCancel(const std::string& title) override;

  private:
    static Window* activeOwner();
    static std::unique_ptr<ProgressUi> progress(const std::string& title, int16_t noCancel);
};
