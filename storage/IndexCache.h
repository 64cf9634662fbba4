#pragma once

#include <array>
#include <cstdint>

#include "storage/IndexFormat.h"

// The index engine's block cache.

namespace indexengine {

struct FileState;

struct Slot {
    int16_t changed;
    int16_t file;  // FileState number; 0 matches no file
    int8_t pins;   // > 0 while an operation works on several blocks at once
    // The slot holds its block as a view of the file's mapping: img carries only the own
    // offset, and the rest is copied in when the slot is used for more than reading.
    int8_t view;
    IndexBlock img;
};

// The block cache: 24 slots shared by all files; a miss takes the slot after the last one.
struct BlockCache {
    std::array<Slot, kCacheSlots> slots{};
    int last = 0;
    bool ready = false;
};
extern BlockCache cache;

void prepareCache();
void clearSlot(Slot& s);
void forgetBlocks(int16_t id);
// Takes the slot after the last one (passing over pinned slots), writing back what it held.
int takeSlot(int16_t id);
// The slot holding the block at offset of file id, read and checked on a miss.
int fetchBlock(int16_t id, FileState& f, int32_t offset);
// Without sharing, the block at offset read in place in the file's mapping: a miss takes a
// slot as fetchBlock does (so blocks leave the cache in the same order) without copying the
// block into it. nullptr when fetchBlock must serve (the block cached as a copy, no mapping).
IndexBlock* viewBlock(int16_t id, FileState& f, int32_t offset);
// As fetchBlock, but -1 instead of the fatal error when the block cannot be read or does not
// carry that offset (a free one, for instance), and its entries not yet checked: the caller
// checks what it uses, then keepIfWellFormed before anything else may use the slot.
int readUnchecked(int16_t id, FileState& f, int32_t offset);
void keepIfWellFormed(int slot);

// Keeps a slot from being taken while an operation works on several blocks at once.
class Pin {
  public:
    explicit Pin(int slot) : slot_(slot) {
        if (slot_ >= 0) ++cache.slots[slot_].pins;
    }
    ~Pin() { release(); }
    void release() {
        if (slot_ >= 0 && cache.slots[slot_].pins > 0) --cache.slots[slot_].pins;
        slot_ = -1;
    }
    Pin(const Pin&) = delete;
    Pin& operator=(const Pin&) = delete;

  private:
    int slot_;
};

// Writes the header and the changed cached blocks of the file.
void flushFile(int16_t id, FileState& f);

}  // namespace indexengine
