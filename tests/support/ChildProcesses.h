#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include "storage/Env.h"
#include "tests/support/ProgramWaits.h"

// Two workstations as two processes on one data directory: children forked by inChild start
// together when the parent first waits for one with exitOf.
namespace childprocs {

// The read end the children block on until the parent closes the write end.
inline int startGate[2] = {-1, -1};

// Runs work count times in a child process; exits with 0 when every run answered 1.
template <class Work>
pid_t inChild(int count, Work work) {
    if (startGate[0] < 0 && ::pipe(startGate) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    ::close(startGate[1]);
    char byte;
    while (::read(startGate[0], &byte, 1) > 0) {
    }
    ProgramWaits waits;
    ScopedEnv env(waits);
    for (int i = 0; i < count; ++i)
        if (work(i) != 1) ::_exit(1);
    ::_exit(0);
}

inline int exitOf(pid_t pid) {
    if (startGate[1] >= 0) {
        ::close(startGate[1]);
        ::close(startGate[0]);
        startGate[0] = startGate[1] = -1;
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WEXITSTATUS(status);
}

}  // namespace childprocs
