#pragma once

#include <cstdint>

#include "services/ServicesResources.h"
#include "services/kzFormDialog.h"

// "Next <kind> Number": the next number a document sequence gives, up to ten digits.
class SequenceEntryDlg : public kzFormDialog {
  public:
    static constexpr int16_t helpContextId = HELP_SEQUENCE_ENTRY;

    // Shows number for editing and runs modally; read number after OK.
    SequenceEntryDlg(Window* parent, int templateId, uint32_t number, const char* kind);

    // Document keys are "%8.8ld": a ninth digit would sort the number before the others and
    // break the next-number lookup.
    static constexpr uint32_t kLargestNumber = 99999999;
    static constexpr const char* kTooLarge = "The number entered cannot be greater than 99999999.";

    // The whole entry of a sequence command: shows the dialog until the number entered is
    // greater than nextNumber and at most kLargestNumber (refusing the others, a too large one
    // with tooLarge) or the user cancels. Answers 1 with the accepted number in entered, 0 on
    // Cancel. entered is shown first.
    static int16_t enterNumber(Window* parent, int templateId, const char* kind,
                               uint32_t nextNumber, uint32_t& entered,
                               const char* tooLarge = kTooLarge);

    uint32_t number = 0;
};
