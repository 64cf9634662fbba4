#pragma once

#include <string>
#include <string_view>
#include <vector>

// One entry of a file dialog's type list: "Report Files (*.RPT)" with the pattern "*.RPT".
struct FileFilter {
    std::string label;
    std::string pattern;
};

// What the open and save dialogs show and do, apart from the window: the current directory,
// the files of the selected type in it, its subdirectories, and the name the user typed.
// Patterns match without regard to letter case; "*.*" matches every file.
class FileBrowser {
  public:
    FileBrowser(std::string directory, std::vector<FileFilter> filters);

    const std::string& directory() const { return directory_; }
    const std::vector<FileFilter>& filters() const { return filters_; }
    int filterIndex() const { return filter_; }
    void setFilter(int index);
    const std::string& pattern() const { return pattern_; }

    // Regular files matching the pattern, sorted without regard to case.
    std::vector<std::string> files() const;
    // "[..]" (except at the root), then "[name]" for each subdirectory, sorted.
    std::vector<std::string> directories() const;
    // Enters a directory as directories() lists it; false when it cannot be read.
    bool enterDirectory(std::string_view entry);

    enum class Answer {
        Chosen,            // path is the file
        ChangedDirectory,  // the name was a directory: now listed
        ChangedPattern,    // the name held '*' or '?': now the pattern
        Empty,             // nothing typed
        NotFound,          // must exist and does not
        NoDirectory,       // the folder of the name does not exist
    };
    // Interprets a typed name (relative to the directory, or absolute).
    Answer resolve(std::string_view typed, bool mustExist, std::string& path);

    // The directory the next dialog starts in: the last one a dialog chose a file in, at
    // first the working directory.
    static std::string startDirectory();
    static void rememberDirectory(const std::string& directory);

  private:
    bool matches(const std::string& name) const;

    std::string directory_;
    std::vector<FileFilter> filters_;
    int filter_ = 0;
    std::string pattern_;
};
