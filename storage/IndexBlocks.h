#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "storage/IndexFiles.h"
#include "storage/IndexFormat.h"
#include "storage/Journal.h"

// The blocks one index operation works on.
//
// Blocks are read in place in the file's mapping, which the kernel keeps coherent with every
// other handle on the file (and, on a network file system, with other machines at each lock):
// the upper levels stay in memory across operations without a private copy that could go
// stale. A block the operation changes is copied once and written back when the operation ends,
// so that a failure part-way leaves the file as the last whole operation left it.

namespace indexengine {

struct WorkBlock {
    int32_t offset;
    bool changed;
    bool freed;    // put on the free list by this operation
    bool checked;  // its entries have been checked (a copy read for a step may not be yet)
    IndexBlock img;
};

class WorkingBlocks {
  public:
    // Starts an operation on f, dropping whatever a failed one left behind.
    void begin(FileState& f);
    // Drops the copies unwritten.
    void discard();
    bool empty() const { return used_ == 0; }
    WorkBlock* find(int32_t offset);
    // A new copy for the block at offset (its image uninitialised), or the one already there.
    WorkBlock& add(int32_t offset);
    // Whether the block at offset was checked in this operation (shared mode).
    bool seen(int32_t offset) const;
    void markSeen(int32_t offset);
    // Writes the changed copies and the changed header: blocks appended to the file first, in
    // the order of their offsets, then the others, then the header.
    void writeBack(FileState& f);

  private:
    std::vector<std::unique_ptr<WorkBlock>> blocks_;  // kept from one operation to the next
    std::vector<journal::BlockImage> images_;
    std::size_t used_ = 0;
    static constexpr int kSeen = 16;
    int32_t seen_[kSeen] = {};
    int seenCount_ = 0;
};

// One operation runs at a time, on one file.
extern WorkingBlocks work;

// Without sharing, a block checked before, in place; nullptr when it was not checked or the
// mapping does not cover it.
inline const IndexBlock* knownView(const FileState& f, int32_t offset) {
    if (!f.map || !knownSound(f, offset) || offset + int64_t{kBlockSize} > f.length ||
        static_cast<size_t>(offset) + kBlockSize > f.mapSize)
        return nullptr;
    return reinterpret_cast<const IndexBlock*>(f.map + offset);
}
inline IndexBlock* writableView(FileState& f, int32_t offset) {
    return const_cast<IndexBlock*>(knownView(f, offset));
}

// Without sharing, the entry table of an inner block (or of the root, offset 0) that no
// operation has changed since the table was made; kept until this process writes the block.
const EntryTable* innerTable(const FileState& f, int32_t offset, const IndexBlock& b);
void forgetTable(const FileState& f, int32_t offset);
void forgetTables();

// The block at offset, read in place and checked; nullptr when the file's mapping does not
// cover it. The fatal read error when it cannot be read or is malformed.
const IndexBlock* viewBlock(FileState& f, int32_t offset);
// Reads and checks the block at offset into w.
void readBlock(FileState& f, int32_t offset, WorkBlock& w);
// The block at offset without checking its entries (the caller checks what it uses): in place,
// or read into scratch; nullptr when it cannot be read or does not carry that offset.
const IndexBlock* peekBlock(FileState& f, int32_t offset, IndexBlock& scratch);

}  // namespace indexengine
