/*
 * Sets the starting directories, tests whether enough files can be opened, and reads from the
 * header of INVOICE.DAT whether its data is older or asks for a recalculation.
 * runRequestedRecalculation reads that header again under its lock, so an answer obtained earlier
 * is not relied on.
 */
#include "shell/StartupChecks.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "shell/ConfigFiles.h"
#include "storage/Env.h"
#include "storage/FileServices.h"
#include "storage/RegionLock.h"
#include "storage/TDataPaths.h"
#include "storage/UnixFile.h"

bool recalcRequested = false;

namespace {
// The whole header must be readable, though only its first 8 bytes are used.
constexpr std::size_t kInvoiceHeaderSize = 645;
// The recalculation's lock: a byte beside the sharing lock, which no record reaches.
constexpr off_t kRecalculationLockOffset = FileServices::kSharingLockOffset + 1;
constexpr int kRecalculationPollMs = 100;

std::string executableDirectory() {
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string(".") : exe.parent_path().string();
}
}  // namespace

void setProgramDirectory(const std::string& directory) {
    const std::string path = directory.empty() ? executableDirectory() : directory;
    const std::size_t length = std::min(path.size(), configfiles::kMaxPathLength);
    std::memset(pathRecord->programDirectory, 0, sizeof pathRecord->programDirectory);
    std::memcpy(pathRecord->programDirectory, path.data(), length);
    // Each call also resets the data directory, so a different one has to be set afterwards.
    std::memcpy(pathRecord->dataDirectory, pathRecord->programDirectory,
                sizeof pathRecord->dataDirectory);
}

int16_t checkFileHandles() {
    // A name of our own: a user's file called "tmp" must never be truncated or removed.
    std::string name = programPath("tmpXXXXXX");
    // mkstemp writes the final name over the X's in place, so name then refers to the file just
    // made.
    const int first = ::mkstemp(name.data());
    if (first < 0) return -1;
    std::vector<UnixFile> handles;
    int highest = first;
    // The system hands out the lowest free descriptor, so a high number shows that those below are
    // in use. If first is 3 and nothing above it is open, 16 more opens reach 19.
    while (highest < kHandlesNeeded) {
        UnixFile file(name, O_RDWR);
        if (!file.ok()) break;
        highest = std::max(highest, file.fd());
        handles.push_back(std::move(file));
    }
    handles.clear();
    ::close(first);
    ::unlink(name.c_str());
    return highest >= kHandlesNeeded ? 1 : -1;
}

DataVersion readDataVersion() {
    DataVersion result;
    UnixFile file(dataPath("INVOICE.DAT"), O_RDONLY);
    if (!file.ok()) return result;
    unsigned char header[kInvoiceHeaderSize];
    if (file.readAt(header, sizeof header, 0) != static_cast<ssize_t>(sizeof header)) return result;
    float version;
    int32_t request;
    // Copied byte by byte because the buffer need not be aligned for a float or an integer.
    std::memcpy(&version, header, sizeof version);
    std::memcpy(&request, header + 4, sizeof request);
    // A NaN compares false as well: it counts as older.
    result.older = !(version >= programVersion);
    // Older data never reports a request, since the program must not run on it.
    result.recalcRequest = !result.older && request == -2;
    return result;
}

int16_t runRequestedRecalculation(const std::function<void()>& run) {
    UnixFile file(dataPath("INVOICE.DAT"), O_RDWR);
    if (!file.ok()) return -1;
    // A file system without byte-range locks has no other workstation to wait for.
    while (!regionlock::tryLock(file.fd(), kRecalculationLockOffset, 1) &&
           (errno == EAGAIN || errno == EACCES))
        delayMilliseconds(kRecalculationPollMs);
    // The wait ends with the lock or with an error other than EAGAIN and EACCES, and then goes on
    // without it. The request is read again because another workstation may have met it during the
    // wait.
    if (!readDataVersion().recalcRequest) return 0;
    run();
    return 1;
}
