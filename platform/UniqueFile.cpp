/*
 * Tries numbered names in turn, with O_EXCL making the existence test and the creation one step.
 */
#include "platform/UniqueFile.h"

#include <fcntl.h>

#include <cerrno>

int createFirstFreeFile(const std::function<std::string(int)>& name, int first, int last,
                        std::string& path, mode_t mode) {
    for (int n = first; n <= last; ++n) {
        std::string candidate = name(n);
        const int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            path = std::move(candidate);
            return fd;
        }
        // Only a taken name moves on to the next n.
        if (errno != EEXIST) return -1;
    }
    return -1;
}
