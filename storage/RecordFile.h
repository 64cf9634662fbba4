#pragma once

// Typed record files: what every owner of a record file (COUNT.DAT, VENDOR.DAT ...) builds on.
//
//   const RecordFileSpec<TVendor> kVendorFile{"VENDOR.DAT", offsetof(TVendor, beingEdited),
//                                             offsetof(TVendor, deleted)};
//   const IndexSpec<TVendor> kVendorIndexes[] = {
//       {"VENDOR.IDX", KeyIndex::kUniqueKeys,
//        [](const TVendor& v, int32_t) { return std::string(fieldText(v.code)); }}};
//
//   RecordFile<TVendor> vendors(kVendorFile);
//   if (vendors.open(FileServices::kReadWrite) <= 0) return -1;  // after Retry/Cancel
//   const int32_t at = vendors.find(kVendorIndexes[0], "ACME");  // the live record, in record()
//   if (at == RecordFileBase::kLockFailed) ...                    // "Unable to obtain ..."
//   if (at > 0) vendors.rewrite(at, [](TVendor& v) { ...; return true; });  // under its lock
//   vendors.clear();  // ... fill vendors.record() ...
//   vendors.append(kVendorIndexes);  // its offset; 0: the code is taken; -1: failed
//
//   KeyIndex codes(kVendorIndexes[0]);  // a walk in key order
//   KeyEntry e;
//   for (int16_t rc = codes.first(e); rc == KeyIndex::kFound; rc = codes.next(e))
//       if (vendors.readEntry(kVendorIndexes[0], e) == 1) ...
//
//   vendors.verify("Verifying Vendor Indexes", kVendorIndexes);
//
// The file's layout:
//
//   OFFSET        SIZE   CONTENT
//   0             size   header record: bytes 0-3 the data version, float 4.0 (00 00 80 40),
//                        the rest zero, unless the owner writes a header of its own
//   n * size      size   record n, n >= 1; index entries store this offset
//
// The length is a multiple of the record size; the record count includes the header. Records
// carry a being-edited byte (1 while some workstation edits the record) and a deleted byte (1
// for a record whose keys are gone and that only a pack removes), where their owner says.
//
// Rules every owner gets here: a record reached through a key is used only when it is live
// (a whole record of the file, not deleted, listed in that index, with fields a record can
// hold) and builds that key again; an append lands on the next whole record, never on the
// header record; a key is added before its record is written and taken back when the write
// fails; a missing file is created under a temporary name and linked into place, and a file of
// 0 bytes gets its header record before anything else; record locks are guards released on
// every path. A record type that declares `bool possibleRecord(const T&)` beside its struct
// (storage/RecordCheck.h) has its damaged records told apart from documents.

#include <sys/types.h>

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "storage/KeyIndex.h"
#include "storage/ProgramVersion.h"

inline constexpr std::size_t kNoMark = static_cast<std::size_t>(-1);

// Where an owner's record file lives, where its records keep their marks and what its header
// record holds.
template <class T>
struct RecordFileSpec {
    const char* fileName;  // upper-case, in the data directory
    std::size_t beingEditedOffset = kNoMark;
    std::size_t deletedOffset = kNoMark;
    // Fills the header record of a new file, handed over all zero. Empty: the data version in
    // bytes 0-3. An owner whose header is all zero gives one that does nothing.
    std::function<void(T& header)> header = {};
    // A document file numbered in record order: its last record holds the highest number
    // handed out, so a pack keeps that record even when it is deleted (storage/
    // DocumentNumbers.h).
    bool keepsLastRecord = false;
};

// One key index of a record file.
template <class T>
struct IndexSpec {
    const char* fileName;  // upper-case, in the data directory: "VENDOR.IDX"
    int16_t duplicatesAllowed;
    // The key of the record at the byte offset (cut to the index's 79 characters).
    std::function<std::string(const T& record, int32_t offset)> key;
    // Whether a live record has an entry here (an index of outstanding documents only, say);
    // empty: every live record has one.
    std::function<bool(const T& record)> listed = {};
    // Entries of records no longer listed stay while they build their key (verification gives
    // listed records their entries and takes none away for being unlisted).
    bool keepsUnlisted = false;
};

// How a long loop shows its progress: with Cancel, or (a run that must reach its end) without.
enum class Progress { WithCancel, WithoutCancel };

namespace recordfile {
// An index with its record type taken out, for the untyped part of the helper.
struct Keys {
    const char* fileName;
    int16_t duplicatesAllowed;
    std::function<std::string(const unsigned char* record, int32_t offset)> key;
    std::function<bool(const unsigned char* record)> listed;
    bool keepsUnlisted = false;
};
}  // namespace recordfile

class ProgressUi;
class RecordFileBase;

// While one lives, a record file's handle closed in the mode kRead or kReadWrite is kept (its
// record locks given up) for the next opening of the same file in the same mode: a save or a
// walk that opens its files for each document then costs one stat per opening. Each opening
// still has a handle of its own, so the locks of two openings keep refusing each other. The
// kept handles close when the outermost one ends; an exclusive or creating open closes those
// of its file first. Nests.
class KeepFilesOpen {
  public:
    KeepFilesOpen();
    ~KeepFilesOpen();
    KeepFilesOpen(const KeepFilesOpen&) = delete;
    KeepFilesOpen& operator=(const KeepFilesOpen&) = delete;
    // Handles kept now (for tests).
    static std::size_t kept();

  private:
    bool counted_ = false;
};

// An index for the length of one operation: within a KeepFilesOpen scope, the one kept open
// there for the file (unless another operation is using it), else one opened now. Its position
// for next() and prev() is the operation's own only while it lasts.
class IndexUse {
  public:
    IndexUse(const char* fileName, int16_t duplicatesAllowed);
    template <class Spec>
    explicit IndexUse(const Spec& spec) : IndexUse(spec.fileName, spec.duplicatesAllowed) {}
    ~IndexUse();
    IndexUse(const IndexUse&) = delete;
    IndexUse& operator=(const IndexUse&) = delete;

    KeyIndex& operator*() { return *keys_; }
    KeyIndex* operator->() { return keys_; }

  private:
    std::unique_ptr<KeyIndex> own_;
    KeyIndex* keys_ = nullptr;
    bool* busy_ = nullptr;
};

// The lock of one record, released when the guard ends (or by release()). Empty when the lock
// was not obtained. A guard that outlives its file's handle releases nothing.
class RecordLock {
  public:
    RecordLock() = default;
    RecordLock(RecordLock&& other) noexcept { *this = std::move(other); }
    RecordLock& operator=(RecordLock&& other) noexcept;
    RecordLock(const RecordLock&) = delete;
    RecordLock& operator=(const RecordLock&) = delete;
    ~RecordLock() { release(); }

    explicit operator bool() const { return file_ != nullptr; }
    // The locked record's offset; for the lock of an append, where the new record goes.
    int32_t offset() const { return offset_; }
    void release();

  private:
    friend class RecordFileBase;
    RecordLock(RecordFileBase* file, uint32_t opening, int32_t offset, int32_t count)
        : file_(file), opening_(opening), offset_(offset), count_(count) {}

    RecordFileBase* file_ = nullptr;
    uint32_t opening_ = 0;
    int32_t offset_ = -1;
    int32_t count_ = 1;
};

// What a record file does without knowing its record type. Owners use RecordFile<T>.
class RecordFileBase {
  public:
    static constexpr float kDataVersion = programVersion;
    // Attempts of the pack's exclusive open before it gives up.
    static constexpr int kPackOpenAttempts = 1001;
    // Results of find: an offset > 0, or one of these.
    static constexpr int32_t kNotFound = 0;
    static constexpr int32_t kLockFailed = -1;
    // Of append: the record could not be written (its keys were taken back).
    static constexpr int32_t kWriteFailed = -2;

    RecordFileBase(const RecordFileBase&) = delete;
    RecordFileBase& operator=(const RecordFileBase&) = delete;

    const char* fileName() const { return fileName_; }
    std::size_t recordSize() const { return size_; }
    // The data directory, '/', the file name.
    std::string path() const;
    int32_t offsetOf(int32_t recordNumber) const { return recordNumber * int32_t(size_); }

    // Opens the file in the mode (FileServices::kRead ...), creating it with its header record
    // first when it does not exist and the mode is not kCreate. On failure asks "Unable to open
    // required file." and tries again on Retry. Returns the handle, -1 after Cancel. A handle
    // held before is closed first.
    int open(int16_t mode);
    // One attempt, without asking: the handle, or -1.
    int openOnce(int16_t mode);
    void close();
    bool isOpen() const { return handle_ > 0; }
    int handle() const { return handle_; }
    // Whether the last read failed on the file itself (an I/O error, no file open) rather than
    // at its end: a walk that meets it has not seen every record.
    bool readFailed() const { return readFailed_; }

    // While on, a read through a read-only handle that finds its record outside the window
    // takes the records around it (kReadAheadRecords) in one read, and reads of those records
    // are served from that copy until forgetReadAhead, a write, a close or the end of read-ahead:
    // for walks that take the lines of one document, which lie side by side in the file.
    static constexpr int kReadAheadRecords = 32;
    void readAhead(bool on);
    void forgetReadAhead();

    // Writes a new file (truncating an old one) holding only the header record. 1, or -1.
    int16_t createHeader();
    // File length / record size, header included; 0 when nothing is open.
    int32_t recordCount() const;

    // Locks the record at the offset; 0 locks the place of a record to be appended, the next
    // whole record at the end of the file (never the header record's place). Empty when not had
    // within its attempts.
    // count records from offset under one lock (offset 0: the next count to be appended).
    RecordLock lock(int32_t offset, int32_t count = 1);
    RecordLock lockAppend() { return lock(0); }

    // The highest document number (the int32 at numberOffset) that the last whole record and a
    // record the file ends inside of hold, so that numbering never goes below a number still on
    // file; 0 when neither holds one.
    int32_t numberAtEnd(std::size_t numberOffset);

    // Whether the being-edited mark of the record in the buffer, read from offset, stands for an
    // edit that still runs: this workstation's, or another's whose editor still holds it. A mark
    // whose editor ended without clearing it counts as none (shared mode only: alone, every mark
    // counts). Bulk changes leave a record edited now and go on over, and clear, a left-over mark.
    bool isEditedNow(int32_t offset) const;
    // For an owner that writes its marked record itself: sets the mark in the buffer (the record
    // as read from offset) and holds it for this workstation until editEnded, unless an editor
    // that still runs holds it. True when this workstation took the mark.
    bool markEditing(int32_t offset);
    // The edit of the record at offset has ended, its mark written cleared or left behind.
    void editEnded(int32_t offset);

  protected:
    RecordFileBase(const char* fileName, std::size_t size, std::size_t beingEditedOffset,
                   std::size_t deletedOffset, unsigned char* record,
                   std::function<void(unsigned char*)> header, bool keepsLastRecord,
                   std::function<bool(const unsigned char*)> possible);
    ~RecordFileBase();

    int16_t read(int32_t offset, unsigned char* into);
    int32_t write(int32_t offset, const unsigned char* from);
    bool isDeleted(const unsigned char* record) const;
    bool isBeingEdited(const unsigned char* record) const;
    // Whether the record's fields are ones a record of the file can hold.
    bool isPossible(const unsigned char* record) const;

    int32_t find(const recordfile::Keys& index, KeyIndex& keys, std::string_view key,
                 unsigned char* into);
    // Whether the record at offset is a whole live record listed in the index that builds key;
    // it is read into into.
    bool holdsKey(const recordfile::Keys& index, int32_t offset, std::string_view key,
                  unsigned char* into);
    // As holdsKey; listedOnly false takes an unlisted record too.
    bool buildsKey(const recordfile::Keys& index, int32_t offset, std::string_view key,
                   unsigned char* into, bool listedOnly);
    // As buildsKey, on the record at offset already read.
    bool readBuildsKey(const recordfile::Keys& index, int32_t offset, std::string_view key,
                       const unsigned char* record, bool listedOnly) const;
    int32_t findOpening(const recordfile::Keys& index, std::string_view key, unsigned char* into);
    int16_t addKeys(std::span<const recordfile::Keys> indexes, int32_t offset);
    void removeKeys(std::span<const recordfile::Keys> indexes, int32_t offset);
    int32_t append(std::span<const recordfile::Keys> indexes);
    int16_t appendRun(std::span<const recordfile::Keys> indexes, const unsigned char* records,
                      int32_t count, std::span<int32_t> offsets);
    int16_t rewrite(int32_t offset, const std::function<bool()>& change);
    int16_t beginEdit(int32_t offset);
    int16_t saveEdit(int32_t offset, const std::function<bool()>& change);
    int16_t verify(const std::string& title, std::span<const recordfile::Keys> indexes,
                   Progress progress, bool* cancelled);
    int16_t pack(const std::string& title, std::span<const recordfile::Keys> indexes,
                 Progress progress, bool* cancelled);

  private:
    friend class RecordLock;
    class Indexes;
    struct Damage;

    void unlock(int32_t offset, int32_t count = 1);
    int32_t lockEnd(off_t* end);
    off_t lengthAtEnd() const;
    void keepBefore(int32_t offset, const unsigned char* record);
    bool readThroughWindow(int32_t offset, unsigned char* into);
    bool reopenKept(int16_t mode);
    std::vector<unsigned char> headerRecord() const;
    int16_t createIfMissing();
    bool headerInPlace(int16_t mode);
    bool writeMissingHeader();
    int openForPack();
    off_t length() const;
    // A place a record can have: a whole multiple of the record size past the header.
    bool recordPlace(int32_t offset) const;
    bool wholeRecordAt(int32_t offset) const;
    bool awaitsRecord(int32_t offset) const;
    int32_t tornRecord() const;
    bool entryStands(const recordfile::Keys& index, const KeyEntry& entry, unsigned char* into);
    int16_t addKey(const recordfile::Keys& index, KeyIndex& keys, int32_t offset, bool unwritten);
    int16_t addEachKey(std::span<const recordfile::Keys> indexes, int32_t offset, bool unwritten);
    int16_t addRunKeys(std::span<const recordfile::Keys> indexes, const unsigned char* records,
                       int32_t count, int32_t first);
    void removeRunKeys(std::span<const recordfile::Keys> indexes, const unsigned char* records,
                       int32_t count, int32_t first);
    int16_t appendEach(std::span<const recordfile::Keys> indexes, const unsigned char* records,
                       int32_t count, std::span<int32_t> offsets);
    int32_t writeRun(int32_t first, const unsigned char* records, int32_t count);
    void markTornRecord(int32_t appendAt);
    bool setMark(int32_t offset, std::size_t markOffset, unsigned char value);
    bool editorRuns(int32_t offset) const;
    void holdMark(int32_t offset);
    bool holdsMark(int32_t offset) const;
    void releaseMark(int32_t offset);
    struct IndexFindings;
    bool walkEntries(KeyIndex& keys, ProgressUi& ui, IndexFindings& found);
    static void doubtEntriesBelow(IndexFindings& found, int32_t offset);
    static void matchEntries(const recordfile::Keys& spec, bool equalKeys,
                             const unsigned char* record, int32_t offset, IndexFindings& found);
    bool matchRecords(Indexes& open, std::vector<IndexFindings>& found, ProgressUi& ui,
                      Damage& damage);
    bool applyFindings(Indexes& open, std::vector<IndexFindings>& found, ProgressUi& ui);
    bool tornByACrash(int32_t record);
    void report(const Damage& damage, const char* outcome);
    int16_t moveRecord(Indexes& open, int32_t from, int32_t to);
    void dropLeftoverKeys(Indexes& open, int32_t offset);

    const char* fileName_;
    std::size_t size_;
    std::size_t beingEditedOffset_;
    std::size_t deletedOffset_;
    unsigned char* record_;
    std::function<void(unsigned char*)> header_;
    bool keepsLastRecord_;
    std::function<bool(const unsigned char*)> possible_;
    bool readFailed_ = false;
    int handle_ = -1;
    // The mode and the file of the handle, to keep it for the next opening.
    int16_t mode_ = 0;
    bool readOnly_ = false;  // the handle was opened read only, so takes read locks
    bool readAhead_ = false;
    int32_t windowAt_ = -1;  // the file offset of window_'s first byte, -1 when empty
    std::vector<unsigned char> window_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    off_t openedLength_ = -1;  // as the last opening found it, -1 unknown
    uint32_t opening_ = 0;     // counts opens, so that a lock outliving its handle stays inert
    // The being-edited marks this workstation set, each with the handle whose lock tells the
    // others that its editor still runs (-1 without shared mode).
    struct MarkHeld {
        int32_t offset;
        int fd;
    };
    std::vector<MarkHeld> marks_;
    // Record locks held through this handle.
    std::vector<int32_t> heldLocks_;
    // Where the append lock held now lets a record go, -1 without one.
    int32_t appendPlace_ = -1;
    // The file's length that place was found from; -1 once a record was written there.
    off_t appendEnd_ = -1;
    // Where the record last appended through this handle ends, -1 when none was.
    int32_t nextPlace_ = -1;
    // In a journaled save, the record last read under its lock, as the file still holds it.
    std::vector<unsigned char> before_;
    int32_t beforeAt_ = -1;
};

// A record file of records of type T, with the owner's record buffer.
template <class T>
class RecordFile : public RecordFileBase {
  public:
    using Indexes = std::span<const IndexSpec<T>>;

    explicit RecordFile(const RecordFileSpec<T>& spec)
        : RecordFileBase(spec.fileName, sizeof(T), spec.beingEditedOffset, spec.deletedOffset,
                         reinterpret_cast<unsigned char*>(&record_), headerMaker(spec),
                         spec.keepsLastRecord, possibility()) {}

    // The record buffer.
    T& record() { return record_; }
    const T& record() const { return record_; }
    void clear() { std::memset(&record_, 0, sizeof record_); }

    // Reads the record at the byte offset into the buffer: 1, or -1 with the buffer cleared.
    int16_t read(int32_t offset) { return RecordFileBase::read(offset, bytes()); }
    // Writes the buffer at the offset (0: at the next whole record of the end). Returns the
    // offset written, -1 when less than a whole record was written.
    int32_t write(int32_t offset) { return RecordFileBase::write(offset, bytes()); }
    bool isDeleted() const { return RecordFileBase::isDeleted(bytes()); }
    bool isBeingEdited() const { return RecordFileBase::isBeingEdited(bytes()); }

    // The live record under the key, read into the buffer: its offset (> 0), kNotFound, or
    // kLockFailed when the index lock or the file could not be had. With equal keys, the first
    // live one. The file is opened for reading meanwhile when it is not open.
    int32_t find(const IndexSpec<T>& index, KeyIndex& keys, std::string_view key) {
        return RecordFileBase::find(erase(index), keys, key, bytes());
    }
    int32_t find(const IndexSpec<T>& index, std::string_view key) {
        return findOpening(erase(index), key, bytes());
    }
    // Reads the record of an index entry reached by a walk: 1 when it is live and builds the
    // entry's key (the buffer then holds it), else 0.
    int16_t readEntry(const IndexSpec<T>& index, const KeyEntry& entry) {
        return holdsKey(erase(index), entry.offset, entry.key, bytes()) ? 1 : 0;
    }
    // As find, leaving the buffer alone: whether a live record holds the key.
    int32_t findOther(const IndexSpec<T>& index, std::string_view key) {
        T other{};
        return findOpening(erase(index), key, reinterpret_cast<unsigned char*>(&other));
    }

    // Adds the keys of the record in the buffer at the offset to each index where it is listed.
    // 1; 0 when an index without equal keys holds the key for another live record; -1 when an
    // index lock was not had. On 0 and -1 the keys added are taken back. A key of such an index
    // whose record is gone or holds another key makes way. The file is opened for reading
    // meanwhile when it is not open.
    int16_t addKeys(Indexes indexes, int32_t offset) {
        return RecordFileBase::addKeys(erase(indexes), offset);
    }
    // Removes the keys of the record in the buffer at the offset.
    void removeKeys(Indexes indexes, int32_t offset) {
        RecordFileBase::removeKeys(erase(indexes), offset);
    }
    // Appends the buffer as a new record (the file open for writing): under the lock of the
    // next whole record at the end, its keys first, then the record; a failed write takes the
    // keys back. The offset written (> 0); 0 when a key is taken (nothing written); kLockFailed
    // when a lock was not had, kWriteFailed when the record could not be written (nothing left
    // behind either way).
    int32_t append(Indexes indexes) { return RecordFileBase::append(erase(indexes)); }
    // Appends the records of a document (its lines, the file open for writing) as one run at
    // the next whole records of the end: under one lock of the run's whole range, so that
    // another workstation's appends land before or after it and never inside, and in one
    // write. With indexes, the keys of every record go first, each index held once for all of
    // them; a failed write takes back the keys of the records it left unwritten. offsets (one
    // per record) receives the place of each record written and -1 for the others. 1; or, with
    // nothing written, 0 when a key is taken or kLockFailed; or kWriteFailed, the records before
    // the failed write (a journaled run is written a claim's worth at a time) written and keyed.
    // Finishing another's save after a crash, records its first run appended keep their places
    // and the rest are appended one by one as before.
    int16_t appendRun(std::span<const T> records, std::span<int32_t> offsets) {
        return appendRun(Indexes{}, records, offsets);
    }
    int16_t appendRun(Indexes indexes, std::span<const T> records, std::span<int32_t> offsets) {
        return RecordFileBase::appendRun(erase(indexes),
                                         reinterpret_cast<const unsigned char*>(records.data()),
                                         int32_t(records.size()), offsets);
    }

    // Under the record's lock (the file open for writing): reads the record into the buffer and
    // lets change look at it and change it; change answers false to write nothing. 1 written,
    // 0 refused, -1 when the lock, the read or the write failed.
    int16_t rewrite(int32_t offset, const std::function<bool(T&)>& change) {
        return RecordFileBase::rewrite(offset, [&] { return change(record_); });
    }

    // The being-edited protocol. beginEdit opens the file for writing, locks and reads the
    // record and, when another workstation marked it, asks whether to go on; going on, it marks
    // the record and writes it. It always unlocks and closes the file. 1: go on editing (the
    // buffer holds the record as read), 0: the user declined, -1: a failure.
    //
    // A mark is cleared only by the workstation that set it: one that went on over another's
    // mark leaves it set when it saves or gives up. A mark whose setter has ended without
    // clearing it (the program stopped mid-edit) is taken over by the next that goes on.
    int16_t beginEdit(int32_t offset) { return RecordFileBase::beginEdit(offset); }
    // Reopens the file, locks and re-reads the record, lets change put the user's changes into
    // the freshly read record (or refuse: false, nothing written), clears the mark (when it is
    // this workstation's), writes and unlocks. 1, 0 refused, or -1 (the mark then stays).
    int16_t saveEdit(int32_t offset, const std::function<bool(T&)>& change) {
        return RecordFileBase::saveEdit(offset, [&] { return change(record_); });
    }
    // Clears the mark of a record whose edit was given up, leaving the rest as it is in the file.
    int16_t cancelEdit(int32_t offset) {
        return RecordFileBase::saveEdit(offset, [] { return true; });
    }

    // Brings the indexes in step with the records under a progress window titled title:
    // entries whose record is gone (deleted, no longer listed there, holding impossible fields,
    // beyond the end of the file) or now has another key are removed, and so is the second of
    // two equal entries; live records without their entry get it, each looked up and added
    // under one index lock. An entry of a record not yet whole at the end of the file stays:
    // another workstation's append may be writing it. A file that ends inside a record and
    // records with impossible fields are reported by file name and record number. Cancel stops
    // the passes; what was fixed stays. 1 (also after Cancel, which *cancelled tells), or -1
    // when the file cannot be opened.
    int16_t verify(const std::string& title, Indexes indexes,
                   Progress progress = Progress::WithCancel, bool* cancelled = nullptr) {
        return RecordFileBase::verify(title, erase(indexes), progress, cancelled);
    }
    // Moves the live records down over the deleted ones, moving their keys with them, and cuts
    // the file behind them; entries left pointing at a dropped record go with it. A file that
    // keeps its last record keeps it, deleted and without keys, behind the live ones. Needs the
    // file to itself; a failed open asks Retry or Cancel, and Cancel gives the pack up. Stopped
    // part-way by Cancel, it keeps every record, every key pointing at its record and each
    // vacated place marked deleted. A file that ends inside a record is reported and left as it
    // is. 1; -1 when the file cannot be had, ends inside a record or a record could not be read
    // or moved (again with nothing lost).
    int16_t pack(const std::string& title, Indexes indexes,
                 Progress progress = Progress::WithCancel, bool* cancelled = nullptr) {
        return RecordFileBase::pack(title, erase(indexes), progress, cancelled);
    }

    // The data version in bytes 0-3 of a header record.
    static void putDataVersion(T& header) {
        const float version = kDataVersion;
        std::memcpy(static_cast<void*>(&header), &version, sizeof version);
    }

  private:
    static_assert(sizeof(T) >= sizeof(float), "a record holds at least the data version");

    unsigned char* bytes() { return reinterpret_cast<unsigned char*>(&record_); }
    const unsigned char* bytes() const { return reinterpret_cast<const unsigned char*>(&record_); }

    static const T& typed(const unsigned char* bytes) { return *reinterpret_cast<const T*>(bytes); }
    static std::function<void(unsigned char*)> headerMaker(const RecordFileSpec<T>& spec) {
        return [header = spec.header](unsigned char* bytes) {
            T& record = *reinterpret_cast<T*>(bytes);
            if (header) {
                header(record);
            } else {
                putDataVersion(record);
            }
        };
    }
    // The record type's own check of its fields, when it declares one.
    static std::function<bool(const unsigned char*)> possibility() {
        if constexpr (requires(const T& record) {
                          { possibleRecord(record) } -> std::convertible_to<bool>;
                      }) {
            return [](const unsigned char* bytes) { return possibleRecord(typed(bytes)); };
        } else {
            return {};
        }
    }
    static recordfile::Keys erase(const IndexSpec<T>& index) {
        recordfile::Keys keys{index.fileName,
                              index.duplicatesAllowed,
                              [&index](const unsigned char* r, int32_t offset) {
                                  return index.key(typed(r), offset);
                              },
                              {},
                              index.keepsUnlisted};
        if (index.listed)
            keys.listed = [&index](const unsigned char* r) { return index.listed(typed(r)); };
        return keys;
    }
    static std::vector<recordfile::Keys> erase(Indexes indexes) {
        std::vector<recordfile::Keys> all;
        for (const IndexSpec<T>& index : indexes) all.push_back(erase(index));
        return all;
    }

    T record_{};
};

// Read-ahead on a record file for the length of a walk.
class ReadAhead {
  public:
    explicit ReadAhead(RecordFileBase& file) : file_(file) { file_.readAhead(true); }
    ~ReadAhead() { file_.readAhead(false); }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

  private:
    RecordFileBase& file_;
};
