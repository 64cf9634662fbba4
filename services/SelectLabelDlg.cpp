/*
 * Binds two radio buttons to layout, then runs the dialog inside the constructor.
 */
#include "services/SelectLabelDlg.h"

#include "services/GlobalFunc.h"

SelectLabelDlg::SelectLabelDlg(Window* parent, int templateId)
    : kzFormDialog(parent, templateId, helpContextId) {
    bindRadio({oneAcross, threeAcross}, layout);
    setFocus(layout);
    globalFunc->showDialog(this, 1);
}
