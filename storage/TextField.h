#pragma once

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

// Text fields of records are char[n]. A reader takes at most n bytes, since a text that fills its
// field may carry no terminator; a writer never touches the neighbouring field.

// The text of a field: up to its first zero byte, at most N bytes.
template <std::size_t N>
std::string_view fieldText(const char (&field)[N]) {
    return {field, strnlen(field, N)};
}

// Stores text zero-terminated within the field, cut to N - 1 characters, the rest zero-filled.
template <std::size_t N>
void setFieldText(char (&field)[N], std::string_view text) {
    static_assert(N > 0);
    const std::size_t length = std::min(text.size(), N - 1);
    std::memcpy(field, text.data(), length);
    std::memset(field + length, 0, N - length);
}

// Stores text in a field that may be filled to its last byte without a terminator.
template <std::size_t N>
void setFieldFull(char (&field)[N], std::string_view text) {
    const std::size_t length = std::min(text.size(), N);
    std::memcpy(field, text.data(), length);
    std::memset(field + length, 0, N - length);
}

// The text without the blanks around it.
inline std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// Key shapes shared by every index.

// A number zero-padded to width digits, as "%8.8ld" gives it (a minus sign goes in front).
// Written by hand: formatting keys is a good part of what a save spends outside the kernel.
inline std::string numberKey(int32_t number, int width = 8) {
    char digits[10];
    int count = 0;
    uint32_t rest = number < 0 ? 0u - static_cast<uint32_t>(number) : static_cast<uint32_t>(number);
    for (; rest != 0; rest /= 10) digits[count++] = static_cast<char>('0' + rest % 10);
    const int zeros = width > count ? width - count : 0;
    std::string key;
    key.reserve(static_cast<std::size_t>(zeros + count + 1));
    if (number < 0) key += '-';
    key.append(static_cast<std::size_t>(zeros), '0');
    while (count > 0) key += digits[--count];
    return key;
}

// The number a number key holds; 0 when it holds none (or one out of range).
inline int32_t keyNumber(std::string_view key) {
    const std::string text(key);
    const long number = std::strtol(text.c_str(), nullptr, 10);
    return number > 0 && number < INT32_MAX ? int32_t(number) : 0;
}

// A YYYYMMDD date field as its key: the eight characters as stored.
template <std::size_t N>
std::string dateKey(const char (&date)[N]) {
    return std::string(fieldText(date).substr(0, 8));
}

// A name upper-cased and padded with blanks (or cut) to exactly width characters.
inline std::string nameKey(std::string_view name, std::size_t width) {
    std::string key(name.substr(0, std::min(name.size(), width)));
    for (char& c : key) c = char(std::toupper(static_cast<unsigned char>(c)));
    key.resize(width, ' ');
    return key;
}
