/*
 * Checks where sorted collections place their elements under each order id, which inserts they
 * refuse and what they release. Small builders create an element, fill its fixed-size text fields
 * and hand it over; listed then reads one field of every element back in stored order. A refused
 * insert returns -1, and the pool counters show whether refused and remaining elements were given
 * back. Changing the order of a filled collection must sort what it holds again without losing
 * elements. The transaction list differs from the rest in that its elements belong to the test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "storage/Collections.h"
#include "storage/Pools.h"
#include "storage/SOJobStructure.h"
#include "storage/SummaryItems.h"
#include "storage/TARTransaction.h"
#include "storage/TLineItem.h"
#include "storage/TSerialStruct.h"
#include "storage/TStockCode.h"
#include "storage/TVendor.h"

namespace {
// Zero-fills the field and copies at most N bytes. A text of N characters or more leaves no
// terminator: "ABCDE" in a 4-byte field becomes "ABCD" with no zero after it, so such a field must
// not be read as a C string.
template <std::size_t N>
void put(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N));
}

template <class Collection, class Field>
std::vector<std::string> listed(const Collection& c, Field field) {
    std::vector<std::string> out;
    // at gives a pointer to the slot that holds the element pointer, hence the two dereferences
    // before field sees the element.
    for (uint16_t i = 0; i < c.count(); ++i) out.push_back(field(**c.at(i)));
    return out;
}

// The new object takes a block of lineItemPool, as the block count in the first test shows. The
// collection it is inserted into becomes its owner.
TLineItem* line(const char* code, const char* vendor = "") {
    auto* l = new TLineItem;
    put(l->code, code);
    put(l->firstVendor, vendor);
    return l;
}

TStockCode* stock(const char* code, const char* category, const char* manufacturer,
                  const char* vendor) {
    TStockCode* r = allocCodeRecord();
    put(r->code, code);
    put(r->category, category);
    put(r->manufacturer, manufacturer);
    // The first entry of the vendor history is the one that decides the place under
    // kOrderByVendor.
    put(r->vendorHistory[0].vendorCode, vendor);
    return r;
}

// The defaults let a test set only the field its order compares; items that are equal there fall
// back on the code.
TCodeSummaryItem* codeItem(const char* code, float percentage = 0, int32_t whole = 0,
                           const char* category = "") {
    TCodeSummaryItem* item = allocCodeSummaryItem();
    put(item->code, code);
    put(item->category, category);
    item->percentage = percentage;
    item->wholeNumber = whole;
    return item;
}

TCustSummaryItem* custItem(int32_t number, const char* name, const char* zip) {
    TCustSummaryItem* item = allocCustSummaryItem();
    item->number = number;
    put(item->name, name);
    put(item->zip, zip);
    return item;
}

std::string codeOf(const TLineItem& l) {
    return l.code;
}
std::string codeOf(const TStockCode& r) {
    return r.code;
}
std::string codeOf(const TCodeSummaryItem& i) {
    return i.code;
}
std::string nameOf(const TCustSummaryItem& i) {
    return i.name;
}
}  // namespace

TEST(CollectionOrder, DocumentLinesRefuseASecondLineForTheSameCode) {
    std::size_t before = lineItemPool().blocksInUse();
    SortedLineItems lines(10, 10, kOrderByCode);
    EXPECT_EQ(0, lines.insert(line("B100")));
    EXPECT_EQ(0, lines.insert(line("A200")));
    // After a refusal the caller must not touch the element again, since the collection has
    // already freed it.
    EXPECT_EQ(-1, lines.insert(line("B100")));
    EXPECT_EQ(2, lines.count());
    EXPECT_EQ(before + 2, lineItemPool().blocksInUse());  // the refused line was deleted
    EXPECT_EQ((std::vector<std::string>{"A200", "B100"}),
              listed(lines, [](const TLineItem& l) { return codeOf(l); }));

    // A probe on the stack is enough for find, and only the field of the current order, here the
    // code, has to be filled.
    TLineItem probe;
    put(probe.code, "B100");
    ASSERT_NE(nullptr, *lines.find(&probe));
    EXPECT_STREQ("B100", (*lines.find(&probe))->code);
}

TEST(CollectionOrder, LinesByFirstVendorThenCode) {
    SortedLineItems lines(10, 10, kOrderByVendor);
    lines.insert(line("C", "ZED"));
    lines.insert(line("A", "ZED"));
    lines.insert(line("B", "ACME"));
    // ACME puts B first; C and A share ZED, so their codes decide and A comes before C although it
    // was inserted later.
    EXPECT_EQ((std::vector<std::string>{"B", "A", "C"}),
              listed(lines, [](const TLineItem& l) { return codeOf(l); }));
    // setOrder sorts the elements already held, so the next listing follows the code alone.
    lines.setOrder(kOrderByCode);
    EXPECT_EQ((std::vector<std::string>{"A", "B", "C"}),
              listed(lines, [](const TLineItem& l) { return codeOf(l); }));
}

TEST(CollectionOrder, TextsCompareAsUnsignedBytesWithinTheirField) {
    SortedLineItems lines(10, 10, kOrderByCode);
    // Byte C9 is 201, after 'Z' at 90 and 'a' at 97. Compared as signed char it would be -55 and
    // come first. The escape ends before T, which is no hexadecimal digit.
    lines.insert(line("\xC9TAGE"));  // a byte above 127 sorts after every letter
    lines.insert(line("ZEBRA"));
    lines.insert(line("abc"));
    EXPECT_EQ((std::vector<std::string>{"ZEBRA", "abc", "\xC9TAGE"}),
              listed(lines, [](const TLineItem& l) { return codeOf(l); }));

    // Codes that fill the whole field without a terminator compare within it.
    SortedSerialItems units(10, 10);
    auto* a = new TSerialStruct("CODE", "");
    auto* b = new TSerialStruct("CODE", "");
    std::memset(a->serialNumber, 'S', sizeof a->serialNumber);
    std::memset(b->serialNumber, 'S', sizeof b->serialNumber);
    // The two serial numbers differ only at index 31, so the comparison has to reach that byte to
    // accept both. The twin below matches the first in all bytes and is refused.
    b->serialNumber[31] = 'T';
    EXPECT_EQ(0, units.insert(b));
    EXPECT_EQ(0, units.insert(a));
    auto* twin = new TSerialStruct("CODE", "");
    std::memset(twin->serialNumber, 'S', sizeof twin->serialNumber);
    EXPECT_EQ(-1, units.insert(twin));
}

TEST(CollectionOrder, SerialUnitsByStockCodeThenSerialNumber) {
    SortedSerialItems units(50, 50);
    units.insert(new TSerialStruct("B", "1"));
    units.insert(new TSerialStruct("A", "9"));
    // Serial numbers compare as text, not as numbers: "10" stands before "9" because '1' is less
    // than '9', and "a" follows the digits.
    units.insert(new TSerialStruct("A", "10"));
    units.insert(new TSerialStruct("A", "a"));
    EXPECT_EQ(-1, units.insert(new TSerialStruct("A", "9")));
    std::vector<std::string> keys;
    for (uint16_t i = 0; i < units.count(); ++i) {
        const TSerialStruct* u = *units.at(i);
        keys.push_back(std::string(u->stockCode) + "/" + u->serialNumber);
    }
    EXPECT_EQ((std::vector<std::string>{"A/10", "A/9", "A/a", "B/1"}), keys);
}

TEST(CollectionOrder, StockCodesByEachOrder) {
    struct Case {
        int16_t order;
        std::vector<std::string> codes;
    };
    // Equal keys fall back on the code. Under category, A and C share CAB, then come DISK for D
    // and FAN for B. Under vendor, B and D share V1, then V2 for A and V3 for C. Manufacturers are
    // all different: ALPHA, BETA, MU, ZETA. By name the list comes out as it does by code.
    const Case cases[] = {
        {kOrderByCode, {"A", "B", "C", "D"}},         {kOrderByCategory, {"A", "C", "D", "B"}},
        {kOrderByManufacturer, {"D", "B", "A", "C"}}, {kOrderByVendor, {"B", "D", "A", "C"}},
        {kOrderByName, {"A", "B", "C", "D"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        std::size_t before = codeRecordPool().blocksInUse();
        {
            // The inner block destroys the collection before the pool is counted again. The insert
            // order C, A, D, B matches none of the expected lists, so an unsorted collection would
            // fail every case.
            SortedCodeCollection codes(10, 10, c.order, 0);
            codes.insert(stock("C", "CAB", "ZETA", "V3"));
            codes.insert(stock("A", "CAB", "MU", "V2"));
            codes.insert(stock("D", "DISK", "ALPHA", "V1"));
            codes.insert(stock("B", "FAN", "BETA", "V1"));
            EXPECT_EQ(c.codes, listed(codes, [](const TStockCode& r) { return codeOf(r); }));
        }
        EXPECT_EQ(before, codeRecordPool().blocksInUse());  // returned to the pool
    }
}

TEST(CollectionOrder, StockCodesWithDuplicatesAllowedKeepBoth) {
    // The last argument, 1, allows duplicates. With 0, as in the other collections of stock codes
    // here, equal codes are not meant to stand side by side.
    SortedCodeCollection codes(10, 10, kOrderByCode, 1);
    EXPECT_EQ(0, codes.insert(stock("A", "", "", "")));
    EXPECT_EQ(0, codes.insert(stock("A", "", "", "")));
    EXPECT_EQ(2, codes.count());
}

TEST(CollectionOrder, VendorsByCodeOrByNameThenCode) {
    SortedVendorCollection vendors(10, 10, kOrderByName);
    auto vendor = [](const char* code, const char* name) {
        TVendor* v = allocVendorRecord();
        put(v->code, code);
        put(v->name, name);
        return v;
    };
    vendors.insert(vendor("V1", "ZENITH"));
    vendors.insert(vendor("V3", "ACME"));
    vendors.insert(vendor("V2", "ACME"));
    // The lambda captures vendors by reference, so the same call lists the new sequence after
    // setOrder.
    auto codes = [&] {
        return listed(vendors, [](const TVendor& v) { return std::string(v.code); });
    };
    // V3 went in before V2, but both are named ACME, so the code puts V2 first.
    EXPECT_EQ((std::vector<std::string>{"V2", "V3", "V1"}), codes());
    vendors.setOrder(kOrderByCode);
    EXPECT_EQ((std::vector<std::string>{"V1", "V2", "V3"}), codes());
}

TEST(CollectionOrder, CustomerSummariesByNumberZipOrName) {
    SummaryCustCollection customers(10, 10, kOrderByNumber, 0, 0);
    // 40000 does not fit a signed 16-bit integer: cut to 16 bits it would be -25536 and sort
    // before -5. The expected list needs the full 32-bit comparison.
    customers.insert(custItem(40000, "ADAMS", "30000"));
    customers.insert(custItem(2, "BAKER", "10000"));
    customers.insert(custItem(-5, "CLARK", "20000"));
    EXPECT_EQ((std::vector<std::string>{"CLARK", "BAKER", "ADAMS"}), listed(customers, nameOf));
    customers.setOrder(kOrderByZip);
    EXPECT_EQ((std::vector<std::string>{"BAKER", "CLARK", "ADAMS"}), listed(customers, nameOf));
    customers.setOrder(kOrderByName);
    EXPECT_EQ((std::vector<std::string>{"ADAMS", "BAKER", "CLARK"}), listed(customers, nameOf));
}

TEST(CollectionOrder, CustomersSharingAZipSurviveAChangeToZipOrder) {
    std::size_t before = custSummaryPool().blocksInUse();
    {
        SummaryCustCollection customers(10, 10, kOrderByName, 0, 0);
        customers.insert(custItem(1, "ADAMS", "12345"));
        customers.insert(custItem(2, "BAKER", "12345"));
        customers.insert(custItem(3, "CLARK", "00001"));
        // ADAMS and BAKER compare equal under zip order. Sorting again must keep both, even though
        // an insert under this order refuses an equal zip, so all three elements and their pool
        // blocks have to remain.
        customers.setOrder(kOrderByZip);
        EXPECT_EQ(3, customers.count());
        EXPECT_EQ(before + 3, custSummaryPool().blocksInUse());
        EXPECT_EQ("CLARK", nameOf(**customers.at(0)));
        // A new customer with a zip already held is still refused, as inserts always were.
        EXPECT_EQ(-1, customers.insert(custItem(4, "DAVIS", "12345")));
    }
    // The three held elements and the refused one are all back in the pool, so neither path leaks
    // a block.
    EXPECT_EQ(before, custSummaryPool().blocksInUse());
}

TEST(CollectionOrder, CodeSummariesByPercentageTreatLessThanAPointAsEqual) {
    SummaryCodeCollection items(10, 10, kOrderByPercentage, 0);
    // 25.9 and 25.3 are 0.6 apart and count as equal, so the code decides and A comes first
    // despite its later insert.
    items.insert(codeItem("B", 25.9f));
    items.insert(codeItem("A", 25.3f));
    EXPECT_EQ((std::vector<std::string>{"A", "B"}),
              listed(items, [](const TCodeSummaryItem& i) { return codeOf(i); }));

    SummaryCodeCollection apart(10, 10, kOrderByPercentage, 0);
    // 26.5 and 25.3 are 1.2 apart, so the percentage decides and B comes first, against the order
    // of the codes.
    apart.insert(codeItem("A", 26.5f));
    apart.insert(codeItem("B", 25.3f));
    EXPECT_EQ((std::vector<std::string>{"B", "A"}),
              listed(apart, [](const TCodeSummaryItem& i) { return codeOf(i); }));
}

TEST(CollectionOrder, CodeSummaryPercentagesOutsideTheUsualRangeStillOrder) {
    SummaryCodeCollection items(10, 10, kOrderByPercentage, 0);
    // 40000 is beyond a signed 16-bit integer and the two extremes lie 2,000,000,000 apart. A
    // comparison that narrowed the difference to 16 bits could lose its sign and misplace an
    // element.
    items.insert(codeItem("A", 1.0e9f));
    items.insert(codeItem("B", -1.0e9f));
    items.insert(codeItem("C", 40000.0f));
    items.insert(codeItem("D", 0.0f));
    EXPECT_EQ((std::vector<std::string>{"B", "D", "C", "A"}),
              listed(items, [](const TCodeSummaryItem& i) { return codeOf(i); }));
}

TEST(CollectionOrder, CodeSummariesByWholeNumberCategoryOrCode) {
    struct Case {
        int16_t order;
        std::vector<std::string> codes;
    };
    // The whole numbers are -70000 for C, 3 for B and 70000 for A, so negative values come first.
    // Under category, B and C share M and are ordered by code, ahead of A in Z.
    const Case cases[] = {
        {kOrderByNumber, {"C", "B", "A"}},
        {kOrderByCategory, {"B", "C", "A"}},
        {kOrderByCode, {"A", "B", "C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        SummaryCodeCollection items(10, 10, c.order, 0);
        items.insert(codeItem("A", 0, 70000, "Z"));
        items.insert(codeItem("B", 0, 3, "M"));
        items.insert(codeItem("C", 0, -70000, "M"));
        EXPECT_EQ(c.codes, listed(items, [](const TCodeSummaryItem& i) { return codeOf(i); }));
    }
}

TEST(CollectionOrder, TransactionCopiesByRecordOffsetNotOwned) {
    std::vector<TARTransaction> copies(4);
    // Copy 1 gets offset 364, copies 2 and 3 get 0, and copy 4 gets 182. Equal offsets are
    // accepted, and the copy inserted later goes in front, which gives 3, 2, 4, 1.
    int32_t offsets[] = {364, 0, 0, 182};
    for (int i = 0; i < 4; ++i) {
        copies[i].recordOffset = offsets[i];
        copies[i].number = i + 1;
    }
    {
        ARCollection list(2, 2);
        // The list receives the addresses of vector elements, so it must never free them, and the
        // vector must not be resized while the list is in use.
        for (auto& copy : copies) EXPECT_NE(-1, list.insert(&copy));
        std::vector<int32_t> numbers;
        for (uint16_t i = 0; i < list.count(); ++i)
            numbers.push_back(int32_t{(*list.at(i))->number});
        // Equal offsets stand newest first.
        EXPECT_EQ((std::vector<int32_t>{3, 2, 4, 1}), numbers);
    }
    EXPECT_EQ(4, int32_t{copies[3].number});  // still ours after the list is gone
}

TEST(CollectionOrder, JobsByNumberRefusingASecondJobWithTheSameNumber) {
    JobCollection jobs(5, 5);
    // Inserted as 2, 0, 1, the jobs end up at the index equal to their number, which is what the
    // loop at the end relies on.
    for (int16_t number : {2, 0, 1}) {
        auto* job = new SOJobStructure;
        job->jobNumber = number;
        EXPECT_NE(-1, jobs.insert(job));
    }
    auto* again = new SOJobStructure;
    again->jobNumber = 1;
    EXPECT_EQ(-1, jobs.insert(again));
    ASSERT_EQ(3, jobs.count());
    for (int16_t i = 0; i < 3; ++i) EXPECT_EQ(i, int16_t{(*jobs.at(i))->jobNumber});
}

TEST(CollectionOrder, SetOrderOnOneElementChangesOnlyTheOrderId) {
    SummaryCodeCollection items(10, 10, kOrderByCode, 0);
    TCodeSummaryItem* only = codeItem("A");
    items.insert(only);
    items.setOrder(kOrderByPercentage);
    EXPECT_EQ(kOrderByPercentage, items.orderId());
    EXPECT_EQ(1, items.count());
    // The very same pointer is still held, so the element was neither copied nor replaced.
    EXPECT_EQ(only, *items.at(0));
}
