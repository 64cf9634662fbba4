#include "storage/IndexFormat.h"

#include <algorithm>
#include <bit>

static_assert(std::endian::native == std::endian::little, "the index files are little-endian");

namespace indexengine {

void copyOut(const IndexBlock& b, int o, IndexEntry& e) {
    std::memcpy(&e, b.entries + o, static_cast<size_t>(entrySize(b, o)));
}

void insertAt(IndexBlock& b, int o, const IndexEntry& e) {
    const int size = entrySize(e);
    std::memmove(b.entries + o + size, b.entries + o, static_cast<size_t>(b.used - o));
    std::memcpy(b.entries + o, &e, static_cast<size_t>(size));
    b.used = static_cast<int16_t>(b.used + size);
}

void removeAt(IndexBlock& b, int o) {
    const int size = entrySize(b, o);
    std::memmove(b.entries + o, b.entries + o + size, static_cast<size_t>(b.used - o - size));
    b.used = static_cast<int16_t>(b.used - size);
}

int entryBefore(const IndexBlock& b, int x) {
    int before = -1;
    for (int o = 0; o < x && o < b.used; o += entrySize(b, o)) before = o;
    return before;
}
int lastEntry(const IndexBlock& b) {
    return entryBefore(b, b.used);
}

bool isEntryStart(const IndexBlock& b, int x) {
    if (x < 0 || x >= b.used) return false;
    int o = 0;
    while (o < x) o += entrySize(b, o);
    return o == x;
}

namespace {

// The first NUL in [p, end), or end; eight bytes at a time.
inline const unsigned char* findNul(const unsigned char* p, const unsigned char* end) {
    while (end - p >= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        const uint64_t zero = (w - 0x0101010101010101ULL) & ~w & 0x8080808080808080ULL;
        if (zero != 0) return p + (std::countr_zero(zero) >> 3);
        p += 8;
    }
    while (p < end && *p != 0) ++p;
    return p;
}

}  // namespace

void makeEmptyHeader(IndexHeader& h) {
    std::memset(&h, 0, sizeof h);
    h.root.ownOffset = 0;
    h.root.used = 0;
    h.root.leftChild = kNone;
    h.freeHead = kNone;
    h.levels = 1;
}

bool validChild(int64_t offset, int64_t length) {
    return offset >= kHeaderSize && offset + kBlockSize <= length;
}

bool plausibleChild(int32_t offset) {
    return offset >= kHeaderSize;
}

bool wellFormed(const IndexBlock& b) {
    const int used = b.used;
    if (used < 0 || used > kEntryArea) return false;
    const bool leaf = b.leftChild == kNone;
    if (!leaf && !plausibleChild(b.leftChild)) return false;
    int o = 0;
    while (o < used) {
        if (used - o < kEntryOverhead) return false;
        // The key's NUL must lie inside the used bytes, after at most 79 characters.
        const int end = std::min(used, o + 8 + kMaxKeyLength + 1);
        const int k = static_cast<int>(findNul(b.entries + o + 8, b.entries + end) - b.entries);
        if (k >= end) return false;
        const int32_t child = childAt(b, o);
        if (leaf ? child != kNone : !plausibleChild(child)) return false;
        o = k + 1;
    }
    return true;
}

bool headerWellFormed(const IndexHeader& h) {
    return wellFormed(h.root) && (h.freeHead == kNone || plausibleChild(h.freeHead));
}

}  // namespace indexengine
