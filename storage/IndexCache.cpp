#include "storage/IndexCache.h"

#include "storage/FileServices.h"
#include "storage/IndexFiles.h"

namespace indexengine {

BlockCache cache;

void prepareCache() {
    if (cache.ready) return;
    for (Slot& s : cache.slots) {
        s.changed = 0;
        s.file = 0;
        s.pins = 0;
        s.view = 0;
        s.img.ownOffset = kNone;
    }
    cache.last = 0;
    cache.ready = true;
}

void clearSlot(Slot& s) {
    s.changed = 0;
    s.file = 0;
    s.view = 0;
    s.img.ownOffset = kNone;
}

void forgetBlocks(int16_t id) {
    for (Slot& s : cache.slots)
        if (s.file == id) clearSlot(s);
}

int takeSlot(int16_t id) {
    int i = cache.last;
    do {
        i = (i + 1) % kCacheSlots;
    } while (cache.slots[i].pins > 0);
    Slot& s = cache.slots[i];
    if (s.changed) {
        if (FileState* owner = fileOf(s.file)) writeAt(*owner, &s.img, kBlockSize, s.img.ownOffset);
    }
    s.changed = 0;
    s.file = id;
    s.view = 0;
    s.img.ownOffset = kNone;
    cache.last = i;
    return i;
}

namespace {

// The slot holding the block; a hit makes it the last slot. -1 when none holds it.
int findSlot(int16_t id, int32_t offset) {
    // A walk asks for the same block again and again.
    const Slot& last = cache.slots[cache.last];
    if (last.file == id && last.img.ownOffset == offset) return cache.last;
    for (int i = 0; i < kCacheSlots; ++i) {
        const Slot& s = cache.slots[i];
        if (s.file == id && s.img.ownOffset == offset) {
            cache.last = i;
            return i;
        }
    }
    return -1;
}

// A hit that is to be used as a copy: a view is copied in now, from the file as it still is.
int findCopy(int16_t id, const FileState& f, int32_t offset) {
    const int i = findSlot(id, offset);
    if (i >= 0 && cache.slots[i].view) {
        readAt(f, &cache.slots[i].img, kBlockSize, offset);
        cache.slots[i].view = 0;
    }
    return i;
}

IndexBlock* checkedView(FileState& f, int32_t offset) {
    auto* b = static_cast<IndexBlock*>(mappedAt(f, kBlockSize, offset));
    if (!b || b->ownOffset != offset || !(knownSound(f, offset) || wellFormed(*b))) return nullptr;
    markSound(f, offset);
    return b;
}

}  // namespace

IndexBlock* viewBlock(int16_t id, FileState& f, int32_t offset) {
    if (sharedMode) return nullptr;
    if (const int hit = findSlot(id, offset); hit >= 0) {
        return cache.slots[hit].view ? static_cast<IndexBlock*>(mappedAt(f, kBlockSize, offset))
                                     : nullptr;
    }
    if (!checkedView(f, offset)) return nullptr;
    Slot& s = cache.slots[takeSlot(id)];
    s.view = 1;
    s.img.ownOffset = offset;
    // Taking the slot may have written another block back: ask the mapping again.
    return static_cast<IndexBlock*>(mappedAt(f, kBlockSize, offset));
}

int fetchBlock(int16_t id, FileState& f, int32_t offset) {
    if (const int hit = findCopy(id, f, offset); hit >= 0) return hit;
    // A child beyond the length last seen may lie in what another workstation appended.
    if (!validChild(offset, f.length) && !validChild(offset, lengthNow(f))) indexError(1, offset);
    const int i = takeSlot(id);
    Slot& s = cache.slots[i];
    readAt(f, &s.img, kBlockSize, offset);
    if (s.img.ownOffset != offset || !(knownSound(f, offset) || wellFormed(s.img))) {
        clearSlot(s);
        indexError(1, offset);
    }
    markSound(f, offset);
    return i;
}

int readUnchecked(int16_t id, FileState& f, int32_t offset) {
    if (const int hit = findCopy(id, f, offset); hit >= 0) return hit;
    if (!validChild(offset, f.length)) return -1;
    const int i = takeSlot(id);
    Slot& s = cache.slots[i];
    if (!tryReadAt(f, &s.img, kBlockSize, offset) || s.img.ownOffset != offset) {
        clearSlot(s);
        return -1;
    }
    return i;
}

void keepIfWellFormed(int slot) {
    if (!wellFormed(cache.slots[slot].img)) clearSlot(cache.slots[slot]);
}

void flushFile(int16_t id, FileState& f) {
    if (f.headerChanged) {
        writeAt(f, &f.header, kHeaderSize, 0);
        f.headerChanged = false;
    }
    for (Slot& s : cache.slots) {
        if (s.file == id && s.changed) {
            writeAt(f, &s.img, kBlockSize, s.img.ownOffset);
            s.changed = 0;
        }
    }
}

}  // namespace indexengine
