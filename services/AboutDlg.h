#pragma once

#include "services/kzFormDialog.h"

// The product name and "Version 4.00".
class AboutDlg : public kzFormDialog {
  public:
    static constexpr int16_t helpContextId = 5107;

    // Runs modally.
    AboutDlg(Window* parent, int templateId);
};
