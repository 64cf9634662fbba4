/*
 * Checks the upkeep of the invoice files on real records in a test directory: restoring lost keys,
 * purging by date, packing, recalculating, renaming, and answering which customers and codes are
 * in use. A typical test saves invoices through InvoiceFunc, alters records or keys behind its
 * back, runs one operation and reads the raw files again. Record 0 of INVOICE.DAT is no invoice
 * but carries the recalculation request. The first save takes number 2, so record n holds invoice
 * n + 1 as long as no number is skipped and nothing is packed. Index entries read key@offset, and
 * offset 0 marks a placeholder that reserves a number.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "inventory/UsageReferences.h"
#include "sales/ARLedger.h"
#include "sales/InvoiceFunc.h"
#include "sales/SalesCommands.h"
#include "storage/FileServices.h"
#include "storage/Pools.h"
#include "storage/SummaryItems.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"
#include "tests/sales/SalesFixture.h"
#include "tests/sales/StockCodes.h"
#include "tests/support/ProgressFaults.h"
#include "tests/support/ScriptedRecordFileUi.h"

namespace {

// Record sizes in bytes. Index entries store byte offsets, so record 2 of INVOICE.DAT is keyed at
// 2 * 645 = 1290 and record 2 of INVITEMS.DAT at 2 * 113 = 226.
constexpr int32_t kHeader = 645;
constexpr int32_t kItem = 113;

class InvoiceMaintenanceTest : public SalesTest {
  protected:
    // The order matters: A, B and C become records 1, 2 and 3 of COUNT.DAT, and the deletion test
    // reads them by those positions.
    InvoiceMaintenanceTest() { addStockCodes({"A", "B", "C"}, 100); }

    // Saves an invoice of one line per code (quantity 1 at price 10): its number.
    static int32_t save(int32_t customer, std::initializer_list<const char*> codes) {
        // Goes through the real save, so the header, items, keys, stock and ledger end up as in
        // normal use. The number is whatever the sequence gives next.
        InvoiceFunc f(nullptr);
        f.clearHeader();
        f.header().customerNumber = customer;
        for (const char* code : codes) {
            // The raw pointer is handed to the line collection; nothing here deletes it.
            auto* line = new TLineItem;
            setFieldText(line->code, code);
            line->now = 1;
            line->price = 10;
            f.lines().insert(line);
        }
        // The totals land in members of f, not in the header, so they are copied over before the
        // save. Two codes give a subtotal of 2 * 10 = 20.
        f.computeTotals(0, 0, 0, 0, 0, 1);
        f.header().subtotal = f.subtotal;
        f.header().balance = f.total;
        // EXPECT rather than ASSERT, because a fatal assertion can return only from a void
        // function and this one returns the number.
        EXPECT_EQ(1, f.saveNewInvoice(kInvoiceMode));
        return f.header().number;
    }

    // Changes record n of INVOICE.DAT on disk.
    template <class Change>
    void changeHeader(int32_t n, Change change) {
        // The record is patched in the file image alone and no index follows. A test that changes
        // a date must therefore move the keys itself, or INVDATE.IDX still lists the old date.
        std::string bytes = dir.read("INVOICE.DAT");
        TInvoiceHeader h = storedRecord<TInvoiceHeader>("INVOICE.DAT", n);
        change(h);
        // The replacement is as long as what it replaces, so later records keep their offsets and
        // their keys stay valid.
        bytes.replace(std::size_t(n) * kHeader, kHeader, reinterpret_cast<const char*>(&h),
                      kHeader);
        dir.write("INVOICE.DAT", bytes);
    }

    // The date is part of the INVDATE.IDX key, so removing an invoice's keys needs the exact text
    // stored at the save.
    std::string dateOf(int32_t n) const {
        return std::string(fieldText(storedRecord<TInvoiceHeader>("INVOICE.DAT", n).date));
    }

    // Equal keys come back in the order they were added.
    std::vector<std::string> sortedKeys(const char* file) const {
        // Invoices saved on one day share a date key, and a key that is removed and restored goes
        // behind its equals. Sorting makes the comparison independent of that order.
        std::vector<std::string> entries = keys(file);
        std::sort(entries.begin(), entries.end());
        return entries;
    }

    // Puts a number in the number index with offset 0 and writes no record or date key. The
    // sequence then counts the number as used although no invoice has it.
    static void addPlaceholder(int32_t number) {
        KeyIndex numbers(kInvoiceIndexes[0]);
        numbers.add(numberKey(number), 0);
    }

    // The recalculation request, with a wrong stored subtotal and an order deposit in header
    // record deposit and a credit and a write-off total in header record credit.
    void askRecalculation(int32_t deposit, int32_t credit) {
        // The value -2 in the number field of record 0 is the request; a finished recalculation
        // sets it back to 0.
        changeHeader(0, [](TInvoiceHeader& h) { h.number = -2; });
        // The subtotal of 99 must be replaced by the sum of the lines, while the deposit is
        // genuine input that lowers the balance.
        changeHeader(deposit, [](TInvoiceHeader& h) {
            h.subtotal = 99;
            h.depositApplied = 5;
        });
        changeHeader(credit, [](TInvoiceHeader& h) {
            h.creditTotal = 1;
            h.writeoffTotal = 2;
        });
    }

    int32_t storedRequest() const { return storedRecord<TInvoiceHeader>("INVOICE.DAT", 0).number; }
    // The count includes record 0 of ACCOUNT.DAT, so it is also the record number that the next
    // appended transaction will get.
    std::size_t transactions() const {
        return dir.read("ACCOUNT.DAT").size() / sizeof(TARTransaction);
    }
};

// Builds the text that keys() gives for an entry of INVDATE.IDX, for example 20991231@1290.
std::string dated(const char* date, int32_t offset) {
    return std::string(date) + "@" + std::to_string(offset);
}

TEST_F(InvoiceMaintenanceTest, VerifyDropsThePlaceholderAndRestoresVoidedKeys) {
    ASSERT_EQ(save(7, {"A", "B"}), 2);
    ASSERT_EQ(save(8, {"C"}), 3);
    // One date serves for every invoice saved here, so record 1's date also fits the keys of the
    // others.
    const std::string today = dateOf(1);
    // The intact indexes are captured before the damage; the rebuilt ones must match them.
    const auto numbers = keys("INVOICE.IDX");
    const auto dates = sortedKeys("INVDATE.IDX");
    const auto items = keys("INVITEMS.IDX");
    {
        // A void: the header's and the items' keys gone, the records kept.
        InvoiceFunc f(nullptr);
        f.openIndexes();
        // Invoice 2 is header record 1 at offset 645, and its two lines are item records 1 and 2
        // at offsets 113 and 226. A key is removed by number and offset together, with the date
        // added for the header.
        ASSERT_EQ(1, f.removeHeaderKeys(2, today, kHeader));
        ASSERT_EQ(1, f.removeItemKey(2, kItem));
        ASSERT_EQ(1, f.removeItemKey(2, 2 * kItem));
        f.closeIndexes();
    }
    addPlaceholder(4999);
    InvoiceFunc f(nullptr);
    f.openIndexes();
    // The placeholder 4999 is the highest key, so the next number is 4999 + 1. This proves the
    // placeholder counts before the verify drops it.
    EXPECT_EQ(f.nextNumber(), 5000);
    f.closeIndexes();

    // The scripted interface records the progress titles, and the scoped object puts it in place
    // until the test ends.
    recordtest::ScriptedUi ui;
    ScopedRecordFileUi scoped(ui);
    // The indexes were closed beforehand; verifyIndexes does its own opening.
    EXPECT_EQ(1, f.verifyIndexes());
    EXPECT_EQ(ui.progressTitles,
              (std::vector<std::string>{"Verifying Invoice Indexes", "Verifying Invoice Items"}));
    EXPECT_EQ(keys("INVOICE.IDX"), numbers);
    // Compared sorted, because the restored date key of invoice 2 may now stand behind that of
    // invoice 3.
    EXPECT_EQ(sortedKeys("INVDATE.IDX"), dates);
    EXPECT_EQ(keys("INVITEMS.IDX"), items);
    f.openIndexes();
    // With 4999 gone the highest key is 3, so the sequence falls back to 4.
    EXPECT_EQ(f.nextNumber(), 4);
    f.closeIndexes();
}

TEST_F(InvoiceMaintenanceTest, ACancelledVerifySkipsTheItemPassAndPurgedHeadersStayOut) {
    save(7, {"A"});
    save(7, {"B"});
    // The cut-off sorts after every real date, so both invoices are purged and lose their header
    // keys. Their records stay in the file, where a verify comes across them.
    ASSERT_EQ(1, InvoiceFunc(nullptr).purge("99999999"));
    ASSERT_TRUE(keys("INVOICE.IDX").empty());
    // A verify restores keys for voided records but must skip those marked purged, or purged
    // invoices would come back.
    EXPECT_EQ(1, InvoiceFunc(nullptr).verifyIndexes());
    EXPECT_TRUE(keys("INVOICE.IDX").empty());
    EXPECT_TRUE(keys("INVDATE.IDX").empty());

    recordtest::ScriptedUi ui;
    ScopedRecordFileUi scoped(ui);
    // A step that returns 1 cancels. The verify still returns 1, so a caller can't tell a cancel
    // from a full run by the result; the missing second title shows it.
    ui.onProgressStep = [] { return int16_t(1); };
    EXPECT_EQ(1, InvoiceFunc(nullptr).verifyIndexes());
    EXPECT_EQ(ui.progressTitles, std::vector<std::string>{"Verifying Invoice Indexes"});
}

TEST_F(InvoiceMaintenanceTest, PurgeMarksOldInvoicesAndTouchesNothingElse) {
    save(7, {"A", "B"});
    save(8, {"C"});
    // Record 2, which is invoice 3, gets a late date on disk; the block below moves its keys to
    // match.
    changeHeader(2, [](TInvoiceHeader& h) { setFieldText(h.date, "20991231"); });
    {
        InvoiceFunc f(nullptr);
        f.openIndexes();
        // The old key still carries the day of the save. Record 2 no longer holds that date, so it
        // is taken from record 1, saved on the same day.
        ASSERT_EQ(1, f.removeHeaderKeys(3, dateOf(1), 2 * kHeader));
        ASSERT_EQ(1, f.addHeaderKeys(3, "20991231", 2 * kHeader));
        f.closeIndexes();
    }
    addPlaceholder(99);
    // Snapshots of what a purge must leave alone: the ledger, the stock counts, record 0 and the
    // item keys.
    const std::string account = dir.read("ACCOUNT.DAT");
    const std::string stock = dir.read("COUNT.DAT");
    const std::string recordZero = dir.read("INVOICE.DAT").substr(0, kHeader);
    const auto items = keys("INVITEMS.IDX");

    // The cut-off is the day after the first invoice.
    ASSERT_EQ(1, InvoiceFunc(nullptr).purge("20991231"));
    // Invoice 2 was saved before the cut-off and is marked. Invoice 3 is dated exactly on the
    // cut-off and stays, so the cut-off day itself is not purged.
    EXPECT_EQ(storedRecord<TInvoiceHeader>("INVOICE.DAT", 1).purged, 1);
    EXPECT_EQ(storedRecord<TInvoiceHeader>("INVOICE.DAT", 2).purged, 0);
    // Items follow their invoice: records 1 and 2 belong to invoice 2, record 3 to invoice 3.
    EXPECT_EQ(storedRecord<TInvoiceItem>("INVITEMS.DAT", 1).purged, 1);
    EXPECT_EQ(storedRecord<TInvoiceItem>("INVITEMS.DAT", 2).purged, 1);
    EXPECT_EQ(storedRecord<TInvoiceItem>("INVITEMS.DAT", 3).purged, 0);
    // The number key of invoice 2 is gone, while the placeholder 99 stays and keeps the sequence
    // where it was.
    EXPECT_EQ(keys("INVOICE.IDX"), (std::vector<std::string>{"00000003@1290", "00000099@0"}));
    EXPECT_EQ(keys("INVDATE.IDX"), std::vector<std::string>{dated("20991231", 2 * kHeader)});
    // Purged items keep their keys, unlike purged headers; the pack removes them later.
    EXPECT_EQ(keys("INVITEMS.IDX"), items);
    EXPECT_EQ(dir.read("ACCOUNT.DAT"), account);
    EXPECT_EQ(dir.read("COUNT.DAT"), stock);
    EXPECT_EQ(dir.read("INVOICE.DAT").substr(0, kHeader), recordZero);
    // A purge marks records in place; the file shrinks only when packed.
    EXPECT_EQ(dir.read("INVOICE.DAT").size(), 3u * kHeader);
    // The purged invoice of A and B is never loaded again: it holds them together no more.
    registerSalesUsageAnswers();
    // The item keys of the purged invoice are still there, so this answer must depend on the
    // header as well.
    EXPECT_EQ(usage::kCodeUnused,
              usage::documentHoldsBoth(usage::CodeHolder::invoices, nullptr, "A", "B"));
    usage::clearScans();
}

TEST_F(InvoiceMaintenanceTest, PackDropsPurgedRecordsAndMovesTheKeys) {
    // Seven invoices with one line each: records 1 to 7 hold numbers 2 to 8 in both files.
    for (int32_t i = 0; i < 7; ++i) save(10 + i, {"A"});
    // Records 2 and 5, that is invoices 3 and 6, are dated before the cut-off so that gaps open in
    // the middle of the file.
    for (int32_t n : {2, 5}) {
        changeHeader(n, [](TInvoiceHeader& h) { setFieldText(h.date, "19900101"); });
        InvoiceFunc f(nullptr);
        f.openIndexes();
        const std::string today = dateOf(1);
        // The date key is moved along with the stored date; record 1 is never changed, so its date
        // is still the old key.
        f.removeHeaderKeys(n + 1, today, n * kHeader);
        f.addHeaderKeys(n + 1, "19900101", n * kHeader);
        f.closeIndexes();
    }
    ASSERT_EQ(1, InvoiceFunc(nullptr).purge("19950101"));

    recordtest::ScriptedUi ui;
    ScopedRecordFileUi scoped(ui);
    ASSERT_EQ(1, InvoiceFunc(nullptr).pack());
    EXPECT_EQ(ui.progressTitles,
              (std::vector<std::string>{"Packing Invoices", "Packing Invoice Items"}));
    // Record 0 and the five kept invoices remain, and likewise in the item file.
    EXPECT_EQ(dir.read("INVOICE.DAT").size(), 6u * kHeader);
    EXPECT_EQ(dir.read("INVITEMS.DAT").size(), 6u * kItem);
    std::vector<std::string> numbers, items;
    // The surviving numbers in file order. Invoice 7, for example, moves from record 6 to record
    // 4, so its header key must read 4 * 645 = 2580 and its item key 4 * 113 = 452.
    const int32_t kept[] = {2, 4, 5, 7, 8};
    for (int32_t n = 1; n <= 5; ++n) {
        EXPECT_EQ(storedRecord<TInvoiceHeader>("INVOICE.DAT", n).number, kept[n - 1]);
        numbers.push_back(numberKey(kept[n - 1]) + "@" + std::to_string(n * kHeader));
        items.push_back(numberKey(kept[n - 1]) + "@" + std::to_string(n * kItem));
    }
    EXPECT_EQ(keys("INVOICE.IDX"), numbers);
    EXPECT_EQ(keys("INVITEMS.IDX"), items);
}

// The ledger keeps the numbers of purged invoices: after a purge and a pack the next invoice
// takes the number after the highest ever handed out, never a purged one's again. The pack
// keeps the highest one's record for that until a later invoice holds a higher number.
TEST_F(InvoiceMaintenanceTest, NumbersOfPurgedAndPackedInvoicesAreNotGivenAgain) {
    save(7, {"A"});
    save(7, {"B"});
    // Both invoices are older than the cut-off, so no live invoice is left to show how far the
    // numbers went.
    ASSERT_EQ(1, InvoiceFunc(nullptr).purge("20991231"));
    recordtest::ScriptedUi ui;
    ScopedRecordFileUi scoped(ui);
    ASSERT_EQ(1, InvoiceFunc(nullptr).pack());
    // Record 0 and the record of invoice 3 remain. That record has no key, so it guards the
    // sequence without being found as an invoice.
    EXPECT_EQ(dir.read("INVOICE.DAT").size(), 2u * kHeader);
    EXPECT_TRUE(keys("INVOICE.IDX").empty());
    // The number index is empty here, so 4 can come only from the retained record. Starting again
    // at 2 would give two ledger transactions the same invoice number.
    EXPECT_EQ(save(7, {"C"}), 4);
    std::vector<int32_t> posted;
    // Starts at 1 because record 0 of ACCOUNT.DAT is no transaction.
    for (std::size_t n = 1; n < transactions(); ++n) {
        const TARTransaction t = storedRecord<TARTransaction>("ACCOUNT.DAT", int32_t(n));
        if (t.type == arledger::kInvoice) posted.push_back(t.number);
    }
    EXPECT_EQ(posted, (std::vector<int32_t>{2, 3, 4}));

    // Invoice 4 now holds a higher number, so this pack can drop the record of invoice 3, and 4
    // moves to record 1.
    ASSERT_EQ(1, InvoiceFunc(nullptr).pack());
    EXPECT_EQ(dir.read("INVOICE.DAT").size(), 2u * kHeader);
    EXPECT_EQ(storedRecord<TInvoiceHeader>("INVOICE.DAT", 1).number, 4);
    EXPECT_EQ(save(7, {"A"}), 5);
}

TEST_F(InvoiceMaintenanceTest, ACancelledPackKeepsEveryRecordAndLeavesTheItems) {
    for (int32_t i = 0; i < 3; ++i) save(7, {"A"});
    // Invoice 2, at record 1, is the one to purge; it leaves a gap that a later record can move
    // into.
    changeHeader(1, [](TInvoiceHeader& h) { setFieldText(h.date, "19900101"); });
    {
        InvoiceFunc f(nullptr);
        f.openIndexes();
        // Read from record 2, since record 1 already has its new date.
        const std::string today = dateOf(2);
        f.removeHeaderKeys(2, today, kHeader);
        f.addHeaderKeys(2, "19900101", kHeader);
        f.closeIndexes();
    }
    ASSERT_EQ(1, InvoiceFunc(nullptr).purge("19950101"));
    const std::string items = dir.read("INVITEMS.DAT");

    recordtest::ScriptedUi ui;
    ScopedRecordFileUi scoped(ui);
    int steps = 0;
    // Steps one and two go on and the third cancels, after invoice 3 has been moved and before
    // invoice 4 is looked at.
    ui.onProgressStep = [&] { return int16_t(++steps == 3 ? 1 : 0); };
    ASSERT_EQ(1, InvoiceFunc(nullptr).pack());
    // The missing second title and the unchanged item file show that the item pass did not start.
    EXPECT_EQ(ui.progressTitles, std::vector<std::string>{"Packing Invoices"});
    EXPECT_EQ(dir.read("INVITEMS.DAT"), items);
    // Invoice 3 moved down, invoice 4 not yet examined: both still found by their keys.
    EXPECT_EQ(dir.read("INVOICE.DAT").size(), 4u * kHeader);
    // Invoice 3 now sits at record 1 (645), while invoice 4 keeps its place at record 3 (1935).
    // Each key must follow its move at once, and the file must keep its full length, or a cancel
    // would lose invoices.
    EXPECT_EQ(keys("INVOICE.IDX"), (std::vector<std::string>{"00000003@645", "00000004@1935"}));
}

TEST_F(InvoiceMaintenanceTest, RecalculationRepostsAndClearsTheRequest) {
    save(7, {"A", "B"});
    save(8, {"C"});
    // A wrong stored subtotal and an order deposit on invoice 2; credit and write-off on 3.
    askRecalculation(1, 2);
    addPlaceholder(99);
    // Taken before the run: the number of records, and so the position of the first one appended.
    const std::size_t before = transactions();
    std::string recordZero = dir.read("INVOICE.DAT").substr(0, kHeader);
    // Bytes 4 to 7 hold the number of record 0. Clearing them gives the expected record after the
    // run: the request reset and nothing else touched.
    recordZero.replace(4, 4, 4, '\0');

    recordtest::ScriptedUi ui;
    ScopedRecordFileUi scoped(ui);
    ASSERT_EQ(1, InvoiceFunc(nullptr).recalculate());
    EXPECT_EQ(ui.progressWithoutCancel, std::vector<std::string>{"Recalculating:"});
    EXPECT_EQ(storedRequest(), 0);
    const auto h = storedRecord<TInvoiceHeader>("INVOICE.DAT", 1);
    // Two lines at 10 give 20 in place of the stored 99, and the deposit of 5 leaves a balance of
    // 15.
    EXPECT_FLOAT_EQ(h.subtotal, 20);
    EXPECT_FLOAT_EQ(h.balance, 15);
    // Only the adjustment of invoice 3 is new; the invoices' own transactions were re-posted.
    ASSERT_EQ(transactions(), before + 1);
    ARFunc ar(nullptr);
    // findTransaction gives a byte offset, hence the division by the record size below. The ledger
    // amount must be the new balance, not the 20 first posted.
    const int32_t at = ar.findTransaction(arledger::kInvoice, 2);
    ASSERT_GT(at, 0);
    EXPECT_FLOAT_EQ(
        storedRecord<TARTransaction>("ACCOUNT.DAT", at / int32_t(sizeof(TARTransaction))).amount,
        15);
    // The old count is the index of the appended record. The adjustment carries the credit and
    // write-off totals and belongs to customer 0, not to the customer of invoice 3.
    const auto adjustment = storedRecord<TARTransaction>("ACCOUNT.DAT", int32_t(before));
    EXPECT_EQ(adjustment.type, arledger::kAdjustment);
    EXPECT_EQ(adjustment.customerNumber, 0);
    EXPECT_FLOAT_EQ(adjustment.creditTotal, 1);
    EXPECT_FLOAT_EQ(adjustment.writeoffTotal, 2);

    // The credit and write-off stay on invoice 3, so a second request adds another adjustment
    // while the invoices' transactions are again rewritten in place.
    changeHeader(0, [](TInvoiceHeader& h) { h.number = -2; });
    ASSERT_EQ(1, InvoiceFunc(nullptr).recalculate());
    EXPECT_EQ(transactions(), before + 2);
    EXPECT_EQ(storedRequest(), 0);
    // The header record was never taken for an invoice.
    EXPECT_EQ(dir.read("INVOICE.DAT").substr(0, kHeader), recordZero);
    EXPECT_EQ(dir.read("INVOICE.DAT").size(), 3u * kHeader);
}

TEST_F(InvoiceMaintenanceTest, RecalculationPostsAnInvoiceWithoutItsTransaction) {
    save(7, {"A"});
    // The ledger is cut back to a blank record 0 and its indexes are deleted, as if invoice 2 had
    // never been posted.
    dir.write("ACCOUNT.DAT", std::string(sizeof(TARTransaction), '\0'));
    for (const char* index : {"CUSTACCT.IDX", "ACCTDATE.IDX", "TRNSACT.IDX"})
        std::remove(dir.file(index).c_str());
    // No request was stored here: recalculate does its work whatever record 0 says.
    ASSERT_EQ(1, InvoiceFunc(nullptr).recalculate());
    // Record 0 and one new transaction, so a missing posting is added and not just skipped.
    ASSERT_EQ(transactions(), 2u);
    const auto t = storedRecord<TARTransaction>("ACCOUNT.DAT", 1);
    EXPECT_EQ(t.type, arledger::kInvoice);
    EXPECT_EQ(t.number, 2);
    EXPECT_FLOAT_EQ(t.amount, 10);
}

// The files a recalculation writes, byte for byte, as this code wrote them before the walk kept
// its files open and read each stock code once: several customers, payments between their
// invoices, totals that change (so later transactions move), an adjustment, and a second run
// that re-posts every invoice.
TEST_F(InvoiceMaintenanceTest, RecalculationWritesTheSameBytesAsBefore) {
    using namespace arledger;
    // The digests hold the invoices' dates: save them on a day of their own.
    FixedDay day;
    // Puts the fixed day in force before the first save, since the digests would otherwise change
    // with the calendar.
    ScopedEnv env(day);
    addStockCodes({"D", "E"}, 50);
    const std::initializer_list<const char*> lines[] = {{"A", "B"}, {"C"}, {"D", "E", "A"},
                                                        {"B"},      {"E"}, {"A", "C"}};
    // Customers run 7, 8, 9, 7, 8, 9 over invoices 2 to 7. The even invoices 2, 4 and 6 bring a
    // payment, which gives each of the three customers exactly one.
    int32_t customer = 7;
    for (const auto& codes : lines) {
        const int32_t number = save(customer, codes);
        if (number % 2 == 0) post(customer, kPayment, 0, "19950301", -4.5f);
        customer = customer == 9 ? 7 : customer + 1;
    }
    // Records 1 and 4 are invoices 2 and 5; the latter leads to the adjustment.
    askRecalculation(1, 4);
    // Shipping and tax on invoice 4 change its total, so its transaction can't simply be rewritten
    // with the same amount.
    changeHeader(3, [](TInvoiceHeader& h) {
        h.shipping = 2.25f;
        h.taxRate = 7.5f;
    });
    // Reduces a file to 16 hex digits. Bytes are mixed in one by one with wrapping 64-bit
    // arithmetic, so their order counts as well as their values. The cast to uint8_t keeps bytes
    // above 127 from being sign-extended where char is signed.
    const auto digest = [&](const char* file) {
        uint64_t hash = 1469598103934665603ull;
        for (const char c : dir.read(file)) hash = (hash ^ uint8_t(c)) * 1099511628211ull;
        char text[24];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
        return std::string(text);
    };
    const char* const files[] = {"INVOICE.DAT",  "INVITEMS.DAT", "INVOICE.IDX",
                                 "INVDATE.IDX",  "INVITEMS.IDX", "ACCOUNT.DAT",
                                 "CUSTACCT.IDX", "ACCTDATE.IDX", "TRNSACT.IDX"};
    const auto digests = [&] {
        std::vector<std::string> all;
        for (const char* file : files) all.push_back(std::string(file) + " " + digest(file));
        return all;
    };

    ASSERT_EQ(1, InvoiceFunc(nullptr).recalculate());
    // Taken now, because the second run overwrites the same files.
    const std::vector<std::string> first = digests();
    changeHeader(0, [](TInvoiceHeader& h) { h.number = -2; });
    // Cash on invoice 3 and a GST rate on invoice 7 make the second run post different amounts for
    // two further customers.
    changeHeader(2, [](TInvoiceHeader& h) { h.cash = 3; });
    changeHeader(6, [](TInvoiceHeader& h) { h.gstRate = 5; });
    ASSERT_EQ(1, InvoiceFunc(nullptr).recalculate());
    const std::vector<std::string> second = digests();

    EXPECT_EQ(first, (std::vector<std::string>{
                         "INVOICE.DAT 5ad69e07350196d1", "INVITEMS.DAT 8f27d53cc005215a",
                         "INVOICE.IDX a8e14c24b0f7d305", "INVDATE.IDX 71ec674c0266c54c",
                         "INVITEMS.IDX 1074bbf73f061296", "ACCOUNT.DAT 0d3b3ab4f80e9141",
                         "CUSTACCT.IDX bd40bce280ead77d", "ACCTDATE.IDX 21749b9dc0b506f0",
                         "TRNSACT.IDX 44e5b54431c5d486"}));
    // Against the first run INVOICE.DAT, ACCOUNT.DAT and the three ledger indexes differ, while
    // INVITEMS.DAT and the three invoice indexes are the same: a recalculation moves no invoice
    // and changes no item.
    EXPECT_EQ(second, (std::vector<std::string>{
                          "INVOICE.DAT 4b79c2a2c1ec31ce", "INVITEMS.DAT 8f27d53cc005215a",
                          "INVOICE.IDX a8e14c24b0f7d305", "INVDATE.IDX 71ec674c0266c54c",
                          "INVITEMS.IDX 1074bbf73f061296", "ACCOUNT.DAT 3723ec8ac92ffc5e",
                          "CUSTACCT.IDX eb1bce2f9ce7f97a", "ACCTDATE.IDX 87183f821c5a22f6",
                          "TRNSACT.IDX 4b598cac3488530d"}));
}

TEST_F(InvoiceMaintenanceTest, CodesOnAnEmptyIndex) {
    InvoiceFunc f(nullptr);
    // With nothing saved the code is not in use, and a rename that finds nothing to change still
    // succeeds.
    EXPECT_EQ(0, f.codeOnInvoices("A"));
    EXPECT_EQ(1, f.renameItemCode("A", "Z"));
}

TEST_F(InvoiceMaintenanceTest, RenameItemCodeRenamesKeyedItemsOnly) {
    save(7, {"A", "B"});
    save(8, {"A"});
    {
        InvoiceFunc f(nullptr);
        f.openIndexes();
        // Item record 3 is the line of invoice 3. Without its key the record stays on disk but no
        // longer counts as part of the invoice.
        ASSERT_EQ(1, f.removeItemKey(3, 3 * kItem));
        f.closeIndexes();
    }
    registerSalesUsageAnswers();
    EXPECT_EQ(usage::kCodeInUse, usage::codeInUse(usage::CodeHolder::invoices, nullptr, "A"));
    // C exists as a stock code but was never invoiced.
    EXPECT_EQ(usage::kCodeUnused, usage::codeInUse(usage::CodeHolder::invoices, nullptr, "C"));
    // The first invoice holds A and B; the second's A has no key and is loaded no more.
    const auto invoices = usage::CodeHolder::invoices;
    // Asked in the order B, A although the lines were saved as A, B: the order of the two codes
    // does not matter.
    EXPECT_EQ(usage::kCodeInUse, usage::documentHoldsBoth(invoices, nullptr, "B", "A"));
    EXPECT_EQ(usage::kCodeUnused, usage::documentHoldsBoth(invoices, nullptr, "A", "C"));
    EXPECT_EQ(1, usage::canRenameCode(usage::CodeHolder::invoices, nullptr, "A"));
    EXPECT_EQ(1, usage::renameCode(usage::CodeHolder::invoices, nullptr, "A", "Z"));
    EXPECT_EQ(fieldText(storedRecord<TInvoiceItem>("INVITEMS.DAT", 1).stockCode), "Z");
    EXPECT_EQ(fieldText(storedRecord<TInvoiceItem>("INVITEMS.DAT", 2).stockCode), "B");
    // The unkeyed record keeps its old code, since the rename reaches items through their keys.
    EXPECT_EQ(fieldText(storedRecord<TInvoiceItem>("INVITEMS.DAT", 3).stockCode), "A");
    EXPECT_EQ(1, InvoiceFunc(nullptr).codeOnInvoices("Z"));
    // Record 3 still reads A on disk, yet the answer is 0 because the question too goes by the
    // keys.
    EXPECT_EQ(0, InvoiceFunc(nullptr).codeOnInvoices("A"));
    usage::clearScans();

    // Items that cannot be read are no "not on an invoice".
    recordtest::ScriptedUi ui;
    ScopedRecordFileUi scoped(ui);
    std::filesystem::remove(dir.file("INVITEMS.DAT"));
    // A link to a path in a directory that does not exist makes opening the file fail. The answer
    // 1 then keeps the code from being treated as free.
    std::filesystem::create_symlink(dir.file("missing/file"), dir.file("INVITEMS.DAT"));
    EXPECT_EQ(1, InvoiceFunc(nullptr).codeOnInvoices("A"));
}

TEST_F(InvoiceMaintenanceTest, CustomerScansAndRename) {
    save(7, {"A"});
    save(5, {"A"});
    addPlaceholder(99);  // record 0 holds customer 0
    SummaryCustCollection customers(10, 10, 154, 0);
    // Customer 7 has an invoice, while 3 and 9 have none. Number 0 checks that record 0, reached
    // through the placeholder, is not taken for an invoice of customer 0.
    for (int32_t number : {0, 3, 7, 9}) {
        auto item = takeCustSummaryItem();
        item->number = number;
        // release() gives the item up to the collection, which holds it from here on.
        customers.insert(item.release());
    }
    // The scan takes invoiced customers out of the list, so what remains are those without an
    // invoice.
    ASSERT_EQ(1, InvoiceFunc(nullptr).scanCustomers(customers));
    std::vector<int32_t> left;
    for (uint16_t i = 0; i < customers.count(); ++i) left.push_back((*customers.at(i))->number);
    EXPECT_EQ(left, (std::vector<int32_t>{0, 3, 9}));
    EXPECT_EQ(1, InvoiceFunc(nullptr).customerOnInvoices(5));
    EXPECT_EQ(0, InvoiceFunc(nullptr).customerOnInvoices(0));

    const std::string recordZero = dir.read("INVOICE.DAT").substr(0, kHeader);
    // The first rename changes one header in place. The second finds no invoice of customer 0 and
    // still returns 1, but record 0 must keep its customer number.
    ASSERT_EQ(1, InvoiceFunc(nullptr).renameCustomer(7, 12));
    ASSERT_EQ(1, InvoiceFunc(nullptr).renameCustomer(0, 12));
    EXPECT_EQ(storedRecord<TInvoiceHeader>("INVOICE.DAT", 1).customerNumber, 12);
    EXPECT_EQ(storedRecord<TInvoiceHeader>("INVOICE.DAT", 2).customerNumber, 5);
    EXPECT_EQ(dir.read("INVOICE.DAT").substr(0, kHeader), recordZero);
    EXPECT_EQ(dir.read("INVOICE.DAT").size(), 3u * kHeader);
}

// An invoice or an item that could not be read (a failing disk) may name any customer or
// code: the questions answer that they could not check, never that nothing names it.
TEST_F(InvoiceMaintenanceTest, QuestionsThatCouldNotReadTheirFileAnswerNotChecked) {
    save(4, {"A"});
    save(5, {"B"});
    recordtest::ScriptedUi ui;
    // customerOnInvoices has a third answer, -1, for a question it could not settle.
    EXPECT_EQ(-1, recordtest::askWhileReadsFail(ui, dir.file("INVOICE.DAT"), [] {
        return InvoiceFunc(nullptr).customerOnInvoices(5);
    }));
    EXPECT_EQ(-1, recordtest::askWhileReadsFail(ui, dir.file("INVITEMS.DAT"),
                                                [] { return InvoiceFunc(nullptr).findCode("B"); }));
    // codeOnInvoices has no such answer: the failure that gives -1 from findCode becomes 1 here,
    // so the code counts as used.
    EXPECT_EQ(1, recordtest::askWhileReadsFail(ui, dir.file("INVITEMS.DAT"), [] {
                  return InvoiceFunc(nullptr).codeOnInvoices("B");
              }));
    // Once reads work again the same questions get their normal answers, so a failure leaves no
    // lasting mark.
    EXPECT_EQ(1, InvoiceFunc(nullptr).customerOnInvoices(5));
    EXPECT_EQ(1, InvoiceFunc(nullptr).findCode("B"));
}

TEST_F(InvoiceMaintenanceTest, UnitsOfInvoicesOnFileAreTakenOut) {
    save(7, {"A"});
    save(7, {"A"});
    {
        InvoiceFunc f(nullptr);
        f.openIndexes();
        const std::string today = dateOf(2);
        // Invoice 3 loses its header keys and so is no longer on file, although its record
        // remains.
        ASSERT_EQ(1, f.removeHeaderKeys(3, today, 2 * kHeader));
        f.closeIndexes();
    }
    SortedSerialItems units(10, 10);
    // One unit for each case: U0 names no invoice, U2 an invoice on file, U3 the invoice without
    // keys. Only U2 is to be removed.
    for (const auto& [serial, invoice] : {std::pair{"U0", 0}, {"U2", 2}, {"U3", 3}}) {
        // Each unit is handed to the collection as a raw pointer.
        auto* unit = new TSerialStruct("A", serial);
        unit->invoiceNumber = invoice;
        units.insert(unit);
    }
    EXPECT_EQ(1, InvoiceFunc(nullptr).removeInvoicedEntries(units));
    ASSERT_EQ(units.count(), 2);
    EXPECT_EQ(fieldText((**units.at(0)).serialNumber), "U0");
    EXPECT_EQ(fieldText((**units.at(1)).serialNumber), "U3");
}

// Adds no members; it gives the tests that go through menus and dialogs a suite name of their own
// with the same setup.
class InvoiceMaintenanceMenuTest : public InvoiceMaintenanceTest {};

TEST_F(InvoiceMaintenanceMenuTest, SequenceRefusesALowNumberThenTakesTheNextOne) {
    save(7, {"A"});
    save(7, {"B"});
    // The highest invoice is 3, so 4 is already the next number and is refused. The dialog then
    // returns with the entry still in place, and 5000 is accepted.
    EXPECT_EQ(playCommand({"menu 150", "expect dialog 1051", "expect text 101 Next Invoice Number",
                           "expect text 102 0", "set 102 4", "click 1",
                           "expect message The new number must be greater than the current next "
                           "number.",
                           "answer OK", "expect dialog 1051", "expect text 102 4", "set 102 5000",
                           "click 1"}),
              0)
        << transcript();
    // The sequence is moved by storing 4999, one below the wanted number, as a placeholder. It
    // gets no date key, so INVDATE.IDX still has its two entries.
    EXPECT_EQ(keys("INVOICE.IDX"),
              (std::vector<std::string>{"00000002@645", "00000003@1290", "00004999@0"}));
    EXPECT_TRUE(keys("INVDATE.IDX").size() == 2);
    EXPECT_EQ(save(8, {"C"}), 5000);
}

TEST_F(InvoiceMaintenanceMenuTest, VerifyAndPurgeFromTheMenu) {
    save(7, {"A"});
    save(7, {"B"});
    const auto numbers = keys("INVOICE.IDX");
    {
        InvoiceFunc f(nullptr);
        f.openIndexes();
        // Takes away the keys of invoice 3 so that the verify command has something to restore.
        ASSERT_EQ(1, f.removeHeaderKeys(3, dateOf(2), 2 * kHeader));
        f.closeIndexes();
    }
    EXPECT_EQ(playCommand({"menu 155"}), 0) << transcript();
    EXPECT_TRUE(transcriptHas("Verifying Invoice Indexes")) << transcript();
    EXPECT_EQ(keys("INVOICE.IDX"), numbers);

    const std::string before = dir.read("INVOICE.DAT");
    // Leaving the date dialog by button 2 must not change a byte of the file.
    EXPECT_EQ(playCommand({"menu 220", "expect dialog 1048", "click 2"}), 0) << transcript();
    EXPECT_EQ(dir.read("INVOICE.DAT"), before);
    // The cut-off is typed as month/day/year and lies after both invoices, so both are purged.
    EXPECT_EQ(playCommand({"menu 220", "expect dialog 1048", "set 101 01/01/2099", "click 1"}), 0)
        << transcript();
    EXPECT_TRUE(transcriptHas("Purging History")) << transcript();
    EXPECT_EQ(storedRecord<TInvoiceHeader>("INVOICE.DAT", 1).purged, 1);
    EXPECT_EQ(storedRecord<TInvoiceItem>("INVITEMS.DAT", 2).purged, 1);
    EXPECT_TRUE(keys("INVOICE.IDX").empty());
    // The items are marked but stay keyed, as after a purge called directly.
    EXPECT_EQ(keys("INVITEMS.IDX").size(), 2u);
}

// The stock-code delete asks the invoices through the answers registered at start-up.
TEST_F(InvoiceMaintenanceMenuTest, AnInvoicedCodeIsNotDeleted) {
    save(7, {"A"});
    registerSalesUsageAnswers();
    // The other document kinds are given answers that always say unused, so the refusal below can
    // come from the invoices alone.
    for (usage::CodeHolder other : {usage::CodeHolder::orders, usage::CodeHolder::purchaseOrders,
                                    usage::CodeHolder::serviceOrders})
        usage::registerCodeHolder(
            other, {[](Window*, std::string_view) { return usage::kCodeUnused; }, {}, {}, {}});
    // One script covers both deleteCode calls: A is confirmed and then refused with a message, C
    // is confirmed and goes through without one.
    start({"expect dialog 1000", "set 103 A", "click 1",
           "expect message Confirm deletion of Stock Code: A", "answer OK",
           "expect message The item you wish to delete exists on an Invoice, Order, or a PO, and "
           "cannot be deleted.",
           "answer OK", "expect dialog 1000", "set 103 C", "click 1",
           "expect message Confirm deletion of Stock Code: C", "answer OK"});
    CodeFunc(nullptr).deleteCode();
    CodeFunc(nullptr).deleteCode();
    EXPECT_EQ(finish(), 0) << transcript();
    // Records 1 and 3 are A and C. Deletion sets a flag in the record, so both can still be read.
    EXPECT_EQ(storedRecord<TStockCode>("COUNT.DAT", 1).deleted, 0);
    EXPECT_EQ(storedRecord<TStockCode>("COUNT.DAT", 3).deleted, 1);
    usage::clearScans();
}

}  // namespace
