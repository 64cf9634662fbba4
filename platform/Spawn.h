#pragma once

#include <sys/types.h>
#include <string>
#include <vector>

// Starts an outside program with an argument vector, never through a shell. The program
// is looked up on PATH when it holds no '/'. The caller does not wait; finished children
// are reaped by the message loop.
struct SpawnResult {
    bool started = false;
    pid_t pid = -1;
    int error = 0;        // errno of a failed start
    std::string message;  // a failed start, for the user
};

SpawnResult spawnProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& workingDirectory = {});

// Waits for a started program (tests); answers its exit status, or -1.
int waitForProgram(pid_t pid);

// Collects the status of finished children so none stays a zombie.
void reapFinishedPrograms();
