/*
 * Opens the text viewer either on a file the user picks or on a finished report, which is first
 * passed to the application's display object.
 */
#include <fstream>
#include <string>

#include "platform/FileDialog.h"
#include "platform/zApp.h"
#include "services/GlobalFunc.h"
#include "services/zAbstractPrinterDisplay.h"
#include "services/zFileViewer.h"

void GlobalFunc::selectAndViewFile(Window* owner) {
    std::optional<std::string> path = openFileDialog(owner, "Select File",
                                                     {{"Text Files (*.TXT)", "*.TXT"},
                                                      {"Report Files (*.RPT)", "*.RPT"},
                                                      {"All Files (*.*)", "*.*"}});
    // No path means nothing was chosen. The 0 keeps the user's file when the viewer closes.
    if (path) viewFile(owner, path->c_str(), 0);
}

// Does nothing without an application object. An empty title falls back to the path.
void showScreenReport(Window* owner, const std::string& path, const std::string& title) {
    if (zApp::exists()) {
        std::ifstream file(path, std::ios::binary);
        zApp::instance().display().reportShown(title, file);
        // The viewer names the report; its temporary file's name means nothing to the user.
        zFileViewer::open(owner, title.empty() ? path : title, path, 1);
    }
}
