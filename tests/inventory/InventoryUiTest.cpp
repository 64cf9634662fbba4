// Dialog flows of the serial unit and stock code files, played on the script display over a
// temporary data directory; the files are read back afterwards.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "inventory/CodeFunc.h"
#include "inventory/SerialFunc.h"
#include "storage/Env.h"
#include "storage/FileServices.h"
#include "storage/RegionLock.h"
#include "tests/inventory/InventoryTestSupport.h"
#include "tests/support/ScriptedProgram.h"

using namespace invtest;

namespace {

// A delay asked of the environment returns at once, so the lock tests spend no real time waiting
// between attempts.
class NoWaits : public Env {
  public:
    void delayMilliseconds(int) override {}
};

class InventoryUiTest : public ScriptedProgramTest {
  protected:
    // The 0 opens the index as one without duplicate keys.
    Entries stockNumbers() const { return indexEntries(dir.file("STOCKNUM.IDX"), 0); }
    // Copies files of the play scripts' inventory fixtures into the program directory.
    void useFixtures(std::initializer_list<const char*> names) {
        // KV_SOURCE_DIR must be set, since a path cannot be built from a null pointer. copy_file
        // throws if the target already exists, so a fixture can be copied just once per test.
        const std::filesystem::path fixtures =
            std::filesystem::path(std::getenv("KV_SOURCE_DIR")) / "tests/e2e/fixtures/inventory";
        for (const char* name : names) std::filesystem::copy_file(fixtures / name, dir / name);
    }
    // The program from its start: the command chosen from the menu, then Alt+X.
    int runCommand(const char* id) {
        // Dialog 1124 has to be dismissed before the menu can be reached, and Alt+X ends the
        // program so that play can return.
        return play({"expect dialog 1124", "click 1", std::string("menu ") + id, "key Alt+X"});
    }
};

TEST_F(InventoryUiTest, VerifyStockCodesOnAFreshDirectoryMakesTheFiles) {
    ASSERT_EQ(0, runCommand("158")) << transcript();
    EXPECT_TRUE(transcriptHas("open progress \"Verifying Code Index\"")) << transcript();
    // The header fills a whole record slot of 577 bytes, which is why the first stock code lies at
    // offset 577 in the next test.
    std::string header(577, '\0');
    header[2] = '\x80';
    header[3] = '\x40';
    EXPECT_EQ(header, dir.read("COUNT.DAT"));
    EXPECT_TRUE(dir.exists("COUNT.IDX"));
    // The existence check above is needed because indexEntries also returns nothing for a missing
    // file.
    EXPECT_TRUE(indexEntries(dir.file("COUNT.IDX"), 0).empty());
}

// The key of A pointed at B's record and the deleted D was keyed.
TEST_F(InventoryUiTest, VerifyStockCodesMendsTheIndex) {
    useFixtures({"COUNT.DAT", "COUNT.IDX"});
    ASSERT_EQ(0, runCommand("158")) << transcript();
    // Offsets are slot number times 577: A is in slot 1 and B in slot 2, at 1154. D has no entry
    // left.
    EXPECT_EQ((Entries{{"A", 577}, {"B", 1154}}), indexEntries(dir.file("COUNT.IDX"), 0));
}

// A SERINV.IDX entry of the unit's old invoice, a stock-number placeholder and a deleted unit
// still keyed.
TEST_F(InventoryUiTest, VerifySerializedMendsTheIndexes) {
    // SERSO.IDX is not among the copied files, so finding it at the end shows that the command
    // made it.
    useFixtures({"SERIAL.DAT", "SERIAL.IDX", "CDSERIAL.IDX", "STOCKNUM.IDX", "SERINV.IDX"});
    ASSERT_EQ(0, runCommand("160")) << transcript();
    // The key is the code padded with blanks, followed by the invoice number in eight digits.
    // Offset 98 is the first unit, one 98-byte record past the start.
    EXPECT_EQ((Entries{{"TV             00000002", 98}}), indexEntries(dir.file("SERINV.IDX")));
    // A placeholder points at offset 0, so two entries at 98 and 196 mean that it is gone and both
    // units are keyed.
    EXPECT_EQ((Entries{{"00000043", 98}, {"00000044", 196}}), stockNumbers());
    EXPECT_EQ((Entries{{"A1", 98}, {"A2", 196}}), indexEntries(dir.file("SERIAL.IDX")));
    EXPECT_TRUE(dir.exists("SERSO.IDX"));
}

// The sequence is kept in the index itself: the next number follows the highest key. Asking for
// 500 therefore adds key 499, with offset 0 because no unit belongs to it.
TEST_F(InventoryUiTest, StockNumberSequenceAddsThePlaceholderOfTheNumberBefore) {
    start({"expect dialog 1051", "expect text 101 Next Stock Number Number", "expect text 102 0",
           "set 102 500", "click 1"});
    SerialFunc(nullptr).setStockNumberSequence();
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    EXPECT_EQ((Entries{{"00000499", 0}}), stockNumbers());

    // The next number is now 500: 500 itself and a nine-digit number are refused, and the
    // dialog comes back with the refused number.
    start({"expect dialog 1051", "set 102 500", "click 1",
           "expect message The new number must be greater than the current next number.",
           "answer OK", "expect dialog 1051", "expect text 102 500", "set 102 100000000", "click 1",
           "expect message The next stock number cannot be greater than 99999999.", "answer OK",
           "expect dialog 1051", "expect text 102 100000000", "set 102 99999999", "click 1"});
    // 99999999 is the highest number accepted and leaves 99999998 as its placeholder. The earlier
    // placeholder 499 stays in the index.
    SerialFunc(nullptr).setStockNumberSequence();
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    EXPECT_EQ((Entries{{"00000499", 0}, {"99999998", 0}}), stockNumbers());
}

// Button 2 leaves the dialog after a number was typed, so the test shows that typing alone stores
// nothing.
TEST_F(InventoryUiTest, StockNumberSequenceCancelledWritesNothing) {
    start({"expect dialog 1051", "set 102 30", "click 2"});
    SerialFunc(nullptr).setStockNumberSequence();
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    EXPECT_TRUE(stockNumbers().empty());
}

// Another workstation holds the record: the posting asks, tries again on Retry and writes
// nothing after Cancel.
TEST_F(InventoryUiTest, APostingWhoseRecordIsLockedAsksRetryOrCancel) {
    ConfigGuard config;
    // ConfigGuard above puts the shared mode back, even when an assertion ends the test early.
    sharedMode = true;
    NoWaits waits;
    ScopedEnv env(waits);
    int32_t at = 0;
    {
        CodeFunc f(nullptr);
        const int h = f.openDataFile(FileServices::kReadWrite);
        f.openIndex();
        f.record() = stockCode("TV", 5);
        // Offset 0 asks for a new record; the offset returned is what the key and the lock below
        // must use.
        at = f.writeRecord(h, 0);
        f.addKey("TV", at);
    }
    const std::string before = dir.read("COUNT.DAT");
    // A second descriptor on the same file plays the other workstation. It locks exactly the 577
    // bytes of the record.
    const int other = ::open(dir.file("COUNT.DAT").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_TRUE(regionlock::tryLock(other, at, 577));

    // The lock is still held at the Retry, so the same question comes a second time and Cancel
    // ends it.
    start({"expect message Unable to obtain required file lock.", "answer Retry",
           "expect message Unable to obtain required file lock.", "answer Cancel"});
    CodeFunc f(nullptr);
    const int h = f.openDataFile(FileServices::kReadWrite);
    f.openIndex();
    // -1 tells the caller that the posting was given up; the byte comparison below shows that the
    // quantity of 5 was not touched.
    EXPECT_EQ(-1, f.postQuantities("TV", -1, 0, h));
    f.closeIndex();
    f.closeDataFile();
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    EXPECT_EQ(before, dir.read("COUNT.DAT"));
    ::close(other);
}

// Stands in for the index lock call and grants nothing, so no second process is needed.
bool refuseLock(int, off_t, off_t, bool) {
    return false;
}
bool plainUnlock(int fd, off_t start, off_t length) {
    return regionlock::unlock(fd, start, length);
}

// An index lock not had is no "no such code": the posting asks, as for the record lock.
TEST_F(InventoryUiTest, APostingWhoseIndexIsLockedAsksRetryOrCancel) {
    ConfigGuard config;
    NoWaits waits;
    ScopedEnv env(waits);
    {
        CodeFunc f(nullptr);
        const int h = f.openDataFile(FileServices::kReadWrite);
        f.openIndex();
        f.record() = stockCode("TV", 5);
        f.addKey("TV", f.writeRecord(h, 0));
    }
    const std::string before = dir.read("COUNT.DAT");
    start({"expect message Unable to obtain required file lock.", "answer Cancel"});
    CodeFunc f(nullptr);
    const int h = f.openDataFile(FileServices::kReadWrite);
    f.openIndex();
    // Shared mode and the refusing calls come after seeding and opening, which therefore meet no
    // refused lock.
    sharedMode = true;
    const IndexLockCalls refusing{refuseLock, plainUnlock};
    setIndexLockCalls(&refusing);
    int32_t offset = 0;
    // The script holds one message for these two calls: the lookup just reports -1, while the
    // posting asks the user.
    EXPECT_EQ(-1, f.lookUpCode("TV", offset));
    EXPECT_EQ(-1, f.postQuantities("TV", -1, 0, h));
    // The normal lock calls come back before the index is closed and before later tests run.
    setIndexLockCalls(nullptr);
    f.closeIndex();
    f.closeDataFile();
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    EXPECT_EQ(before, dir.read("COUNT.DAT"));
}

TEST_F(InventoryUiTest, ASerialUnitWhoseRecordIsLockedIsPassedOverAfterCancel) {
    ConfigGuard config;
    sharedMode = true;
    NoWaits waits;
    ScopedEnv env(waits);
    {
        SerialFunc f(nullptr);
        const int h = f.openDataFile(FileServices::kReadWrite);
        f.openIndexes();
        TSerialStruct u = unit("TV", "A1", 1);
        const int32_t at = f.writeUnit(h, 0, u);
        f.addKeys("TV", "A1", 1, at);
    }
    const std::string before = dir.read("SERIAL.DAT");
    const int other = ::open(dir.file("SERIAL.DAT").c_str(), O_RDWR | O_CLOEXEC);
    // A unit record is 98 bytes long and the first one starts at 98, so this covers the unit
    // seeded above and nothing else.
    ASSERT_TRUE(regionlock::tryLock(other, 98, 98));

    start({"expect message Unable to obtain required file lock.", "answer Cancel"});
    SortedSerialItems units(2, 2);
    // Same code, serial and stock number as the saved unit, but with invoice 77. Had the update
    // gone through, both SERIAL.DAT and SERINV.IDX would show it.
    units.insert(new TSerialStruct(unit("TV", "A1", 1, 77)));
    // The result is still 1: Cancel skips the locked unit without making the whole update fail.
    EXPECT_EQ(1, SerialFunc(nullptr).updateSerials(units, kInvoice, 0));
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    EXPECT_EQ(before, dir.read("SERIAL.DAT"));
    EXPECT_TRUE(indexEntries(dir.file("SERINV.IDX")).empty());
    ::close(other);
}

}  // namespace
