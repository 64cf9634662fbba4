#include "services/NotesDlg.h"

#include "services/GlobalFunc.h"

NotesDlg::NotesDlg(Window* parent, int templateId, const char* heading, const char* notes)
    : kzFormDialog(parent, templateId, helpContextId), notes(notes != nullptr ? notes : "") {
    setStatic(101, heading != nullptr ? heading : "");
    bindMultiLine(102, this->notes, maxNotesLength);
    setFocus(102);
    globalFunc->showDialog(this, 1);
}
