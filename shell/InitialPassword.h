#pragma once

#include <string>

// The password that New User and Reset Password give: the setting initialPassword of
// KVSETUP.CFG in the data directory (a line "initialPassword=TEXT"; every workstation sharing
// the data directory reads the same file), "QWVN7X" when the file or the line is missing. At most
// 16 characters are used. The text is never shown or logged; callers wipe it after use.
inline constexpr const char* kSettingsFile = "KVSETUP.CFG";
inline constexpr std::size_t kMaxPasswordLength = 16;

std::string initialPassword();
