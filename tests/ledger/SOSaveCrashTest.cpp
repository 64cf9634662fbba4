// Service-order saves ended at each point of the journal, then finished by the next
// workstation: the SO whole or absent, its parts, deposit and completion posted once.
#include <functional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "service/SOFunc.h"
#include "storage/FileServices.h"
#include "storage/KeyIndex.h"
#include "storage/RecordFile.h"
#include "storage/SOJobStructure.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"
#include "tests/e2e/store_day/LedgerCheck.h"
#include "tests/ledger/CrashPoints.h"
#include "tests/support/ProgramState.h"
#include "tests/support/TempDir.h"

namespace {

constexpr int32_t kCustomer = 7;
constexpr float kStart = 10;
const RecordFileSpec<TSOHeader> kHeaders{"SOINFO.DAT"};

class SOSaveCrashTest : public ::testing::Test {
  protected:
    void SetUp() override {
        usePaths(dir.path(), dir.path());
        sharedMode = true;
        SOFunc::registerJournalKinds();
        crashpoints::makeStockCodes({{"A", kStart}, {"B", kStart}});
        ASSERT_EQ(1, newSO());  // every file there before the first crash
    }

    static void addPart(SOJobStructure& job, const char* code, float quantity) {
        auto* line = new TLineItem;
        setFieldText(line->code, code);
        line->now = quantity;
        line->price = 5;
        job.parts()->insert(line);
    }

    // An SO of one job with 2 A and 1 B, and a deposit of 4.00 in cash.
    static int newSO() {
        SOFunc so(nullptr);
        so.clearHeader();
        TSOHeader& h = so.header();
        h.customerNumber = kCustomer;
        h.prepaid = 4;
        auto* job = new SOJobStructure();
        job->jobNumber = 1;
        job->setParts(std::make_unique<SortedLineItems>(10, 10, 150));
        addPart(*job, "A", 2);
        addPart(*job, "B", 1);
        so.jobs().insert(job);
        TSOHeader deposit = h;
        deposit.cashTendered = 4;
        bool jobsSaved = false;
        return so.saveNewSO(jobsSaved, &deposit) > 0 && jobsSaved ? 1 : -1;
    }

    static int32_t lastNumber() {
        KeyIndex numbers(kSOInfoIndexes[0]);
        KeyEntry e;
        return numbers.last(e) == KeyIndex::kFound ? std::atoi(e.key.c_str()) : -1;
    }

    // Holds the last SO as Edit SO and Complete SO do: its header offset, its three files open,
    // its jobs loaded and its header marked.
    static int32_t holdLast(SOFunc& so) {
        const int32_t number = lastNumber();
        so.openIndexes();
        const int32_t at = so.findSO(number);
        const int info = so.openInfoFile(FileServices::kReadWrite);
        const int jobs = so.openJobFile(FileServices::kReadWrite);
        const int items = so.openItemFile(FileServices::kReadWrite);
        if (at <= 0 || so.readInfo(info, at) != 1) return -1;
        so.header().beingEdited = 1;
        so.writeInfo(info, at);
        so.loadJobs(jobs, number, items);
        so.closeIndexes();
        return so.jobs().count() == 1 ? at : -1;
    }

    // Gives the parts of the last SO new quantities, told apart by round, and saves it.
    static int editLast(int round) {
        SOFunc so(nullptr);
        const int32_t at = holdLast(so);
        if (at <= 0) return -1;
        LIDCollection& parts = *(**so.jobs().at(0)).parts();
        for (uint16_t n = 0; n < parts.count(); ++n) (**parts.at(n)).now = float(3 + round % 2);
        so.computeTotals();
        return so.saveChange(at) == 1 ? 1 : -1;
    }

    // Completes the last SO, paid in cash but for 5.00 on account.
    static int completeLast() {
        SOFunc so(nullptr);
        const int32_t at = holdLast(so);
        if (at <= 0) return -1;
        so.computeTotals();
        TSOHeader& h = so.header();
        h.cashTendered = h.subtotal + h.tax + h.gst - 5;
        h.balance = 5;
        return so.saveCompletion(at) == 1 ? 1 : -1;
    }

    // On hand less the parts of the completed SOs, each taken once.
    static LedgerTable expectedStock() {
        LedgerTable table;
        table.onHand = {{"A", kStart}, {"B", kStart}};
        std::set<int32_t> completed;
        RecordFile<TSOHeader> headers(kHeaders);
        headers.openOnce(FileServices::kRead);
        for (int32_t n = 1; n < headers.recordCount(); ++n)
            if (headers.read(headers.offsetOf(n)) == 1 && headers.record().status == 1)
                completed.insert(headers.record().soNumber);
        RecordFile<TSOItem> items(kSOItemFile);
        items.openOnce(FileServices::kRead);
        KeyIndex keys(kSOItemIndexes[0]);
        KeyEntry e;
        for (int16_t rc = keys.first(e); rc == KeyIndex::kFound; rc = keys.next(e))
            if (items.readEntry(kSOItemIndexes[0], e) == 1 &&
                completed.count(items.record().soNumber))
                table.onHand[std::string(fieldText(items.record().stockCode))] -=
                    items.record().quantity;
        return table;
    }

    // Each round judged by the ledger check.
    void endAtEveryPoint(const std::function<int()>& save,
                         const std::function<int()>& prepare = {}) {
        crashpoints::everyPoint(
            save, prepare, [this] { EXPECT_EQ("", checkLedger(dir.path(), expectedStock())); });
    }

    ProgramState state;
    TempDir dir;
};

TEST_F(SOSaveCrashTest, ANewSOWithItsDepositEndedAnywhereIsFinishedOnce) {
    endAtEveryPoint([] { return newSO(); });
}

TEST_F(SOSaveCrashTest, AnEditEndedAnywhereIsFinishedOnce) {
    int round = 0;
    endAtEveryPoint([&round] { return editLast(round); },
                    [&round] { return ++round % 4 == 1 ? newSO() : 1; });
}

TEST_F(SOSaveCrashTest, ACompletionEndedAnywhereIsFinishedOnce) {
    endAtEveryPoint([] { return completeLast(); }, [] { return newSO(); });
}

}  // namespace
