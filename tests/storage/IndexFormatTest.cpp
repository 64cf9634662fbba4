// Byte layouts of index files worked out by hand from the format and its split and merge rules.

#include <climits>
#include <initializer_list>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "storage/FileServices.h"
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
    // Each operation leaves its changes in the file when it ends, with or without sharing.
    const std::vector<unsigned char> file = readFile(path);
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

// An operation that meets a damaged block part-way writes nothing: here an add splits a full
// leaf into a block from the free list and then the full root, whose new block the free list
// names wrongly (a live leaf). The file stays as it was before the add, not a leaf split off
// without its separator.
TEST_F(IndexFormat, OperationEndingOnTheReadErrorLeavesTheFileAsItWas) {
    ASSERT_EQ(1, indexCreate(path, d, 0));
    // Ascending keys until the root holds 42 separators and the last leaf 42 keys: the next key
    // splits both.
    int next = 0;
    for (;;) {
        addKey(next++);
        const auto file = flushed();
        const BlockView root = viewBlock(file, 0);
        if (root.left != -1 && root.items.size() == 42 &&
            viewBlock(file, static_cast<size_t>(root.items.back().child)).used == 42 * 24)
            break;
        ASSERT_LT(next, 5000);
    }
    ASSERT_EQ(1, indexClose(d));
    auto before = readFile(path);
    ASSERT_EQ(2, get16(before, 1028));
    const int32_t liveLeaf = viewBlock(before, 0).left;
    // A free block at the end whose successor on the free list is that live leaf.
    const auto freeBlock = static_cast<int32_t>(before.size());
    before.resize(before.size() + 1024, 0);
    put32(before, static_cast<size_t>(freeBlock), liveLeaf);
    put32(before, static_cast<size_t>(freeBlock) + 6, -2);
    put32(before, 1024, freeBlock);
    writeFile(path, before);

    ASSERT_EQ(1, indexOpen(path, d, 0));
    {
        expectReadError(liveLeaf, [&] {
            IndexEntry e = entry(key15(next), next * 100);
            indexAdd(e, d);
        });
        indexAbandon(d);
    }
    EXPECT_TRUE(before == readFile(path));
}

uint64_t fnv1a(const std::vector<unsigned char>& bytes) {
    uint64_t h = 1469598103934665603ULL;
    for (const unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h;
}

struct PinnedCase {
    int16_t dups;
    uint64_t digest;
};

// Runs the workload on a new index for each case, without sharing and in shared mode, and pins
// the file it leaves by its digest; afterClose looks at the closed file before that.
template <class Workload, class AfterClose>
void expectPinnedBytes(std::initializer_list<PinnedCase> cases, Workload workload,
                       AfterClose afterClose) {
    const bool previousMode = sharedMode;
    TempDir dir;
    for (const PinnedCase c : cases) {
        for (const bool shared : {false, true}) {
            SCOPED_TRACE(testing::Message() << "dups=" << c.dups << (shared ? " shared" : ""));
            sharedMode = shared;
            const std::string path = dir.file(shared ? "SHARED.IDX" : "SINGLE.IDX");
            IndexDescriptor d{};
            ASSERT_EQ(1, indexCreate(path, d, c.dups));
            workload(d, c.dups);
            ASSERT_EQ(1, indexClose(d));
            sharedMode = previousMode;
            ASSERT_FALSE(testing::Test::HasFatalFailure());
            afterClose(path);
            const auto file = readFile(path);
            EXPECT_EQ(c.digest, fnv1a(file))
                << std::hex << fnv1a(file) << std::dec << " " << file.size() << " bytes";
        }
    }
    sharedMode = previousMode;
}

// Thousands of adds and deletes of keys of every length, with and without equal keys, in both
// modes: splits, merges, loans between siblings and blocks taken back from the free list. The
// file they leave is pinned by its digest, so that whatever changes in how the engine reads,
// caches and writes blocks, every byte it writes stays the same.
TEST(IndexBytes, AWorkloadLeavesTheSameBytesAsEver) {
    expectPinnedBytes(
        {{0, 0xb8417891524ca4f0ULL}, {1, 0x9b999b640649c707ULL}},
        [](IndexDescriptor& d, int16_t dups) {
            std::mt19937 rng(dups ? 11 : 3);
            std::vector<std::pair<std::string, int32_t>> live;
            for (int op = 0; op < 6000; ++op) {
                if (live.empty() || rng() % 5 < 3) {
                    std::string k = std::to_string(rng() % (dups ? 400 : 100000));
                    const size_t length = 1 + rng() % 30;
                    k.resize(length, static_cast<char>('a' + rng() % 26));
                    IndexEntry e = entry(k, op * 8);
                    if (indexAdd(e, d) == 1) live.emplace_back(k, op * 8);
                } else {
                    const size_t i = rng() % live.size();
                    IndexEntry e = entry(live[i].first, live[i].second);
                    ASSERT_EQ(1, indexDelete(e, d));
                    live[i] = live.back();
                    live.pop_back();
                }
            }
        },
        [](const std::string&) {});
}

// Adds that are refused when the exact entry is there, mixed with deletes and with entries
// added again out of the order of their record offsets; pinned by digest like the workload
// above, and each answer checked against a model.
TEST(IndexBytes, AddsOfAbsentEntriesLeaveTheSameBytesAsEver) {
    std::set<std::pair<std::string, int32_t>> live;
    expectPinnedBytes(
        {{0, 0xfd101f4ed9115880ULL}, {1, 0x4b5daed675c98d7cULL}},
        [&live](IndexDescriptor& d, int16_t dups) {
            live.clear();
            std::mt19937 rng(dups ? 5 : 9);
            std::vector<std::pair<std::string, int32_t>> gone;
            auto keyOf = [&](uint32_t n) {
                std::string k = std::to_string(n % (dups ? 150 : 20000));
                k.resize(1 + n % 23, static_cast<char>('a' + n % 26));
                return k;
            };
            auto keyPresent = [&](const std::string& k) {
                const auto it = live.lower_bound({k, INT32_MIN});
                return it != live.end() && it->first == k;
            };
            for (int op = 0; op < 8000; ++op) {
                const uint32_t pick = rng() % 10;
                std::pair<std::string, int32_t> target;
                if (pick < 5 || live.empty()) {
                    target = {keyOf(rng()), op * 8};  // a new record
                } else if (pick < 7 && !gone.empty()) {
                    const size_t i = rng() % gone.size();  // an older record back again
                    target = gone[i];
                    gone[i] = gone.back();
                    gone.pop_back();
                } else if (pick < 8) {
                    auto it = live.lower_bound({keyOf(rng()), INT32_MIN});
                    if (it == live.end()) it = live.begin();
                    // Any of the key's entries, not only the lowest record.
                    for (uint32_t n = rng() % 4;
                         n > 0 && std::next(it) != live.end() && std::next(it)->first == it->first;
                         --n)
                        ++it;
                    target = *it;  // there already
                } else {
                    auto it = live.lower_bound({keyOf(rng()), INT32_MIN});
                    if (it == live.end()) it = live.begin();
                    IndexEntry e = entry(it->first, it->second);
                    ASSERT_EQ(1, indexDelete(e, d));
                    gone.push_back(*it);
                    live.erase(it);
                    continue;
                }
                const bool refused = dups ? live.count(target) != 0 : keyPresent(target.first);
                IndexEntry e = entry(target.first, target.second);
                ASSERT_EQ(refused ? 0 : 1, indexAddAbsent(e, d)) << op;
                if (!refused) live.insert(target);
            }
        },
        [&live](const std::string& path) {
            std::set<std::pair<std::string, int32_t>> stored;
            for (const Key& k : checkTree(path).keys) stored.insert({k.key, k.record});
            EXPECT_EQ(live, stored);
        });
}

}  // namespace
