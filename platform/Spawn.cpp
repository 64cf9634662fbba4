/*
 * Starts child processes and keeps their pids in one shared list until they are collected. Both
 * the wait for a single child and the sweep take pids off that list, so the sweep calls waitpid
 * just for children started here and leaves others to their owners.
 */
#include "platform/Spawn.h"

#include <spawn.h>
#include <sys/wait.h>
#include <algorithm>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace {
// Children started here and not yet reaped; only these are collected.
std::vector<pid_t>& started() {
    static std::vector<pid_t> pids;
    return pids;
}
}  // namespace

SpawnResult spawnProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& workingDirectory) {
    SpawnResult result;
    std::vector<std::string> args;
    args.push_back(program);
    args.insert(args.end(), arguments.begin(), arguments.end());
    // These pointers reach into the strings of args, so args must be complete first and outlive
    // the spawn call.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!workingDirectory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself instead of setting errno.
    if (rc != 0) {
        result.error = rc;
        result.message = "Unable to start " + program + ": " + std::strerror(rc);
        return result;
    }
    result.started = true;
    result.pid = pid;
    started().push_back(pid);
    return result;
}

int waitForProgram(pid_t pid) {
    int status = 0;
    pid_t r;
    do {
        r = waitpid(pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    std::erase(started(), pid);
    if (r != pid) return -1;
    // A child ended by a signal has no exit status and gives -1, like a failed wait.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void reapFinishedPrograms() {
    auto& pids = started();
    // With WNOHANG a running child yields 0, so its pid stays listed for the next sweep.
    std::erase_if(pids, [](pid_t pid) {
        int status = 0;
        return waitpid(pid, &status, WNOHANG) == pid;
    });
}
