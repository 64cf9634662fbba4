/*
 * Reaches the print system through the lpstat and lp commands. Both public functions go through
 * run(), which starts a command, collects its output if asked, waits for it and reduces the
 * outcome to one number. A command that fails gives an empty list or false, without a reason.
 */
#include "platform/PrintQueues.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <sstream>

extern char** environ;

namespace {
// Runs argv (searched on PATH) and returns its exit code, -1 when it could not start; its
// standard output goes to *output when given.
int run(std::vector<std::string> args, std::string* output) {
    // The pointers lead into the strings of args, so args must stay unchanged until the spawn.
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    int pipeFds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output) {
        if (pipe(pipeFds) != 0) {
            posix_spawn_file_actions_destroy(&actions);
            return -1;
        }
        // The child carries these out in order: the pipe has to become its output before the
        // original descriptors are closed.
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    } else {
        // lp's "request id is ..." must not reach our own output (the play transcript).
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (output) {
        // While this end stayed open here, read() would wait for ever instead of reporting the
        // end.
        close(pipeFds[1]);
        if (started == 0) {
            std::array<char, 4096> buffer;
            ssize_t n;
            while ((n = read(pipeFds[0], buffer.data(), buffer.size())) > 0 ||
                   (n < 0 && errno == EINTR))
                if (n > 0) output->append(buffer.data(), static_cast<std::size_t>(n));
        }
        close(pipeFds[0]);
    }
    if (started != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    // A command ended by a signal also gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
}  // namespace

std::vector<std::string> systemPrintQueues() {
    std::string output;
    std::vector<std::string> queues;
    if (run({"lpstat", "-e"}, &output) != 0) return queues;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
        if (!line.empty()) queues.push_back(line);
    }
    return queues;
}

bool sendToQueue(const std::string& queue, const std::string& title, const std::string& path) {
    // "--" ends the options, so a path starting with a dash is still taken as a file.
    return run({"lp", "-d", queue, "-t", title, "--", path}, nullptr) == 0;
}
