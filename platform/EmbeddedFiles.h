#pragma once

#include <cstddef>
#include <span>

// A file compiled into the program (resource scripts, help topics, the browser front end).
struct EmbeddedFile {
    const char* name;  // path relative to its folder, with '/'
    const unsigned char* data;
    std::size_t size;
};
