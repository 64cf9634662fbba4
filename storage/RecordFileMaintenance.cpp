// Index verification and packing of record files.
#include <unistd.h>

#include <memory>
#include <vector>

#include "storage/FileServices.h"
#include "storage/RecordFile.h"
#include "storage/RecordFileUi.h"

// The indexes of one verification or pack, open for its duration.
class RecordFileBase::Indexes {
  public:
    explicit Indexes(std::span<const recordfile::Keys> specs) : specs_(specs) {
        for (const recordfile::Keys& spec : specs)
            open_.push_back(std::make_unique<KeyIndex>(spec));
    }
    std::size_t size() const { return specs_.size(); }
    const recordfile::Keys& spec(std::size_t i) const { return specs_[i]; }
    KeyIndex& keys(std::size_t i) { return *open_[i]; }

  private:
    std::span<const recordfile::Keys> specs_;
    std::vector<std::unique_ptr<KeyIndex>> open_;
};

namespace {

std::unique_ptr<ProgressUi> openProgress(const std::string& title, Progress progress) {
    return progress == Progress::WithCancel ? recordFileUi().openProgress(title)
                                            : recordFileUi().openProgressWithoutCancel(title);
}

bool listed(const recordfile::Keys& spec, const unsigned char* record) {
    return !spec.listed || spec.listed(record);
}

}  // namespace

// Removes the entries whose record is gone or holds another key; the walk goes on from a removed
// entry's place. An entry whose record is in the file but cannot be read is kept: the record may
// still be there. Returns false when the user cancelled.
bool RecordFileBase::removeStaleEntries(const recordfile::Keys& index, KeyIndex& keys,
                                        ProgressUi& ui) {
    KeyEntry entry;
    for (int16_t rc = keys.first(entry); rc == KeyIndex::kFound; rc = keys.next(entry)) {
        if (ui.checkCancel()) return false;
        if (wholeRecordAt(entry.offset) && read(entry.offset, record_) != 1) continue;
        if (!holdsKey(index, entry.offset, entry.key, record_))
            keys.remove(entry.key, entry.offset);
    }
    return true;
}

// Gives every live record its missing entries, each looked up and added in one index call
// so that no other workstation adds the same entry in between.
bool RecordFileBase::addMissingEntries(Indexes& open, ProgressUi& ui) {
    const int32_t count = recordCount();
    for (int32_t n = 1; n < count; ++n) {
        if (ui.checkCancel()) return false;
        const int32_t offset = offsetOf(n);
        if (read(offset, record_) != 1 || isDeleted(record_)) continue;
        for (std::size_t i = 0; i < open.size(); ++i) {
            const recordfile::Keys& spec = open.spec(i);
            if (!listed(spec, record_)) continue;
            open.keys(i).addAbsent(spec.key(record_, offset), offset);
        }
    }
    return true;
}

int16_t RecordFileBase::verify(const std::string& title, std::span<const recordfile::Keys> indexes,
                               Progress progress, bool* cancelled) {
    if (cancelled) *cancelled = false;
    if (open(FileServices::kRead) <= 0) return -1;
    {
        Indexes open(indexes);
        const std::unique_ptr<ProgressUi> ui = openProgress(title, progress);
        bool going = true;
        for (std::size_t i = 0; going && i < open.size(); ++i)
            going = removeStaleEntries(open.spec(i), open.keys(i), *ui);
        if (going) going = addMissingEntries(open, *ui);
        if (cancelled) *cancelled = !going;
    }
    close();
    return 1;
}

// The pack's exclusive open: each failure asks Retry or Cancel; Cancel gives the pack up.
int RecordFileBase::openForPack() {
    close();
    if (createIfMissing() != 1) return -1;
    for (int attempt = 0; attempt < kPackOpenAttempts; ++attempt) {
        if (openOnce(FileServices::kExclusive) > 0) return handle_;
        if (!recordFileUi().retryOpen()) return -1;
    }
    return -1;
}

// Writes the record in the buffer at its new place, moves its keys and marks the old place,
// so that the copy left there is never taken for a live record, whether or not the pack gets
// to cut the file behind it.
int16_t RecordFileBase::moveRecord(Indexes& open, int32_t from, int32_t to) {
    if (write(to, record_) != to) return -1;
    for (std::size_t i = 0; i < open.size(); ++i) {
        const recordfile::Keys& spec = open.spec(i);
        if (!listed(spec, record_)) continue;
        open.keys(i).remove(spec.key(record_, from), from);
        open.keys(i).add(spec.key(record_, to), to);
    }
    return setMark(from, deletedOffset_, 1) ? 1 : -1;
}

// Removes entries that still point at a record the pack drops: once other records move into
// its place they would point at the wrong record.
void RecordFileBase::dropLeftoverKeys(Indexes& open, int32_t offset) {
    for (std::size_t i = 0; i < open.size(); ++i)
        open.keys(i).remove(open.spec(i).key(record_, offset), offset);
}

int16_t RecordFileBase::pack(const std::string& title, std::span<const recordfile::Keys> indexes,
                             Progress progress, bool* cancelled) {
    if (cancelled) *cancelled = false;
    if (openForPack() <= 0) return -1;
    int16_t result = 1;
    {
        Indexes open(indexes);
        const std::unique_ptr<ProgressUi> ui = openProgress(title, progress);
        const int32_t count = recordCount();
        int32_t write = 1;  // where the next kept record goes
        int32_t next = 1;   // the first record not yet dealt with
        for (; next < count; ++next) {
            if (ui->checkCancel() && progress == Progress::WithCancel) {
                if (cancelled) *cancelled = true;
                break;
            }
            const int32_t from = offsetOf(next);
            if (read(from, record_) != 1) {
                result = -1;
                break;
            }
            if (isDeleted(record_)) {
                dropLeftoverKeys(open, from);
                if (!keepsLastRecord_ || next != count - 1) continue;
                // The highest number the file handed out stays on file, keyless.
                if (write != next &&
                    RecordFileBase::write(offsetOf(write), record_) != offsetOf(write)) {
                    result = -1;
                    break;
                }
                ++write;
                continue;
            }
            // A record that cannot be moved stays where it is with its keys, and so does
            // everything after it.
            if (write != next && moveRecord(open, from, offsetOf(write)) != 1) {
                result = -1;
                break;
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
