#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileBrowser.h"

class Window;

// The open and save dialogs over the file system: a name, the files of the selected type in
// the current directory, its subdirectories and the type list. Answer the chosen path, or
// nullopt when the user cancelled. The save dialog asks before replacing an existing file.
std::optional<std::string> openFileDialog(Window* owner, std::string_view title,
                                          const std::vector<FileFilter>& filters);
std::optional<std::string> saveFileDialog(Window* owner, std::string_view title,
                                          const std::vector<FileFilter>& filters);

// Template ids and control ids of the two dialogs.
inline constexpr int kOpenFileTemplate = 9210;
inline constexpr int kSaveFileTemplate = 9211;
inline constexpr int kFileNameEdit = 101;
inline constexpr int kDirectoryText = 102;
inline constexpr int kFileList = 103;
inline constexpr int kDirectoryList = 104;
inline constexpr int kTypeCombo = 105;
