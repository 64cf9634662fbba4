#include "storage/TDataPaths.h"

#include <cstring>

namespace {
TDataPaths paths{};

std::string join(const char* directory, std::size_t width, const char* name) {
    std::string path(directory, strnlen(directory, width));
    if (path.empty() || path.back() != '/') path += '/';
    return path + name;
}
}  // namespace

TDataPaths* pathRecord = &paths;

std::string dataPath(const char* name) {
    return join(pathRecord->dataDirectory, sizeof pathRecord->dataDirectory, name);
}

std::string programPath(const char* name) {
    return join(pathRecord->programDirectory, sizeof pathRecord->programDirectory, name);
}
