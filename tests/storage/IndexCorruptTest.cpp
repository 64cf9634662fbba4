// Malformed and truncated files: every one must reach the fatal read error, never undefined
// behaviour.

#include <unistd.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "storage/FileServices.h"
#include "storage/IndexEngine.h"
#include "tests/storage/index_fixtures/IndexTestSupport.h"

using namespace indextest;

namespace {

std::string key15(int i) {
    const std::string n = std::to_string(i);
    return "K" + std::string(14 - n.size(), '0') + n;
}

// A two-level tree: root with one entry (child 1030), left leaf at 2054, right leaf at 1030.
std::vector<unsigned char> twoLevelFile(const std::string& path) {
    IndexDescriptor d{};
    indexCreate(path, d, 0);
    for (int i = 0; i <= 42; ++i) {
        IndexEntry e = entry(key15(i), i);
        indexAdd(e, d);
    }
    indexClose(d);
    return readFile(path);
}

// A chain of `levels` levels: the root and levels - 1 blocks, each empty with one child.
std::vector<unsigned char> chainFile(int levels) {
    std::vector<unsigned char> f(1030 + 1024 * static_cast<size_t>(levels - 1), 0);
    put32(f, 1024, -1);
    put16(f, 1028, static_cast<int16_t>(levels));
    for (int i = 0; i < levels; ++i) {
        const size_t at = i == 0 ? 0 : 1030 + 1024 * static_cast<size_t>(i - 1);
        if (i > 0) put32(f, at, static_cast<int32_t>(at));
        put32(f, at + 6, i + 1 < levels ? 1030 + 1024 * i : -1);
    }
    return f;
}

enum class Action { Open, First, Last, AddMany };

void run(Action action, const std::string& path, IndexDescriptor& d) {
    indexOpen(path, d, 0);
    IndexEntry e{};
    switch (action) {
        case Action::Open:
            break;
        case Action::First:
            for (int r = indexFirst(e, d); r == 1; r = indexNext(e, d)) {
            }
            break;
        case Action::Last:
            for (int r = indexLast(e, d); r == 1; r = indexPrev(e, d)) {
            }
            break;
        case Action::AddMany:
            for (int i = 0; i < 200; ++i) {
                e = entry("A" + key15(i), i);
                indexAdd(e, d);
            }
            indexFlush(d);
            break;
    }
}

TEST(IndexCorrupt, MalformedBlocksTakeTheReadErrorPath) {
    TempDir dir;
    const std::string path = dir.file("BAD.IDX");
    const auto good = twoLevelFile(path);
    ASSERT_EQ(1030u + 2 * 1024, good.size());
    ASSERT_EQ(1030, get32(good, 10));  // the root entry's child

    struct Case {
        const char* name;
        std::function<void(std::vector<unsigned char>&)> damage;
        Action action;
        long position;
    };
    const std::vector<Case> cases{
        {"root used above 1014", [](auto& f) { put16(f, 4, 1015); }, Action::Open, 0},
        {"root used negative", [](auto& f) { put16(f, 4, -3); }, Action::Open, 0},
        {"root child -2", [](auto& f) { put32(f, 6, -2); }, Action::Open, 0},
        {"entry child negative", [](auto& f) { put32(f, 10, -7); }, Action::Open, 0},
        {"entry child inside the header", [](auto& f) { put32(f, 10, 512); }, Action::Open, 0},
        {"free head inside the header", [](auto& f) { put32(f, 1024, 4); }, Action::Open, 0},
        {"file shorter than its header", [](auto& f) { f.resize(1000); }, Action::Open, 0},
        {"entry child past the end", [](auto& f) { put32(f, 10, 1030 + 1024 * 40); }, Action::Last,
         1030 + 1024 * 40},
        {"key without its terminator",
         [](auto& f) { put16(f, 1030 + 4, static_cast<int16_t>(get16(f, 1030 + 4) - 1)); },
         Action::Last, 1030},
        {"key of 80 characters",
         [](auto& f) {
             // One entry whose key runs 80 characters before its NUL.
             put16(f, 1030 + 4, 89);
             std::fill(f.begin() + 1030 + 10 + 8, f.begin() + 1030 + 10 + 88, 'Q');
             f[1030 + 10 + 88] = 0;
         },
         Action::Last, 1030},
        {"own offset not where it lies", [](auto& f) { put32(f, 1030, 2054); }, Action::Last, 1030},
        {"free block inside the tree", [](auto& f) { put32(f, 2054 + 6, -2); }, Action::First,
         2054},
        {"leaf and inner entries mixed", [](auto& f) { put32(f, 2054 + 6, 1030); }, Action::First,
         2054},
        {"free list head on a live block", [](auto& f) { put32(f, 1024, 2054); }, Action::AddMany,
         2054},
        {"free list past the end", [](auto& f) { put32(f, 1024, 1030 + 1024 * 9); },
         Action::AddMany, 1030 + 1024 * 9},
        {"tree of ten levels", [](auto& f) { f = chainFile(10); }, Action::First, 1030 + 1024 * 8},
        {"leaf claiming a child", [](auto& f) { put32(f, 1030 + 6, 1030); }, Action::Last, 1030},
        {"blocks in a cycle",
         [](auto& f) {
             f = chainFile(3);
             put32(f, 2054 + 6, 1030);
         },
         Action::First, 1030},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bytes = good;
        c.damage(bytes);
        writeFile(path, bytes);
        ThrowOnIndexError guard;
        IndexDescriptor d{};
        bool failed = false;
        try {
            run(c.action, path, d);
        } catch (const IndexFailure& failure) {
            failed = true;
            EXPECT_EQ(1, failure.code);
            // A short read names the offset it could not read; a malformed block its own.
            EXPECT_EQ(c.position, failure.position);
        }
        EXPECT_TRUE(failed);
        indexAbandon(d);
    }
    // Nine levels are still within the limits.
    writeFile(path, chainFile(9));
    IndexDescriptor d{};
    ASSERT_EQ(1, indexOpen(path, d, 0));
    IndexEntry e{};
    EXPECT_EQ(-2, indexFirst(e, d));
    indexClose(d);
}

// In shared mode a walk steps inside its leaf after checking only the entries it passes; a leaf
// damaged between two steps must still end on the read error, in either direction.
TEST(IndexCorrupt, SharedWalkMeetingADamagedLeafEndsOnTheReadError) {
    TempDir dir;
    const std::string path = dir.file("WALK.IDX");
    const auto good = twoLevelFile(path);
    const bool previousMode = sharedMode;
    sharedMode = true;
    const std::vector<std::pair<const char*, int16_t>> cuts = {
        {"used ends inside the next entry", 24 + 5},
        {"used beyond the entry area", 2000},
    };
    for (const auto& [name, used] : cuts) {
        for (const bool forward : {true, false}) {
            SCOPED_TRACE(testing::Message() << name << (forward ? ", Next" : ", Prev"));
            writeFile(path, good);
            ThrowOnIndexError guard;
            IndexDescriptor d{};
            indexOpen(path, d, 0);
            IndexEntry e{};
            // On the left leaf's first entry (Prev) or on its second (Next).
            ASSERT_EQ(1, indexFirst(e, d));
            if (!forward) {
                ASSERT_EQ(1, indexNext(e, d));
            }
            auto damaged = good;
            put16(damaged, 2054 + 4, used);
            writeFile(path, damaged);
            bool failed = false;
            try {
                forward ? indexNext(e, d) : indexPrev(e, d);
            } catch (const IndexFailure& failure) {
                failed = true;
                EXPECT_EQ(1, failure.code);
                EXPECT_EQ(2054, failure.position);
            }
            EXPECT_TRUE(failed);
            indexAbandon(d);
        }
    }
    sharedMode = previousMode;
}

// A block found sound once is not checked again while its bytes stay the same; damage done
// to it between two openings, or between two operations in shared mode, is still met.
TEST(IndexCorrupt, ABlockDamagedAfterItWasReadSoundIsRefused) {
    TempDir dir;
    const std::string path = dir.file("AGAIN.IDX");
    const auto good = twoLevelFile(path);
    auto damaged = good;
    put16(damaged, 2054 + 4, 24 + 5);
    const bool previousMode = sharedMode;
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "shared" : "alone");
        sharedMode = shared;
        writeFile(path, good);
        ThrowOnIndexError guard;
        IndexDescriptor d{};
        IndexEntry e{};
        indexOpen(path, d, 0);
        ASSERT_EQ(1, indexFirst(e, d));
        if (!shared) indexClose(d);
        writeFile(path, damaged);
        if (!shared) indexOpen(path, d, 0);
        bool failed = false;
        try {
            indexFirst(e, d);
        } catch (const IndexFailure& failure) {
            failed = true;
            EXPECT_EQ(1, failure.code);
            EXPECT_EQ(2054, failure.position);
        }
        EXPECT_TRUE(failed);
        indexAbandon(d);
        // The good block again, as it was when it was found sound.
        writeFile(path, good);
        indexOpen(path, d, 0);
        EXPECT_EQ(1, indexFirst(e, d));
        EXPECT_EQ(key15(0), std::string(e.key));
        indexClose(d);
    }
    sharedMode = previousMode;
}

TEST(IndexCorruptDeathTest, TruncatedFileEndsTheProgramWithReadError) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempDir dir;
    const std::string path = dir.file("SHORT.IDX");
    auto bytes = twoLevelFile(path);
    bytes.resize(2054);  // the left leaf at 2054 is gone
    writeFile(path, bytes);
    EXPECT_EXIT(
        {
            ::dup2(STDERR_FILENO, STDOUT_FILENO);  // the report goes to standard output
            IndexDescriptor d{};
            indexOpen(path, d, 0);
            IndexEntry e{};
            indexFirst(e, d);
        },
        ::testing::ExitedWithCode(1),
        "\n  ERROR WHILE READING FILE - Record Number 2054\n  File: [^\n]*/SHORT\\.IDX\n");
}

}  // namespace
