/*
 * Checks purging, verifying, packing, renaming, allocation and customer changes on orders by
 * running them against real data and index files in a test directory. Tests build orders through
 * the normal save path, then bend single records or index entries on disk to reach states such as
 * completed, purged or half-edited. The operation runs either directly on OrderFunc or as a
 * scripted menu command, and the files are read back afterwards. Expectations lean on record
 * positions: the first order saved is record 1, the next record 2, and items are numbered across
 * orders in the sequence they were saved.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "inventory/UsageReferences.h"
#include "sales/CustomerUsage.h"
#include "sales/InvoiceFunc.h"
#include "sales/OrderFunc.h"
#include "sales/SalesCommands.h"
#include "storage/Collections.h"
#include "storage/FileServices.h"
#include "storage/Pools.h"
#include "storage/RecordFile.h"
#include "storage/SummaryItems.h"
#include "storage/TARTransaction.h"
#include "storage/TCustomer.h"
#include "storage/TInvoice.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"
#include "tests/sales/SalesFixture.h"
#include "tests/sales/StockCodes.h"
#include "tests/support/ProgressFaults.h"
#include "tests/support/ScriptedRecordFileUi.h"
#include "tests/support/SharedModeOn.h"

namespace {

// Record sizes in bytes. Index entries hold byte offsets, so record n is filed at n times the
// size: order 2 at 2 * 635 = 1270, item 3 at 3 * 109 = 327. Record 0 is the file's own leading
// record, which is why real orders and items start at 1.
constexpr int32_t kHeader = 635;
constexpr int32_t kItem = 109;

// One order line as a test states it. Leaving shipped out means that nothing has gone out yet, so
// {"A", 5, 2} still has 3 to ship and {"A", 5} has all 5.
struct Line {
    const char* code;
    float ordered;
    float shipped = 0;
};

class OrderMaintenanceTest : public SalesTest {
  protected:
    OrderMaintenanceTest() { seedCodes(); }

    // Static and apart from the constructor because a test that empties the directory between
    // rounds has to seed the codes again before it can save orders.
    static void seedCodes() { addStockCodes({"A", "B", "C"}, 100); }

    // A new order of the customer with the lines, saved: its number (and its record).
    static int32_t save(int32_t customer, std::initializer_list<Line> lines) {
        OrderFunc f(nullptr);
        f.clearHeader();
        f.header().customerNumber = customer;
        for (const Line& spec : lines) {
            auto* line = new TLineItem;
            setFieldText(line->code, spec.code);
            line->ordered = spec.ordered;
            // The quantity shipped earlier goes in before; what the order still has to ship is
            // ordered less this.
            line->before = spec.shipped;
            f.lines().insert(line);
        }
        // ASSERT_ needs a function returning void, so a failed save is only reported here and the
        // number is returned regardless.
        EXPECT_EQ(1, f.saveNewOrder());
        return f.header().number;
    }

    // Changes record n of a data file on disk.
    template <class T, class Change>
    void change(const char* file, int32_t n, Change how) {
        std::string bytes = dir.read(file);
        T record = storedRecord<T>(file, n);
        how(record);
        bytes.replace(std::size_t(n) * sizeof(T), sizeof(T), reinterpret_cast<const char*>(&record),
                      sizeof(T));
        dir.write(file, bytes);
    }
    // Takes a plain function pointer, so only lambdas without captures fit; complete captures its
    // date and therefore calls change directly.
    void changeOrder(int32_t n, void (*how)(TOrderHeader&)) {
        change<TOrderHeader>("ORDER.DAT", n, how);
    }
    // Marks an order completed (shipped in full), as shipping leaves it.
    void complete(int32_t n, const char* date) {
        change<TOrderHeader>("ORDER.DAT", n, [date](TOrderHeader& h) {
            h.completed = 1;
            setFieldText(h.date, date);
        });
        KeyIndex(kOutstandingIndex).remove(numberKey(n), n * kHeader);
    }
    TOrderHeader order(int32_t n) const { return storedRecord<TOrderHeader>("ORDER.DAT", n); }
    TOrderItem item(int32_t n) const { return storedRecord<TOrderItem>("OE_ITEMS.DAT", n); }

    // The codes loadItems gives the order, in line order.
    static std::vector<std::string> linesOf(int32_t number) {
        OrderFunc f(nullptr);
        const int h = f.openItemFile(FileServices::kRead);
        f.lines().freeAll();
        EXPECT_EQ(1, f.loadItems(h, number));
        std::vector<std::string> codes;
        for (uint16_t n = 0; n < f.lines().count(); ++n) {
            const TLineItem& line = **f.lines().at(n);
            codes.push_back(std::string(fieldText(line.code)) + "x" +
                            std::to_string(int(line.ordered)));
        }
        f.closeItemFile();
        return codes;
    }
    // Puts a link into a directory that does not exist where the file was. Opening fails, and so
    // does creating the file through the link, and unlike permission bits this also holds for a
    // privileged user. The old contents are lost, so a test does this last.
    void unopenable(const char* name) const {
        std::filesystem::remove(dir.file(name));
        std::filesystem::create_symlink(dir.file("missing/file"), dir.file(name));
    }
    // Equal keys come back in no set order.
    std::vector<std::string> sortedKeys(const char* file) const {
        std::vector<std::string> entries = keys(file);
        std::sort(entries.begin(), entries.end());
        return entries;
    }
    // Builds the text form in which keys() lists an index entry: the key, "@" and the byte offset.
    // Order 3 in record 2 after a pack is entry(3, 1270).
    static std::string entry(int32_t number, int32_t offset) {
        return numberKey(number) + "@" + std::to_string(offset);
    }
};

// Three orders test the two conditions apart: order 1 is completed and a day before the cut-off,
// order 2 is completed on the cut-off day itself and stays, and order 3 is far older but still
// open, so its age alone must not purge it.
TEST_F(OrderMaintenanceTest, PurgeMarksCompletedOrdersBeforeTheCutOffOnly) {
    save(1, {{"A", 2}, {"B", 1}});  // items 1, 2
    save(2, {{"A", 3}});            // item 3
    save(3, {{"C", 1}});            // item 4
    complete(1, "19951231");
    complete(2, "19960101");
    changeOrder(3, [](TOrderHeader& h) { setFieldText(h.date, "19940101"); });
    const std::string accounts = dir.read("ACCOUNT.DAT");
    const std::string codes = dir.read("COUNT.DAT");
    // Everything from record 2 on, so one comparison proves that orders 2 and 3 are untouched byte
    // for byte.
    const std::string second = dir.read("ORDER.DAT").substr(2 * kHeader);
    const std::vector<std::string> items = keys("OE_ITEMS.IDX");

    EXPECT_EQ(playCommand({"menu 221", "expect dialog 1048", "set 101 01/01/1996", "click 1"}), 0)
        << transcript();
    EXPECT_TRUE(transcriptHas("Purging History")) << transcript();
    EXPECT_EQ(order(1).purged, 1);
    EXPECT_EQ(order(1).completed, 1);
    EXPECT_EQ(item(1).removed, 1);
    EXPECT_EQ(item(2).removed, 1);
    // A purged item keeps its order number, and its index entry stays too, so it can still be
    // found under that order.
    EXPECT_EQ(item(1).number, 1);
    EXPECT_EQ(item(3).removed, 0);
    EXPECT_EQ(dir.read("ORDER.DAT").substr(2 * kHeader), second);
    // A purged header loses its ORDER.IDX entry while the items' entries all stay. Stock counts
    // and the ledger do not move, since a purge only clears history.
    EXPECT_EQ(keys("ORDER.IDX"),
              (std::vector<std::string>{entry(2, 2 * kHeader), entry(3, 3 * kHeader)}));
    EXPECT_EQ(keys("OE_ITEMS.IDX"), items);
    EXPECT_EQ(dir.read("ACCOUNT.DAT"), accounts);
    EXPECT_EQ(dir.read("COUNT.DAT"), codes);
}

// Each purged order's entry goes as the walk passes it; the walk misses none after it.
TEST_F(OrderMaintenanceTest, PurgeOfOrdersSharingACodeMarksEachOnesItems) {
    for (int32_t n = 1; n <= 3; ++n) {
        save(n, {{"A", float(n)}});
        complete(n, "19950101");
    }
    // The cut-off is one day after the shared date, so all three orders qualify and the walk
    // removes three neighbouring entries in a row. Stepping on wrongly after a removal would leave
    // order 2 unmarked.
    ASSERT_EQ(1, OrderFunc(nullptr).purgeBefore("19950102"));
    for (int32_t n = 1; n <= 3; ++n) {
        EXPECT_EQ(order(n).purged, 1) << n;
        EXPECT_EQ(item(n).removed, 1) << n;
        EXPECT_EQ(item(n).number, n);
    }
    EXPECT_TRUE(keys("ORDER.IDX").empty());
    EXPECT_EQ(keys("OE_ITEMS.IDX").size(), 3u);
}

// The order is completed and old, so it is one a purge could take; unchanged files therefore show
// that leaving the dialog stopped the command.
TEST_F(OrderMaintenanceTest, PurgeCancelledAtTheDateChangesNothing) {
    save(1, {{"A", 2}});
    complete(1, "19900101");
    const std::string before = dir.read("ORDER.DAT") + dir.read("OE_ITEMS.DAT");
    EXPECT_EQ(playCommand({"menu 221", "expect dialog 1048", "click 2"}), 0) << transcript();
    EXPECT_EQ(dir.read("ORDER.DAT") + dir.read("OE_ITEMS.DAT"), before);
}

TEST_F(OrderMaintenanceTest, SequenceRefusesLowAndNineDigitNumbersThenVerifyDropsThePlaceholder) {
    save(1, {{"A", 1}});
    save(1, {{"B", 1}});
    // An entry at offset 0 points at no order and serves only to hold a number. The next number is
    // one more than the highest key, here 100 + 1.
    KeyIndex(kOrderIndex).add(numberKey(100), 0);  // next number 101
    const std::string refused =
        "expect message The new number must be greater than the current next number.";
    // The new number must lie above the current next number, not merely equal it: 101 is refused
    // just as 50 is. The upper limit is eight digits, so 100000000 is refused with its own
    // message. Each refusal shows the dialog again with the entry kept, until 150 is accepted.
    EXPECT_EQ(playCommand({"menu 151",
                           "expect dialog 1051",
                           "expect text 101 Next Order Number",
                           "expect text 102 0",
                           "set 102 101",
                           "click 1",
                           refused,
                           "answer OK",
                           "expect dialog 1051",
                           "expect text 102 101",
                           "set 102 50",
                           "click 1",
                           refused,
                           "answer OK",
                           "set 102 100000000",
                           "click 1",
                           "expect message The number entered cannot be greater than 99999999.",
                           "answer OK",
                           "expect dialog 1051",
                           "set 102 150",
                           "click 1"}),
              0)
        << transcript();
    // Choosing 150 files a holder for 149, one below it, so that the usual highest-plus-one rule
    // hands out 150 next.
    EXPECT_EQ(keys("ORDER.IDX"), (std::vector<std::string>{entry(1, kHeader), entry(2, 2 * kHeader),
                                                           entry(100, 0), entry(149, 0)}));
    // Number and record part here: order 150 is the third order saved and so lies in record 3, at
    // 3 * 635 = 1905.
    EXPECT_EQ(save(1, {{"C", 1}}), 150);

    // Order 2 completed and its ORDEROUT.IDX entry gone; order 150 lost its entry; order 1
    // purged with its ORDER.IDX entry left behind.
    complete(2, "19950301");
    KeyIndex(kOutstandingIndex).remove(numberKey(150), 3 * kHeader);
    changeOrder(1, [](TOrderHeader& h) { h.purged = 1; });
    EXPECT_EQ(playCommand({"menu 156"}), 0) << transcript();
    EXPECT_TRUE(transcriptHas("Verifying Order Indexes")) << transcript();
    EXPECT_TRUE(transcriptHas("Verifying Order Items")) << transcript();
    // Both holders, 100 and 149, are gone, as is purged order 1. The real order 150 is now the
    // highest key, so the next save still gets 151.
    EXPECT_EQ(keys("ORDER.IDX"),
              (std::vector<std::string>{entry(2, 2 * kHeader), entry(150, 3 * kHeader)}));
    // Completed order 2 must not come back into the outstanding index, while open order 150
    // regains the entry it lost.
    EXPECT_EQ(keys("ORDEROUT.IDX"), std::vector<std::string>{entry(150, 3 * kHeader)});
    EXPECT_EQ(save(1, {{"A", 1}}), 151);
}

// Items are judged by two things, the removed mark and whether an entry exists. A live item
// without an entry gets one, a removed item keeps the entry it has but is never given a new one,
// and an entry under the wrong order goes.
TEST_F(OrderMaintenanceTest, VerifyMendsItemEntriesAndKeepsThoseOfPurgedItems) {
    save(1, {{"A", 1}, {"B", 1}});  // items 1, 2
    save(1, {{"C", 1}});            // item 3
    save(1, {{"A", 1}});            // item 4
    // A line taken off order 3 in an edit: removed without its entry, and it gets none.
    change<TOrderItem>("OE_ITEMS.DAT", 4, [](TOrderItem& i) { i.removed = 1; });
    KeyIndex(kOrderItemIndex).remove(numberKey(3), 4 * kItem);
    // Item 2 is purged (removed, entry kept); item 3's entry is lost; a stray entry names
    // order 1 at item 3; a voided order's header (no ORDER.IDX entry) gets it back.
    change<TOrderItem>("OE_ITEMS.DAT", 2, [](TOrderItem& i) { i.removed = 1; });
    KeyIndex(kOrderItemIndex).remove(numberKey(2), 3 * kItem);
    KeyIndex(kOrderItemIndex).add(numberKey(1), 3 * kItem);
    KeyIndex(kOrderIndex).remove(numberKey(2), 2 * kHeader);

    recordtest::ScriptedUi ui;
    ScopedRecordFileUi scoped(ui);
    EXPECT_EQ(1, OrderFunc(nullptr).verifyIndexes());
    EXPECT_EQ(ui.progressTitles,
              (std::vector<std::string>{"Verifying Order Indexes", "Verifying Order Items"}));
    // Item 3 has moved from the stray key 1 to its own order 2, and item 4, removed without an
    // entry, still has none.
    EXPECT_EQ(
        sortedKeys("OE_ITEMS.IDX"),
        (std::vector<std::string>{entry(1, kItem), entry(1, 2 * kItem), entry(2, 3 * kItem)}));
    EXPECT_EQ(keys("ORDER.IDX"), (std::vector<std::string>{entry(1, kHeader), entry(2, 2 * kHeader),
                                                           entry(3, 3 * kHeader)}));
}

// A long run of equal keys, strays among live entries: the walk that deletes in it misses none.
TEST_F(OrderMaintenanceTest, VerifyClearsEveryStrayAmongEqualKeys) {
    save(1, {{"A", 1}});  // item 1
    std::string bytes = dir.read("OE_ITEMS.DAT");
    std::vector<std::string> expected{entry(1, kItem)};
    for (int32_t n = 2; n <= 60; ++n) {
        TOrderItem i{};
        // Every third item really belongs to order 1, which makes 20 of the 59 added; the other 39
        // belong to order 2. Strays thus come in pairs between live entries, so the walk meets
        // both a removal after a removal and a live entry after one.
        i.number = n % 3 == 0 ? 1 : 2;
        setFieldText(i.stockCode, "B");
        bytes.append(reinterpret_cast<const char*>(&i), sizeof i);
        // Every item filed under order 1, the strays among them.
        KeyIndex(kOrderItemIndex).add(numberKey(1), n * kItem);
        // The expected entry takes the order number in the item itself, not the key it was filed
        // under. Items 2, 4 and 5 must end up under order 2, items 3 and 6 stay under order 1.
        expected.push_back(entry(i.number, n * kItem));
    }
    dir.write("OE_ITEMS.DAT", bytes);
    recordtest::ScriptedUi ui;
    ScopedRecordFileUi scoped(ui);
    ASSERT_EQ(1, OrderFunc(nullptr).verifyIndexes());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sortedKeys("OE_ITEMS.IDX"), expected);
}

// A cancel is not a failure: the answer is still 1 and only the flag tells the two apart. The
// missing item entry stays missing because the second pass is never started. A file that cannot be
// opened answers -1.
TEST_F(OrderMaintenanceTest, VerifyCancelledInTheHeadersLeavesTheItemsAndAnswersOne) {
    save(1, {{"A", 1}});
    KeyIndex(kOrderItemIndex).remove(numberKey(1), kItem);
    recordtest::ScriptedUi ui;
    ScopedRecordFileUi scoped(ui);
    // A step that returns anything but 0 asks the running pass to stop.
    ui.onProgressStep = [] { return int16_t(1); };
    bool cancelled = false;
    EXPECT_EQ(1, OrderFunc(nullptr).verifyIndexes(&cancelled));
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(ui.progressTitles, std::vector<std::string>{"Verifying Order Indexes"});
    EXPECT_TRUE(keys("OE_ITEMS.IDX").empty());

    unopenable("OE_ITEMS.DAT");
    ui.onProgressStep = nullptr;
    EXPECT_EQ(-1, OrderFunc(nullptr).verifyIndexes());
}

class OrderPackTest : public OrderMaintenanceTest {
  protected:
    OrderPackTest() : scoped_(ui) {}
    // [header, 1 kept (completed), 2 purged, 3 open], items [1: A, 2: B, 3: C purged, 4: A,
    // 5: B, 6: C removed].
    void keptPurgedOpen() {
        save(1, {{"A", 1}, {"B", 2}});
        save(2, {{"C", 3}});
        save(3, {{"A", 4}, {"B", 5}, {"C", 6}});
        complete(1, "19900101");
        complete(2, "19900101");
        // The purge takes orders 1 and 2 together, and order 1 is then restored by hand. That
        // needs its header mark, its two items' marks and its ORDER.IDX entry put back; the item
        // entries were never removed by the purge.
        ASSERT_EQ(1, OrderFunc(nullptr).purgeBefore("19900102"));
        // Purge 1 back to kept: only order 2 stays purged.
        change<TOrderHeader>("ORDER.DAT", 1, [](TOrderHeader& h) { h.purged = 0; });
        for (int32_t n : {1, 2})
            change<TOrderItem>("OE_ITEMS.DAT", n, [](TOrderItem& i) { i.removed = 0; });
        KeyIndex(kOrderIndex).add(numberKey(1), kHeader);
        // A line taken off order 3 in an edit: removed, its entry gone.
        change<TOrderItem>("OE_ITEMS.DAT", 6, [](TOrderItem& i) { i.removed = 1; });
        KeyIndex(kOrderItemIndex).remove(numberKey(3), 6 * kItem);
        // Drops the title the purge left, so that a test sees only the titles of its own
        // operation.
        ui.progressTitles.clear();
    }
    // Has to be declared before scoped_, because members are built in declaration order and
    // destroyed in reverse: ui then exists when scoped_ is given it and is still there when
    // scoped_ goes.
    recordtest::ScriptedUi ui;

  private:
    ScopedRecordFileUi scoped_;
};

// Packing closes the gaps, so records move and their entries must follow. Order 3 moves from
// record 3 to 2, and items 4 and 5 to 3 and 4. The sizes count the leading record: 3 headers for
// two orders, 5 item records for four items.
TEST_F(OrderPackTest, PackDropsPurgedHeadersAndRemovedItemsWithTheirEntries) {
    keptPurgedOpen();
    ASSERT_EQ(1, OrderFunc(nullptr).packOrders());
    EXPECT_EQ(ui.progressTitles,
              (std::vector<std::string>{"Packing Orders", "Packing Order Items"}));
    EXPECT_EQ(dir.read("ORDER.DAT").size(), 3u * kHeader);
    EXPECT_EQ(order(2).number, 3);
    EXPECT_EQ(keys("ORDER.IDX"),
              (std::vector<std::string>{entry(1, kHeader), entry(3, 2 * kHeader)}));
    // Order 1 was kept but is completed, so only order 3 belongs in the outstanding index, at its
    // new offset.
    EXPECT_EQ(keys("ORDEROUT.IDX"), std::vector<std::string>{entry(3, 2 * kHeader)});
    EXPECT_EQ(dir.read("OE_ITEMS.DAT").size(), 5u * kItem);
    EXPECT_EQ(sortedKeys("OE_ITEMS.IDX"),
              (std::vector<std::string>{entry(1, kItem), entry(1, 2 * kItem), entry(3, 3 * kItem),
                                        entry(3, 4 * kItem)}));
    EXPECT_EQ(linesOf(1), (std::vector<std::string>{"Ax1", "Bx2"}));
    EXPECT_EQ(linesOf(3), (std::vector<std::string>{"Ax4", "Bx5"}));
    EXPECT_TRUE(linesOf(2).empty());
}

// The numbers of purged orders stay used, also after a pack: the next order takes the number
// after the highest ever handed out, and the ledger holds each order number once.
TEST_F(OrderPackTest, NumbersOfPurgedAndPackedOrdersAreNotGivenAgain) {
    save(1, {{"A", 1}});
    save(1, {{"B", 1}});
    complete(1, "19900101");
    complete(2, "19900101");
    ASSERT_EQ(1, OrderFunc(nullptr).purgeBefore("19900102"));
    ASSERT_EQ(1, OrderFunc(nullptr).packOrders());
    // Both orders are purged, yet one header survives: the one with the highest number, moved to
    // record 1. It carries the number forward, so the next order is 3; without it the numbering
    // could start again at 1.
    EXPECT_EQ(dir.read("ORDER.DAT").size(), 2u * kHeader);
    EXPECT_EQ(order(1).number, 2);
    EXPECT_EQ(save(1, {{"C", 1}}), 3);
    std::vector<int32_t> posted;
    const std::size_t count = dir.read("ACCOUNT.DAT").size() / sizeof(TARTransaction);
    // Starts at 1 to pass over the ledger's leading record.
    for (std::size_t n = 1; n < count; ++n)
        posted.push_back(storedRecord<TARTransaction>("ACCOUNT.DAT", int32_t(n)).number);
    EXPECT_EQ(posted, (std::vector<int32_t>{1, 2, 3}));
}

// Stops the pack at each record of each pass, once by a cancel and once by a failed write: (3 + 6)
// * 2 = 18 rounds. Whatever had been moved by then, orders 1 and 3 must still be found through the
// index and load all their lines.
TEST_F(OrderPackTest, PackStoppedPartWayLosesNoOrder) {
    struct Pass {
        const char* file;
        const char* title;
        int records;
    };
    for (const Pass pass :
         {Pass{"ORDER.DAT", "Packing Orders", 3}, Pass{"OE_ITEMS.DAT", "Packing Order Items", 6}}) {
        for (int step = 1; step <= pass.records; ++step) {
            for (bool failWrite : {false, true}) {
                SCOPED_TRACE(std::to_string(step) + " " + pass.file +
                             (failWrite ? " write failure" : " cancel"));
                // Each round needs untouched files, since the one before may have left them half
                // packed.
                std::filesystem::remove_all(dir.path());
                std::filesystem::create_directory(dir.path());
                seedCodes();
                keptPurgedOpen();
                const auto stop = recordtest::stopAtStep(step, failWrite, dir.file(pass.file));
                int steps = 0;
                // Only the steps of the pass under test count.
                ui.onProgressStep = [&] {
                    // The empty check comes first because back() on an empty list is undefined.
                    // Both returns are cast to or already int16_t, as a lambda with two returns
                    // must give one type.
                    if (ui.progressTitles.empty() || ui.progressTitles.back() != pass.title)
                        return int16_t(0);
                    ++steps;
                    return stop();
                };
                // The answer is not looked at, because a cancel and a failed write need not answer
                // alike; what counts is the state of the files.
                OrderFunc(nullptr).packOrders();
                ui.onProgressStep = nullptr;
                // Guards the test itself: if the pass never reached the chosen step, nothing was
                // stopped and the checks below would prove little.
                EXPECT_GE(steps, step);
                EXPECT_EQ(linesOf(1), (std::vector<std::string>{"Ax1", "Bx2"}));
                EXPECT_EQ(linesOf(3), (std::vector<std::string>{"Ax4", "Bx5"}));
                OrderFunc f(nullptr);
                f.openIndexes();
                const int h = f.openHeaderFile(FileServices::kRead);
                for (int32_t number : {1, 3}) {
                    const int32_t at = f.findOrder(number);
                    // Offset 0 is the leading record, so a found order must lie above it. Reading
                    // the header at that offset and comparing numbers shows that the index and the
                    // data file agree after the stop.
                    ASSERT_GT(at, 0);
                    ASSERT_EQ(1, f.readHeader(h, at));
                    EXPECT_EQ(f.header().number, number);
                }
                f.closeHeaderFile();
                f.closeIndexes();
            }
        }
    }
}

// A Cancel in the header pass leaves the item file as it was.
TEST_F(OrderPackTest, CancelInTheHeadersLeavesTheItems) {
    keptPurgedOpen();
    // Items 3 and 6 are marked removed at this point, so an item pass that did run would shrink
    // the file from 7 records to 5.
    const std::string items = dir.read("OE_ITEMS.DAT") + dir.read("OE_ITEMS.IDX");
    // Only the header pass is cancelled: an item pass run after it would pack.
    ui.onProgressStep = [this] { return int16_t(ui.progressTitles.back() == "Packing Orders"); };
    bool cancelled = false;
    EXPECT_EQ(1, OrderFunc(nullptr).packOrders(&cancelled));
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(dir.read("OE_ITEMS.DAT") + dir.read("OE_ITEMS.IDX"), items);
}

// A line shipped beyond its order holds nothing back: it takes nothing off the other orders'.
TEST_F(OrderMaintenanceTest, AllocationsAddUpWhatOpenOrdersStillShip) {
    save(1, {{"A", 5, 2}, {"C", 1}});
    save(2, {{"A", 4}});
    save(3, {{"B", 9}});
    complete(3, "19950301");
    save(4, {{"A", 2, 3}, {"C", 1, 0}});
    // The list starts with B and D only, so the scan has to add A and C itself, in code order, and
    // leave D in place although no order names it.
    SummaryCodeCollection codes(10, 10, kOrderByCode, 0);
    for (const char* code : {"B", "D"}) {
        auto listed = takeCodeSummaryItem();
        *listed = TCodeSummaryItem{};
        setFieldText(listed->code, code);
        codes.insert(listed.release());
    }
    recordtest::ScriptedUi ui;
    ScopedRecordFileUi scoped(ui);
    ASSERT_EQ(1, OrderFunc(nullptr).validateAllocations(codes));
    EXPECT_EQ(ui.progressTitles, std::vector<std::string>{"Validating Allocations"});
    std::map<std::string, float> allocated;
    std::vector<std::string> order;
    for (uint16_t n = 0; n < codes.count(); ++n) {
        const TCodeSummaryItem& c = **codes.at(n);
        order.push_back(std::string(fieldText(c.code)));
        allocated[order.back()] = c.quantity;
    }
    EXPECT_EQ(order, (std::vector<std::string>{"A", "B", "C", "D"}));
    // A is 5 - 2 = 3 from order 1 plus 4 from order 2. Order 4 shipped 3 of 2 and counts as 0;
    // taking it as -1 would give 6.
    EXPECT_EQ(allocated["A"], 7.0f);
    // Order 3 holds 9 of B but is completed, so nothing of it is still to ship.
    EXPECT_EQ(allocated["B"], 0.0f);
    EXPECT_EQ(allocated["C"], 2.0f);

    ui.onProgressStep = [] { return int16_t(1); };
    // Here a cancel does answer -1, unlike in verify and pack, since part of a total is of no use
    // to the caller.
    EXPECT_EQ(-1, OrderFunc(nullptr).validateAllocations(codes));
}

TEST_F(OrderMaintenanceTest, CustomerQuestionsSkipPurgedOrdersAndCodeQuestionsSeeThem) {
    save(4, {{"A", 1}});
    save(5, {{"B", 1}});
    complete(1, "19900101");
    ASSERT_EQ(1, OrderFunc(nullptr).purgeBefore("19950101"));
    EXPECT_EQ(0, OrderFunc(nullptr).customerHasOrders(4));
    EXPECT_EQ(1, OrderFunc(nullptr).customerHasOrders(5));
    // The only item with A belongs to the purged order and still counts: the item keeps naming the
    // code, whereas its header no longer counts for the customer.
    EXPECT_EQ(1, OrderFunc(nullptr).stockCodeHasOrders("A"));
    EXPECT_EQ(0, OrderFunc(nullptr).stockCodeHasOrders("C"));

    SummaryCustCollection customers(10, 10, kOrderByNumber, 0);
    for (int32_t number : {3, 4, 5, 6}) {
        auto c = takeCustSummaryItem();
        *c = TCustSummaryItem{};
        c->number = number;
        customers.insert(c.release());
    }
    // The scan takes out of the list those customers who have an order. Only 5 goes; 4 stays
    // because its one order is purged.
    ASSERT_EQ(1, OrderFunc(nullptr).scanCustomers(customers));
    std::vector<int32_t> left;
    for (uint16_t n = 0; n < customers.count(); ++n) left.push_back((*customers.at(n))->number);
    EXPECT_EQ(left, (std::vector<int32_t>{3, 4, 6}));

    // A file that cannot be read is no "not there".
    recordtest::ScriptedUi ui;
    ScopedRecordFileUi scoped(ui);
    unopenable("ORDER.DAT");
    EXPECT_EQ(-1, OrderFunc(nullptr).scanCustomers(customers));
    // A scan that fails must leave the list whole, as a caller might otherwise take a customer's
    // absence for an answer.
    EXPECT_EQ(customers.count(), 3);
    EXPECT_EQ(-1, OrderFunc(nullptr).customerHasOrders(5));
    EXPECT_EQ(-1, OrderFunc(nullptr).changeCustomer(5, 6));
    unopenable("OE_ITEMS.DAT");
    EXPECT_EQ(-1, OrderFunc(nullptr).stockCodeHasOrders("A"));
}

// An order or an item that could not be read (a failing disk) may name any customer or code:
// the questions answer that they could not check, never that nothing names it.
TEST_F(OrderMaintenanceTest, QuestionsThatCouldNotReadTheirFileAnswerNotChecked) {
    save(4, {{"A", 1}});
    save(5, {{"B", 1}});
    recordtest::ScriptedUi ui;
    EXPECT_EQ(-1, recordtest::askWhileReadsFail(ui, dir.file("ORDER.DAT"), [] {
        return OrderFunc(nullptr).customerHasOrders(5);
    }));
    EXPECT_EQ(-1, recordtest::askWhileReadsFail(ui, dir.file("OE_ITEMS.DAT"), [] {
        return OrderFunc(nullptr).stockCodeHasOrders("B");
    }));
    // With reads working again the same questions answer 1, so the failure left nothing behind
    // that spoils a later call.
    EXPECT_EQ(1, OrderFunc(nullptr).customerHasOrders(5));
    EXPECT_EQ(1, OrderFunc(nullptr).stockCodeHasOrders("B"));
}

TEST_F(OrderMaintenanceTest, RenameLeavesLockedItemsAndEditedOrders) {
    save(1, {{"A", 1}});  // item 1
    save(1, {{"A", 2}});  // item 2
    save(1, {{"A", 3}});  // item 3
    const std::string index = dir.read("OE_ITEMS.IDX");
    change<TOrderItem>("OE_ITEMS.DAT", 2, [](TOrderItem& i) { i.renameLock = 1; });
    changeOrder(3, [](TOrderHeader& h) { h.beingEdited = 1; });

    // The question alone changes nothing, which the unchanged code of item 1 shows. The rename
    // then does what it can, item 1, and answers 0 because items 2 and 3 were held back: one by
    // its own lock, the other by its order being edited.
    EXPECT_EQ(0, OrderFunc(nullptr).canRenameStockCode("A"));
    EXPECT_EQ(fieldText(item(1).stockCode), "A");
    EXPECT_EQ(0, OrderFunc(nullptr).renameStockCode("A", "Z"));
    EXPECT_EQ(fieldText(item(1).stockCode), "Z");
    EXPECT_EQ(fieldText(item(2).stockCode), "A");
    EXPECT_EQ(fieldText(item(3).stockCode), "A");
    // Item entries are keyed by order number, not by stock code, so a rename has no reason to
    // touch the index.
    EXPECT_EQ(dir.read("OE_ITEMS.IDX"), index);

    change<TOrderItem>("OE_ITEMS.DAT", 2, [](TOrderItem& i) { i.renameLock = 0; });
    changeOrder(3, [](TOrderHeader& h) { h.beingEdited = 0; });
    EXPECT_EQ(1, OrderFunc(nullptr).canRenameStockCode("A"));
    // Running the rename again finishes the rest. Item 1 already reads Z and is simply no longer
    // matched.
    EXPECT_EQ(1, OrderFunc(nullptr).renameStockCode("A", "Z"));
    EXPECT_EQ(fieldText(item(3).stockCode), "Z");
}

TEST_F(OrderMaintenanceTest, ChangeCustomerLeavesAnOrderBeingEdited) {
    save(7, {{"A", 1}});
    save(7, {{"B", 1}});
    save(8, {{"C", 1}});
    changeOrder(2, [](TOrderHeader& h) { h.beingEdited = 1; });
    // As with a rename, 0 means that some orders were left, not that none changed: order 1 has
    // moved to customer 9. A second call after the edit ends completes the change.
    EXPECT_EQ(0, OrderFunc(nullptr).changeCustomer(7, 9));
    EXPECT_EQ(order(1).customerNumber, 9);
    EXPECT_EQ(order(2).customerNumber, 7);
    EXPECT_EQ(order(3).customerNumber, 8);
    changeOrder(2, [](TOrderHeader& h) { h.beingEdited = 0; });
    EXPECT_EQ(1, OrderFunc(nullptr).changeCustomer(7, 9));
    EXPECT_EQ(order(2).customerNumber, 9);
}

// An order loads one line per code: a merge of two codes it holds both of is refused.
TEST_F(OrderMaintenanceTest, AnOrderWithLinesOfBothCodesHoldsBoth) {
    save(4, {{"A", 1}, {"B", 2}});
    save(4, {{"C", 1}});
    registerSalesUsageAnswers();
    const auto orders = usage::CodeHolder::orders;
    EXPECT_EQ(usage::kCodeInUse, usage::documentHoldsBoth(orders, nullptr, "B", "A"));
    // A and C are both in use, but on different orders, so no single order holds the two.
    EXPECT_EQ(usage::kCodeUnused, usage::documentHoldsBoth(orders, nullptr, "A", "C"));
    usage::clearScans();
}

// The stock-code and customer commands reach the orders through the answers registered at
// start-up.
TEST_F(OrderMaintenanceTest, RegisteredAnswers) {
    save(4, {{"A", 1}});
    registerSalesUsageAnswers();
    EXPECT_EQ(usage::kCodeInUse, usage::codeInUse(usage::CodeHolder::orders, nullptr, "A"));
    EXPECT_EQ(usage::kCodeUnused, usage::codeInUse(usage::CodeHolder::orders, nullptr, "B"));
    EXPECT_EQ(1, usage::canRenameCode(usage::CodeHolder::orders, nullptr, "A"));
    EXPECT_EQ(1, usage::renameCode(usage::CodeHolder::orders, nullptr, "A", "C"));
    EXPECT_EQ(fieldText(item(1).stockCode), "C");
    EXPECT_EQ(custusage::kReferred, custusage::refersTo(custusage::Holder::orders, nullptr, 4));
    EXPECT_EQ(custusage::kNotReferred, custusage::refersTo(custusage::Holder::orders, nullptr, 5));
    // Having no invoices is a real answer, not referred. Further down, an invoice file that cannot
    // be opened must give not checked instead.
    EXPECT_EQ(custusage::kNotReferred,
              custusage::refersTo(custusage::Holder::invoices, nullptr, 4));
    EXPECT_EQ(1, custusage::change(custusage::Holder::orders, nullptr, 4, 5));
    EXPECT_EQ(order(1).customerNumber, 5);

    recordtest::ScriptedUi ui;
    ScopedRecordFileUi scoped(ui);
    unopenable("ORDER.DAT");
    unopenable("INVOICE.DAT");
    EXPECT_EQ(custusage::kNotChecked, custusage::refersTo(custusage::Holder::orders, nullptr, 5));
    EXPECT_EQ(custusage::kNotChecked, custusage::refersTo(custusage::Holder::invoices, nullptr, 5));
    usage::clearScans();
    custusage::clear();
}

class CustomerDocumentsTest : public OrderMaintenanceTest {
  protected:
    static int32_t invoice(int32_t customer) {
        InvoiceFunc f(nullptr);
        f.clearHeader();
        f.header().customerNumber = customer;
        auto* line = new TLineItem;
        setFieldText(line->code, "B");
        line->now = 1;
        line->price = 10;
        f.lines().insert(line);
        // Fills in f.subtotal and f.total, so it has to come after the line is inserted and before
        // the two are copied to the header.
        f.computeTotals(0, 0, 0, 0, 0, 1);
        f.header().subtotal = f.subtotal;
        f.header().balance = f.total;
        EXPECT_EQ(1, f.saveNewInvoice(kInvoiceMode));
        return f.header().number;
    }
    TCustomer customer(int32_t n) const { return storedRecord<TCustomer>("CUST.DAT", n); }
    // The same dialog is asked twice, first for the source and then for the target. The script
    // stops before the confirmation, so each test adds the messages it expects. "#1" picks a
    // customer by number.
    std::vector<std::string> mergeScript(const char* source, const char* target) const {
        return {"menu 114", "expect dialog 1010", "set 101 " + std::string(source),
                "click 1",  "expect dialog 1010", "set 101 " + std::string(target),
                "click 1"};
    }
};

TEST_F(CustomerDocumentsTest, MergeMovesAnOrderAnInvoiceAndTheAccountThenDeletesTheSource) {
    addCustomer("Smith", "Ann", "555-123-4567");
    addCustomer("Jones", "Bo", "555-222-3333");
    save(1, {{"A", 1}});
    invoice(1);
    // The leading record, one entry for the order and one for the invoice.
    ASSERT_EQ(dir.read("ACCOUNT.DAT").size(), 3 * sizeof(TARTransaction));
    const std::string target = dir.read("CUST.DAT").substr(2 * sizeof(TCustomer));

    std::vector<std::string> script = mergeScript("#1", "#2");
    script.insert(script.end(),
                  {"expect message Confirm rename/merge of Customer Smith, Ann #1 to Jones, Bo #2.",
                   "answer OK"});
    EXPECT_EQ(playCommand(script), 0) << transcript();
    EXPECT_EQ(order(1).customerNumber, 2);
    EXPECT_EQ(storedRecord<TInvoiceHeader>("INVOICE.DAT", 1).customerNumber, 2);
    EXPECT_EQ(storedRecord<TARTransaction>("ACCOUNT.DAT", 1).customerNumber, 2);
    EXPECT_EQ(storedRecord<TARTransaction>("ACCOUNT.DAT", 2).customerNumber, 2);
    EXPECT_EQ(customer(1).deleted, 1);
    // Only customer 2 is left in the index, at 2 * 664 = 1328; the source keeps its record, marked
    // deleted, and loses its entry.
    EXPECT_EQ(keys("CUSTNUM.IDX"), std::vector<std::string>{"00000002@1328"});
    EXPECT_EQ(dir.read("CUST.DAT").substr(2 * sizeof(TCustomer)), target);

    // The source asked again when the target is the source.
    EXPECT_EQ(playCommand({"menu 114", "expect dialog 1010", "set 101 #2", "click 1",
                           "expect dialog 1010", "set 101 #2", "click 1",
                           "expect message The target cannot match the source.", "answer OK",
                           "expect dialog 1010", "expect text 102 Source Customer:", "click 2"}),
              0)
        << transcript();
}

// An order being edited elsewhere keeps its customer: the merge says so and keeps the source.
TEST_F(CustomerDocumentsTest, MergeKeepsTheSourceWhileItsOrderIsBeingEdited) {
    addCustomer("Smith", "Ann");
    addCustomer("Jones", "Bo");
    save(1, {{"A", 1}});
    // Edited on another workstation that still runs.
    RecordFile<TOrderHeader> editor(kOrderFile);
    {
        const SharedModeOn shared;
        ASSERT_EQ(1, editor.beginEdit(kHeader));
    }
    std::vector<std::string> script = mergeScript("#1", "#2");
    script.insert(
        script.end(),
        {"expect message Confirm rename/merge of Customer Smith, Ann #1 to Jones, Bo #2.",
         "answer OK", "expect message Not all references were modified; Item not Renamed/Merged.",
         "answer OK"});
    EXPECT_EQ(playCommand(script), 0) << transcript();
    // The order could not be moved, so the source must stay; deleting it would leave the order
    // naming a customer that is gone.
    EXPECT_EQ(order(1).customerNumber, 1);
    EXPECT_EQ(customer(1).deleted, 0);
}

// One customer is on an invoice, one on an order and one on neither, so each kind of document has
// to block the deletion by itself. The refusal comes after the user has confirmed, which is why
// the script answers two messages for the first two customers.
TEST_F(CustomerDocumentsTest, DeleteRefusesACustomerOnADocumentAndDeletesAnother) {
    addCustomer("Smith", "Ann", "555-123-4567");
    addCustomer("Jones", "Bo", "555-222-3333");
    addCustomer("Brown", "Cy", "555-333-4444");
    invoice(1);
    save(2, {{"A", 1}});
    const std::string inUse =
        "expect message The item you wish to delete exists on an Invoice, Order, or a PO, and "
        "cannot be deleted.";
    EXPECT_EQ(playCommand({"menu 113",
                           "expect dialog 1010",
                           "set 101 #1",
                           "click 1",
                           "expect message Confirm deletion of Customer: Smith",
                           "answer OK",
                           inUse,
                           "answer OK",
                           "menu 113",
                           "expect dialog 1010",
                           "set 101 #2",
                           "click 1",
                           "expect message Confirm deletion of Customer: Jones",
                           "answer OK",
                           inUse,
                           "answer OK",
                           "menu 113",
                           "expect dialog 1010",
                           "set 101 #3",
                           "click 1",
                           "expect message Confirm deletion of Customer: Brown",
                           "answer OK"}),
              0)
        << transcript();
    EXPECT_EQ(customer(1).deleted, 0);
    EXPECT_EQ(customer(2).deleted, 0);
    EXPECT_EQ(customer(3).deleted, 1);
    // The refused customers keep their entries in all three indexes, by number, phone and name,
    // and the deleted one is gone from each.
    EXPECT_EQ(keys("CUSTNUM.IDX"), (std::vector<std::string>{"00000001@664", "00000002@1328"}));
    EXPECT_EQ(keys("CUSTPHON.IDX").size(), 2u);
    EXPECT_EQ(keys("CUSTNAME.IDX").size(), 2u);
}

}  // namespace
