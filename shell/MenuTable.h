#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "storage/TUser.h"

class mainWindow;

// Runs one command with the main window as owner; returns 1 (handled).
using CommandHandler = int16_t (*)(mainWindow& window, int16_t id);

// One row per item of menu 75 in menu order (separators have id 0), then the commands that only
// the handler knows. This one table is checked against the menu resource and the string table,
// drives the graying by rights and the dispatch.
struct MenuCommand {
    int16_t id;
    const char* popup;      // "&Reports|&Customer|&Export"; nullptr: no menu item
    const char* text;       // the item's text; nullptr: no menu item
    const char* hint;       // string-table entry of the id; nullptr: none
    int16_t TUser::*right;  // the permission word that grays it; nullptr: never grayed
    CommandHandler run;     // nullptr: not dispatched (its component is not built yet)
};

std::span<const MenuCommand> menuCommands();
// The row of a command id; nullptr for 0 and unknown ids.
const MenuCommand* findMenuCommand(int16_t id);

// The graying of enableMenuByRights for user: first every rights-controlled command is enabled,
// then, unless the user is a manager, each one whose word is 0 is disabled.
void applyRights(const TUser& user, const std::function<void(int16_t id, bool on)>& enableItem);
// Whether the rights of user leave command id enabled.
bool commandAllowed(const TUser& user, int16_t id);
