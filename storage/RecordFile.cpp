#include "storage/RecordFile.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <utility>

#include "storage/FileServices.h"
#include "storage/Journal.h"
#include "storage/RecordBytes.h"
#include "storage/RecordCheck.h"
#include "storage/RecordFileUi.h"
#include "storage/RegionLock.h"
#include "storage/TDataPaths.h"
#include "storage/UnixFile.h"

namespace {

off_t fileLength(int fd) {
    struct stat st {};
    return fd > 0 && ::fstat(fd, &st) == 0 ? st.st_size : 0;
}

// The handles KeepFilesOpen keeps, each of a file as it was when it was opened.
struct KeptHandle {
    std::string path;
    int16_t mode;
    dev_t device;
    ino_t inode;
    int fd;
};
int keepDepth = 0;
std::vector<KeptHandle> keptHandles;

bool keepsMode(int16_t mode) {
    return keepDepth > 0 && (mode == FileServices::kRead || mode == FileServices::kReadWrite);
}

// Closes the kept handles of the file at path, of every file when path is null.
void closeKept(const std::string* path) {
    for (auto k = keptHandles.begin(); k != keptHandles.end();) {
        if (path != nullptr && k->path != *path) {
            ++k;
            continue;
        }
        ::close(k->fd);
        k = keptHandles.erase(k);
    }
}

// The indexes IndexUse keeps open in a KeepFilesOpen scope.
struct KeptIndex {
    std::string path;
    int16_t duplicatesAllowed;
    std::unique_ptr<KeyIndex> keys;
    bool busy = false;
};
std::vector<std::unique_ptr<KeptIndex>> keptIndexes;

void closeKeptIndexes() {
    keptIndexes.clear();
}

// A child process shares its parent's open file descriptions and their locks: it opens its
// own instead of reviving the parent's.
void forgetKeptInChild() {
    closeKept(nullptr);
    closeKeptIndexes();
}

}  // namespace

KeepFilesOpen::KeepFilesOpen() {
    static const bool childForgets = ::pthread_atfork(nullptr, nullptr, forgetKeptInChild) == 0;
    // Without the child's forgetting, nothing is kept.
    counted_ = childForgets;
    if (counted_) ++keepDepth;
}

KeepFilesOpen::~KeepFilesOpen() {
    if (counted_ && --keepDepth == 0) {
        closeKeptIndexes();
        closeKept(nullptr);
    }
}

std::size_t KeepFilesOpen::kept() {
    return keptHandles.size();
}

IndexUse::IndexUse(const char* fileName, int16_t duplicatesAllowed) {
    if (keepDepth > 0) {
        const std::string path = dataPath(fileName);
        KeptIndex* kept = nullptr;
        for (const auto& k : keptIndexes)
            if (k->path == path && k->duplicatesAllowed == duplicatesAllowed) kept = k.get();
        if (kept == nullptr) {
            keptIndexes.push_back(std::make_unique<KeptIndex>(KeptIndex{
                path, duplicatesAllowed, std::make_unique<KeyIndex>(fileName, duplicatesAllowed)}));
            kept = keptIndexes.back().get();
        }
        if (!kept->busy) {
            kept->busy = true;
            busy_ = &kept->busy;
            keys_ = kept->keys.get();
            return;
        }
    }
    own_ = std::make_unique<KeyIndex>(fileName, duplicatesAllowed);
    keys_ = own_.get();
}

IndexUse::~IndexUse() {
    if (busy_ != nullptr) *busy_ = false;
}

RecordLock& RecordLock::operator=(RecordLock&& other) noexcept {
    if (this != &other) {
        release();
        file_ = std::exchange(other.file_, nullptr);
        opening_ = other.opening_;
        offset_ = other.offset_;
        count_ = other.count_;
    }
    return *this;
}

void RecordLock::release() {
    if (file_ && file_->isOpen() && file_->opening_ == opening_) file_->unlock(offset_, count_);
    file_ = nullptr;
}

RecordFileBase::RecordFileBase(const char* fileName, std::size_t size,
                               std::size_t beingEditedOffset, std::size_t deletedOffset,
                               unsigned char* record, std::function<void(unsigned char*)> header,
                               bool keepsLastRecord,
                               std::function<bool(const unsigned char*)> possible)
    : fileName_(fileName),
      size_(size),
      beingEditedOffset_(beingEditedOffset),
      deletedOffset_(deletedOffset),
      record_(record),
      header_(std::move(header)),
      keepsLastRecord_(keepsLastRecord),
      possible_(std::move(possible)) {}

RecordFileBase::~RecordFileBase() {
    close();
    for (const MarkHeld& m : marks_)
        if (m.fd >= 0) ::close(m.fd);
}

std::string RecordFileBase::path() const {
    return dataPath(fileName_);
}

int RecordFileBase::openOnce(int16_t mode) {
    close();
    const std::string file = path();
    // A kept handle's sharing lock would refuse the file to this process's own pack.
    if (!keepsMode(mode)) closeKept(&file);
    struct stat st {};
    handle_ = FileServices::openFile(file, mode, &st);
    ++opening_;
    mode_ = mode;
    readOnly_ = mode == FileServices::kRead;
    openedLength_ = st.st_nlink != 0 ? st.st_size : -1;
    if (keepsMode(mode) && handle_ > 0 && st.st_nlink != 0) {
        device_ = st.st_dev;
        inode_ = st.st_ino;
    } else {
        mode_ = 0;  // not kept
    }
    return handle_;
}

// A kept handle of the file in the mode, when the path still names the file it was opened on.
bool RecordFileBase::reopenKept(int16_t mode) {
    if (!keepsMode(mode)) return false;
    const std::string file = path();
    if (std::none_of(keptHandles.begin(), keptHandles.end(),
                     [&](const KeptHandle& k) { return k.path == file; }))
        return false;
    struct stat st {};
    const bool exists = ::stat(file.c_str(), &st) == 0;
    for (auto k = keptHandles.begin(); k != keptHandles.end(); ++k) {
        if (k->path != file) continue;
        if (!exists || k->device != st.st_dev || k->inode != st.st_ino) {
            closeKept(&file);  // replaced or removed since: opened afresh
            return false;
        }
        if (k->mode != mode) continue;
        handle_ = k->fd;
        keptHandles.erase(k);
        ++opening_;
        mode_ = mode;
        readOnly_ = mode == FileServices::kRead;
        device_ = st.st_dev;
        inode_ = st.st_ino;
        // Its header was in place when it was kept, and a pack cannot have had the file since.
        return true;
    }
    return false;
}

int RecordFileBase::open(int16_t mode) {
    close();
    if (reopenKept(mode)) return handle_;
    // A missing file is made when an opening finds it missing, not looked for ahead of each.
    bool made = mode == FileServices::kCreate;
    for (;;) {
        if (openOnce(mode) > 0) {
            if (mode == FileServices::kCreate || headerInPlace(mode)) return handle_;
            close();
            recordFileUi().reportDamage(std::string(fileName_) +
                                        " is shorter than its header record: it cannot be used.");
        } else if (!made && errno == ENOENT) {
            made = true;
            if (createIfMissing() != 1) return -1;
            continue;
        }
        if (!recordFileUi().retryOpen()) return -1;
    }
}

// A file of 0 bytes (made but never written, or emptied) gets its header record before anything
// else can land at its place; one that ends inside its header record is damaged and is not used.
bool RecordFileBase::headerInPlace(int16_t mode) {
    // The length as opened answers for the common case, a file holding its header.
    if (openedLength_ >= off_t(size_)) return true;
    const off_t end = length();
    if (end >= off_t(size_)) return true;
    if (end > 0) return false;
    // A reader of an empty file finds no records, header or not.
    return writeMissingHeader() || mode == FileServices::kRead;
}

bool RecordFileBase::writeMissingHeader() {
    const int fd = !readOnly_ ? handle_ : FileServices::openFile(path(), FileServices::kReadWrite);
    if (fd <= 0) return false;
    // The append place of an empty file is the header's: under its lock two workstations that
    // both find the file empty write the header once.
    const int32_t place = FileServices::lockRecord(fd, 0, int32_t(size_), 0, nullptr, 0);
    if (place == 0) {
        const std::vector<unsigned char> header = headerRecord();
        pwriteFull(fd, header.data(), size_, 0);
    }
    if (place >= 0) FileServices::unlockRecord(fd, place, int32_t(size_));
    if (fd != handle_) ::close(fd);
    return length() >= off_t(size_);
}

void RecordFileBase::close() {
    // Closing lets every lock of the handle go.
    const bool locksHeld = !heldLocks_.empty();
    for (const int32_t offset : heldLocks_) journal::unlocked(fileName_, offset);
    heldLocks_.clear();
    forgetReadAhead();
    beforeAt_ = -1;
    appendPlace_ = -1;
    appendEnd_ = -1;
    nextPlace_ = -1;
    if (handle_ > 0 && mode_ != 0 && keepsMode(mode_)) {
        // Kept without a lock of its own, as a close would have left it; the sharing lock lies
        // above every record lock. Every record lock is had through lock(): with none held
        // there is nothing to let go.
        if (sharedMode && locksHeld)
            regionlock::unlock(handle_, 0, FileServices::kSharingLockOffset);
        keptHandles.push_back({path(), mode_, device_, inode_, handle_});
    } else if (handle_ > 0) {
        ::close(handle_);
    }
    handle_ = -1;
    mode_ = 0;
}

std::vector<unsigned char> RecordFileBase::headerRecord() const {
    std::vector<unsigned char> header(size_, 0);
    header_(header.data());
    return header;
}

int16_t RecordFileBase::createHeader() {
    const std::vector<unsigned char> header = headerRecord();
    int16_t result = -1;
    if (open(FileServices::kCreate) > 0 && pwriteFull(handle_, header.data(), size_, 0)) result = 1;
    close();
    return result;
}

// A missing file is made under a temporary name and linked into place, so two workstations
// that both find it missing cannot empty it under each other's first records.
int16_t RecordFileBase::createIfMissing() {
    const std::vector<unsigned char> header = headerRecord();
    return createLinked(path(), header.data(), header.size()) ? int16_t(1) : createHeader();
}

void RecordFileBase::readAhead(bool on) {
    readAhead_ = on;
    forgetReadAhead();
}

void RecordFileBase::forgetReadAhead() {
    windowAt_ = -1;
    window_.clear();
}

// The record from the window, filled around it first when it lies outside; false when the file
// holds no whole record there (or the read failed), left to the plain read.
bool RecordFileBase::readThroughWindow(int32_t offset, unsigned char* into) {
    const auto inWindow = [&] {
        return windowAt_ >= 0 && offset >= windowAt_ &&
               int64_t(offset) + int64_t(size_) <= int64_t(windowAt_) + int64_t(window_.size());
    };
    if (!inWindow()) {
        const int32_t half = int32_t(size_) * (kReadAheadRecords / 2);
        const int32_t start = offset - std::min(offset, half);
        window_.resize(size_ * kReadAheadRecords);
        const ssize_t got = preadFull(handle_, window_.data(), window_.size(), start);
        if (got < 0) {
            forgetReadAhead();
            return false;
        }
        window_.resize(std::size_t(got));
        windowAt_ = start;
        if (!inWindow()) return false;
    }
    std::copy_n(window_.data() + (offset - windowAt_), size_, into);
    return true;
}

int16_t RecordFileBase::read(int32_t offset, unsigned char* into) {
    readFailed_ = handle_ <= 0;
    if (handle_ > 0 && offset >= 0) {
        if (readAhead_ && readOnly_ && readThroughWindow(offset, into)) {
            keepBefore(offset, into);
            return 1;
        }
        const ssize_t got = preadFull(handle_, into, size_, offset);
        if (got == ssize_t(size_)) {
            keepBefore(offset, into);
            return 1;
        }
        readFailed_ = got < 0;
    }
    std::fill(into, into + size_, 0);
    if (offset == beforeAt_) beforeAt_ = -1;
    return -1;
}

// What a record read under its lock holds is what the file holds until the lock goes or the
// record is written: the journal takes it as the record's former bytes instead of reading them
// again.
void RecordFileBase::keepBefore(int32_t offset, const unsigned char* record) {
    if (!journal::recording() ||
        std::find(heldLocks_.begin(), heldLocks_.end(), offset) == heldLocks_.end()) {
        if (offset == beforeAt_) beforeAt_ = -1;
        return;
    }
    before_.assign(record, record + size_);
    beforeAt_ = offset;
}

int32_t RecordFileBase::write(int32_t offset, const unsigned char* from) {
    if (handle_ <= 0 || offset < 0) return -1;
    forgetReadAhead();
    off_t at = offset;
    if (offset == 0) {
        // An append at the next whole record; never into a file without its whole header.
        const off_t end = fileLength(handle_);
        if (end < off_t(size_)) return -1;
        at = (end + off_t(size_) - 1) / off_t(size_) * off_t(size_);
    }
    if (at + off_t(size_) > std::numeric_limits<int32_t>::max()) return -1;
    // The end an append lock was found from is gone once a record lands on its place.
    if (at == appendPlace_) {
        appendEnd_ = -1;
        nextPlace_ = at + int32_t(size_);
    }
    if (journal::recording()) {
        const bool append = offset == 0 || offset == appendPlace_;
        const unsigned char* before = !append && offset == beforeAt_ ? before_.data() : nullptr;
        if (at == beforeAt_) beforeAt_ = -1;
        return journal::write(fileName_, handle_, int32_t(at), from, size_, append, before);
    }
    return pwriteFull(handle_, from, size_, at) ? int32_t(at) : -1;
}

int32_t RecordFileBase::recordCount() const {
    return int32_t(
        std::min<off_t>(fileLength(handle_) / off_t(size_), std::numeric_limits<int32_t>::max()));
}

// A save that a workstation left half done, or is ending in the middle of, is finished before
// the record is used: the lock is let go meanwhile, as the finishing takes locks of its own.
RecordLock RecordFileBase::lock(int32_t offset, int32_t count) {
    if (count < 1 || int64_t(count) * int64_t(size_) > std::numeric_limits<int32_t>::max())
        return {};
    // The end this handle holds already, no record written there yet (an append inside the
    // caller's lock of the end): the place is where it was, and whatever the caller read under
    // the lock stays true.
    if (offset == 0 && count == 1 && appendPlace_ > 0 && appendEnd_ >= 0) {
        heldLocks_.push_back(appendPlace_);
        journal::locked(fileName_, appendPlace_);
        return RecordLock(this, opening_, appendPlace_, 1);
    }
    // A record this handle holds locked already (a unit locked ahead of its posting) is had
    // again without asking the system; the inner guard's end leaves the outer lock in place.
    if (offset > 0 && count == 1 &&
        std::find(heldLocks_.begin(), heldLocks_.end(), offset) != heldLocks_.end()) {
        heldLocks_.push_back(offset);
        journal::locked(fileName_, offset);
        return RecordLock(this, opening_, offset, 1);
    }
    for (;;) {
        off_t end = -1;
        const int32_t locked =
            offset == 0 && count == 1
                ? lockEnd(&end)
                : FileServices::lockRecord(handle_, offset, count * int32_t(size_), int32_t(size_),
                                           &end, readOnly_ ? 1 : 0);
        if (locked < 0 || (offset != 0 && locked != offset)) return {};
        // A lock this handle holds already was cleared when first had.
        const bool again =
            std::find(heldLocks_.begin(), heldLocks_.end(), locked) != heldLocks_.end();
        heldLocks_.push_back(locked);
        journal::locked(fileName_, locked);
        // A file without its whole header record takes no document.
        if (offset == 0 && (locked < int32_t(size_) || end < off_t(size_))) {
            unlock(locked, count);
            return {};
        }
        if (again || journal::clearFor(fileName_, locked)) {
            if (offset == 0 && count == 1) {
                appendPlace_ = locked;
                appendEnd_ = end;
            }
            return RecordLock(this, opening_, locked, count);
        }
        unlock(locked, count);
        if (journal::settleFor(fileName_, locked) != 1) return {};
    }
}

// The place after this handle's last append is tried first: once its lock is had, the file
// ending there makes it the end, without a look for the end before the lock. Another
// workstation's append meanwhile, or a refusal, leaves it to the look. Only with no other lock
// held through the handle: giving the try up must not let go of one of the caller's.
int32_t RecordFileBase::lockEnd(off_t* end) {
    const int32_t guess = std::exchange(nextPlace_, -1);
    if (sharedMode && guess > 0 && heldLocks_.empty() &&
        regionlock::tryLock(handle_, guess, off_t(size_), regionlock::Kind::Exclusive)) {
        const off_t now = length();
        if (now == off_t(guess)) {
            *end = now;
            return guess;
        }
        regionlock::unlock(handle_, guess, off_t(size_));
    }
    return FileServices::lockRecord(handle_, 0, int32_t(size_), int32_t(size_), end,
                                    readOnly_ ? 1 : 0);
}

// The file's length: while this handle holds the lock of the end, no record written there yet,
// the length it was found from, as no other append can have moved it.
off_t RecordFileBase::lengthAtEnd() const {
    return appendPlace_ > 0 && appendEnd_ >= 0 ? appendEnd_ : length();
}

// The last whole record counts when it is one a record can be; of a torn one only the number
// is there to tell.
int32_t RecordFileBase::numberAtEnd(std::size_t numberOffset) {
    const off_t end = lengthAtEnd();
    const off_t size = off_t(size_);
    const off_t torn = end / size * size;
    const off_t last = torn - size;
    std::vector<unsigned char> record(size_);
    int32_t highest = 0;
    const auto take = [&](off_t recordAt) {
        int32_t number = 0;
        std::memcpy(&number, record.data() + numberOffset, sizeof number);
        if (recordAt >= size && recordcheck::number(number)) highest = std::max(highest, number);
    };
    if (torn + off_t(numberOffset + sizeof(int32_t)) <= end &&
        preadFull(handle_, record.data(), std::size_t(end - torn), torn) == end - torn)
        take(torn);
    if (last >= size && preadExact(handle_, record.data(), size_, last) &&
        isPossible(record.data()))
        take(last);
    return highest;
}

void RecordFileBase::unlock(int32_t offset, int32_t count) {
    const auto held = std::find(heldLocks_.begin(), heldLocks_.end(), offset);
    if (held != heldLocks_.end()) {
        heldLocks_.erase(held);
        journal::unlocked(fileName_, offset);
        // An inner guard of a lock held twice leaves the outer one's lock in place.
        if (std::find(heldLocks_.begin(), heldLocks_.end(), offset) != heldLocks_.end()) return;
    }
    if (offset == appendPlace_) {
        appendPlace_ = -1;
        appendEnd_ = -1;
    }
    if (beforeAt_ >= offset &&
        int64_t(beforeAt_) < int64_t(offset) + int64_t(count) * int64_t(size_))
        beforeAt_ = -1;
    FileServices::unlockRecord(handle_, offset, count * int32_t(size_));
}

bool RecordFileBase::isDeleted(const unsigned char* record) const {
    return deletedOffset_ < size_ && record[deletedOffset_] != 0;
}

bool RecordFileBase::isBeingEdited(const unsigned char* record) const {
    return beingEditedOffset_ < size_ && record[beingEditedOffset_] != 0;
}

// A deleted mark is 0 or 1; anything else is no record the program wrote.
bool RecordFileBase::isPossible(const unsigned char* record) const {
    if (deletedOffset_ < size_ && record[deletedOffset_] > 1) return false;
    return !possible_ || possible_(record);
}

off_t RecordFileBase::length() const {
    return fileLength(handle_);
}

bool RecordFileBase::recordPlace(int32_t offset) const {
    return offset >= int32_t(size_) && offset % int32_t(size_) == 0;
}

// A whole record of the file, not the header.
bool RecordFileBase::wholeRecordAt(int32_t offset) const {
    return recordPlace(offset) && off_t(offset) + off_t(size_) <= length();
}

// A place at the end of the file that an append under way (its keys added, its record not yet
// whole) may be writing: the record the file ends inside of, or the next whole record.
bool RecordFileBase::awaitsRecord(int32_t offset) const {
    const off_t end = length();
    const off_t size = off_t(size_);
    if (offset < int32_t(size_) || offset % int32_t(size_) != 0) return false;
    return off_t(offset) + size > end && off_t(offset) <= (end + size - 1) / size * size;
}

// The record the file ends inside of; -1 when its length is a whole number of records.
int32_t RecordFileBase::tornRecord() const {
    const off_t end = length();
    return end % off_t(size_) == 0 ? -1 : int32_t(end / off_t(size_));
}

bool RecordFileBase::holdsKey(const recordfile::Keys& index, int32_t offset, std::string_view key,
                              unsigned char* into) {
    return buildsKey(index, offset, key, into, true);
}

// A read of the whole record is what tells that the record is whole: no look at the length.
bool RecordFileBase::buildsKey(const recordfile::Keys& index, int32_t offset, std::string_view key,
                               unsigned char* into, bool listedOnly) {
    if (!recordPlace(offset) || read(offset, into) != 1) return false;
    return readBuildsKey(index, offset, key, into, listedOnly);
}

bool RecordFileBase::readBuildsKey(const recordfile::Keys& index, int32_t offset,
                                   std::string_view key, const unsigned char* record,
                                   bool listedOnly) const {
    if (isDeleted(record) || !isPossible(record)) return false;
    if (listedOnly && index.listed && !index.listed(record)) return false;
    return std::string_view(index.key(record, offset)).substr(0, kMaxKeyLength) == key;
}

// Whether an index entry may stay: its record builds its key, or cannot be told yet (a record
// at the end that is not whole, which an append may be writing; a whole one that cannot be
// read). The common case, a whole record, takes one read; the end of the file is looked at
// only when the read came short.
bool RecordFileBase::entryStands(const recordfile::Keys& index, const KeyEntry& entry,
                                 unsigned char* into) {
    if (!recordPlace(entry.offset)) return false;
    if (read(entry.offset, into) == 1)
        return readBuildsKey(index, entry.offset, entry.key, into, !index.keepsUnlisted);
    if (awaitsRecord(entry.offset)) return true;
    if (wholeRecordAt(entry.offset) && read(entry.offset, into) != 1) return true;
    return buildsKey(index, entry.offset, entry.key, into, !index.keepsUnlisted);
}

int32_t RecordFileBase::find(const recordfile::Keys& index, KeyIndex& keys, std::string_view key,
                             unsigned char* into) {
    const std::string wanted(key.substr(0, kMaxKeyLength));
    KeyEntry entry;
    int16_t found = keys.find(wanted, entry);
    for (; found == KeyIndex::kFound && entry.key == wanted; found = keys.next(entry)) {
        if (holdsKey(index, entry.offset, wanted, into)) return entry.offset;
        if (!keys.allowsEqualKeys()) break;
    }
    std::fill(into, into + size_, 0);
    return found == KeyIndex::kLockFailed ? kLockFailed : kNotFound;
}

int32_t RecordFileBase::findOpening(const recordfile::Keys& index, std::string_view key,
                                    unsigned char* into) {
    const bool opened = !isOpen();
    if (opened && open(FileServices::kRead) <= 0) return kLockFailed;
    KeyIndex keys(index);
    const int32_t found = find(index, keys, key, into);
    if (opened) close();
    return found;
}

// Adds one key; a key of an index without equal keys whose record is gone makes way, looked
// at and replaced under one index lock. A key whose record another workstation is appending
// stands. The key of a record not yet written (an append's) is added without looking for the
// entry first: no verification gives a record its entries before it is in the file.
int16_t RecordFileBase::addKey(const recordfile::Keys& index, KeyIndex& keys, int32_t offset,
                               bool unwritten) {
    const std::string key = index.key(record_, offset);
    const KeyIndex::Hold hold(keys);
    if (!hold.held()) return KeyIndex::kLockFailed;
    const auto add = [&] {
        return unwritten ? keys.addUnwritten(key, offset) : keys.add(key, offset);
    };
    const int16_t added = add();
    if (added != KeyIndex::kNotFound) return added;
    KeyEntry taken;
    if (keys.find(key, taken) != KeyIndex::kFound) return KeyIndex::kLockFailed;
    std::vector<unsigned char> other(size_);
    if (entryStands(index, taken, other.data())) return KeyIndex::kNotFound;
    keys.remove(taken.key, taken.offset);
    return add();
}

int16_t RecordFileBase::addKeys(std::span<const recordfile::Keys> indexes, int32_t offset) {
    // The records of keys in the way are looked at through the file.
    const bool opened = !isOpen();
    if (opened && open(FileServices::kRead) <= 0) return KeyIndex::kLockFailed;
    const int16_t added = addEachKey(indexes, offset, false);
    if (opened) close();
    return added;
}

int16_t RecordFileBase::addEachKey(std::span<const recordfile::Keys> indexes, int32_t offset,
                                   bool unwritten) {
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        const recordfile::Keys& index = indexes[i];
        if (index.listed && !index.listed(record_)) continue;
        IndexUse keys(index);
        const int16_t added = addKey(index, *keys, offset, unwritten);
        if (added != KeyIndex::kFound) {
            removeKeys(indexes.first(i), offset);
            return added;
        }
    }
    return 1;
}

void RecordFileBase::removeKeys(std::span<const recordfile::Keys> indexes, int32_t offset) {
    for (const recordfile::Keys& index : indexes) {
        IndexUse keys(index);
        keys->remove(index.key(record_, offset), offset);
    }
}

// The part of a record that a cut-short write left at the end of the file would be taken for
// a record once an append fills the rest of its place: it is marked deleted instead.
// Only a mark that the cut left out is written: the bytes on file stay as they are.
void RecordFileBase::markTornRecord(int32_t appendAt) {
    if (deletedOffset_ >= size_) return;  // no mark to set
    const off_t end = appendAt == appendPlace_ ? lengthAtEnd() : length();
    // Nothing torn; or a torn header, which is never taken for a record.
    if (off_t(appendAt) == end || appendAt <= int32_t(size_)) return;
    const int32_t torn = appendAt - int32_t(size_);
    if (off_t(torn) + off_t(deletedOffset_) >= end) setMark(torn, deletedOffset_, 1);
}

bool RecordFileBase::setMark(int32_t offset, std::size_t markOffset, unsigned char value) {
    if (markOffset >= size_) return true;
    const off_t at = off_t(offset) + off_t(markOffset);
    return pwriteFull(handle_, &value, 1, at);
}

int32_t RecordFileBase::append(std::span<const recordfile::Keys> indexes) {
    // Finishing another's save: an append it made already keeps its place, and its keys are
    // made sure of.
    const int32_t done = journal::doneAppend(fileName_);
    if (done > 0) {
        if (read(done, record_) != 1) return kWriteFailed;
        return addEachKey(indexes, done, false) == 1 ? done : kLockFailed;
    }
    const RecordLock place = lockAppend();
    if (!place) return kLockFailed;
    const int32_t offset = place.offset();
    // Its keys may be there from the run that ended before writing the record.
    const int16_t keyed = addEachKey(indexes, offset, !journal::replaying());
    if (keyed != 1) return keyed == KeyIndex::kNotFound ? kNotFound : kLockFailed;
    markTornRecord(offset);
    if (write(offset, record_) != offset) {
        removeKeys(indexes, offset);
        return kWriteFailed;
    }
    return offset;
}

// The keys of a run, each index held once for all of its records; on a failure the keys
// added are taken back.
int16_t RecordFileBase::addRunKeys(std::span<const recordfile::Keys> indexes,
                                   const unsigned char* records, int32_t count, int32_t first) {
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        const recordfile::Keys& index = indexes[i];
        IndexUse keys(index);
        int16_t added = KeyIndex::kFound;
        int32_t n = 0;
        {
            const KeyIndex::Hold hold(*keys);
            for (; n < count && added == KeyIndex::kFound; ++n) {
                std::copy_n(records + std::size_t(n) * size_, size_, record_);
                if (index.listed && !index.listed(record_)) continue;
                added = addKey(index, *keys, first + n * int32_t(size_), true);
            }
        }
        if (added != KeyIndex::kFound) {
            // The indexes before have every key of the run; this one those before the failed.
            removeRunKeys(indexes.first(i), records, count, first);
            removeRunKeys(indexes.subspan(i, 1), records, n - 1, first);
            return added;
        }
    }
    return 1;
}

void RecordFileBase::removeRunKeys(std::span<const recordfile::Keys> indexes,
                                   const unsigned char* records, int32_t count, int32_t first) {
    for (const recordfile::Keys& index : indexes) {
        IndexUse keys(index);
        const KeyIndex::Hold hold(*keys);
        for (int32_t n = 0; n < count; ++n) {
            std::copy_n(records + std::size_t(n) * size_, size_, record_);
            if (index.listed && !index.listed(record_)) continue;
            const int32_t offset = first + n * int32_t(size_);
            keys->remove(index.key(record_, offset), offset);
        }
    }
}

// A settling run appends record by record, so that each append its first run made keeps its
// place.
int16_t RecordFileBase::appendEach(std::span<const recordfile::Keys> indexes,
                                   const unsigned char* records, int32_t count,
                                   std::span<int32_t> offsets) {
    int16_t result = 1;
    for (int32_t n = 0; n < count; ++n) {
        std::copy_n(records + std::size_t(n) * size_, size_, record_);
        int32_t at = kLockFailed;
        if (!indexes.empty()) {
            at = append(indexes);
        } else if (const RecordLock place = lockAppend()) {
            at = write(place.offset(), record_);
            if (at < 0) at = kWriteFailed;
        }
        offsets[n] = at > 0 ? at : -1;
        if (at <= 0 && result == 1) result = int16_t(at);
    }
    return result;
}

int16_t RecordFileBase::appendRun(std::span<const recordfile::Keys> indexes,
                                  const unsigned char* records, int32_t count,
                                  std::span<int32_t> offsets) {
    if (count < 0 || offsets.size() < std::size_t(count)) return kWriteFailed;
    std::fill(offsets.begin(), offsets.begin() + count, -1);
    if (count == 0) return 1;
    if (journal::replaying()) return appendEach(indexes, records, count, offsets);
    const RecordLock run = lock(0, count);
    if (!run) return kLockFailed;
    const int32_t first = run.offset();
    if (!indexes.empty()) {
        const int16_t keyed = addRunKeys(indexes, records, count, first);
        if (keyed != 1) return keyed == KeyIndex::kNotFound ? kNotFound : kLockFailed;
    }
    markTornRecord(first);
    const int32_t written = writeRun(first, records, count);
    for (int32_t n = 0; n < written; ++n) offsets[n] = first + n * int32_t(size_);
    if (written < count) {
        // Those written keep their keys; the others give theirs back.
        const int32_t rest = first + written * int32_t(size_);
        removeRunKeys(indexes, records + std::size_t(written) * size_, count - written, rest);
        return kWriteFailed;
    }
    std::copy_n(records + std::size_t(count - 1) * size_, size_, record_);
    return 1;
}

// The records written from the first; all of them or none without the journal.
int32_t RecordFileBase::writeRun(int32_t first, const unsigned char* records, int32_t count) {
    if (handle_ <= 0 || first < int32_t(size_)) return 0;
    const int64_t end = int64_t(first) + int64_t(count) * int64_t(size_);
    if (end > std::numeric_limits<int32_t>::max()) return 0;
    forgetReadAhead();
    if (first == appendPlace_) appendEnd_ = -1;
    if (beforeAt_ >= first && beforeAt_ < end) beforeAt_ = -1;
    int32_t written = 0;
    if (journal::recording())
        written = journal::writeRun(fileName_, handle_, first, records, size_, count);
    else if (pwriteFull(handle_, records, std::size_t(count) * size_, first))
        written = count;
    // The next append looks first right behind the run.
    if (written == count) nextPlace_ = int32_t(end);
    return written;
}

int16_t RecordFileBase::rewrite(int32_t offset, const std::function<bool()>& change) {
    const RecordLock locked = lock(offset);
    if (!locked || read(offset, record_) != 1) return -1;
    if (!change()) return 0;
    return write(offset, record_) == offset ? 1 : -1;
}

namespace {
// Where the editor of the record at an offset shows that it still runs: a shared lock far beyond
// any record of the file and below the sharing modes' lock, held from its beginEdit until it
// clears its mark or its program ends.
constexpr off_t kEditorLockBase = off_t(1) << 61;
}  // namespace

// Whether the workstation that marked the record is still running (its editor's lock is held by
// another handle). Asked, not tried, so that a handle open for reading can tell; a question that
// cannot be asked counts as a running editor.
bool RecordFileBase::editorRuns(int32_t offset) const {
    if (!sharedMode) return false;
    return handle_ <= 0 || regionlock::heldElsewhere(handle_, kEditorLockBase + offset, 1);
}

bool RecordFileBase::isEditedNow(int32_t offset) const {
    if (!isBeingEdited(record_)) return false;
    return !sharedMode || holdsMark(offset) || editorRuns(offset);
}

// Takes the mark at offset as this workstation's. The lock that tells others its editor runs is
// had when it can be; without it the mark only looks like a left-over one to them.
void RecordFileBase::holdMark(int32_t offset) {
    int fd = -1;
    if (sharedMode) {
        fd = ::open(path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0 &&
            !regionlock::tryLock(fd, kEditorLockBase + offset, 1, regionlock::Kind::Shared)) {
            ::close(fd);
            fd = -1;
        }
    }
    marks_.push_back({offset, fd});
}

bool RecordFileBase::holdsMark(int32_t offset) const {
    return std::any_of(marks_.begin(), marks_.end(),
                       [offset](const MarkHeld& m) { return m.offset == offset; });
}

void RecordFileBase::releaseMark(int32_t offset) {
    for (auto m = marks_.begin(); m != marks_.end();) {
        if (m->offset != offset) {
            ++m;
            continue;
        }
        if (m->fd >= 0) ::close(m->fd);
        m = marks_.erase(m);
    }
}

// A mark of an editor that still runs stays that editor's; a left-over one is taken over.
bool RecordFileBase::markEditing(int32_t offset) {
    const bool taken = !holdsMark(offset) && !(isBeingEdited(record_) && editorRuns(offset));
    if (taken) holdMark(offset);
    if (beingEditedOffset_ < size_) record_[beingEditedOffset_] = 1;
    return taken;
}

void RecordFileBase::editEnded(int32_t offset) {
    releaseMark(offset);
}

int16_t RecordFileBase::beginEdit(int32_t offset) {
    if (open(FileServices::kReadWrite) <= 0) return -1;
    bool taken = false;
    const int16_t result = rewrite(offset, [&] {
        if (isBeingEdited(record_) && !recordFileUi().continueEditInUse()) return false;
        taken = markEditing(offset);
        return true;
    });
    if (result != 1 && taken) releaseMark(offset);
    close();
    return result;
}

int16_t RecordFileBase::saveEdit(int32_t offset, const std::function<bool()>& change) {
    if (open(FileServices::kReadWrite) <= 0) return -1;
    // Finishing another's save finishes its edit: the mark was the ended workstation's.
    const bool ours = holdsMark(offset) || journal::replaying();
    const int16_t result = rewrite(offset, [&] {
        const unsigned char onFile = beingEditedOffset_ < size_ ? record_[beingEditedOffset_] : 0;
        if (!change()) return false;
        if (beingEditedOffset_ < size_) record_[beingEditedOffset_] = ours ? 0 : onFile;
        return true;
    });
    if (result == 1) releaseMark(offset);
    close();
    return result;
}
