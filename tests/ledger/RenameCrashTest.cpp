// Stock code renames and merges and customer merges ended at each point of the journal, then
// finished by the next workstation: every reference under the old name or all under the new,
// the record and its keys with them, each balance moved once.
#include <functional>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "inventory/CodeFunc.h"
#include "inventory/POFunc.h"
#include "inventory/SerialFunc.h"
#include "sales/ARFunc.h"
#include "sales/ARLedger.h"
#include "sales/CustFunc.h"
#include "sales/CustKeys.h"
#include "sales/InvoiceFunc.h"
#include "sales/OrderFunc.h"
#include "sales/SalesCommands.h"
#include "service/SOFunc.h"
#include "service/SORecords.h"
#include "service/ServiceReferences.h"
#include "storage/FileServices.h"
#include "storage/RecordFile.h"
#include "storage/SOJobStructure.h"
#include "storage/TSerialStruct.h"
#include "storage/TStockCode.h"
#include "storage/TextField.h"
#include "tests/e2e/store_day/LedgerCheck.h"
#include "tests/ledger/CrashPoints.h"
#include "tests/ledger/SmallStore.h"
#include "tests/ledger/StoreRecords.h"
#include "tests/support/ProgramState.h"
#include "tests/support/ScriptedRecordFileUi.h"
#include "tests/support/TempDir.h"

namespace {

using namespace smallstore;

class RenameCrashTest : public ::testing::Test {
  protected:
    ProgramState state;
    TempDir dir;
    recordtest::ScriptedUi ui;
    ScopedRecordFileUi uiGuard{ui};
    std::map<int32_t, int32_t> customerAt;

    void SetUp() override {
        usePaths(dir.path(), dir.path());
        sharedMode = true;
        registerSalesUsageAnswers();
        registerPurchaseOrderAnswers();
        registerServiceAnswers();
        CodeFunc::registerJournalKinds();
        CustFunc::registerJournalKinds();
    }

    // The small store with customers 7 and 8 (tests/ledger/SmallStore.h).
    void makeStore(bool settled) {
        make({settled, true});
        for (const int32_t number : {kCustomer, kOtherCustomer}) {
            CustFunc customers(nullptr);
            customers.file().open(FileServices::kRead);
            customerAt[number] = customers.findByNumber(number);
            customers.file().close();
        }
        ASSERT_EQ("", checkLedger(dir.path(), table("A", {{kCustomer, 7}, {kOtherCustomer, -2}})));
    }

    static LedgerTable table(const std::string& codeOfA, std::map<int32_t, float> balances) {
        LedgerTable t;
        t.onHand[codeOfA] = 5;
        t.balances = std::move(balances);
        return t;
    }

    // Every code the documents' lines and the live serial units hold.
    static std::multiset<std::string> referencedCodes() {
        std::multiset<std::string> codes;
        for (const TInvoiceItem& i : records(kInvoiceItemFile))
            codes.insert(std::string(fieldText(i.stockCode)));
        for (const TOrderItem& i : records(kOrderItemFile))
            codes.insert(std::string(fieldText(i.stockCode)));
        for (const TPOItem& i : records(POFunc::kItemFile))
            codes.insert(std::string(fieldText(i.stockCode)));
        for (const TSOItem& i : records(kParts)) codes.insert(std::string(fieldText(i.stockCode)));
        for (const TSerialStruct& u : records(kSerials))
            if (u.deleted == 0) codes.insert(std::string(fieldText(u.stockCode)));
        return codes;
    }

    // Of two names of one code's references, the one they hold now: every reference holds it
    // (count of them), the other none.
    static std::string heldName(const std::string& a, const std::string& b, std::size_t count) {
        const std::multiset<std::string> codes = referencedCodes();
        const std::string held = codes.count(a) > 0 ? a : b;
        EXPECT_EQ(count, codes.count(held)) << "references split between " << a << " and " << b;
        return held;
    }

    // Renames the code's references between its two names at every point, each round the
    // other way: after each, all under one name, the record under it and keyed by it alone.
    void renameBackAndForth(const std::string& a, const std::string& b, std::size_t references) {
        const int32_t at = keyedCode(a);
        ASSERT_GT(at, 0);
        std::string from, to;
        crashpoints::everyPoint(
            [&] {
                return CodeFunc(nullptr).changeCode({false, at, from, to}) == CodeFunc::kCodeChanged
                           ? 1
                           : -1;
            },
            [&] {
                from = heldName(a, b, references);
                to = from == a ? b : a;
                return 1;
            },
            [&] {
                const std::string held = heldName(a, b, references);
                EXPECT_EQ(held, std::string(fieldText(storedCode(at).code)));
                EXPECT_EQ(at, keyedCode(held));
                EXPECT_EQ(0, keyedCode(held == a ? b : a));
                const std::string ofA = heldName("A", "Z", 4);
                EXPECT_EQ("", checkLedger(dir.path(),
                                          table(ofA, {{kCustomer, 7}, {kOtherCustomer, -2}})));
            });
    }

    // The customer on invoice 1, and every document and transaction on the same: the one the
    // merge has left them with.
    static int32_t customerHeld() {
        const std::vector<TInvoiceHeader> invoices = records(kInvoiceFile);
        if (invoices.empty()) return -1;
        const int32_t held = invoices[0].customerNumber;
        for (const TOrderHeader& o : records(kOrderFile)) EXPECT_EQ(held, o.customerNumber);
        for (const TSOHeader& s : records(kServiceOrders)) EXPECT_EQ(held, s.customerNumber);
        return held;
    }

    // The customer's offset when it is live and keyed by its number, else 0.
    static int32_t liveCustomer(int32_t number) {
        CustFunc customers(nullptr);
        if (customers.file().open(FileServices::kRead) <= 0) return 0;
        const int32_t at = customers.findByNumber(number);
        const bool live = at > 0 && customers.record().deleted == 0;
        customers.file().close();
        return live ? at : 0;
    }
};

// A: a line of invoice 1, order 2, PO 3 and SO 4.
TEST_F(RenameCrashTest, AStockCodeRenameEndedAnywhereLeavesEveryReferenceUnderOneName) {
    makeStore(false);
    renameBackAndForth("A", "Z", 4);
}

// The lock of a stock record through CodeFunc finishes first a rename a workstation left.
TEST_F(RenameCrashTest, ARenameLeftHalfDoneIsFinishedBeforeItsRecordIsLocked) {
    makeStore(false);
    const int32_t at = keyedCode("A");
    // Ended in its rewrite of the invoice line, after the order's.
    EXPECT_TRUE(crashpoints::endedAt(12, [&] {
        return CodeFunc(nullptr).changeCode({false, at, "A", "Z"}) == CodeFunc::kCodeChanged ? 1
                                                                                             : -1;
    }));
    ASSERT_TRUE(journal::open(false));
    CodeFunc codes(nullptr);
    const int handle = codes.openDataFile(FileServices::kReadWrite);
    EXPECT_EQ(at, codes.lockRecord(handle, at));
    EXPECT_EQ(4u, referencedCodes().count("Z"));
    EXPECT_EQ("Z", std::string(fieldText(storedCode(at).code)));
    EXPECT_EQ(0, codes.unlockRecord(handle, at));
    codes.closeDataFile();
    journal::close();
}

// S: a line of invoice 1 and its two units, one with its invoice's key.
TEST_F(RenameCrashTest, ASerializedCodeRenameEndedAnywhereTakesItsUnitsAndTheirKeysAlong) {
    makeStore(false);
    renameBackAndForth("S", "T", 3);
}

// Brings back a record merged away in the round before, as Undelete does: 1.
template <class T>
int undelete(const RecordFileSpec<T>& spec, std::span<const IndexSpec<T>> indexes, int32_t at) {
    RecordFile<T> file(spec);
    if (file.open(FileServices::kReadWrite) <= 0 || file.read(at) != 1) return -1;
    if (file.record().deleted != 0) {
        file.record().deleted = 0;
        if (file.write(at) != at || file.addKeys(indexes, at) != 1) return -1;
    }
    file.close();
    return 1;
}

TEST_F(RenameCrashTest, AStockCodeMergeEndedAnywhereLeavesEveryReferenceUnderOneCode) {
    makeStore(true);
    std::map<std::string, int32_t> at = {{"A", keyedCode("A")}, {"B", keyedCode("B")}};
    std::string from, to;
    crashpoints::everyPoint(
        [&] {
            return CodeFunc(nullptr).changeCode({true, at[from], from, to}) ==
                           CodeFunc::kCodeChanged
                       ? 1
                       : -1;
        },
        [&] {
            from = heldName("A", "B", 3);
            to = from == "A" ? "B" : "A";
            return undelete<TStockCode>(kCodes, kCodeIndex, at[to]);
        },
        [&] {
            const std::string held = heldName("A", "B", 3);
            EXPECT_EQ(at[held], keyedCode(held));
            EXPECT_EQ(0, storedCode(at[held]).deleted);
            // The source goes only with its references.
            const bool merged = held == to;
            EXPECT_EQ(merged, storedCode(at[from]).deleted != 0);
            EXPECT_EQ(merged ? 0 : at[from], keyedCode(from));
            EXPECT_EQ("", checkLedger(dir.path(), {}));
        });
}

// U: a serialized code no document holds, its units in stock, one of them out on an RMA. Each
// round starts from the store as made: the code and units whole, or all deleted and unkeyed.
TEST_F(RenameCrashTest, AStockCodeDeleteEndedAnywhereTakesEveryUnitAndKeyOrNone) {
    makeStore(false);
    const int32_t at = put(kCodes, code("U", 2, 0, 0, 1));
    const std::set<int32_t> units = putUnits("U");
    const Snapshot made(dir);
    crashpoints::everyPoint(
        [&] {
            return CodeFunc(nullptr).changeCode({true, at, "U", ""}) == 1 ? 1 : -1;
        },
        [&] { return made.restore(); },
        [&] {
            expectWholeOrGone(at, "U", units, 7);
            EXPECT_EQ("",
                      checkLedger(dir.path(), table("A", {{kCustomer, 7}, {kOtherCustomer, -2}})));
        });
}

TEST_F(RenameCrashTest, ACustomerMergeEndedAnywhereMovesEveryDocumentAndBalanceOnce) {
    makeStore(false);
    int32_t from = 0, to = 0;
    crashpoints::everyPoint(
        [&] { return CustFunc(nullptr).mergeCustomer(from, to); },
        [&] {
            from = customerHeld();
            to = from == kCustomer ? kOtherCustomer : kCustomer;
            return undelete<TCustomer>(kCustomerFile, kCustomerIndexes, customerAt[to]);
        },
        [&] {
            const int32_t held = customerHeld();
            const bool merged = held == to;
            EXPECT_EQ(customerAt[held], liveCustomer(held));
            EXPECT_EQ(merged ? 0 : customerAt[from], liveCustomer(from));
            std::set<int32_t> owners;
            for (const TARTransaction& t : records(kAccounts)) owners.insert(t.customerNumber);
            // One chain on the documents' customer once the first merge went through; before,
            // the two as they were made.
            std::map<int32_t, float> balances = {{kCustomer, 7}, {kOtherCustomer, -2}};
            if (owners.size() == 1) {
                EXPECT_EQ(std::set<int32_t>{held}, owners);
                balances = {{held, 5}};
            }
            EXPECT_EQ("", checkLedger(dir.path(), table("A", balances)));
        });
}

}  // namespace
