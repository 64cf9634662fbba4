#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "storage/FileServices.h"
#include "storage/IndexEngine.h"
#include "tests/storage/index_fixtures/IndexTestSupport.h"

using namespace indextest;

namespace {

class IndexEngine : public ::testing::Test {
  protected:
    TempDir dir;
    std::string path = dir.file("TEST.IDX");
    IndexDescriptor d{};

    void create(int16_t dups = 0) { ASSERT_EQ(1, indexCreate(path, d, dups)); }
    int16_t add(const std::string& key, int32_t record = 0) {
        IndexEntry e = entry(key, record);
        return indexAdd(e, d);
    }
    int16_t remove(const std::string& key, int32_t record = 0) {
        IndexEntry e = entry(key, record);
        return indexDelete(e, d);
    }
    void TearDown() override {
        if (d.file) indexClose(d);
    }
};

std::string numbered(int i, int width = 15) {
    const std::string n = std::to_string(i);
    return "K" + std::string(static_cast<size_t>(width) - 1 - n.size(), '0') + n;
}

TEST_F(IndexEngine, EmptyIndexAnswersEndAndNotFound) {
    create();
    IndexEntry e = entry("A");
    EXPECT_EQ(-2, indexFirst(e, d));
    EXPECT_EQ(-2, indexLast(e, d));
    EXPECT_EQ(-2, indexNext(e, d));
    EXPECT_EQ(-2, indexPrev(e, d));
    EXPECT_EQ(0, indexFind(e, d));
    EXPECT_EQ(0, indexFindExact(e, d));
    EXPECT_EQ(-2, indexLocate(e, d));
    EXPECT_STREQ("A", e.key);
    EXPECT_EQ(0, indexDelete(e, d));
}

TEST_F(IndexEngine, FindCopiesStoredEntryAndLeavesBufferWhenAbsent) {
    create();
    ASSERT_EQ(1, add("BETA", 2048));
    ASSERT_EQ(1, add("ALPHA", 1024));
    IndexEntry e = entry("BETA", 7);
    EXPECT_EQ(1, indexFind(e, d));
    EXPECT_EQ(2048, e.recordOffset);
    EXPECT_EQ(-1, e.child);
    e = entry("GAMMA", 7);
    EXPECT_EQ(0, indexFind(e, d));
    EXPECT_EQ(7, e.recordOffset);
    EXPECT_STREQ("GAMMA", e.key);
    // Without equal keys the record offset is not compared, and the stored one comes back.
    e = entry("ALPHA", 99);
    EXPECT_EQ(1, indexFindExact(e, d));
    EXPECT_EQ(1024, e.recordOffset);
}

TEST_F(IndexEngine, SecondAddOfAKeyIsRefusedAndLeavesFileAlone) {
    create();
    ASSERT_EQ(1, add("SAME", 10));
    indexFlush(d);
    const auto before = readFile(path);
    EXPECT_EQ(0, add("SAME", 20));
    indexFlush(d);
    EXPECT_EQ(before, readFile(path));
    IndexEntry e = entry("SAME");
    ASSERT_EQ(1, indexFind(e, d));
    EXPECT_EQ(10, e.recordOffset);
}

TEST_F(IndexEngine, EqualKeysStandNewestFirstAndFindExactPicksByRecord) {
    create(1);
    for (int32_t r : {100, 200, 300}) ASSERT_EQ(1, add("DUP", r));
    ASSERT_EQ(1, add("AAA", 1));
    ASSERT_EQ(1, add("ZZZ", 2));
    IndexEntry e = entry("DUP");
    ASSERT_EQ(1, indexFind(e, d));
    EXPECT_EQ(300, e.recordOffset);
    e = entry("DUP", 100);
    ASSERT_EQ(1, indexFindExact(e, d));
    EXPECT_EQ(100, e.recordOffset);
    ASSERT_EQ(1, indexNext(e, d));
    EXPECT_STREQ("ZZZ", e.key);
    e = entry("DUP", 555);
    EXPECT_EQ(0, indexFindExact(e, d));
    EXPECT_EQ(555, e.recordOffset);
    EXPECT_EQ((std::vector<Key>{{"AAA", 1}, {"DUP", 300}, {"DUP", 200}, {"DUP", 100}, {"ZZZ", 2}}),
              walkForward(d));
    ASSERT_EQ(1, remove("DUP", 200));
    EXPECT_EQ((std::vector<Key>{{"AAA", 1}, {"DUP", 300}, {"DUP", 100}, {"ZZZ", 2}}),
              walkForward(d));
}

TEST_F(IndexEngine, KeysCompareAsUnsignedBytes) {
    create();
    for (const char* k : {"a", "\xC3\x89T\xC3\x89", "Z", "ABCD", "ABC", "B"}) ASSERT_EQ(1, add(k));
    const std::vector<Key> expected{{"ABC", 0}, {"ABCD", 0}, {"B", 0},
                                    {"Z", 0},   {"a", 0},    {"\xC3\x89T\xC3\x89", 0}};
    EXPECT_EQ(expected, walkForward(d));
}

TEST_F(IndexEngine, LocateAndStepsAtTheEnds) {
    create();
    for (const char* k : {"B", "D", "F"}) ASSERT_EQ(1, add(k));
    IndexEntry e = entry("C", 5);
    ASSERT_EQ(0, indexLocate(e, d));
    EXPECT_STREQ("D", e.key);
    ASSERT_EQ(1, indexPrev(e, d));
    EXPECT_STREQ("B", e.key);
    e = entry("D");
    EXPECT_EQ(1, indexLocate(e, d));
    e = entry("G", 5);
    EXPECT_EQ(-2, indexLocate(e, d));
    EXPECT_STREQ("G", e.key);
    EXPECT_EQ(5, e.recordOffset);
    ASSERT_EQ(1, indexPrev(e, d));
    EXPECT_STREQ("F", e.key);

    ASSERT_EQ(1, indexFirst(e, d));
    EXPECT_EQ(-2, indexPrev(e, d));
    EXPECT_EQ(-2, indexPrev(e, d));
    ASSERT_EQ(1, indexNext(e, d));
    EXPECT_STREQ("B", e.key);
    ASSERT_EQ(1, indexLast(e, d));
    EXPECT_EQ(-2, indexNext(e, d));
    EXPECT_EQ(-2, indexNext(e, d));
    ASSERT_EQ(1, indexPrev(e, d));
    EXPECT_STREQ("F", e.key);
}

TEST_F(IndexEngine, KeysOfEightyCharactersAreCutNeverOverrun) {
    create();
    IndexEntry e{};
    std::memset(e.key, 'X', sizeof e.key);  // no terminator anywhere in the field
    e.recordOffset = 42;
    ASSERT_EQ(1, indexAdd(e, d));
    EXPECT_EQ(std::string(79, 'X'), e.key);
    IndexEntry f{};
    setIndexKey(f, std::string(200, 'X'));
    EXPECT_EQ(79u, std::strlen(f.key));
    ASSERT_EQ(1, indexFind(f, d));
    EXPECT_EQ(42, f.recordOffset);
    checkTree(path);
}

TEST_F(IndexEngine, NextAfterAddContinuesAfterTheAddedKey) {
    create();
    // Enough keys that some of the adds split blocks and some do not.
    for (int i = 0; i < 400; i += 2) ASSERT_EQ(1, add(numbered(i)));
    for (int i = 1; i < 400; i += 2) {
        ASSERT_EQ(1, add(numbered(i)));
        IndexEntry e{};
        if (i + 1 == 400) {
            EXPECT_EQ(-2, indexNext(e, d));
            continue;
        }
        ASSERT_EQ(1, indexNext(e, d));
        EXPECT_EQ(numbered(i + 1), e.key) << "after adding " << numbered(i);
    }
    indexFlush(d);
    EXPECT_EQ(400u, checkTree(path).keys.size());
}

// A walk step after a look-up goes on from the entry looked up, whether it sits in a leaf or in an
// upper block, and whichever leaf the steps before it were in.
TEST_F(IndexEngine, NextAfterALookUpContinuesFromTheEntryFound) {
    create();
    const int n = 3000;
    for (int i = 0; i < n; ++i) ASSERT_EQ(1, add(numbered(i * 7919 % n), i));
    // Each looks up entry i, by its key or by a missing key just below it.
    const struct {
        const char* name;
        int16_t found;
        std::function<int16_t(IndexEntry&, int)> lookUp;
    } lookUps[] = {
        {"find", 1,
         [&](IndexEntry& e, int i) {
             e = entry(numbered(i));
             return indexFind(e, d);
         }},
        {"locate", 1,
         [&](IndexEntry& e, int i) {
             e = entry(numbered(i));
             return indexLocate(e, d);
         }},
        {"locate below", 0,
         [&](IndexEntry& e, int i) {
             e = entry(numbered(i - 1) + "~");
             return indexLocate(e, d);
         }},
        {"find exact", 1,
         [&](IndexEntry& e, int i) {
             e = entry(numbered(i));
             return indexFindExact(e, d);
         }},
    };
    for (const auto& l : lookUps) {
        IndexEntry e{};
        ASSERT_EQ(1, indexFirst(e, d));
        for (int i = 1; i + 2 < n; i += 7) {
            ASSERT_EQ(1, indexNext(e, d));
            ASSERT_EQ(l.found, l.lookUp(e, i)) << l.name << " " << i;
            ASSERT_EQ(numbered(i), e.key) << l.name;
            ASSERT_EQ(1, indexNext(e, d));
            EXPECT_EQ(numbered(i + 1), e.key) << "after " << l.name << " of " << numbered(i);
            ASSERT_EQ(1, indexNext(e, d));
            EXPECT_EQ(numbered(i + 2), e.key) << "after " << l.name << " of " << numbered(i);
        }
    }
}

TEST_F(IndexEngine, DeletesInsideAWalkContinueWithTheFollowingKey) {
    create();
    const int n = 3000;
    for (int i = 0; i < n; ++i) ASSERT_EQ(1, add(numbered(i * 7919 % n), i));
    IndexEntry e{};
    int seen = 0;
    for (int r = indexFirst(e, d); r == 1; r = indexNext(e, d)) {
        EXPECT_EQ(numbered(seen), e.key);
        if (seen % 3 != 0) {
            ASSERT_EQ(1, indexDelete(e, d));
        }
        ++seen;
    }
    EXPECT_EQ(n, seen);
    indexFlush(d);
    const auto report = checkTree(path);
    ASSERT_EQ(static_cast<size_t>((n + 2) / 3), report.keys.size());
    for (size_t i = 0; i < report.keys.size(); ++i)
        EXPECT_EQ(numbered(static_cast<int>(i) * 3), report.keys[i].key);
}

TEST_F(IndexEngine, DeletingAnInnerKeyKeepsTheOrder) {
    create();
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(1, add(numbered(i), i));
    indexFlush(d);
    const auto file = readFile(path);
    const BlockView root = viewBlock(file, 0);
    ASSERT_FALSE(root.items.empty());
    ASSERT_NE(-1, root.items[0].child);
    const std::string inner = root.items[0].key;
    ASSERT_EQ(1, remove(inner, root.items[0].record));
    IndexEntry e{};
    ASSERT_EQ(1, indexNext(e, d));
    EXPECT_GT(std::strcmp(e.key, inner.c_str()), 0);
    indexFlush(d);
    auto report = checkTree(path);
    ASSERT_EQ(1999u, report.keys.size());
    EXPECT_EQ(report.keys, walkForward(d));
    EXPECT_TRUE(std::none_of(report.keys.begin(), report.keys.end(),
                             [&](const Key& k) { return k.key == inner; }));
}

// One key on thousands of records (a busy day's invoices): the exact look-up of each (key,
// record) lands on that entry and leaves the walk there, including for a record added again out
// of the run's order; an absent one is not found; deletes take exactly the entries asked for.
TEST_F(IndexEngine, ExactLookUpsAlongALongRunOfEqualKeys) {
    create(1);
    const int n = 2000;
    ASSERT_EQ(1, add("DAX", 1));
    ASSERT_EQ(1, add("DAZ", 1));
    std::vector<int32_t> run;  // the records of DAY in index order: newest first
    for (int32_t r = 1; r <= n; ++r) {
        ASSERT_EQ(1, add("DAY", r * 8));
        run.insert(run.begin(), r * 8);
    }
    // Record 500 changes and its key is added again: it now stands first, out of the order.
    ASSERT_EQ(1, remove("DAY", 500 * 8));
    ASSERT_EQ(1, add("DAY", 500 * 8));
    run.erase(std::find(run.begin(), run.end(), 500 * 8));
    run.insert(run.begin(), 500 * 8);

    for (size_t i = 0; i < run.size(); ++i) {
        IndexEntry e = entry("DAY", run[i]);
        ASSERT_EQ(1, indexFindExact(e, d)) << run[i];
        ASSERT_EQ(run[i], e.recordOffset);
        ASSERT_EQ(1, indexNext(e, d));
        const Key following = i + 1 < run.size() ? Key{"DAY", run[i + 1]} : Key{"DAZ", 1};
        EXPECT_EQ(following, (Key{e.key, e.recordOffset})) << run[i];
    }
    for (const int32_t absent : {0, 4, (n + 1) * 8}) {
        IndexEntry e = entry("DAY", absent);
        EXPECT_EQ(0, indexFindExact(e, d)) << absent;
        EXPECT_EQ(absent, e.recordOffset);
    }
    for (size_t i = 0; i < run.size(); i += 3) ASSERT_EQ(1, remove("DAY", run[i]));
    std::vector<Key> expected{{"DAX", 1}};
    for (size_t i = 0; i < run.size(); ++i)
        if (i % 3 != 0) expected.push_back({"DAY", run[i]});
    expected.push_back({"DAZ", 1});
    EXPECT_EQ(expected, walkForward(d));
    ASSERT_EQ(1, indexClose(d));
    EXPECT_EQ(expected, checkTree(path).keys);

    // The look-up goes straight to its entry: a damaged leaf earlier in the run, which a walk
    // along the run would meet, is never read.
    auto file = readFile(path);
    std::vector<size_t> leaves;
    const std::function<void(size_t)> collect = [&](size_t at) {
        const BlockView b = viewBlock(file, at);
        if (b.left == -1) {
            leaves.push_back(at);
            return;
        }
        collect(static_cast<size_t>(b.left));
        for (const auto& item : b.items) collect(static_cast<size_t>(item.child));
    };
    collect(0);
    ASSERT_GT(leaves.size(), 8u);
    const BlockView target = viewBlock(file, leaves[leaves.size() - 2]);
    ASSERT_EQ("DAY", target.items[0].key);
    put16(file, leaves[leaves.size() / 2] + 4, 2000);
    writeFile(path, file);
    ASSERT_EQ(1, indexOpen(path, d, 1));
    ThrowOnIndexError guard;
    IndexEntry e = entry("DAY", target.items[0].record);
    EXPECT_NO_THROW(EXPECT_EQ(1, indexFindExact(e, d)));
    indexAbandon(d);
}

// A closed index keeps its handle for its next opening; whatever was done to the file meanwhile
// (another tree written in its place, or damage) is what the next opening finds.
TEST_F(IndexEngine, ReopeningReadsTheFileAsItIsNow) {
    create();
    for (int i = 0; i < 3000; ++i) ASSERT_EQ(1, add(numbered(i), i));
    for (int i = 0; i < 3000; i += 7) {
        IndexEntry e = entry(numbered(i));
        ASSERT_EQ(1, indexFind(e, d));
    }
    ASSERT_EQ(1, indexClose(d));

    const std::string other = dir.file("OTHER.IDX");
    IndexDescriptor o{};
    ASSERT_EQ(1, indexCreate(other, o, 0));
    std::vector<Key> replaced;
    for (int i = 0; i < 2000; ++i) {
        IndexEntry e = entry("R" + numbered(i * 3, 20), i);
        ASSERT_EQ(1, indexAdd(e, o));
        replaced.push_back({e.key, i});
    }
    ASSERT_EQ(1, indexClose(o));
    writeFile(path, readFile(other));  // in place: the same file, other contents
    ASSERT_EQ(1, indexOpen(path, d, 0));
    IndexEntry e = entry(numbered(7));
    EXPECT_EQ(0, indexFind(e, d));
    e = entry("R" + numbered(300, 20));
    ASSERT_EQ(1, indexFind(e, d));
    EXPECT_EQ(100, e.recordOffset);
    EXPECT_EQ(replaced, walkForward(d));
    ASSERT_EQ(1, indexClose(d));

    // The first leaf's first entry now claims a child, as only an inner block's may.
    auto damaged = readFile(path);
    int32_t leaf = get32(damaged, 6);
    while (get32(damaged, static_cast<size_t>(leaf) + 6) != -1)
        leaf = get32(damaged, static_cast<size_t>(leaf) + 6);
    put32(damaged, static_cast<size_t>(leaf) + 10, get32(damaged, 6));
    writeFile(path, damaged);
    ThrowOnIndexError guard;
    ASSERT_EQ(1, indexOpen(path, d, 0));
    EXPECT_THROW(walkForward(d), IndexFailure);
    indexAbandon(d);
}

// Random adds and deletes against a model, with short and long keys, with and without equal
// keys; the file is checked block by block and walked both ways, then reopened.
TEST_F(IndexEngine, RandomOperationsMatchAModel) {
    struct Case {
        int16_t dups;
        int maxKeyLength;
        int operations;
        int keySpace;
    };
    struct RestoreMode {
        bool previous = sharedMode;
        ~RestoreMode() { sharedMode = previous; }
    } restore;
    // Shared mode takes other roads: locks, the header read each time, walks inside a leaf.
    for (const bool shared : {false, true})
        for (const Case c : {Case{0, 12, 6000, 2500}, Case{1, 6, 5000, 300},
                             Case{0, 79, 4000, 1500}, Case{1, 40, 4000, 200}}) {
            SCOPED_TRACE(testing::Message() << "dups=" << c.dups << " keylen=" << c.maxKeyLength
                                            << (shared ? " shared" : ""));
            sharedMode = shared;
            std::mt19937 rng(c.maxKeyLength * 31 + c.dups);
            create(c.dups);
            std::vector<Key> model;  // in index order
            auto keyOf = [&](int n) {
                std::string k = std::to_string(n * 2654435761u % 1000003u);
                const size_t len = std::min<size_t>(static_cast<size_t>(c.maxKeyLength),
                                                    1 + n % c.maxKeyLength + k.size());
                while (k.size() < len) k += static_cast<char>('A' + (n + k.size()) % 26);
                return k.substr(0, len);
            };
            int32_t nextRecord = 1;
            for (int op = 0; op < c.operations; ++op) {
                const std::string k =
                    keyOf(static_cast<int>(rng() % static_cast<unsigned>(c.keySpace)));
                auto first = std::find_if(model.begin(), model.end(), [&](const Key& m) {
                    return std::strcmp(m.key.c_str(), k.c_str()) >= 0;
                });
                const bool present = first != model.end() && first->key == k;
                if (rng() % 3 != 0) {
                    const int32_t record = nextRecord++;
                    const int16_t r = add(k, record);
                    if (present && !c.dups) {
                        ASSERT_EQ(0, r);
                    } else {
                        ASSERT_EQ(1, r);
                        model.insert(first, {k, record});
                    }
                } else {
                    const int32_t record = present ? first->record : 0;
                    ASSERT_EQ(present ? 1 : 0, remove(k, record));
                    if (present) model.erase(first);
                }
            }
            EXPECT_EQ(model, walkForward(d));
            std::vector<Key> backward = walkBackward(d);
            std::reverse(backward.begin(), backward.end());
            EXPECT_EQ(model, backward);
            ASSERT_EQ(1, indexClose(d));
            EXPECT_EQ(model, checkTree(path).keys);
            ASSERT_EQ(1, indexOpen(path, d, c.dups));
            EXPECT_EQ(model, walkForward(d));
            // Emptying it returns every block to the free list.
            for (const Key& k : model) ASSERT_EQ(1, remove(k.key, k.record));
            ASSERT_EQ(1, indexClose(d));
            const auto report = checkTree(path);
            EXPECT_TRUE(report.keys.empty());
            EXPECT_EQ(1, report.depth);
        }
}

// Emptying a tree of keys of every length from its high end, then from its low end: short
// blocks borrow from either sibling or merge with it, and a key moved up into a full parent
// splits it.
TEST_F(IndexEngine, ShrinkingFromEitherEndKeepsTheTreeSound) {
    std::mt19937 rng(7);
    std::vector<std::string> keys;
    for (int i = 0; i < 1500; ++i) {
        std::string k = std::to_string(rng() % 1000000);
        k.resize(1 + rng() % 79, static_cast<char>('a' + rng() % 26));
        keys.push_back(k);
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    for (bool fromTop : {true, false}) {
        SCOPED_TRACE(fromTop ? "from the top" : "from the bottom");
        create();
        std::vector<std::string> shuffled = keys;
        std::shuffle(shuffled.begin(), shuffled.end(), rng);
        for (size_t i = 0; i < shuffled.size(); ++i)
            ASSERT_EQ(1, add(shuffled[i], static_cast<int32_t>(i)));
        std::vector<std::string> remaining = keys;
        while (!remaining.empty()) {
            const std::string k = fromTop ? remaining.back() : remaining.front();
            IndexEntry e = entry(k);
            ASSERT_EQ(1, indexDelete(e, d)) << k;
            if (fromTop)
                remaining.pop_back();
            else
                remaining.erase(remaining.begin());
            if (remaining.size() % 97 == 0) {
                indexFlush(d);
                const auto report = checkTree(path);
                ASSERT_EQ(remaining.size(), report.keys.size());
                for (size_t i = 0; i < remaining.size(); ++i)
                    ASSERT_EQ(remaining[i], report.keys[i].key);
            }
        }
        ASSERT_EQ(1, indexClose(d));
        EXPECT_EQ(1, checkTree(path).depth);
    }
}

// An index that grows well past its first megabytes keeps every key (the file is read through
// a window that is widened as it grows).
TEST_F(IndexEngine, LargeIndexKeepsEveryKey) {
    create();
    const int n = 70000;
    auto longKey = [](int i) { return numbered(i * 11 % n, 79); };
    for (int i = 0; i < n; ++i) ASSERT_EQ(1, add(longKey(i), i));
    for (int i = 0; i < n; i += 997) {
        IndexEntry e = entry(longKey(i));
        ASSERT_EQ(1, indexFind(e, d));
        EXPECT_EQ(i, e.recordOffset);
    }
    ASSERT_EQ(1, indexClose(d));
    EXPECT_GT(readFile(path).size(), size_t{8} << 20);
    const auto report = checkTree(path);
    ASSERT_EQ(static_cast<size_t>(n), report.keys.size());
    EXPECT_EQ(numbered(n - 1, 79), report.keys.back().key);
}

}  // namespace
