#include <fstream>
#include <string>

#include "platform/FileDialog.h"
#include "platform/zApp.h"
#include "services/GlobalFunc.h"
#include "services/zAbstractPrinterDisplay.h"

void GlobalFunc::selectAndViewFile(Window* owner) {
    std::optional<std::string> path = openFileDialog(owner, "Select File",
                                                     {{"Text Files (*.TXT)", "*.TXT"},
                                                      {"Report Files (*.RPT)", "*.RPT"},
                                                      {"All Files (*.*)", "*.*"}});
    if (path) viewFile(owner, path->c_str(), 0);
}

void showScreenReport(Window* owner, const std::string& path, const std::string& title) {
    if (zApp::exists()) {
        std::ifstream file(path, std::ios::binary);
        zApp::instance().display().reportShown(title, file);
    }
    globalFunc->viewFile(owner, path.c_str(), 1);
}
