#pragma once

#include <cstdint>

#include "storage/TUser.h"

class Window;

// A command of menu 75, in the table of the subsystem that owns it. The shell joins the tables of
// the shell, inventory, sales and service into the dispatch and the graying of menu 75.
//
// A subsystem adds a command with one row in its own table (its id named in its resource header):
//   {CM_INVENTORY_NEW, &TUser::addCodes, runFunc<CodeFunc, &CodeFunc::newCode>},
struct CommandRow {
    int16_t id;
    int16_t TUser::*right;  // the permission word that grays it; nullptr: never
    void (*run)(Window& owner,
                int16_t id);  // with the main window as owner; nullptr: not built yet
};

// The action of most rows: makes the command's object with the main window as owner, runs one
// operation of it and lets it go.
template <class Func, auto operation>
void runFunc(Window& owner, int16_t) {
    Func func(&owner);
    (func.*operation)();
}
