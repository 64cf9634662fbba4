#pragma once

#include <string_view>

// Date pictures check only the shape of an entry ("99'/'99'/'9999"); every date field also asks
// these whether the entry names a day of the calendar.

// Month 1 to 12, day 1 to the length of that month; February has 29 days in leap years (every
// fourth year, but not a century year unless it divides by 400).
bool isRealDate(int year, int month, int day);

// An entered date "MM/DD/YYYY" (two, two and four digits) that names a real day.
bool isRealDateEntry(std::string_view entered);
