#include "platform/Picture.h"

#include <gtest/gtest.h>

namespace {

struct TypingCase {
    const char* picture;
    const char* typed;
    const char* expected;
};

TEST(PictureTest, TypingFiltersAsTheUserTypes) {
    const TypingCase cases[] = {
        {"X(5)", "abcdefg", "abcde"},  // stops at the length
        {"X(5)", "ab", "ab"},
        {"[! ]X(16)", "abc-12", "ABC-12"},  // upper case as typed
        {"[! ]X(16)", "abcdefghijklmnopq", "ABCDEFGHIJKLMNOP"},
        {"!X(3)", "ab", "AB"},
        {"X(3)", "ab", "ab"},                                  // no '!', case kept
        {"999'-'999'-'9999", "5551234567", "555-123-4567"},    // literals filled in
        {"999'-'999'-'9999", "555-123-4567", "555-123-4567"},  // or typed
        {"999'-'999'-'9999", "55a5x", "555"},                  // letters refused
        {"999'-'999'-'9999", "55512345678", "555-123-4567"},
        {"99'/'99'/'9999", "12252024", "12/25/2024"},
        {"99'/'9999", "0720249", "07/2024"},
        {"#(3)", "1 2x", "1 2"},  // '#' takes a blank
        {"##########", "12a34", "1234"},
        {"##########", "123456789012", "1234567890"},
        {"-######0.00", "-12.345", "-12.34"},     // two decimals at most
        {"-######0.00", "1-2", "12"},             // the sign only first
        {"-######0.00", "123456789", "1234567"},  // seven integer digits
        {"-######0.00", "1.2.3", "1.23"},         // one point
        {"##########", "-5", "5"},                // unsigned
        {"-####0.0000", "3.141592", "3.1415"},
        {"#####", "65536x", "65536"},
        {"", "anything at all", "anything at all"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.picture) + " <- " + c.typed);
        EXPECT_EQ(Picture(c.picture).filter(c.typed), c.expected);
    }
}

TEST(PictureTest, TypingContinuesAnExistingText) {
    const Picture phone("999'-'999'-'9999");
    EXPECT_EQ(phone.type("555", "1"), "555-1");
    EXPECT_EQ(phone.type("555-123-4567", "8"), "555-123-4567");
    const Picture price("-######0.00");
    EXPECT_EQ(price.type("12", "-"), "12");
    EXPECT_EQ(price.type("12.3", "45"), "12.34");
}

struct ValidateCase {
    const char* picture;
    const char* text;
    bool valid;
};

TEST(PictureTest, ValidationOfFinishedFields) {
    const ValidateCase cases[] = {
        {"X(5)", "", true},  // empty fields pass: required-ness is the form's
        {"X(5)", "abcde", true},
        {"X(5)", "abcdef", false},
        {"[! ]X(16)", "ABC", true},
        {"[! ]X(16)", "abc", true},  // set by the program: upper case applies to typing
        {"999'-'999'-'9999", "555-123-4567", true},
        {"999'-'999'-'9999", "555-123", false},  // '9' positions may not be left off
        {"999'-'999'-'9999", "5551234567", false},
        {"99'/'99'/'9999", "12/25/24", false},
        {"99'/'99'/'9999", "12/25/2024", true},
        {"#(3)", "1", true},  // trailing '#' may be left off
        {"[9(3)'-']9(4)", "1234", true},
        {"[9(3)'-']9(4)", "555-1234", true},
        {"[9(3)'-']9(4)", "555-12", false},
        {"##########", "1234567890", true},
        {"##########", "12345678901", false},
        {"##########", "12a", false},
        {"-######0.00", "-12.5", true},
        {"-######0.00", "12.345", false},
        {"-######0.00", "12345678", false},
        {"-######0.00", "-", false},
        {"-######0.00", ".", false},
        {"-######0.00", ".5", true},
        {"-######0.00", " 12.50 ", true},
        {"##########", "-1", false},
        {"[X(3)", "a", false},  // a malformed picture takes nothing
        {"X(3", "a", false},
        {"X('", "", true},
        {"[[X(100)](100)](100)", "a", false},  // too large to be a picture
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.picture) + " : \"" + c.text + "\"");
        EXPECT_EQ(Picture(c.picture).validate(c.text), c.valid);
    }
}

TEST(PictureTest, DescriptionForTheBrowser) {
    struct Case {
        const char* picture;
        std::size_t maxLength;
        bool upper;
        const char* allowed;
        Picture::Kind kind;
    };
    const Case cases[] = {
        {"X(16)", 16, false, "", Picture::Kind::Text},
        {"[! ]X(16)", 16, true, "", Picture::Kind::Text},
        {"[! ]X(35)", 35, true, "", Picture::Kind::Text},
        {"999'-'999'-'9999", 12, false, "0123456789-", Picture::Kind::Text},
        {"-######0.00", 11, false, "0123456789.-", Picture::Kind::Number},
        {"##########", 10, false, "0123456789", Picture::Kind::Number},
        {"-####0.0000", 11, false, "0123456789.-", Picture::Kind::Number},
        {"", 0, false, "", Picture::Kind::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        const Picture p(c.picture);
        EXPECT_EQ(p.maxLength(), c.maxLength);
        EXPECT_EQ(p.upperCase(), c.upper);
        EXPECT_EQ(p.allowedChars(), c.allowed);
        EXPECT_EQ(p.kind(), c.kind);
    }
}

TEST(PictureTest, NumbersShowWithThePicturesDecimals) {
    EXPECT_EQ(Picture("-######0.00").formatNumber(12.5), "12.50");
    EXPECT_EQ(Picture("-######0.00").formatNumber(-0.001), "0.00");
    EXPECT_EQ(Picture("-######0.00").formatNumber(-3.456), "-3.46");
    EXPECT_EQ(Picture("-#####0.000").formatNumber(0.0725), "0.072");  // binary 0.0725 is below
    EXPECT_EQ(Picture("##########").formatNumber(42), "42");
    EXPECT_DOUBLE_EQ(Picture::parseNumber(""), 0.0);
    EXPECT_DOUBLE_EQ(Picture::parseNumber("-12.25"), -12.25);
}

}  // namespace
