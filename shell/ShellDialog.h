#pragma once

#include <cstdint>

#include "platform/zApp.h"
#include "platform/zFormDialog.h"

// A dialog of the shell with its help context: F1 opens that topic while the dialog (or one
// it returned to) has the focus.
class ShellDialog : public zFormDialog {
  public:
    ShellDialog(Window* parent, int templateId, int16_t helpContext)
        : zFormDialog(parent, templateId) {
        currentHelpContext = helpContext;
        onFocus(0, [helpContext] { currentHelpContext = helpContext; });
    }
};
