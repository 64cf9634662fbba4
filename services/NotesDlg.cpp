/*
 * Sets up the notes form and runs it modally inside its own constructor, so the dialog has already
 * closed when construction ends.
 */
#include "services/NotesDlg.h"

#include "services/GlobalFunc.h"
#include "services/ServicesResources.h"

NotesDlg::NotesDlg(Window* parent, int templateId, const char* heading, const char* notes)
    : kzFormDialog(parent, templateId, helpContextId), notes(notes != nullptr ? notes : "") {
    setStatic(ID_NOTES_HEADING, heading != nullptr ? heading : "");
    bindMultiLine(ID_NOTES_TEXT, this->notes, maxNotesLength);
    setFocus(ID_NOTES_TEXT);
    globalFunc->showDialog(this, 1);
}
