/*
 * Exercises entering, editing, voiding, listing and numbering sales orders, and judges the results
 * by the bytes and index keys left in the data files. A saved order spreads over several files:
 * the header in ORDER.DAT with keys in ORDER.IDX and ORDEROUT.IDX, the lines in OE_ITEMS.DAT, the
 * committed quantity in COUNT.DAT and the payments in ACCOUNT.DAT. Some tests call OrderFunc
 * directly; others play a script of dialog steps against one of its commands and then check the
 * script's outcome. Stock codes and customers are seeded before the orders that name them, and
 * shipments or dates are patched straight into the files.
 */
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "inventory/UsageReferences.h"
#include "sales/ARLedger.h"
#include "sales/CustFunc.h"
#include "sales/OrderFunc.h"
#include "sales/SalesCommands.h"
#include "storage/Env.h"
#include "storage/FileServices.h"
#include "storage/IndexEngine.h"
#include "storage/Pools.h"
#include "storage/TARTransaction.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"
#include "tests/sales/SalesFixture.h"
#include "tests/support/HeldLock.h"
#include "tests/support/ScriptedRecordFileUi.h"

namespace {

// Record lengths in bytes. Record 0 of a file is its version record, so record n starts at n times
// the length: order 1 at 635, order 2 at 1270, item 2 at 218. Index keys show these offsets after
// the @.
constexpr int32_t kHeader = 635;
constexpr int32_t kItem = 109;
constexpr int32_t kARSize = 182;

// One order line as a test states it. What counts as shipped is before plus now, so {"A", 3, 1, 2}
// is an order for 3 that is fully shipped; a nonzero removed marks a deleted line.
struct Line {
    const char* code;
    float ordered;
    float before = 0;
    float now = 0;
    uint8_t removed = 0;
    float price = 2.5f;
};

// Fixture that seeds stock codes, customers and orders through the program's own classes, and
// patches or reads the stored records directly when a test needs a state that those classes would
// not produce by themselves.
class OrderFuncTest : public SalesTest {
  protected:
    OrderFuncTest() : env_(day_) {}

    // Stock codes with on hand 10 and allocated 4, keyed; record n is the n-th code.
    void seedCodes(std::initializer_list<const char*> codes) {
        // The record is cleared for each code so that no field carries over from the one before.
        // Allocated starts at 4 rather than 0, so that a commitment released too far shows up as a
        // number below 4.
        CodeFunc f(nullptr);
        const int h = f.openDataFile(FileServices::kReadWrite);
        f.openIndex();
        for (const char* code : codes) {
            f.clearRecord();
            setFieldText(f.record().code, code);
            setFieldText(f.record().description, std::string("About ") + code);
            f.record().onHand = 10;
            f.record().allocated = 4;
            // The record is written first, because the key has to store the offset that
            // writeRecord returns. Offset 0 asks for an append.
            f.addKey(code, f.writeRecord(h, 0));
        }
        f.closeIndex();
        f.closeDataFile();
    }
    // Reads the quantity from COUNT.DAT itself, so a change that stayed in memory does not count.
    // The argument is the position in seedCodes' list, starting at 1.
    float allocated(int32_t recordNumber) const {
        return storedRecord<TStockCode>("COUNT.DAT", recordNumber).allocated;
    }
    static void addLines(OrderFunc& f, std::initializer_list<Line> lines) {
        for (const Line& spec : lines) {
            auto* line = new TLineItem;
            setFieldText(line->code, spec.code);
            setFieldText(line->text, std::string("note ") + spec.code);
            line->ordered = spec.ordered;
            line->before = spec.before;
            line->now = spec.now;
            line->removed = spec.removed;
            line->price = spec.price;
            // The collection orders lines by code, not by insertion: an order given as {B, A} gets
            // A as its first item record. Tests that address item records by number depend on
            // this.
            f.lines().insert(line);
        }
    }
    // A new order of customer 1 with the lines, saved: its number.
    int32_t saveOrder(std::initializer_list<Line> lines) {
        // Customer 1 does not have to exist for this path; tests that go through dialogs add the
        // customer first.
        OrderFunc f(nullptr);
        f.clearHeader();
        f.header().customerNumber = 1;
        // The three payments add up to 12, which is what later balance checks subtract.
        f.header().cash = 3;
        f.header().check = 4;
        f.header().charge = 5;
        setFieldText(f.header().terms, "Net 30");
        addLines(f, lines);
        EXPECT_EQ(1, f.saveNewOrder());
        // The number is assigned during the save, so it can be read from the header only
        // afterwards.
        return f.header().number;
    }
    // An item record appended without its key, as OE_ITEMS.DAT holds them.
    void appendItem(int32_t number, const char* code, float ordered, float shipped) {
        OrderFunc f(nullptr);
        const int h = f.openItemFile(FileServices::kReadWrite);
        f.openIndexes();
        f.clearItem();
        f.item().number = number;
        setFieldText(f.item().stockCode, code);
        setFieldText(f.item().text, "typed");
        f.item().ordered = ordered;
        f.item().shipped = shipped;
        f.item().unitPrice = 1.25f;
        // Items are keyed by order number alone, so several records share one key value and differ
        // only in the offset stored with it.
        f.addItemKey(number, f.writeItem(h, 0));
        f.closeIndexes();
        f.closeItemFile();
    }

    // Appends a customer with its index keys and returns its number; the first one added gets 1,
    // which the scripts select as #1. The number must be set before the append, since it is part
    // of the record written.
    int32_t addCustomer(const char* last, int16_t level = 0, float discount = 0) {
        CustFunc cust(nullptr);
        TCustomer& c = cust.record();
        setFieldFull(c.lastName, last);
        setFieldFull(c.firstName, "Pat");
        setFieldFull(c.salesperson, "ANN");
        c.pricingLevel = level;
        c.discountPercent = discount;
        EXPECT_GT(cust.file().open(FileServices::kReadWrite), 0);
        c.number = cust.nextNumber();
        EXPECT_GT(cust.file().append(kCustomerIndexes), 0);
        cust.file().close();
        return c.number;
    }
    // Sets the stored item's quantity shipped, as a shipment would have.
    void ship(int32_t itemRecord, float shipped) {
        // Patches only the shipped field in the file. Allocated, the completed flag and the
        // indexes stay as they were, so the expected values in tests using this differ from those
        // after a real shipment.
        std::string bytes = dir.read("OE_ITEMS.DAT");
        std::memcpy(bytes.data() + itemRecord * kItem + offsetof(TOrderItem, shipped), &shipped,
                    sizeof shipped);
        dir.write("OE_ITEMS.DAT", bytes);
    }
    // The offset counts from the start of the record, and record 1 is the first order.
    void setHeaderByte(int32_t record, std::size_t offset, uint8_t value) {
        std::string bytes = dir.read("ORDER.DAT");
        bytes[std::size_t(record * kHeader) + offset] = char(value);
        dir.write("ORDER.DAT", bytes);
    }
    // Exactly 8 characters are copied, without a terminator, so the date must be given as
    // YYYYMMDD.
    void setDate(int32_t record, const char* date) {
        std::string bytes = dir.read("ORDER.DAT");
        std::memcpy(bytes.data() + record * kHeader + offsetof(TOrderHeader, date), date, 8);
        dir.write("ORDER.DAT", bytes);
    }
    // The argument is a record position, which equals the order number only while orders are saved
    // in sequence from 1 into a new file.
    TOrderHeader order(int32_t n = 1) const { return storedRecord<TOrderHeader>("ORDER.DAT", n); }
    TOrderItem orderItem(int32_t n) const { return storedRecord<TOrderItem>("OE_ITEMS.DAT", n); }
    // Plays the script against one command of a new OrderFunc. The command's own return value is
    // dropped: a test passes or fails on the script's outcome and on what the files hold
    // afterwards.
    template <class Command>
    void run(std::vector<std::string> script, Command command) {
        start(std::move(script));
        OrderFunc f(nullptr);
        (f.*command)();
        EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    }

    // Removing a file that is not there is no error, so the table-driven tests can call this on
    // their first round too.
    void removeFile(const char* name) const { std::filesystem::remove(dir.file(name)); }

    // Must stay declared before env_: members are built in declaration order, and env_ is
    // constructed from this one.
    FixedDay day_;
    ScopedEnv env_;
};

TEST_F(OrderFuncTest, NewFilesHoldTheirHeaderRecordsAndEmptyIndexes) {
    OrderFunc f(nullptr);
    EXPECT_EQ(1, f.createFiles());
    f.openIndexes();
    // The index of open orders has its own open and close, separate from openIndexes.
    f.openOutstandingIndex();
    f.closeOutstandingIndex();
    f.closeIndexes();
    // The length 4 has to be passed because the literal begins with a zero byte; without it the
    // string would come out empty.
    const std::string version("\x00\x00\x80\x40", 4);
    EXPECT_EQ(dir.read("ORDER.DAT"), version + std::string(kHeader - 4, '\0'));
    EXPECT_EQ(dir.read("OE_ITEMS.DAT"), version + std::string(kItem - 4, '\0'));
    for (const char* index : {"ORDER.IDX", "ORDEROUT.IDX", "OE_ITEMS.IDX"}) {
        EXPECT_TRUE(dir.exists(index)) << index;
        EXPECT_TRUE(keys(index).empty()) << index;
    }
    // An existing file is never touched.
    dir.write("ORDER.DAT", version + std::string(2 * kHeader - 4, 'x'));
    // The file now holds 4 + (2 * 635 - 4) = 1270 bytes. Creating it anew would cut it back to
    // 635, so the size alone shows whether it was left as it was.
    EXPECT_EQ(1, f.createFiles());
    EXPECT_EQ(dir.read("ORDER.DAT").size(), 2u * kHeader);
}

// The highest number stays taken while its record is in ORDER.DAT without a key (voided or
// purged): its account transaction is keyed by it.
TEST_F(OrderFuncTest, NextNumber) {
    struct Case {
        const char* what;
        std::vector<int32_t> keyed;  // records with their keys, in file order
        int32_t unkeyedLast;         // a last record without key; 0: none
        int32_t next;
    };
    // The next number is one above the larger of the last key and the number in the last record.
    // With key 41 and an unkeyed record 50 that gives 51, while going by the index alone would
    // give 42.
    const Case cases[] = {
        {"empty", {}, 0, 1},
        {"last key 41", {12, 41}, 0, 42},
        {"voided highest", {41}, 50, 51},
        {"voided below the last key", {41, 60}, 0, 61},
    };
    for (const Case& c : cases) {
        // Data and index files go together: a key left from the previous case would point into a
        // file that no longer holds its record.
        removeFile("ORDER.DAT");
        removeFile("ORDER.IDX");
        OrderFunc f(nullptr);
        const int h = f.openHeaderFile(FileServices::kReadWrite);
        f.openIndexes();
        for (int32_t number : c.keyed) {
            f.clearHeader();
            f.header().number = number;
            f.addHeaderKey(number, f.writeHeader(h, 0));
        }
        if (c.unkeyedLast != 0) {
            f.clearHeader();
            f.header().number = c.unkeyedLast;
            // Written without addHeaderKey, which is the state a voided or purged order leaves
            // behind.
            f.writeHeader(h, 0);
        }
        EXPECT_EQ(f.nextNumber(), c.next) << c.what;
        f.closeIndexes();
        f.closeHeaderFile();
    }
}

TEST_F(OrderFuncTest, FindOrderSkipsTheSequencePlaceholder) {
    OrderFunc f(nullptr);
    const int h = f.openHeaderFile(FileServices::kReadWrite);
    f.openIndexes();
    f.clearHeader();
    f.header().number = 5;
    const int32_t at = f.writeHeader(h, 0);
    ASSERT_EQ(at, kHeader);
    f.addHeaderKey(5, at);
    // Offset 0 is the version record, so no order can lie there and a key with that offset only
    // reserves a number. findOrder has to answer -1 for it, while nextNumber still counts it and
    // gives 10.
    f.addHeaderKey(9, 0);  // the next order is to be 10
    EXPECT_EQ(f.findOrder(5), kHeader);
    EXPECT_EQ(f.findOrder(9), -1);
    EXPECT_EQ(f.findOrder(6), -1);
    EXPECT_EQ(f.nextNumber(), 10);
    f.closeIndexes();
    f.closeHeaderFile();
}

TEST_F(OrderFuncTest, WriteItemsSetsCompleted) {
    struct Case {
        const char* what;
        std::vector<Line> lines;
        uint8_t completed;
    };
    // An order is complete when no live line has before + now below ordered. In "one short", B has
    // 0 + 1 against 2, which keeps the order open; once B is removed it no longer counts, and an
    // order without live lines is complete.
    const Case cases[] = {
        {"no line", {}, 1},
        {"every line removed", {{"A", 3, 0, 0, 1}, {"B", 2, 0, 0, 1}}, 1},
        {"shipped before + now = ordered", {{"A", 3, 1, 2}}, 1},
        {"one short", {{"A", 3, 1, 2}, {"B", 2, 0, 1}}, 0},
        {"the short one removed", {{"A", 3, 1, 2}, {"B", 2, 0, 1, 1}}, 1},
    };
    for (const Case& c : cases) {
        removeFile("OE_ITEMS.DAT");
        removeFile("OE_ITEMS.IDX");
        OrderFunc f(nullptr);
        f.header().number = 8;
        // Lines are added one at a time because addLines takes an initializer list, which cannot
        // be made from a vector.
        for (const Line& l : c.lines) addLines(f, {l});
        const int h = f.openItemFile(FileServices::kReadWrite);
        f.openIndexes();
        EXPECT_EQ(f.writeItems(h), 1) << c.what;
        f.closeIndexes();
        f.closeItemFile();
        EXPECT_EQ(f.header().completed, c.completed) << c.what;
        // Lines entered and removed at once get a record but no key.
        std::size_t live = 0;
        for (const Line& l : c.lines) live += l.removed == 0 ? 1 : 0;
        EXPECT_EQ(keys("OE_ITEMS.IDX").size(), live) << c.what;
    }
    // These are the files of the last case. Its line A was shipped 1 before and 2 now, and the
    // stored record holds the sum, 3.
    const auto item = storedRecord<TOrderItem>("OE_ITEMS.DAT", 1);
    EXPECT_EQ(item.number, 8);
    EXPECT_EQ(fieldText(item.stockCode), "A");
    EXPECT_EQ(item.ordered, 3);
    EXPECT_EQ(item.shipped, 3);
    EXPECT_EQ(item.unitPrice, 2.5f);
    EXPECT_EQ(fieldText(item.text), "note A");
}

TEST_F(OrderFuncTest, LoadItems) {
    seedCodes({"A", "B"});
    // Order 3 owns records 1, 3 and 4, with other orders' items in between and after. Loading must
    // follow the keys instead of reading a contiguous run, and must stop before order 9.
    appendItem(3, "B", 5, 2);
    appendItem(4, "Z", 1, 0);  // another order between
    appendItem(3, "GONE", 6, 0);
    appendItem(3, "A", 2, 0);
    appendItem(9, "A", 1, 0);

    OrderFunc f(nullptr);
    // A line before the missing code must not lend it its stock record.
    const int h = f.openItemFile(FileServices::kRead);
    f.openIndexes();
    ASSERT_EQ(f.loadItems(h, 3), 1);
    ASSERT_EQ(f.lines().count(), 3);
    const TLineItem& a = **f.lines().at(0);
    const TLineItem& b = **f.lines().at(1);
    const TLineItem& gone = **f.lines().at(2);
    EXPECT_EQ(fieldText(a.code), "A");
    EXPECT_EQ(fieldText(a.description), "About A");
    EXPECT_EQ(a.ordered, 2);
    // A is first in the collection but was the fourth record appended, so its offset is 4 * 109 =
    // 436.
    EXPECT_EQ(a.itemOffset, 4 * kItem);
    EXPECT_EQ(fieldText(b.code), "B");
    EXPECT_EQ(b.ordered, 5);
    // The quantity as stored is kept beside the editable one, so that a later save can work out
    // how much the commitment changed. The stored shipment becomes before, and now starts at 0.
    EXPECT_EQ(b.savedQuantity, 5);
    EXPECT_EQ(b.before, 2);
    EXPECT_EQ(b.now, 0);
    EXPECT_EQ(b.price, 1.25f);
    EXPECT_EQ(fieldText(b.text), "typed");
    EXPECT_EQ(b.itemOffset, kItem);
    EXPECT_EQ(fieldText(gone.code), "GONE");
    // GONE has no stock record, so the line is still loaded with its quantity but has no
    // description.
    EXPECT_EQ(fieldText(gone.description), "");
    EXPECT_EQ(gone.ordered, 6);

    // Orders without items, below and above every number with items.
    for (int32_t number : {2, 5, 99}) {
        // Number 5 lies in the gap between 4 and 9, where a search that stops at the next higher
        // key must not take that order's item as its own.
        OrderFunc empty(nullptr);
        const int handle = empty.openItemFile(FileServices::kRead);
        EXPECT_EQ(empty.loadItems(handle, number), 1) << number;
        EXPECT_EQ(empty.lines().count(), 0) << number;
        empty.closeItemFile();
    }
    f.closeIndexes();
    f.closeItemFile();
}

TEST_F(OrderFuncTest, NewOrderWritesHeaderKeysItemsCommitmentsAndTransaction) {
    seedCodes({"A", "B"});
    ASSERT_EQ(saveOrder({{"B", 2}, {"A", 3}}), 1);
    ASSERT_EQ(saveOrder({{"A", 1}}), 2);

    const auto h = storedRecord<TOrderHeader>("ORDER.DAT", 1);
    EXPECT_EQ(h.number, 1);
    EXPECT_EQ(fieldText(h.date), "19950301");
    EXPECT_EQ(h.customerNumber, 1);
    EXPECT_EQ(h.completed, 0);
    EXPECT_EQ(h.beingEdited, 0);
    // The version record plus two orders.
    EXPECT_EQ(dir.read("ORDER.DAT").size(), 3u * kHeader);
    EXPECT_EQ(keys("ORDER.IDX"), (std::vector<std::string>{"00000001@635", "00000002@1270"}));
    EXPECT_EQ(keys("ORDEROUT.IDX"), (std::vector<std::string>{"00000001@635", "00000002@1270"}));
    std::vector<std::string> items = keys("OE_ITEMS.IDX");
    // Two items share the key of order 1, and the test does not depend on the order in which the
    // index returns them, so the list is sorted before comparing.
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, (std::vector<std::string>{"00000001@109", "00000001@218", "00000002@327"}));
    const auto first = storedRecord<TOrderItem>("OE_ITEMS.DAT", 1);
    EXPECT_EQ(fieldText(first.stockCode), "A");
    EXPECT_EQ(first.ordered, 3);
    EXPECT_EQ(first.shipped, 0);
    // Both orders commit code A: 3 from the first and 1 from the second, on top of the seeded 4.
    EXPECT_EQ(allocated(1), 4 + 3 + 1);
    EXPECT_EQ(allocated(2), 4 + 2);

    const auto t = storedRecord<TARTransaction>("ACCOUNT.DAT", 1);
    EXPECT_EQ(t.type, arledger::kOrder);
    EXPECT_EQ(t.number, 1);
    EXPECT_EQ(t.customerNumber, 1);
    EXPECT_EQ(t.amount, 0);
    EXPECT_EQ(t.cash, 3);
    EXPECT_EQ(t.check, 4);
    EXPECT_EQ(t.charge, 5);
}

// A voided or purged highest order keeps its number: the next one never shares its transaction.
TEST_F(OrderFuncTest, NewOrderNeverReusesAnUnkeyedHighestNumber) {
    seedCodes({"A"});
    ASSERT_EQ(saveOrder({{"A", 1}}), 1);
    {
        OrderFunc f(nullptr);
        f.openIndexes();
        f.openOutstandingIndex();
        // Taking away both keys by hand leaves the header record at offset 635 in ORDER.DAT, so
        // number 1 is known only from the data file.
        EXPECT_EQ(f.removeHeaderKey(1, kHeader), 1);
        EXPECT_EQ(f.removeOutstandingKey(1), 1);
    }
    EXPECT_EQ(saveOrder({{"A", 1}}), 2);
}

TEST_F(OrderFuncTest, NewOrderLockRefusedWritesNothing) {
    seedCodes({"A"});
    // The file must hold just its version record, so that the range locked below, bytes 635 to
    // 1269, is where the first order would be appended.
    OrderFunc(nullptr).createFiles();
    sharedMode = true;
    OtherWorkstation other(dir.file("ORDER.DAT"), kHeader, kHeader);
    ASSERT_TRUE(other.holds());
    // Retry makes one more attempt, which meets the same lock; Cancel then ends the save with -1.
    start({"expect message Unable to obtain required file lock.", "answer Retry",
           "expect message Unable to obtain required file lock.", "answer Cancel"});
    OrderFunc f(nullptr);
    addLines(f, {{"A", 2}});
    EXPECT_EQ(f.saveNewOrder(), -1);
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    EXPECT_EQ(dir.read("ORDER.DAT").size(), std::size_t(kHeader));
    EXPECT_EQ(dir.read("OE_ITEMS.DAT").size(), std::size_t(kItem));
    EXPECT_TRUE(keys("ORDER.IDX").empty());
    EXPECT_EQ(allocated(1), 4);
    // ACCOUNT.DAT may be missing or hold only its first 182 bytes; anything longer would mean that
    // a transaction was posted.
    EXPECT_FALSE(dir.exists("ACCOUNT.DAT") && dir.read("ACCOUNT.DAT").size() > 182u);
}

// ORDER.DAT cannot grow: no key, no item, no commitment, no transaction, and the clerk is told.
TEST_F(OrderFuncTest, NewOrderHeaderWriteFailureLeavesNoTrace) {
    seedCodes({"A"});
    {
        OrderFunc f(nullptr);
        // Files and indexes are created before the size limit is set, so that the write that fails
        // is the header's append and not the creation of a file.
        f.createFiles();
        f.openIndexes();
        f.openOutstandingIndex();
    }
    start({"expect message The order could not be saved.", "answer OK"});
    OrderFunc f(nullptr);
    addLines(f, {{"A", 2}});
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // By default SIGXFSZ ends the process. Ignored, it lets the write beyond the limit return an
    // error that saveNewOrder can handle.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // ORDER.DAT is already 635 bytes long, so the append fails at its first byte. Only the soft
    // limit is lowered; the hard limit stays, which allows the old value to be restored.
    limited.rlim_cur = kHeader;
    ::setrlimit(RLIMIT_FSIZE, &limited);
    const int16_t result = f.saveNewOrder();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // The limit and the signal handler apply to the whole process, so both are put back before the
    // checks and before the following tests.
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    EXPECT_EQ(dir.read("ORDER.DAT").size(), std::size_t(kHeader));
    // One item would bring this file to 218 bytes, well under the limit, so its unchanged size
    // shows that the save stopped after the header and was not merely blocked here as well.
    EXPECT_EQ(dir.read("OE_ITEMS.DAT").size(), std::size_t(kItem));
    EXPECT_TRUE(keys("ORDER.IDX").empty());
    EXPECT_TRUE(keys("ORDEROUT.IDX").empty());
    EXPECT_TRUE(keys("OE_ITEMS.IDX").empty());
    EXPECT_EQ(allocated(1), 4);
    EXPECT_FALSE(dir.exists("ACCOUNT.DAT"));
}

// Each line holds ordered - shipped before; an edit moves the difference, a removal or a void
// releases what the line held as saved.
TEST_F(OrderFuncTest, CommitmentChanges) {
    struct Case {
        const char* what;
        Line line;
        float saved;  // ordered as stored; < 0: a line new in this edit
        int16_t voiding;
        float allocated;
    };
    // Allocated starts at 4. In "edit raises" the line held 3 - 1 = 2 and now holds 5 - 1 = 4, so
    // 2 are added. In "loaded line removed" the 3 - 1 = 2 it held are given back, leaving 2. A
    // fully shipped line holds 3 - 3 = 0, so voiding it changes nothing.
    const Case cases[] = {
        {"new line", {"A", 3}, -1, 0, 7},
        {"new line entered and removed", {"A", 3, 0, 0, 1}, -1, 0, 4},
        {"edit raises", {"A", 5, 1}, 3, 0, 4 + 2},
        {"edit lowers", {"A", 2, 1}, 3, 0, 4 - 1},
        {"loaded line removed", {"A", 3, 1, 0, 1}, 3, 0, 4 - 2},
        {"void of a partly shipped line", {"A", 3, 1}, 3, 1, 4 - 2},
        {"void of a shipped line", {"A", 3, 3}, 3, 1, 4},
        {"void of a new order's line", {"A", 3}, 3, 1, 4 - 3},
    };
    for (const Case& c : cases) {
        // Seeding again for each case brings allocated back to 4; otherwise the changes would add
        // up from case to case.
        removeFile("COUNT.DAT");
        removeFile("COUNT.IDX");
        seedCodes({"A"});
        OrderFunc f(nullptr);
        addLines(f, {c.line});
        TLineItem& line = **f.lines().at(0);
        if (c.saved >= 0) {
            line.savedQuantity = c.saved;
            // A nonzero item offset together with the saved quantity makes this a line loaded from
            // the file; a new line keeps neither.
            line.itemOffset = kItem;
        }
        EXPECT_EQ(f.postInventory(c.voiding), 1) << c.what;
        EXPECT_EQ(allocated(1), c.allocated) << c.what;
    }
}

TEST_F(OrderFuncTest, AlternateAddressNeedsAllButTheSecondStreet) {
    OrderFunc f(nullptr);
    EXPECT_EQ(f.hasAlternateAddress(), 0);
    setFieldText(f.header().altName, "Dana Reyes");
    setFieldText(f.header().altStreet1, "4 Elm St");
    setFieldText(f.header().altCity, "Salem");
    setFieldText(f.header().altState, "OR");
    // Four fields are set and the answer is still 0; the zip is the last one needed, and
    // altStreet2 stays empty throughout.
    EXPECT_EQ(f.hasAlternateAddress(), 0);
    setFieldText(f.header().altZip, "97301");
    EXPECT_EQ(f.hasAlternateAddress(), 1);
}

// A removed line has no key and holds nothing.
TEST_F(OrderFuncTest, StockCodeScanAnswersThroughTheRegisteredQuestion) {
    seedCodes({"A", "C", "D"});
    saveOrder({{"A", 1}, {"C", 1}, {"D", 1, 0, 0, 1}});
    // The answers have to be registered before usage::ask, which reaches the order scan through
    // them and not by a direct call.
    registerSalesUsageAnswers();
    SummaryCodeCollection codes(10, 10, kOrderByCode, 0);
    for (const char* code : {"A", "B", "C", "D"}) {
        TCodeSummaryItem* item = allocCodeSummaryItem();
        setFieldText(item->code, code);
        codes.insert(item);
    }
    {
        // The scan shows its progress without a Cancel button.
        recordtest::ScriptedUi ui;
        ScopedRecordFileUi scoped(ui);
        EXPECT_EQ(1, usage::ask(usage::CodeScan::orderLines, nullptr, codes));
        EXPECT_EQ(ui.progressWithoutCancel, std::vector<std::string>{"Scanning Orders"});
        EXPECT_EQ(ui.progressTitles, std::vector<std::string>{});
    }
    // The scan takes codes found on order lines out of the collection and leaves the unused ones.
    // B was never ordered, and the line for D was saved as removed.
    std::vector<std::string> left;
    for (uint16_t i = 0; i < codes.count(); ++i) left.emplace_back(fieldText((**codes.at(i)).code));
    EXPECT_EQ(left, (std::vector<std::string>{"B", "D"}));
}

TEST_F(OrderFuncTest, NewOrderThroughItsDialogs) {
    // Pricing level 2 selects the stock code's discount2 price, and the customer's own 10 percent
    // comes off that: 20.00 becomes 18.00.
    addCustomer("Smith", 2, 10);
    seedCodes({"AB", "CD"});
    {
        // Discount 2 price 20.00 less 10 percent.
        CodeFunc f(nullptr);
        std::string bytes = dir.read("COUNT.DAT");
        const float price = 20;
        // Both codes get the price, written directly into stock records 1 and 2.
        for (int32_t n : {1, 2})
            std::memcpy(bytes.data() + n * sizeof(TStockCode) + offsetof(TStockCode, discount2),
                        &price, sizeof price);
        dir.write("COUNT.DAT", bytes);
    }
    // Three AB at 18.00 give 54.00. Entering AB again is refused, and CD is added and deleted
    // again, which brings the selection back to AB. Shipping of 5 makes the total 59.00, and 20
    // cash plus 39 on account leave 0.00 to pay.
    run({"expect dialog 1010",
         "set 101 #1",
         "click 1",
         "expect dialog 1032",
         "expect text 101 ANN",
         "check 109 on",
         "click 1",
         "expect dialog 1034",
         "expect text 120 Discount 2",
         "click 91",
         "expect dialog 1000",
         "set 103 AB",
         "click 1",
         "expect dialog 1029",
         "set 111 3",
         "click 1",
         "expect text 102 AB",
         "expect text 103 Total: 54.00",
         "click 91",
         "expect dialog 1000",
         "set 103 AB",
         "click 1",
         "expect message The code entered already exists.",
         "answer OK",
         "click 91",
         "expect dialog 1000",
         "set 103 CD",
         "click 1",
         "expect dialog 1029",
         "set 111 1",
         "click 1",
         "click 92",
         "expect message Confirm deletion of Item: CD",
         "answer OK",
         "expect text 102 AB",
         "set 105 5",
         "expect text 103 Total: 59.00",
         "expect text 104 Weight: 0.00",
         "click 94",
         "expect dialog 1043",
         "expect text 103 59.00",
         "set 104 20",
         "set 107 39",
         "expect text 108 0.00",
         "click 1",
         "expect dialog 9200",
         "click 1"},
        &OrderFunc::newOrder);
    EXPECT_TRUE(transcriptHas("print \"Order Printing\" 1 page")) << transcript();

    const TOrderHeader h = order();
    EXPECT_EQ(h.number, 1);
    EXPECT_EQ(h.customerNumber, 1);
    EXPECT_EQ(fieldText(h.date), "19950301");
    EXPECT_EQ(fieldText(h.salesperson), "ANN");
    EXPECT_EQ(h.shipPartial, 1);
    EXPECT_EQ(h.completed, 0);
    EXPECT_EQ(h.shipping, 5);
    EXPECT_EQ(h.subtotal, 54);
    EXPECT_EQ(h.cash, 20);
    EXPECT_EQ(h.account, 39);
    // The balance is 59 - 20 = 39: an amount put on account is still owed, so it does not reduce
    // the balance as cash does.
    EXPECT_EQ(h.balance, 39);  // the account amount stays in
    EXPECT_EQ(keys("ORDER.IDX"), std::vector<std::string>{"00000001@635"});
    EXPECT_EQ(keys("ORDEROUT.IDX"), std::vector<std::string>{"00000001@635"});
    EXPECT_EQ(keys("OE_ITEMS.IDX"), std::vector<std::string>{"00000001@109"});
    // One item record after the version record: CD, deleted before the save, left neither a record
    // nor a commitment.
    ASSERT_EQ(dir.read("OE_ITEMS.DAT").size(), 2u * kItem);
    const TOrderItem i = orderItem(1);
    EXPECT_EQ(fieldText(i.stockCode), "AB");
    EXPECT_EQ(i.ordered, 3);
    EXPECT_EQ(i.unitPrice, 18);
    EXPECT_EQ(allocated(1), 4 + 3);
    EXPECT_EQ(allocated(2), 4);
    const auto t = storedRecord<TARTransaction>("ACCOUNT.DAT", 1);
    EXPECT_EQ(t.type, arledger::kOrder);
    EXPECT_EQ(t.amount, 0);
    EXPECT_EQ(t.cash, 20);
}

// The end of ACCOUNT.DAT held by another workstation past the lock's attempts: the posting of
// the new order asks, and Retry posts it; Cancel leaves the order saved and says that its
// transaction is missing.
TEST_F(OrderFuncTest, AnOrderWhoseAccountPostingFailsSaysSo) {
    addCustomer("Smith");
    {
        ARFunc account(nullptr);
        // Opening the file first gives it its 182-byte first record, so that the locks below can
        // be placed exactly where the next transaction will go.
        ASSERT_GT(account.openDataFile(FileServices::kReadWrite), 0);
        account.closeDataFile();
    }
    sharedMode = true;
    // Steps for an order without lines and with 5 in cash, ending at the lock message. Each run
    // adds its own answer to that message.
    const std::vector<std::string> noLines = {
        "expect dialog 1010",
        "set 101 #1",
        "click 1",
        "expect dialog 1032",
        "click 1",
        "expect dialog 1034",
        "click 94",
        "expect dialog 1043",
        "set 104 5",
        "click 1",
        "expect message Unable to obtain required file lock."};
    // The first list is taken by value, so noLines stays unchanged for the second run.
    const auto append = [](std::vector<std::string> a, std::vector<std::string> b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    {
        // Covers bytes 182 to 363, the place of the first transaction. The lock goes away after
        // one round of attempts, so Retry gets through.
        LockHeldForOneRound other(dir.file("ACCOUNT.DAT"), kARSize, kARSize);
        ASSERT_TRUE(other.held());
        run(append(noLines, {"answer Retry", "expect dialog 9200", "click 2"}),
            &OrderFunc::newOrder);
    }
    const auto t = storedRecord<TARTransaction>("ACCOUNT.DAT", 1);
    EXPECT_EQ(t.type, arledger::kOrder);
    EXPECT_EQ(t.number, 1);
    EXPECT_EQ(t.cash, 5);
    {
        // The first posting has moved the end of the file to 364, so the second lock starts there.
        // This one is never released, and Cancel is the way out.
        LockHeldForOneRound other(dir.file("ACCOUNT.DAT"), 2 * kARSize, kARSize);
        ASSERT_TRUE(other.held());
        other.holdForever();
        run(append(noLines, {"answer Cancel",
                             "expect message Order 2 was saved, but it could not be posted to the "
                             "customer's account.",
                             "answer OK", "expect dialog 9200", "click 2"}),
            &OrderFunc::newOrder);
    }
    EXPECT_EQ(order(2).number, 2);
    // Still the first record and one transaction: order 2 is in ORDER.DAT but added nothing here.
    EXPECT_EQ(dir.read("ACCOUNT.DAT").size(), 2u * kARSize);
}

TEST_F(OrderFuncTest, CancelWithLinesAsksAndWritesNothing) {
    addCustomer("Smith");
    seedCodes({"AB"});
    // Answering No returns to the line dialog with the order intact, so the second attempt has to
    // ask again; Yes then ends the entry.
    run({"expect dialog 1010",
         "set 101 #1",
         "click 1",
         "expect dialog 1032",
         "click 1",
         "expect dialog 1034",
         "click 91",
         "expect dialog 1000",
         "set 103 AB",
         "click 1",
         "expect dialog 1029",
         "set 111 2",
         "click 1",
         "click 2",
         "expect message Cancel this function?",
         "answer No",
         "expect dialog 1034",
         "click 2",
         "expect message Cancel this function?",
         "answer Yes"},
        &OrderFunc::newOrder);
    // Creating ORDER.DAT with its version record is allowed; a file longer than 635 bytes would
    // hold an order.
    EXPECT_FALSE(dir.exists("ORDER.DAT") && dir.read("ORDER.DAT").size() > std::size_t(kHeader));
    EXPECT_EQ(allocated(1), 4);
}

TEST_F(OrderFuncTest, EditCancelledInTheInformationStepLeavesTheHeader) {
    addCustomer("Smith");
    seedCodes({"A"});
    saveOrder({{"A", 3}});
    const std::string before = dir.read("ORDER.DAT");
    // Number 7 does not exist, so the prompt comes back. The salesperson is changed before the
    // cancel to show that the typed value does not reach the file.
    run({"expect dialog 1036", "expect text 101 Order to Select:", "set 102 7", "click 1",
         "expect dialog 1036", "set 102 1", "click 1", "expect dialog 1032", "set 101 BOB",
         "click 2"},
        &OrderFunc::editOrder);
    EXPECT_EQ(dir.read("ORDER.DAT"), before);
    EXPECT_EQ(order().beingEdited, 0);
}

TEST_F(OrderFuncTest, EditOfAnOrderInUseEndsOnNo) {
    addCustomer("Smith");
    seedCodes({"A"});
    saveOrder({{"A", 3}});
    // Sets the mark that an edit in progress leaves in the header. Answering No must neither take
    // over the order nor clear the mark, so the whole file is compared.
    setHeaderByte(1, offsetof(TOrderHeader, beingEdited), 1);
    const std::string before = dir.read("ORDER.DAT");
    run({"expect dialog 1036", "set 102 1", "click 1", "expect message currently being edited",
         "answer No"},
        &OrderFunc::editOrder);
    EXPECT_EQ(dir.read("ORDER.DAT"), before);
}

// A shipped line cannot go below its shipment; a stored line removed and restored stays; a
// stored line removed releases what it held and loses its key.
TEST_F(OrderFuncTest, EditOfStoredLines) {
    addCustomer("Smith");
    seedCodes({"A", "B"});
    saveOrder({{"A", 3}, {"B", 2}});
    // Record 1 is line A, with 1 of 3 shipped.
    ship(1, 1);
    // Quantity 0 is refused because 1 has been shipped. Button 92 marks a stored line with * and,
    // pressed again, restores it, so A ends as it began. B is selected and stays removed, and
    // shipping is set to 2.
    run({"expect dialog 1036",
         "set 102 1",
         "click 1",
         "expect dialog 1032",
         "set 101 BOB",
         "click 1",
         "expect dialog 1034",
         "expect text 102 A",
         "click 90",
         "expect dialog 1029",
         "set 111 0",
         "click 1",
         "expect message The quantity entered cannot be less than the quantity already shipped.",
         "answer OK",
         "click 92",
         "expect message Confirm deletion of Item: A",
         "answer OK",
         "expect text 102 *A",
         "click 92",
         "expect text 102  A",
         "select 102  B ",
         "click 92",
         "expect message Confirm deletion of Item: B",
         "answer OK",
         "set 105 2",
         "click 94"},
        &OrderFunc::editOrder);
    const TOrderHeader h = order();
    EXPECT_EQ(fieldText(h.salesperson), "BOB");
    EXPECT_EQ(h.beingEdited, 0);
    EXPECT_EQ(h.shipping, 2);
    // Only A counts: 3 * 2.5 = 7.5. With shipping of 2 and the 12 paid when the order was saved,
    // the balance is -2.5.
    EXPECT_EQ(h.subtotal, 7.5f);
    EXPECT_EQ(h.balance, 7.5f + 2 - 12);
    EXPECT_EQ(orderItem(1).ordered, 3);
    EXPECT_EQ(orderItem(1).removed, 0);
    // A stored line that is removed keeps its record and quantity with the removed mark set; what
    // it loses is its key and its commitment.
    EXPECT_EQ(orderItem(2).removed, 1);
    EXPECT_EQ(orderItem(2).ordered, 2);
    EXPECT_EQ(keys("OE_ITEMS.IDX"), std::vector<std::string>{"00000001@109"});
    EXPECT_EQ(allocated(1), 4 + 3);
    EXPECT_EQ(allocated(2), 4);
    EXPECT_EQ(keys("ORDEROUT.IDX"), std::vector<std::string>{"00000001@635"});
}

// A line cannot be brought below what it shipped, and down to exactly that it can: 4 of a line
// that shipped 5 is refused, 5 is taken and completes the order.
TEST_F(OrderFuncTest, EditDownToTheQuantityShipped) {
    addCustomer("Smith");
    seedCodes({"A"});
    saveOrder({{"A", 8}});
    ship(1, 5);
    // The refused 4 leaves the line at 8.00, which is checked before 5 is tried.
    run({"expect dialog 1036",
         "set 102 1",
         "click 1",
         "expect dialog 1032",
         "click 1",
         "expect dialog 1034",
         "click 90",
         "expect dialog 1029",
         "set 111 4",
         "click 1",
         "expect message The quantity entered cannot be less than the quantity already shipped.",
         "answer OK",
         "expect dialog 1034",
         "expect text 102 8.00",
         "click 90",
         "expect dialog 1029",
         "set 111 5",
         "click 1",
         "expect dialog 1034",
         "expect text 102 5.00",
         "click 94"},
        &OrderFunc::editOrder);
    EXPECT_EQ(orderItem(1).ordered, 5);
    EXPECT_EQ(order().completed, 1);
    // With 5 ordered and 5 shipped nothing is outstanding, so the order leaves the index of open
    // orders.
    EXPECT_TRUE(keys("ORDEROUT.IDX").empty());
    // The test's shipment took nothing from the commitment: the edit releases the 3 left.
    EXPECT_EQ(allocated(1), 4 + 8 - 3);
}

// An edit after the last shipment completes the order; raising a line reopens it.
TEST_F(OrderFuncTest, EditKeepsTheOpenOrdersIndexInStep) {
    addCustomer("Smith");
    seedCodes({"A"});
    saveOrder({{"A", 3}});
    // The patched shipment leaves the order marked open and its key in place, so the first edit,
    // which changes nothing, has to bring both up to date.
    ship(1, 3);
    // Steps up to the line dialog, shared by both edits.
    const std::vector<std::string> open = {"expect dialog 1036", "set 102 1", "click 1",
                                           "expect dialog 1032", "click 1",   "expect dialog 1034"};
    std::vector<std::string> script = open;
    script.push_back("click 94");
    run(script, &OrderFunc::editOrder);
    EXPECT_EQ(order().completed, 1);
    EXPECT_TRUE(keys("ORDEROUT.IDX").empty());

    script = open;
    for (const char* step : {"click 90", "expect dialog 1029", "set 111 4", "click 1", "click 94"})
        script.push_back(step);
    run(script, &OrderFunc::editOrder);
    // Ordering 4 against 3 shipped leaves one outstanding, so the key returns with the same header
    // offset. The commitment grows by the 1 added.
    EXPECT_EQ(order().completed, 0);
    EXPECT_EQ(keys("ORDEROUT.IDX"), std::vector<std::string>{"00000001@635"});
    EXPECT_EQ(allocated(1), 4 + 3 + 1);
}

TEST_F(OrderFuncTest, VoidOfAPartlyShippedOrder) {
    addCustomer("Smith");
    seedCodes({"A", "B"});
    {
        OrderFunc f(nullptr);
        f.header().customerNumber = 1;
        f.header().shipping = 6;
        f.header().cash = 10;
        // Matches the lines: (3 + 2) * 2.5 = 12.5.
        f.header().subtotal = 12.5f;
        addLines(f, {{"A", 3}, {"B", 2}});
        ASSERT_EQ(f.saveNewOrder(), 1);
    }
    ship(1, 1);
    run({"expect dialog 1036", "expect text 101 Order to VOID:", "set 102 1", "click 1",
         "expect message Invoice/Order: 1\nDate: 03/01/1995\nName: Smith", "answer OK",
         "expect message Confirm void of this Order", "answer OK"},
        &OrderFunc::voidOrder);
    const TOrderHeader h = order();
    EXPECT_EQ(h.completed, 1);
    EXPECT_EQ(h.cash, 0);
    EXPECT_EQ(h.subtotal, 0);
    EXPECT_EQ(h.balance, 0);
    // The void clears the payment, subtotal and balance but leaves the shipping charge in the
    // record.
    EXPECT_EQ(h.shipping, 6);
    EXPECT_EQ(orderItem(1).removed, 1);
    EXPECT_EQ(orderItem(1).ordered, 0);
    // The quantity shipped survives the void, although ordered drops to 0.
    EXPECT_EQ(orderItem(1).shipped, 1);
    EXPECT_TRUE(keys("ORDER.IDX").empty());
    EXPECT_TRUE(keys("ORDEROUT.IDX").empty());
    EXPECT_TRUE(keys("OE_ITEMS.IDX").empty());
    // A gives back the 2 not yet shipped, so 7 becomes 5; B was not shipped and gives back its
    // full 2.
    EXPECT_EQ(allocated(1), 4 + 3 - 2);
    EXPECT_EQ(allocated(2), 4);
    EXPECT_EQ(storedRecord<TARTransaction>("ACCOUNT.DAT", 1).cash, 0);
    // The next order takes the voided one's number + 1.
    EXPECT_EQ(saveOrder({{"A", 1}}), 2);
}

// Verification gives a voided order its number key back. It stays over: Edit Order refuses it
// (adding a line would open it again) and the customer's deletion does not count it.
TEST_F(OrderFuncTest, AVoidedOrderKeyedAgainIsNeitherEditedNorCountedForItsCustomer) {
    addCustomer("Smith");
    seedCodes({"A"});
    saveOrder({{"A", 3}});
    // Checked before the void, so that the 0 at the end is known to come from the void.
    ASSERT_EQ(OrderFunc(nullptr).customerHasOrders(1), 1);
    run({"expect dialog 1036", "set 102 1", "click 1", "expect message Invoice/Order: 1",
         "answer OK", "expect message Confirm void of this Order", "answer OK"},
        &OrderFunc::voidOrder);
    {
        recordtest::ScriptedUi ui;
        ScopedRecordFileUi scoped(ui);
        ASSERT_EQ(1, OrderFunc(nullptr).verifyIndexes());
    }
    // The key must be back before the edit is tried; without it the order would not be found, and
    // the refusal of a voided order would go untested.
    ASSERT_EQ(keys("ORDER.IDX"), std::vector<std::string>{"00000001@635"});
    const std::string before = dir.read("ORDER.DAT");
    run({"expect dialog 1036", "set 102 1", "click 1",
         "expect message The item you have selected cannot be modified.", "answer OK"},
        &OrderFunc::editOrder);
    EXPECT_EQ(dir.read("ORDER.DAT"), before);
    EXPECT_EQ(OrderFunc(nullptr).customerHasOrders(1), 0);
}

TEST_F(OrderFuncTest, OrderListStopsAtTheFirstOrderAfterTheRange) {
    addCustomer("Smith");
    seedCodes({"A"});
    for (int n = 0; n < 3; ++n) saveOrder({{"A", 1}});
    // Order 2 falls after the range and order 3 inside it again. The scan follows order numbers
    // and stops at the first date past the end, so order 3 is not listed.
    setDate(1, "19950115");
    setDate(2, "19950210");
    setDate(3, "19950120");
    std::vector<std::string> texts;
    EXPECT_EQ(OrderFunc(nullptr).listOrders("19950101", "19950131", texts), 1);
    EXPECT_EQ(texts, std::vector<std::string>{
                         "1           Smith, Pat                                  01/15/1995"});

    // Typing ? instead of a number asks for a date range and then shows the list; the order chosen
    // there goes straight into the edit, which is cancelled at its first dialog.
    start({"expect dialog 1036", "set 102 ?", "click 1", "expect dialog 1045", "set 103 01/01/1995",
           "set 104 01/31/1995", "click 1", "expect dialog 1109",
           "expect text 101 1           Smith, Pat", "click 1", "expect dialog 1032", "click 2"});
    OrderFunc(nullptr).editOrder();
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
}

TEST_F(OrderFuncTest, OrderListCancelledGivesNoNumber) {
    start({"expect dialog 1036", "set 102 ?", "click 1", "expect dialog 1045", "click 2"});
    OrderFunc f(nullptr);
    // askOrderNumber is called directly here, without a command around it, so the test opens the
    // indexes itself.
    f.openIndexes();
    EXPECT_EQ(f.askOrderNumber(3), -1);
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
}

}  // namespace
