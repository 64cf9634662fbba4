#include "storage/Journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "storage/Env.h"
#include "storage/FileServices.h"
#include "storage/KeyIndex.h"
#include "storage/RecordFile.h"
#include "storage/UnixFile.h"
#include "tests/storage/RecordFileTestSupport.h"
#include "tests/support/ShortWaits.h"

namespace {

using namespace recordtest;

constexpr uint16_t kTestKind = 100;
constexpr float kStart = 100;
constexpr float kDelta = 5;
constexpr int kEnded = 99;

#pragma pack(push, 1)
struct TestPlan {
    int32_t at = 0;
    int32_t serial = 0;
};
#pragma pack(pop)

// The change every test save makes first: the record at `at` gains kDelta.
bool addDelta(RecordFile<TItem>& items, int32_t at) {
    return items.rewrite(at, [](TItem& r) {
        r.quantity += kDelta;
        return true;
    }) == 1;
}

// The test's save: the record at `at` gains kDelta and a record "N<serial>" is appended.
bool post(const TestPlan& plan) {
    RecordFile<TItem> items(kItemFile);
    if (items.open(FileServices::kReadWrite) <= 0) return false;
    const bool changed = addDelta(items, plan.at);
    items.record() = item(("N" + std::to_string(plan.serial)).c_str());
    const bool appended = items.append(kItemIndexes) > 0;
    return changed && appended;
}

bool finish(std::span<const unsigned char> bytes) {
    journal::PlanReader in(bytes);
    TestPlan plan;
    return in.get(plan) && post(plan);
}

int save(const TestPlan& plan) {
    journal::PlanWriter out;
    out.put(plan);
    const journal::Save journaled(kTestKind, out.bytes);
    return post(plan) ? 1 : -1;
}

class JournalTest : public ::testing::Test {
  protected:
    void SetUp() override {
        sharedMode = true;
        journal::registerKind(kTestKind, finish);
        RecordFile<TItem> items(kItemFile);
        ASSERT_GT(items.open(FileServices::kReadWrite), 0);
        for (const char* code : {"A", "B"}) {
            items.record() = item(code, "", kStart);
            ASSERT_GT(items.append(kItemIndexes), 0);
        }
        a = items.find(kItemIndexes[0], "A");
        b = items.find(kItemIndexes[0], "B");
    }
    void TearDown() override {
        journal::close();
        sharedMode = false;
    }

    // The saves of serials 1 to last that were made: their records, keyed.
    static int appended(int last = 1) {
        RecordFile<TItem> items(kItemFile);
        int count = 0;
        for (int serial = 1; serial <= last; ++serial)
            if (items.find(kItemIndexes[0], "N" + std::to_string(serial)) > 0) ++count;
        return count;
    }
    float quantityOf(int32_t at) {
        RecordFile<TItem> items(kItemFile);
        items.open(FileServices::kRead);
        items.read(at);
        return items.record().quantity;
    }
    // Another workstation's rewrite of B, which settles what it finds first.
    void touchB() {
        RecordFile<TItem> items(kItemFile);
        ASSERT_GT(items.open(FileServices::kReadWrite), 0);
        EXPECT_EQ(1, items.rewrite(b, [](TItem&) { return true; }));
    }

    DataDir dir;
    ScriptedUi ui;
    ScopedRecordFileUi installed{ui};
    int32_t a = 0, b = 0;
};

pid_t inChild(const std::function<int()>& work, long faultPoint = 0) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (faultPoint > 0) ::setenv("KV_FAULT_POINT", std::to_string(faultPoint).c_str(), 1);
        ShortWaits waits;
        ScopedEnv env(waits);
        if (!journal::open(false)) ::_exit(2);
        ::_exit(work() == 1 ? 0 : 1);
    }
    return pid;
}

int exitOf(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST_F(JournalTest, EachWorkstationOwnsASlotOfItsOwnWhileItRuns) {
    ASSERT_TRUE(journal::open(false));
    const int mine = journal::ownSlot();
    int fds[2];
    ASSERT_EQ(0, ::pipe(fds));
    const pid_t child = inChild([&] {
        const int slot = journal::ownSlot();
        return ::write(fds[1], &slot, sizeof slot) == sizeof slot ? 1 : -1;
    });
    int theirs = -1;
    ASSERT_EQ(ssize_t(sizeof theirs), ::read(fds[0], &theirs, sizeof theirs));
    EXPECT_EQ(0, exitOf(child));
    EXPECT_NE(mine, theirs);
    // The ended child's slot is free again, this workstation's is not.
    const pid_t next = inChild([&] { return journal::ownSlot() == theirs ? 1 : -1; });
    EXPECT_EQ(0, exitOf(next));
    ::close(fds[0]);
    ::close(fds[1]);
}

// A save that remembers a value for each of thousands of lines (a receiving of that many
// serialized lines) is finished with the values its first run remembered.
TEST_F(JournalTest, EveryRememberedValueIsAnsweredToTheSettlingRun) {
    constexpr uint16_t kMemoKind = kTestKind + 1;
    constexpr int kValues = 8150;
    std::vector<int32_t> answered;
    journal::registerKind(kMemoKind, [&](std::span<const unsigned char>) {
        for (int i = 0; i < kValues; ++i) answered.push_back(journal::remember(int32_t(-1)));
        return true;
    });
    const pid_t child = ::fork();
    if (child == 0) {
        if (!journal::open(false)) ::_exit(2);
        const journal::Save save(kMemoKind, {1});
        for (int i = 0; i < kValues; ++i) journal::remember(int32_t(1000 + i));
        ::_exit(0);  // ends with the save under way
    }
    ASSERT_EQ(0, exitOf(child));
    ASSERT_TRUE(journal::open(false));
    EXPECT_EQ(1, journal::recoverOrphans());
    ASSERT_EQ(std::size_t(kValues), answered.size());
    for (int i = 0; i < kValues; ++i) ASSERT_EQ(1000 + i, answered[std::size_t(i)]) << i;
}

// Keys added in no order by a workstation ended at each point of the fault seam, splits of
// leaves and of the root among them: whether the next workstation meets the index at its
// opening or at its next lock, the index holds the keys added before the end (the one under
// way or not) and no other, each once.
TEST_F(JournalTest, AnIndexOperationEndedAnywhereIsWrittenWhole) {
    constexpr int kKeys = 160;
    std::vector<int> order(kKeys);
    for (int i = 0; i < kKeys; ++i) order[std::size_t(i)] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    const auto keyOf = [](int i) {
        char key[32];
        std::snprintf(key, sizeof key, "K%05d-%s", i, std::string(20, 'x').c_str());
        return std::string(key);
    };
    int ended = 0;
    for (long round = 2;; ++round) {
        const long point = round / 2;
        const bool atLock = round % 2 == 1;
        SCOPED_TRACE("ended at point " + std::to_string(point) + (atLock ? ", met at a lock" : ""));
        std::filesystem::remove(dataPath("REDO.IDX"));
        if (atLock) {
            ASSERT_TRUE(journal::open(false));
        }
        const pid_t child = inChild(
            [&] {
                KeyIndex keys("REDO.IDX", 1);
                for (const int i : order)
                    if (keys.add(keyOf(i), 100 + i) != KeyIndex::kFound) return -1;
                return 1;
            },
            point);
        const int status = exitOf(child);
        if (!atLock) {
            ASSERT_TRUE(journal::open(false));
        }
        std::vector<int> found;
        {
            KeyIndex keys("REDO.IDX", 1);
            KeyEntry e;
            for (int16_t rc = keys.first(e); rc == KeyIndex::kFound; rc = keys.next(e)) {
                ASSERT_EQ(keyOf(e.offset - 100), e.key);
                found.push_back(e.offset - 100);
            }
        }
        journal::close();
        std::vector<int> added(order.begin(), order.begin() + std::ptrdiff_t(found.size()));
        std::sort(added.begin(), added.end());
        ASSERT_EQ(added, found);
        if (status == 0) {
            EXPECT_EQ(std::size_t(kKeys), found.size());
            break;
        }
        ASSERT_EQ(99, status);
        ++ended;
    }
    // Each point lies inside an operation of several blocks (a split).
    EXPECT_GT(ended, 8);
}

// A workstation ended at each point of its save in turn; the next lock another takes in the
// file finishes the save, each posting once.
TEST_F(JournalTest, ASaveEndedAnywhereIsFinishedOnceByTheNextLock) {
    ASSERT_TRUE(journal::open(false));
    long point = 1;
    for (int serial = 1;; ++point, ++serial) {
        SCOPED_TRACE("ended at point " + std::to_string(point));
        const pid_t child = inChild([&] { return save({a, serial}); }, point);
        const int status = exitOf(child);
        ASSERT_TRUE(status == 0 || status == kEnded) << status;
        touchB();
        const int made = appended(serial);
        EXPECT_EQ(kStart + kDelta * float(made), quantityOf(a)) << made << " saves";
        if (status == 0 || HasFailure()) break;
    }
    EXPECT_GT(point, 8);
}

// A save whose lines go as one run longer than a claim holds, ended at each point: the next
// lock finishes it, every line once with its key, or it never began.
TEST_F(JournalTest, ARunOfLinesEndedAnywhereIsFinishedOnce) {
    constexpr uint16_t kRunKind = 103;
    constexpr int kLines = 70;  // two claims' worth
    const auto lines = [](int32_t serial) {
        std::vector<TItem> records;
        for (int i = 0; i < kLines; ++i)
            records.push_back(
                item(("R" + std::to_string(serial) + "-" + std::to_string(i)).c_str()));
        return records;
    };
    const auto postRun = [&](const TestPlan& plan) {
        RecordFile<TItem> items(kItemFile);
        if (items.open(FileServices::kReadWrite) <= 0) return false;
        const bool changed = addDelta(items, plan.at);
        std::vector<int32_t> offsets(kLines);
        return changed && items.appendRun(kItemIndexes, lines(plan.serial), offsets) == 1;
    };
    journal::registerKind(kRunKind, [&](std::span<const unsigned char> bytes) {
        TestPlan plan;
        return journal::PlanReader(bytes).get(plan) && postRun(plan);
    });
    ASSERT_TRUE(journal::open(false));
    long point = 1;
    int made = 0;
    for (int32_t serial = 1;; ++point, ++serial) {
        SCOPED_TRACE("ended at point " + std::to_string(point));
        const pid_t child = inChild(
            [&] {
                journal::PlanWriter out;
                out.put(TestPlan{a, serial});
                const journal::Save journaled(kRunKind, out.bytes);
                return postRun({a, serial}) ? 1 : -1;
            },
            point);
        const int status = exitOf(child);
        ASSERT_TRUE(status == 0 || status == kEnded) << status;
        touchB();
        std::map<std::string, int> onFile;
        for (const TItem& r : readAll(dir.file("ITEMS.DAT")))
            ++onFile[std::string(r.code, strnlen(r.code, sizeof r.code))];
        RecordFile<TItem> items(kItemFile);
        int found = 0;
        for (const TItem& line : lines(serial)) {
            const std::string code(fieldText(line.code));
            if (onFile.count(code) == 0) continue;
            EXPECT_EQ(1, onFile[code]) << code;
            EXPECT_GT(items.find(kItemIndexes[0], code), 0) << code;
            ++found;
        }
        EXPECT_TRUE(found == 0 || found == kLines) << found;
        if (found == kLines) ++made;
        EXPECT_EQ(kStart + kDelta * float(made), quantityOf(a));
        if (status == 0 || HasFailure()) break;
    }
    EXPECT_GT(point, 8);
}

// A save under way on a running workstation is that workstation's: another's lock leaves it.
TEST_F(JournalTest, ARunningWorkstationsSaveIsLeftToIt) {
    ASSERT_TRUE(journal::open(false));
    int reached[2], go[2];
    ASSERT_EQ(0, ::pipe(reached));
    ASSERT_EQ(0, ::pipe(go));
    const pid_t child = inChild([&] {
        journal::PlanWriter out;
        out.put(TestPlan{a, 1});
        const journal::Save journaled(kTestKind, out.bytes);
        RecordFile<TItem> items(kItemFile);
        if (items.open(FileServices::kReadWrite) <= 0) return -1;
        addDelta(items, a);
        char byte = 1;
        if (::write(reached[1], &byte, 1) != 1 || ::read(go[0], &byte, 1) != 1) return -1;
        items.record() = item("N1");
        return items.append(kItemIndexes) > 0 ? 1 : -1;
    });
    char byte = 0;
    ASSERT_EQ(1, ::read(reached[0], &byte, 1));
    touchB();
    EXPECT_EQ(kStart + kDelta, quantityOf(a));
    EXPECT_EQ(0, appended());
    ASSERT_EQ(1, ::write(go[1], &byte, 1));
    EXPECT_EQ(0, exitOf(child));
    touchB();
    EXPECT_EQ(kStart + kDelta, quantityOf(a));
    EXPECT_EQ(1, appended());
    for (int fd : {reached[0], reached[1], go[0], go[1]}) ::close(fd);
}

// A save whose steps are not listed: A set to 1, 2, ... up to the plan's last value, more writes
// than a slot can list. Its handler sets A to the last value, whatever it holds.
constexpr uint16_t kUnlistedKind = 101;
constexpr int kManyWrites = 12000;

int saveUnlisted() {
    journal::PlanWriter out;
    out.put(TestPlan{0, kManyWrites});
    const journal::Save journaled(kUnlistedKind, out.bytes, journal::Steps::unlisted);
    RecordFile<TItem> items(kItemFile);
    if (items.open(FileServices::kReadWrite) <= 0) return -1;
    const int32_t at = items.find(kItemIndexes[0], "A");
    for (int value = 1; value <= kManyWrites; ++value) {
        const bool written = items.rewrite(at, [value](TItem& r) {
            r.quantity = float(value);
            return true;
        }) == 1;
        if (!written) return -1;
    }
    return 1;
}

TEST_F(JournalTest, ASaveWithoutAStepListWritesPastItAndIsFinishedFromItsRecords) {
    journal::registerKind(kUnlistedKind, [](std::span<const unsigned char> bytes) {
        TestPlan plan;
        if (!journal::PlanReader(bytes).get(plan)) return true;
        RecordFile<TItem> items(kItemFile);
        if (items.open(FileServices::kReadWrite) <= 0) return false;
        return items.rewrite(items.find(kItemIndexes[0], "A"), [&](TItem& r) {
            r.quantity = float(plan.serial);
            return true;
        }) == 1;
    });
    ASSERT_TRUE(journal::open(false));
    EXPECT_EQ(0, exitOf(inChild(saveUnlisted)));
    EXPECT_EQ(float(kManyWrites), quantityOf(a));
    // Ended once its 11000th write is claimed (2 points of the plan, 3 of each write): the next
    // lock settles the claim and has the rest done.
    EXPECT_EQ(kEnded, exitOf(inChild(saveUnlisted, 2 + 3 * 10999 + 1)));
    EXPECT_EQ(10999.0F, quantityOf(a));
    touchB();
    EXPECT_EQ(float(kManyWrites), quantityOf(a));
}

// A lock of several records to be appended (serial units received together) settles first what
// an ended workstation left, and starts at the next whole record whatever their number.
TEST_F(JournalTest, ALockOfSeveralRecordsSettlesFirstAndStartsAtTheNextRecord) {
    ASSERT_TRUE(journal::open(false));
    // Ended once its rewrite of A is claimed.
    ASSERT_EQ(kEnded, exitOf(inChild([&] { return save({a, 1}); }, 3)));
    EXPECT_EQ(kStart, quantityOf(a));
    RecordFile<TItem> items(kItemFile);
    ASSERT_GT(items.open(FileServices::kReadWrite), 0);
    const RecordLock run = items.lock(0, 3);
    ASSERT_TRUE(run);
    EXPECT_EQ(kStart + kDelta, quantityOf(a));
    EXPECT_EQ(1, appended());
    // Header, A, B and the save's record: 4 records, not a multiple of 3.
    EXPECT_EQ(items.offsetOf(4), run.offset());
}

// A workstation that may not write the journal cannot finish a save another left: it uses no
// record while one stands, rather than read a half-posted one as whole; once a workstation that
// can write has finished it, the record is there for it.
TEST_F(JournalTest, AWorkstationThatCannotWriteTheJournalUsesNoRecordWhileASaveIsLeft) {
    ASSERT_EQ(kEnded, exitOf(inChild([&] { return save({a, 1}); }, 3)));
    const std::string journalPath = dir.path() + "/" + journal::kFileName;
    ASSERT_EQ(0, ::chmod(journalPath.c_str(), 0444));
    ASSERT_EQ(0, ::chmod(dir.path().c_str(), 0755));
    // 0: the journal watched read only and A read under its lock as the quantity given.
    const auto reader = [&](float quantity) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ShortWaits waits;
            ScopedEnv env(waits);
            // Root writes whatever the modes say: the reader runs as nobody.
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
            if (journal::open(false)) ::_exit(4);
            RecordFile<TItem> items(kItemFile);
            if (items.open(FileServices::kRead) <= 0) ::_exit(5);
            const RecordLock locked = items.lock(a);
            if (!locked) ::_exit(6);
            ::_exit(items.read(a) == 1 && items.record().quantity == quantity ? 0 : 7);
        }
        return exitOf(pid);
    };
    EXPECT_EQ(6, reader(kStart + kDelta));
    ASSERT_EQ(0, ::chmod(journalPath.c_str(), 0644));
    ASSERT_TRUE(journal::open(false));
    touchB();
    journal::close();
    ASSERT_EQ(0, ::chmod(journalPath.c_str(), 0444));
    EXPECT_EQ(0, reader(kStart + kDelta));
    ::chmod(journalPath.c_str(), 0644);
}

// A plan far larger than a document's header and a few lines (an invoice of thousands of lines
// and serial units) is journaled like any other, read back whole by the next workstation.
// Plans of megabytes, in the slot's room and past it (a file of its own beside the journal).
TEST_F(JournalTest, APlanOfMegabytesIsJournaledAndFinished) {
    constexpr uint16_t kLargeKind = 102;
    std::size_t planSize = 0;
    journal::registerKind(kLargeKind, [&planSize](std::span<const unsigned char> bytes) {
        TestPlan plan;
        if (bytes.size() != planSize || !journal::PlanReader(bytes).get(plan)) return true;
        if (std::any_of(bytes.begin() + sizeof plan, bytes.end(),
                        [](unsigned char c) { return c != 0x5A; }))
            return true;
        return post(plan);
    });
    ASSERT_TRUE(journal::open(false));
    int32_t serial = 0;
    for (const std::size_t size : {std::size_t(3) << 20, journal::kPlanCapacity + (1u << 20)}) {
        SCOPED_TRACE("a plan of " + std::to_string(size) + " bytes");
        planSize = size;
        ++serial;
        // Ended once its rewrite of A is claimed.
        ASSERT_EQ(kEnded, exitOf(inChild(
                              [&] {
                                  journal::PlanWriter out;
                                  out.put(TestPlan{a, serial});
                                  out.bytes.resize(size, 0x5A);
                                  const journal::Save journaled(kLargeKind, out.bytes);
                                  return post({a, serial}) ? 1 : -1;
                              },
                              3)));
        touchB();
        EXPECT_EQ(kStart + float(serial) * kDelta, quantityOf(a));
        EXPECT_EQ(serial, appended(serial));
    }
    // The finished save's file is gone.
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dataPath("")))
        if (entry.path().filename().string().rfind("KORVANE.J", 0) == 0) ++files;
    EXPECT_EQ(1u, files);
}

// A journal that is not one is named, and none of it is acted on.
TEST_F(JournalTest, ADamagedJournalIsNamedAndStartedAnew) {
    std::mt19937 random(49);
    std::vector<unsigned char> noise(journal::kHeaderSize);
    for (unsigned char& c : noise) c = static_cast<unsigned char>(random());
    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"empty", {}},
        {"cut inside its header", std::vector<unsigned char>(100, 0)},
        {"zero-filled", std::vector<unsigned char>(journal::kHeaderSize + journal::kSlotSize, 0)},
        {"random bytes", noise},
    };
    const std::string path = dir.path() + "/" + journal::kFileName;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.damageReports.clear();
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(c.bytes.data()),
                      std::streamsize(c.bytes.size()));
        }
        ASSERT_TRUE(journal::open(false));
        ASSERT_EQ(1u, ui.damageReports.size());
        EXPECT_NE(std::string::npos, ui.damageReports[0].find("KORVANE.JNL"));
        EXPECT_EQ(1, journal::recoverOrphans());
        EXPECT_EQ(kStart, quantityOf(a));
        journal::close();
        // Made anew: the next start finds nothing wrong.
        ui.damageReports.clear();
        ASSERT_TRUE(journal::open(false));
        EXPECT_TRUE(ui.damageReports.empty());
        journal::close();
    }
}

// A slot whose plan does not read back as written (torn by a power cut) is named and given up.
TEST_F(JournalTest, ATornPlanIsNamedAndGivenUp) {
    const pid_t child = inChild([&] { return save({a, 1}); }, 2);
    ASSERT_EQ(kEnded, exitOf(child));
    const std::string path = dir.path() + "/" + journal::kFileName;
    {
        // The first byte of the plan of slot 0, where the child's save stands.
        UnixFile file(path, O_RDWR);
        const unsigned char flipped = 0xFF;
        ASSERT_TRUE(file.writeAll(&flipped, 1, journal::kHeaderSize + 8768));
    }
    ASSERT_TRUE(journal::open(false));
    EXPECT_EQ(1, journal::recoverOrphans());
    ASSERT_EQ(1u, ui.damageReports.size());
    EXPECT_NE(std::string::npos, ui.damageReports[0].find("slot 0"));
    EXPECT_EQ(kStart, quantityOf(a));
    EXPECT_EQ(0, appended());
}

}  // namespace
