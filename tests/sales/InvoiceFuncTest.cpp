/*
 * The tests drive InvoiceFunc against data and index files in a test directory, then check the raw
 * records, the index keys and the in-memory lines it leaves behind. A typical test seeds stock
 * codes, receives serial units where needed, fills a header and lines, saves, and reads the files
 * back by record number. That order matters, because posting and unit lookups work on the stock
 * and serial files seeded beforehand. The locking tests switch on shared mode and play a second
 * workstation with another file descriptor or with forked processes.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "inventory/SerialKeys.h"
#include "inventory/UsageReferences.h"
#include "sales/ARLedger.h"
#include "sales/InvoiceFunc.h"
#include "sales/SalesCommands.h"
#include "storage/Env.h"
#include "storage/FileServices.h"
#include "storage/IndexEngine.h"
#include "storage/Pools.h"
#include "storage/RegionLock.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"
#include "tests/sales/SalesFixture.h"
#include "tests/support/CountedIndexLocks.h"
#include "tests/support/ScriptedRecordFileUi.h"
#include "tests/support/SharedModeOn.h"

namespace {

// Record n starts at n times the record size, and record 0 is the file's own header record. The
// first invoice is therefore record 1 at offset 645, the offset seen in keys such as
// "00000002@645".
constexpr int32_t kHeader = 645;
// The same layout holds for items: the first three lines lie at 113, 226 and 339.
constexpr int32_t kItem = 113;
constexpr int32_t kCode = int32_t(sizeof(TStockCode));
constexpr int32_t kUnit = int32_t(sizeof(TSerialStruct));

// The tests fill this by position, so the field order is part of every table below: {"A", 2, 0, 0,
// 1, 5} means 2 now, price 0, no tax flags, 1 saved before and 5 ordered. Inserting or reordering
// a field changes those cases without a compile error.
struct LineSpec {
    const char* code;
    float now;
    float price = 0;
    uint8_t taxFlags = 0;
    float saved = 0;
    float ordered = 0;
    uint8_t removed = 0;
    float weight = 0;
};

// The text is derived from the code, so a stored item can be matched to its line: code C gives
// "text C".
TLineItem* makeLine(const LineSpec& spec) {
    auto* line = new TLineItem;
    setFieldText(line->code, spec.code);
    setFieldText(line->text, std::string("text ") + spec.code);
    line->now = spec.now;
    line->price = spec.price;
    line->taxFlags = spec.taxFlags;
    line->savedQuantity = spec.saved;
    line->ordered = spec.ordered;
    line->removed = spec.removed;
    line->weight = spec.weight;
    return line;
}

class InvoiceFuncTest : public SalesTest {
  protected:
    InvoiceFuncTest() : env_(day_) {}

    // Stock codes with on hand 10, keyed; serialized where asked.
    void seedCodes(std::initializer_list<std::pair<const char*, uint8_t>> codes) {
        // Records are appended in list order after the file's header record, so the first code
        // given is record 1, the second record 2. The tests pass these numbers to onHand() and
        // allocated().
        CodeFunc f(nullptr);
        const int h = f.openDataFile(FileServices::kReadWrite);
        f.openIndex();
        for (const auto& [code, serialized] : codes) {
            // One record buffer serves all codes, so it is cleared to keep one code's values out
            // of the next.
            f.clearRecord();
            setFieldText(f.record().code, code);
            f.record().onHand = 10;
            f.record().serialized = serialized;
            // The record is written first, since the key needs the value writeRecord() returns.
            f.addKey(code, f.writeRecord(h, 0));
        }
        f.closeIndex();
        f.closeDataFile();
    }
    std::vector<std::string> sortedKeys(const char* file) const {
        // Sorting a copy lets a test compare the set of keys without depending on the order in
        // which the index yields them.
        std::vector<std::string> entries = keys(file);
        std::sort(entries.begin(), entries.end());
        return entries;
    }
    float onHand(int32_t recordNumber) const {
        return storedRecord<TStockCode>("COUNT.DAT", recordNumber).onHand;
    }
    float allocated(int32_t recordNumber) const {
        return storedRecord<TStockCode>("COUNT.DAT", recordNumber).allocated;
    }
    // Receives units of a code into stock (stock numbers from 1).
    void receive(const char* code, std::initializer_list<const char*> serials, float cost) {
        SortedSerialItems units(10, 10);
        for (const char* serial : serials) {
            auto* unit = new TSerialStruct(code, serial);
            unit->cost = cost;
            units.insert(unit);
        }
        SerialFunc f(nullptr);
        // A fatal assertion leaves just this helper, not the calling test, which would go on with
        // units missing.
        ASSERT_EQ(1, f.updateSerials(units, kReceiving, 0));
    }
    TSerialStruct unitRecord(int32_t recordNumber) const {
        TSerialStruct unit;
        const std::string bytes = dir.read("SERIAL.DAT");
        // Record n needs (n + 1) * kUnit bytes in the file. If the file is shorter, the caller
        // gets a default-constructed unit instead of a read past the end.
        if (bytes.size() >= std::size_t(recordNumber + 1) * kUnit)
            std::memcpy(static_cast<void*>(&unit), bytes.data() + recordNumber * kUnit, kUnit);
        return unit;
    }
    // A new invoice for customer 7 of the lines.
    static void fill(InvoiceFunc& f, std::initializer_list<LineSpec> lines, float balance = 0) {
        // The header is cleared before its fields are set; the number is left alone, as saving
        // assigns it.
        f.clearHeader();
        f.header().customerNumber = 7;
        f.header().balance = balance;
        setFieldText(f.header().terms, "Net 30");
        for (const LineSpec& spec : lines) f.lines().insert(makeLine(spec));
    }
    // Gives a serialized line units of its code as the serial entry would, loaded from the file.
    static void giveUnits(InvoiceFunc& f, uint16_t line,
                          std::initializer_list<TSerialStruct> units) {
        // The position is that in the collection, so the lines must be inserted before this is
        // called.
        TLineItem& l = **f.lines().at(line);
        l.serialized = 1;
        l.serials = std::make_unique<SortedSerialItems>(50, 50);
        for (const TSerialStruct& u : units) {
            // The listed units are temporaries of the call, so the line gets heap copies. A change
            // to a unit, such as marking it deleted, has to be made before the call.
            auto* unit = new TSerialStruct(u);
            unit->setLoadedSerial(u.serialNumber);
            l.serials->insert(unit);
        }
    }

    // Members are constructed in declaration order, and env_ is built from day_, so day_ has to
    // stay first.
    FixedDay day_;
    ScopedEnv env_;
};

TEST_F(InvoiceFuncTest, NewFilesHoldTheirHeaderRecordsAndEmptyIndexes) {
    InvoiceFunc f(nullptr);
    EXPECT_EQ(1, f.createFiles());
    f.openIndexes();
    f.closeIndexes();
    std::string header(kHeader, '\0');
    // The length is passed explicitly because the literal starts with zero bytes; without it the
    // string would end up empty.
    header.replace(0, 4, std::string("\x00\x00\x80\x40", 4));
    // The eight characters at offset 8 are the fixture's fixed day, the same date the saved
    // invoices carry.
    header.replace(8, 8, "19950301");
    EXPECT_EQ(dir.read("INVOICE.DAT"), header);
    std::string item(kItem, '\0');
    item.replace(0, 4, std::string("\x00\x00\x80\x40", 4));
    EXPECT_EQ(dir.read("INVITEMS.DAT"), item);
    for (const char* index : {"INVOICE.IDX", "INVDATE.IDX", "INVITEMS.IDX"}) {
        EXPECT_TRUE(dir.exists(index)) << index;
        EXPECT_TRUE(keys(index).empty()) << index;
    }
    // Never truncated by a later open.
    dir.write("INVOICE.DAT", header + std::string(kHeader, 'x'));
    EXPECT_EQ(1, f.createFiles());
    // Two records, 1290 bytes, must still be there: the second createFiles() succeeds on existing
    // files and leaves their content alone.
    EXPECT_EQ(dir.read("INVOICE.DAT").size(), 2u * kHeader);
}

TEST_F(InvoiceFuncTest, FullWidthTextsStayInTheirFields) {
    seedCodes({{"ABCDEFGHIJKLMNOP", 0}});
    InvoiceFunc f(nullptr);
    // The line's code has 15 characters while the seeded stock code has 16; the two header texts
    // below have 16 each.
    fill(f, {{"ABCDEFGHIJKLMNO", 1, 5}});
    setFieldText((**f.lines().at(0)).text, "0123456789ABCDEF");
    setFieldFull(f.header().customerPo, "PO-0123456789ABC");
    setFieldFull(f.header().salesperson, "SALESPERSON-NAME");
    ASSERT_EQ(1, f.saveNewInvoice(kInvoiceMode));
    const auto h = storedRecord<TInvoiceHeader>("INVOICE.DAT", 1);
    // Reading back exactly 16 characters shows that a completely filled field neither loses its
    // last character nor picks up bytes of its neighbour.
    EXPECT_EQ(fieldText(h.customerPo), "PO-0123456789ABC");
    EXPECT_EQ(fieldText(h.salesperson), "SALESPERSON-NAME");
    const auto i = storedRecord<TInvoiceItem>("INVITEMS.DAT", 1);
    EXPECT_EQ(fieldText(i.stockCode), "ABCDEFGHIJKLMNO");
    // A zero here shows that the long item texts did not spill into the reserved bytes.
    EXPECT_EQ(i.reserved2[0], 0);
}

TEST_F(InvoiceFuncTest, ComputeTotals) {
    // Bit 1 of a line's flags makes it taxable and bit 2 puts it under GST; the cases combine them
    // with |.
    constexpr uint8_t T = 1, G = 2;
    struct Case {
        const char* what;
        std::vector<LineSpec> lines;
        uint8_t exempt, noGst, taxOnGst;
        int16_t basis;
        float subtotal, tax, taxable, gstBase, gst, total, weight;
    };
    // With tax at 8 and GST at 7 percent, the third case gives GST 10 * 0.07 = 0.70. Line A is
    // taxed on 10.70 (0.856) and line B on 10 (0.80), so tax is 1.66 and the total 20 + 1.66 +
    // 0.70 = 22.36. The taxable amount stays 20: it leaves out the GST even when that is taxed.
    // The rounding cases use 0.125 because binary floats hold it exactly, which makes it a true
    // tie. Weight is not rounded to cents: 3 * 0.333 stays 0.999.
    const Case cases[] = {
        {"0.125 x 1 rounds half up", {{"A", 1, 0.125f}}, 0, 0, 0, 0, 0.13f, 0, 0, 0, 0, 0.13f, 0},
        {"0.125 x -1 rounds half away from zero",
         {{"A", -1, 0.125f}},
         0,
         0,
         0,
         0,
         -0.13f,
         0,
         0,
         0,
         0,
         -0.13f,
         0},
        {"tax on GST, then a line without GST",
         {{"A", 1, 10, T | G}, {"B", 1, 10, T}},
         0,
         0,
         1,
         0,
         20,
         1.66f,
         20,
         10,
         0.70f,
         22.36f,
         0},
        {"GST without tax on GST",
         {{"A", 1, 10, T | G}},
         0,
         0,
         0,
         0,
         10,
         0.80f,
         10,
         10,
         0.70f,
         11.50f,
         0},
        {"tax exempt", {{"A", 1, 10, T | G}}, 1, 0, 1, 0, 10, 0, 0, 10, 0.70f, 10.70f, 0},
        {"no GST", {{"A", 1, 10, T | G}}, 0, 1, 1, 0, 10, 0.80f, 10, 0, 0, 10.80f, 0},
        {"removed lines count nowhere",
         {{"A", 2, 10, T | G, 0, 0, 1, 5}, {"B", 1, 3, 0, 0, 0, 0, 0.25f}},
         0,
         0,
         0,
         0,
         3,
         0,
         0,
         0,
         0,
         3,
         0.25f},
        {"weight unrounded",
         {{"A", 3, 1, 0, 0, 0, 0, 0.333f}},
         0,
         0,
         0,
         0,
         3,
         0,
         0,
         0,
         0,
         3,
         0.999f},
        {"basis 2 takes the ordered quantity",
         {{"A", 1, 2, T, 0, 4}},
         0,
         0,
         0,
         2,
         8,
         0.64f,
         8,
         0,
         0,
         8.64f,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InvoiceFunc f(nullptr);
        for (const LineSpec& spec : c.lines) f.lines().insert(makeLine(spec));
        // The rates are percentages. With basis 2 the quantity comes from the ordered field, so 4
        // * 2 gives 8 where the current quantity would give 2.
        f.computeTotals(c.exempt, 8.0f, c.noGst, 7.0f, c.taxOnGst, c.basis);
        EXPECT_FLOAT_EQ(f.subtotal, c.subtotal);
        EXPECT_FLOAT_EQ(f.tax, c.tax);
        EXPECT_FLOAT_EQ(f.taxableAmount, c.taxable);
        EXPECT_FLOAT_EQ(f.gstBase, c.gstBase);
        EXPECT_FLOAT_EQ(f.gst, c.gst);
        EXPECT_FLOAT_EQ(f.total, c.total);
        EXPECT_FLOAT_EQ(f.weight, c.weight);
    }
}

TEST_F(InvoiceFuncTest, ComputeTotalsOfAnotherCollection) {
    InvoiceFunc f(nullptr);
    f.lines().insert(makeLine({"A", 1, 100}));
    SortedLineItems other(10, 10, 150);
    other.insert(makeLine({"B", 2, 1.5f}));
    f.computeTotals(0, 0, 0, 0, 0, 0, &other);
    // 2 * 1.5 gives 3; the invoice's own line of 100 must not be counted when another collection
    // is passed.
    EXPECT_FLOAT_EQ(f.subtotal, 3.0f);
}

TEST_F(InvoiceFuncTest, AlternateAddressNeedsAllButTheSecondStreet) {
    struct Case {
        const char* what;
        const char* empty;  // the field left empty, or nullptr
        int16_t expected;
    };
    // No case sets the second street. Naming "street2" matches none of the comparisons below, so
    // in the first case all the other fields are filled and the answer is 1.
    const Case cases[] = {{"all filled but street 2", "street2", 1},
                          {"no name", "name", 0},
                          {"no street 1", "street1", 0},
                          {"no city", "city", 0},
                          {"no state", "state", 0},
                          {"no zip", "zip", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InvoiceFunc f(nullptr);
        TInvoiceHeader& h = f.header();
        const std::string empty = c.empty;
        setFieldText(h.altName, empty == "name" ? "" : "Jones");
        setFieldText(h.altStreet1, empty == "street1" ? "" : "1 Main");
        setFieldText(h.altCity, empty == "city" ? "" : "Springfield");
        setFieldText(h.altState, empty == "state" ? "" : "IL");
        setFieldFull(h.altZip, empty == "zip" ? "" : "62701-1234");
        EXPECT_EQ(f.hasAlternateAddress(), c.expected);
    }
}

TEST_F(InvoiceFuncTest, PostInventoryMovesStockByTheModeTable) {
    struct Case {
        const char* what;
        int16_t mode;
        LineSpec line;
        float onHand, allocated;
    };
    // Stock starts at 10, and invoice mode takes off the current quantity less the saved one: 10 -
    // 3 = 7, 10 + 2 = 12, and for the void 10 - (0 - 3) = 13. Shipped mode takes off the whole 2
    // now shipped, giving 8; the 1 saved before does not offset it.
    const Case cases[] = {
        {"new line of 3", kInvoiceMode, {"A", 3}, 7, 0},
        {"return of 2", kInvoiceMode, {"A", -2}, 12, 0},
        {"void of a line saved with 3", kInvoiceMode, {"A", 0, 0, 0, 3}, 13, 0},
        {"removed line still posts its quantity", kInvoiceMode, {"A", 3, 0, 0, 0, 0, 1}, 7, 0},
        {"shipped order: 2 of 5 ordered, 1 before", kShippedMode, {"A", 2, 0, 0, 1, 5}, 8, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both files go, so that each case starts again with code A as record 1 and 10 on hand.
        std::filesystem::remove(dir.file("COUNT.DAT"));
        std::filesystem::remove(dir.file("COUNT.IDX"));
        seedCodes({{"A", 0}});
        InvoiceFunc f(nullptr);
        f.lines().insert(makeLine(c.line));
        EXPECT_EQ(1, f.postInventory(c.mode));
        EXPECT_FLOAT_EQ(onHand(1), c.onHand);
        EXPECT_FLOAT_EQ(allocated(1), c.allocated);
    }
}

TEST_F(InvoiceFuncTest, WriteItemsKeysNewLinesAndUnkeysRemovedOnes) {
    InvoiceFunc f(nullptr);
    f.header().number = 5;
    f.lines().insert(makeLine({"A", 1, 2}));
    f.lines().insert(makeLine({"B", 0, 2}));
    f.lines().insert(makeLine({"C", 3, 2}));
    const int h = f.openItemFile(FileServices::kReadWrite);
    f.openIndexes();
    // With 0 as second argument line B is stored and keyed although its quantity is 0; the
    // shipped-order test passes 1 and gets the opposite.
    ASSERT_EQ(1, f.writeItems(h, 0));
    EXPECT_EQ(sortedKeys("INVITEMS.IDX"),
              (std::vector<std::string>{"00000005@113", "00000005@226", "00000005@339"}));
    // A stored line removed: its record stays, its key goes; its stored offset is not updated.
    (**f.lines().at(0)).itemOffset = 113;
    (**f.lines().at(0)).removed = 1;
    (**f.lines().at(1)).itemOffset = 226;
    (**f.lines().at(2)).itemOffset = 339;
    (**f.lines().at(2)).now = 4;
    // The flag is set on the header but checked in item record 3, so writeItems() has to copy it
    // into the lines it rewrites.
    f.header().purged = 1;
    ASSERT_EQ(1, f.writeItems(h, 0));
    f.closeIndexes();
    f.closeItemFile();
    EXPECT_EQ(sortedKeys("INVITEMS.IDX"),
              (std::vector<std::string>{"00000005@226", "00000005@339"}));
    // A non-zero item offset makes writeItems() rewrite the record in place. The file keeps its
    // header record and three items, with nothing appended or cut off.
    EXPECT_EQ(dir.read("INVITEMS.DAT").size(), 4u * kItem);
    const auto c = storedRecord<TInvoiceItem>("INVITEMS.DAT", 3);
    EXPECT_FLOAT_EQ(c.quantity, 4);
    EXPECT_EQ(c.purged, 1);
    EXPECT_EQ(fieldText(c.stockCode), "C");
    EXPECT_EQ(fieldText(c.text), "text C");
    EXPECT_EQ(c.number, 5);
}

TEST_F(InvoiceFuncTest, ShippedOrderWritesOnlyLinesWithAQuantity) {
    InvoiceFunc f(nullptr);
    f.header().number = 9;
    f.lines().insert(makeLine({"A", 2, 4, 1}));
    f.lines().insert(makeLine({"B", 0, 4}));
    const int h = f.openItemFile(FileServices::kReadWrite);
    f.openIndexes();
    // Line B has no quantity, so it gets neither a record nor a key, and the file ends after A at
    // 2 * 113 = 226 bytes.
    ASSERT_EQ(1, f.writeItems(h, 1));
    f.closeIndexes();
    f.closeItemFile();
    EXPECT_EQ(keys("INVITEMS.IDX"), std::vector<std::string>{"00000009@113"});
    ASSERT_EQ(dir.read("INVITEMS.DAT").size(), 2u * kItem);
    const auto a = storedRecord<TInvoiceItem>("INVITEMS.DAT", 1);
    EXPECT_EQ(fieldText(a.stockCode), "A");
    EXPECT_FLOAT_EQ(a.quantity, 2);
    EXPECT_FLOAT_EQ(a.unitPrice, 4);
    EXPECT_EQ(a.taxFlags, 1);
}

// A line whose stock code is gone keeps its own code instead of taking the one before it and
// being dropped as a duplicate; an invoice with no live items reads as empty, even the newest.
TEST_F(InvoiceFuncTest, ReadItemsKeepsEachLinesCodeAndReadsEmptyInvoices) {
    // B is left out on purpose, to give the invoice a line without a stock record between two that
    // have one.
    seedCodes({{"A", 0}, {"C", 0}});
    {
        InvoiceFunc f(nullptr);
        fill(f, {{"A", 1, 2}, {"B", 2, 3}, {"C", 3, 4}});
        // The save returns 1 once the header is written, even though B's stock cannot be posted.
        ASSERT_EQ(1, f.saveNewInvoice(kInvoiceMode));
    }
    {
        InvoiceFunc f(nullptr);
        const int h = f.openItemFile(FileServices::kRead);
        // On fresh files the first invoice is number 2.
        ASSERT_EQ(1, f.readItems(h, 2));
        f.closeItemFile();
        ASSERT_EQ(f.lines().count(), 3);
        const char* codes[] = {"A", "B", "C"};
        for (uint16_t i = 0; i < 3; ++i) {
            const TLineItem& line = **f.lines().at(i);
            EXPECT_EQ(fieldText(line.code), codes[i]);
            EXPECT_FLOAT_EQ(line.now, float(i + 1));
            // The stored quantity is loaded both as the current and as the saved one, so posting
            // an unchanged line in invoice mode moves no stock.
            EXPECT_FLOAT_EQ(line.savedQuantity, float(i + 1));
            EXPECT_EQ(line.itemOffset, (i + 1) * kItem);
        }
        EXPECT_FLOAT_EQ((**f.lines().at(0)).onHand, 9);  // filled from its stock record

        // Every line removed: the newest invoice then has no INVITEMS.IDX key at or after it.
        for (uint16_t i = 0; i < 3; ++i) (**f.lines().at(i)).removed = 1;
        // readItems() was called without loading a header, so the number the item keys are built
        // from has to be set by hand.
        f.header().number = 2;
        const int w = f.openItemFile(FileServices::kReadWrite);
        f.openIndexes();
        f.writeItems(w, 0);
        f.closeIndexes();
        f.closeItemFile();
    }
    EXPECT_TRUE(keys("INVITEMS.IDX").empty());
    InvoiceFunc f(nullptr);
    const int h = f.openItemFile(FileServices::kRead);
    // An invoice without live items is a successful read of nothing, not an error.
    EXPECT_EQ(1, f.readItems(h, 2));
    f.closeItemFile();
    EXPECT_EQ(f.lines().count(), 0);
}

TEST_F(InvoiceFuncTest, SaveOnFreshFilesWritesInvoiceTwoWithAllItsPostings) {
    seedCodes({{"A", 0}, {"B", 0}});
    InvoiceFunc f(nullptr);
    fill(f, {{"A", 3, 2.5f, 1}, {"B", 1, 10}}, 17.5f);
    f.header().cash = 5;
    ASSERT_EQ(1, f.saveNewInvoice(kInvoiceMode));
    // Numbering on empty indexes starts at 2, while the invoice still takes record 1. Number and
    // record position therefore differ by one throughout these tests.
    EXPECT_EQ(f.header().number, 2);

    ASSERT_EQ(dir.read("INVOICE.DAT").size(), 2u * kHeader);
    const auto h = storedRecord<TInvoiceHeader>("INVOICE.DAT", 1);
    EXPECT_EQ(h.number, 2);
    EXPECT_EQ(fieldText(h.date), "19950301");
    EXPECT_EQ(h.customerNumber, 7);
    EXPECT_FLOAT_EQ(h.balance, 17.5f);
    // A key is the number padded to eight digits, and the part after the @ is the record's byte
    // offset. The date index points to the same offset.
    EXPECT_EQ(keys("INVOICE.IDX"), std::vector<std::string>{"00000002@645"});
    EXPECT_EQ(keys("INVDATE.IDX"), std::vector<std::string>{"19950301@645"});
    EXPECT_EQ(sortedKeys("INVITEMS.IDX"),
              (std::vector<std::string>{"00000002@113", "00000002@226"}));
    const auto a = storedRecord<TInvoiceItem>("INVITEMS.DAT", 1);
    EXPECT_EQ(a.number, 2);
    EXPECT_EQ(fieldText(a.stockCode), "A");
    EXPECT_FLOAT_EQ(a.quantity, 3);
    EXPECT_FLOAT_EQ(a.unitPrice, 2.5f);
    EXPECT_FLOAT_EQ(onHand(1), 7);
    EXPECT_FLOAT_EQ(onHand(2), 9);

    // The ledger amount is the header's balance, here 3 * 2.50 + 10 = 17.50. The 5 in cash is
    // stored beside it, not subtracted.
    const auto t = storedRecord<TARTransaction>("ACCOUNT.DAT", 1);
    EXPECT_EQ(t.type, arledger::kInvoice);
    EXPECT_EQ(t.number, 2);
    EXPECT_EQ(t.customerNumber, 7);
    EXPECT_FLOAT_EQ(t.amount, 17.5f);
    EXPECT_FLOAT_EQ(t.cash, 5);
    EXPECT_EQ(fieldText(t.date), "19950301");

    InvoiceFunc next(nullptr);
    fill(next, {{"A", 1, 1}});
    ASSERT_EQ(1, next.saveNewInvoice(kInvoiceMode));
    EXPECT_EQ(next.header().number, 3);
    EXPECT_EQ(storedRecord<TInvoiceHeader>("INVOICE.DAT", 2).number, 3);
}

// Between two workstations, the index locks of a save are as many for five lines as for one:
// the lines' keys go in together, their codes are looked up together, and so are the units.
TEST_F(InvoiceFuncTest, AnInvoicesIndexLocksDoNotGrowWithItsLines) {
    // Shared mode must be on before the saves, since the test compares the locks taken between
    // workstations.
    SharedModeOn shared;
    seedCodes({{"A", 0}, {"B", 0}, {"C", 0}, {"D", 0}, {"E", 0}, {"S", 1}, {"T", 1}});
    receive("S", {"S1", "S2"}, 5);
    receive("T", {"T1", "T2", "T3"}, 5);
    const auto locksOf = [&](std::initializer_list<LineSpec> lines,
                             std::initializer_list<TSerialStruct> units) {
        InvoiceFunc f(nullptr);
        fill(f, lines);
        f.lines().insert(makeLine({"S", 1}));
        // S is inserted last and its code also sorts after A to E, so the last position is the
        // serialized line.
        giveUnits(f, f.lines().count() - 1, units);
        // Counting starts after the lines and units are set up, so the result covers the save
        // alone.
        const CountedIndexLocks counted;
        // A fatal assertion cannot be used in a lambda that returns a value, so this check and the
        // ones in similar lambdas are non-fatal.
        EXPECT_EQ(1, f.saveNewInvoice(kInvoiceMode));
        return counted.taken();
    };
    // The two saves differ only in their plain lines. Each sells its own S unit, since S1 is
    // already on the first invoice when the second is saved.
    const int one = locksOf({{"A", 1}}, {TSerialStruct("S", "S1")});
    const int five =
        locksOf({{"A", 1}, {"B", 1}, {"C", 1}, {"D", 1}, {"E", 1}}, {TSerialStruct("S", "S2")});
    // Without this check, two counts of zero would pass the comparison.
    EXPECT_GT(one, 0);
    EXPECT_EQ(one, five);
    // The first invoice has 2 lines and the second 6, which makes 8 keys.
    EXPECT_EQ(sortedKeys("INVITEMS.IDX").size(), 8u);
    EXPECT_FLOAT_EQ(onHand(5), 9);
}

// Voiding the newest invoice takes its number key away; the number stays taken.
TEST_F(InvoiceFuncTest, AVoidedNewestNumberIsNotHandedOutAgain) {
    seedCodes({{"A", 0}});
    for (int i = 0; i < 2; ++i) {
        InvoiceFunc f(nullptr);
        fill(f, {{"A", 1, 1}});
        ASSERT_EQ(1, f.saveNewInvoice(kInvoiceMode));
    }
    InvoiceFunc f(nullptr);
    f.openIndexes();
    // The loop saved invoices 2 and 3, so number 3 lies at 2 * 645 = 1290. With its key gone the
    // highest key left is 2, yet 4 must come next.
    ASSERT_EQ(1, f.removeHeaderKeys(3, "19950301", 2 * kHeader));
    EXPECT_EQ(f.nextNumber(), 4);
    f.closeIndexes();
    fill(f, {{"A", 1, 1}});
    ASSERT_EQ(1, f.saveNewInvoice(kInvoiceMode));
    EXPECT_EQ(f.header().number, 4);
    // The voided record keeps its place in the file, so invoice 4 is appended at 3 * 645 = 1935.
    EXPECT_EQ(keys("INVOICE.IDX"), (std::vector<std::string>{"00000002@645", "00000004@1935"}));

    // A placeholder key of the number sequence still raises the number.
    f.openIndexes();
    {
        // The inner block ends the life of this second index object before the next number is
        // asked for.
        KeyIndex numbers(kInvoiceIndexes[0]);
        numbers.add(numberKey(99), 0);
    }
    EXPECT_EQ(f.nextNumber(), 100);
    f.closeIndexes();
}

TEST_F(InvoiceFuncTest, NextNumberFailsWithoutTheIndexLock) {
    sharedMode = true;
    InvoiceFunc f(nullptr);
    f.openIndexes();
    // A second descriptor in the same process plays the other workstation. This relies on region
    // locks that conflict between descriptors, not just between processes.
    const int other = ::open(dir.file("INVOICE.IDX").c_str(), O_RDWR);
    // The range starts at byte 0 and spans 1 MiB; it has to overlap the bytes nextNumber() locks,
    // or the call would succeed.
    ASSERT_TRUE(regionlock::tryLock(other, 0, 1 << 20));
    EXPECT_EQ(f.nextNumber(), -1);
    regionlock::unlock(other, 0, 1 << 20);
    ::close(other);
    // The failed attempt must leave nothing behind, so the same object gets its number once the
    // lock is released.
    EXPECT_EQ(f.nextNumber(), 2);
    f.closeIndexes();
}

TEST_F(InvoiceFuncTest, ASaveWithoutTheAppendSlotWritesNothing) {
    seedCodes({{"A", 0}});
    // The files must exist before the lock is taken. INVOICE.DAT then holds just its header
    // record, and the next invoice would go to bytes 645 to 1289.
    InvoiceFunc(nullptr).createFiles();
    sharedMode = true;
    const int other = ::open(dir.file("INVOICE.DAT").c_str(), O_RDWR);
    // The locked range lies beyond the current end of the file, exactly where the new header would
    // be appended.
    ASSERT_TRUE(regionlock::tryLock(other, kHeader, kHeader));
    InvoiceFunc f(nullptr);
    fill(f, {{"A", 1, 1}}, 1);
    // The header comes before the other postings, so failing to write it leaves keys, stock and
    // ledger untouched; ACCOUNT.DAT is not even created.
    EXPECT_EQ(-1, f.saveNewInvoice(kInvoiceMode));
    ::close(other);
    EXPECT_EQ(dir.read("INVOICE.DAT").size(), std::size_t(kHeader));
    EXPECT_TRUE(keys("INVOICE.IDX").empty());
    EXPECT_FLOAT_EQ(onHand(1), 10);
    EXPECT_FALSE(dir.exists("ACCOUNT.DAT"));
}

// After the header is written the save goes to its end and says what it could not post.
TEST_F(InvoiceFuncTest, FailuresAfterTheHeaderAreReported) {
    seedCodes({{"A", 0}});
    InvoiceFunc(nullptr).createFiles();
    sharedMode = true;
    // No slot at the end of the item file; no stock code B; no account file to open.
    const int items = ::open(dir.file("INVITEMS.DAT").c_str(), O_RDWR);
    // This blocks bytes 113 to 225, where the first item would be appended.
    ASSERT_TRUE(regionlock::tryLock(items, kItem, kItem));
    // A directory under the file's name exists but cannot be opened for writing, so opening the
    // account file fails.
    std::filesystem::create_directory(dir.file("ACCOUNT.DAT"));
    // The message from the failed open comes first because the postings are all attempted before
    // the save reports the steps that failed, in the order lines, stock, account.
    start({"expect message Unable to open required file.", "answer Cancel",
           "expect message Invoice 2 was saved, but not all of its lines could be written.",
           "answer OK", "expect message Invoice 2 was saved, but its stock could not be posted.",
           "answer OK",
           "expect message Invoice 2 was saved, but it could not be posted to the customer's "
           "account.",
           "answer OK"});
    InvoiceFunc f(nullptr);
    fill(f, {{"A", 1, 1}, {"B", 1, 1}}, 2);
    EXPECT_EQ(1, f.saveNewInvoice(kInvoiceMode));
    ::close(items);
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    EXPECT_EQ(keys("INVOICE.IDX"), std::vector<std::string>{"00000002@645"});
    // A's stock is posted although B has no stock record: one failing line does not hold back the
    // others.
    EXPECT_FLOAT_EQ(onHand(1), 9);
}

TEST_F(InvoiceFuncTest, AUnitSoldReturnedAndSoldAgain) {
    seedCodes({{"TV", 1}});
    receive("TV", {"S1", "S2"}, 100);
    const auto sell = [&](const char* serial) {
        InvoiceFunc f(nullptr);
        fill(f, {{"TV", 1, 300}});
        // The unit is read from the file at each sale, so the second sale of S1 starts from the
        // record as the return left it.
        TSerialStruct unit = unitRecord(std::string(serial) == "S1" ? 1 : 2);
        giveUnits(f, 0, {unit});
        EXPECT_EQ(1, f.saveNewInvoice(kInvoiceMode));
        // The line's cost comes from the unit, received at 100, and not from the selling price of
        // 300.
        EXPECT_FLOAT_EQ((**f.lines().at(0)).actualCost, 100);
        return f.header().number;
    };
    const int32_t sale = sell("S1");
    EXPECT_EQ(unitRecord(1).invoiceNumber, sale);
    EXPECT_EQ(keys("SERINV.IDX"),
              std::vector<std::string>{serialkeys::codeDocument("TV", sale) + "@98"});
    EXPECT_FLOAT_EQ(onHand(1), 9);

    // The return loads the sale's units; S1 goes back, S2 was never on it.
    {
        InvoiceFunc original(nullptr);
        const int h = original.openItemFile(FileServices::kRead);
        ASSERT_EQ(1, original.readItems(h, sale));
        original.closeItemFile();
        ASSERT_EQ(original.lines().count(), 1);
        ASSERT_EQ((**original.lines().at(0)).serials->count(), 1);
        // The unit is copied out of the loaded line, so the return below works on its own copy.
        TSerialStruct loaded = **(**original.lines().at(0)).serials->at(0);
        EXPECT_EQ(fieldText(loaded.serialNumber), "S1");

        InvoiceFunc ret(nullptr);
        ret.returnMode = 1;
        ret.originalInvoice = sale;
        fill(ret, {{"TV", -1, 300}}, -300);
        giveUnits(ret, 0, {loaded});
        ASSERT_EQ(1, ret.saveNewInvoice(kInvoiceMode));
        EXPECT_EQ(ret.header().number, sale + 1);
        // The unit in memory still names the original sale, while its record in the file is
        // cleared to 0 below.
        EXPECT_EQ((**(**ret.lines().at(0)).serials->at(0)).invoiceNumber, sale);
    }
    EXPECT_EQ(unitRecord(1).invoiceNumber, 0);
    EXPECT_TRUE(keys("SERINV.IDX").empty());
    EXPECT_FLOAT_EQ(onHand(1), 10);

    const int32_t again = sell("S1");
    // The return took a number of its own, sale + 1, so the next sale gets sale + 2.
    EXPECT_EQ(again, sale + 2);
    EXPECT_EQ(unitRecord(1).invoiceNumber, again);
    EXPECT_FLOAT_EQ(onHand(1), 9);
}

// A unit taken off the return line stays on its invoice and costs the line nothing.
TEST_F(InvoiceFuncTest, AUnitTakenOffAReturnStaysSold) {
    seedCodes({{"TV", 1}});
    receive("TV", {"S1", "S2"}, 100);
    InvoiceFunc sale(nullptr);
    fill(sale, {{"TV", 2, 300}});
    giveUnits(sale, 0, {unitRecord(1), unitRecord(2)});
    ASSERT_EQ(1, sale.saveNewInvoice(kInvoiceMode));
    const int32_t number = sale.header().number;

    InvoiceFunc ret(nullptr);
    ret.returnMode = 1;
    fill(ret, {{"TV", -1, 300}});
    TSerialStruct kept = unitRecord(2);
    // The mark has to be set before giveUnits() copies the unit. Both units are on the return
    // line, but its quantity of -1 matches the one not marked.
    kept.deleted = 1;
    giveUnits(ret, 0, {unitRecord(1), kept});
    ASSERT_EQ(1, ret.saveNewInvoice(kInvoiceMode));
    // Counting the marked unit too would give 200.
    EXPECT_FLOAT_EQ((**ret.lines().at(0)).actualCost, 100);
    EXPECT_EQ(unitRecord(1).invoiceNumber, 0);
    EXPECT_EQ(unitRecord(2).invoiceNumber, number);
}

// A removed line has no key and holds nothing; a void's header key gone frees its units.
TEST_F(InvoiceFuncTest, UsageScansAnswerThroughTheRegisteredQuestions) {
    seedCodes({{"A", 0}, {"C", 0}, {"D", 0}});
    {
        InvoiceFunc f(nullptr);
        fill(f, {{"A", 1, 1}, {"C", 1, 1}, {"D", 1, 1, 0, 0, 0, 1}});
        ASSERT_EQ(1, f.saveNewInvoice(kInvoiceMode));
    }
    // usage::ask() answers through what is registered here, so this has to run before the
    // questions below.
    registerSalesUsageAnswers();
    SummaryCodeCollection codes(10, 10, kOrderByCode, 0);
    for (const char* code : {"A", "B", "C", "D"}) {
        TCodeSummaryItem* item = allocCodeSummaryItem();
        setFieldText(item->code, code);
        codes.insert(item);
    }
    {
        recordtest::ScriptedUi ui;
        // Declared after ui, so it is destroyed first and ui outlives its use.
        ScopedRecordFileUi scoped(ui);
        EXPECT_EQ(1, usage::ask(usage::CodeScan::invoiceLines, nullptr, codes));
        EXPECT_EQ(ui.progressTitles, std::vector<std::string>{"Scanning Invoices"});
        EXPECT_EQ(ui.progressWithoutCancel, std::vector<std::string>{});
    }
    std::vector<std::string> left;
    for (uint16_t i = 0; i < codes.count(); ++i) left.emplace_back(fieldText((**codes.at(i)).code));
    // The scan takes the codes found in use out of the collection. A and C have live lines and go;
    // B was never sold and D's line was removed, so they stay.
    EXPECT_EQ(left, (std::vector<std::string>{"B", "D"}));

    SortedSerialItems units(10, 10);
    // The one saved invoice is number 2, so U1 is held and drops out. U2 names an invoice without
    // a header key and U3 names none, so both remain.
    for (const auto& [serial, invoice] : {std::pair{"U1", 2}, {"U2", 3}, {"U3", 0}}) {
        auto* unit = new TSerialStruct("TV", serial);
        unit->invoiceNumber = invoice;
        units.insert(unit);
    }
    EXPECT_EQ(1, usage::ask(usage::SerialScan::invoicedUnits, nullptr, units));
    ASSERT_EQ(units.count(), 2);
    EXPECT_EQ(fieldText((**units.at(0)).serialNumber), "U2");
    EXPECT_EQ(fieldText((**units.at(1)).serialNumber), "U3");
}

TEST_F(InvoiceFuncTest, TwoWorkstationsSavingGetConsecutiveNumbers) {
    constexpr int kEach = 250;
    seedCodes({{"A", 0}, {"B", 0}});
    // The files are created before the fork, so the two processes do not both try to create them.
    // Shared mode is also set first, because the children inherit it.
    InvoiceFunc(nullptr).createFiles();
    sharedMode = true;
    day_.waits = true;
    const auto saveMany = [&](const char* code) {
        for (int i = 0; i < kEach; ++i) {
            InvoiceFunc f(nullptr);
            fill(f, {{code, 1, 1}}, 1);
            // An assertion failing in a child would not reach the parent's test result, so failure
            // is passed on as the exit status. Leaving by _exit() also skips the parent's test
            // cleanup and buffered output, which the child has inherited.
            if (f.saveNewInvoice(kInvoiceMode) != 1) ::_exit(1);
        }
        ::_exit(0);
    };
    const pid_t first = ::fork();
    if (first == 0) saveMany("A");
    const pid_t second = ::fork();
    if (second == 0) saveMany("B");
    int status = 0;
    ASSERT_EQ(::waitpid(first, &status, 0), first);
    // The first condition catches a child killed by a signal, for which the exit status means
    // nothing.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(::waitpid(second, &status, 0), second);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // 500 invoices and the header record make 501 records; a smaller file would mean that one
    // process had overwritten the other's record.
    ASSERT_EQ(dir.read("INVOICE.DAT").size(), std::size_t(2 * kEach + 1) * kHeader);
    const std::vector<std::string> numbers = keys("INVOICE.IDX");
    ASSERT_EQ(numbers.size(), std::size_t(2 * kEach));
    for (int i = 0; i < 2 * kEach; ++i) {
        // For i = 0 this is "00000002@645", for i = 499 number 501 at 322500. Numbers without gaps
        // in file order show that number and append position are claimed together, whichever
        // process saves.
        EXPECT_EQ(numbers[std::size_t(i)],
                  numberKey(i + 2) + "@" + std::to_string((i + 1) * kHeader));
        EXPECT_EQ(storedRecord<TInvoiceHeader>("INVOICE.DAT", i + 1).number, i + 2);
    }
    EXPECT_EQ(keys("INVDATE.IDX").size(), std::size_t(2 * kEach));
    EXPECT_EQ(keys("INVITEMS.IDX").size(), std::size_t(2 * kEach));
    EXPECT_EQ(keys("TRNSACT.IDX").size(), std::size_t(2 * kEach));
    EXPECT_EQ(keys("CUSTACCT.IDX").size(), std::size_t(2 * kEach));
    EXPECT_EQ(dir.read("ACCOUNT.DAT").size(), std::size_t(2 * kEach + 1) * sizeof(TARTransaction));
    // 10 - 250 leaves -240: stock may go negative, and a lost update would show as a higher
    // figure.
    EXPECT_FLOAT_EQ(onHand(1), 10 - kEach);
    EXPECT_FLOAT_EQ(onHand(2), 10 - kEach);
}

}  // namespace
