/*
 * Checks a string array that grows on demand and answers reads outside its range with a default
 * text. Growth follows a step and the requested index, is limited by a 16-bit count, and leaves
 * the array as it was when it cannot succeed.
 */
#include <gtest/gtest.h>

#include "storage/StringArray.h"

TEST(CollectionStringArray, GrowTakesTheLargerOfStepAndIndex) {
    struct Case {
        uint16_t step;
        uint16_t startCount;  // grown to first
        uint16_t index;
        uint16_t count;
    };
    // The new count is the larger of count + step and index + 1. From 10 with step 4 and index 2
    // it is 14, so grow adds elements even when the index already exists. A step of 0 keeps 5, and
    // grow still returns 1.
    const Case cases[] = {
        {4, 0, 9, 10},                               // index + 1
        {4, 0, 1, 4},                                // count + step
        {4, 10, 2, 14}, {1, 3, 3, 4}, {0, 5, 2, 5},  // already large enough and no step: stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.step << " index " << c.index);
        zStrDynaArray array(c.step, "-");
        if (c.startCount) {
            // Starting from 0, this gives exactly startCount only while step is not larger; the
            // ASSERT catches a case that breaks this.
            array.grow(static_cast<uint16_t>(c.startCount - 1));
            ASSERT_EQ(c.startCount, array.count());
        }
        EXPECT_EQ(1, array.grow(c.index));
        EXPECT_EQ(c.count, array.count());
    }
}

TEST(CollectionStringArray, NewElementsHoldTheDefaultAndOldOnesAreKept) {
    zStrDynaArray array(4, "none");
    EXPECT_EQ(1, array.grow(9));
    ASSERT_EQ(10, array.count());
    for (uint16_t i = 0; i < 10; ++i) EXPECT_EQ("none", array.at(i));
    array[2] = "two";
    // From 10 elements with step 4, index 12 gives the larger of 14 and 13, so element 13 exists
    // too and holds the default.
    array[12] = "twelve";  // writing past the count grows the array
    EXPECT_EQ(14, array.count());
    EXPECT_EQ("two", array.at(2));
    EXPECT_EQ("twelve", array.at(12));
    EXPECT_EQ("none", array.at(13));
    EXPECT_EQ("none", array.at(500));  // reading past the count
    EXPECT_EQ(14, array.count());
}

TEST(CollectionStringArray, CannotGrowPastSixteenBits) {
    zStrDynaArray array(1, "x");
    // Index 65535 would need 65536 elements, one more than a uint16_t count can express.
    EXPECT_EQ(0, array.grow(65535));
    EXPECT_EQ(0, array.count());
    // The write has no element to land in and is dropped; the last check shows that it did not
    // alter the default text either.
    array[65535] = "lost";
    EXPECT_EQ(0, array.count());
    EXPECT_EQ("x", array.at(65535));
}

TEST(CollectionStringArray, CopiesAreIndependent) {
    zStrDynaArray array(2, "d");
    array[0] = "zero";
    zStrDynaArray copy = array;
    copy[0] = "changed";
    EXPECT_EQ("zero", array.at(0));
    EXPECT_EQ(array.count(), copy.count());
    EXPECT_EQ(2, copy.growthStep());
    EXPECT_EQ("d", copy.defaultString());
}
