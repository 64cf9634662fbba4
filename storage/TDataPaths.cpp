/*
 * Builds full file names from the directories in the shared path record. The record is read on
 * each call, so a changed directory applies to the next path.
 */
#include "storage/TDataPaths.h"

#include <cstring>

namespace {
TDataPaths paths{};

// One allocation: a save asks for a path some thirty times.
std::string join(const char* directory, std::size_t width, const char* name) {
    // Bounded by the field width, as a full field has no terminator.
    const std::size_t length = strnlen(directory, width);
    // An empty directory also gets the slash, giving "/" + name.
    const bool slash = length == 0 || directory[length - 1] != '/';
    const std::size_t nameLength = std::strlen(name);
    std::string path;
    path.reserve(length + (slash ? 1 : 0) + nameLength);
    path.append(directory, length);
    if (slash) path += '/';
    path.append(name, nameLength);
    return path;
}
}  // namespace

TDataPaths* pathRecord = &paths;

std::string dataPath(const char* name) {
    return join(pathRecord->dataDirectory, sizeof pathRecord->dataDirectory, name);
}

std::string programPath(const char* name) {
    return join(pathRecord->programDirectory, sizeof pathRecord->programDirectory, name);
}
