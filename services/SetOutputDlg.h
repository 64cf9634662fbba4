#pragma once

#include <cstdint>
#include <memory>

#include "services/kzFormDialog.h"
#include "services/zAbstractPrinterDisplay.h"

// "Output Destination": where a report goes. choice holds the id of the selected button:
// 101 Printer (initially), 102 Screen, 103 File.
class SetOutputDlg : public kzFormDialog {
  public:
    static constexpr int16_t kPrinter = 101;
    static constexpr int16_t kScreen = 102;
    static constexpr int16_t kFile = 103;

    SetOutputDlg(Window* parent, int resourceId);
    int16_t choice = kPrinter;
};

// The output choice before a report: a device ready for startDoc, or null when the user
// cancelled (here, in the save dialog or in the Print dialog) or the file could not be made.
std::unique_ptr<zAbstractPrinterDisplay> chooseOutput(Window* owner);
