#include "storage/RecordFile.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "storage/Env.h"
#include "storage/FileServices.h"
#include "storage/RegionLock.h"
#include "tests/storage/RecordFileTestSupport.h"
#include "tests/support/SharedModeOn.h"

using namespace recordtest;
namespace fs = std::filesystem;

namespace {

struct CountingEnv : Env {
    int waits = 0;
    void delayMilliseconds(int) override { ++waits; }
};

class RecordFileTest : public testing::Test {
  protected:
    DataDir dir;
    ScriptedUi ui;
    ScopedRecordFileUi uiGuard{ui};
    CountingEnv env;
    ScopedEnv envGuard{env};
    RecordFile<TItem> file{kItemFile};
    TItem& buffer = file.record();

    void SetUp() override { buffer = item("BUFFER"); }
    std::string path = dir.file("ITEMS.DAT");

    // A file with the header and the given records.
    void makeFile(std::vector<TItem> records) {
        records.insert(records.begin(), header());
        writeAll(path, records);
    }
};

}  // namespace

TEST_F(RecordFileTest, PathIsTheDataDirectoryAndTheFileName) {
    EXPECT_EQ(path, file.path());
    EXPECT_EQ(68 * 3, file.offsetOf(3));
}

TEST_F(RecordFileTest, MissingFileIsCreatedWithItsHeaderForEveryModeButCreate) {
    for (int16_t mode : {FileServices::kRead, FileServices::kReadWrite, FileServices::kExclusive}) {
        SCOPED_TRACE(mode);
        fs::remove(path);
        ASSERT_GT(file.open(mode), 0);
        file.close();
        const std::vector<TItem> records = readAll(path);
        ASSERT_EQ(1u, records.size());
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&records[0]);
        EXPECT_EQ(0x00, bytes[0]);
        EXPECT_EQ(0x00, bytes[1]);
        EXPECT_EQ(0x80, bytes[2]);
        EXPECT_EQ(0x40, bytes[3]);
        for (std::size_t i = 4; i < sizeof(TItem); ++i) ASSERT_EQ(0, bytes[i]) << i;
        // The owner's buffer survives the creation.
        EXPECT_STREQ("BUFFER", buffer.code);
        EXPECT_EQ(0, ui.retryQuestions);
    }
    fs::remove(path);
    ASSERT_GT(file.open(FileServices::kCreate), 0);
    EXPECT_EQ(0u, fs::file_size(path));
    // Nothing is left of the temporary file the creation used.
    EXPECT_EQ(1, std::distance(fs::directory_iterator(fs::path(path).parent_path()),
                               fs::directory_iterator{}));
}

TEST_F(RecordFileTest, ExistingFileIsNotRecreated) {
    makeFile({item("A"), item("B")});
    ASSERT_GT(file.open(FileServices::kReadWrite), 0);
    EXPECT_EQ(3, file.recordCount());
}

TEST_F(RecordFileTest, FailedOpenAsksAndRetriesUntilCancel) {
    makeFile({item("A")});
    // A pack elsewhere holds the file to itself.
    const int pack = FileServices::openFile(path, FileServices::kExclusive);
    ASSERT_GT(pack, 0);

    ui.retryAnswers = {true, true};
    EXPECT_EQ(-1, file.open(FileServices::kRead));
    EXPECT_EQ(3, ui.retryQuestions);
    EXPECT_FALSE(file.isOpen());

    ui.retryQuestions = 0;
    ui.retryAnswers = {true, true, true};
    ui.beforeRetryAnswer = [&] {
        if (ui.retryQuestions == 2) ::close(pack);
    };
    EXPECT_GT(file.open(FileServices::kReadWrite), 0);
    EXPECT_EQ(2, ui.retryQuestions);
}

TEST_F(RecordFileTest, WriteAppendsAtZeroAndReturnsTheOffset) {
    makeFile({});
    ASSERT_GT(file.open(FileServices::kReadWrite), 0);
    buffer = item("FIRST", "G", 1.5f);
    EXPECT_EQ(68, file.write(0));
    buffer = item("SECOND", "G", 2.5f);
    EXPECT_EQ(136, file.write(0));
    EXPECT_EQ(3, file.recordCount());
    buffer = item("FIRST", "H", 3.0f);
    EXPECT_EQ(68, file.write(68));
    EXPECT_EQ(3, file.recordCount());

    ASSERT_EQ(1, file.read(136));
    EXPECT_STREQ("SECOND", buffer.code);
    ASSERT_EQ(1, file.read(68));
    EXPECT_STREQ("H", buffer.group);
    EXPECT_EQ(3.0f, buffer.quantity);
}

TEST_F(RecordFileTest, ShortReadClearsTheBuffer) {
    makeFile({item("A")});
    // Half a record at the end, as a write cut short leaves it.
    {
        FILE* f = std::fopen(path.c_str(), "ab");
        std::fwrite("HALF", 1, 4, f);
        std::fclose(f);
    }
    ASSERT_GT(file.open(FileServices::kRead), 0);
    EXPECT_EQ(2, file.recordCount());
    for (int32_t offset : {136, 68 * 10, -68}) {
        SCOPED_TRACE(offset);
        buffer = item("KEEP");
        EXPECT_EQ(-1, file.read(offset));
        const TItem empty{};
        EXPECT_EQ(0, std::memcmp(&buffer, &empty, sizeof buffer));
    }
}

TEST_F(RecordFileTest, ShortWriteIsReported) {
    // A device that refuses every write.
    std::memcpy(pathRecord->dataDirectory, "/dev", 5);
    RecordFile<TItem> full(RecordFileSpec<TItem>{"full"});
    full.record() = item("X");
    ASSERT_GT(full.openOnce(FileServices::kReadWrite), 0);
    EXPECT_EQ(-1, full.write(68));
    EXPECT_EQ(-1, full.write(0));
}

TEST_F(RecordFileTest, NothingOpenFailsQuietly) {
    EXPECT_EQ(-1, file.read(68));
    EXPECT_EQ(-1, file.write(68));
    EXPECT_EQ(0, file.recordCount());
}

TEST_F(RecordFileTest, LocksCoverOneRecord) {
    SharedModeOn shared;
    makeFile({item("A"), item("B"), item("C")});
    ASSERT_GT(file.open(FileServices::kReadWrite), 0);
    RecordLock one = file.lock(136);
    ASSERT_TRUE(one);
    EXPECT_EQ(136, one.offset());
    const RecordLock next = file.lockAppend();
    EXPECT_EQ(68 * 4, next.offset());  // the place of the next record

    const int other = FileServices::openFile(path, FileServices::kReadWrite);
    EXPECT_TRUE(regionlock::tryLock(other, 68, 68));
    EXPECT_FALSE(regionlock::tryLock(other, 136, 68));
    EXPECT_FALSE(regionlock::tryLock(other, 68 * 4, 68));
    one.release();
    EXPECT_TRUE(regionlock::tryLock(other, 136, 68));
    ::close(other);
}

// A record the handle holds already, alone or in a range, is had again; the inner guard's
// end leaves it locked until the outer one ends.
TEST_F(RecordFileTest, ALockHadAgainStaysUntilTheOuterGuardEnds) {
    SharedModeOn shared;
    makeFile({item("A"), item("B"), item("C")});
    ASSERT_GT(file.open(FileServices::kReadWrite), 0);
    const int other = FileServices::openFile(path, FileServices::kReadWrite);
    for (const int32_t count : {1, 3}) {
        SCOPED_TRACE(count);
        RecordLock outer = file.lock(68, count);
        ASSERT_TRUE(outer);
        {
            const RecordLock inner = file.lock(68);
            ASSERT_TRUE(inner);
            EXPECT_EQ(68, inner.offset());
        }
        EXPECT_FALSE(regionlock::tryLock(other, 68, 68));
        outer.release();
        EXPECT_TRUE(regionlock::tryLock(other, 68, 68));
        regionlock::unlock(other, 68, 68);
    }
    ::close(other);
}

// Another workstation's copy of the same file, for the being-edited protocol.
struct Workstation {
    RecordFile<TItem> file{kItemFile};
    TItem& buffer = file.record();
};

TEST_F(RecordFileTest, BeginEditMarksTheRecordAndClosesTheFile) {
    makeFile({item("A"), item("B")});
    ASSERT_GT(file.open(FileServices::kReadWrite), 0);
    EXPECT_EQ(1, file.beginEdit(136));
    EXPECT_FALSE(file.isOpen());
    EXPECT_STREQ("B", buffer.code);
    EXPECT_EQ(1, buffer.beingEdited);
    EXPECT_EQ(0, ui.editQuestions);
    EXPECT_EQ(1, readAll(path)[2].beingEdited);
    EXPECT_EQ(0, readAll(path)[1].beingEdited);
}

TEST_F(RecordFileTest, BeginEditOnAMarkedRecordAsksFirst) {
    struct Case {
        bool answer;
        int16_t result;
    };
    for (const Case c : {Case{false, 0}, Case{true, 1}}) {
        SCOPED_TRACE(c.answer);
        TItem marked = item("A", "", 7.0f);
        marked.beingEdited = 1;
        makeFile({marked});
        ui.editQuestions = 0;
        ui.editAnswers = {c.answer};
        ASSERT_GT(file.open(FileServices::kReadWrite), 0);
        EXPECT_EQ(c.result, file.beginEdit(68));
        EXPECT_EQ(1, ui.editQuestions);
        EXPECT_FALSE(file.isOpen());
        EXPECT_EQ(1, readAll(path)[1].beingEdited);
        EXPECT_EQ(0, std::memcmp(&marked, &readAll(path)[1], sizeof marked));
    }
}

TEST_F(RecordFileTest, BeginEditGivesUpWhenTheRecordStaysLocked) {
    SharedModeOn shared;
    makeFile({item("A")});
    const int other = FileServices::openFile(path, FileServices::kReadWrite);
    ASSERT_EQ(68, FileServices::lockRecord(other, 68, 68));
    ASSERT_GT(file.open(FileServices::kReadWrite), 0);
    EXPECT_EQ(-1, file.beginEdit(68));
    EXPECT_EQ(59, env.waits);
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(0, readAll(path)[1].beingEdited);
    ::close(other);
}

// The save re-reads the record, so what another workstation posted meanwhile is kept beside
// the user's changes.
TEST_F(RecordFileTest, SaveAppliesChangesToTheRecordAsItIsNow) {
    makeFile({item("A", "G", 5.0f)});
    ASSERT_GT(file.open(FileServices::kReadWrite), 0);
    ASSERT_EQ(1, file.beginEdit(68));
    TItem edited = buffer;
    setFieldText(edited.name, "Edited name");

    Workstation other;
    ASSERT_GT(other.file.open(FileServices::kReadWrite), 0);
    ASSERT_EQ(1, other.file.read(68));
    other.buffer.quantity = 9.0f;
    ASSERT_EQ(68, other.file.write(68));
    other.file.close();

    EXPECT_EQ(1, file.saveEdit(68, [&](TItem& now) {
        std::memcpy(now.name, edited.name, 31);
        return true;
    }));
    EXPECT_FALSE(file.isOpen());
    const TItem stored = readAll(path)[1];
    EXPECT_STREQ("Edited name", stored.name);
    EXPECT_EQ(9.0f, stored.quantity);
    EXPECT_EQ(0, stored.beingEdited);
}

TEST_F(RecordFileTest, CancelledEditOnlyClearsTheMark) {
    makeFile({item("A", "G", 5.0f)});
    ASSERT_GT(file.open(FileServices::kReadWrite), 0);
    ASSERT_EQ(1, file.beginEdit(68));
    setFieldText(buffer.name, "Not kept");
    EXPECT_EQ(1, file.cancelEdit(68));
    TItem expected = item("A", "G", 5.0f);
    EXPECT_EQ(0, std::memcmp(&expected, &readAll(path)[1], sizeof expected));
}

// A mark is cleared only by the workstation that set it: one that went on over the mark of an
// editor still running saves its changes and gives up alike without clearing it; a mark whose
// editor has gone (its program ended mid-edit) is taken over by the next that goes on.
TEST_F(RecordFileTest, OnlyTheWorkstationThatMarkedARecordClearsTheMark) {
    SharedModeOn shared;
    makeFile({item("A", "G", 5.0f)});
    auto other = std::make_unique<Workstation>();
    ASSERT_EQ(1, other->file.beginEdit(68));
    ui.editAnswers = {true, true, true};

    ASSERT_EQ(1, file.beginEdit(68));
    EXPECT_EQ(1, file.saveEdit(68, [](TItem& now) {
        setFieldText(now.name, "Saved");
        return true;
    }));
    EXPECT_STREQ("Saved", readAll(path)[1].name);
    EXPECT_EQ(1, readAll(path)[1].beingEdited);
    ASSERT_EQ(1, file.beginEdit(68));
    EXPECT_EQ(1, file.cancelEdit(68));
    EXPECT_EQ(1, readAll(path)[1].beingEdited);

    other.reset();
    ASSERT_EQ(1, file.beginEdit(68));
    EXPECT_EQ(1, file.cancelEdit(68));
    EXPECT_EQ(0, readAll(path)[1].beingEdited);
    EXPECT_EQ(3, ui.editQuestions);

    // The editor that set the mark clears it, also after another went on over it.
    Workstation first;
    ASSERT_EQ(1, first.file.beginEdit(68));
    ui.editAnswers = {true};
    ASSERT_EQ(1, file.beginEdit(68));
    EXPECT_EQ(1, first.file.cancelEdit(68));
    EXPECT_EQ(0, readAll(path)[1].beingEdited);
    EXPECT_EQ(1, file.cancelEdit(68));
    EXPECT_EQ(0, readAll(path)[1].beingEdited);
}

// A workstation in a process of its own marks record 1 and waits; SIGKILL ends it as a power
// cut would. Another's handle, open for reading as a bulk change has it, tells the two apart;
// alone (no shared mode) every mark counts, as there is nobody to ask.
TEST_F(RecordFileTest, AMarkIsEditedNowOnlyWhileItsEditorRuns) {
    struct Case {
        bool shared;
        bool killed;
        bool editedNow;
    };
    for (const Case c :
         {Case{true, false, true}, Case{true, true, false}, Case{false, true, true}}) {
        SCOPED_TRACE(testing::Message() << "shared " << c.shared << ", killed " << c.killed);
        const bool wasShared = sharedMode;
        sharedMode = c.shared;
        makeFile({item("A")});
        int ready[2];
        ASSERT_EQ(0, ::pipe(ready));
        const pid_t editor = ::fork();
        if (editor == 0) {
            Workstation w;
            if (w.file.beginEdit(68) == 1 && ::write(ready[1], "m", 1) == 1)
                for (;;) ::pause();
            ::_exit(1);
        }
        char byte = 0;
        ASSERT_EQ(1, ::read(ready[0], &byte, 1));
        ::close(ready[0]);
        ::close(ready[1]);
        const auto end = [editor] {
            ::kill(editor, SIGKILL);
            ::waitpid(editor, nullptr, 0);
        };
        if (c.killed) end();
        ASSERT_GT(file.open(FileServices::kRead), 0);
        ASSERT_EQ(1, file.read(68));
        EXPECT_EQ(1, buffer.beingEdited);
        EXPECT_EQ(c.editedNow, file.isEditedNow(68));
        file.close();
        if (!c.killed) end();
        sharedMode = wasShared;
    }
}

// The next editor asks, takes a left-over mark over and holds it as its own: others see it
// running, and its save clears it.
TEST_F(RecordFileTest, ALeftOverMarkIsTakenOverByTheNextEditor) {
    SharedModeOn shared;
    TItem marked = item("A");
    marked.beingEdited = 1;
    makeFile({marked});
    ui.editAnswers = {true};
    ASSERT_EQ(1, file.beginEdit(68));
    EXPECT_EQ(1, ui.editQuestions);
    Workstation other;
    ASSERT_GT(other.file.open(FileServices::kRead), 0);
    ASSERT_EQ(1, other.file.read(68));
    EXPECT_TRUE(other.file.isEditedNow(68));
    other.file.close();
    EXPECT_EQ(1, file.saveEdit(68, [](TItem&) { return true; }));
    EXPECT_EQ(0, readAll(path)[1].beingEdited);
}

TEST_F(RecordFileTest, SaveThatCannotOpenLeavesTheMark) {
    makeFile({item("A")});
    ASSERT_GT(file.open(FileServices::kReadWrite), 0);
    ASSERT_EQ(1, file.beginEdit(68));
    const int pack = FileServices::openFile(path, FileServices::kExclusive);
    ASSERT_GT(pack, 0);
    EXPECT_EQ(-1, file.saveEdit(68, [](TItem&) { return true; }));
    EXPECT_EQ(1, ui.retryQuestions);
    ::close(pack);
    EXPECT_EQ(1, readAll(path)[1].beingEdited);
}

TEST_F(RecordFileTest, CreateHeaderEmptiesTheFileToItsHeader) {
    makeFile({item("A"), item("B")});
    EXPECT_EQ(1, file.createHeader());
    const std::vector<TItem> records = readAll(path);
    ASSERT_EQ(1u, records.size());
    const TItem expected = header();
    EXPECT_EQ(0, std::memcmp(&records[0], &expected, sizeof(TItem)));
    EXPECT_STREQ("BUFFER", buffer.code);
}

TEST(TextField, ReadersStopAtTheFieldAndWritersStayInIt) {
#pragma pack(push, 1)
    struct Fields {
        char code[4];
        char next[3];
    };
#pragma pack(pop)
    Fields f;
    std::memset(&f, 'z', sizeof f);
    std::memcpy(f.code, "ABCD", 4);  // full, no terminator
    EXPECT_EQ("ABCD", fieldText(f.code));

    setFieldText(f.code, "LONGER");
    EXPECT_EQ("LON", fieldText(f.code));
    EXPECT_EQ('\0', f.code[3]);
    EXPECT_EQ('z', f.next[0]);

    setFieldText(f.code, "A");
    EXPECT_EQ(0, std::memcmp(f.code, "A\0\0\0", 4));

    setFieldFull(f.code, "WXYZQ");
    EXPECT_EQ("WXYZ", fieldText(f.code));
    EXPECT_EQ('z', f.next[0]);
}

TEST(TextField, KeyShapes) {
    struct NumberCase {
        int32_t number;
        int width;
        const char* key;
    };
    for (const NumberCase& c :
         {NumberCase{123, 8, "00000123"}, NumberCase{0, 8, "00000000"},
          NumberCase{99999999, 8, "99999999"}, NumberCase{123456789, 8, "123456789"},
          NumberCase{-1, 8, "-00000001"}, NumberCase{42, 6, "000042"},
          NumberCase{INT32_MIN, 8, "-2147483648"}, NumberCase{7, 1, "7"}, NumberCase{0, 0, ""}}) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(c.key, numberKey(c.number, c.width));
    }
    EXPECT_EQ("SMITH     ", nameKey("Smith", 10));
    EXPECT_EQ("O'BRIEN", nameKey("o'brien jr", 7));
    EXPECT_EQ("    ", nameKey("", 4));
    char date[9] = "20241231";
    EXPECT_EQ("20241231", dateKey(date));
}

// A record lock takes the kind its handle allows, fresh or kept from an earlier opening: a
// shared one through a read-only handle, which other readers still get, an exclusive one
// otherwise; writers are kept out by both.
TEST_F(RecordFileTest, RecordLockKindFollowsTheOpenMode) {
    SharedModeOn shared;
    makeFile({item("A"), item("B")});
    const int other = FileServices::openFile(path, FileServices::kReadWrite);
    ASSERT_GT(other, 0);
    const struct {
        int16_t mode;
        bool kept;
        bool othersRead;
    } cases[] = {{FileServices::kRead, false, true},
                 {FileServices::kRead, true, true},
                 {FileServices::kReadWrite, false, false},
                 {FileServices::kReadWrite, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.kept ? " kept" : " fresh"));
        const KeepFilesOpen keep;
        if (c.kept) {
            // Kept in the mode, then last opened afresh in the other one.
            ASSERT_GT(file.open(c.mode), 0);
            file.close();
            ASSERT_GT(file.open(c.mode == FileServices::kRead ? FileServices::kReadWrite
                                                              : FileServices::kRead),
                      0);
            file.close();
            ASSERT_EQ(2u, KeepFilesOpen::kept());
        }
        ASSERT_GT(file.open(c.mode), 0);
        EXPECT_EQ(c.kept ? 1u : 0u, KeepFilesOpen::kept());
        RecordLock lock = file.lock(136);
        ASSERT_TRUE(lock);
        EXPECT_FALSE(regionlock::tryLock(other, 136, 68));
        const bool read = regionlock::tryLock(other, 136, 68, regionlock::Kind::Shared);
        EXPECT_EQ(c.othersRead, read);
        if (read) regionlock::unlock(other, 136, 68);
        lock.release();
        EXPECT_TRUE(regionlock::tryLock(other, 136, 68));
        regionlock::unlock(other, 136, 68);
        file.close();
    }
    ::close(other);
}

// Read-ahead serves the records around the one read as the file held them then, through a
// read-only handle only; forgetting the copy, a write, a close or its end reads the file again.
TEST_F(RecordFileTest, ReadAheadServesNeighboursUntilForgotten) {
    std::vector<TItem> records;
    for (int n = 0; n < 3 * RecordFileBase::kReadAheadRecords; ++n)
        records.push_back(item(("R" + std::to_string(n)).c_str()));
    makeFile(records);
    const int32_t last = file.offsetOf(int32_t(records.size()));
    const auto codeAt = [&](int32_t offset) {
        return file.read(offset) == 1 ? std::string(fieldText(buffer.code)) : std::string("-");
    };
    // Another workstation's change to each record once the copy is taken.
    const auto changeAll = [&](const char* code) {
        std::vector<TItem> now = records;
        for (TItem& r : now) setFieldText(r.code, code);
        makeFile(now);
    };
    const struct {
        int16_t mode;
        bool ahead;
    } cases[] = {{FileServices::kRead, true},
                 {FileServices::kReadWrite, true},
                 {FileServices::kRead, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.ahead ? " ahead" : ""));
        makeFile(records);
        ASSERT_GT(file.open(c.mode), 0);
        {
            std::optional<ReadAhead> ahead;
            if (c.ahead) ahead.emplace(file);
            // Newest first, as an invoice's lines come, across the copy's edges.
            for (int32_t n = 40; n >= 1; --n)
                EXPECT_EQ("R" + std::to_string(n - 1), codeAt(file.offsetOf(n)));
            EXPECT_EQ("R95", codeAt(last));
            EXPECT_EQ("-", codeAt(last + 68));  // past the end
            changeAll("NEW");
            const bool served = c.ahead && c.mode == FileServices::kRead;
            EXPECT_EQ(served ? "R94" : "NEW", codeAt(last - 68));
            file.forgetReadAhead();
            EXPECT_EQ("NEW", codeAt(last - 68));
            changeAll("AGAIN");
        }
        EXPECT_EQ("AGAIN", codeAt(last - 68));  // read-ahead ended
        file.close();
    }
    // A file cut inside a record: the whole ones before it are read, the cut one is not.
    makeFile(records);
    ::truncate(path.c_str(), last + 30);
    ASSERT_GT(file.open(FileServices::kRead), 0);
    const ReadAhead ahead(file);
    EXPECT_EQ("R94", codeAt(last - 68));
    EXPECT_EQ("-", codeAt(last));
}
