/*
 * Edits a number in a dialog that runs inside its constructor, and repeats that dialog until the
 * number is acceptable or the user cancels.
 */
#include "services/SequenceEntryDlg.h"

#include <string>

#include "platform/MessageBox.h"
#include "services/GlobalFunc.h"
#include "services/ServicesResources.h"

SequenceEntryDlg::SequenceEntryDlg(Window* parent, int templateId, uint32_t number,
                                   const char* kind)
    : kzFormDialog(parent, templateId, helpContextId), number(number) {
    setStatic(ID_SEQUENCE_HEADING, "Next " + std::string(kind != nullptr ? kind : "") + " Number");
    // The parameter hides the member of the same name; without this-> the edited value would be
    // lost with the parameter.
    bindNumber(ID_SEQUENCE_NUMBER, this->number, "##########");
    setFocus(ID_SEQUENCE_NUMBER);
    globalFunc->showDialog(this, 1);
}

int16_t SequenceEntryDlg::enterNumber(Window* parent, int templateId, const char* kind,
                                      uint32_t nextNumber, uint32_t& entered,
                                      const char* tooLarge) {
    for (;;) {
        SequenceEntryDlg dialog(parent, templateId, entered, kind);
        if (dialog.result() != IdOk) return 0;
        // Kept even when refused, so the next round shows it again.
        entered = dialog.number;
        if (entered > kLargestNumber)
            MessageBox::show(parent, tooLarge, "Error", MsgIcon::Stop, MsgButtons::Ok);
        else if (entered > nextNumber)
            return 1;
        else
            globalFunc->reportSequenceRefused(parent);
    }
}
