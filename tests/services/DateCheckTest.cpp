#include "services/DateCheck.h"

#include <gtest/gtest.h>

namespace {

TEST(DateCheckTest, OnlyDaysOfTheCalendarPass) {
    struct Case {
        const char* entered;
        bool real;
    };
    const Case cases[] =
        {
            {"02/29/2024", true},                          // leap year
            {"02/29/2023", false},                         // common year
            {"02/29/2000", true},                          // a century divisible by 400
            {"02/29/1900", false},                         // a century that is not
            {"02/28/2023", true},  {"04/31/2024", false},  // April has 30 days
            {"04/30/2024", true},  {"12/31/1999", true},  {"13/01/2024", false},
            {"00/05/2024", false}, {"01/00/2024", false}, {"01/32/2024", false},
            {"1/5/2024", false},  // not the shape of the picture
            {"01/05/20a4", false}, {"", false},
        };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entered);
        EXPECT_EQ(isRealDateEntry(c.entered), c.real);
    }
    EXPECT_TRUE(isRealDate(2024, 2, 29));
    EXPECT_FALSE(isRealDate(2024, 13, 1));
}

}  // namespace
