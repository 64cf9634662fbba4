#include <fstream>
#include <sstream>
#include <string>

#include "platform/zApp.h"
#include "services/zAbstractPrinterDisplay.h"

void showScreenReport(Window*, const std::string& path, const std::string& title) {
    if (zApp::exists()) {
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        zApp::instance().display().reportShown(title, text.str());
    }
}
