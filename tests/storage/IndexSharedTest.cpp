// Several handles on one index: other workstations (child processes) under the shared-mode
// locks, and two descriptors of one file inside this process.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "storage/Env.h"
#include "storage/FileServices.h"
#include "storage/IndexEngine.h"
#include "storage/RegionLock.h"
#include "tests/storage/index_fixtures/IndexTestSupport.h"
#include "tests/support/ProgramWaits.h"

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
    int polls = 0;
    void delayMilliseconds(int ms) override {
        ++delays;
        waited += ms;
    }
    // Three polls after each refusal, without pausing.
    bool pauseLockPoll(int poll) override {
        ++polls;
        return poll < 3;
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

// Another workstation (a child process) holding a lock on [0, length) of the file until the
// object ends.
class LockHolder {
  public:
    LockHolder(const std::string& path, off_t length, regionlock::Kind kind) {
        if (::pipe(ready_) != 0 || ::pipe(release_) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            const int fd = ::open(path.c_str(), O_RDWR);
            char c = fd >= 0 && regionlock::tryLock(fd, 0, length, kind) ? 'y' : 'n';
            (void)!::write(ready_[1], &c, 1);
            (void)!::read(release_[0], &c, 1);
            ::_exit(0);
        }
        char c = 0;
        held_ = ::read(ready_[0], &c, 1) == 1 && c == 'y';
    }
    ~LockHolder() {
        (void)!::write(release_[1], "x", 1);
        int status = 0;
        if (pid_ > 0) ::waitpid(pid_, &status, 0);
        for (int fd : {ready_[0], ready_[1], release_[0], release_[1]})
            if (fd >= 0) ::close(fd);
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    bool held() const { return held_; }

  private:
    int ready_[2] = {-1, -1};
    int release_[2] = {-1, -1};
    pid_t pid_ = -1;
    bool held_ = false;
};

// A workstation in the middle of a change holds the file: every operation gives up after 20
// attempts 500 ms apart, each polled a while before its wait. One in the middle of a read
// shares it with those that read; only a change waits for it.
TEST_F(SharedIndex, GivesUpAfterTwentyAttemptsWhileAnotherWorkstationHoldsTheFile) {
    struct Case {
        const char* name;
        regionlock::Kind held;
        int16_t find;    // what indexFind answers meanwhile
        int findDelays;  // the delays it took
    };
    const Case cases[] = {
        {"changing", regionlock::Kind::Exclusive, -1, 20},
        {"reading", regionlock::Kind::Shared, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IndexDescriptor d{};
        ASSERT_EQ(1, indexCreate(path, d, 0));
        ASSERT_EQ(1, addKey(d, "HELD", 1030));
        {
            LockHolder other(path, 1030, c.held);
            ASSERT_TRUE(other.held());
            CountingEnv env;
            ScopedEnv scoped(env);
            IndexEntry e = entry("HELD", 0);
            EXPECT_EQ(c.find, indexFind(e, d));
            EXPECT_EQ(c.find == 1 ? 1030 : 0, e.recordOffset);
            EXPECT_EQ(c.findDelays, env.delays);
            EXPECT_EQ(-1, addKey(d, "OTHER", 1));
            EXPECT_EQ(c.findDelays + 20, env.delays);
            EXPECT_EQ(env.delays * 500, env.waited);
            EXPECT_EQ(env.delays * 4, env.polls);
        }
        IndexEntry e = entry("HELD", 0);
        EXPECT_EQ(1, indexFind(e, d));
        EXPECT_EQ(1030, e.recordOffset);
        EXPECT_EQ(0, deleteKey(d, "OTHER", 1));
        indexClose(d);
    }
}

// An opening reads the header without the lock. Another workstation writing the header at that
// moment (here: holding the lock with a header half written, and finishing it at the first wait)
// is waited for under the lock instead of taken for damage; a file still malformed once the
// lock is had is.
TEST_F(SharedIndex, AnOpeningThatMeetsAHeaderBeingWrittenWaitsForItsWriter) {
    IndexDescriptor d{};
    ASSERT_EQ(1, indexCreate(path, d, 0));
    for (int i = 0; i < 30; ++i) ASSERT_EQ(1, addKey(d, key15(i), 1030 + i));
    ASSERT_EQ(1, indexClose(d));
    const std::vector<unsigned char> good = readFile(path);
    std::vector<unsigned char> torn(good.begin(), good.begin() + 1030);
    put16(torn, 4, 2000);  // the root's entry count of a header being written

    class Writer : public Env {
      public:
        Writer(const std::string& path, const std::vector<unsigned char>& header, bool finishes)
            : fd_(::open(path.c_str(), O_RDWR)), header_(header), finishes_(finishes) {}
        ~Writer() override { ::close(fd_); }
        bool begin(const std::vector<unsigned char>& half) {
            return regionlock::tryLock(fd_, 0, 1030, regionlock::Kind::Exclusive) &&
                   ::pwrite(fd_, half.data(), half.size(), 0) == ssize_t(half.size());
        }
        void delayMilliseconds(int) override {
            ++delays;
            if (!finishes_ || done_) return;
            done_ = ::pwrite(fd_, header_.data(), 1030, 0) == 1030;
            regionlock::unlock(fd_, 0, 1030);
        }
        int delays = 0;

      private:
        int fd_;
        std::vector<unsigned char> header_;
        bool finishes_;
        bool done_ = false;
    };
    struct Case {
        const char* what;
        bool finishes;
        bool opens;
    };
    for (const Case& c : {Case{"the writer finishes", true, true},
                          Case{"the header stays malformed", false, false}}) {
        SCOPED_TRACE(c.what);
        writeFile(path, good);
        Writer writer(path, std::vector<unsigned char>(good.begin(), good.begin() + 1030),
                      c.finishes);
        ASSERT_TRUE(writer.begin(torn));
        ScopedEnv scoped(writer);
        ThrowOnIndexError guard;
        bool failed = false;
        try {
            indexOpen(path, d, 0);
        } catch (const IndexFailure& failure) {
            failed = true;
            EXPECT_EQ(1, failure.code);
            EXPECT_EQ(0, failure.position);
        }
        EXPECT_EQ(c.opens, !failed);
        EXPECT_EQ(c.finishes ? 1 : 20, writer.delays);
        if (failed) {
            indexAbandon(d);
            continue;
        }
        IndexEntry e = entry(key15(17), 0);
        EXPECT_EQ(1, indexFind(e, d));
        EXPECT_EQ(1047, e.recordOffset);
        indexClose(d);
    }
}

// The closed index's handle is kept for its next opening; a lock held at the close is not.
TEST_F(SharedIndex, ClosingAnIndexLetsGoOfItsLock) {
    IndexDescriptor d{};
    ASSERT_EQ(1, indexCreate(path, d, 0));
    ASSERT_EQ(1, indexHold(d));
    {
        LockHolder other(path, 1030, regionlock::Kind::Exclusive);
        EXPECT_FALSE(other.held());
    }
    ASSERT_EQ(1, indexClose(d));
    LockHolder other(path, 1030, regionlock::Kind::Exclusive);
    EXPECT_TRUE(other.held());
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

// This workstation keeps the index open and has read its upper levels again and again; another
// rebuilds most of the tree under it (merges, freed blocks taken for other keys, a new root).
// Every look-up and walk afterwards answers from the tree as the other left it.
TEST_F(SharedIndex, LooksUpInTheTreeAsAnotherWorkstationRebuiltIt) {
    // Keys of several lengths, so that entries do not start at the same places in every block.
    auto keyOf = [](char prefix, int i) {
        return std::string(1, prefix) + key15(i).substr(1) + std::string(i % 11, 'x');
    };
    const int n = 3000;
    IndexDescriptor d{};
    ASSERT_EQ(1, indexCreate(path, d, 0));
    for (int i = 0; i < n; ++i) ASSERT_EQ(1, addKey(d, keyOf('M', i), i));
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < n; i += 3) {
            IndexEntry e = entry(keyOf('M', i));
            ASSERT_EQ(1, indexFind(e, d));
        }
    ASSERT_EQ(0, inChild([&] {
                  IndexDescriptor other{};
                  indexOpen(path, other, 0);
                  for (int i = 0; i < n; ++i)
                      if (i % 7 != 0 && deleteKey(other, keyOf('M', i), i) != 1) return 1;
                  for (int i = 0; i < n; ++i)
                      if (addKey(other, keyOf(i % 2 ? 'A' : 'Z', i), 5000 + i) != 1) return 2;
                  indexClose(other);
                  return 0;
              }));
    for (int i = 0; i < n; ++i) {
        IndexEntry e = entry(keyOf('M', i));
        ASSERT_EQ(i % 7 == 0 ? 1 : 0, indexFind(e, d)) << i;
        e = entry(keyOf(i % 2 ? 'A' : 'Z', i));
        ASSERT_EQ(1, indexFind(e, d)) << i;
        EXPECT_EQ(5000 + i, e.recordOffset);
    }
    EXPECT_EQ(static_cast<size_t>(n + (n + 6) / 7), walkForward(d).size());
    indexClose(d);
}

// New blocks go at the end of the file as it is now, not as this workstation last saw it: here
// its own keys lie in blocks it knew already, while another workstation appended blocks since.
TEST_F(SharedIndex, NewBlocksGoAfterWhatAnotherWorkstationAppended) {
    auto keyOf = [](char prefix, int i) { return std::string(1, prefix) + key15(i).substr(1); };
    IndexDescriptor d{};
    ASSERT_EQ(1, indexCreate(path, d, 0));
    for (int i = 0; i < 300; ++i) ASSERT_EQ(1, addKey(d, keyOf('A', i), i));
    ASSERT_EQ(0, inChild([&] {
                  IndexDescriptor other{};
                  indexOpen(path, other, 0);
                  for (int i = 0; i < 300; ++i)
                      if (addKey(other, keyOf('Z', i), 1000 + i) != 1) return 1;
                  indexClose(other);
                  return 0;
              }));
    // Between its first keys, far from the blocks the other workstation made.
    for (int i = 0; i < 200; ++i) ASSERT_EQ(1, addKey(d, keyOf('A', i) + "M", 2000 + i));
    indexClose(d);
    sharedMode = false;
    const auto keys = checkTree(path).keys;
    ASSERT_EQ(800u, keys.size());
    EXPECT_EQ((Key{keyOf('Z', 299), 1299}), keys.back());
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
bool tryLock(int, off_t, off_t, bool) {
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

[[noreturn]] void exitOnIndexError(int16_t, long) {
    ::_exit(3);
}

// Two workstations find the index missing at once; each creates it and adds its key. Neither
// may end on a read error, and both keys must be there afterwards. Each waits for the other's
// lock as long as the program would: a machine under load may keep the holder from the
// processor for far longer than a short wait.
TEST_F(SharedIndex, TwoWorkstationsCreatingAMissingIndexKeepBothKeys) {
    ProgramWaits env;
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

namespace {

// Two workstations keep records and their keys (a record is written before its key is added
// and marked deleted after its key is gone), while two others walk the whole index again and
// again, one forwards and one backwards. Every walk must return the keys nobody touches, each
// once and in order, however the writers split, merge and reuse the blocks under it; at the
// end the index must hold exactly the live records.
struct WalkRecord {
    char key[24];
    int32_t live;
    int32_t pad;
};
static_assert(sizeof(WalkRecord) == 32);

std::string stableKey(int i) {
    char key[24];
    std::snprintf(key, sizeof key, "K%05d", i);
    return key;
}

constexpr int kStableKeys = 3000;
constexpr int kWriterRounds = 120;
constexpr int kWalks = 6;

// Bursts of adds next to the stable keys, then deletes of most of them: blocks split, merge,
// go to the free list and come back, right where the walkers are.
int writer(const std::string& path, const std::string& dataPath, int w) {
    const int fd = ::open(dataPath.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return 10;
    IndexDescriptor d{};
    indexOpen(path, d, 0);
    std::mt19937 rng(static_cast<unsigned>(w) + 7);
    std::vector<int32_t> live;
    int32_t records = 1;
    for (int round = 0; round < kWriterRounds; ++round) {
        const int at = static_cast<int>(rng() % kStableKeys);
        for (int i = 0; i < 40; ++i) {
            WalkRecord r{};
            std::snprintf(r.key, sizeof r.key, "K%05d-%d-%05d", (at + i) % kStableKeys, w, records);
            r.live = 1;
            const int32_t offset = records++ * static_cast<int32_t>(sizeof r);
            if (::pwrite(fd, &r, sizeof r, offset) != sizeof r) return 11;
            IndexEntry e = entry(r.key, offset);
            if (indexAdd(e, d) != 1) return 12;
            live.push_back(offset);
        }
        while (live.size() > 30) {
            const size_t i = rng() % live.size();
            WalkRecord r{};
            if (::pread(fd, &r, sizeof r, live[i]) != sizeof r) return 13;
            IndexEntry e = entry(r.key, live[i]);
            if (indexDelete(e, d) != 1) return 14;
            r.live = 0;
            if (::pwrite(fd, &r, sizeof r, live[i]) != sizeof r) return 15;
            live[i] = live.back();
            live.pop_back();
        }
    }
    indexClose(d);
    ::close(fd);
    return 0;
}

int walker(const std::string& path, bool forward) {
    IndexDescriptor d{};
    indexOpen(path, d, 0);
    for (int walk = 0; walk < kWalks; ++walk) {
        IndexEntry e{};
        std::string previous;
        int stable = 0;
        for (int16_t r = forward ? indexFirst(e, d) : indexLast(e, d); r != -2;
             r = forward ? indexNext(e, d) : indexPrev(e, d)) {
            if (r != 1) return 20;
            const std::string key = e.key;
            if (!previous.empty() && (forward ? key <= previous : key >= previous)) return 21;
            if (key.size() == 6) {
                const int i = forward ? stable : kStableKeys - 1 - stable;
                if (key != stableKey(i) || e.recordOffset != 1030 + i) return 22;
                ++stable;
            }
            previous = key;
        }
        if (stable != kStableKeys) return 23;
    }
    indexClose(d);
    return 0;
}

TEST_F(SharedIndex, TwoWritersAndTwoWalkersLeaveTheIndexMatchingTheRecords) {
    IndexDescriptor d{};
    ASSERT_EQ(1, indexCreate(path, d, 0));
    for (int i = 0; i < kStableKeys; ++i) ASSERT_EQ(1, addKey(d, stableKey(i), 1030 + i));
    indexClose(d);

    const std::string data[2] = {dir.file("W0.DAT"), dir.file("W1.DAT")};
    std::vector<pid_t> workstations;
    for (int w = 0; w < 4; ++w) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            setIndexErrorHandler(exitOnIndexError);
            ::_exit(w < 2 ? writer(path, data[w], w) : walker(path, w == 2));
        }
        workstations.push_back(pid);
    }
    for (int w = 0; w < 4; ++w) {
        int status = 0;
        ::waitpid(workstations[w], &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "workstation " << w << " status " << status;
    }

    // The index against the records: the stable keys, and each live record once under its key.
    std::set<std::pair<std::string, int32_t>> expected;
    for (int i = 0; i < kStableKeys; ++i) expected.insert({stableKey(i), 1030 + i});
    for (int w = 0; w < 2; ++w) {
        const std::vector<unsigned char> bytes = readFile(data[w]);
        for (size_t at = sizeof(WalkRecord); at + sizeof(WalkRecord) <= bytes.size();
             at += sizeof(WalkRecord)) {
            WalkRecord r;
            std::memcpy(&r, bytes.data() + at, sizeof r);
            if (r.live) expected.insert({r.key, static_cast<int32_t>(at)});
        }
    }
    sharedMode = false;
    std::set<std::pair<std::string, int32_t>> indexed;
    for (const Key& k : checkTree(path).keys) {
        // Writer keys carry their writer's number; both files' offsets start alike.
        EXPECT_TRUE(indexed.insert({k.key, k.record}).second) << k.key << " twice";
    }
    EXPECT_EQ(expected, indexed);
    EXPECT_EQ(kStableKeys + 2 * 30, static_cast<int>(indexed.size()));
}

}  // namespace

namespace {

// Shared mode reads the header and the file's length only when it needs them, and walks read
// only their leaf: the file it leaves is the very file that the same work leaves without
// sharing.
TEST(IndexSharedBytes, SharedModeWritesTheSameBytesAsSingleWorkstationMode) {
    TempDir dir;
    const bool previousMode = sharedMode;
    std::vector<unsigned char> files[2];
    for (const bool shared : {false, true}) {
        sharedMode = shared;
        const std::string path = dir.file(shared ? "SHARED.IDX" : "SINGLE.IDX");
        IndexDescriptor d{};
        ASSERT_EQ(1, indexCreate(path, d, 1));
        std::mt19937 rng(5);
        std::vector<std::pair<std::string, int32_t>> live;
        for (int op = 0; op < 4000; ++op) {
            if (live.empty() || rng() % 3 != 0) {
                const std::string key = key15(static_cast<int>(rng() % 1500));
                ASSERT_EQ(1, addKey(d, key, op));
                live.emplace_back(key, op);
            } else {
                const size_t i = rng() % live.size();
                ASSERT_EQ(1, deleteKey(d, live[i].first, live[i].second));
                live[i] = live.back();
                live.pop_back();
            }
            if (op % 500 == 0) walkForward(d);
        }
        ASSERT_EQ(1, indexClose(d));
        files[shared] = readFile(path);
    }
    sharedMode = previousMode;
    EXPECT_GT(files[0].size(), 10u * 1024);
    EXPECT_TRUE(files[0] == files[1]) << "sizes " << files[0].size() << " and " << files[1].size();
}

}  // namespace
