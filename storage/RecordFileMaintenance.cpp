// Index verification and packing of record files.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <vector>

#include "storage/FileServices.h"
#include "storage/IndexEngine.h"
#include "storage/RecordFile.h"
#include "storage/RecordFileUi.h"
#include "storage/TDataPaths.h"

// The indexes of one verification or pack, open for its duration.
class OpenIndexSet {
  public:
    explicit OpenIndexSet(std::span<const IndexSpec> specs) : specs_(specs) {
        for (const IndexSpec& spec : specs) {
            auto descriptor = std::make_unique<IndexDescriptor>();
            const std::string path = dataPath(spec.fileName);
            struct stat st {};
            if (::stat(path.c_str(), &st) == 0) {
                indexOpen(path, *descriptor, spec.duplicatesAllowed);
            } else {
                indexCreate(path, *descriptor, spec.duplicatesAllowed);
            }
            descriptors_.push_back(std::move(descriptor));
        }
    }
    ~OpenIndexSet() {
        for (auto& descriptor : descriptors_) indexClose(*descriptor);
    }
    OpenIndexSet(const OpenIndexSet&) = delete;
    OpenIndexSet& operator=(const OpenIndexSet&) = delete;

    std::size_t size() const { return specs_.size(); }
    const IndexSpec& spec(std::size_t i) const { return specs_[i]; }
    IndexDescriptor& descriptor(std::size_t i) { return *descriptors_[i]; }

  private:
    std::span<const IndexSpec> specs_;
    std::vector<std::unique_ptr<IndexDescriptor>> descriptors_;
};

namespace {

bool listed(const IndexSpec& spec, const void* record) {
    return !spec.listed || spec.listed(record);
}

IndexEntry entryFor(const IndexSpec& spec, const void* record, int32_t offset) {
    IndexEntry entry{};
    setIndexKey(entry, spec.key(record));
    entry.recordOffset = offset;
    return entry;
}

bool sameKey(const IndexEntry& a, const IndexEntry& b) {
    return std::strncmp(a.key, b.key, sizeof a.key) == 0;
}

}  // namespace

// The walk continues from a deleted entry's place, so stale entries go while it runs.
// Returns false when the user cancelled.
static bool removeStaleEntries(RecordFile& file, const void* record, const IndexSpec& spec,
                               IndexDescriptor& index, ProgressUi& progress) {
    IndexEntry entry{};
    for (int16_t rc = indexFirst(entry, index); rc == 1; rc = indexNext(entry, index)) {
        if (progress.checkCancel()) return false;
        // An entry whose record cannot be read is kept: the record may still be there.
        if (file.readRecord(entry.recordOffset) != 1) continue;
        if (!sameKey(entryFor(spec, record, entry.recordOffset), entry)) {
            IndexEntry stale = entry;
            indexDelete(stale, index);
        }
    }
    return true;
}

static bool addMissingEntries(RecordFile& file, const void* record, OpenIndexSet& indexes,
                              ProgressUi& progress) {
    const int32_t count = file.recordCount();
    for (int32_t n = 1; n < count; ++n) {
        if (progress.checkCancel()) return false;
        const int32_t offset = file.offsetOf(n);
        if (file.readRecord(offset) != 1 || file.isDeleted()) continue;
        for (std::size_t i = 0; i < indexes.size(); ++i) {
            const IndexSpec& spec = indexes.spec(i);
            if (!listed(spec, record)) continue;
            IndexEntry probe = entryFor(spec, record, offset);
            if (indexFindExact(probe, indexes.descriptor(i)) == 0) {
                IndexEntry added = entryFor(spec, record, offset);
                indexAdd(added, indexes.descriptor(i));
            }
        }
    }
    return true;
}

int16_t RecordFile::verifyIndexes(const std::string& title, std::span<const IndexSpec> indexes,
                                  bool* cancelled) {
    if (cancelled) *cancelled = false;
    if (openDataFile(FileServices::kRead) <= 0) return -1;
    {
        OpenIndexSet open(indexes);
        const std::unique_ptr<ProgressUi> progress = recordFileUi().openProgress(title);
        bool going = true;
        for (std::size_t i = 0; going && i < open.size(); ++i) {
            going = removeStaleEntries(*this, record_, open.spec(i), open.descriptor(i), *progress);
        }
        if (going) going = addMissingEntries(*this, record_, open, *progress);
        if (cancelled) *cancelled = !going;
    }
    close();
    return 1;
}

// The pack's exclusive open: each failure asks Retry or Cancel; Cancel gives the pack up.
int RecordFile::openForPack() {
    close();
    if (createIfMissing() != 1) return -1;
    for (int attempt = 0; attempt < kPackOpenAttempts; ++attempt) {
        if (openOnce(FileServices::kExclusive) > 0) return handle_;
        if (!recordFileUi().retryOpen()) return -1;
    }
    return -1;
}

// Writes the record in the buffer at its new place, moves its keys and marks the old place.
int16_t RecordFile::moveRecord(OpenIndexSet& indexes, int32_t from, int32_t to) {
    if (writeRecord(to) != to) return -1;
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        const IndexSpec& spec = indexes.spec(i);
        if (!listed(spec, record_)) continue;
        IndexEntry old = entryFor(spec, record_, from);
        indexDelete(old, indexes.descriptor(i));
        IndexEntry moved = entryFor(spec, record_, to);
        indexAdd(moved, indexes.descriptor(i));
    }
    return markVacated(from);
}

// Removes entries that still point at a record the pack drops: once other records move into
// its place they would point at the wrong record. An entry of the same key that belongs to
// another record stays.
void RecordFile::dropLeftoverKeys(OpenIndexSet& indexes, int32_t offset) {
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        const IndexSpec& spec = indexes.spec(i);
        IndexEntry probe = entryFor(spec, record_, offset);
        // With equal keys allowed the delete matches the offset as well; without, the key alone.
        if (!spec.duplicatesAllowed &&
            (indexFind(probe, indexes.descriptor(i)) != 1 || probe.recordOffset != offset)) {
            continue;
        }
        IndexEntry leftover = entryFor(spec, record_, offset);
        indexDelete(leftover, indexes.descriptor(i));
    }
}

// Marks the place a record was moved away from, so that the copy left there is never taken
// for a live record, whether or not the pack gets to cut the file behind it.
int16_t RecordFile::markVacated(int32_t offset) {
    if (layout_.deletedOffset >= layout_.size) return 1;
    const unsigned char deleted = 1;
    const off_t at = off_t(offset) + off_t(layout_.deletedOffset);
    return ::pwrite(handle_, &deleted, 1, at) == 1 ? 1 : -1;
}

int16_t RecordFile::pack(const std::string& title, std::span<const IndexSpec> indexes,
                         bool* cancelled, bool cancellable) {
    if (cancelled) *cancelled = false;
    if (openForPack() <= 0) return -1;
    int16_t result = 1;
    {
        OpenIndexSet open(indexes);
        const std::unique_ptr<ProgressUi> progress =
            cancellable ? recordFileUi().openProgress(title)
                        : recordFileUi().openProgressWithoutCancel(title);
        const int32_t count = recordCount();
        int32_t write = 1;  // where the next kept record goes
        int32_t next = 1;   // the first record not yet dealt with
        for (; next < count; ++next) {
            if (progress->checkCancel() && cancellable) {
                if (cancelled) *cancelled = true;
                break;
            }
            const int32_t from = offsetOf(next);
            if (readRecord(from) != 1) {
                result = -1;
                break;
            }
            if (isDeleted()) {
                dropLeftoverKeys(open, from);
                continue;
            }
            if (write != next) {
                // A record that cannot be moved stays where it is with its keys, and so does
                // everything after it.
                if (moveRecord(open, from, offsetOf(write)) != 1) {
                    result = -1;
                    break;
                }
            }
            ++write;
        }
        // Cut only behind a pass that reached the end: the records of a stopped one are all
        // still in the file, with the places they left marked deleted.
        if (next == count && ::ftruncate(handle_, off_t(offsetOf(write))) != 0) result = -1;
    }
    close();
    return result;
}
