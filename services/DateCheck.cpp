/*
 * Tells whether three numbers, or an entry in MM/DD/YYYY form, name a day of the calendar. An
 * entry passes through shape, digits and calendar in that order, since each step relies on the one
 * before.
 */
#include "services/DateCheck.h"

#include <cctype>

namespace {

// 2024 and 2000 are leap years, 1900 is not.
bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must already be 1 to 12, because it indexes the table.
int daysInMonth(int year, int month) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// The number of the digits at text[at, at + count); -1 when one is not a digit.
int digitsAt(std::string_view text, std::size_t at, std::size_t count) {
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        // The cast matters: isdigit is undefined for negative char values.
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

bool isRealDate(int year, int month, int day) {
    if (month < 1 || month > 12 || day < 1) return false;
    return day <= daysInMonth(year, month);
}

bool isRealDateEntry(std::string_view entered) {
    // The size test comes first and keeps the fixed positions inside the text.
    if (entered.size() != 10 || entered[2] != '/' || entered[5] != '/') return false;
    const int month = digitsAt(entered, 0, 2);
    const int day = digitsAt(entered, 3, 2);
    const int year = digitsAt(entered, 6, 4);
    // The year needs its own test for -1, as isRealDate sets no lower limit for it.
    return month >= 0 && day >= 0 && year >= 0 && isRealDate(year, month, day);
}
