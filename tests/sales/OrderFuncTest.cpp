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

#include "sales/ARLedger.h"
#include "sales/OrderFunc.h"
#include "storage/Env.h"
#include "storage/FileServices.h"
#include "storage/IndexEngine.h"
#include "storage/TARTransaction.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"
#include "tests/sales/SalesFixture.h"

namespace {

constexpr int32_t kHeader = 635;
constexpr int32_t kItem = 109;

// 1995-03-01 noon, local time; lock waits do not sleep.
struct OrderDay : Env {
    void delayMilliseconds(int) override {}
    std::time_t now() override {
        std::tm day{};
        day.tm_year = 95;
        day.tm_mon = 2;
        day.tm_mday = 1;
        day.tm_hour = 12;
        day.tm_isdst = -1;
        return std::mktime(&day);
    }
};

struct Line {
    const char* code;
    float ordered;
    float before = 0;
    float now = 0;
    uint8_t removed = 0;
    float price = 2.5f;
};

class OrderFuncTest : public SalesTest {
  protected:
    OrderFuncTest() : env_(day_) {}

    // Stock codes with on hand 10 and allocated 4, keyed; record n is the n-th code.
    void seedCodes(std::initializer_list<const char*> codes) {
        CodeFunc f(nullptr);
        const int h = f.openDataFile(FileServices::kReadWrite);
        f.openIndex();
        for (const char* code : codes) {
            f.clearRecord();
            setFieldText(f.record().code, code);
            setFieldText(f.record().description, std::string("About ") + code);
            f.record().onHand = 10;
            f.record().allocated = 4;
            f.addKey(code, f.writeRecord(h, 0));
        }
        f.closeIndex();
        f.closeDataFile();
    }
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
            f.lines().insert(line);
        }
    }
    // A new order of customer 7 with the lines, saved: its number.
    int32_t saveOrder(std::initializer_list<Line> lines) {
        OrderFunc f(nullptr);
        f.clearHeader();
        f.header().customerNumber = 7;
        f.header().cash = 3;
        f.header().check = 4;
        f.header().charge = 5;
        setFieldText(f.header().terms, "Net 30");
        addLines(f, lines);
        EXPECT_EQ(1, f.saveNewOrder());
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
        f.addItemKey(number, f.writeItem(h, 0));
        f.closeIndexes();
        f.closeItemFile();
    }

    void removeFile(const char* name) const { std::filesystem::remove(dir.file(name)); }

    OrderDay day_;
    ScopedEnv env_;
};

TEST_F(OrderFuncTest, NewFilesHoldTheirHeaderRecordsAndEmptyIndexes) {
    OrderFunc f(nullptr);
    EXPECT_EQ(1, f.createFiles());
    f.openIndexes();
    f.openOutstandingIndex();
    f.closeOutstandingIndex();
    f.closeIndexes();
    const std::string version("\x00\x00\x80\x40", 4);
    EXPECT_EQ(dir.read("ORDER.DAT"), version + std::string(kHeader - 4, '\0'));
    EXPECT_EQ(dir.read("OE_ITEMS.DAT"), version + std::string(kItem - 4, '\0'));
    for (const char* index : {"ORDER.IDX", "ORDEROUT.IDX", "OE_ITEMS.IDX"}) {
        EXPECT_TRUE(dir.exists(index)) << index;
        EXPECT_TRUE(keys(index).empty()) << index;
    }
    // An existing file is never touched.
    dir.write("ORDER.DAT", version + std::string(2 * kHeader - 4, 'x'));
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
    const Case cases[] = {
        {"empty", {}, 0, 1},
        {"last key 41", {12, 41}, 0, 42},
        {"voided highest", {41}, 50, 51},
        {"voided below the last key", {41, 60}, 0, 61},
    };
    for (const Case& c : cases) {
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
    EXPECT_EQ(a.itemOffset, 4 * kItem);
    EXPECT_EQ(fieldText(b.code), "B");
    EXPECT_EQ(b.ordered, 5);
    EXPECT_EQ(b.savedQuantity, 5);
    EXPECT_EQ(b.before, 2);
    EXPECT_EQ(b.now, 0);
    EXPECT_EQ(b.price, 1.25f);
    EXPECT_EQ(fieldText(b.text), "typed");
    EXPECT_EQ(b.itemOffset, kItem);
    EXPECT_EQ(fieldText(gone.code), "GONE");
    EXPECT_EQ(fieldText(gone.description), "");
    EXPECT_EQ(gone.ordered, 6);

    // Orders without items, below and above every number with items.
    for (int32_t number : {2, 5, 99}) {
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
    EXPECT_EQ(h.customerNumber, 7);
    EXPECT_EQ(h.completed, 0);
    EXPECT_EQ(h.beingEdited, 0);
    EXPECT_EQ(dir.read("ORDER.DAT").size(), 3u * kHeader);
    EXPECT_EQ(keys("ORDER.IDX"), (std::vector<std::string>{"00000001@635", "00000002@1270"}));
    EXPECT_EQ(keys("ORDEROUT.IDX"), (std::vector<std::string>{"00000001@635", "00000002@1270"}));
    std::vector<std::string> items = keys("OE_ITEMS.IDX");
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, (std::vector<std::string>{"00000001@109", "00000001@218", "00000002@327"}));
    const auto first = storedRecord<TOrderItem>("OE_ITEMS.DAT", 1);
    EXPECT_EQ(fieldText(first.stockCode), "A");
    EXPECT_EQ(first.ordered, 3);
    EXPECT_EQ(first.shipped, 0);
    EXPECT_EQ(allocated(1), 4 + 3 + 1);
    EXPECT_EQ(allocated(2), 4 + 2);

    const auto t = storedRecord<TARTransaction>("ACCOUNT.DAT", 1);
    EXPECT_EQ(t.type, arledger::kOrder);
    EXPECT_EQ(t.number, 1);
    EXPECT_EQ(t.customerNumber, 7);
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
        EXPECT_EQ(f.removeHeaderKey(1, kHeader), 1);
        EXPECT_EQ(f.removeOutstandingKey(1), 1);
    }
    EXPECT_EQ(saveOrder({{"A", 1}}), 2);
}

TEST_F(OrderFuncTest, NewOrderLockRefusedWritesNothing) {
    seedCodes({"A"});
    OrderFunc(nullptr).createFiles();
    sharedMode = true;
    OtherWorkstation other(dir.file("ORDER.DAT"), kHeader, kHeader);
    ASSERT_TRUE(other.holds());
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
    EXPECT_FALSE(dir.exists("ACCOUNT.DAT") && dir.read("ACCOUNT.DAT").size() > 182u);
}

// ORDER.DAT cannot grow: no key, no item, no commitment, no transaction, and the clerk is told.
TEST_F(OrderFuncTest, NewOrderHeaderWriteFailureLeavesNoTrace) {
    seedCodes({"A"});
    {
        OrderFunc f(nullptr);
        f.createFiles();
        f.openIndexes();
        f.openOutstandingIndex();
    }
    start({"expect message The order could not be saved.", "answer OK"});
    OrderFunc f(nullptr);
    addLines(f, {{"A", 2}});
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = kHeader;
    ::setrlimit(RLIMIT_FSIZE, &limited);
    const int16_t result = f.saveNewOrder();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    EXPECT_EQ(dir.read("ORDER.DAT").size(), std::size_t(kHeader));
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
        removeFile("COUNT.DAT");
        removeFile("COUNT.IDX");
        seedCodes({"A"});
        OrderFunc f(nullptr);
        addLines(f, {c.line});
        TLineItem& line = **f.lines().at(0);
        if (c.saved >= 0) {
            line.savedQuantity = c.saved;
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
    EXPECT_EQ(f.hasAlternateAddress(), 0);
    setFieldText(f.header().altZip, "97301");
    EXPECT_EQ(f.hasAlternateAddress(), 1);
}

}  // namespace
