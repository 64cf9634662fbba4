#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "storage/ProgramVersion.h"

// A record file of the data directory (COUNT.DAT, VENDOR.DAT ...):
//
//   OFFSET        SIZE   CONTENT
//   0             size   header record: bytes 0-3 the data version, float 4.0 (00 00 80 40),
//                        the rest zero unless the owner keeps values of its own there
//   n * size      size   record n, n >= 1; index entries store this offset
//
// The length is a multiple of the record size; the record count includes the header. Records
// carry a being-edited byte (1 while some workstation edits the record) and a deleted byte (1
// for a record whose keys are gone and that only a pack removes), where their owner says.

// Where an owner's record file lives and where its records keep their marks.
struct RecordLayout {
    static constexpr std::size_t kNoByte = static_cast<std::size_t>(-1);
    const char* fileName;  // upper-case, in the data directory
    std::size_t size;      // the record type's size
    std::size_t beingEditedOffset = kNoByte;
    std::size_t deletedOffset = kNoByte;
};

template <class T>
constexpr RecordLayout recordLayout(const char* fileName, std::size_t beingEditedOffset,
                                    std::size_t deletedOffset) {
    return RecordLayout{fileName, sizeof(T), beingEditedOffset, deletedOffset};
}

class OpenIndexSet;

// One key index of a record file, as the verification and the pack keep it in step.
struct IndexSpec {
    const char* fileName;  // upper-case, in the data directory: "VENDOR.IDX"
    int16_t duplicatesAllowed;
    // The key of the record in this index (cut to the index's 79 characters).
    std::function<std::string(const void* record)> key;
    // Whether a live record has an entry here (an index of outstanding documents only, say);
    // empty: every live record has one.
    std::function<bool(const void* record)> listed = {};
};

// The one helper through which every owner of a record file opens, reads, writes, locks,
// marks, verifies and packs it. It works on the owner's record buffer and holds at most one
// open handle, which it closes when it ends:
//
//   TVendor vendor{};
//   RecordFile file{recordLayout<TVendor>("VENDOR.DAT", offsetof(TVendor, beingEdited),
//                                         offsetof(TVendor, deleted)),
//                   &vendor};
//   if (file.openDataFile(FileServices::kReadWrite) <= 0) return -1;
class RecordFile {
  public:
    static constexpr float kDataVersion = programVersion;
    // Attempts of the pack's exclusive open before it gives up.
    static constexpr int kPackOpenAttempts = 1001;

    // record: the owner's buffer, layout.size bytes, alive as long as this object.
    RecordFile(const RecordLayout& layout, void* record);
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    const RecordLayout& layout() const { return layout_; }
    // The data directory, '/', the file name.
    std::string path() const;
    int32_t offsetOf(int32_t recordNumber) const {
        return recordNumber * static_cast<int32_t>(layout_.size);
    }

    // Opens the file in the mode (FileServices::kRead ...), creating it with its header record
    // first when it does not exist and the mode is not kCreate. On failure asks "Unable to open
    // required file." and tries again on Retry. Returns the handle, -1 after Cancel. A handle
    // held before is closed first.
    int openDataFile(int16_t mode);
    // One attempt, without asking: the handle, or -1.
    int openOnce(int16_t mode);
    void close();
    bool isOpen() const { return handle_ > 0; }
    int handle() const { return handle_; }

    // Writes a new file holding only the header record (version 4.0). The buffer is kept.
    // 1, or -1 when the file could not be opened or written.
    int16_t createHeader();

    // Reads the record at the byte offset into the buffer: 1, or -1 with the buffer cleared
    // when a whole record could not be read.
    int16_t readRecord(int32_t offset);
    // Writes the buffer at the byte offset, or at the end of the file for 0. Returns the offset
    // written, -1 when less than a whole record was written.
    int32_t writeRecord(int32_t offset);
    // File length / record size, header included; 0 when nothing is open.
    int32_t recordCount() const;

    // Locks the record at the offset (0: the place of a record to be appended, at the end of
    // the file). Returns the locked offset, -1 when not obtained.
    int32_t lockRecord(int32_t offset);
    int16_t unlockRecord(int32_t offset);

    bool isDeleted() const;
    bool isBeingEdited() const;
    void setDeleted(bool deleted);
    void setBeingEdited(bool beingEdited);

    // The being-edited protocol. beginEdit needs the file open for writing: it locks and reads
    // the record and, when another workstation marked it, asks whether to go on; going on, it
    // marks the record and writes it. It always unlocks and closes the file. 1: go on editing
    // (the buffer holds the record as read), 0: the user declined, -1: a failure.
    int16_t beginEdit(int32_t offset);
    // Reopens the file, locks and re-reads the record, lets the owner put its changes into the
    // freshly read buffer, clears the mark, writes and unlocks. 1, or -1.
    int16_t saveEdit(int32_t offset, const std::function<void()>& applyChanges);
    // Clears the mark of a record whose edit was given up, leaving the rest as it is in the file.
    int16_t cancelEdit(int32_t offset);

    // Rebuilds the keys of the indexes against the records under a progress window: entries
    // whose record now has another key are removed, live records without their entry get it.
    // Cancel stops the passes; what was fixed stays. 1 (also after Cancel, which *cancelled
    // tells, for owners that skip their next file then), or -1 when the file cannot be opened.
    int16_t verifyIndexes(const std::string& title, std::span<const IndexSpec> indexes,
                          bool* cancelled = nullptr);
    // Moves the live records down over the deleted ones, moving their keys with them, and cuts
    // the file behind them; entries left pointing at a dropped record go with it. Needs the file
    // to itself; a failed open asks Retry or Cancel, and
    // Cancel gives the pack up. Stopped part-way by Cancel, it keeps every record, every key
    // pointing at its record and each vacated place marked deleted. 1; -1 when the file cannot
    // be had or a record could not be read or moved (again with nothing lost).
    // cancellable false: the window offers no Cancel and the pack always runs to its end.
    int16_t pack(const std::string& title, std::span<const IndexSpec> indexes,
                 bool* cancelled = nullptr, bool cancellable = true);

  private:
    int openForPack();
    int16_t createIfMissing();
    int16_t reopenLockAndRead(int32_t offset);
    void setByte(std::size_t offset, bool on);
    bool byteSet(std::size_t offset) const;
    int16_t moveRecord(OpenIndexSet& indexes, int32_t from, int32_t to);
    int16_t markVacated(int32_t offset);
    void dropLeftoverKeys(OpenIndexSet& indexes, int32_t offset);

    RecordLayout layout_;
    unsigned char* record_;
    int handle_ = -1;
};
