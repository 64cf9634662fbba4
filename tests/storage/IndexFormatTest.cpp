// Byte layouts of index files worked out by hand from the format and its split and merge rules.

#include <string>
#include <vector>

#include "storage/IndexEngine.h"
#include "tests/storage/index_fixtures/IndexTestSupport.h"

using namespace indextest;

namespace {

// 15-character keys: each entry takes 24 bytes, so 42 fill a block (1008 of 1014 bytes).
std::string key15(int i) {
    const std::string n = std::to_string(i);
    return "K" + std::string(14 - n.size(), '0') + n;
}

std::vector<BlockView::Item> items(int from, int to) {  // keys from..to inclusive, leaf entries
    std::vector<BlockView::Item> v;
    for (int i = from; i <= to; ++i) v.push_back({-1, i * 100, key15(i)});
    return v;
}

void expectBlock(const std::vector<unsigned char>& file, size_t at, int32_t own, int32_t left,
                 const std::vector<BlockView::Item>& expected) {
    SCOPED_TRACE(testing::Message() << "block at " << at);
    const BlockView b = viewBlock(file, at);
    EXPECT_EQ(own, b.own);
    EXPECT_EQ(left, b.left);
    ASSERT_EQ(expected.size(), b.items.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expected[i].key, b.items[i].key) << i;
        EXPECT_EQ(expected[i].record, b.items[i].record) << i;
        EXPECT_EQ(expected[i].child, b.items[i].child) << i;
    }
}

class IndexFormat : public ::testing::Test {
  protected:
    TempDir dir;
    std::string path = dir.file("FORMAT.IDX");
    IndexDescriptor d{};

    void addKey(int i) {
        IndexEntry e = entry(key15(i), i * 100);
        ASSERT_EQ(1, indexAdd(e, d));
    }
    void deleteKey(int i) {
        IndexEntry e = entry(key15(i), i * 100);
        ASSERT_EQ(1, indexDelete(e, d));
    }
    std::vector<unsigned char> flushed() {
        indexFlush(d);
        return readFile(path);
    }
    void TearDown() override {
        if (d.file) indexClose(d);
    }
};

TEST_F(IndexFormat, NewFileIsAnEmptyRootAndAHeader) {
    ASSERT_EQ(1, indexCreate(path, d, 0));
    std::vector<unsigned char> expected(1030, 0);
    put32(expected, 6, -1);
    put32(expected, 1024, -1);
    put16(expected, 1028, 1);
    EXPECT_EQ(expected, readFile(path));
}

TEST_F(IndexFormat, TwoKeysSitInTheRootInOrder) {
    ASSERT_EQ(1, indexCreate(path, d, 0));
    IndexEntry b = entry("B", 200), a = entry("A", 100);
    ASSERT_EQ(1, indexAdd(b, d));
    ASSERT_EQ(1, indexAdd(a, d));
    // Without sharing the header reaches the file only when flushed.
    EXPECT_EQ(0, get16(readFile(path), 4));
    const std::vector<unsigned char> file = flushed();
    std::vector<unsigned char> expected(1030, 0);
    put16(expected, 4, 20);
    put32(expected, 6, -1);
    const unsigned char entries[] = {0xFF, 0xFF, 0xFF, 0xFF, 100, 0, 0, 0, 'A', 0,
                                     0xFF, 0xFF, 0xFF, 0xFF, 200, 0, 0, 0, 'B', 0};
    std::copy(std::begin(entries), std::end(entries), expected.begin() + 10);
    put32(expected, 1024, -1);
    put16(expected, 1028, 1);
    EXPECT_EQ(expected, file);
}

// 43 ascending keys: the 43rd no longer fits. Split point: the last entry starting before
// 1008 / 2 + 4 = 508 is at 504 (key 21), which goes up; keys 22..41 move to the new right
// block, allocated first at 1030, where key 42 joins them; the old root's left half is copied
// to 2054.
TEST_F(IndexFormat, RootSplitPutsRightHalfAt1030AndLeftHalfAt2054) {
    ASSERT_EQ(1, indexCreate(path, d, 0));
    for (int i = 0; i < 42; ++i) addKey(i);
    EXPECT_EQ(1008, viewBlock(flushed(), 0).used);
    addKey(42);
    const auto file = flushed();
    ASSERT_EQ(1030u + 2 * 1024, file.size());
    EXPECT_EQ(2, get16(file, 1028));
    EXPECT_EQ(-1, get32(file, 1024));
    const BlockView root = viewBlock(file, 0);
    EXPECT_EQ(2054, root.left);
    expectBlock(file, 0, root.own, 2054, {{1030, 2100, key15(21)}});
    expectBlock(file, 1030, 1030, -1, items(22, 42));
    expectBlock(file, 2054, 2054, -1, items(0, 20));
    EXPECT_EQ(43u, checkTree(path).keys.size());
    EXPECT_EQ(43u, walkForward(d).size());
}

// From the split above, deleting key 42 leaves the right block at 480 bytes: it merges into its
// left sibling with the separator (480 + 24 + 504 < 1014), the root empties and collapses into
// the merged block, and both blocks go to the free list, the one copied into the root first.
TEST_F(IndexFormat, MergeCollapsesRootAndFreedBlocksAreReusedHeadFirst) {
    ASSERT_EQ(1, indexCreate(path, d, 0));
    for (int i = 0; i <= 42; ++i) addKey(i);
    deleteKey(42);
    auto file = flushed();
    ASSERT_EQ(1030u + 2 * 1024, file.size());
    EXPECT_EQ(1, get16(file, 1028));
    EXPECT_EQ(2054, get32(file, 1024));
    expectBlock(file, 0, 2054, -1, items(0, 41));
    // Free blocks: own offset is the next free block, leftmost child -2.
    EXPECT_EQ(1030, get32(file, 2054));
    EXPECT_EQ(-2, get32(file, 2054 + 6));
    EXPECT_EQ(-1, get32(file, 1030));
    EXPECT_EQ(-2, get32(file, 1030 + 6));
    EXPECT_EQ((std::vector<int32_t>{2054, 1030}), checkTree(path).freeList);

    // The next root split takes the head (2054) for its right half and 1030 for its left.
    addKey(42);
    file = flushed();
    ASSERT_EQ(1030u + 2 * 1024, file.size());
    EXPECT_EQ(-1, get32(file, 1024));
    EXPECT_EQ(2, get16(file, 1028));
    expectBlock(file, 0, 2054, 1030, {{2054, 2100, key15(21)}});
    expectBlock(file, 2054, 2054, -1, items(22, 42));
    expectBlock(file, 1030, 1030, -1, items(0, 20));
    checkTree(path);
}

// Keys taken from the right block until it is short, while the left one is too full to merge:
// one entry rotates through the parent.
TEST_F(IndexFormat, ShortBlockBorrowsThroughTheParentWhenItCannotMerge) {
    ASSERT_EQ(1, indexCreate(path, d, 0));
    for (int i = 0; i <= 42; ++i) addKey(i);
    // Fill the left block (keys 0..20, 504 bytes) up to 1004 bytes with keys below key 20.
    for (int i = 0; i < 20; ++i) {
        IndexEntry e = entry(key15(i) + "x", 7);  // 25-byte entries
        ASSERT_EQ(1, indexAdd(e, d));
    }
    auto before = flushed();
    ASSERT_EQ(1030u + 2 * 1024, before.size());
    const int leftUsed = viewBlock(before, 2054).used;
    ASSERT_EQ(504 + 20 * 25, leftUsed);
    // Right block at 504 bytes: one delete takes it to 480 < 507; 480 + 24 + 1004 >= 1014, and
    // the left block holds more than 480 + 24, so its last entry (key 20) rotates up and the
    // separator (key 21) down to the front of the right block.
    deleteKey(42);
    const auto file = flushed();
    const BlockView root = viewBlock(file, 0);
    ASSERT_EQ(1u, root.items.size());
    EXPECT_EQ(key15(20), root.items[0].key);
    EXPECT_EQ(1030, root.items[0].child);
    const BlockView right = viewBlock(file, 1030);
    EXPECT_EQ(key15(21), right.items.front().key);
    EXPECT_EQ(504, right.used);
    EXPECT_EQ(leftUsed - 24, viewBlock(file, 2054).used);
    EXPECT_EQ(62u, checkTree(path).keys.size());
}

// Without sharing a changed block stays in its cache slot until the slot is wanted again: each
// miss takes the slot after the last one used, so the 24th different block read after the
// change pushes it out to the file.
TEST_F(IndexFormat, ChangedBlockReachesTheFileWhenItsSlotComesRoundAgain) {
    ASSERT_EQ(1, indexCreate(path, d, 0));
    for (int i = 0; i < 800; ++i) addKey(i * 10);
    ASSERT_EQ(1, indexClose(d));
    auto file = readFile(path);
    const BlockView root = viewBlock(file, 0);
    ASSERT_EQ(2, get16(file, 1028));
    ASSERT_GE(root.items.size(), 25u);
    const int32_t changed = root.left;
    auto firstKeyOf = [&](int32_t block) {
        return viewBlock(file, static_cast<size_t>(block)).items[0].key;
    };

    ASSERT_EQ(1, indexOpen(path, d, 0));
    IndexEntry e = entry(key15(1), 100);  // goes into the leftmost leaf
    ASSERT_EQ(1, indexAdd(e, d));
    for (int leaf = 0; leaf < 23; ++leaf) {
        e = entry(firstKeyOf(root.items[static_cast<size_t>(leaf)].child));
        ASSERT_EQ(1, indexFind(e, d));
    }
    EXPECT_EQ(viewBlock(file, static_cast<size_t>(changed)).used,
              viewBlock(readFile(path), static_cast<size_t>(changed)).used);
    e = entry(firstKeyOf(root.items[23].child));
    ASSERT_EQ(1, indexFind(e, d));
    const BlockView written = viewBlock(readFile(path), static_cast<size_t>(changed));
    EXPECT_EQ(viewBlock(file, static_cast<size_t>(changed)).used + 24, written.used);
    EXPECT_EQ(key15(1), written.items[1].key);
}

}  // namespace
