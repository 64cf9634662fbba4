#include "shell/ConfigFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "storage/Env.h"
#include "storage/FileServices.h"
#include "storage/RegionLock.h"
#include "storage/TConfig.h"
#include "storage/TDataPaths.h"
#include "storage/UnixFile.h"

namespace configfiles {

int16_t readDataPath() {
    int16_t result = -1;
    if (UnixFile file(programPath("DATA.DAT"), O_RDONLY); file.ok()) {
        char buffer[kMaxPathLength];
        const ssize_t got = file.readAt(buffer, sizeof buffer, 0);
        // Only an absolute path names a data directory: an empty one would put the data at the
        // root of the file system, a relative one wherever the program was started.
        if (got > 0 && buffer[0] == '/') {
            std::memset(pathRecord->dataDirectory, 0, sizeof pathRecord->dataDirectory);
            std::memcpy(pathRecord->dataDirectory, buffer, static_cast<std::size_t>(got));
            result = 1;
        }
    }
    probeSharedMode();
    return result;
}

int16_t writeDataPathFile() {
    // Written whole under a temporary name and renamed into place, so that a failure leaves the
    // old DATA.DAT as it was.
    std::string temporary = programPath("DATA.DAT.XXXXXX");
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return -1;
    const std::size_t length = strnlen(pathRecord->dataDirectory, kMaxPathLength);
    const bool written = pwriteFull(fd, pathRecord->dataDirectory, length, 0) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (written && closed && ::rename(temporary.c_str(), programPath("DATA.DAT").c_str()) == 0)
        return 1;
    ::unlink(temporary.c_str());
    return -1;
}

bool sharedModeAfterRefusal(int err, bool current) {
    switch (err) {
        case EAGAIN:  // another workstation holds the byte: locks work there
        case EACCES:
            return true;
        case EINVAL:  // the file system offers no byte-range locks
        case ENOLCK:
        case EOPNOTSUPP:
            return false;
        default:
            return current;
    }
}

void probeSharedMode() {
    const std::string probe = dataPath("LOCKTEST.TXT");
    UnixFile file(probe, O_RDWR | O_CREAT | O_TRUNC);
    if (!file.ok()) return;
    if (regionlock::tryLock(file.fd(), 0, 1)) {
        sharedMode = true;
        regionlock::unlock(file.fd(), 0, 1);
    } else {
        sharedMode = sharedModeAfterRefusal(errno, sharedMode);
    }
    file.close();
    ::unlink(probe.c_str());
}

void setDefaults() {
    std::memset(configRecord, 0, sizeof *configRecord);
    configRecord->printCompanyInfo = 1;
    configRecord->pricePrecision = 2;
}

int16_t readConfig() {
    UnixFile file(dataPath("KVINFO.DAT"), O_RDONLY);
    setDefaults();
    if (file.ok()) {
        if (file.readAt(configRecord, sizeof *configRecord, 0) !=
            static_cast<ssize_t>(sizeof *configRecord))
            setDefaults();
    }
    setPricePicture();
    return 1;
}

bool writeConfig() {
    const std::string path = dataPath("KVINFO.DAT");
    if (::access(path.c_str(), F_OK) != 0) configRecord->dataVersion = programVersion;
    UnixFile file(path, O_RDWR | O_CREAT);
    if (!file.ok()) return false;
    if (!file.writeAll(configRecord, sizeof *configRecord, 0)) return false;
    return file.close();
}

namespace {

// Takes the lock of the whole record, as another workstation's save takes it (none without
// shared mode); false when it was not had within its attempts.
bool lockConfig(int fd, RegionLock& lock) {
    if (!sharedMode) return true;
    for (int attempt = 1;; ++attempt) {
        if (regionlock::tryLock(fd, 0, sizeof(TConfig))) {
            lock = RegionLock(fd, 0, sizeof(TConfig));
            return true;
        }
        if (attempt >= kConfigLockAttempts) return false;
        delayMilliseconds(kConfigLockDelayMs);
    }
}

}  // namespace

bool saveConfigFields(const TConfig& edited, std::span<const ConfigField> fields) {
    const std::string path = dataPath("KVINFO.DAT");
    UnixFile file(path, O_RDWR | O_CREAT);
    if (!file.ok()) return false;
    RegionLock lock;
    if (!lockConfig(file.fd(), lock)) return false;
    // A new or short file: the record as this workstation knows it, stamped with the version.
    TConfig now = *configRecord;
    if (TConfig read{}; file.readAt(&read, sizeof read, 0) == static_cast<ssize_t>(sizeof read)) {
        now = read;
    } else {
        now.dataVersion = programVersion;
    }
    for (const ConfigField& field : fields)
        std::memcpy(reinterpret_cast<char*>(&now) + field.offset,
                    reinterpret_cast<const char*>(&edited) + field.offset, field.size);
    if (!file.writeAll(&now, sizeof now, 0)) return false;
    lock.release();
    if (!file.close()) return false;
    *configRecord = now;
    return true;
}

void setPricePicture() {
    switch (configRecord->pricePrecision) {
        case 3:
            pricePicture = price3Picture;
            break;
        case 4:
            pricePicture = price4Picture;
            break;
        default:
            pricePicture = price2Picture;
    }
}

void setUpPictures() {
    auto format = [](const char* pattern, int count) {
        char text[16];
        std::snprintf(text, sizeof text, pattern, count);
        return std::string(text);
    };
    price4Picture = "-####0.0000";
    price3Picture = "-#####0.000";
    price2Picture = "-######0.00";
    phonePicture = "999'-'999'-'9999";
    setPricePicture();
    static constexpr int kTextLengths[] = {16, 11, 11, 11, 11, 31, 26, 21, 21, 11, 19};
    textPictures[0] = format("X(%d)", kTextLengths[0]);
    codePicture = format("[! ]X(%d)", 16);
    for (std::size_t i = 1; i < textPictures.size(); ++i)
        textPictures[i] = format("X(%d)", kTextLengths[i]);
}

PathState checkPath(std::string& path) {
    const auto first = path.find_first_not_of(' ');
    if (first == std::string::npos) {
        path.clear();
        return PathState::Invalid;
    }
    path = path.substr(first, path.find_last_not_of(' ') - first + 1);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path.front() != '/' || path.size() <= 1 || path.size() > kMaxPathLength ||
        path.find_first_of(" \t") != std::string::npos)
        return PathState::Invalid;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return PathState::Missing;
    // A file of that name cannot hold the data files.
    return S_ISDIR(info.st_mode) ? PathState::Exists : PathState::Invalid;
}

bool createDirectory(const std::string& path) {
    return ::mkdir(path.c_str(), 0777) == 0;
}

}  // namespace configfiles
