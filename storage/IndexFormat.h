#pragma once

// Key index files (.IDX): B-trees of 1024-byte blocks mapping text keys to record offsets.
//
// File layout (integers little-endian, offsets from the start of the file):
//
//   OFFSET  SIZE  DESCRIPTION
//        0  1024  the root block, laid out like every other block
//     1024     4  int32 head of the free-block list (file offset), -1 when empty
//     1028     2  int16 number of levels: 1 in a new file; informational only
//     1030  1024  block n at 1030 + 1024 * n
//
// Block:
//
//   OFFSET  SIZE  DESCRIPTION
//        0     4  int32 own file offset (where the block is written back); in a free block the
//                 next free block, -1 at the end of the list; not significant in the root
//        4     2  int16 bytes used in the entry area, 0..1014
//        6     4  int32 leftmost child: block of all keys below the first entry; -1 in a leaf,
//                 -2 in a free block
//       10  1014  entries back to back in ascending key order; bytes past `used` are stale
//
// Entry (9 + key length bytes; IndexEntry starts with the same layout):
//
//   OFFSET  SIZE  DESCRIPTION
//        0     4  int32 child: block of the keys between this entry and the next; -1 in a leaf
//        4     4  int32 record offset in the record file (record number * record size)
//        8   n+1  key of at most 79 characters and its NUL

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "storage/IndexEngine.h"

namespace indexengine {

#pragma pack(push, 1)
struct IndexBlock {
    int32_t ownOffset;
    int16_t used;
    int32_t leftChild;
    unsigned char entries[kEntryArea];
};
struct IndexHeader {
    IndexBlock root;
    int32_t freeHead;
    int16_t levels;
};
#pragma pack(pop)
static_assert(sizeof(IndexBlock) == kBlockSize);
static_assert(offsetof(IndexBlock, used) == 4 && offsetof(IndexBlock, leftChild) == 6 &&
              offsetof(IndexBlock, entries) == kBlockHeaderSize);
static_assert(sizeof(IndexHeader) == kHeaderSize);
static_assert(offsetof(IndexHeader, freeHead) == kFreeHeadOffset &&
              offsetof(IndexHeader, levels) == kLevelCountOffset);

constexpr int32_t kNone = -1;  // no child / end of the free list
constexpr int32_t kFreeMark = -2;

// Entries inside a block. Blocks are checked when read, so every entry in `used` has its NUL.

inline int32_t load32(const unsigned char* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The first NUL in [p, end), or end; sixteen or eight bytes at a time, since keys are short and
// a call to strlen for each entry passed costs more than the scan.
inline const unsigned char* findNul(const unsigned char* p, const unsigned char* end) {
#if defined(__SSE2__)
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const auto zero =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
        if (zero != 0) return p + std::countr_zero(zero);
        p += 16;
    }
#endif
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

inline const char* keyAt(const IndexBlock& b, int o) {
    return reinterpret_cast<const char*>(b.entries + o + 8);
}
inline int32_t childAt(const IndexBlock& b, int o) {
    return load32(b.entries + o);
}
inline int32_t recordAt(const IndexBlock& b, int o) {
    return load32(b.entries + o + 4);
}
inline int entrySize(const IndexBlock& b, int o) {
    const unsigned char* key = b.entries + o + 8;
#if defined(__SSE2__)
    // Most keys end within their first sixteen bytes.
    if (o <= kEntryArea - 8 - 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(key));
        const auto zero =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
        if (zero != 0) return kEntryOverhead + std::countr_zero(zero);
    }
#endif
    return kEntryOverhead + static_cast<int>(findNul(key, b.entries + kEntryArea) - key);
}
inline int entrySize(const IndexEntry& e) {
    const auto* key = reinterpret_cast<const unsigned char*>(e.key);
    return kEntryOverhead + static_cast<int>(findNul(key, key + sizeof e.key) - key);
}

// Copies an entry's size bytes (9 to 88) without a call: two overlapping moves of the widest
// width that fits, where a library call for each entry would cost more than the move.
inline void copyEntryBytes(void* to, const void* from, size_t size) {
    auto* d = static_cast<unsigned char*>(to);
    const auto* s = static_cast<const unsigned char*>(from);
    if (size >= 8 && size <= 16) {
        std::memcpy(d, s, 8);
        std::memcpy(d + size - 8, s + size - 8, 8);
    } else if (size > 16 && size <= 32) {
        std::memcpy(d, s, 16);
        std::memcpy(d + size - 16, s + size - 16, 16);
    } else {
        std::memcpy(d, s, size);
    }
}

inline void copyOut(const IndexBlock& b, int o, IndexEntry& e) {
    copyEntryBytes(&e, b.entries + o, static_cast<size_t>(entrySize(b, o)));
}
void insertAt(IndexBlock& b, int o, const IndexEntry& e);
void removeAt(IndexBlock& b, int o);
// The last entry starting before x; -1 when none.
int entryBefore(const IndexBlock& b, int x);
int lastEntry(const IndexBlock& b);
bool isEntryStart(const IndexBlock& b, int x);

// The offsets of a block's entries in order, for a binary search in a block that is searched
// again and again.
struct EntryTable {
    int16_t count;
    int16_t starts[kEntryArea / kEntryOverhead + 1];
};
void buildTable(const IndexBlock& b, EntryTable& t);

// The header of a new file: an empty root leaf, no free blocks, one level.
void makeEmptyHeader(IndexHeader& h);

// Checks of blocks read from disk.
bool validChild(int64_t offset, int64_t length);
// Where a child may point; whether it lies inside the file is checked when it is read, so that
// the report names the offset that could not be read.
bool plausibleChild(int32_t offset);
bool wellFormed(const IndexBlock& b);
// Checks a block only from its start through the entry after pos, as wellFormed would: true
// when those entries are sound and pos starts one of them, with the offsets of the entries
// before (-1: none) and after (`used`: none) it.
bool neighboursOf(const IndexBlock& b, int pos, int& before, int& after);
bool headerWellFormed(const IndexHeader& h);

}  // namespace indexengine
