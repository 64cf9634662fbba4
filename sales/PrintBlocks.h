#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "storage/TCustomer.h"

class zAbstractPrinterDisplay;

// Pieces the sales printouts share: names, addresses, dates and the company block.
namespace printblocks {

// "%s, %s" of the last and first name; the last name alone when the first is empty.
std::string customerName(const TCustomer& c);
// "%s, %s  %s"; an empty city leaves no comma and no blanks in front.
std::string cityLine(std::string_view city, std::string_view state, std::string_view zip);
// A stored YYYYMMDD date as MM/DD/YYYY.
std::string dateText(const char (&date)[9]);
// The configuration's company name, streets, city line and phone (with its fax when that
// begins with a digit), centred one a row from row 2, when its company-header switch is 1.
// The last row printed, 0 when none.
int16_t printCompanyBlock(zAbstractPrinterDisplay& display);

}  // namespace printblocks
