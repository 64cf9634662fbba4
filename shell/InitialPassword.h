#pragma once

#include <string>
#include <vector>

// The password that New User and Reset Password give: the setting initialPassword of
// KVSETUP.CFG in the data directory (a line "initialPassword = TEXT"; every workstation sharing
// the data directory reads the same file), "QWVN7X" when the file or the line is missing.
// Blanks around the key, the '=' and the value are not part of them; blank lines and lines
// starting with '#' are skipped. A line that cannot be used (no '=', an unknown key, a value
// that is empty, not printable UTF-8 or longer than 16 characters) is reported by
// settingsProblems and not used. The text is never shown or logged; callers wipe it after use.
inline constexpr const char* kSettingsFile = "KVSETUP.CFG";
inline constexpr std::size_t kMaxPasswordLength = 16;

std::string initialPassword();

// The setting durableSaves of the same file ("durableSaves = yes" or "no"; no when missing):
// yes makes each save's journal entry reach the disk before its first posting, so that a power
// cut in the middle of a save leaves it to be finished as well, at a cost on every save.
bool durableSaves();

// One text per unusable line: "KVSETUP.CFG line N: ...", without the value; empty when the
// file is missing or every line is fine.
std::vector<std::string> settingsProblems();
