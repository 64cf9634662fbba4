/*
 * Publishes a dialog's help context in currentHelpContext, at construction and again when it gains
 * the focus.
 */
#include "services/kzFormDialog.h"

#include "platform/zApp.h"

kzFormDialog::kzFormDialog(Window* parent, int resourceId, int16_t helpContextId)
    : zFormDialog(parent, resourceId), helpContext(helpContextId) {
    currentHelpContext = helpContext;
}

kzFormDialog::kzFormDialog(Window* parent, int resourceId) : kzFormDialog(parent, resourceId, 0) {}

// With 1051, template and context are both 1051; the context is narrowed to 16 bits.
kzFormDialog::kzFormDialog(Window* parent, int number, SameHelpContext)
    : kzFormDialog(parent, number, static_cast<int16_t>(number)) {}

kzFormDialog::kzFormDialog(Window* parent, int resourceId, int16_t helpContextId, WindowKind kind)
    : zFormDialog(parent, resourceId, kind), helpContext(helpContextId) {
    currentHelpContext = helpContext;
}

void kzFormDialog::focusGained() {
    // Another dialog may have set its own context meanwhile.
    currentHelpContext = helpContext;
    zFormDialog::focusGained();
}
