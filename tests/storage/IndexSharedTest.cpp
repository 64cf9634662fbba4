// Several handles on one index: other workstations (child processes) under the shared-mode
// locks, and two descriptors of one file inside this process.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "storage/Env.h"
#include "storage/FileServices.h"
#include "storage/IndexEngine.h"
#include "storage/RegionLock.h"
#include "tests/storage/index_fixtures/IndexTestSupport.h"

using namespace indextest;

namespace {

std::string key15(int i) {
    const std::string n = std::to_string(i);
    return "K" + std::string(14 - n.size(), '0') + n;
}

int16_t addKey(IndexDescriptor& d, const std::string& key, int32_t record) {
    IndexEntry e = entry(key, record);
    return indexAdd(e, d);
}
int16_t deleteKey(IndexDescriptor& d, const std::string& key, int32_t record) {
    IndexEntry e = entry(key, record);
    return indexDelete(e, d);
}

struct CountingEnv : Env {
    int delays = 0;
    int waited = 0;
    void delayMilliseconds(int ms) override {
        ++delays;
        waited += ms;
    }
};

// Runs body in a child process (another workstation); returns its exit status.
int inChild(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

class SharedIndex : public ::testing::Test {
  protected:
    TempDir dir;
    std::string path = dir.file("SHARED.IDX");
    bool previousMode = sharedMode;
    void SetUp() override { sharedMode = true; }
    void TearDown() override {
        sharedMode = previousMode;
        setIndexLockCalls(nullptr);
    }
};

TEST_F(SharedIndex, GivesUpAfterTwentyAttemptsWhileAnotherWorkstationHoldsTheFile) {
    IndexDescriptor d{};
    ASSERT_EQ(1, indexCreate(path, d, 0));
    ASSERT_EQ(1, addKey(d, "HELD", 1030));

    int ready[2], release[2];
    ASSERT_EQ(0, ::pipe(ready));
    ASSERT_EQ(0, ::pipe(release));
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(path.c_str(), O_RDWR);
        const bool locked = fd >= 0 && regionlock::tryLock(fd, 0, 1);
        char c = locked ? 'y' : 'n';
        (void)!::write(ready[1], &c, 1);
        (void)!::read(release[0], &c, 1);
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(1, ::read(ready[0], &c, 1));
    ASSERT_EQ('y', c);

    CountingEnv env;
    {
        ScopedEnv scoped(env);
        IndexEntry e = entry("HELD", 0);
        EXPECT_EQ(-1, indexFind(e, d));
        EXPECT_EQ(0, e.recordOffset);
        EXPECT_EQ(-1, addKey(d, "OTHER", 1));
    }
    EXPECT_EQ(2 * 20, env.delays);
    EXPECT_EQ(2 * 20 * 500, env.waited);

    (void)!::write(release[1], "x", 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    IndexEntry e = entry("HELD", 0);
    EXPECT_EQ(1, indexFind(e, d));
    EXPECT_EQ(1030, e.recordOffset);
    EXPECT_EQ(0, deleteKey(d, "OTHER", 1));
    indexClose(d);
    for (int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);
}

TEST_F(SharedIndex, SeesWhatAnotherWorkstationWrote) {
    IndexDescriptor d{};
    ASSERT_EQ(1, indexCreate(path, d, 0));
    for (int i = 0; i < 100; ++i) ASSERT_EQ(1, addKey(d, key15(i * 2), i));
    ASSERT_EQ(0, inChild([&] {
                  IndexDescriptor other{};
                  indexOpen(path, other, 0);
                  for (int i = 0; i < 100; ++i)
                      if (addKey(other, key15(i * 2 + 1), 1000 + i) != 1) return 1;
                  indexClose(other);
                  return 0;
              }));
    IndexEntry e = entry(key15(77), 0);
    ASSERT_EQ(1, indexFind(e, d));
    EXPECT_EQ(1038, e.recordOffset);
    EXPECT_EQ(200u, walkForward(d).size());
    indexClose(d);
    sharedMode = false;
    EXPECT_EQ(200u, checkTree(path).keys.size());
}

// A walk holds a place in blocks that another workstation may merge away, free and reuse
// between two calls; the walk continues after the last entry it returned.
TEST_F(SharedIndex, WalkContinuesAfterAnotherWorkstationFreedItsBlocks) {
    IndexDescriptor d{};
    ASSERT_EQ(1, indexCreate(path, d, 0));
    const int n = 3000;
    for (int i = 0; i < n; ++i) ASSERT_EQ(1, addKey(d, key15(i), i));
    IndexEntry e{};
    ASSERT_EQ(1, indexFirst(e, d));
    for (int i = 1; i <= 1510; ++i) ASSERT_EQ(1, indexNext(e, d));
    ASSERT_EQ(key15(1510), e.key);

    // The other workstation deletes most keys around the walk's place (blocks merge and go to
    // the free list), then adds keys that take the freed blocks again.
    ASSERT_EQ(0, inChild([&] {
                  IndexDescriptor other{};
                  indexOpen(path, other, 0);
                  for (int i = 0; i < n; ++i)
                      if (i % 50 != 0 && deleteKey(other, key15(i), i) != 1) return 1;
                  for (int i = 0; i < 600; ++i)
                      if (addKey(other, "A" + key15(i), i) != 1) return 2;
                  indexClose(other);
                  return 0;
              }));

    std::vector<std::string> rest;
    while (indexNext(e, d) == 1) rest.push_back(e.key);
    std::vector<std::string> expected;
    for (int i = 1550; i < n; i += 50) expected.push_back(key15(i));
    EXPECT_EQ(expected, rest);
    ASSERT_EQ(1, indexPrev(e, d));
    EXPECT_EQ(key15(2950), e.key);
    indexClose(d);
    sharedMode = false;
    EXPECT_EQ(600u + 60u, checkTree(path).keys.size());
}

// Walking backwards while another workstation deletes the entry last returned: the walk goes on
// with the entry just before it.
TEST_F(SharedIndex, BackwardWalkGoesOnAfterAnotherWorkstationDeletedItsEntry) {
    IndexDescriptor d{};
    ASSERT_EQ(1, indexCreate(path, d, 0));
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(1, addKey(d, key15(i), i));
    IndexEntry e{};
    ASSERT_EQ(1, indexLast(e, d));
    for (int i = 999; i > 500; --i) ASSERT_EQ(1, indexPrev(e, d));
    ASSERT_EQ(key15(500), e.key);
    ASSERT_EQ(0, inChild([&] {
                  IndexDescriptor other{};
                  indexOpen(path, other, 0);
                  const int rc = deleteKey(other, key15(500), 500);
                  indexClose(other);
                  return rc == 1 ? 0 : 1;
              }));
    ASSERT_EQ(1, indexPrev(e, d));
    EXPECT_EQ(key15(499), e.key);
    indexClose(d);
}

namespace counted {
int locks = 0;
int unlocks = 0;
bool failNextUnlock = false;
bool tryLock(int, off_t, off_t) {
    ++locks;
    return true;
}
bool unlock(int, off_t, off_t) {
    ++unlocks;
    return !std::exchange(failNextUnlock, false);
}
}  // namespace counted

TEST_F(SharedIndex, FailedUnlockDoesNotLeaveLaterOperationsUnlocked) {
    IndexDescriptor d{};
    ASSERT_EQ(1, indexCreate(path, d, 0));
    const IndexLockCalls calls{counted::tryLock, counted::unlock};
    setIndexLockCalls(&calls);
    counted::failNextUnlock = true;
    ASSERT_EQ(1, addKey(d, "FIRST", 1));
    ASSERT_EQ(1, addKey(d, "SECOND", 2));
    IndexEntry e{};
    ASSERT_EQ(1, indexFirst(e, d));
    EXPECT_EQ(3, counted::locks);
    EXPECT_EQ(3, counted::unlocks);
    // Each operation wrote its changes before letting go.
    EXPECT_EQ(2u, checkTree(path).keys.size());
    setIndexLockCalls(nullptr);
    indexClose(d);
}

// Two descriptors of one file in one process: one header and one set of cached blocks, so
// neither overwrites what the other wrote, and a walk on one survives changes made by the other.
TEST(IndexTwoDescriptors, ShareOneHeaderAndOneCopyOfEachBlock) {
    ASSERT_FALSE(sharedMode);
    TempDir dir;
    const std::string path = dir.file("TWICE.IDX");
    IndexDescriptor a{}, b{};
    ASSERT_EQ(1, indexCreate(path, a, 0));
    ASSERT_EQ(1, indexOpen(path, b, 0));
    for (int i = 0; i < 1500; ++i) {
        ASSERT_EQ(1, addKey(i % 2 ? a : b, key15(i), i));
        IndexEntry e = entry(key15(i), 0);
        ASSERT_EQ(1, indexFind(e, i % 2 ? b : a)) << i;
    }
    IndexEntry e{};
    ASSERT_EQ(1, indexFirst(e, b));
    for (int i = 0; i < 705; ++i) ASSERT_EQ(1, indexNext(e, b));
    ASSERT_EQ(key15(705), e.key);
    // Through a: empty most of the tree around b's place and fill freed blocks again.
    for (int i = 0; i < 1500; ++i)
        if (i % 10 != 0) {
            ASSERT_EQ(1, deleteKey(a, key15(i), i));
        }
    for (int i = 0; i < 300; ++i) ASSERT_EQ(1, addKey(a, "Z" + key15(i), i));
    ASSERT_EQ(1, indexNext(e, b));
    EXPECT_EQ(key15(710), e.key);
    ASSERT_EQ(1, indexClose(b));
    ASSERT_EQ(1, indexClose(a));
    const auto report = checkTree(path);
    EXPECT_EQ(150u + 300u, report.keys.size());
    // Recreating a file another descriptor has open starts both from the empty tree.
    ASSERT_EQ(1, indexOpen(path, a, 0));
    ASSERT_EQ(1, indexOpen(path, b, 0));
    ASSERT_EQ(1, indexFirst(e, a));
    ASSERT_EQ(1, indexCreate(path, b, 0));
    EXPECT_EQ(-2, indexNext(e, a));
    ASSERT_EQ(1, addKey(b, "NEW", 1));
    EXPECT_EQ((std::vector<Key>{{"NEW", 1}}), walkForward(a));
    indexClose(a);
    indexClose(b);
    EXPECT_EQ(1u, checkTree(path).keys.size());
}

// A copy of a descriptor outlives the opening it was made from: once that file is closed and
// its number given to another file, the copy must not reach the other file.
TEST(IndexTwoDescriptors, StaleCopyDoesNotReachAFileOpenedLater) {
    TempDir dir;
    IndexDescriptor first{};
    ASSERT_EQ(1, indexCreate(dir.file("ONE.IDX"), first, 0));
    const IndexDescriptor copy = first;
    ASSERT_EQ(1, indexClose(first));
    IndexDescriptor second{};
    ASSERT_EQ(1, indexCreate(dir.file("TWO.IDX"), second, 0));
    ASSERT_EQ(copy.file, second.file);  // the number was reused
    IndexDescriptor stale = copy;
    EXPECT_EQ(-1, addKey(stale, "WRONG", 1));
    EXPECT_EQ(1, indexClose(stale));
    IndexEntry e{};
    EXPECT_EQ(-2, indexFirst(e, second));
    EXPECT_EQ(1, addKey(second, "RIGHT", 2));
    ASSERT_EQ(1, indexClose(second));
    EXPECT_EQ((std::vector<Key>{{"RIGHT", 2}}), checkTree(dir.file("TWO.IDX")).keys);
}

}  // namespace

namespace {

// A walk whose last entry another descriptor deleted goes on from that entry's place in both
// directions: nothing skipped, nothing repeated.
TEST(IndexTwoDescriptors, StepsAroundAnEntryTheOtherDescriptorDeleted) {
    struct Case {
        const char* name;
        std::vector<int> deleted;  // by the other descriptor, after the walk returned 700
        int prev;                  // what Prev then returns (-1: the start of the index)
        int next;                  // what Next returns from the same place (-1: the end)
    };
    const std::vector<Case> cases = {
        {"the entry alone", {700}, 699, 701},
        {"the entry and its neighbours", {698, 699, 700, 701, 702}, 697, 703},
        {"everything below it",
         [] {
             std::vector<int> v;
             for (int i = 0; i <= 700; ++i) v.push_back(i);
             return v;
         }(),
         -1, 701},
        {"everything above it",
         [] {
             std::vector<int> v;
             for (int i = 700; i < 1500; ++i) v.push_back(i);
             return v;
         }(),
         699, -1},
    };
    for (const Case& c : cases) {
        for (const bool backward : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.name << (backward ? ", Prev" : ", Next"));
            TempDir dir;
            const std::string path = dir.file("WALK.IDX");
            IndexDescriptor a{}, b{};
            ASSERT_EQ(1, indexCreate(path, a, 0));
            ASSERT_EQ(1, indexOpen(path, b, 0));
            for (int i = 0; i < 1500; ++i) ASSERT_EQ(1, addKey(a, key15(i), i));
            IndexEntry e = entry(key15(700), 0);
            ASSERT_EQ(1, indexFind(e, b));
            for (const int i : c.deleted) ASSERT_EQ(1, deleteKey(a, key15(i), i));
            const int want = backward ? c.prev : c.next;
            const int16_t rc = backward ? indexPrev(e, b) : indexNext(e, b);
            if (want < 0) {
                EXPECT_EQ(-2, rc);
            } else {
                ASSERT_EQ(1, rc);
                EXPECT_EQ(key15(want), e.key);
            }
            indexClose(b);
            indexClose(a);
        }
    }
}

struct ShortWaitEnv : Env {
    void delayMilliseconds(int) override { ::usleep(1000); }
};

[[noreturn]] void exitOnIndexError(int16_t, long) {
    ::_exit(3);
}

// Two workstations find the index missing at once; each creates it and adds its key. Neither
// may end on a read error, and both keys must be there afterwards.
TEST_F(SharedIndex, TwoWorkstationsCreatingAMissingIndexKeepBothKeys) {
    ShortWaitEnv env;
    ScopedEnv scoped(env);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        const std::string racePath = dir.file("RACE" + std::to_string(round) + ".IDX");
        int start[2];
        ASSERT_EQ(0, ::pipe(start));
        pid_t workstations[2];
        for (int w = 0; w < 2; ++w) {
            workstations[w] = ::fork();
            if (workstations[w] == 0) {
                setIndexErrorHandler(exitOnIndexError);
                char c = 0;
                if (::read(start[0], &c, 1) != 1) ::_exit(4);
                IndexDescriptor d{};
                indexOpenOrCreate(racePath, d, 0);
                const int16_t added = addKey(d, w == 0 ? "FIRST" : "SECOND", 1030 * (w + 1));
                indexClose(d);
                ::_exit(added == 1 ? 0 : 2);
            }
        }
        (void)!::write(start[1], "go", 2);
        for (const pid_t pid : workstations) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        }
        ::close(start[0]);
        ::close(start[1]);
        const int found = inChild([&] {
            setIndexErrorHandler(exitOnIndexError);
            IndexDescriptor d{};
            indexOpen(racePath, d, 0);
            IndexEntry first = entry("FIRST"), second = entry("SECOND");
            const bool both = indexFind(first, d) == 1 && indexFind(second, d) == 1;
            indexClose(d);
            return both ? 0 : 1;
        });
        ASSERT_EQ(0, found) << "1: a key was lost, 3: the file could not be read";
    }
}

TEST_F(SharedIndex, CreatingAMissingIndexWritesTheSameBytesAsACreation) {
    IndexDescriptor made{}, created{};
    ASSERT_EQ(1, indexOpenOrCreate(path, made, 0));
    indexClose(made);
    const std::string other = dir.file("OTHER.IDX");
    ASSERT_EQ(1, indexCreate(other, created, 0));
    indexClose(created);
    EXPECT_EQ(readFile(other), readFile(path));
    EXPECT_EQ(2u, std::distance(std::filesystem::directory_iterator(dir.file("")),
                                std::filesystem::directory_iterator()));

    // An existing file is opened as it is, keys and all.
    ASSERT_EQ(1, indexOpenOrCreate(path, made, 0));
    ASSERT_EQ(1, addKey(made, "KEPT", 1030));
    indexClose(made);
    ASSERT_EQ(1, indexOpenOrCreate(path, made, 0));
    IndexEntry e = entry("KEPT");
    EXPECT_EQ(1, indexFind(e, made));
    indexClose(made);
}

}  // namespace
