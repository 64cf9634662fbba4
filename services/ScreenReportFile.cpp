#include "services/ScreenReportFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "storage/TDataPaths.h"

namespace {
std::string temporaryDirectory() {
    const char* tmp = std::getenv("TMP");
    std::error_code error;
    if (tmp && *tmp && std::filesystem::is_directory(tmp, error)) return tmp;
    std::string program(pathRecord->programDirectory,
                        strnlen(pathRecord->programDirectory, sizeof pathRecord->programDirectory));
    return program.empty() ? "." : program;
}
}  // namespace

int createScreenReportFile(std::string& path) {
    std::string directory = temporaryDirectory();
    if (directory.back() != '/') directory += '/';
    for (int n = 0; n < 10000; ++n) {
        std::string candidate = directory + "TMP" + std::to_string(n) + ".$$$";
        int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            path = candidate;
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}
