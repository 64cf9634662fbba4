/*
 * Gives tests two independent views of an index: its bytes decoded here without the engine, and
 * the entries the engine's own iteration returns. Both yield lists of Key, so they can be compared
 * directly. checkTree loads the file once, recurses through the tree and then follows the free
 * list, sharing one set of visited offsets so that every block is accounted for. Fatal engine
 * errors are turned into exceptions by a scoped handler, which lets a test inspect their code and
 * position.
 */
#pragma once

// Helpers shared by the index engine tests: temporary directories, raw file access and a
// structural check of an index file read straight from disk.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "storage/IndexEngine.h"
#include "tests/support/TempDir.h"

namespace indextest {

inline std::vector<unsigned char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Copies the bytes because fields may be unaligned, such as the one at block offset 6. Values are
// in host byte order, and the caller must ensure that at + 4 lies within the vector.
inline int32_t get32(const std::vector<unsigned char>& b, size_t at) {
    int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
inline int16_t get16(const std::vector<unsigned char>& b, size_t at) {
    int16_t v;
    std::memcpy(&v, b.data() + at, 2);
    return v;
}
inline void put32(std::vector<unsigned char>& b, size_t at, int32_t v) {
    std::memcpy(b.data() + at, &v, 4);
}
inline void put16(std::vector<unsigned char>& b, size_t at, int16_t v) {
    std::memcpy(b.data() + at, &v, 2);
}

struct Key {
    std::string key;
    int32_t record;
    bool operator==(const Key&) const = default;
};

inline IndexEntry entry(const std::string& key, int32_t record = 0) {
    IndexEntry e{};
    setIndexKey(e, key);
    e.recordOffset = record;
    return e;
}

// One block as stored: header fields and its entries.
struct BlockView {
    int32_t own = 0;
    int16_t used = 0;
    int32_t left = 0;
    struct Item {
        int32_t child;
        int32_t record;
        std::string key;
    };
    std::vector<Item> items;
};

// A block starts with a 10-byte header: own offset (4), used (2), left child (4). The used field
// counts bytes of entries, not entries.
inline BlockView viewBlock(const std::vector<unsigned char>& file, size_t at) {
    BlockView v;
    v.own = get32(file, at);
    v.used = get16(file, at + 4);
    v.left = get32(file, at + 6);
    size_t o = 0;
    while (o < static_cast<size_t>(v.used)) {
        const size_t base = at + 10 + o;
        const char* k = reinterpret_cast<const char*>(file.data() + base + 8);
        v.items.push_back({get32(file, base), get32(file, base + 4), std::string(k)});
        // Two 4-byte numbers and the terminator make 9, so the key "AB" advances by 11.
        o += 9 + std::strlen(k);
    }
    return v;
}

// Walks the whole tree from the file on disk: keys in order, every block reached once, all
// leaves at one depth, level count right, free list made of -2 blocks, no block lost.
struct TreeReport {
    std::vector<Key> keys;
    int depth = 0;
    std::vector<int32_t> freeList;
};

// Visits the left child first, then each entry's key followed by its child, so keys are collected
// in sorted order if the tree is sound.
inline void walkBlock(const std::vector<unsigned char>& file, size_t at, int level, TreeReport& r,
                      std::set<int32_t>& seen, int& leafDepth) {
    const BlockView b = viewBlock(file, at);
    if (level > 0) {
        EXPECT_EQ(static_cast<int32_t>(at), b.own) << "own offset of block " << at;
    }
    const bool leaf = b.left == -1;
    if (leaf) {
        if (leafDepth < 0) leafDepth = level;
        EXPECT_EQ(leafDepth, level) << "leaf at " << at << " on another level";
    }
    auto visit = [&](int32_t child) {
        if (child == -1) return;
        // A failed ASSERT leaves only this lambda: a block reached twice is reported but not
        // entered again, so a cycle cannot recurse forever.
        ASSERT_TRUE(seen.insert(child).second) << "block " << child << " reached twice";
        ASSERT_LT(level, 9);
        walkBlock(file, static_cast<size_t>(child), level + 1, r, seen, leafDepth);
    };
    visit(b.left);
    for (const auto& item : b.items) {
        EXPECT_EQ(leaf, item.child == -1) << "mixed leaf and inner entries at " << at;
        r.keys.push_back({item.key, item.record});
        visit(item.child);
    }
}

inline TreeReport checkTree(const std::string& path) {
    const auto file = readFile(path);
    TreeReport r;
    // The first 1030 bytes are the root block (1024), the free list head (4) and the level count
    // (2). Further blocks take 1024 each, so two more give 3078.
    EXPECT_GE(file.size(), 1030u);
    if (file.size() < 1030) return r;
    EXPECT_EQ(0u, (file.size() - 1030) % 1024) << "file length";
    std::set<int32_t> seen;
    int leafDepth = -1;
    walkBlock(file, 0, 0, r, seen, leafDepth);
    // Levels count from 0, so a root that is itself a leaf gives depth 1.
    r.depth = leafDepth + 1;
    EXPECT_EQ(r.depth, get16(file, 1028)) << "level count";
    for (size_t i = 1; i < r.keys.size(); ++i)
        EXPECT_LE(std::strcmp(r.keys[i - 1].key.c_str(), r.keys[i].key.c_str()), 0)
            << "order at " << i;
    // A free block holds the offset of the next one in its first four bytes, and -2 where a tree
    // block keeps its left child.
    for (int32_t f = get32(file, 1024); f != -1; f = get32(file, static_cast<size_t>(f))) {
        EXPECT_TRUE(seen.insert(f).second) << "free block " << f << " also in use or repeated";
        EXPECT_EQ(-2, get32(file, static_cast<size_t>(f) + 6)) << "free block " << f;
        r.freeList.push_back(f);
        // A looping list only fails the expectation above, so this bound is what ends the walk.
        if (r.freeList.size() > file.size() / 1024) break;
    }
    // The root is never added to the set, which matches leaving the first 1030 bytes out of the
    // division.
    EXPECT_EQ((file.size() - 1030) / 1024, seen.size()) << "blocks neither in the tree nor free";
    return r;
}

inline std::vector<Key> walkForward(IndexDescriptor& d) {
    std::vector<Key> keys;
    IndexEntry e{};
    // Any result other than 1 ends the walk, so a shortened list may also mean an error code.
    for (int r = indexFirst(e, d); r == 1; r = indexNext(e, d))
        keys.push_back({e.key, e.recordOffset});
    return keys;
}

inline std::vector<Key> walkBackward(IndexDescriptor& d) {
    std::vector<Key> keys;
    IndexEntry e{};
    for (int r = indexLast(e, d); r == 1; r = indexPrev(e, d))
        keys.push_back({e.key, e.recordOffset});
    return keys;
}

// Routes fatal index errors into an exception for the length of a test.
struct IndexFailure {
    int16_t code;
    long position;
};
// Throwing unwinds out of the engine call, so control does not return to the point that reported
// the error.
inline void throwingHandler(int16_t code, long position) {
    throw IndexFailure{code, position};
}

class ThrowOnIndexError {
  public:
    ThrowOnIndexError() : previous_(setIndexErrorHandler(throwingHandler)) {}
    ~ThrowOnIndexError() { setIndexErrorHandler(previous_); }

  private:
    IndexErrorHandler previous_;
};

// The fatal error an operation ended on; none when it ended as operations do.
template <class Operation>
std::optional<IndexFailure> failureOf(Operation operation) {
    // Declared outside the try block so that the previous handler is restored on every way out,
    // including an exception of another type.
    ThrowOnIndexError guard;
    try {
        operation();
    } catch (const IndexFailure& failure) {
        return failure;
    }
    return std::nullopt;
}

// An operation that must end on the read error at position.
template <class Operation>
void expectReadError(long position, Operation operation) {
    const std::optional<IndexFailure> failure = failureOf(operation);
    // Stops before an empty optional is dereferenced, but returns only from this helper; the
    // calling test carries on.
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(1, failure->code);
    EXPECT_EQ(position, failure->position);
}

}  // namespace indextest
