#pragma once

// The journal of postings: every save that spans records is finished by some workstation, each
// posting once, whatever point a workstation dies at.
//
// A workstation owns one slot of KORVANE.JNL (in the data directory) while it runs: it holds an
// exclusive lock on the slot's owner byte, so a slot whose owner byte another can lock belongs
// to a workstation that has ended. A save first writes its plan into the slot (its kind and the
// bytes its kind's handler needs to carry the save out from the start); then each record write
// is a step: claimed in the slot (file, offset, the record before and after) while the record's
// lock is held, written, marked done. The slot is emptied after the last step.
//
// A slot left with a plan is settled by the next workstation that locks a record while it sees
// it (before it writes anything), at start-up and before every verification: its last claimed
// step counts as done when the record holds the after-image and is written with it otherwise;
// then the kind's handler runs the save again from its plan, each write already done passing
// over (matched by file and offset, appends by their order in their file), the others made now.
// Index changes need no claim: they add an exact entry unless present and remove one if there.
//
// The file:
//
//   OFFSET              SIZE     CONTENT
//   0                   8        "KVJNL" 00 01 00
//   8                   4        slot count (32), int32 little-endian as everything below
//   12                  4        slot size (kSlotSize)
//   16                  48       zero
//   64                  32       slot states: 1 while the slot holds a plan, else 0
//   96                  32       index states: 1 while the slot's index images are written
//   128                 3968     zero
//   4096 + s * size     size     slot s:
//     0                 4        plan length
//     4                 2        kind
//     6                 1        1: the steps are not listed (see Steps)
//     7                 1        zero
//     8                 4        plan checksum (FNV-1a)
//     12                4        memo count
//     16                4        claimed step, 1-based (0: none yet)
//     20                1        claim state: 1 claimed, 2 done
//     21                3        zero
//     24                16       claim's file name
//     40                4        claim's offset
//     44                4        claim's record size n
//     48                16       zero
//     64                n        the record before (zero past the end of the file)
//     64 + n            n        the record after
//     8064              128      record locks this workstation holds: 8 of
//                                {file name[12], offset; -1 a free entry}
//     8256              512      zero
//     8768              4194304  plan
//     4203072           4054464  steps: 24 bytes each, {file name[16], offset, 1 = an append}
//     8257536           65536    memos: 8192 values of 8 bytes
//     8323072           65536    index images: {file name[16], count, bytes} and count of
//                                {offset, size n, n bytes}
//
// Owner bytes and the recovery lock are byte locks far past the end and are never written. A
// slot's room is allocated when its workstation takes it (so that a full disk refuses the
// opening instead of ending a save), and the file is never shortened.
// The plan's room holds an invoice of thousands of lines with their serial units, the steps'
// room some 170,000 writes. A longer plan goes whole into KORVANE.Jnn beside the journal (nn the
// slot), there before the slot's state says it holds a plan and removed when the save ends.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace journal {

inline constexpr const char* kFileName = "KORVANE.JNL";
inline constexpr int32_t kSlots = 32;
inline constexpr int32_t kSlotSize = 8388608;
inline constexpr int32_t kHeaderSize = 4096;
inline constexpr std::size_t kMaxRecord = 4000;
inline constexpr std::size_t kPlanCapacity = 4194304;
inline constexpr std::size_t kBlocksRoom = 65536;

// Kinds of save; each registers its handler.
enum Kind : uint16_t {
    kNewInvoice = 1,
    kChangedInvoice = 2,
    kAccountSettlement = 3,  // a payment or an adjustment
    kOrder = 4,              // a new or edited customer order
    // Purchase orders, service orders and the renames.
    kPurchaseOrder = 16,
    kServiceOrder = 17,
    kCodeRename = 18,     // a stock code renamed, merged into another or deleted
    kCustomerMerge = 19,  // a customer merged into another
    kPOPurge = 20,        // a completed PO purged from history
};

// Whether a save's done steps are listed for its settling run. A save that rewrites records
// found by what they hold (every line of one code given another) needs no list, however many
// records it rewrites: its handler finds from the records what is left, and a record rewritten
// again is rewritten with what it holds. Only its last claim is settled.
enum class Steps : uint8_t { listed = 0, unlisted = 1 };

// Carries out a save of the kind from its plan; false when it could not be finished now (a lock
// not had) and must be tried again later.
using Handler = std::function<bool(std::span<const unsigned char> plan)>;
void registerKind(uint16_t kind, Handler handler);

// Opens (or makes) the data directory's journal and takes a free slot. Reads KV_FAULT_POINT.
// A journal that is not one (torn, zero-filled, cut) is named through recordFileUi and made anew.
// false when no slot could be had; saves then go without the journal. A journal this
// workstation may not write is still watched: it can finish no one's save, so its record locks
// are refused (recoverOrphans answers -1) while a workstation that ended has left one.
bool open(bool durable);
void close();
bool isOpen();
// The slot this workstation owns, -1 without a journal.
int ownSlot();

// Settles every slot whose owner has ended: 1, or -1 when one could not be finished (it stays
// for the next attempt).
int16_t recoverOrphans();

// Called with a lock on a record of fileName just had: true when nothing another workstation
// left or is writing stands in the way. false: release the lock, call settleFor, lock again.
// A workstation that ends lets its record locks go before its slot (in no order that can be
// relied on): a lock had here that another's slot says it holds tells that it is ending.
bool clearFor(const char* fileName, int32_t offset);
// A record lock of this workstation taken or let go.
void locked(const char* fileName, int32_t offset);
void unlocked(const char* fileName, int32_t offset);
// Settles what clearFor found: 1, or -1 when a slot could not be finished.
int16_t settleFor(const char* fileName, int32_t offset);

// One save: writes the plan into the slot (durable when asked) and empties the slot when it
// ends. Inert while no journal is open or another save of this process is under way (the outer
// one's plan covers it).
class Save {
  public:
    Save(uint16_t kind, const std::vector<unsigned char>& plan, Steps steps = Steps::listed);
    ~Save();
    Save(const Save&) = delete;
    Save& operator=(const Save&) = delete;

  private:
    bool active_ = false;
    bool spilled_ = false;
};

// Whether the writes of this process go through a save's steps now, and whether it is a
// settling run of another's plan.
bool recording();
bool replaying();

// A record write of a save: the offset written (the one written before, when a settling run
// finds the step done), or -1. append: a new record at the end of the file, under its append
// lock. before: the record as read under its lock, nullptr to read it here.
int32_t write(const char* fileName, int fd, int32_t offset, const unsigned char* bytes,
              std::size_t size, bool append, const unsigned char* before);
// Records appended side by side from offset (count of size bytes each, under the lock of the
// whole run): a step each, claimed and written as few records at a time as the claim holds, one
// write per claim. Not for a settling run. The records written, from the first: fewer than
// count when a write failed (its steps are marked failed; those written before it stay done).
int32_t writeRun(const char* fileName, int fd, int32_t offset, const unsigned char* bytes,
                 std::size_t size, int32_t count);
// In a settling run: the offset of the next append of fileName already done (consumed), or -1.
int32_t doneAppend(const char* fileName);
// A value a save computes from records it changes itself: the first run stores it, a settling
// run answers the stored one.
float remember(float value);
int32_t remember(int32_t value);
// An index change of a save: counted as a point of the fault seam.
void indexStep();

// An index operation is written as one: its blocks' new images go into the slot first, then in
// place, so that an operation cut short is written whole by the next workstation that locks
// the index (or opens the journal) before it reads the tree.
struct BlockImage {
    int32_t offset;
    const void* bytes;
    std::size_t size;
};
using BlockWriter = std::function<bool(int32_t offset, const unsigned char* bytes, std::size_t)>;
// true when the images were put in the slot (fileName in the data directory): blocksWritten
// once they are all in place. false without a journal, or when they do not fit.
bool logBlocks(const char* fileName, std::span<const BlockImage> images);
void blocksWritten();
// A point of the fault seam before each write of an operation of several.
void blockPoint();
// Whether a workstation left an index operation unwritten (a look at the mapped header).
bool blocksLeft();
// With the lock of the index fileName just had: writes what an ended workstation left of it.
void redoBlocks(const char* fileName, const BlockWriter& write);
// The index fileName is made anew: what was left of its former tree is dropped.
void dropBlocks(const char* fileName);

// Plans: fixed-layout bytes appended and read back in order.
class PlanWriter {
  public:
    template <class T>
    void put(const T& value) {
        const auto* p = reinterpret_cast<const unsigned char*>(&value);
        bytes.insert(bytes.end(), p, p + sizeof value);
    }
    std::vector<unsigned char> bytes;
};

class PlanReader {
  public:
    explicit PlanReader(std::span<const unsigned char> bytes) : bytes_(bytes) {}
    template <class T>
    bool get(T& value) {
        if (bytes_.size() - at_ < sizeof value) return false;
        std::copy_n(bytes_.data() + at_, sizeof value, reinterpret_cast<unsigned char*>(&value));
        at_ += sizeof value;
        return true;
    }

  private:
    std::span<const unsigned char> bytes_;
    std::size_t at_ = 0;
};

}  // namespace journal
