#pragma once

#include <cstddef>
#include <string>

// The path record: where the data files and the program live. Directories are absolute Linux
// paths without a trailing '/', kept in the case typed.
struct TDataPaths {
    char dataDirectory[80];
    char programDirectory[80];
};
static_assert(sizeof(TDataPaths) == 160);

// Made at start-up; the data-location command changes it.
extern TDataPaths* pathRecord;

// dataDirectory + '/' + name (the upper-case file name of a record, index or layout file).
std::string dataPath(const char* name);
// programDirectory + '/' + name.
std::string programPath(const char* name);
