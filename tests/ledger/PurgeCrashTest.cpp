// Purge Stock Codes ended at each point of the journal, then finished by the next workstation:
// each code purged with every unit and key of its own, or left whole.
#include <cstdint>
#include <set>

#include <gtest/gtest.h>

#include "inventory/CodeFunc.h"
#include "sales/SalesCommands.h"
#include "service/ServiceReferences.h"
#include "storage/RecordFile.h"
#include "tests/e2e/store_day/LedgerCheck.h"
#include "tests/ledger/CrashPoints.h"
#include "tests/ledger/SmallStore.h"
#include "tests/ledger/StoreRecords.h"
#include "tests/support/ProgramState.h"
#include "tests/support/ScriptedRecordFileUi.h"
#include "tests/support/TempDir.h"

namespace {

using namespace smallstore;

class PurgeCrashTest : public ::testing::Test {
  protected:
    ProgramState state;
    TempDir dir;
    recordtest::ScriptedUi ui;
    ScopedRecordFileUi uiGuard{ui};

    void SetUp() override {
        usePaths(dir.path(), dir.path());
        sharedMode = true;
        registerSalesUsageAnswers();
        registerServiceAnswers();
        CodeFunc::registerJournalKinds();
    }
};

// The small store holds A and S; U, no longer serialized, keeps two units, and P has nothing:
// the purge takes U and then P, one save each.
TEST_F(PurgeCrashTest, APurgeEndedAnywhereTakesEachCodeWithItsUnitsOrLeavesItWhole) {
    make();
    const int32_t u = put(kCodes, code("U", 0, 0, 0));
    const int32_t p = put(kCodes, code("P", 0, 0, 0));
    const std::set<int32_t> units = putUnits("U");
    LedgerTable table;
    table.onHand["A"] = 5;
    table.balances[kCustomer] = 7;
    ASSERT_EQ("", checkLedger(dir.path(), table));
    const Snapshot made(dir);
    crashpoints::everyPoint(
        [] {
            CodeFunc(nullptr).purge();
            return 1;
        },
        [&] { return made.restore(); },
        [&] {
            expectWholeOrGone(u, "U", units, 7);
            expectWholeOrGone(p, "P", {}, 0);
            EXPECT_NE(0, keyedCode("A"));
            EXPECT_NE(0, keyedCode("S"));
            EXPECT_EQ("", checkLedger(dir.path(), table));
        });
    // The round that was not ended purged both.
    EXPECT_NE(0, storedCode(u).deleted);
    EXPECT_NE(0, storedCode(p).deleted);
}

}  // namespace
