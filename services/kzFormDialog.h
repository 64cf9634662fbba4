#pragma once

#include <cstdint>

#include "platform/zFormDialog.h"

// The base of every dialog of the program: a form dialog that carries its help context.
// Constructing a dialog makes its context current at once; so does its gaining the focus,
// so that F1 opens the topic of the dialog the user is in.
class kzFormDialog : public zFormDialog {
  public:
    // Tag of the constructor whose one number is both the template and the help context.
    struct SameHelpContext {};

    kzFormDialog(Window* parent, int resourceId, int16_t helpContextId);
    // No help context (0).
    kzFormDialog(Window* parent, int resourceId);
    kzFormDialog(Window* parent, int number, SameHelpContext);

    void focusGained() override;

    int16_t helpContext = 0;

  protected:
    // Dialogs shown as another kind of window (the progress window).
    kzFormDialog(Window* parent, int resourceId, int16_t helpContextId, WindowKind kind);
};
