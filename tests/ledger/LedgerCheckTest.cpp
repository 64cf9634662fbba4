// The ledger check on a small store that keeps every rule, and on copies that each break one.
// Records are written as their owners write them and keyed by the owners' own verifications.
#include "tests/e2e/store_day/LedgerCheck.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "inventory/CodeFunc.h"
#include "inventory/POFunc.h"
#include "inventory/SerialFunc.h"
#include "sales/ARFunc.h"
#include "sales/InvoiceFunc.h"
#include "sales/OrderFunc.h"
#include "service/SOFunc.h"
#include "service/SORecords.h"
#include "storage/FileServices.h"
#include "storage/IndexEngine.h"
#include "storage/KeyIndex.h"
#include "storage/RecordFile.h"
#include "storage/SOJobStructure.h"
#include "storage/TDataPaths.h"
#include "storage/TSerialStruct.h"
#include "storage/TStockCode.h"
#include "storage/TextField.h"
#include "tests/ledger/SmallStore.h"
#include "tests/support/ProgramState.h"
#include "tests/support/ScriptedRecordFileUi.h"
#include "tests/support/TempDir.h"

namespace {

using namespace smallstore;

// Changes the stored record at the offset.
template <class T>
void change(const RecordFileSpec<T>& spec, int32_t offset, const std::function<void(T&)>& edit) {
    // The record is edited in place and written back to the offset it came from, and no index is
    // touched. An edit to a field that a key depends on therefore leaves the old key behind, which
    // some cases below rely on. A failed ASSERT ends just this helper, not the test that called
    // it.
    RecordFile<T> file(spec);
    ASSERT_GT(file.open(FileServices::kReadWrite), 0);
    ASSERT_EQ(1, file.read(offset));
    edit(file.record());
    // A write answers with the offset it wrote, so anything else means that the record went
    // elsewhere or was not stored.
    ASSERT_EQ(offset, file.write(offset));
    file.close();
}

// A small store in a directory of its own, with the day's table that agrees with it. The fixture
// is itself a Places, so the cases reach the offsets of the stored records as plain members such
// as orderAt and codeAt.
class LedgerCheckTest : public testing::Test, public Places {
  public:  // the cases below change the store through it
    ProgramState state;
    TempDir dir;
    recordtest::ScriptedUi ui;
    // Declared after ui, so that it is destroyed first and never outlives the object it refers to.
    ScopedRecordFileUi uiGuard{ui};
    LedgerTable table;

    // A day's small store (tests/ledger/SmallStore.h).
    LedgerCheckTest() {
        // The paths must point at the temporary directory before make writes the store's files.
        // The slice assignment that follows fills in just the inherited offsets.
        usePaths(dir.path(), dir.path());
        static_cast<Places&>(*this) = make();
        // S is on hand too but is left out of the table, and the sound store still passes: a code
        // the table does not list is not compared with the day.
        table.onHand["A"] = 5;
        table.balances[kCustomer] = 7;
    }

    // Judges the store against the table as it stands at the call; an empty string means that no
    // rule is broken.
    std::string check() { return checkLedger(dir.path(), table); }
};

TEST_F(LedgerCheckTest, TheSmallStoreKeepsEveryRule) {
    EXPECT_EQ("", check());
}

// Each case breaks one rule; the check names it.
// The summary the day compares across the month end: quantities, open documents, balances.
TEST_F(LedgerCheckTest, TheSummaryListsWhatTheStoreHolds) {
    // A has 5 on hand, 3 allocated and 3 on order, the figures that the stock cases further down
    // move away from one at a time.
    EXPECT_EQ(ledgerSummary(dir.path()),
              "stock A 5.00 3.00 3.00\n"
              "stock S 1.00 0.00 0.00\n"
              "open order 2\n"
              "open po 3\n"
              "open so 4\n"
              "balance 7 7.00\n");
}

// What a verification may change: placeholders dropped, keys of voided documents and removed
// lines given back; the listing before is edited to stand for each change.
TEST_F(LedgerCheckTest, AVerificationMayDropPlaceholdersAndGiveBackKeptKeysOnly) {
    // The store's present entries play the listing after a verification. The cases edit the
    // listing before it instead, so no index has to be changed.
    const std::string now = indexEntries(dir.path());
    // Gives the listing less the first line that starts with the prefix; once one is taken out,
    // later matches are kept. Used as the listing before, it makes that entry look added by the
    // verification. Finding no such line fails the test, as the case would then compare two equal
    // listings.
    const auto without = [&now](const std::string& prefix) {
        std::istringstream in(now);
        std::string kept, removed;
        for (std::string line; std::getline(in, line);)
            (removed.empty() && line.rfind(prefix, 0) == 0 ? removed : kept) += line + "\n";
        EXPECT_FALSE(removed.empty()) << prefix;
        return kept;
    };
    // A line reads file, offset, key, and a placeholder has offset 0. POINFO.IDX may lose one,
    // while COUNT.IDX may not, so offset 0 alone does not excuse a dropped key. An empty broken
    // stands for an allowed change.
    struct Case {
        const char* name;
        std::string before;
        std::string broken;
    } cases[] = {
        {"nothing changed", now, ""},
        {"a placeholder dropped", now + "POINFO.IDX 0 00000009\n", ""},
        {"an invoice key given back", without("INVOICE.IDX "), ""},
        {"a key dropped", now + "COUNT.IDX 999 GONE\n",
         "verification dropped COUNT.IDX 999 GONE, which is no placeholder"},
        {"a placeholder of an index without them", now + "COUNT.IDX 0 GONE\n",
         "verification dropped COUNT.IDX 0 GONE, which is no placeholder"},
        {"a key added", without("COUNT.IDX "), "verification added COUNT.IDX"},
    };
    for (const Case& c : cases) {
        const std::string broken = checkVerifiedChanges(c.before, dir.path());
        if (c.broken.empty())
            EXPECT_EQ("", broken) << c.name;
        else
            EXPECT_EQ(0u, broken.rfind(c.broken, 0)) << c.name << ": " << broken;
    }
}

TEST_F(LedgerCheckTest, EachBrokenRuleIsNamed) {
    // The lambdas capture nothing and get the fixture as their argument, through which they reach
    // the offsets and the table. named is a part of the expected message, not the whole of it.
    struct Case {
        const char* name;
        std::function<void(LedgerCheckTest&)> breakIt;
        const char* named;
    };
    const std::vector<Case> cases = {
        {"a twin entry",
         [](LedgerCheckTest&) {
             // Straight through the engine: the index helpers add no entry that is there.
             IndexDescriptor d{};
             // The twin has the same key and the same offset, 111, as the entry that the PO's line
             // already has, so the index lists one record twice under 00000003.
             indexOpen(dataPath(POFunc::kItemIndexes[0].fileName), d, KeyIndex::kEqualKeys);
             IndexEntry twin{};
             setIndexKey(twin, numberKey(3));
             twin.recordOffset = 111;
             indexAdd(twin, d);
             indexClose(d);
         },
         "keys: POITEM.IDX lists \"00000003\" at 111 twice"},
        {"an entry of another key",
         [](LedgerCheckTest& t) { KeyIndex(kOrderIndex).add(numberKey(9), t.orderAt); },
         "keys: ORDER.IDX entry \"00000009\""},
        {"a record without its key",
         [](LedgerCheckTest&) { KeyIndex(POFunc::kItemIndexes[0]).remove(numberKey(3), 111); },
         "keys: the record at 111 of POITEMS.DAT has no entry \"00000003\" in POITEM.IDX"},
        {"a completed order still outstanding",
         [](LedgerCheckTest& t) {
             // Only the record says completed; its entry in ORDEROUT.IDX stays, which is the
             // broken rule. Allocated comes down from 3 to the 1 that the open SO still holds, so
             // that the stock rule is kept and does not break as well.
             change<TOrderHeader>(kOrderFile, t.orderAt, [](TOrderHeader& o) { o.completed = 1; });
             change<TStockCode>(kCodes, t.codeAt, [](TStockCode& c) { c.allocated = 1; });
         },
         "keys: ORDEROUT.IDX entry \"00000002\""},
        {"allocated beside the open documents",
         [](LedgerCheckTest& t) {
             // The order holds 2 and the SO 1, so 3 is right and 2 is one short.
             change<TStockCode>(kCodes, t.codeAt, [](TStockCode& c) { c.allocated = 2; });
         },
         "stock: A allocated 2.00, open orders and SOs hold 3.00"},
        {"on order beside the outstanding POs",
         [](LedgerCheckTest& t) {
             change<TStockCode>(kCodes, t.codeAt, [](TStockCode& c) { c.onOrder = 4; });
         },
         "stock: A on order 4.00, outstanding POs hold 3.00"},
        {"on order below what a line received beyond its order leaves",
         [](LedgerCheckTest& t) {
             // Receiving 5 takes the line past what was ordered. Such a line counts as 0
             // outstanding rather than as a negative amount, so -1 on the code does not agree with
             // it.
             change<TPOItem>(POFunc::kItemFile, 111, [](TPOItem& i) { i.quantityReceived = 5; });
             change<TStockCode>(kCodes, t.codeAt, [](TStockCode& c) { c.onOrder = -1; });
         },
         "stock: A on order -1.00, outstanding POs hold 0.00"},
        {"on hand beside the day's table", [](LedgerCheckTest& t) { t.table.onHand["A"] = 4; },
         "stock: A on hand 5.00, the day's 4.00"},
        {"a code of the table missing", [](LedgerCheckTest& t) { t.table.onHand["B"] = 1; },
         "stock: B of the day's table"},
        {"a unit on an invoice without its code",
         [](LedgerCheckTest&) {
             // The second invoice line is the one that sold S. With its code changed to A, unit
             // SN2 still points to invoice 1, but no line there accounts for it.
             change<TInvoiceItem>(kInvoiceItemFile, 2 * 113,
                                  [](TInvoiceItem& i) { setFieldText(i.stockCode, "A"); });
         },
         "serial units: S SN2 is on invoice 1, which holds no S"},
        {"a stock number twice",
         [](LedgerCheckTest& t) {
             // The other unit already has stock number 1.
             change<TSerialStruct>(kSerials, t.soldUnitAt,
                                   [](TSerialStruct& u) { u.stockNumber = 1; });
         },
         "serial units: stock number 1 twice"},
        {"serialized on hand beside its units",
         [](LedgerCheckTest& t) {
             // The unit sold on the invoice no longer counts as stock, which leaves one unit
             // against the 2 on hand.
             change<TStockCode>(kCodes, t.serialCodeAt, [](TStockCode& c) { c.onHand = 2; });
         },
         "serial units: S on hand 2.00, units 1.00"},
        {"an invoice total beside its lines",
         [](LedgerCheckTest&) {
             // The two lines make 5.00 each. Raising one to 6 gives 6.00 + 5.00 = 11.00 against
             // the stored 10.00. The next case takes away a line's key instead: the record stays
             // in the file, but only keyed lines are summed, which leaves 5.00.
             change<TInvoiceItem>(kInvoiceItemFile, 113, [](TInvoiceItem& i) { i.unitPrice = 6; });
         },
         "documents: invoice 1 stores subtotal 10.00, its lines make 11.00"},
        {"a removed line still counted",
         [](LedgerCheckTest&) { KeyIndex(kInvoiceItemIndex).remove(numberKey(1), 113); },
         "documents: invoice 1 stores subtotal 10.00, its lines make 5.00"},
        {"an order subtotal beside its lines",
         [](LedgerCheckTest&) {
             // The header keeps its subtotal of 6.00 while the dearer line now makes 9.00.
             change<TOrderItem>(kOrderItemFile, 109, [](TOrderItem& i) { i.unitPrice = 3; });
         },
         "documents: order 2 stores subtotal 6.00, its lines make 9.00"},
        {"an order balance beside its tenders",
         [](LedgerCheckTest& t) {
             // Less cash leaves more to pay: the totals now make 5.00, while the stored balance is
             // still 4.00.
             change<TOrderHeader>(kOrderFile, t.orderAt, [](TOrderHeader& o) { o.cash = 1; });
         },
         "documents: order 2 stores balance 4.00, its totals make 5.00"},
        {"a previous balance off the chain",
         [](LedgerCheckTest& t) {
             // Both balances are set to 9 because the order's amount is 0: 9 + 0 = 9 holds within
             // the record, and only the link to the 10.00 before it is broken. The next case does
             // the reverse, keeping the link and breaking the sum.
             change<TARTransaction>(kAccounts, t.orderPostingAt, [](TARTransaction& p) {
                 p.previousBalance = 9;
                 p.balance = 9;
             });
         },
         "accounts: customer 7, type 2 number 2 at 364: previous balance 9.00, the balance "
         "before 10.00"},
        {"a balance that is not previous balance + amount",
         [](LedgerCheckTest& t) {
             change<TARTransaction>(kAccounts, t.orderPostingAt,
                                    [](TARTransaction& p) { p.balance = 11; });
         },
         "balance 11.00, previous balance 10.00 + amount 0.00"},
        {"an invoice posted twice",
         [](LedgerCheckTest&) {
             // The second posting gets its key in all three account indexes, since a record
             // without its keys would break the keys rule too. The first key is made from the
             // offset divided by 182, so that a posting at 364 would give 2.
             const int32_t at = put(kAccounts, posting(arledger::kInvoice, 1, 0, 7));
             KeyIndex(kAccountIndexes[0]).add(arledger::accountKey(kCustomer, at / 182), at);
             KeyIndex(kAccountIndexes[1]).add("20261217", at);
             KeyIndex(kAccountIndexes[2]).add(arledger::transactionKey(1, 1), at);
         },
         "accounts: invoice 1 has 2 transactions, not 1"},
        {"an invoice posted at another amount",
         [](LedgerCheckTest&) {
             // Shipping and balance move together, 10 + 2 = 12, so that the invoice agrees with
             // itself and differs only from its posting of 10.00.
             change<TInvoiceHeader>(kInvoiceFile, 645, [](TInvoiceHeader& h) {
                 h.shipping = 2;
                 h.balance = 12;
             });
         },
         "accounts: invoice 1 is posted at 10.00, not 12.00"},
        {"an order posted with an amount",
         [](LedgerCheckTest& t) {
             // The extra 1 is carried through the rest of the chain: the order goes from 10 to 11,
             // the SO's deposit of -3 takes 11 to 8, and the day's table closes at 8. Without
             // these steps the chain and the closing balance would be broken as well.
             change<TARTransaction>(kAccounts, t.orderPostingAt, [](TARTransaction& p) {
                 p.amount = 1;
                 p.balance = 11;
             });
             change<TARTransaction>(kAccounts, t.soPostingAt, [](TARTransaction& p) {
                 p.previousBalance = 11;
                 p.balance = 8;
             });
             t.table.balances[kCustomer] = 8;
         },
         "accounts: order 2 is posted at 1.00, not 0.00"},
        {"an SO deposit posted at another amount",
         [](LedgerCheckTest& t) {
             // The deposit was posted as -3.00 and that posting stays as it is.
             change<TSOHeader>(kServiceOrders, t.soAt, [](TSOHeader& h) { h.prepaid = 4; });
         },
         "accounts: SO 4 is posted at -3.00, not -4.00"},
        {"a completed SO without its balance posted",
         [](LedgerCheckTest& t) {
             // A completed SO needs a second transaction for its balance beside the one for its
             // deposit. Here only the deposit has been posted.
             change<TSOHeader>(kServiceOrders, t.soAt, [](TSOHeader& h) {
                 h.status = 1;
                 h.subtotal = 5;
                 h.balance = 5;
             });
             // A completed SO no longer holds its part, so allocated falls from 3 to the order's 2
             // and the stock rule stays kept.
             change<TStockCode>(kCodes, t.codeAt, [](TStockCode& c) { c.allocated = 2; });
         },
         "accounts: SO 4 has 1 transactions, not 2"},
        {"a serialized part beside the cost of its units",
         [](LedgerCheckTest&) {
             // The part is turned into a serialized one costing 5.00, but no unit is assigned to
             // it, so the units add up to 0.00.
             change<TSOItem>(kParts, 117, [](TSOItem& p) {
                 p.serialized = 1;
                 p.serialCost = 5;
             });
         },
         "documents: SO 4 job 0 part A costs 5.00, its units 0.00"},
        {"a completed SO's balance beside its totals and tenders",
         [](LedgerCheckTest& t) {
             // 10.00 less the 4.00 tendered makes 6.00, against a stored balance of 5.00.
             change<TSOHeader>(kServiceOrders, t.soAt, [](TSOHeader& h) {
                 h.status = 1;
                 h.subtotal = 10;
                 h.cashTendered = 4;
                 h.balance = 5;
             });
             change<TStockCode>(kCodes, t.codeAt, [](TStockCode& c) { c.allocated = 2; });
         },
         "documents: SO 4 stores balance 5.00, its totals and tenders make 6.00"},
        {"a closing balance beside the day's table",
         [](LedgerCheckTest& t) { t.table.balances[kCustomer] = 12; },
         "accounts: customer 7 closes at 7.00, the day's 12.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case on its own store: the fixture's directory is built again.
        TempDir other;
        // A copy keeps the records where they were, so the offsets taken when the fixture was made
        // hold in it too, and the damage of one case does not reach the next.
        std::filesystem::copy(dir.path(), other.path(),
                              std::filesystem::copy_options::overwrite_existing |
                                  std::filesystem::copy_options::recursive);
        // Some cases change the table rather than the store, so it is put back after the check.
        const LedgerTable kept = table;
        // The helpers and indexes work on the current paths. Unless these are moved to the copy, a
        // case would break the fixture's own store.
        usePaths(other.path(), other.path());
        c.breakIt(*this);
        const std::string broken = checkLedger(other.path(), table);
        // Looks for the text anywhere in the answer, so a case may break a second rule as long as
        // its own is named.
        EXPECT_NE(std::string::npos, broken.find(c.named)) << broken;
        table = kept;
        usePaths(dir.path(), dir.path());
    }
}

// The SO sales summary of the completed SOs of a date range, as the reports show it; a
// serialized part costs its units.
TEST_F(LedgerCheckTest, TheSOSalesAreTheCompletedSOsParts) {
    // The SO counts by its completion date, so both the status and the date are set.
    change<TSOHeader>(kServiceOrders, soAt, [](TSOHeader& h) {
        h.status = 1;
        setFieldText(h.completionDate, "20261217");
    });
    // 2 at 4.125 makes 8.25 gross and 2 at 1.50 makes 3.00 cost. With the serialized part below,
    // gross is 18.25, cost 3.00 + 6.00 = 9.00 and net 9.25.
    change<TSOItem>(kParts, 117, [](TSOItem& p) {
        p.quantity = 2;
        p.unitPrice = 4.125f;
        p.unitCost = 1.5f;
    });
    TSOItem serialized{};
    serialized.soNumber = 4;
    setFieldText(serialized.stockCode, "S");
    serialized.quantity = 1;
    serialized.unitPrice = 10;
    // Deliberately far from serialCost: had the unit cost been used, the total cost would be
    // 102.00 instead of 9.00.
    serialized.unitCost = 99;
    serialized.serialCost = 6;
    serialized.serialized = 1;
    put(kParts, serialized);
    EXPECT_EQ("Gross: 18.25  Quantity: 3.00  Cost: 9.00  Net: 9.25",
              serviceSales(dir.path(), "20261217", "20261217"));
    // The range starts the day after the completion. The query before it begins and ends on that
    // day, which shows that both ends are included.
    EXPECT_EQ("Gross: 0.00  Quantity: 0.00  Cost: 0.00  Net: 0.00",
              serviceSales(dir.path(), "20261218", "20261231"));
}

// The program the day's driver runs: 0 on a sound store, the rule and 1 on a broken one, 2 on
// a table it cannot read.
TEST_F(LedgerCheckTest, TheProgramExitsWithWhatItFound) {
    // Built beside this test binary: build/tests/ledger and build/tests/e2e/store_day.
    const std::string program = (std::filesystem::read_symlink("/proc/self/exe").parent_path() /
                                 "../e2e/store_day/ledger_check")
                                    .string();
    // Writes the table, runs the program on the store and gives its exit status, or -1 if it did
    // not exit normally. The pipe carries standard output only and is read to its end before
    // pclose collects the status.
    const auto run = [&](const std::string& tableText, std::string& out) {
        dir.write("day.txt", tableText);
        FILE* pipe = ::popen((program + " " + dir.path() + " " + dir.file("day.txt")).c_str(), "r");
        char buffer[256];
        out.clear();
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        const int status = ::pclose(pipe);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    std::string out;
    EXPECT_EQ(0, run("onhand A 5\nbalance 7 7\n", out)) << out;
    // This table has no balance line, and the stock is checked all the same.
    EXPECT_EQ(1, run("onhand A 4\n", out));
    EXPECT_EQ("ledger_check: stock: A on hand 5.00, the day's 4.00\n", out);
    EXPECT_EQ(2, run("onhand A\n", out));
}

TEST_F(LedgerCheckTest, TableLinesAreReadOrRefused) {
    // The comment and the blank line are skipped. 4.5 and -12.25 are exact in a float, so the maps
    // below can be compared for equality.
    dir.write("day.txt", "# after the counter\n\nonhand A 4.5\nbalance 7 -12.25\n");
    LedgerTable read;
    std::string error;
    ASSERT_TRUE(readLedgerTable(dir.file("day.txt"), read, error)) << error;
    EXPECT_EQ((std::map<std::string, float>{{"A", 4.5f}}), read.onHand);
    EXPECT_EQ((std::map<int32_t, float>{{7, -12.25f}}), read.balances);
    // In turn: a missing amount, a customer that is no number, an unknown kind of line, and a
    // field too many.
    for (const char* bad : {"onhand A", "balance X 1", "stock A 1", "onhand A 1 2"}) {
        dir.write("bad.txt", std::string(bad) + "\n");
        EXPECT_FALSE(readLedgerTable(dir.file("bad.txt"), read, error)) << bad;
        // The error must quote the refused line, so that whoever wrote the table can find it.
        EXPECT_NE(std::string::npos, error.find(bad));
    }
}

}  // namespace
