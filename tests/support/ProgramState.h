#pragma once

#include <cstring>
#include <string>

#include "shell/Startup.h"
#include "storage/TDataPaths.h"

// The program's globals as a new process has them, at the start and at the end of a test, so
// no test sees what another left behind.
class ProgramState {
  public:
    ProgramState() { resetProgramState(); }
    ~ProgramState() { resetProgramState(); }
    ProgramState(const ProgramState&) = delete;
    ProgramState& operator=(const ProgramState&) = delete;
};

// Points the path record at a program and a data directory.
inline void usePaths(const std::string& program, const std::string& data) {
    std::memset(pathRecord, 0, sizeof *pathRecord);
    std::strncpy(pathRecord->programDirectory, program.c_str(),
                 sizeof pathRecord->programDirectory - 1);
    std::strncpy(pathRecord->dataDirectory, data.c_str(), sizeof pathRecord->dataDirectory - 1);
}
