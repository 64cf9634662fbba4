/*
 * Checks the password code first against fixed digests and then through its own encode and
 * matches. The fixed tests build TUser records by hand in both forms: the salted one, with salt
 * and digest copied in, and the older one, a 32-bit number read as base-36 text. The last tests
 * encode a text and expect matches to accept it, so a mistake shared by both functions would show
 * only in the fixed digests.
 */
#include "shell/Password.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Reads two digits per byte, so "1d7d" gives 0x1d and 0x7d. An odd last digit is dropped, and a
// pair with no hex digit makes stoi throw.
std::vector<uint8_t> fromHex(const std::string& hex) {
    std::vector<uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::array<uint8_t, 16> saltZeroToFifteen() {
    std::array<uint8_t, 16> salt{};
    for (std::size_t i = 0; i < salt.size(); ++i) salt[i] = static_cast<uint8_t>(i);
    return salt;
}

TEST(Password, Pbkdf2MatchesPublishedVector) {
    // PBKDF2-HMAC-SHA-256, P "passwd", S "salt", c 1, dkLen 64 (RFC 7914 section 11).
    const std::string salt = "salt";
    // SHA-256 yields 32 bytes, so 64 bytes take two blocks and test the block counter as well.
    std::vector<uint8_t> out(64);
    ASSERT_TRUE(password::pbkdf2Sha256(
        "passwd", {reinterpret_cast<const uint8_t*>(salt.data()), salt.size()}, 1, out));
    EXPECT_EQ(out, fromHex("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                           "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"));
}

TEST(Password, StoredDigestComputedElsewhereIsAccepted) {
    // Digests computed independently with 100 000 iterations over the upper-cased text.
    struct Case {
        const char* typed;
        const char* digest;
    };
    const Case cases[] = {
        {"qwvn7x", "1d7d51ee28167563fbd69fefb299001345145c1062be8a75a5a41bd58bc50d80"},
        {"", "286ed0e0ec47cc953dc709da86b074849e1c1202cca4acd663df1860514934ae"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TUser user{};
        user.passwordForm = password::kSaltedForm;
        const auto salt = saltZeroToFifteen();
        std::memcpy(user.passwordSalt, salt.data(), salt.size());
        const auto digest = fromHex(c.digest);
        std::memcpy(user.passwordHash, digest.data(), digest.size());
        EXPECT_TRUE(password::matches(user, c.typed));
        // A near miss is refused for both records: it is one letter short of QWVN7X, and it is not
        // empty.
        EXPECT_FALSE(password::matches(user, "QWVN7"));
    }
}

TEST(Password, LegacyValueIsReversedBaseThirtySix) {
    struct Case {
        uint32_t value;
        const char* text;
    };
    // The lowest digit comes first: 12*1296 + 11*36 + 10 = 15958 leaves 10, 11 and 12 in turn,
    // hence ABC, and 36 leaves 0 and then 1, hence 01.
    const Case cases[] = {
        {0, "0"},
        {12u * 36 * 36 + 11 * 36 + 10, "ABC"},
        {35, "Z"},
        {36, "01"},
        {0xFFFFFFFFu, "3Z141Z1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(password::legacyText(c.value), c.text);
    }
}

TEST(Password, LegacyRecordMatchesIgnoringCaseOnly) {
    TUser user{};
    // passwordForm stays zero from the braces, which selects the number instead of the hash.
    user.password = 12u * 36 * 36 + 11 * 36 + 10;
    EXPECT_TRUE(password::matches(user, "abc"));
    EXPECT_TRUE(password::matches(user, "AbC"));
    EXPECT_FALSE(password::matches(user, "cba"));
    EXPECT_FALSE(password::matches(user, "abc "));
    EXPECT_FALSE(password::matches(user, ""));

    TUser zero{};
    EXPECT_TRUE(password::matches(zero, "0"));
    EXPECT_FALSE(password::matches(zero, ""));
    EXPECT_FALSE(password::matches(zero, "00"));
}

TEST(Password, EveryAcceptedTextRoundTripsInSaltedForm) {
    const char* texts[] = {"", "a", "QWVN7X", "abc123def", "x1y2", "ABCDEFGHIJKLMNOP", "-_.!"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        TUser user{};
        // A leftover old-form number, which encode must clear to 0 so that it does not stay
        // readable beside the hash.
        user.password = 1234;
        ASSERT_TRUE(password::encode(user, text));
        EXPECT_EQ(user.passwordForm, password::kSaltedForm);
        EXPECT_EQ(+user.password, 0u);
        EXPECT_TRUE(password::matches(user, text));
        std::string other = text;
        for (char& ch : other) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_TRUE(password::matches(user, other));
        EXPECT_FALSE(password::matches(user, other + "Q"));
    }
}

TEST(Password, EachEncodingDrawsItsOwnSalt) {
    TUser first{}, second{};
    ASSERT_TRUE(password::encode(first, "SAME"));
    ASSERT_TRUE(password::encode(second, "SAME"));
    EXPECT_NE(0, std::memcmp(first.passwordSalt, second.passwordSalt, sizeof first.passwordSalt));
    EXPECT_NE(0, std::memcmp(first.passwordHash, second.passwordHash, sizeof first.passwordHash));
}

TEST(Password, UnknownFormNeverMatches) {
    TUser user{};
    ASSERT_TRUE(password::encode(user, "SECRET"));
    // Salt and digest still fit SECRET, so the form byte alone must cause the refusal.
    user.passwordForm = 2;
    EXPECT_FALSE(password::matches(user, "SECRET"));
    user.passwordForm = 0xFF;
    EXPECT_FALSE(password::matches(user, "SECRET"));
}

}  // namespace
