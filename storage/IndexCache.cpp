#include "storage/IndexCache.h"

#include "storage/IndexFiles.h"

namespace indexengine {

BlockCache cache;

void prepareCache() {
    if (cache.ready) return;
    for (Slot& s : cache.slots) {
        s.changed = 0;
        s.file = 0;
        s.pins = 0;
        s.img.ownOffset = kNone;
    }
    cache.last = 0;
    cache.ready = true;
}

void clearSlot(Slot& s) {
    s.changed = 0;
    s.file = 0;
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
    s.img.ownOffset = kNone;
    cache.last = i;
    return i;
}

int fetchBlock(int16_t id, FileState& f, int32_t offset) {
    for (int i = 0; i < kCacheSlots; ++i) {
        const Slot& s = cache.slots[i];
        if (s.file == id && s.img.ownOffset == offset) {
            cache.last = i;
            return i;
        }
    }
    if (!validChild(offset, f.length)) indexError(1, offset);
    const int i = takeSlot(id);
    Slot& s = cache.slots[i];
    readAt(f, &s.img, kBlockSize, offset);
    if (s.img.ownOffset != offset || !wellFormed(s.img)) {
        clearSlot(s);
        indexError(1, offset);
    }
    return i;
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
