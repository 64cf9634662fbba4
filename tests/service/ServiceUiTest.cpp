// Dialog flows of the service-order store, played on the script display over a temporary data
// directory; the files are read back afterwards.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "inventory/UsageReferences.h"
#include "service/SOFunc.h"
#include "storage/Env.h"
#include "storage/FileServices.h"
#include "storage/RegionLock.h"
#include "storage/TLineItem.h"
#include "tests/service/ServiceFixture.h"

using namespace sotest;

namespace {

// Tests here work in two ways. Either runCommands plays the whole program from its start dialog,
// or a test starts a script itself and calls one SOFunc method directly. In both cases the proof
// is what the index and data files hold afterwards.
class ServiceUiTest : public ServiceTest {
  protected:
    // Passes 0 for duplicates where keys() defaults to 1. A missing SOINFO.IDX also gives an empty
    // list, so an empty result alone does not show that the index exists.
    Entries soKeys() const { return keys("SOINFO.IDX", 0); }
    // The program from its start: the commands chosen from the menu, then Alt+X.
    int runCommands(std::vector<std::string> steps) {
        // Dialog 1124 comes up at the start and is closed here, so the steps of a test begin at
        // the menu.
        std::vector<std::string> script{"expect dialog 1124", "click 1"};
        script.insert(script.end(), steps.begin(), steps.end());
        script.push_back("key Alt+X");
        return play(script);
    }
};

// Verify Indexes > Service Orders on a fresh directory makes the files and shows no message;
// the start registered the service-order answers of the inventory's questions.
TEST_F(ServiceUiTest, TheMenuRunsVerificationAndTheStartRegistersTheScans) {
    {
        SOFunc so(nullptr);
        so.openIndexes();
        // Plants a key for SO 499 with no header record behind it. Verification has to drop it,
        // which is what makes the empty index checked below meaningful.
        so.addInfoKey(499, 0);
        so.closeIndexes();
    }
    ASSERT_EQ(0, runCommands({"menu 205", "menu 223", "expect dialog 1048", "click 2"}))
        << transcript();
    EXPECT_TRUE(transcriptHas("open progress \"Verifying SO Indexes\"")) << transcript();
    EXPECT_TRUE(dir.exists("SOJOB.DAT"));
    EXPECT_TRUE(soKeys().empty());

    // The program has ended by now, but its registrations are still held, so the questions can be
    // asked directly.
    SortedSerialItems units(1, 1);
    units.insert(new TSerialStruct(unit("A", "1", 7, 0)));
    EXPECT_EQ(1, usage::ask(usage::SerialScan::serviceOrderUnits, nullptr, units));
    SummaryCodeCollection codes(1, 1, 0, 0);
    EXPECT_EQ(1, usage::ask(usage::CodeScan::serviceOrderLines, nullptr, codes));
    newSO(7, parts({{"abc", 1}}));
    EXPECT_EQ(usage::kCodeInUse,
              usage::codeInUse(usage::CodeHolder::serviceOrders, nullptr, "abc"));
    EXPECT_EQ(usage::kCodeUnused, usage::codeInUse(usage::CodeHolder::serviceOrders, nullptr, "Z"));
    EXPECT_EQ(1, usage::canRenameCode(usage::CodeHolder::serviceOrders, nullptr, "abc"));
    EXPECT_EQ(1, usage::renameCode(usage::CodeHolder::serviceOrders, nullptr, "abc", "XYZ"));
    // SOITEMS.DAT begins with a header record of 117 bytes, so offset 117 is the first item: 117 /
    // 117 = index 1 in recordAt. The rename must have reached the record on disk.
    EXPECT_EQ("XYZ", fieldText(recordAt<TSOItem>("SOITEMS.DAT", 117).stockCode));
    // The registrations outlive the program run, so they are removed here to keep them from
    // reaching later tests in the same process.
    usage::clearScans();
}

TEST_F(ServiceUiTest, TheSequenceRefusesNumbersNotAboveTheNextOrTooLong) {
    {
        SOFunc so(nullptr);
        so.openIndexes();
        // Keys 1 to 37 make 38 the next number, the value the first entry below is refused for.
        for (int32_t n = 1; n <= 37; ++n) so.addInfoKey(n, 590 * n);
        so.closeIndexes();
    }
    // 38 is refused because it equals the next number and must be above it. 100000000 is refused
    // because it has nine digits and the limit is 99999999. After each refusal the dialog returns
    // with the entry still in place, and 500 is then accepted.
    start({"expect dialog 1051", "expect text 101 Next Service Order Number", "expect text 102 0",
           "set 102 38", "click 1",
           "expect message The new number must be greater than the current next number.",
           "answer OK", "expect dialog 1051", "expect text 102 38", "set 102 100000000", "click 1",
           "expect message 99999999", "answer OK", "expect dialog 1051",
           "expect text 102 100000000", "set 102 500", "click 1"});
    SOFunc(nullptr).setSOSequence();
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    const Entries keys = soKeys();
    ASSERT_EQ(38u, keys.size());
    // Choosing 500 is stored as a key for 499 with offset 0, one below the wanted number. That is
    // the 38th key beside the 37 seeded ones.
    EXPECT_EQ((std::pair<std::string, int32_t>{"00000499", 0}), keys.back());

    SOFunc so(nullptr);
    so.openIndexes();
    EXPECT_EQ(500, so.nextSONumber());
    // The placeholder moves the sequence on but must not be found as a service order.
    EXPECT_EQ(-1, so.findSO(499));
    so.closeIndexes();
}

TEST_F(ServiceUiTest, TheSequenceCancelledWritesNothing) {
    start({"expect dialog 1051", "set 102 30", "click 2"});
    SOFunc(nullptr).setSOSequence();
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    EXPECT_TRUE(soKeys().empty());
}

// Another workstation appends a job: the save asks, and Cancel stops it with nothing written.
TEST_F(ServiceUiTest, ASaveWhoseAppendLockIsRefusedAsksAndStopsOnCancel) {
    shareDataDirectory();
    SOFunc so(nullptr);
    const int jobs = so.openJobFile(FileServices::kReadWrite);
    const int items = so.openItemFile(FileServices::kReadWrite);
    so.openIndexes();
    // Taken after the files are opened, so that anything the opening writes is already part of the
    // comparison.
    const std::string before = dir.read("SOJOB.DAT");
    const int other = ::open(dir.file("SOJOB.DAT").c_str(), O_RDWR | O_CLOEXEC);
    // The lock is held through a second descriptor, which plays the other workstation. It stays
    // held until the end of the test, so Retry meets the same refusal.
    ASSERT_TRUE(regionlock::tryLock(other, 501, 501));

    so.header().soNumber = 9;
    auto* job = new SOJobStructure();
    auto parts = std::make_unique<SortedLineItems>(10, 10, 150);
    auto* line = new TLineItem();
    setFieldText(line->code, "A");
    line->now = 1;
    parts->insert(line);
    job->setParts(std::move(parts));
    so.jobs().insert(job);

    start({"expect message Unable to obtain required file lock.", "answer Retry",
           "expect message Unable to obtain required file lock.", "answer Cancel"});
    EXPECT_EQ(-1, so.saveJobs(jobs, items));
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    so.closeIndexes();
    so.closeItemFile();
    so.closeJobFile();
    EXPECT_EQ(before, dir.read("SOJOB.DAT"));
    // 117 bytes is the header record alone, so the part line was not written either.
    EXPECT_EQ(117u, dir.read("SOITEMS.DAT").size());
    EXPECT_TRUE(keys("SOJOB.IDX").empty());
    ::close(other);
}

}  // namespace
