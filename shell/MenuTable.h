#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "services/CommandTable.h"
#include "storage/TUser.h"

// The commands of menu 75 and those only the handler knows: the tables of the shell, inventory,
// sales and service joined. Their texts and hints are menu 75's and the string table's; this
// table gives the dispatch and the graying by rights.
std::span<const CommandRow> menuCommands();
// The row of a command id; nullptr for 0 and unknown ids.
const CommandRow* findMenuCommand(int16_t id);

// The graying of enableMenuByRights for user: first every rights-controlled command is enabled,
// then, unless the user is a manager, each one whose word is 0 is disabled.
void applyRights(const TUser& user, const std::function<void(int16_t id, bool on)>& enableItem);
// Whether the rights of user leave command id enabled.
bool commandAllowed(const TUser& user, int16_t id);
