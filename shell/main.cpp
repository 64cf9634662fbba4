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
#include "resources/Resources.h"
#include "services/RecordFileUiImpl.h"
#include "shell/AppMain.h"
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

// The program directory as an absolute path without a trailing '/'; nullopt when the path
// record cannot hold it.
std::optional<std::string> programDirectory(const std::string& given) {
    std::error_code ignored;
    std::string dir = std::filesystem::absolute(given, ignored).lexically_normal().string();
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if (dir.size() >= sizeof pathRecord->programDirectory) {
        std::cerr << "korvane: the program directory path is longer than "
                  << sizeof pathRecord->programDirectory - 1 << " characters\n";
        return std::nullopt;
    }
    return dir;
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
    const auto programDir = programDirectory(options->programDir);
    if (!programDir) return 2;
    ScriptDisplay display(std::move(*lines), std::cout);
    int status = 0;
    {
        RecordFileUiImpl recordUi;
        ScopedRecordFileUi installed(recordUi);
        zApp app(display, std::move(*resources));
        app.setProgramDirectory(*programDir);
        status = appMain(app);
    }
    const int played = display.finish();
    return played != 0 ? played : status;
}
