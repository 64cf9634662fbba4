// Index verification and packing of record files.
#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "storage/FileServices.h"
#include "storage/Journal.h"
#include "storage/RecordFile.h"
#include "storage/RecordFileUi.h"
#include "storage/RegionLock.h"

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

// What a verification or pack found wrong with the file itself.
struct RecordFileBase::Damage {
    int32_t torn = -1;             // the record the file ends inside of
    std::vector<int32_t> records;  // records whose fields no record can hold
};

namespace {

// Record numbers as a list that stays short: "3, 7 and 12", "1, 2, 3, 4, 5 and 995 others".
std::string recordList(const std::vector<int32_t>& records) {
    constexpr std::size_t kNamed = 5;
    std::string text;
    const std::size_t named = records.size() > kNamed + 1 ? kNamed : records.size();
    for (std::size_t i = 0; i < named; ++i) {
        if (i > 0) text += i + 1 == named && named == records.size() ? " and " : ", ";
        text += std::to_string(records[i]);
    }
    if (named < records.size())
        text += " and " + std::to_string(records.size() - named) + " others";
    return text;
}

std::unique_ptr<ProgressUi> openProgress(const std::string& title, Progress progress) {
    return progress == Progress::WithCancel ? recordFileUi().openProgress(title)
                                            : recordFileUi().openProgressWithoutCancel(title);
}

bool listed(const recordfile::Keys& spec, const unsigned char* record) {
    return !spec.listed || spec.listed(record);
}

}  // namespace

// Removes the entries that may not stand (entryStands); the walk goes on from a removed entry's
// place. The second of two equal entries (key and offset) goes too, once the walk is over, so
// that the walk never meets the run it is in again. Returns false when the user cancelled.
bool RecordFileBase::removeStaleEntries(const recordfile::Keys& index, KeyIndex& keys,
                                        ProgressUi& ui) {
    std::vector<KeyEntry> twins;
    std::string run;                  // the key of the run of equal keys walked
    std::unordered_set<int32_t> met;  // the offsets met in that run
    KeyEntry entry;
    for (int16_t rc = keys.first(entry); rc == KeyIndex::kFound; rc = keys.next(entry)) {
        if (ui.checkCancel()) return false;
        if (!entryStands(index, entry, record_)) {
            keys.remove(entry.key, entry.offset);
            continue;
        }
        if (!keys.allowsEqualKeys()) continue;
        if (entry.key != run) {
            run = entry.key;
            met.clear();
        }
        if (!met.insert(entry.offset).second) twins.push_back(entry);
    }
    for (const KeyEntry& twin : twins) keys.removeTwins(twin.key, twin.offset);
    return true;
}

// Gives every live record its missing entries, each looked up and added in one index call
// so that no other workstation adds the same entry in between. A record with impossible fields,
// deleted or not, gets none and goes into the damage.
bool RecordFileBase::addMissingEntries(Indexes& open, ProgressUi& ui, Damage& damage) {
    const int32_t count = recordCount();
    for (int32_t n = 1; n < count; ++n) {
        if (ui.checkCancel()) return false;
        const int32_t offset = offsetOf(n);
        if (read(offset, record_) != 1) continue;
        if (!isPossible(record_)) {
            damage.records.push_back(n);
            continue;
        }
        if (isDeleted(record_)) continue;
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
    // A save some workstation left half done is finished before its records are judged.
    journal::recoverOrphans();
    if (open(FileServices::kRead) <= 0) return -1;
    Damage damage;
    {
        Indexes open(indexes);
        const std::unique_ptr<ProgressUi> ui = openProgress(title, progress);
        bool going = true;
        for (std::size_t i = 0; going && i < open.size(); ++i)
            going = removeStaleEntries(open.spec(i), open.keys(i), *ui);
        if (going) going = addMissingEntries(open, *ui, damage);
        if (cancelled) *cancelled = !going;
    }
    if (const int32_t torn = tornRecord(); torn > 0 && tornByACrash(torn)) damage.torn = torn;
    close();
    report(damage, "That record was left as it is.");
    return 1;
}

// The file ends inside the record; it is torn unless an append of another workstation is
// writing it this moment (and holds its lock).
bool RecordFileBase::tornByACrash(int32_t record) {
    if (!sharedMode) return true;
    const int flags = ::fcntl(handle_, F_GETFL);
    const auto kind = flags >= 0 && (flags & O_ACCMODE) == O_RDONLY ? regionlock::Kind::Shared
                                                                    : regionlock::Kind::Exclusive;
    const off_t at = offsetOf(record);
    if (!regionlock::tryLock(handle_, at, off_t(size_), kind)) return false;
    regionlock::unlock(handle_, at, off_t(size_));
    return tornRecord() == record;
}

void RecordFileBase::report(const Damage& damage, const char* tornOutcome) {
    std::string text;
    if (damage.torn > 0) {
        text = std::string(fileName_) + " ends inside record " + std::to_string(damage.torn) +
               ": the rest of that record is missing. " + tornOutcome;
    }
    if (!damage.records.empty()) {
        if (!text.empty()) text += "\n";
        const bool one = damage.records.size() == 1;
        text += std::string(fileName_) + (one ? " record " : " records ") +
                recordList(damage.records) +
                (one ? " holds values that no record can hold; it was"
                     : " hold values that no record can hold; they were") +
                " left out of the indexes.";
    }
    if (!text.empty()) recordFileUi().reportDamage(text);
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
// to cut the file behind it. A record with impossible fields moves without keys.
int16_t RecordFileBase::moveRecord(Indexes& open, int32_t from, int32_t to) {
    if (write(to, record_) != to) return -1;
    const bool possible = isPossible(record_);
    for (std::size_t i = 0; i < open.size(); ++i) {
        const recordfile::Keys& spec = open.spec(i);
        if (!listed(spec, record_)) continue;
        open.keys(i).remove(spec.key(record_, from), from);
        if (possible) open.keys(i).add(spec.key(record_, to), to);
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
    // Cutting the file behind the kept records would lose what is left of a torn one.
    if (const int32_t torn = tornRecord(); torn > 0) {
        close();
        report(Damage{torn, {}}, "The file was not packed.");
        return -1;
    }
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
