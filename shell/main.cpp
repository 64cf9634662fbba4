// Start of the program: options, the display, the application object, the start routine.
#include <unistd.h>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "platform/ScriptDisplay.h"
#include "platform/WebDisplay.h"
#include "platform/zApp.h"
#include "platform/zAppFrame.h"
#include "resources/Resources.h"
#include "services/AboutDlg.h"
#include "services/RecordFileUiImpl.h"
#include "storage/TDataPaths.h"

namespace {

struct Options {
    std::string programDir;
    std::optional<std::string> playFile;
    std::optional<std::string> listen;
    std::optional<std::string> tokenFile;
};

constexpr const char* kUsage =
    "usage: korvane [--program-dir DIR] [--listen ADDR:PORT] [--token-file FILE]\n"
    "       korvane [--program-dir DIR] --play FILE\n";

// "ADDR:PORT", "[::1]:PORT" or ":PORT"; nullopt when malformed.
std::optional<WebOptions> parseListen(const std::string& text) {
    WebOptions o;
    const auto colon = text.rfind(':');
    if (colon == std::string::npos) return std::nullopt;
    std::string host = text.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    if (!host.empty()) o.host = host;
    const std::string port = text.substr(colon + 1);
    if (port.empty() || port.size() > 5 ||
        port.find_first_not_of("0123456789") != std::string::npos || std::stoi(port) > 65535)
        return std::nullopt;
    o.port = static_cast<unsigned short>(std::stoi(port));
    return o;
}

std::string executableDirectory() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    std::string p(path, static_cast<std::size_t>(n));
    const auto slash = p.rfind('/');
    return slash == std::string::npos ? "." : p.substr(0, slash == 0 ? 1 : slash);
}

std::optional<Options> parseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--program-dir" || arg == "--play") && i + 1 < argc) {
            (arg == "--play" ? o.playFile.emplace() : o.programDir) = argv[++i];
        } else if ((arg == "--listen" || arg == "--token-file") && i + 1 < argc) {
            (arg == "--listen" ? o.listen : o.tokenFile) = argv[++i];
        } else {
            std::cerr << "korvane: unknown option " << arg << "\n" << kUsage;
            return std::nullopt;
        }
    }
    if (o.programDir.empty()) o.programDir = executableDirectory();
    return o;
}

// The main window until the real one exists: Help and Exit.
class StartFrame : public zAppFrame {
  public:
    StartFrame() : zAppFrame("Korvane 4.00", 75) {
        onFocus(0, [] { currentHelpContext = 0; });
    }
    bool command(int id) override {
        if (id == 99) zApp::instance().help(this, 5001);
        if (id == 50) zApp::instance().postQuit(0);
        return id == 99 || id == 50;
    }
};

// Until the start-up reads DATA.DAT, the data live in the program directory.
bool setPaths(const std::string& given) {
    std::error_code ignored;
    std::string programDir = std::filesystem::absolute(given, ignored).lexically_normal().string();
    while (programDir.size() > 1 && programDir.back() == '/') programDir.pop_back();
    if (programDir.size() >= sizeof pathRecord->programDirectory) {
        std::cerr << "korvane: the program directory path is longer than "
                  << sizeof pathRecord->programDirectory - 1 << " characters\n";
        return false;
    }
    programDir.copy(pathRecord->programDirectory, programDir.size());
    programDir.copy(pathRecord->dataDirectory, programDir.size());
    return true;
}

int appMain(zApp& app) {
    StartFrame frame;
    frame.show();
    app.loadAccelerators(75);
    { AboutDlg about(&frame, 1124); }
    return app.runMessageLoop();
}

int runInBrowser(const Options& options, ResourceSet resources) {
    WebOptions web;
    if (options.listen) {
        const auto listen = parseListen(*options.listen);
        if (!listen) {
            std::cerr << "korvane: --listen wants ADDR:PORT, not " << *options.listen << "\n";
            return 2;
        }
        web = *listen;
    }
    std::string error;
    if (options.tokenFile) {
        const auto token = readTokenFile(*options.tokenFile, &error);
        if (!token) {
            std::cerr << "korvane: " << error << "\n";
            return 2;
        }
        web.token = *token;
    }
    auto display = WebDisplay::open(web, &error);
    if (!display) {
        std::cerr << "korvane: " << error << "\n";
        return 2;
    }
    std::cout << "Korvane is at " << display->url() << std::endl;
    zApp app(*display, std::move(resources));
    app.setProgramDirectory(options.programDir);
    return appMain(app);
}

}  // namespace

int main(int argc, char** argv) {
    const auto options = parseOptions(argc, argv);
    if (!options) return 2;
    std::string error;
    auto resources = ResourceSet::parse(embeddedResources(), &error);
    if (!resources) {
        std::cerr << "korvane: " << error << "\n";
        return 2;
    }
    if (!options->playFile) return runInBrowser(*options, std::move(*resources));
    auto lines = ScriptDisplay::readScript(*options->playFile, &error);
    if (!lines) {
        std::cerr << "korvane: " << error << "\n";
        return 2;
    }
    if (!setPaths(options->programDir)) return 2;
    ScriptDisplay display(std::move(*lines), std::cout);
    {
        RecordFileUiImpl recordUi;
        ScopedRecordFileUi installed(recordUi);
        zApp app(display, std::move(*resources));
        app.setProgramDirectory(options->programDir);
        appMain(app);
    }
    return display.finish();
}
