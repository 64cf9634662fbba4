#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "storage/TextField.h"

// What a field of a record on file can hold. A record type answers for itself with a function
// `bool possibleRecord(const T&)` beside its struct; a record that fails it is damage (random
// bytes, zeros, a write gone astray), never a document, and the verification reports it instead
// of keying it. The bounds are loose: nothing the program writes comes near them.
namespace recordcheck {

// Numbers are keyed as eight digits.
inline constexpr int32_t kHighestNumber = 99999999;
// No amount or quantity of a store's record reaches a billion.
inline constexpr float kAbsurdAmount = 1e9f;

// A document's own number.
inline bool number(int32_t value) {
    return value >= 1 && value <= kHighestNumber;
}

// A number that refers to another record, 0 for none.
inline bool reference(int32_t value) {
    return value >= 0 && value <= kHighestNumber;
}

// Money, quantities, rates: a finite float of a size a store can have, negative or not.
inline bool amount(float value) {
    return std::isfinite(value) && std::fabs(value) < kAbsurdAmount;
}

template <class... Floats>
bool amounts(Floats... values) {
    return (amount(values) && ...);
}

// Text up to its terminator without control bytes (tabs, line ends and the like included).
template <std::size_t N>
bool text(const char (&field)[N]) {
    for (const char c : fieldText(field)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) return false;
    }
    return true;
}

// A code that names something: text, not empty.
template <std::size_t N>
bool code(const char (&field)[N]) {
    return !fieldText(field).empty() && text(field);
}

inline bool leapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// A YYYYMMDD date of the calendar, or an empty field (a date not set).
template <std::size_t N>
bool date(const char (&field)[N]) {
    const std::string_view text = fieldText(field);
    if (text.empty()) return true;
    if (text.size() != 8) return false;
    int digits[8];
    for (std::size_t i = 0; i < 8; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        digits[i] = text[i] - '0';
    }
    const int year = digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3];
    const int month = digits[4] * 10 + digits[5];
    const int day = digits[6] * 10 + digits[7];
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || month < 1 || month > 12 || day < 1) return false;
    return day <= kDays[month - 1] + (month == 2 && leapYear(year) ? 1 : 0);
}

}  // namespace recordcheck
