/*
 * Checks the functions that turn customers into index keys, lookup texts into requests and
 * pick-list lines into customer numbers. They work on plain values, so no files or dialogs are
 * needed, and the cases stand in tables with the expected result beside each input. The keys, the
 * comparison and the lookup must agree with one another, or a search would walk past customers
 * that are in the index.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "sales/CustKeys.h"
#include "storage/TextField.h"

namespace {

using custkeys::LookupRequest;

TEST(CustKeys, KeysOfACustomer) {
    struct Case {
        const char* last;
        const char* first;
        const char* phone;
        std::string nameKey;
        std::optional<std::string> phoneKey;
    };
    // A named string because the table keeps just a pointer to its text.
    const std::string longName(31, 'w');
    // The last name is padded to 30 columns, but one of 31 letters is neither padded nor cut. A
    // phone key needs the full dashed form: 555-123-4567 gives 123-4567, while seven digits, ten
    // bare digits or no phone give no key at all, not an empty one.
    const Case cases[] = {
        {"Smith", "Ann", "555-123-4567", "SMITH" + std::string(25, ' ') + "ANN", "123-4567"},
        {longName.c_str(), "Bo", "123-4567", std::string(31, 'W') + "BO", std::nullopt},
        {"o'brien", "", "5551234567", "O'BRIEN" + std::string(23, ' '), std::nullopt},
        {"Lee", "Al", "", "LEE" + std::string(27, ' ') + "AL", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last);
        // Zeroed first, so fields not set here are empty.
        TCustomer customer{};
        setFieldFull(customer.lastName, c.last);
        setFieldFull(customer.firstName, c.first);
        setFieldFull(customer.phone, c.phone);
        EXPECT_EQ(custkeys::nameKey(customer), c.nameKey);
        EXPECT_EQ(custkeys::phoneKey(customer), c.phoneKey);
    }
    EXPECT_EQ(custkeys::numberKey(42), "00000042");
}

TEST(CustKeys, LookupTexts) {
    struct Case {
        const char* typed;
        LookupRequest::Kind kind;
        int32_t number;
        const char* text;
        bool prefix;
    };
    // The first character picks the kind: # a number, ! a phone, anything else a name. Digits
    // count up to the first other character, so "#12x3" is 12; no digits, or a number too big for
    // 32 bits, give 0. A question mark at the end of a name is taken off and asks for a prefix;
    // alone it leaves an empty prefix.
    const Case cases[] = {
        {"#42", LookupRequest::Kind::Number, 42, "", false},
        {"#0", LookupRequest::Kind::Number, 0, "", false},
        {"#", LookupRequest::Kind::Number, 0, "", false},
        {"#abc", LookupRequest::Kind::Number, 0, "", false},
        {"#12x3", LookupRequest::Kind::Number, 12, "", false},
        {"#99999999999", LookupRequest::Kind::Number, 0, "", false},
        {"!123-4567", LookupRequest::Kind::Phone, 0, "123-4567", false},
        {"Smith", LookupRequest::Kind::Name, 0, "Smith", false},
        {"Sm?", LookupRequest::Kind::Name, 0, "Sm", true},
        {"?", LookupRequest::Kind::Name, 0, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const LookupRequest r = custkeys::parseLookup(c.typed);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.number, c.number);
        EXPECT_EQ(r.text, c.text);
        EXPECT_EQ(r.prefix, c.prefix);
    }
}

// The walk goes through the name keys in their order, so a name must compare as its key does:
// upper case, where the characters [ \ ] ^ _ and ` sort after the letters.
TEST(CustKeys, NamesCompareInTheOrderOfTheirKeys) {
    struct Case {
        const char* name;
        const char* searched;
        bool prefix;
        int sign;
    };
    // "A[b" against "ab" shows why upper case matters: [ (0x5B) comes after B (0x42) but would
    // come before b (0x62). A longer name is greater than the searched text, unless a prefix is
    // asked for: then "Smithers" equals "smith".
    const Case cases[] = {
        {"Smith", "smith", false, 0},   {"SMITHERS", "Smith", false, 1},
        {"Smithers", "smith", true, 0}, {"Sm_th", "sma", true, 1},
        {"A[b", "ab", false, 1},        {"ab", "A`", false, -1},
        {"Sa", "sm", true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.searched);
        const int order = custkeys::compareName(c.name, c.searched, c.prefix);
        // Reduces the result to -1, 0 or 1, since just its sign has a meaning.
        EXPECT_EQ((order > 0) - (order < 0), c.sign);
    }
}

TEST(CustKeys, PickLines) {
    // The name part is cut at 35 columns, so of the first name five letters remain after the 30 of
    // the last name. The number behind the bar leads back to the customer.
    EXPECT_EQ(custkeys::pickLine("SMITH" + std::string(25, ' ') + "ANNABELLE", "12 Main St", 42),
              "SMITH" + std::string(25, ' ') + "ANNAB  12 Main St                    |42");
    EXPECT_EQ(custkeys::numberOfLine("SMITH  x    |42"), 42);
    EXPECT_EQ(custkeys::numberOfLine("|7"), 7);
    // A line without a bar gives -1, which is no customer number.
    EXPECT_EQ(custkeys::numberOfLine(""), -1);

    TCustomer c{};
    setFieldFull(c.mailStreet1, "PO Box 9");
    // The mailing street serves until a shipping street is set, which then takes its place.
    EXPECT_EQ(custkeys::pickStreet(c), "PO Box 9");
    setFieldFull(c.shipStreet1, "1 Dock Rd");
    EXPECT_EQ(custkeys::pickStreet(c), "1 Dock Rd");
}

TEST(CustKeys, KeysChangeWithNamesAndPhoneOnly) {
    TCustomer before{};
    setFieldFull(before.lastName, "Smith");
    setFieldFull(before.phone, "555-123-4567");
    TCustomer after = before;
    setFieldFull(after.shipStreet1, "2 Elm St");
    EXPECT_FALSE(custkeys::keysChanged(before, after));
    // The upper-case name gives the same key, yet this counts as a change: the fields are compared
    // as stored, not the keys made from them.
    setFieldFull(after.lastName, "SMITH");
    EXPECT_TRUE(custkeys::keysChanged(before, after));
    // Starts again from the old record so that the phone is the one difference.
    after = before;
    setFieldFull(after.phone, "555-123-4568");
    EXPECT_TRUE(custkeys::keysChanged(before, after));
}

}  // namespace
