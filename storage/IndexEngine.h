#pragma once

// Key index files (.IDX): B-trees of 1024-byte blocks mapping text keys to record offsets;
// the layout of the file and its blocks is in storage/IndexFormat.h.
//
// Keys compare as unsigned bytes. With equal keys allowed, a new key goes before the equal
// ones already present. Results: 1 found/done, 0 not found, -2 end of the index, -1 the lock on
// the file was not obtained (shared mode). I/O failures and malformed blocks end the program.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int kBlockSize = 1024;
inline constexpr int kHeaderSize = 1030;
inline constexpr int kBlockHeaderSize = 10;
inline constexpr int kEntryArea = kBlockSize - kBlockHeaderSize;  // 1014
inline constexpr int kFreeHeadOffset = 1024;
inline constexpr int kLevelCountOffset = 1028;
inline constexpr int kEntryOverhead = 9;  // child, record offset, NUL
inline constexpr int kMaxKeyLength = 79;
inline constexpr int kMaxLevels = 9;
inline constexpr int kCacheSlots = 24;
inline constexpr int kMergeThreshold = 507;  // a non-root block below this after a delete
inline constexpr int kLockAttempts = 20;
inline constexpr int kLockDelayMs = 500;

static_assert(kEntryArea == 1014 && kHeaderSize == kFreeHeadOffset + 4 + 2);

struct IndexEntry {
    int32_t child;
    int32_t recordOffset;
    char key[kMaxKeyLength + 1];
};
static_assert(sizeof(IndexEntry) == 88);
static_assert(offsetof(IndexEntry, child) == 0 && offsetof(IndexEntry, recordOffset) == 4 &&
              offsetof(IndexEntry, key) == 8);

// Copies key into the entry, cut to 79 characters, NUL-terminated.
void setIndexKey(IndexEntry& entry, std::string_view key);

struct IndexLevel {
    int32_t block;     // file offset of the block on the path; 0 for the root
    int16_t position;  // entry offset, -1 before the first entry, `used` after the last
};

// The caller's state of one open index file. Value-initialise it; the engine fills it at
// indexOpen/indexCreate. The header (root, free list, level count) lives with the engine, one
// copy per open file however many descriptors refer to it.
struct IndexDescriptor {
    int16_t file = 0;  // engine's number of the open file; 0 when not open
    uint32_t fileSerial = 0;
    int16_t duplicatesAllowed = 0;
    int16_t currentLevel = 0;
    IndexLevel stack[kMaxLevels] = {};
    // Where the last operation left the descriptor, by key: a walk finds its place again from
    // here when the tree may have changed under it (shared mode, or another descriptor).
    int8_t place = 0;
    uint32_t generation = 0;
    IndexEntry placeEntry = {};
    // Without sharing: the block the descriptor stands in is a leaf that a walk step found in
    // place and checked, unchanged while `generation` holds (the mapping may move, not the block).
    bool knownLeaf = false;
};

int16_t indexOpen(const std::string& path, IndexDescriptor& d, int16_t duplicatesAllowed);
// Makes a new empty file at path, truncating one that is there.
int16_t indexCreate(const std::string& path, IndexDescriptor& d, int16_t duplicatesAllowed);
// Opens the file at path, first creating it empty when it is missing. Safe when several
// workstations find it missing at once: none truncates what another has added.
int16_t indexOpenOrCreate(const std::string& path, IndexDescriptor& d, int16_t duplicatesAllowed);
int16_t indexClose(IndexDescriptor& d);
// Writes the header and the changed cached blocks of the file; takes no lock.
void indexFlush(IndexDescriptor& d);

int16_t indexFirst(IndexEntry& e, IndexDescriptor& d);
int16_t indexLast(IndexEntry& e, IndexDescriptor& d);
int16_t indexNext(IndexEntry& e, IndexDescriptor& d);
int16_t indexPrev(IndexEntry& e, IndexDescriptor& d);
int16_t indexFind(IndexEntry& e, IndexDescriptor& d);
int16_t indexLocate(IndexEntry& e, IndexDescriptor& d);
int16_t indexFindExact(IndexEntry& e, IndexDescriptor& d);
int16_t indexAdd(IndexEntry& e, IndexDescriptor& d);
// As indexAdd, but 0 (nothing added) when the exact entry (key and offset) is there already:
// the look-up and the add are one operation under one lock.
int16_t indexAddAbsent(IndexEntry& e, IndexDescriptor& d);
int16_t indexDelete(IndexEntry& e, IndexDescriptor& d);
// As indexDelete, but without equal keys too only the entry that points at e's record offset:
// 0 (nothing deleted) when the key's entry points at another record.
int16_t indexDeleteExact(IndexEntry& e, IndexDescriptor& d);

// Keeps the file's lock (shared mode) across several operations, so that a look-up and the add
// it decides on cannot be split by another workstation: 1 when this call took the lock, 0 when
// there was nothing to take (no shared mode, or already held), -1 when it was not obtained.
// Only a 1 is released, by indexRelease, which also writes what changed meanwhile.
int16_t indexHold(IndexDescriptor& d);
void indexRelease(IndexDescriptor& d);

// Fatal I/O report: code 0 open/close, 1 read (also a malformed block), 2 write. By default
// prints "\n  <text> - Record Number <position>\n" on standard output and exits with code 1.
[[noreturn]] void indexError(int16_t code, long position);

// What indexError prints: "\n  <text> - Record Number <position>\n", then "  File: <path>\n"
// naming the index file of the operation under way.
std::string indexErrorReport(int16_t code, long position);

// Replaces what indexError does; nullptr restores the default. A handler must not return: a
// harness that must go on after a fatal error throws from it and then calls indexAbandon on
// the descriptor. Returns the previous handler.
using IndexErrorHandler = void (*)(int16_t code, long position);
IndexErrorHandler setIndexErrorHandler(IndexErrorHandler handler);

// Drops a descriptor whose operation was cut short by an error handler: its file's cached
// blocks are forgotten unwritten, its lock released and, when no other descriptor shares it,
// the file closed.
void indexAbandon(IndexDescriptor& d);

// The byte-range lock calls of the shared-mode bracket; tests replace them to count attempts
// or to fail an unlock. nullptr restores the real ones. tryLock makes one attempt, shared for an
// operation that only reads. A refused attempt polls as the Env says (Env::pauseLockPoll).
struct IndexLockCalls {
    bool (*tryLock)(int fd, off_t start, off_t length, bool shared);
    bool (*unlock)(int fd, off_t start, off_t length);
};
void setIndexLockCalls(const IndexLockCalls* calls);
