#pragma once

#include <optional>
#include <string>

#include "platform/ResourceScript.h"

class Display;

// What both screens (the browser and --play) do around the start routine, so that neither
// runs with a seam the other installs.

// The program directory as an absolute path without a trailing '/' (the folder of the running
// executable when given is empty); nullopt, with the reason in error, when the path record
// cannot hold it whole.
std::optional<std::string> checkedProgramDirectory(const std::string& given, std::string* error);

// Every global of the program as a new process has it: zeroed records, nobody logged in, no
// shared mode, help context 0, no recalculation request, the default record-file UI and clock.
void resetProgramState();

// Installs the record-file UI of the message boxes and progress windows and runs the start
// routine on display with programDir (already checked); the clock is the system's unless a test
// installed another. Answers the start routine's status; the record-file UI is taken back
// before it returns.
int runProgram(Display& display, ResourceSet resources, const std::string& programDir);
