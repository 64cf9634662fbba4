// Start of the program: options, the display, the application object, the start routine.
#include <iostream>
#include <optional>
#include <string>

#include "platform/ScriptDisplay.h"
#include "platform/WebDisplay.h"
#include "resources/Resources.h"
#include "shell/Startup.h"

namespace {

// Holds the command line as given. Values are checked later by the code that uses them, and
// programDir stays empty when the option is absent.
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
    // The last colon separates the port, so the colons inside an IPv6 address stay in the host:
    // "[::1]:8080" splits into "[::1]" and "8080", and the brackets are then removed.
    const auto colon = text.rfind(':');
    if (colon == std::string::npos) return std::nullopt;
    std::string host = text.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    // An empty host, as in ":8080", keeps the default from WebOptions.
    if (!host.empty()) o.host = host;
    const std::string port = text.substr(colon + 1);
    // Length and digits are tested before std::stoi runs, so it cannot throw: "" and "123456" stop
    // early, "70000" converts and fails the range test, and "0" is accepted.
    if (port.empty() || port.size() > 5 ||
        port.find_first_not_of("0123456789") != std::string::npos || std::stoi(port) > 65535)
        return std::nullopt;
    o.port = static_cast<unsigned short>(std::stoi(port));
    return o;
}

std::optional<Options> parseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // emplace() yields an empty string to assign to, which gives both arms of the conditional
        // the type std::string. An option that comes last without its value falls through to the
        // error branch, and a repeated option keeps its last value.
        if ((arg == "--program-dir" || arg == "--play") && i + 1 < argc) {
            (arg == "--play" ? o.playFile.emplace() : o.programDir) = argv[++i];
        } else if ((arg == "--listen" || arg == "--token-file") && i + 1 < argc) {
            (arg == "--listen" ? o.listen : o.tokenFile) = argv[++i];
        } else {
            std::cerr << "korvane: unknown option " << arg << "\n" << kUsage;
            return std::nullopt;
        }
    }
    return o;
}

int runInBrowser(const Options& options, const std::string& programDir, ResourceSet resources) {
    WebOptions web;
    if (options.listen) {
        const auto listen = parseListen(*options.listen);
        if (!listen) {
            std::cerr << "korvane: --listen wants ADDR:PORT, not " << *options.listen << "\n";
            return 2;
        }
        // Replaces the whole structure, so it must come before the token is stored.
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
    raiseDescriptorLimit();
    auto display = WebDisplay::open(web, &error);
    if (!display) {
        std::cerr << "korvane: " << error << "\n";
        return 2;
    }
    // std::endl flushes, so the address is visible before runProgram takes over.
    std::cout << "Korvane is at " << display->url() << std::endl;
    return runProgram(*display, std::move(resources), programDir);
}

}  // namespace

// Resources and the program directory are checked before either display is made, and a setup
// failure exits with 2. With --play, the --listen and --token-file values are not looked at.
int main(int argc, char** argv) {
    const auto options = parseOptions(argc, argv);
    if (!options) return 2;
    std::string error;
    auto resources = ResourceSet::parse(embeddedResources(), &error);
    if (!resources) {
        std::cerr << "korvane: " << error << "\n";
        return 2;
    }
    const auto programDir = checkedProgramDirectory(options->programDir, &error);
    if (!programDir) {
        std::cerr << "korvane: " << error << "\n";
        return 2;
    }
    if (!options->playFile) return runInBrowser(*options, *programDir, std::move(*resources));
    auto lines = ScriptDisplay::readScript(*options->playFile, &error);
    if (!lines) {
        std::cerr << "korvane: " << error << "\n";
        return 2;
    }
    ScriptDisplay display(std::move(*lines), std::cout);
    const int status = runProgram(display, std::move(*resources), *programDir);
    const int played = display.finish();
    // A nonzero result from finish wins over the program's status: 3 and 0 exit with 3, 0 and 5
    // exit with 5.
    return played != 0 ? played : status;
}
