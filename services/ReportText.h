#pragma once

#include <cstdio>
#include <string>

// A report line formatted printf-style (at most 255 characters).
template <class... Args>
std::string reportText(const char* pattern, Args... args) {
    char line[256];
    std::snprintf(line, sizeof line, pattern, args...);
    return line;
}
