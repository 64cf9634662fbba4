#include "storage/RecordFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

#include "storage/FileServices.h"
#include "storage/RecordBytes.h"
#include "storage/RecordFileUi.h"
#include "storage/TDataPaths.h"

namespace {

// Reads or writes the whole of [buffer, buffer + size) at offset; false when it could not.
bool readFully(int fd, unsigned char* buffer, std::size_t size, off_t offset) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, buffer + done, size - done, offset + off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

bool writeFully(int fd, const unsigned char* buffer, std::size_t size, off_t offset) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd, buffer + done, size - done, offset + off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

std::vector<unsigned char> headerRecord(std::size_t size) {
    std::vector<unsigned char> header(size, 0);
    const float version = RecordFile::kDataVersion;
    std::memcpy(header.data(), &version, sizeof version);
    return header;
}

}  // namespace

RecordFile::RecordFile(const RecordLayout& layout, void* record)
    : layout_(layout), record_(static_cast<unsigned char*>(record)) {}

RecordFile::~RecordFile() {
    close();
}

std::string RecordFile::path() const {
    return dataPath(layout_.fileName);
}

int RecordFile::openOnce(int16_t mode) {
    close();
    handle_ = FileServices::openFile(path(), mode);
    return handle_;
}

int RecordFile::openDataFile(int16_t mode) {
    close();
    if (mode != FileServices::kCreate && createIfMissing() != 1) return -1;
    while (openOnce(mode) <= 0) {
        if (!recordFileUi().retryOpen()) return -1;
    }
    return handle_;
}

void RecordFile::close() {
    if (handle_ > 0) ::close(handle_);
    handle_ = -1;
}

int16_t RecordFile::createHeader() {
    std::vector<unsigned char> saved(record_, record_ + layout_.size);
    const std::vector<unsigned char> header = headerRecord(layout_.size);
    std::memcpy(record_, header.data(), layout_.size);
    int16_t result = -1;
    if (openDataFile(FileServices::kCreate) > 0 && writeRecord(0) == 0) result = 1;
    close();
    std::memcpy(record_, saved.data(), layout_.size);
    return result;
}

// A missing file is made under a temporary name and linked into place, so two workstations
// that both find it missing cannot empty it under each other's first records.
int16_t RecordFile::createIfMissing() {
    const std::string target = path();
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) return 1;

    static std::atomic<unsigned> serial{0};
    const std::string temporary =
        target + ".new" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
    const int fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return createHeader();
    const std::vector<unsigned char> header = headerRecord(layout_.size);
    const bool written = writeFully(fd, header.data(), header.size(), 0);
    ::close(fd);
    int16_t result = -1;
    if (written) {
        // EEXIST: made meanwhile by another workstation. Any other refusal: a file system
        // without links, where the plain creation has to do.
        result = (::link(temporary.c_str(), target.c_str()) == 0 || errno == EEXIST)
                     ? int16_t(1)
                     : createHeader();
    }
    ::unlink(temporary.c_str());
    return result;
}

int16_t RecordFile::readRecord(int32_t offset) {
    if (handle_ > 0 && offset >= 0 && readFully(handle_, record_, layout_.size, offset)) return 1;
    std::memset(record_, 0, layout_.size);
    return -1;
}

int32_t RecordFile::writeRecord(int32_t offset) {
    if (handle_ <= 0 || offset < 0) return -1;
    off_t at = offset;
    if (offset == 0) {
        at = ::lseek(handle_, 0, SEEK_END);
        if (at < 0) return -1;
    }
    if (at + off_t(layout_.size) > std::numeric_limits<int32_t>::max()) return -1;
    return writeFully(handle_, record_, layout_.size, at) ? int32_t(at) : -1;
}

int32_t RecordFile::recordCount() const {
    struct stat st {};
    if (handle_ <= 0 || ::fstat(handle_, &st) != 0) return 0;
    return int32_t(
        std::min<off_t>(st.st_size / off_t(layout_.size), std::numeric_limits<int32_t>::max()));
}

int32_t RecordFile::lockRecord(int32_t offset) {
    return FileServices::lockRecord(handle_, offset, int32_t(layout_.size));
}

int16_t RecordFile::unlockRecord(int32_t offset) {
    return FileServices::unlockRecord(handle_, offset, int32_t(layout_.size));
}

bool RecordFile::byteSet(std::size_t offset) const {
    return offset < layout_.size && record_[offset] != 0;
}

void RecordFile::setByte(std::size_t offset, bool on) {
    if (offset < layout_.size) record_[offset] = on ? 1 : 0;
}

bool RecordFile::isDeleted() const {
    return byteSet(layout_.deletedOffset);
}
bool RecordFile::isBeingEdited() const {
    return byteSet(layout_.beingEditedOffset);
}
void RecordFile::setDeleted(bool deleted) {
    setByte(layout_.deletedOffset, deleted);
}
void RecordFile::setBeingEdited(bool beingEdited) {
    setByte(layout_.beingEditedOffset, beingEdited);
}

int16_t RecordFile::beginEdit(int32_t offset) {
    int16_t result = -1;
    if (isOpen() && lockRecord(offset) == offset) {
        if (readRecord(offset) == 1) {
            if (isBeingEdited() && !recordFileUi().continueEditInUse()) {
                result = 0;
            } else {
                setBeingEdited(true);
                result = writeRecord(offset) == offset ? 1 : -1;
            }
        }
        unlockRecord(offset);
    }
    close();
    return result;
}

int16_t RecordFile::reopenLockAndRead(int32_t offset) {
    if (openDataFile(FileServices::kReadWrite) <= 0) return -1;
    if (lockRecord(offset) != offset) {
        close();
        return -1;
    }
    if (readRecord(offset) != 1) {
        unlockRecord(offset);
        close();
        return -1;
    }
    return 1;
}

int16_t RecordFile::saveEdit(int32_t offset, const std::function<void()>& applyChanges) {
    if (reopenLockAndRead(offset) != 1) return -1;
    if (applyChanges) applyChanges();
    setBeingEdited(false);
    const int16_t result = writeRecord(offset) == offset ? 1 : -1;
    unlockRecord(offset);
    close();
    return result;
}

int16_t RecordFile::cancelEdit(int32_t offset) {
    return saveEdit(offset, nullptr);
}
