#pragma once

#include <span>

#include "services/CommandTable.h"

// The commands of menu 75 that the shell owns: Exit, Help, About, Logoff, the users, the
// customization and data location, backup and restore, the file viewer, and the three RMA
// commands that are not yet functional.
std::span<const CommandRow> shellCommands();
