#pragma once

#include <cstddef>
#include <string>

#include "services/ServicesResources.h"
#include "services/kzFormDialog.h"

// Notes of a record (invoice, customer, stock code, PO, vendor) under the caller's heading.
class NotesDlg : public kzFormDialog {
  public:
    static constexpr int16_t helpContextId = HELP_NOTES;
    // Every notes field holds this many characters and its terminator.
    static constexpr std::size_t maxNotesLength = 180;

    // Runs modally; after OK the caller copies notes back into its record.
    NotesDlg(Window* parent, int templateId, const char* heading, const char* notes);

    std::string notes;
};
