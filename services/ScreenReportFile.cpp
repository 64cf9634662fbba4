/*
 * Picks a directory for temporary reports and creates the first free numbered file in it.
 */
#include "services/ScreenReportFile.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/UniqueFile.h"
#include "storage/TDataPaths.h"

namespace {
std::string temporaryDirectory() {
    const char* tmp = std::getenv("TMP");
    std::error_code error;
    // The error_code overload keeps is_directory from throwing; a failed check falls through to
    // the program directory.
    if (tmp && *tmp && std::filesystem::is_directory(tmp, error)) return tmp;
    std::string program(pathRecord->programDirectory,
                        strnlen(pathRecord->programDirectory, sizeof pathRecord->programDirectory));
    return program.empty() ? "." : program;
}
}  // namespace

int createScreenReportFile(std::string& path) {
    std::string directory = temporaryDirectory();
    // back() needs a non-empty string, which both results of temporaryDirectory are.
    if (directory.back() != '/') directory += '/';
    return createFirstFreeFile(
        [&](int n) { return directory + "TMP" + std::to_string(n) + ".$$$"; }, 0, 9999, path, 0600);
}
