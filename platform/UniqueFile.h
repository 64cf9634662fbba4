#pragma once

#include <functional>
#include <string>

#include <sys/types.h>

// Creates the first file named name(n), n from first to last, that does not exist yet, exclusively
// (so two workstations never take the same name), with permission bits mode (less what the umask
// takes away). Answers its handle and sets path, or -1 when none could be made.
int createFirstFreeFile(const std::function<std::string(int)>& name, int first, int last,
                        std::string& path, mode_t mode = 0644);
