/*
 * Gives a test a scratch directory of its own with helpers to read and write files in it, and a
 * function that sets the program and data directories in the path record. That record is shared by
 * the whole process, so a later call replaces the earlier paths.
 */
#pragma once

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "storage/TDataPaths.h"

// A fresh directory that is removed with everything in it when the test ends.
class TempDir {
  public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kvshellXXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer rather
        // than a literal.
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(path_, ignored);
    }
    // With a copy, the first of the two destroyed would remove the directory the other still uses.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(file(name), std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) const {
        // A file that cannot be opened reads as an empty string, so a test must call exists to
        // tell a missing file from an empty one.
        std::ifstream in(file(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(file(name)); }

  private:
    std::string path_;
};

// Points both directories of the path record at dir.
inline void usePaths(const std::string& program, const std::string& data) {
    // Cleared first because strncpy writes no terminator when the path has 79 characters or more.
    std::memset(pathRecord, 0, sizeof *pathRecord);
    std::strncpy(pathRecord->programDirectory, program.c_str(), 79);
    std::strncpy(pathRecord->dataDirectory, data.c_str(), 79);
}
