/*
 * Lends tests a temporary directory that disappears with its object, and runs shell tools to
 * capture their output or find out whether they are installed.
 */
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

class PrintTempDir {
  public:
    PrintTempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kvprnXXXXXX").string();
        // mkdtemp replaces the X characters in place, so pattern then holds the real name. On
        // failure path_ stays empty and the destructor removes nothing.
        path_ = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~PrintTempDir() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    // A copy would delete the directory while the other object still uses it.
    PrintTempDir(const PrintTempDir&) = delete;
    PrintTempDir& operator=(const PrintTempDir&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// Standard output of a test tool run through the shell (paths come from mkdtemp).
inline std::string commandOutput(const std::string& command) {
    std::string out;
    // The deleter closes the pipe on return and is not run for a null pointer.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return out;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.append(buffer, n);
    return out;
}

inline bool haveTool(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}
