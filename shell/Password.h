#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "storage/TUser.h"

// The stored password of a user record. Passwords are compared ignoring (ASCII) case: both forms
// work on the upper-cased text.
namespace password {

inline constexpr int kIterations = 100000;
inline constexpr uint8_t kLegacyForm = 0;
inline constexpr uint8_t kSaltedForm = 1;

// PBKDF2 with HMAC-SHA-256 (RFC 8018) into out; false when the library refused.
bool pbkdf2Sha256(std::string_view text, std::span<const uint8_t> salt, int iterations,
                  std::span<uint8_t> out);

// The text a legacy value stands for: its base-36 digits ("0"-"9", "A"-"Z", most significant
// first, no leading zeros) read backwards.
std::string legacyText(uint32_t value);

// Where salts come from: the crypto library's secure source unless a test installs another
// (nullptr puts it back).
using RandomSource = bool (*)(std::span<uint8_t> out);
void setRandomSource(RandomSource source);

// Stores text in the salted form (fresh random salt, digest, form 1, legacy value 0). False,
// with the record untouched, when no secure random bytes or digest could be had.
bool encode(TUser& user, std::string_view text);

// True when text is the record's password; an unknown form never matches.
bool matches(const TUser& user, std::string_view text);

}  // namespace password

// Overwrites text with zeros and empties it (passwords are not kept longer than needed).
void wipe(std::string& text);
