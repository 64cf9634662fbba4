/*
 * Sends the report of a fatal index error to standard output, then to the display of the innermost
 * live scope, and ends the process with exit code 1.
 */
#include "shell/FatalReport.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/Display.h"
#include "storage/IndexEngine.h"

namespace {

Display* reportTo = nullptr;

void reportAndEnd(int16_t code, long position) {
    const std::string report = indexErrorReport(code, position);
    std::fputs(report.c_str(), stdout);
    std::fflush(stdout);
    // The page gets the same lines without the indentation.
    std::string text;
    for (std::size_t start = 0; start < report.size();) {
        std::size_t end = report.find('\n', start);
        if (end == std::string::npos) end = report.size();
        std::string_view line(report.data() + start, end - start);
        while (line.starts_with(' ')) line.remove_prefix(1);
        if (!line.empty()) text += (text.empty() ? "" : "\n") + std::string(line);
        // A last line without a newline sets end to the size, so start passes it and the loop
        // stops.
        start = end + 1;
    }
    if (reportTo) reportTo->programFailed(text);
    std::exit(1);
}

}  // namespace

ScopedFatalReport::ScopedFatalReport(Display& display) : previous_(reportTo) {
    reportTo = &display;
    setIndexErrorHandler(reportAndEnd);
}

ScopedFatalReport::~ScopedFatalReport() {
    reportTo = previous_;
    // The handler goes with the outermost scope only.
    if (!reportTo) setIndexErrorHandler(nullptr);
}
