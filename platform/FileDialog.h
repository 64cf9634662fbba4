#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileBrowser.h"
#include "platform/PlatformResources.h"

class Window;

// The open and save dialogs over the file system: a name, the files of the selected type in
// the current directory, its subdirectories and the type list. Answer the chosen path, or
// nullopt when the user cancelled. The save dialog asks before replacing an existing file.
std::optional<std::string> openFileDialog(Window* owner, std::string_view title,
                                          const std::vector<FileFilter>& filters);
std::optional<std::string> saveFileDialog(Window* owner, std::string_view title,
                                          const std::vector<FileFilter>& filters);

// Template ids and control ids of the two dialogs.
inline constexpr int kOpenFileTemplate = DLG_OPEN_FILE;
inline constexpr int kSaveFileTemplate = DLG_SAVE_FILE;
inline constexpr int kFileNameEdit = ID_FILE_NAME;
inline constexpr int kDirectoryText = ID_FILE_DIRECTORY;
inline constexpr int kFileList = ID_FILE_LIST;
inline constexpr int kDirectoryList = ID_FILE_DIRECTORIES;
inline constexpr int kTypeCombo = ID_FILE_TYPE;
