/*
 * Exercises stock code records at three levels: reading and writing the data file and its index,
 * the receipt arithmetic on a record in memory, and the postings that join the two. The file tests
 * seed records through the fixture, open the data file before the index, run one or more calls,
 * close both, and then judge the result by rereading the file from disk. The receipt rule tests
 * need no files, since they call the free functions on a local record. Byte-for-byte comparisons
 * of the data file show where a call must leave it untouched.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "inventory/CodeFunc.h"
#include "storage/TLineItem.h"
#include "tests/inventory/CodeFixture.h"

using namespace invtest;

namespace {

using CodeFuncTest = CodeFixture;

// The header takes up 577 bytes, the same as one record, so the first record lands at offset 577
// and an offset divided by 577 is the record's position in the file, the header being position 0.
TEST_F(CodeFuncTest, TheFileLayerWritesWholeRecordsAfterTheHeader) {
    CodeFunc f(nullptr);
    const int h = f.openDataFile(FileServices::kReadWrite);
    ASSERT_GT(h, 0);
    std::vector<unsigned char> header(577, 0);
    header[2] = 0x80;
    header[3] = 0x40;
    EXPECT_EQ(header, countBytes());

    TStockCode& r = f.record();
    setFieldText(r.code, "TV-100");
    setFieldText(r.description, "Colour television");
    setFieldText(r.notes, "Fragile");
    // The sample amounts have exact binary float forms, so the values read back can be compared
    // with EXPECT_EQ and no tolerance.
    r.cost = 199.5f;
    r.discount3 = 150.25f;
    r.onRMA = -2;
    r.vendorHistory[4].lastCost = 7.5f;
    // Offset 0 belongs to the header, so writeRecord takes it as a request to append, and it
    // returns the offset where the record went.
    ASSERT_EQ(577, f.writeRecord(h, 0));
    // Emptying the buffer first proves that the values in back come from the file and not from
    // what was just written.
    f.clearRecord();
    TStockCode back{};
    ASSERT_EQ(1, f.readRecordInto(h, 577, back));
    EXPECT_EQ(0, +f.record().cost);  // the record buffer is left alone
    f.closeDataFile();

    EXPECT_EQ("TV-100", fieldText(back.code));
    EXPECT_EQ("Colour television", fieldText(back.description));
    EXPECT_EQ("Fragile", fieldText(back.notes));
    EXPECT_EQ(199.5f, +back.cost);
    EXPECT_EQ(150.25f, +back.discount3);
    EXPECT_EQ(-2.0f, +back.onRMA);
    EXPECT_EQ(7.5f, +back.vendorHistory[4].lastCost);
    const std::vector<unsigned char> bytes = countBytes();
    ASSERT_EQ(1154u, bytes.size());
    float cost;
    // Pins the layout on disk: cost sits at byte 164 of the record and code at byte 4. The copy
    // avoids reading a float through a misaligned address.
    std::memcpy(&cost, &bytes[577 + 164], 4);
    EXPECT_EQ(199.5f, cost);
    EXPECT_EQ('T', bytes[577 + 4]);
}

// A missing code gives -1 from findCode, readByCode and deleteKey but 0 from lookUpCode, so
// callers must not test them all alike.
TEST_F(CodeFuncTest, KeysAndLookUps) {
    const auto at = seedCodes({stockCode("A"), stockCode("B")});
    CodeFunc f(nullptr);
    const int h = f.openDataFile(FileServices::kRead);
    f.openIndex();
    EXPECT_EQ(at[1], f.findCode("B"));
    EXPECT_EQ(-1, f.findCode("C"));
    int32_t offset = 0;
    EXPECT_EQ(0, f.lookUpCode("C", offset));
    // A second entry for a code is refused even with a different offset; 1154 is where B lies, as
    // 2 * 577.
    EXPECT_EQ(-1, f.addKey("A", 1154));
    EXPECT_EQ(1, f.readByCode(h, "A"));
    EXPECT_EQ("A", fieldText(f.record().code));
    EXPECT_EQ(-1, f.readByCode(h, "C"));
    EXPECT_EQ(1, f.deleteKey("A"));
    EXPECT_EQ(-1, f.deleteKey("A"));
    f.closeIndex();
    f.closeDataFile();
    // Only B is left, which also shows that the refused addKey added no second A.
    EXPECT_EQ((Entries{{"B", at[1]}}), indexEntries(dir.file("COUNT.IDX"), 0));
}

// One receipt case: the record's state before, the receipt itself, the costing rule, and the cost
// and stock wanted after.
struct Receipt {
    const char* name;
    float onHand, onRMA, cost;
    float quantity, unitCost;
    int method;
    int16_t precision;
    float expectedCost, expectedOnHand;
};

// The average is ((onHand + onRMA) * cost + quantity * unitCost) / (onHand + quantity), rounded to
// the precision. The first case gives (5 * 3 + 10 * 6) / 15 = 5.00; the one with RMA units gives
// (10 * 2 + 10 * 4) / 15 = 4.00, as those units count in the value but not in the divisor. With
// stock of -4 or -3 the unit cost is taken instead, rounded: the formula would divide by zero for
// the first and yield -6 for the second. A quantity of 0 leaves the average unrounded at 3.337,
// while last cost still takes the new unit cost.
TEST(ReceiptRuleTest, CostMethodsAndQuantities) {
    const Receipt cases[] = {
        {"average", 5, 0, 3, 10, 6, kAverageCost, 2, 5.00f, 15},
        {"last cost", 5, 0, 3, 10, 6, kLastCost, 2, 6.00f, 15},
        {"average, precision 2", 3, 0, 1, 4, 2, kAverageCost, 2, 1.57f, 7},
        {"average, precision 3", 3, 0, 1, 4, 2, kAverageCost, 3, 1.571f, 7},
        {"average, precision 4", 3, 0, 1, 4, 2, kAverageCost, 4, 1.5714f, 7},
        {"last cost is not rounded", 3, 0, 1, 4, 2.34567f, kLastCost, 2, 2.34567f, 7},
        {"units on RMA count in the old value", 5, 5, 2, 10, 4, kAverageCost, 2, 4.00f, 15},
        {"divisor 0", -4, 0, 10, 4, 6.005f, kAverageCost, 2, 6.01f, 0},
        {"stock below zero", -3, 0, 10, 4, 6, kAverageCost, 2, 6.00f, 1},
        {"nothing received keeps the average", 0, 2, 3.337f, 0, 9, kAverageCost, 2, 3.337f, 0},
        {"nothing received, last cost", 0, 0, 3, 0, 9, kLastCost, 2, 9.00f, 0},
    };
    for (const Receipt& c : cases) {
        SCOPED_TRACE(c.name);
        TStockCode r = stockCode("X", c.onHand);
        r.onRMA = c.onRMA;
        r.cost = c.cost;
        r.onOrder = 10;
        applyReceipt(r, c.quantity, c.unitCost, -c.quantity, "", c.method, c.precision);
        EXPECT_FLOAT_EQ(c.expectedCost, +r.cost);
        EXPECT_FLOAT_EQ(c.expectedOnHand, +r.onHand);
        EXPECT_FLOAT_EQ(10 - c.quantity, +r.onOrder);
    }
}

// The average is still worked out as if the units came in, (5 * 3 + 10 * 6) / 15 = 5, though
// onHand and onOrder stay at 5 and 2.
TEST(ReceiptRuleTest, ANonDepletingCodeTakesCostAndVendorButNoQuantities) {
    TStockCode r = stockCode("X", 5, 0, 2);
    r.cost = 3;
    r.nonDepleting = 1;
    applyReceipt(r, 10, 6, -10, "ACME", kAverageCost, 2);
    EXPECT_EQ(5.0f, +r.cost);
    EXPECT_EQ(5.0f, +r.onHand);
    EXPECT_EQ(2.0f, +r.onOrder);
    EXPECT_EQ("ACME", fieldText(r.vendorHistory[0].vendorCode));
}

// Joins the vendor codes in entry order with a comma after each, so an unused entry would show up
// as a bare comma.
std::string history(const TStockCode& r) {
    std::string text;
    for (const VendorHistoryEntry& e : r.vendorHistory)
        text += std::string(fieldText(e.vendorCode)) + ",";
    return text;
}

TEST(ReceiptRuleTest, VendorHistoryKeepsTheLastFiveNewestFirst) {
    TStockCode r = stockCode("X");
    float cost = 1;
    for (const char* vendor : {"A", "B", "C", "D", "E", "F"}) putVendorHistory(r, vendor, cost++);
    EXPECT_EQ("F,E,D,C,B,", history(r));
    // C is found in entry 3 and moves to the front; F, E and D shift down one place and B, behind
    // it, does not move.
    putVendorHistory(r, "C", 20);
    EXPECT_EQ("C,F,E,D,B,", history(r));
    EXPECT_EQ(20.0f, +r.vendorHistory[0].lastCost);
    // B still carries the cost from its own insertion, so costs travel with their vendor codes
    // when entries shift.
    EXPECT_EQ(2.0f, +r.vendorHistory[4].lastCost);
    // Shifting everything down drops entry 4, which is the old B, so no duplicate remains.
    putVendorHistory(r, "B", 30);  // only in entry 4: enters as new
    EXPECT_EQ("B,C,F,E,D,", history(r));
    putVendorHistory(r, "B", 31);  // entry 0 keeps its place
    EXPECT_EQ("B,C,F,E,D,", history(r));
    EXPECT_EQ(31.0f, +r.vendorHistory[0].lastCost);
    applyReceipt(r, 1, 5, 0, "", kLastCost, 2);
    EXPECT_EQ("B,C,F,E,D,", history(r));
}

TEST_F(CodeFuncTest, ReceiveStockPostsThroughTheFile) {
    // receiveStock has no arguments for the cost method or precision; it takes them from the
    // configuration record, which must therefore be set before the posting.
    configRecord->costMethod = kAverageCost;
    configRecord->pricePrecision = 2;
    TStockCode tv = stockCode("TV", 5, 0, 10);
    tv.cost = 3;
    const auto at = seedCodes({tv});
    EXPECT_EQ(1,
              post([](CodeFunc& f, int h) { return f.receiveStock("TV", 10, 6, -10, h, "ACME"); }));
    const TStockCode r = codeAt(at[0]);
    EXPECT_EQ(5.0f, +r.cost);
    EXPECT_EQ(15.0f, +r.onHand);
    EXPECT_EQ(0.0f, +r.onOrder);
    EXPECT_EQ("ACME", fieldText(r.vendorHistory[0].vendorCode));
    EXPECT_EQ(6.0f, +r.vendorHistory[0].lastCost);
}

TEST_F(CodeFuncTest, QuantityPostings) {
    TStockCode plain = stockCode("P", 10, 2);
    TStockCode fixed = stockCode("N", 10, 2);
    fixed.nonDepleting = 1;
    const auto at = seedCodes({plain, fixed});
    const std::vector<unsigned char> before = countBytes();

    // For a non-depleting code the three postings report success, 1, yet must not change a single
    // byte of the file.
    EXPECT_EQ(1, post([](CodeFunc& f, int h) { return f.postQuantities("N", -3, 4, h); }));
    EXPECT_EQ(1, post([](CodeFunc& f, int h) { return f.postServiceQuantities("N", 3, 1, h); }));
    EXPECT_EQ(1, post([](CodeFunc& f, int h) { return f.moveToRMA("N", 3, h); }));
    EXPECT_EQ(before, countBytes());

    // The postings to P build on one another: the signed amounts are added, so onHand goes 10 - 3
    // = 7 and allocated 2 + 4 = 6.
    EXPECT_EQ(1, post([](CodeFunc& f, int h) { return f.postQuantities("P", -3, 4, h); }));
    EXPECT_EQ(7.0f, +codeAt(at[0]).onHand);
    EXPECT_EQ(6.0f, +codeAt(at[0]).allocated);
    // With 0 as the third argument only allocated moves, 6 to 4; with 1, as in the next posting,
    // onHand moves by the same amount.
    EXPECT_EQ(1, post([](CodeFunc& f, int h) { return f.postServiceQuantities("P", -2, 0, h); }));
    EXPECT_EQ(7.0f, +codeAt(at[0]).onHand);
    EXPECT_EQ(4.0f, +codeAt(at[0]).allocated);
    EXPECT_EQ(1, post([](CodeFunc& f, int h) { return f.postServiceQuantities("P", -1, 1, h); }));
    EXPECT_EQ(6.0f, +codeAt(at[0]).onHand);
    EXPECT_EQ(3.0f, +codeAt(at[0]).allocated);
    // The units leave onHand, 6 to 4, and appear in onRMA, 0 to 2.
    EXPECT_EQ(1, post([](CodeFunc& f, int h) { return f.moveToRMA("P", 2, h); }));
    EXPECT_EQ(4.0f, +codeAt(at[0]).onHand);
    EXPECT_EQ(2.0f, +codeAt(at[0]).onRMA);
}

// The codes of a document looked up ahead of its postings: a code whose record another
// workstation replaced meanwhile is posted to the record its entry names now.
TEST_F(CodeFuncTest, PostingsFollowACodeReplacedAfterItWasLookedUp) {
    const auto at = seedCodes({stockCode("MOVED", 10), stockCode("KEPT", 10)});
    SortedLineItems lines(10, 10, 150);
    for (const char* code : {"MOVED", "KEPT"}) {
        auto* line = new TLineItem;
        setFieldText(line->code, code);
        lines.atInsert(line, lines.count());
    }
    CodeFunc f(nullptr);
    const int h = f.openDataFile(FileServices::kReadWrite);
    f.openIndex();
    // The look-up has to come before the other instance's changes, so that the offset found here
    // for MOVED is out of date when the posting runs.
    f.lookUpCodes(lines);
    {
        // A second instance with its own handles and record buffer plays the other workstation
        // while the first keeps its files open.
        CodeFunc other(nullptr);
        const int oh = other.openDataFile(FileServices::kReadWrite);
        other.openIndex();
        // writeRecord writes the whole buffer, so the record is read first to keep its other
        // fields when it is marked deleted.
        ASSERT_EQ(1, other.readRecord(oh, at[0]));
        other.record().deleted = 1;
        ASSERT_EQ(at[0], other.writeRecord(oh, at[0]));
        // The old entry must go before the new one is added, because addKey refuses a code that
        // already has one.
        ASSERT_EQ(1, other.deleteKey("MOVED"));
        other.record() = stockCode("MOVED", 20);
        const int32_t moved = other.writeRecord(oh, 0);
        ASSERT_EQ(1, other.addKey("MOVED", moved));
        other.closeIndex();
        other.closeDataFile();
    }
    EXPECT_EQ(1, f.postQuantities("MOVED", -1, 0, h));
    EXPECT_EQ(1, f.postQuantities("KEPT", -1, 0, h));
    f.closeIndex();
    f.closeDataFile();
    const std::vector<TStockCode> records = codes();
    // The header counts as element 0, followed by the two seeded records and the replacement
    // appended at 3 * 577 = 1731.
    ASSERT_EQ(4u, records.size());
    EXPECT_EQ(10.0f, +records[1].onHand);  // the deleted one is left as it was
    EXPECT_EQ(9.0f, +records[2].onHand);
    EXPECT_EQ(19.0f, +records[3].onHand);
}

// The being-edited mark is for the Edit command's question; the postings go on.
TEST_F(CodeFuncTest, PostingsIgnoreTheBeingEditedMark) {
    TStockCode edited = stockCode("E", 10);
    edited.beingEdited = 1;
    const auto at = seedCodes({edited});
    EXPECT_EQ(1, post([](CodeFunc& f, int h) { return f.postQuantities("E", -1, 0, h); }));
    EXPECT_EQ(9.0f, +codeAt(at[0]).onHand);
    // The posting must also leave the mark set, since it belongs to whoever is editing.
    EXPECT_EQ(1, +codeAt(at[0]).beingEdited);
}

// A code without an entry (here: deleted, its record still in the file) writes nothing.
TEST_F(CodeFuncTest, APostingToACodeWithoutAnEntryWritesNothing) {
    TStockCode gone = stockCode("GONE", 5);
    gone.deleted = 1;
    // Seeding writes both records but keys only the live one, so GONE has a record without an
    // entry, while NONE has neither.
    seedCodes({stockCode("A", 1), gone});
    const std::vector<unsigned char> before = countBytes();
    EXPECT_EQ(-1, post([](CodeFunc& f, int h) { return f.postQuantities("GONE", 1, 1, h); }));
    EXPECT_EQ(-1, post([](CodeFunc& f, int h) { return f.receiveStock("NONE", 1, 1, 0, h, "V"); }));
    EXPECT_EQ(before, countBytes());
}

TEST_F(CodeFuncTest, UpdatePricingWritesTheFivePriceLevelsOnly) {
    TStockCode tv = stockCode("TV", 3, 1, 2);
    tv.cost = 9;
    tv.listPrice = 1;
    setFieldText(tv.notes, "keep");
    const auto at = seedCodes({tv});
    const std::vector<unsigned char> before = countBytes();
    SortedLineItems lines(5, 5, kOrderByCode);
    auto* line = new TLineItem();
    setFieldText(line->code, "TV");
    for (int i = 0; i < 5; ++i) line->prices[i] = 10.0f + float(i);
    // A cost unlike the record's 9 would show up in the byte comparison if updatePricing copied
    // it.
    line->cost = 99;
    lines.insert(line);
    CodeFunc f(nullptr);
    // No file is opened here beforehand; updatePricing does that itself, unlike the postings,
    // which are given a handle.
    ASSERT_EQ(1, f.updatePricing(lines));
    const std::vector<unsigned char> after = countBytes();
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        // The subtraction is unsigned and wraps for bytes before the record, which is why the next
        // condition tests i against the offset first. The bytes skipped, 168 to 187, are the five
        // 4-byte prices that follow cost.
        const std::size_t inRecord = i - std::size_t(at[0]);
        if (i >= std::size_t(at[0]) && inRecord >= 168 && inRecord < 188) continue;
        EXPECT_EQ(before[i], after[i]) << "byte " << i;
    }
    // Prices go in level order, list, sale, then the three discounts, so prices[2] = 12 lands in
    // discount1 and prices[4] = 14 in discount3.
    EXPECT_EQ(12.0f, +codeAt(at[0]).discount1);
    EXPECT_EQ(14.0f, +codeAt(at[0]).discount3);
}

TEST_F(CodeFuncTest, FillLineItemCopiesTheCodeAndLeavesTheDocumentFields) {
    CodeFunc f(nullptr);
    // The record buffer is filled directly, as fillLineItem works from it and needs no open file.
    TStockCode& r = f.record();
    r = stockCode("TV", 8, 3, 4);
    setFieldText(r.manufacturer, "Bolton");
    setFieldText(r.model, "X1");
    setFieldText(r.description, "Television");
    setFieldText(r.category, "AV");
    setFieldText(r.subCategory, "TVS");
    setFieldText(r.location, "SHELF 9");
    setFieldText(r.vendorHistory[0].vendorCode, "ACME");
    r.vendorHistory[0].lastCost = 5;
    // Filling the last entry as well makes the memcmp below notice a copy that stops short.
    setFieldText(r.vendorHistory[4].vendorCode, "OLD");
    r.cost = 6.5f;
    r.listPrice = 10;
    r.salePrice = 9;
    r.discount1 = 8;
    r.discount2 = 7;
    r.discount3 = 6;
    r.taxFlags = 3;
    r.serialized = 1;
    r.weight = 12.5f;
    TLineItem line;
    // These document values are set before the call so that any overwriting by fillLineItem would
    // show.
    line.ordered = 2;
    line.price = 99;
    line.now = 4;
    line.serials = std::make_unique<SortedSerialItems>(50, 50);
    TSerialDCollection* serials = line.serials.get();
    f.fillLineItem(line);

    EXPECT_EQ("TV", fieldText(line.code));
    EXPECT_EQ("Bolton", fieldText(line.manufacturer));
    EXPECT_EQ("X1", fieldText(line.model));
    EXPECT_EQ("Television", fieldText(line.description));
    EXPECT_EQ("AV", fieldText(line.category));
    EXPECT_EQ("TVS", fieldText(line.subCategory));
    EXPECT_EQ("SHELF 9", fieldText(line.location));
    EXPECT_EQ("ACME", fieldText(line.firstVendor));
    EXPECT_EQ(0, std::memcmp(line.vendorHistory, r.vendorHistory, sizeof line.vendorHistory));
    EXPECT_EQ(8.0f, +line.onHand);
    EXPECT_EQ(3.0f, +line.allocated);
    EXPECT_EQ(4.0f, +line.onOrder);
    // Available is onHand less allocated, 8 - 3 = 5; the 4 on order are not counted.
    EXPECT_EQ(5.0f, line.available);
    EXPECT_EQ((std::vector<float>{10, 9, 8, 7, 6}),
              std::vector<float>(line.prices, line.prices + 5));
    EXPECT_EQ(6.5f, +line.cost);
    EXPECT_EQ(6.5f, line.stockCost);
    EXPECT_EQ(3, +line.taxFlags);
    EXPECT_EQ(1, +line.serialized);
    EXPECT_EQ(12.5f, +line.weight);
    EXPECT_EQ(2.0f, line.ordered);
    EXPECT_EQ(99.0f, line.price);
    EXPECT_EQ(4.0f, line.now);
    // Comparing the pointer shows that the line still owns the very same serial collection, not a
    // new one.
    EXPECT_EQ(serials, line.serials.get());
}

TEST_F(CodeFuncTest, IsSerializedReadsTheByte) {
    TStockCode tv = stockCode("TV");
    tv.serialized = 1;
    seedCodes({tv, stockCode("CABLE")});
    CodeFunc f(nullptr);
    EXPECT_EQ(1, f.isSerialized("TV"));
    EXPECT_EQ(0, f.isSerialized("CABLE"));
    // An unknown code gives 0 just like a code that is not serialized, so the result cannot tell
    // the two apart.
    EXPECT_EQ(0, f.isSerialized("NONE"));
}

}  // namespace
