/*
 * Holds a current directory and a name pattern, and works out from them what a file dialog lists
 * and what a typed name means. The listings read the file system afresh on every call, so a caller
 * asks again once the directory or the pattern has changed. File system queries report through
 * error codes, which end up as a shorter listing, a false or an Answer. One remembered directory
 * is shared by the whole process, so that a later browser can start there.
 */
#include "platform/FileBrowser.h"

#include <fnmatch.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {
std::string& lastDirectory() {
    static std::string directory;
    return directory;
}

bool lessNoCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) <
               std::tolower(static_cast<unsigned char>(y));
    });
}

bool isDirectory(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}
}  // namespace

FileBrowser::FileBrowser(std::string directory, std::vector<FileFilter> filters)
    : directory_(std::move(directory)), filters_(std::move(filters)) {
    if (directory_.empty() || !isDirectory(directory_)) directory_ = startDirectory();
    setFilter(0);
}

void FileBrowser::setFilter(int index) {
    if (index < 0 || index >= static_cast<int>(filters_.size())) {
        // A browser without filters also lands here, through setFilter(0) in the constructor, and
        // then lists every regular file.
        pattern_ = "*.*";
        return;
    }
    filter_ = index;
    pattern_ = filters_[index].pattern;
}

bool FileBrowser::matches(const std::string& name) const {
    // fnmatch would insist on a dot for "*.*" and drop a name such as README, so the catch-all
    // patterns are answered before it.
    if (pattern_ == "*.*" || pattern_ == "*") return true;
    // FNM_PERIOD keeps a wildcard from matching a leading dot: "*.RPT" takes sales.rpt but not
    // .old.rpt.
    return fnmatch(pattern_.c_str(), name.c_str(), FNM_CASEFOLD | FNM_PERIOD) == 0;
}

std::vector<std::string> FileBrowser::files() const {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(directory_, error), end; !error && it != end;
         it.increment(error)) {
        // Kept apart from the loop's error, so an entry that cannot be examined is skipped without
        // ending the listing.
        std::error_code kindError;
        if (!it->is_regular_file(kindError)) continue;
        std::string name = it->path().filename().string();
        if (matches(name)) names.push_back(name);
    }
    std::sort(names.begin(), names.end(), lessNoCase);
    return names;
}

std::vector<std::string> FileBrowser::directories() const {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(directory_, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code kindError;
        if (it->is_directory(kindError)) names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end(), lessNoCase);
    std::vector<std::string> entries;
    if (fs::path(directory_) != fs::path(directory_).root_path()) entries.push_back("[..]");
    for (const std::string& name : names) entries.push_back("[" + name + "]");
    return entries;
}

bool FileBrowser::enterDirectory(std::string_view entry) {
    if (entry.size() < 3 || entry.front() != '[' || entry.back() != ']') return false;
    std::string name(entry.substr(1, entry.size() - 2));
    fs::path target =
        name == ".." ? fs::path(directory_).parent_path() : fs::path(directory_) / name;
    target = target.lexically_normal();
    if (!isDirectory(target)) return false;
    std::error_code error;
    // Opening the directory proves it can be read; directory_ changes only after that, so a failed
    // attempt leaves the browser where it was.
    fs::directory_iterator probe(target, error);
    if (error) return false;
    directory_ = target.string();
    if (directory_.size() > 1 && directory_.back() == '/') directory_.pop_back();
    return true;
}

FileBrowser::Answer FileBrowser::resolve(std::string_view typed, bool mustExist,
                                         std::string& path) {
    std::string name(typed);
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.pop_back();
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.front())))
        name.erase(0, 1);
    if (name.empty()) return Answer::Empty;
    if (name.find_first_of("*?") != std::string::npos && name.find('/') == std::string::npos) {
        pattern_ = name;
        return Answer::ChangedPattern;
    }
    fs::path target =
        (name.front() == '/' ? fs::path(name) : fs::path(directory_) / name).lexically_normal();
    if (isDirectory(target)) {
        directory_ = target.string();
        // Typing ".." in /data/reports normalizes to "/data/". The slash must go, or parent_path()
        // would yield "/data" again and "[..]" would not move up; the root "/" keeps its own.
        if (directory_.size() > 1 && directory_.back() == '/') directory_.pop_back();
        return Answer::ChangedDirectory;
    }
    std::error_code error;
    if (mustExist && !fs::is_regular_file(target, error)) return Answer::NotFound;
    if (!isDirectory(target.parent_path())) return Answer::NoDirectory;
    path = target.string();
    return Answer::Chosen;
}

std::string FileBrowser::startDirectory() {
    // The remembered directory may have been removed since, so it is checked on each use.
    if (!lastDirectory().empty() && isDirectory(lastDirectory())) return lastDirectory();
    std::error_code error;
    fs::path current = fs::current_path(error);
    return error ? std::string("/") : current.string();
}

void FileBrowser::rememberDirectory(const std::string& directory) {
    lastDirectory() = directory;
}
