#pragma once

#include <cstdint>
#include <string>

#include "services/ProgressText.h"
#include "services/ServicesResources.h"
#include "services/kzFormDialog.h"

// The progress window of a long loop: modeless, a title line and Cancel. While it exists its
// owner is disabled and shows the wait cursor. The loop calls checkCancel or showMessage once
// per record (which lets the user press Cancel) and stops when it answers non-zero.
// Progress windows nest: one over another restores exactly what it changed.
class StatusWindow : public kzFormDialog {
  public:
    static constexpr int templateId = DLG_STATUS_WINDOW;

    // Shown at once; noCancel non-zero disables Cancel, so the loop always runs to its end.
    StatusWindow(Window* owner, const char* title, int16_t noCancel = 0);
    ~StatusWindow() override;

    // One step without a record text; answers cancelled.
    int16_t checkCancel();
    // One step showing text (for example the record number); answers cancelled.
    int16_t showMessage(const char* text);
    // Cancel: asks "Cancel this function?" and keeps the answer (1 Yes, 0 No).
    void cancelPressed();

    void closeRequested() override;
    void defaultClick(int id) override;

    // 1 once the user confirmed a cancel.
    int16_t cancelled = 0;

  private:
    Window* owner_;
    bool disabledOwner_ = false;
    ProgressText text_;
    std::string message_;
};
