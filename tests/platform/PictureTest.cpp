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

// The one rule of typing wherever the caret is, which both displays follow: what the field
// holds and where the caret goes.
TEST(PictureTest, TypingAtTheCaret) {
    struct Case {
        const char* picture;
        const char* text;
        std::size_t from, to;
        const char* typed;
        const char* expected;
        std::size_t caret;
        bool refused = false;
    };
    const Case cases[] = {
        // The caret follows the literal the picture filled in.
        {"999'-'999'-'9999", "207", 3, 3, "5", "207-5", 5},
        {"999'-'999'-'9999", "207-5", 5, 5, "5", "207-55", 6},
        {"999'-'999'-'9999", "", 0, 0, "2075551234", "207-555-1234", 12},
        {"99'/'99'/'9999", "01/1", 4, 4, "5", "01/15", 5},
        {"99'/'99'/'9999", "01/15", 5, 5, "2", "01/15/2", 7},
        // A selection is replaced; a selected middle part too.
        {"999'-'999'-'9999", "555-123-4567", 4, 7, "999", "555-999-4567", 7},
        {"-#####0.000", "0.000", 0, 5, "5", "5", 1},
        {"-#####0.000", "0.000", 0, 0, "5", "50.000", 1},  // Home, then 5
        {"-######0.00", "1.25", 4, 4, "9", "1.25", 4},     // no third decimal
        // What would push the end of the field out is refused.
        {"-######0.00", "1234567.00", 0, 0, "9", "1234567.00", 0, true},
        {"999'-'999'-'9999", "555-123-4567", 4, 4, "9", "555-123-4567", 4},
        // Room left: only so many typed characters go in.
        {"X(5)", "abcd", 2, 2, "xyz", "abxcd", 3},
        {"[! ]X(16)", "AB", 1, 1, "x", "AXB", 2},
        {"", "AlphaCharlie", 5, 5, "\n", "Alpha\nCharlie", 6},
        // Deleting: the picture takes what is left.
        {"999'-'999'-'9999", "555-123-4567", 4, 5, "", "555-234-567", 4},
        {"", "abc", 1, 2, "", "ac", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.picture) + " " + c.text + " [" + std::to_string(c.from) + "," +
                     std::to_string(c.to) + "] <- " + c.typed);
        const auto t = Picture(c.picture).typeAt(c.text, c.from, c.to, c.typed);
        EXPECT_EQ(t.text, c.expected);
        EXPECT_EQ(t.caret, c.caret);
        EXPECT_EQ(t.refused, c.refused);
    }
    // A field's own limit holds beside the picture's.
    EXPECT_EQ(Picture("").typeAt("abc", 3, 3, "defg", 5).text, "abcde");
    // Only pictures that limit the length (and may turn letters upper case) are plain.
    for (const char* plain : {"", "X(16)", "[! ]X(16)", "!X(3)"})
        EXPECT_TRUE(Picture(plain).isPlain()) << plain;
    for (const char* not_plain : {"999'-'9999", "-######0.00", "#(3)", "X(2)!X(2)"})
        EXPECT_FALSE(Picture(not_plain).isPlain()) << not_plain;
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
