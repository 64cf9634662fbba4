/*
 * Asks where a report should go and turns the answer into an output device: a temporary file for
 * the screen, a file the user names, or a printer. A cancelled or failed step gives null.
 */
#include "services/SetOutputDlg.h"

#include <optional>
#include <string>

#include "platform/FileDialog.h"
#include "services/ScreenReportFile.h"
#include "storage/FileServices.h"

SetOutputDlg::SetOutputDlg(Window* parent, int resourceId)
    : kzFormDialog(parent, resourceId, HELP_SET_OUTPUT) {
    bindRadio({kPrinter, kScreen, kFile}, choice);
    setFocus(kPrinter);
}

std::unique_ptr<zAbstractPrinterDisplay> chooseOutput(Window* owner) {
    int16_t choice;
    {
        // The inner scope destroys this dialog before a save or print dialog opens, so the choice
        // is copied out first.
        SetOutputDlg dialog(owner, DLG_SET_OUTPUT);
        if (dialog.exec() != IdOk) return nullptr;
        choice = dialog.choice;
    }
    if (choice == SetOutputDlg::kScreen) {
        std::string path;
        int handle = createScreenReportFile(path);
        // A handle of 0 counts as failure too, since the device takes 0 to mean no open file.
        if (handle <= 0) return nullptr;
        auto device = std::make_unique<zAbstractPrinterDisplay>();
        device->outputToFile(owner, handle, path.c_str());
        // The preview opens in the device's destructor, after the file is closed, so the report
        // appears when the caller releases the device.
        device->setScreenPreview(true);
        return device;
    }
    if (choice == SetOutputDlg::kFile) {
        std::optional<std::string> path = saveFileDialog(owner, "Save Report As",
                                                         {{"Report Files (*.RPT)", "*.RPT"},
                                                          {"Text Files (*.TXT)", "*.TXT"},
                                                          {"All Files (*.*)", "*.*"}});
        if (!path) return nullptr;
        int handle = FileServices::openFile(*path, FileServices::kCreate);
        if (handle <= 0) return nullptr;
        auto device = std::make_unique<zAbstractPrinterDisplay>();
        device->outputToFile(owner, handle, path->c_str());
        return device;
    }
    auto device = std::make_unique<zAbstractPrinterDisplay>();
    if (!device->printerSetup(owner)) return nullptr;
    return device;
}
