// Index verification and packing of record files.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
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

// What one verification found for one index: entries to look at again and take out when they
// do not stand, entries with a twin, and the entries live records lack.
struct RecordFileBase::IndexFindings {
    std::vector<KeyEntry> walked;  // every entry, by offset
    std::size_t next = 0;          // the first entry the record pass has not reached
    std::vector<KeyEntry> doubtful;
    std::vector<KeyEntry> twins;
    std::vector<KeyEntry> missing;
};

// Walks the index once into its entries, ordered by offset for the record pass. Returns false
// when the user cancelled.
bool RecordFileBase::walkEntries(KeyIndex& keys, ProgressUi& ui, IndexFindings& found) {
    KeyEntry entry;
    for (int16_t rc = keys.first(entry); rc == KeyIndex::kFound; rc = keys.next(entry)) {
        if (ui.checkCancel()) return false;
        found.walked.push_back(entry);
    }
    std::stable_sort(found.walked.begin(), found.walked.end(),
                     [](const KeyEntry& a, const KeyEntry& b) { return a.offset < b.offset; });
    return true;
}

// Sets the index's entries pointing below offset aside to be looked at again: no record of the
// pass builds them.
void RecordFileBase::doubtEntriesBelow(IndexFindings& found, int32_t offset) {
    for (; found.next < found.walked.size() && found.walked[found.next].offset < offset;
         ++found.next)
        found.doubtful.push_back(found.walked[found.next]);
}

// Matches the index's entries at the record's offset with the record read there (null: not
// read, or not live): an entry of its key stands (a second one is a twin), the others are looked
// at again; a listed record without its entry misses it.
void RecordFileBase::matchEntries(const recordfile::Keys& spec, bool equalKeys,
                                  const unsigned char* record, int32_t offset,
                                  IndexFindings& found) {
    doubtEntriesBelow(found, offset);
    const bool isListed = record && listed(spec, record);
    std::string key;
    if (record) key = spec.key(record, offset);
    const std::string_view cut = std::string_view(key).substr(0, kMaxKeyLength);
    const bool stands = isListed || (record && spec.keepsUnlisted);
    int copies = 0;
    for (; found.next < found.walked.size() && found.walked[found.next].offset == offset;
         ++found.next) {
        const KeyEntry& entry = found.walked[found.next];
        if (!stands || entry.key != cut) {
            found.doubtful.push_back(entry);
        } else if (++copies == 2 && equalKeys) {
            found.twins.push_back(entry);
        }
    }
    if (isListed && copies == 0) found.missing.push_back({key, offset});
}

// Reads each record once and matches it with every index's entries at its offset. A record with
// impossible fields, deleted or not, gets no entry and goes into the damage. Returns false when
// the user cancelled.
bool RecordFileBase::matchRecords(Indexes& open, std::vector<IndexFindings>& found, ProgressUi& ui,
                                  Damage& damage) {
    const int32_t count = recordCount();
    for (int32_t n = 1; n < count; ++n) {
        if (ui.checkCancel()) return false;
        const int32_t offset = offsetOf(n);
        const unsigned char* live = nullptr;
        if (read(offset, record_) == 1) {
            if (!isPossible(record_))
                damage.records.push_back(n);
            else if (!isDeleted(record_))
                live = record_;
        }
        for (std::size_t i = 0; i < open.size(); ++i)
            matchEntries(open.spec(i), open.keys(i).allowsEqualKeys(), live, offset, found[i]);
    }
    for (IndexFindings& f : found)
        for (; f.next < f.walked.size(); ++f.next) f.doubtful.push_back(f.walked[f.next]);
    return true;
}

// Takes out the entries that may not stand (entryStands, which reads their record again: another
// workstation may have changed or appended it since), then each twin's spare copies, then adds
// the missing entries, each looked up and added in one index call so that no other workstation
// adds the same entry in between. Returns false when the user cancelled.
bool RecordFileBase::applyFindings(Indexes& open, std::vector<IndexFindings>& found,
                                   ProgressUi& ui) {
    for (std::size_t i = 0; i < open.size(); ++i) {
        for (const KeyEntry& entry : found[i].doubtful) {
            if (ui.checkCancel()) return false;
            if (!entryStands(open.spec(i), entry, record_))
                open.keys(i).remove(entry.key, entry.offset);
        }
        for (const KeyEntry& twin : found[i].twins) open.keys(i).removeTwins(twin.key, twin.offset);
    }
    for (std::size_t i = 0; i < open.size(); ++i) {
        for (const KeyEntry& entry : found[i].missing) {
            if (ui.checkCancel()) return false;
            open.keys(i).addAbsent(entry.key, entry.offset);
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
        std::vector<IndexFindings> found(open.size());
        bool going = true;
        for (std::size_t i = 0; going && i < open.size(); ++i)
            going = walkEntries(open.keys(i), *ui, found[i]);
        if (going) going = matchRecords(open, found, *ui, damage);
        if (going) going = applyFindings(open, found, *ui);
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
    const auto kind = readOnly_ ? regionlock::Kind::Shared : regionlock::Kind::Exclusive;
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
