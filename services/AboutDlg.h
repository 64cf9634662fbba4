#pragma once

#include "services/ServicesResources.h"
#include "services/kzFormDialog.h"

// The product name and "Version 4.00".
class AboutDlg : public kzFormDialog {
  public:
    static constexpr int16_t helpContextId = HELP_ABOUT;

    // Runs modally.
    AboutDlg(Window* parent, int templateId);
};
