// Records reached through keys, appends with their keys, owner headers and refused saves, and
// the same under crashes and races of other workstations (child processes).

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "storage/Env.h"
#include "storage/FileServices.h"
#include "storage/RecordFile.h"
#include "storage/RegionLock.h"
#include "storage/UnixFile.h"
#include "tests/storage/RecordFileTestSupport.h"
#include "tests/support/ProgramWaits.h"

using namespace recordtest;
namespace fs = std::filesystem;

namespace {

const auto& kIndexes = kItemIndexes;
const IndexSpec<TItem>& kCodes = kIndexes[0];
const IndexSpec<TItem>& kOpen = kIndexes[1];

struct QuickEnv : Env {
    void delayMilliseconds(int) override {}
    std::time_t now() override { return 1733054400; }  // 2024-12-01 12:00 UTC
};

class SharedMode {
  public:
    explicit SharedMode(bool on) : previous_(sharedMode) { sharedMode = on; }
    ~SharedMode() { sharedMode = previous_; }

  private:
    bool previous_;
};

class RecordKeysTest : public testing::Test {
  protected:
    DataDir dir;
    ScriptedUi ui;
    ScopedRecordFileUi uiGuard{ui};
    QuickEnv env;
    ScopedEnv envGuard{env};
    SharedMode shared{true};
    RecordFile<TItem> file{kItemFile};
    std::string path = dir.file("ITEMS.DAT");

    // Appends each record as an owner does, through the file open for writing.
    void add(std::vector<TItem> records) {
        ASSERT_GT(file.open(FileServices::kReadWrite), 0);
        for (const TItem& record : records) {
            file.record() = record;
            ASSERT_GT(file.append(kIndexes), 0) << record.code;
        }
        file.close();
    }

    std::vector<KeyEntry> entries(const IndexSpec<TItem>& spec) {
        KeyIndex keys(spec);
        std::vector<KeyEntry> all;
        KeyEntry at;
        for (int16_t rc = keys.first(at); rc == KeyIndex::kFound; rc = keys.next(at))
            all.push_back(at);
        return all;
    }

    void appendBytes(const std::string& bytes) {
        FILE* f = std::fopen(path.c_str(), "ab");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
};

// Runs body in another process (another workstation) and answers how it ended.
int inChild(const std::function<void()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

// Lets the file grow to no more than its current length: the next write beyond it fails, and
// with the signal's default action the process dies there, as a workstation switched off.
void limitFileSize(const std::string& path, bool dieThere) {
    if (!dieThere) ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = fs::file_size(path);
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

}  // namespace

TEST_F(RecordKeysTest, FindUsesOnlyALiveRecordThatBuildsTheKey) {
    add({item("A1", "G1", 0, 0, 1), item("B2", "G1", 0, 0, 1), item("C3")});
    KeyIndex codes(kCodes);
    KeyIndex open(kOpen);
    ASSERT_EQ(KeyIndex::kFound, codes.add("PAST", 9 * 68));   // a record never written
    ASSERT_EQ(KeyIndex::kFound, codes.add("ATEND", 4 * 68));  // the next one to be written
    ASSERT_EQ(KeyIndex::kFound, codes.add("OTHER", 2 * 68));  // record 2 holds B2
    ASSERT_EQ(KeyIndex::kFound, codes.add("HEADER", 0));      // a number placeholder
    ASSERT_EQ(KeyIndex::kFound, codes.add("INSIDE", 68 + 4));
    ASSERT_EQ(KeyIndex::kFound, open.add("", 3 * 68));  // record 3 is not outstanding

    struct Case {
        const IndexSpec<TItem>* spec;
        KeyIndex* keys;
        const char* key;
        int32_t found;
    };
    const Case cases[] = {
        {&kCodes, &codes, "A1", 68},    {&kCodes, &codes, "C3", 3 * 68},
        {&kCodes, &codes, "PAST", 0},   {&kCodes, &codes, "ATEND", 0},
        {&kCodes, &codes, "OTHER", 0},  {&kCodes, &codes, "HEADER", 0},
        {&kCodes, &codes, "INSIDE", 0}, {&kCodes, &codes, "NOKEY", 0},
        {&kOpen, &open, "G1", 2 * 68},  {&kOpen, &open, "", 0},
    };
    ASSERT_GT(file.open(FileServices::kRead), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        file.record() = item("BUFFER");
        EXPECT_EQ(c.found, file.find(*c.spec, *c.keys, c.key));
        if (c.found > 0) {
            EXPECT_EQ(c.key, keyOf(*c.spec, file.record()));
        } else {
            EXPECT_EQ(std::string(), file.record().code);  // nothing half-found is left
        }
    }
    file.close();

    // A deleted record is not found; with equal keys the next live one is.
    std::vector<TItem> all = readAll(path);
    all[2].deleted = 1;
    writeAll(path, all);
    EXPECT_EQ(0, file.find(kCodes, "B2"));
    EXPECT_EQ(68, file.find(kOpen, "G1"));
    EXPECT_STREQ("A1", file.record().code);
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(3 * 68, file.findOther(kCodes, "C3"));
    EXPECT_STREQ("A1", file.record().code);  // findOther leaves the buffer alone
}

// An index lock that is not had is told apart from a key that is not there.
TEST_F(RecordKeysTest, LockTimeOutIsNotNotFound) {
    add({item("A1")});
    static bool refuse = false;
    const IndexLockCalls calls{
        [](int fd, off_t start, off_t length, bool shared) {
            return !refuse && regionlock::tryLock(
                                  fd, start, length,
                                  shared ? regionlock::Kind::Shared : regionlock::Kind::Exclusive);
        },
        [](int fd, off_t start, off_t length) { return regionlock::unlock(fd, start, length); }};
    setIndexLockCalls(&calls);
    refuse = true;
    {
        KeyIndex codes(kCodes);
        KeyEntry at;
        EXPECT_EQ(KeyIndex::kLockFailed, codes.find("A1", at));
        EXPECT_EQ(KeyIndex::kLockFailed, codes.add("B2", 136));
        EXPECT_EQ(KeyIndex::kLockFailed, codes.remove("A1", 68));
        EXPECT_EQ(RecordFileBase::kLockFailed, file.find(kCodes, "A1"));
        ASSERT_GT(file.open(FileServices::kReadWrite), 0);
        file.record() = item("B2");
        EXPECT_EQ(RecordFileBase::kLockFailed, file.append(kIndexes));
        file.close();
        refuse = false;
        EXPECT_EQ(KeyIndex::kNotFound, codes.find("B2", at));
        EXPECT_EQ(KeyIndex::kNotFound, codes.add("A1", 136));     // taken
        EXPECT_EQ(KeyIndex::kNotFound, codes.remove("A1", 136));  // A1 is record 1's
        EXPECT_EQ(KeyIndex::kFound, codes.find("A1", at));
        EXPECT_EQ(68, at.offset);
    }
    setIndexLockCalls(nullptr);
    EXPECT_EQ(2u, readAll(path).size());  // the refused append wrote nothing
}

TEST_F(RecordKeysTest, KeyIndexWalksInKeyOrder) {
    KeyIndex keys("ORDER.IDX", KeyIndex::kEqualKeys);
    int32_t offset = 1;
    for (const char* key : {"B", "D", "A", "C", "B"})
        keys.add(key, key[0] == 'B' ? 98 + offset++ : 1);
    std::string forward, backward;
    KeyEntry at;
    for (int16_t rc = keys.first(at); rc == KeyIndex::kFound; rc = keys.next(at)) forward += at.key;
    for (int16_t rc = keys.last(at); rc == KeyIndex::kFound; rc = keys.prev(at)) backward += at.key;
    EXPECT_EQ("ABBCD", forward);
    EXPECT_EQ("DCBBA", backward);
    EXPECT_EQ(KeyIndex::kNotFound, keys.locate("BB", at));
    EXPECT_EQ("C", at.key);
    EXPECT_EQ(KeyIndex::kEnd, keys.locate("E", at));
    EXPECT_EQ(KeyIndex::kFound, keys.remove("B", 99));
    EXPECT_EQ(KeyIndex::kNotFound, keys.findExact("B", 99));
    EXPECT_EQ(KeyIndex::kFound, keys.findExact("B", 100));
}

// The header record is the owner's: the version alone by default, all zero for a file that
// keeps none, a creation date for another.
TEST_F(RecordKeysTest, OwnerWritesTheHeaderOfANewFile) {
    const RecordFileSpec<TItem> zero{"ZERO.DAT", kNoMark, kNoMark, [](TItem&) {}};
    const RecordFileSpec<TItem> dated{"DATED.DAT", kNoMark, kNoMark, [](TItem& header) {
                                          RecordFile<TItem>::putDataVersion(header);
                                          FileServices::todayKey(header.group);
                                      }};
    struct Case {
        const RecordFileSpec<TItem>* spec;
        std::string bytes;
    };
    const Case cases[] = {
        {&kItemFile, std::string("\0\0\x80\x40", 4)},
        {&zero, ""},
        {&dated, std::string("\0\0\x80\x40", 4) + std::string(12, '\0') + "20241201"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spec->fileName);
        std::string expected = c.bytes;
        expected.resize(sizeof(TItem), '\0');
        RecordFile<TItem> owner(*c.spec);
        owner.record() = item("KEPT");
        // Created when first opened, and again on purpose.
        ASSERT_GT(owner.open(FileServices::kRead), 0);
        owner.close();
        const std::string made = dir.file(c.spec->fileName);
        EXPECT_EQ(expected,
                  std::string(reinterpret_cast<const char*>(readAll(made).data()), sizeof(TItem)));
        EXPECT_EQ(sizeof(TItem), fs::file_size(made));
        ASSERT_EQ(1, owner.createHeader());
        EXPECT_EQ(expected,
                  std::string(reinterpret_cast<const char*>(readAll(made).data()), sizeof(TItem)));
        EXPECT_STREQ("KEPT", owner.record().code);
    }
}

// The owner sees the record as it is in the file now and may refuse the save: then nothing is
// written and the record lock is gone all the same.
TEST_F(RecordKeysTest, RefusedSaveWritesNothing) {
    add({item("A1", "G1", 5.0f)});
    ASSERT_EQ(1, file.beginEdit(68));
    // Meanwhile another workstation deletes the record.
    std::vector<TItem> all = readAll(path);
    all[1].deleted = 1;
    writeAll(path, all);
    const std::vector<TItem> before = readAll(path);

    float seen = 0;
    EXPECT_EQ(0, file.saveEdit(68, [&](TItem& now) {
        seen = now.quantity;
        return !now.deleted;
    }));
    EXPECT_EQ(5.0f, seen);
    EXPECT_EQ(0, std::memcmp(before.data(), readAll(path).data(), 2 * sizeof(TItem)));
    EXPECT_FALSE(file.isOpen());

    ASSERT_GT(file.open(FileServices::kReadWrite), 0);
    EXPECT_EQ(0, file.rewrite(68, [](TItem&) { return false; }));
    const int other = FileServices::openFile(path, FileServices::kReadWrite);
    EXPECT_TRUE(regionlock::tryLock(other, 68, 68));
    ::close(other);
    EXPECT_EQ(1, file.rewrite(68, [](TItem& now) {
        now.quantity = 7.0f;
        return true;
    }));
    file.close();
    EXPECT_EQ(7.0f, readAll(path)[1].quantity);
}

TEST_F(RecordKeysTest, LockGuardOutlivingItsHandleReleasesNothing) {
    add({item("A1")});
    ASSERT_GT(file.open(FileServices::kReadWrite), 0);
    RecordLock lock = file.lock(68);
    ASSERT_TRUE(lock);
    file.close();
    // Another file now holds the handle number, with a lock of its own on the same bytes.
    const int reused = FileServices::openFile(path, FileServices::kReadWrite);
    ASSERT_TRUE(regionlock::tryLock(reused, 68, 68));
    lock.release();
    const int other = FileServices::openFile(path, FileServices::kReadWrite);
    EXPECT_FALSE(regionlock::tryLock(other, 68, 68));
    ::close(other);
    ::close(reused);
}

// Verification looks up an entry and adds it under one lock of the index file: one lock per
// record, where a look-up and an add apart would take two.
TEST_F(RecordKeysTest, VerifyLooksAndAddsUnderOneLock) {
    writeAll(path, {header(), item("A1", "G1", 0, 0, 1), item("B2", "G1", 0, 0, 1),
                    item("C3", "G2", 0, 0, 1)});
    static int locks = 0;
    const IndexLockCalls counting{
        [](int fd, off_t start, off_t length, bool shared) {
            ++locks;
            return regionlock::tryLock(
                fd, start, length, shared ? regionlock::Kind::Shared : regionlock::Kind::Exclusive);
        },
        [](int fd, off_t start, off_t length) { return regionlock::unlock(fd, start, length); }};
    setIndexLockCalls(&counting);
    locks = 0;
    EXPECT_EQ(1, file.verify("Verifying", std::span(kIndexes).subspan(1)));
    setIndexLockCalls(nullptr);
    EXPECT_EQ(1 + 3, locks);  // the walk of the empty index, then one per record
    EXPECT_EQ(3u, entries(kOpen).size());
}

// The add a verification makes: an exact entry already there is not added again; without equal
// keys a taken key is not added either.
TEST_F(RecordKeysTest, AddAbsentAddsEachExactEntryOnce) {
    const auto count = [](const char* file, int16_t equal) {
        KeyIndex keys(file, equal);
        int n = 0;
        KeyEntry at;
        for (int16_t rc = keys.first(at); rc == KeyIndex::kFound; rc = keys.next(at)) ++n;
        return n;
    };
    {
        KeyIndex equal("EQUAL.IDX", KeyIndex::kEqualKeys);
        EXPECT_EQ(KeyIndex::kFound, equal.addAbsent("K", 68));
        EXPECT_EQ(KeyIndex::kNotFound, equal.addAbsent("K", 68));
        EXPECT_EQ(KeyIndex::kFound, equal.addAbsent("K", 136));
        EXPECT_EQ(KeyIndex::kNotFound, equal.addAbsent("K", 136));
        KeyIndex unique("UNIQUE.IDX", KeyIndex::kUniqueKeys);
        EXPECT_EQ(KeyIndex::kFound, unique.addAbsent("K", 68));
        EXPECT_EQ(KeyIndex::kNotFound, unique.addAbsent("K", 68));
        EXPECT_EQ(KeyIndex::kNotFound, unique.addAbsent("K", 136));
    }
    EXPECT_EQ(2, count("EQUAL.IDX", KeyIndex::kEqualKeys));
    EXPECT_EQ(1, count("UNIQUE.IDX", KeyIndex::kUniqueKeys));
}

// A workstation switched off between adding a key and writing its record leaves a key past
// the end of the file. The next record appended lands there: the dead key must not reach it.
TEST_F(RecordKeysTest, KeyOfAnAppendCutOffByACrashReachesNothing) {
    std::vector<TItem> many;
    for (int i = 0; i < 20; ++i) many.push_back(item(("U" + std::to_string(i)).c_str()));
    add(many);
    ASSERT_GT(fs::file_size(path), fs::file_size(dir.file(kCodes.fileName)));
    const int status = inChild([&] {
        RecordFile<TItem> dying(kItemFile);
        if (dying.open(FileServices::kReadWrite) <= 0) return;
        dying.record() = item("DEAD");
        limitFileSize(path, true);
        dying.append(kIndexes);
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(SIGXFSZ, WTERMSIG(status));
    KeyEntry dead;
    ASSERT_EQ(KeyIndex::kFound, KeyIndex(kCodes).find("DEAD", dead));
    EXPECT_EQ(21 * 68, dead.offset);

    add({item("LIVE")});
    EXPECT_EQ(0, file.find(kCodes, "DEAD"));
    EXPECT_EQ(21 * 68, file.find(kCodes, "LIVE"));
    // The dead key makes way for a record of that key.
    add({item("DEAD")});
    EXPECT_EQ(22 * 68, file.find(kCodes, "DEAD"));
    EXPECT_EQ(21 * 68, file.find(kCodes, "LIVE"));
}

// A file whose length is not a whole number of records: appends still land on whole records,
// and the torn remainder is never taken for a record.
TEST_F(RecordKeysTest, AppendAfterATornWriteLandsOnTheNextWholeRecord) {
    add({item("A1")});
    appendBytes(std::string("TORN", 4));
    add({item("B2", "G1", 0, 0, 1)});
    const std::vector<TItem> records = readAll(path);
    ASSERT_EQ(4u, records.size());
    EXPECT_STREQ("TORN", records[2].code);
    EXPECT_EQ(1, records[2].deleted);
    EXPECT_STREQ("B2", records[3].code);
    EXPECT_EQ(3 * 68, file.find(kCodes, "B2"));
    EXPECT_EQ(1, file.verify("Verifying", kIndexes));
    const std::vector<KeyEntry> codes = entries(kCodes);
    ASSERT_EQ(2u, codes.size());
    EXPECT_EQ("A1", codes[0].key);
    EXPECT_EQ("B2", codes[1].key);
}

// A file of 0 bytes gets its header record before anything else, whoever opens it first.
TEST_F(RecordKeysTest, AnEmptyFileGetsItsHeaderBeforeItsFirstRecord) {
    for (const int16_t mode : {FileServices::kRead, FileServices::kReadWrite}) {
        SCOPED_TRACE(mode);
        appendBytes("");
        fs::resize_file(path, 0);
        ASSERT_GT(file.open(mode), 0);
        file.close();
        ASSERT_EQ(1u, readAll(path).size());
        EXPECT_EQ(0, std::memcmp(&readAll(path)[0], "\0\0\x80\x40", 4));
    }
    fs::resize_file(path, 0);
    add({item("A1")});
    const std::vector<TItem> records = readAll(path);
    ASSERT_EQ(2u, records.size());
    EXPECT_EQ(0, std::memcmp(&records[0], "\0\0\x80\x40", 4));
    EXPECT_STREQ("A1", records[1].code);
    EXPECT_EQ(68, file.find(kCodes, "A1"));
    EXPECT_TRUE(ui.damageReports.empty());
}

// One that ends inside its header record is named and refused; nothing is written to it, not
// even at the header's place.
TEST_F(RecordKeysTest, AFileShorterThanItsHeaderIsNamedAndLeftAlone) {
    appendBytes(std::string("\0\0\x80\x40\0\0", 6));
    ui.retryAnswers = {true};
    EXPECT_EQ(-1, file.open(FileServices::kReadWrite));
    EXPECT_EQ(2, ui.retryQuestions);
    const std::string named = "ITEMS.DAT is shorter than its header record: it cannot be used.";
    EXPECT_EQ((std::vector<std::string>{named, named}), ui.damageReports);
    ASSERT_GT(file.openOnce(FileServices::kReadWrite), 0);
    EXPECT_FALSE(file.lockAppend());
    file.record() = item("A1");
    EXPECT_EQ(-1, file.write(0));
    file.close();
    EXPECT_EQ(6u, fs::file_size(path));
    EXPECT_TRUE(entries(kCodes).empty());
}

// Another workstation verifies while this one appends: the keys go in first, the record after.
// Entries whose record is still on its way stay, and the record half written at that moment is
// not taken for a torn one.
TEST_F(RecordKeysTest, VerificationKeepsTheKeysOfAnAppendUnderWay) {
    add({item("A1", "G1", 0, 0, 1)});
    RecordFile<TItem> writer(kItemFile);
    ASSERT_GT(writer.open(FileServices::kReadWrite), 0);
    const RecordLock place = writer.lockAppend();
    ASSERT_EQ(2 * 68, place.offset());
    writer.record() = item("B2", "G1", 0, 0, 1);
    ASSERT_EQ(1, writer.addKeys(kIndexes, place.offset()));
    const auto expectBothKept = [&] {
        EXPECT_EQ(1, file.verify("Verifying", kIndexes));
        const std::vector<KeyEntry> codes = entries(kCodes);
        ASSERT_EQ(2u, codes.size());
        EXPECT_EQ("B2", codes[1].key);
        EXPECT_EQ(2 * 68, codes[1].offset);
        EXPECT_EQ(2u, entries(kOpen).size());
    };
    expectBothKept();
    ASSERT_TRUE(pwriteFull(writer.handle(), &writer.record(), 34, place.offset()));
    expectBothKept();
    EXPECT_TRUE(ui.damageReports.empty());
    ASSERT_EQ(place.offset(), writer.write(place.offset()));
}

// A writer that puts its record first and adds its keys after: a verification in between gives
// the record its entries, and the writer's add then finds them there instead of adding twins.
TEST_F(RecordKeysTest, KeysAddedAfterAVerificationLeaveNoTwins) {
    add({item("A1", "G1", 0, 0, 1)});
    ASSERT_GT(file.open(FileServices::kReadWrite), 0);
    file.record() = item("B2", "G1", 0, 0, 1);
    const int32_t at = file.write(0);
    ASSERT_EQ(2 * 68, at);
    RecordFile<TItem> verifier(kItemFile);
    EXPECT_EQ(1, verifier.verify("Verifying", kIndexes));
    EXPECT_EQ(1, file.addKeys(kIndexes, at));
    file.close();
    EXPECT_EQ(2u, entries(kCodes).size());
    const std::vector<KeyEntry> open = entries(kOpen);
    ASSERT_EQ(2u, open.size());
    EXPECT_NE(open[0].offset, open[1].offset);
    EXPECT_EQ(KeyIndex::kFound, KeyIndex(kOpen).add("G1", at));
    EXPECT_EQ(2u, entries(kOpen).size());
}

TEST_F(RecordKeysTest, FailedWriteTakesTheKeysBack) {
    std::vector<TItem> many;
    for (int i = 0; i < 20; ++i) many.push_back(item(("U" + std::to_string(i)).c_str()));
    add(many);
    const int status = inChild([&] {
        RecordFile<TItem> full(kItemFile);
        if (full.open(FileServices::kReadWrite) <= 0) ::_exit(2);
        full.record() = item("NEW", "G1", 0, 0, 1);
        limitFileSize(path, false);
        ::_exit(full.append(kIndexes) == RecordFileBase::kWriteFailed ? 0 : 1);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
    EXPECT_EQ(21u * 68, fs::file_size(path));
    EXPECT_EQ(20u, entries(kCodes).size());
    EXPECT_TRUE(entries(kOpen).empty());
}

// Two workstations appending at once never share a place, and every key reaches its record.
TEST_F(RecordKeysTest, RacingAppendsKeepEveryRecordWithItsKey) {
    add({item("FIRST")});
    const auto appender = [&](const char* prefix) {
        return [this, prefix] {
            ProgramWaits waits;
            ScopedEnv waiting(waits);
            RecordFile<TItem> other(kItemFile);
            for (int i = 0; i < 40; ++i) {
                if (other.open(FileServices::kReadWrite) <= 0) ::_exit(2);
                other.record() = item((prefix + std::to_string(i)).c_str());
                if (other.append(kIndexes) <= 0) ::_exit(1);
                other.close();
            }
        };
    };
    const pid_t a = ::fork();
    if (a == 0) {
        appender("A")();
        ::_exit(0);
    }
    const int b = inChild(appender("B"));
    int statusA = 0;
    ::waitpid(a, &statusA, 0);
    ASSERT_TRUE(WIFEXITED(statusA)) << statusA;
    EXPECT_EQ(0, WEXITSTATUS(statusA));
    ASSERT_TRUE(WIFEXITED(b)) << b;
    EXPECT_EQ(0, WEXITSTATUS(b));
    const std::vector<TItem> records = readAll(path);
    EXPECT_EQ(82u, records.size());
    EXPECT_EQ(82u * 68, fs::file_size(path));
    std::set<std::string> codes;
    for (std::size_t n = 1; n < records.size(); ++n) codes.insert(records[n].code);
    EXPECT_EQ(81u, codes.size());
    for (const KeyEntry& entry : entries(kCodes)) {
        SCOPED_TRACE(entry.key);
        EXPECT_EQ(entry.offset, file.find(kCodes, entry.key));
    }
}
