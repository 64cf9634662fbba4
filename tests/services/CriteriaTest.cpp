/*
 * Checks the rules that decide whether a value falls within report criteria, without any dialog.
 * Text ranges treat an empty bound as open and a trailing '?' as a prefix, while date ranges
 * compare plain text and do neither at the upper end. The tables pair bounds and a value with the
 * expected 1 or 0. The other tests make sure that the ranges of one CriteriaFunc stay apart, that
 * clearing keeps the sort order, and that long entries are cut.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "services/CriteriaFunc.h"
#include "services/ReportResources.h"

namespace {
struct RangeCase {
    const char* begin;
    const char* end;
    const char* value;
    int16_t inside;
};

// Both bounds are inclusive and compared as text. With end "B?" just the first letter counts, so
// B12 is inside and C is not. With end "B" the longer B12 sorts after it and is outside.
TEST(Criteria, TextRangeWithFullAndPrefixBounds) {
    const std::vector<RangeCase> cases = {
        {"", "", "", 1},
        {"", "", "ANYTHING", 1},
        {"A", "B?", "A", 1},
        {"A", "B?", "AZZ", 1},
        {"A", "B?", "B", 1},
        {"A", "B?", "B12", 1},
        {"A", "B?", "C", 0},
        {"A", "B?", "0", 0},
        {"A", "B", "B12", 0},
        {"A", "B", "B", 1},
        {"B", "B", "B", 1},
        {"B", "B", "B1", 0},
        {"B", "B", "A", 0},
        {"A?", "", "A", 1},  // a begin with '?' selects as the same begin without it
        {"A?", "", "0", 0},
        {"AB?", "", "AA", 0},
        {"AB?", "", "AB", 1},
        {"", "M", "M", 1},
        {"", "M", "MA", 0},
        {"N", "", "N", 1},
        {"N", "", "M", 0},
        {"XY?", "XY?", "XY", 1},
        {"XY?", "XY?", "XYZ123", 1},
        {"XY?", "XY?", "XZ", 0},
        {"XY?", "XY?", "X", 0},
        {"?", "?", "whatever", 1},  // a lone '?' is an empty prefix
        {"A?B", "", "A", 0},        // '?' elsewhere is an ordinary character
        {"a", "z", "B", 0},         // letter case counts
        {"B", "A", "A", 0},         // reversed bounds select nothing
        {"B", "A", "B", 0},
        {"ABC", "ABC", "ABC ", 0},  // no trimming
        {"", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABC", 1},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(std::string(c.begin) + " to " + c.end + ": " + c.value);
        // The value goes first here, although the table lists it last.
        EXPECT_EQ(c.inside, inTextRange(c.value, c.begin, c.end));
    }
}

TEST(Criteria, EachRangeTestsItsOwnBounds) {
    CriteriaFunc criteria;
    using Bound = char*;
    // Ties the two bound fields of a range to the method that should read them. The pointers lead
    // into the criteria object itself, so they stay good only while it lives.
    struct Pair {
        const char* name;
        Bound begin;
        Bound end;
        int16_t (CriteriaFunc::*test)(const char*) const;
    };
    const Pair pairs[] = {
        {"customer", criteria.customerBegin, criteria.customerEnd, &CriteriaFunc::inCustomerRange},
        {"code", criteria.codeBegin, criteria.codeEnd, &CriteriaFunc::inStockCodeRange},
        {"category", criteria.categoryBegin, criteria.categoryEnd, &CriteriaFunc::inCategoryRange},
        {"sub category", criteria.subCategoryBegin, criteria.subCategoryEnd,
         &CriteriaFunc::inSubCategoryRange},
        {"salesperson", criteria.salespersonBegin, criteria.salespersonEnd,
         &CriteriaFunc::inSalespersonRange},
        {"zip", criteria.zipBegin, criteria.zipEnd, &CriteriaFunc::inZipRange},
        {"vendor", criteria.vendorBegin, criteria.vendorEnd, &CriteriaFunc::inVendorRange},
    };
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(pair.name);
        // Removes the bounds left by the previous pair; with all of them empty, each range must
        // accept K.
        criteria.clear();
        for (const Pair& other : pairs) EXPECT_EQ(1, (criteria.*other.test)("K"));
        // XY? to XY? shuts out K for this one range. A method that read the fields of another
        // range would give the wrong answer for one of the pairs.
        std::strcpy(pair.begin, "XY?");
        std::strcpy(pair.end, "XY?");
        for (const Pair& other : pairs)
            EXPECT_EQ(&other == &pair ? 0 : 1, (criteria.*other.test)("K")) << other.name;
        EXPECT_EQ(1, (criteria.*pair.test)("XY42"));
    }
}

// YYYYMMDD sorts as text in calendar order, so no date arithmetic is needed. An empty begin lies
// before every date, but so does an empty end, which is why the latter selects nothing. In "1998?"
// the '?' sorts after the digits, so 19980101 falls before that begin.
TEST(Criteria, DateRangeComparesWholeDates) {
    CriteriaFunc criteria;
    const struct {
        const char* begin;
        const char* end;
        const char* date;
        int16_t inside;
    } cases[] = {
        {"19980201", "19980231", "19980201", 1},
        {"19980201", "19980231", "19980228", 1},
        {"19980201", "19980231", "19980301", 0},
        {"19980201", "19980231", "19980131", 0},
        {"", "19981231", "19000101", 1},
        {"19980101", "", "19980101", 0},       // an empty end takes in nothing
        {"1998?", "19991231", "19980101", 0},  // no prefix rule for dates
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        CriteriaFunc::setBound(criteria.dateBegin, c.begin);
        CriteriaFunc::setBound(criteria.dateEnd, c.end);
        EXPECT_EQ(c.inside, criteria.inDateRange(c.date));
    }
}

TEST(Criteria, ClearEmptiesBoundsAndKeepsTheRest) {
    CriteriaFunc criteria;
    // The sort order is a choice rather than a bound, so clear() has to leave it alone.
    criteria.sortOrder = ID_SORT_ZIP_CODE;
    CriteriaFunc::setBound(criteria.zipBegin, "10000");
    CriteriaFunc::setBound(criteria.dateEnd, "19981231");
    criteria.clear();
    EXPECT_STREQ("", criteria.zipBegin);
    EXPECT_STREQ("", criteria.dateEnd);
    EXPECT_EQ(ID_SORT_ZIP_CODE, criteria.sortOrder);
}

TEST(Criteria, EnteredTextsAreCutToTheirBound) {
    CriteriaFunc criteria;
    // 255 characters go in and 15 stay. Reading the field back as a C string also shows that it is
    // still ended properly.
    std::string longCode(255, 'Z');
    CriteriaFunc::setBound(criteria.codeBegin, longCode);
    EXPECT_EQ(std::string(15, 'Z'), criteria.codeBegin);
    EXPECT_STREQ("", criteria.codeEnd);  // the neighbouring field is untouched
    // A text that fits is kept whole.
    CriteriaFunc::setBound(criteria.customerEnd, "SMITH");
    EXPECT_STREQ("SMITH", criteria.customerEnd);
}
}  // namespace
