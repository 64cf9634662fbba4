// The service-order cross-references and maintenance on small data directories, read back from
// the files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "inventory/UsageReferences.h"
#include "sales/CustomerUsage.h"
#include "service/SOFunc.h"
#include "service/ServiceReferences.h"
#include "storage/FileServices.h"
#include "storage/KeyIndex.h"
#include "storage/Pools.h"
#include "storage/RecordFileUi.h"
#include "storage/SummaryItems.h"
#include "tests/service/ServiceFixture.h"
#include "tests/support/ProgressFaults.h"
#include "tests/support/ScriptedRecordFileUi.h"

using namespace sotest;

namespace {

// Files that a snapshot holds and a restore writes back: three data files and four indexes.
// COUNT.DAT and SERIAL.DAT are not among them, so a test that cares about stock reads those two
// itself.
const char* const kFiles[] = {"SOINFO.DAT", "SOJOB.DAT", "SOITEMS.DAT", "SOINFO.IDX",
                              "SO_OUT.IDX", "SOJOB.IDX", "SOITEM.IDX"};

// Offsets in these tests are record numbers times the record size: 590 bytes for a header, 501 for
// a job, 117 for a part. Record 0 of each file holds no service order, so the first header lies at
// 590, the first job at 501 and the first part at 117.
class SOMaintenanceTest : public ServiceTest {
  protected:
    std::map<std::string, std::string> snapshot() const {
        std::map<std::string, std::string> files;
        for (const char* name : kFiles) files[name] = dir.read(name);
        return files;
    }
    // Writing whole files also brings back one that was removed since the snapshot, which the
    // verification test needs after it has deleted SO_OUT.IDX.
    void restore(const std::map<std::string, std::string>& files) const {
        for (const auto& [name, bytes] : files) dir.write(name, bytes);
    }
    // The logical content of the four indexes. Comparing entries instead of file bytes lets a
    // rebuilt index count as equal even if its pages are laid out differently.
    struct AllKeys {
        Entries info, out, jobs, items;
        bool operator==(const AllKeys&) const = default;
    };
    // The 0 names an index without duplicate keys. Jobs and parts can share a key, as A and B do
    // on job 0 of SO 42, so their indexes are read with the default.
    AllKeys allKeys() const {
        return {keys("SOINFO.IDX", 0), keys("SO_OUT.IDX", 0), keys("SOJOB.IDX"),
                keys("SOITEM.IDX")};
    }
    // SO 1 (the first header) marked deleted without its keys, its jobs and parts left live.
    static void deleteFirstSO() {
        // The header is read, flagged and written back through one session, and both of its keys
        // are then removed. Job and part records keep their own flags, which is why later tests
        // still find the jobs and parts of SO 1.
        Session s;
        s.so.readInfo(s.info, 590);
        s.so.header().deleted = 1;
        s.so.writeInfo(s.info, 590);
        s.so.deleteInfoKey(1, 590);
        s.so.deleteOutstandingKey(1);
    }
    // A file that neither opens nor can be made again.
    void unopenable(const char* name) const {
        // The link points into a directory that does not exist, so opening fails and creating the
        // file through the link fails too. Unlike removed permissions, this also works when the
        // tests run as root.
        std::filesystem::remove(dir.file(name));
        std::filesystem::create_symlink(dir.file("missing/file"), dir.file(name));
    }
    static void addKey(const char* index, int16_t duplicates, const std::string& key,
                       int32_t offset) {
        // The index object lives for this one statement, so it is gone before the code under test
        // opens the same file. The duplicates argument must match the index: 0 for SOINFO.IDX and
        // SO_OUT.IDX, 1 for SOJOB.IDX and SOITEM.IDX.
        KeyIndex(index, duplicates).add(key, offset);
    }
    static void removeKey(const char* index, int16_t duplicates, const std::string& key,
                          int32_t offset) {
        KeyIndex(index, duplicates).remove(key, offset);
    }
    // SO 42 open for customer 5: job 0 with A 1 and B 2 (parts at 117 and 234), job 3 with C 1
    // (at 351); SO 43 complete for customer 6 on 19950228 with A 7 (at 468).
    void twoSOs() {
        // The order of creation fixes the offsets that the tests quote. Headers land at 590 and
        // 1180, jobs at 501, 1002 and 1503. Saving SO 43 before job 3 would move C from 351 and
        // break the expected keys.
        newSO(42, parts({{"A", 1}, {"B", 2}}), 0, 0, 5);
        {
            Session s;
            s.load(590);
            addJob(s, 3, parts({{"C", 1}}));
            ASSERT_EQ(1, s.so.saveJobs(s.jobs, s.items));
        }
        newSO(43, parts({{"A", 7}}), 0, 1, 6, "19950228");
    }
    static std::unique_ptr<SummaryCodeCollection> codeList(
        std::initializer_list<const char*> codes) {
        // The collection takes over each item's pointer on insert. It keeps its codes sorted, so
        // the results read back by index follow code order and not the order given here.
        auto list = std::make_unique<SummaryCodeCollection>(10, 10, 0, 0);
        for (const char* code : codes) {
            auto item = takeCodeSummaryItem();
            setFieldText(item->code, code);
            list->insert(item.release());
        }
        return list;
    }
    static std::vector<std::string> codesOf(CDSummaryDCollection& list) {
        std::vector<std::string> codes;
        for (uint16_t i = 0; i < list.count(); ++i)
            codes.emplace_back(fieldText((*list.at(i))->code));
        return codes;
    }
};

TEST_F(SOMaintenanceTest, UsageOfStockCodesAndCustomers) {
    twoSOs();
    // Customer 7 is known only from this completed SO, so the customer scan below has to count
    // history as well as open orders.
    newSO(44, parts({{"P", 1}}), 0, 1, 7, "19900101");
    // SO 44's part was purged: its key is gone.
    removeKey("SOITEM.IDX", 1, "00000044 000", 585);
    // The record still names SO 44 after its key is gone. P must therefore be answered as unused
    // because the part is no longer keyed, not because its data has vanished.
    ASSERT_EQ(44, recordAt<TSOItem>("SOITEMS.DAT", 585).soNumber);

    SOFunc so(nullptr);
    EXPECT_EQ(1, so.stockCodeHasSOs("B"));  // open
    EXPECT_EQ(1, so.stockCodeHasSOs("A"));  // open and complete
    EXPECT_EQ(0, so.stockCodeHasSOs("P"));
    EXPECT_EQ(0, so.stockCodeHasSOs("Z"));
    EXPECT_EQ(1, so.customerHasSOs(6));
    // Customer 6 has an SO and -6 has none: the sign is part of the number, and a match on the
    // absolute value would fail here.
    EXPECT_EQ(0, so.customerHasSOs(-6));

    // A scan strikes out the codes it finds in use and leaves the unused ones. A and C are on SO
    // 42 and go; D was never used and P has lost its key, so both stay.
    auto list = codeList({"A", "C", "D", "P"});
    EXPECT_EQ(1, so.scanStockCodes(*list));
    EXPECT_EQ((std::vector<std::string>{"D", "P"}), codesOf(*list));

    SummaryCustCollection customers(10, 10, 154, 0);
    for (int32_t n : {-5, 5, 7, 8}) {
        auto c = takeCustSummaryItem();
        c->number = n;
        customers.insert(c.release());
    }
    // 5 is struck out through the open SO 42 and 7 through the completed SO 44. -5 and 8 match no
    // header and remain, in ascending order.
    EXPECT_EQ(1, so.scanCustomers(customers));
    ASSERT_EQ(2u, customers.count());
    EXPECT_EQ(-5, (*customers.at(0))->number);
    EXPECT_EQ(8, (*customers.at(1))->number);

    // A part file that cannot be opened is no "unused".
    unopenable("SOITEMS.DAT");
    // Z was answered 0 a moment ago with the file readable, so the 1 comes from the failed open
    // alone.
    EXPECT_EQ(1, so.stockCodeHasSOs("Z"));
    unopenable("SOINFO.DAT");
    EXPECT_EQ(1, so.customerHasSOs(99));
}

// What the customer maintenance hears from the service orders: a file that cannot be read
// is "not checked", never "unused" nor "on a service order".
TEST_F(SOMaintenanceTest, CustomerMaintenanceAnswers) {
    twoSOs();
    // The questions below go through the customer maintenance's own interface, which reaches the
    // service orders through the answers registered here.
    registerServiceAnswers();
    using custusage::Holder;
    EXPECT_EQ(custusage::kReferred, custusage::refersTo(Holder::serviceOrders, nullptr, 6));
    EXPECT_EQ(custusage::kNotReferred, custusage::refersTo(Holder::serviceOrders, nullptr, 7));
    SummaryCustCollection batch(10, 10, 154, 0);
    for (int32_t n : {5, 7}) {
        TCustSummaryItem* c = allocCustSummaryItem();
        *c = TCustSummaryItem{};
        c->number = n;
        batch.insert(c);
    }
    // The batch follows the same rule as a direct scan: customer 5 is referred to and leaves the
    // list, 7 is not and stays.
    EXPECT_EQ(1, custusage::scan(Holder::serviceOrders, nullptr, batch));
    ASSERT_EQ(1u, batch.count());
    EXPECT_EQ(7, (*batch.at(0))->number);
    EXPECT_EQ(1, custusage::change(Holder::serviceOrders, nullptr, 6, 8));
    // Offset 1180 is the header of SO 43, the one order of customer 6. A completed order is
    // renumbered too.
    EXPECT_EQ(8, recordAt<TSOHeader>("SOINFO.DAT", 1180).customerNumber);

    unopenable("SOINFO.DAT");
    EXPECT_EQ(custusage::kNotChecked, custusage::refersTo(Holder::serviceOrders, nullptr, 8));
    // A change that cannot open the headers reports -1, so the caller can tell it from a change
    // that was carried out.
    EXPECT_EQ(-1, custusage::change(Holder::serviceOrders, nullptr, 8, 9));
    custusage::clear();
}

// An SO or a part that could not be read (a failing disk) may name any customer or code: the
// questions answer as for a file not opened, that the customer or code is in use.
TEST_F(SOMaintenanceTest, QuestionsThatCouldNotReadTheirFileAnswerInUse) {
    // Neither customer 7 nor code C is on these orders, so the true answer to both questions is 0.
    // The last two checks confirm that once reads work again, which leaves the failing reads as
    // the cause of each 1.
    newSO(1, parts({{"A", 1}}), 0, 0, 5);
    newSO(2, parts({{"B", 1}}), 0, 0, 6);
    recordtest::ScriptedUi ui;
    EXPECT_EQ(1, recordtest::askWhileReadsFail(ui, dir.file("SOINFO.DAT"),
                                               [] { return SOFunc(nullptr).customerHasSOs(7); }));
    EXPECT_EQ(1, recordtest::askWhileReadsFail(ui, dir.file("SOITEMS.DAT"), [] {
                  return SOFunc(nullptr).stockCodeHasSOs("C");
              }));
    EXPECT_EQ(0, SOFunc(nullptr).customerHasSOs(7));
    EXPECT_EQ(0, SOFunc(nullptr).stockCodeHasSOs("C"));
}

TEST_F(SOMaintenanceTest, ScansOfEmptyIndexesAndListsThatEmpty) {
    SOFunc so(nullptr);
    auto list = codeList({"A"});
    // With no service orders there is nothing to strike out: the scan succeeds and the list comes
    // back whole.
    EXPECT_EQ(1, so.scanStockCodes(*list));
    EXPECT_EQ((std::vector<std::string>{"A"}), codesOf(*list));

    twoSOs();
    recordtest::ScriptedUi ui;
    ScopedRecordFileUi scoped(ui);
    int steps = 0;
    // Returning 0 lets the walk go on. The counter thus shows how many parts were visited before
    // the scan ended by itself.
    ui.onProgressStep = [&] {
        ++steps;
        return int16_t(0);
    };
    auto one = codeList({"A"});
    EXPECT_EQ(1, so.scanStockCodes(*one));
    EXPECT_EQ(0u, one->count());
    // Of the four parts, the second in key order carries A: the walk went no further.
    EXPECT_EQ(2, steps);
    EXPECT_EQ((std::vector<std::string>{"Scanning Service Orders"}), ui.progressTitles);
}

TEST_F(SOMaintenanceTest, RewritesOfCustomersAndCodes) {
    // The two spellings test that a rename compares case: abc and ABC are different codes. The
    // customers are mixed so that SO 3, of customer 6, must keep its number.
    newSO(1, parts({{"abc", 1}}), 0, 0, 5);
    newSO(2, parts({{"ABC", 1}}), 0, 1, 5, "19950101");
    newSO(3, parts({{"abc", 1}}), 0, 0, 6);
    newSO(4, parts({}), 0, 0, 5);
    {  // SO 4 deleted but still keyed.
        Session s;
        // 2360 is 4 * 590, the header of SO 4. Its key stays in SOINFO.IDX, so the customer change
        // still reaches the record.
        s.so.readInfo(s.info, 2360);
        s.so.header().deleted = 1;
        s.so.writeInfo(s.info, 2360);
    }
    std::string expected = dir.read("SOINFO.DAT");
    // The customer number starts at byte 8 of a header, and going from 5 to 9 changes just its low
    // byte. For SO 2 that is byte 2 * 590 + 8 = 1188. Comparing the whole file proves that no
    // other byte was touched.
    for (int record : {1, 2, 4}) expected[std::size_t(record * 590 + 8)] = 9;
    SOFunc so(nullptr);
    EXPECT_EQ(1, so.changeCustomer(5, 9));
    EXPECT_EQ(expected, dir.read("SOINFO.DAT"));

    EXPECT_EQ(1, so.renameStockCode("abc", "XYZ"));
    const std::vector<TSOItem> items = records<TSOItem>("SOITEMS.DAT");
    // Index 0 is the record without a part, so at(1) to at(3) are the parts of SOs 1 to 3.
    EXPECT_EQ("XYZ", fieldText(items.at(1).stockCode));
    EXPECT_EQ("ABC", fieldText(items.at(2).stockCode));
    EXPECT_EQ("XYZ", fieldText(items.at(3).stockCode));
}

TEST_F(SOMaintenanceTest, TheAllocationSumCountsThePartsOfOpenSOs) {
    newSO(1, parts({{"A", 2}}));
    newSO(2, parts({{"A", 3}, {"0", 1}}));
    // This SO is complete, so its 7 must stay out of the sum: A comes to 2 + 3 = 5 and not 12.
    newSO(3, parts({{"A", 7}}), 0, 1, 0, "19950101");
    auto list = codeList({"B"});
    (*list->at(0))->quantity = 4;
    SOFunc so(nullptr);
    EXPECT_EQ(1, so.validateAllocations(*list));
    // Codes met on open orders are added to the list, among them the code "0". B is on no order
    // and keeps the quantity 4 it came with, so the sum does not reset entries it was given.
    ASSERT_EQ((std::vector<std::string>{"0", "A", "B"}), codesOf(*list));
    EXPECT_EQ(1.0f, (*list->at(0))->quantity);
    EXPECT_EQ(5.0f, (*list->at(1))->quantity);
    EXPECT_EQ(4.0f, (*list->at(2))->quantity);
    // Parts that cannot be loaded make no sum of every open SO: the batch then writes nothing.
    unopenable("COUNT.DAT");
    auto partial = codeList({});
    EXPECT_EQ(-1, so.validateAllocations(*partial));
}

// One job is one parts list: two codes on one job are held together, on two jobs of one SO not.
TEST_F(SOMaintenanceTest, AJobWithPartsOfBothCodesHoldsBoth) {
    twoSOs();
    const auto holder = usage::CodeHolder::serviceOrders;
    registerServiceAnswers();
    // A and B share job 0 of SO 42. C is on job 3 of the same SO, so A with C counts as unused
    // even though one order holds both.
    EXPECT_EQ(usage::kCodeInUse, usage::documentHoldsBoth(holder, nullptr, "B", "A"));
    EXPECT_EQ(usage::kCodeUnused, usage::documentHoldsBoth(holder, nullptr, "A", "C"));
    EXPECT_EQ(usage::kCodeUnused, usage::documentHoldsBoth(holder, nullptr, "A", "Z"));
    usage::clearScans();
}

TEST_F(SOMaintenanceTest, VerificationMendsEachDamage) {
    twoSOs();
    const AllKeys expected = allKeys();
    // SO 43 is complete, so the index of outstanding orders holds SO 42 alone. The first damage
    // below adds SO 43 to it again.
    ASSERT_EQ((Entries{{"00000042", 590}}), expected.out);
    const auto correct = snapshot();

    struct Damage {
        const char* what;
        std::function<void()> apply;
    };
    // Each damage acts on a restored directory. Offset 501 is job 0 of SO 42, so the key for SO 99
    // contradicts the record it points to. The headers end at 3 * 590 = 1770, well before 5900.
    // Offset 0 is record 0, which holds no order.
    const Damage damages[] = {
        {"none", [] {}},
        {"SO_OUT key of a completed SO", [] { addKey("SO_OUT.IDX", 0, "00000043", 1180); }},
        {"missing part key", [] { removeKey("SOITEM.IDX", 1, "00000042 003", 351); }},
        {"job entry naming another SO", [] { addKey("SOJOB.IDX", 1, "00000099", 501); }},
        {"entry past the end", [] { addKey("SOINFO.IDX", 0, "00000050", 5900); }},
        {"sequence placeholder", [] { addKey("SOINFO.IDX", 0, "00000499", 0); }},
        {"SO_OUT.IDX gone", [&] { std::filesystem::remove(dir.file("SO_OUT.IDX")); }},
    };
    for (const Damage& damage : damages) {
        restore(correct);
        damage.apply();
        SOFunc so(nullptr);
        EXPECT_EQ(1, so.verifyIndexes()) << damage.what;
        EXPECT_TRUE(expected == allKeys()) << damage.what;
    }
    // On undamaged files verification must leave data and indexes as they were byte for byte, not
    // merely with equal keys.
    restore(correct);
    SOFunc(nullptr).verifyIndexes();
    EXPECT_TRUE(correct == snapshot());
}

TEST_F(SOMaintenanceTest, VerificationWithoutItsHeaderFileDoesNothing) {
    twoSOs();
    // This wrong key would be mended if the headers could be read. It has to survive here, since
    // without headers there is no way to tell which keys are right.
    addKey("SO_OUT.IDX", 0, "00000043", 1180);
    const auto before = snapshot();
    unopenable("SOINFO.DAT");
    EXPECT_EQ(-1, SOFunc(nullptr).verifyIndexes());
    for (const char* index : {"SO_OUT.IDX", "SOJOB.IDX", "SOITEM.IDX"})
        EXPECT_EQ(before.at(index), dir.read(index)) << index;
}

TEST_F(SOMaintenanceTest, PackDropsDeletedRecordsAndMovesTheKeys) {
    newSO(1, parts({{"A", 1}}));
    newSO(2, parts({{"B", 1}}));
    deleteFirstSO();
    std::string jobs = dir.read("SOJOB.DAT");
    const std::string wholeJobs = jobs;
    // Seven stray bytes do not fill a 501-byte record, so the pack cuts them off. The jobs of SO 1
    // are not flagged themselves and stay, which is why the result equals the file before the
    // bytes were added.
    dir.write("SOJOB.DAT", jobs + "partial");
    SOFunc so(nullptr);
    EXPECT_EQ(1, so.packSOs());
    const std::vector<TSOHeader> headers = records<TSOHeader>("SOINFO.DAT");
    ASSERT_EQ(2u, headers.size());
    // Record 0 and SO 2 remain, 2 * 590 bytes. SO 2 moves from 1180 to 590, and both of its header
    // keys must follow.
    EXPECT_EQ(1180u, dir.read("SOINFO.DAT").size());
    EXPECT_EQ(2, headers.at(1).soNumber);
    EXPECT_EQ((Entries{{"00000002", 590}}), keys("SOINFO.IDX", 0));
    EXPECT_EQ((Entries{{"00000002", 590}}), keys("SO_OUT.IDX", 0));
    EXPECT_EQ(wholeJobs, dir.read("SOJOB.DAT"));
}

// The descriptor through which this process has the file open, or -1.
int openHandleOf(const std::string& path) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        // A descriptor can be closed between listing and reading its link, so such an error skips
        // the entry instead of throwing. The path must match the link's target exactly, and a path
        // that itself runs through a symbolic link would not be found.
        std::error_code error;
        const auto target = std::filesystem::read_symlink(entry.path(), error);
        if (!error && target == path) return std::stoi(entry.path().filename().string());
    }
    return -1;
}

// A pack of the headers stopped at its third record, by Cancel or by a disk that no longer
// takes writes, keeps every live SO; the job and part files are left as they are.
TEST_F(SOMaintenanceTest, APackStoppedMidFileLosesNoLiveRecord) {
    for (const bool failWrite : {false, true}) {
        SCOPED_TRACE(failWrite ? "failed write" : "Cancel");
        // Both rounds use the same directory, so the files of the first must go before the second
        // creates its orders at the same offsets.
        for (const char* name : kFiles) std::filesystem::remove(dir.file(name));
        for (int32_t n = 1; n <= 4; ++n) newSO(n, parts({{"A", 1}}));
        deleteFirstSO();
        const std::string jobs = dir.read("SOJOB.DAT");
        const std::string items = dir.read("SOITEMS.DAT");
        {
            recordtest::ScriptedUi ui;
            ScopedRecordFileUi scoped(ui);
            int steps = 0;
            ui.onProgressStep = [&] {
                // By the third step the pack has begun to handle live records behind the deleted
                // SO 1, so the stop falls while the file is partly rewritten.
                if (++steps != 3) return int16_t(0);
                if (!failWrite) return int16_t(1);
                const std::string path = dir.file("SOINFO.DAT");
                // A read-only descriptor takes the place of the one the pack has open. Reading
                // through that number still works, but the next write fails, much as on a disk
                // that refuses writes.
                const int readOnly = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
                ::dup2(readOnly, openHandleOf(path));
                ::close(readOnly);
                return int16_t(0);
            };
            EXPECT_EQ(-1, SOFunc(nullptr).packSOs());
        }
        EXPECT_EQ(jobs, dir.read("SOJOB.DAT"));
        EXPECT_EQ(items, dir.read("SOITEMS.DAT"));
        // The stopped pack may leave keys that no longer fit the moved records. Verification
        // rebuilds them first, so the loop below judges which orders survived in the data.
        SOFunc(nullptr).verifyIndexes();
        std::vector<int32_t> live;
        for (const auto& [key, offset] : keys("SOINFO.IDX", 0)) {
            const TSOHeader h = recordAt<TSOHeader>("SOINFO.DAT", offset);
            EXPECT_EQ(key, numberKey(h.soNumber));
            live.push_back(h.soNumber);
        }
        EXPECT_EQ((std::vector<int32_t>{2, 3, 4}), live);
        EXPECT_EQ(3u, keys("SO_OUT.IDX", 0).size());
        // Four jobs and four parts are still keyed though only three orders live: those of SO 1
        // were never flagged, and the pack stopped before these files.
        EXPECT_EQ(4u, keys("SOJOB.IDX").size());
        EXPECT_EQ(4u, keys("SOITEM.IDX").size());
    }
}

TEST_F(SOMaintenanceTest, PurgeMarksOldCompletedSOsAndTouchesNoStock) {
    seedCodes({stockCode("A", 10)});
    seedUnits({unit("A", "S1", 0, 0)});
    // The completion dates lie on both sides of the limit 03/01/1995, which is entered month
    // first. SO 1 was completed on that very day and stays, SO 3 the day before and goes, and SO 2
    // is open and stays whatever the limit.
    newSO(1, parts({{"A", 1}}), 0, 1, 0, "19950301");
    newSO(2, parts({{"A", 1}}));
    newSO(3, parts({{"A", 1}, {"B", 2}}), 0, 1, 0, "19950228");
    const std::string count = dir.read("COUNT.DAT");
    const std::string serial = dir.read("SERIAL.DAT");

    start({"expect dialog 1048", "set 101 03/01/1995", "click 1"});
    SOFunc(nullptr).purgeHistory();
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    EXPECT_EQ((Entries{{"00000001", 590}, {"00000002", 1180}}), keys("SOINFO.IDX", 0));
    EXPECT_EQ((Entries{{"00000001", 501}, {"00000002", 1002}}), keys("SOJOB.IDX"));
    EXPECT_EQ((Entries{{"00000001 000", 117}, {"00000002 000", 234}}), keys("SOITEM.IDX"));
    // Purged records keep their place and are only flagged, while their keys are removed. SO 3 is
    // header 3 and job 3, and its two parts are records 3 and 4.
    EXPECT_EQ(1, records<TSOHeader>("SOINFO.DAT").at(3).deleted);
    EXPECT_EQ(0, records<TSOHeader>("SOINFO.DAT").at(1).deleted);
    EXPECT_EQ(1, records<SOJobStructure>("SOJOB.DAT").at(3).deleted);
    EXPECT_EQ(1, records<TSOItem>("SOITEMS.DAT").at(3).removed);
    EXPECT_EQ(1, records<TSOItem>("SOITEMS.DAT").at(4).removed);
    EXPECT_EQ(0, records<TSOItem>("SOITEMS.DAT").at(2).removed);
    EXPECT_EQ(count, dir.read("COUNT.DAT"));
    EXPECT_EQ(serial, dir.read("SERIAL.DAT"));

    // A second purge with the same date finds nothing left to do and must not change a byte in any
    // of the seven files.
    const auto after = snapshot();
    start({"expect dialog 1048", "set 101 03/01/1995", "click 1"});
    SOFunc(nullptr).purgeHistory();
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    EXPECT_TRUE(after == snapshot());
}

// A purged SO keeps its number used, also once a pack has run: the next SO takes the number
// after the highest ever handed out, which the pack keeps in the file's last record.
TEST_F(SOMaintenanceTest, NumbersOfPurgedAndPackedSOsAreNotGivenAgain) {
    newSO(1, parts({{"A", 1}}));
    newSO(2, parts({{"A", 1}}), 0, 1, 0, "19900101");
    // The number is asked for between opening and closing the indexes. A fresh object for each
    // call means the answer comes from the files and not from a count kept in memory.
    const auto next = [] {
        SOFunc so(nullptr);
        so.openIndexes();
        const int32_t number = so.nextSONumber();
        so.closeIndexes();
        return number;
    };
    start({"expect dialog 1048", "set 101 03/01/1995", "click 1"});
    SOFunc(nullptr).purgeHistory();
    ASSERT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    ASSERT_EQ((Entries{{"00000001", 590}}), keys("SOINFO.IDX", 0));
    // SO 2 no longer has a key, so the highest key is 1. The answer is still 3 because the flagged
    // record of SO 2 counts.
    EXPECT_EQ(3, next());
    {
        recordtest::ScriptedUi ui;
        ScopedRecordFileUi scoped(ui);
        ASSERT_EQ(1, SOFunc(nullptr).packSOs());
    }
    EXPECT_EQ(3, next());
    const std::vector<TSOHeader> headers = records<TSOHeader>("SOINFO.DAT");
    ASSERT_EQ(3u, headers.size());
    EXPECT_EQ(2, headers.at(2).soNumber);
    EXPECT_EQ(1, headers.at(2).deleted);
    EXPECT_EQ((Entries{{"00000001", 590}}), keys("SOINFO.IDX", 0));
}

TEST_F(SOMaintenanceTest, ACancelledPurgeEndsAfterTheCurrentSO) {
    for (int32_t n = 1; n <= 3; ++n) newSO(n, parts({{"A", 1}}), 0, 1, 0, "19900101");
    recordtest::ScriptedUi ui;
    ScopedRecordFileUi scoped(ui);
    // Cancel is given at the first step already. SO 1 is still purged in full before the purge
    // stops, so the keys of 2 and 3 remain and no order is left half done.
    ui.onProgressStep = [] { return int16_t(1); };
    start({"expect dialog 1048", "set 101 03/01/1995", "click 1"});
    SOFunc(nullptr).purgeHistory();
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    EXPECT_EQ((std::vector<std::string>{"Purging History"}), ui.progressTitles);
    EXPECT_EQ((Entries{{"00000002", 1180}, {"00000003", 1770}}), keys("SOINFO.IDX", 0));
}

}  // namespace
