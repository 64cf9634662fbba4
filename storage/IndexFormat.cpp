/*
 * Edits, walks and checks the variable-length entries packed in an index block. An entry's length
 * depends on its key, so positions are found by walking from offset 0. The editing and walking
 * functions trust the block's contents; wellFormed checks a whole block and neighboursOf only the
 * part around one position, both stepping through the same entry check.
 */
#include "storage/IndexFormat.h"

#include <algorithm>
#include <bit>

static_assert(std::endian::native == std::endian::little, "the index files are little-endian");

namespace indexengine {

// The caller makes sure that the entry fits and that o is an entry start or `used`; neither is
// checked here.
void insertAt(IndexBlock& b, int o, const IndexEntry& e) {
    const int size = entrySize(e);
    std::memmove(b.entries + o + size, b.entries + o, static_cast<size_t>(b.used - o));
    std::memcpy(b.entries + o, &e, static_cast<size_t>(size));
    b.used = static_cast<int16_t>(b.used + size);
}

void removeAt(IndexBlock& b, int o) {
    // Taken before the move, which overwrites the entry it is measured from.
    const int size = entrySize(b, o);
    std::memmove(b.entries + o, b.entries + o + size, static_cast<size_t>(b.used - o - size));
    b.used = static_cast<int16_t>(b.used - size);
}

// Gives -1 when x is 0 or the block is empty; x equal to `used` gives the last entry.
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
    // A walk that steps past x shows that x lies inside an entry.
    return o == x;
}

void buildTable(const IndexBlock& b, EntryTable& t) {
    int16_t n = 0;
    for (int o = 0; o < b.used; o += entrySize(b, o)) t.starts[n++] = static_cast<int16_t>(o);
    t.count = n;
}

void makeEmptyHeader(IndexHeader& h) {
    std::memset(&h, 0, sizeof h);
    h.root.ownOffset = 0;
    h.root.used = 0;
    h.root.leftChild = kNone;
    h.freeHead = kNone;
    h.levels = 1;
}

bool validChild(int64_t offset, int64_t length) {
    // The 64-bit sum cannot overflow for an offset near the 32-bit limit.
    return offset >= kHeaderSize && offset + kBlockSize <= length;
}

bool plausibleChild(int32_t offset) {
    return offset >= kHeaderSize;
}

namespace {

// The offset after the entry at o, checked: its key's NUL inside the used bytes after at most
// 79 characters, its child -1 in a leaf and a block offset elsewhere. -1 when it fails.
[[gnu::always_inline]] inline int checkedEntryEnd(const IndexBlock& b, int o, bool leaf) {
    const int used = b.used;
    if (used - o < kEntryOverhead) return -1;
    // With o = 0 in a full block this is 88: the key starts at 8, so its NUL is at 87 at the
    // latest, after 79 characters.
    const int end = std::min(used, o + 8 + kMaxKeyLength + 1);
    const int k = static_cast<int>(findNul(b.entries + o + 8, b.entries + end) - b.entries);
    if (k >= end) return -1;
    const int32_t child = childAt(b, o);
    if (leaf ? child != kNone : !plausibleChild(child)) return -1;
    return k + 1;
}

bool headerPlausible(const IndexBlock& b) {
    return b.used >= 0 && b.used <= kEntryArea &&
           (b.leftChild == kNone || plausibleChild(b.leftChild));
}

}  // namespace

bool wellFormed(const IndexBlock& b) {
    if (!headerPlausible(b)) return false;
    const bool leaf = b.leftChild == kNone;
    for (int o = 0; o < b.used;) {
        o = checkedEntryEnd(b, o, leaf);
        if (o < 0) return false;
    }
    return true;
}

// On success `before` is -1 when pos is the first entry, and `after` equals `used` when it is the
// last. Entries beyond `after` stay unchecked.
bool neighboursOf(const IndexBlock& b, int pos, int& before, int& after) {
    if (!headerPlausible(b) || pos < 0 || pos >= b.used) return false;
    const bool leaf = b.leftChild == kNone;
    before = -1;
    int o = 0;
    while (o < pos) {
        before = o;
        o = checkedEntryEnd(b, o, leaf);
        if (o < 0) return false;
    }
    if (o != pos) return false;
    after = checkedEntryEnd(b, pos, leaf);
    if (after < 0) return false;
    // The entry after must be whole as well, unless pos was the last.
    return after == b.used || checkedEntryEnd(b, after, leaf) >= 0;
}

bool headerWellFormed(const IndexHeader& h) {
    return wellFormed(h.root) && (h.freeHead == kNone || plausibleChild(h.freeHead));
}

}  // namespace indexengine
