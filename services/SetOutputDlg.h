#pragma once

#include <cstdint>
#include <memory>

#include "services/ReportResources.h"
#include "services/kzFormDialog.h"
#include "services/zAbstractPrinterDisplay.h"

// "Output Destination": where a report goes. choice holds the id of the selected button:
// Printer (initially), Screen or File.
class SetOutputDlg : public kzFormDialog {
  public:
    static constexpr int16_t kPrinter = ID_OUTPUT_PRINTER;
    static constexpr int16_t kScreen = ID_OUTPUT_SCREEN;
    static constexpr int16_t kFile = ID_OUTPUT_FILE;

    SetOutputDlg(Window* parent, int resourceId);
    int16_t choice = kPrinter;
};

// The output choice before a report: a device ready for startDoc, or null when the user
// cancelled (here, in the save dialog or in the Print dialog) or the file could not be made.
std::unique_ptr<zAbstractPrinterDisplay> chooseOutput(Window* owner);
