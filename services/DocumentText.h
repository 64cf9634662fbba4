#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "storage/FileServices.h"

class RuntimeFormat;
class zAbstractPrinterDisplay;
struct TCustomer;

// The pieces of text the document printers build their rows from.
namespace doctext {

// printf into a row of at most 255 characters.
template <class... Args>
std::string format(const char* pattern, Args... args) {
    char text[256];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    std::snprintf(text, sizeof text, pattern, args...);
#pragma GCC diagnostic pop
    return text;
}

inline std::string text(std::string_view field) {
    return std::string(field);
}

inline float round2(float value) {
    FileServices::roundMoney(value);
    return value;
}

// A built-in row as a layout content line.
inline std::string quoted(const std::string& line) {
    return "\"" + line + "\"";
}

// "%s, %s  %s"; an empty city leaves no comma and no blanks in front.
inline std::string cityLine(std::string_view city, std::string_view state, std::string_view zip) {
    std::string line =
        format("%s, %s  %s", text(city).c_str(), text(state).c_str(), text(zip).c_str());
    if (!line.empty() && line.front() == ',') {
        const std::size_t first = line.find_first_not_of(' ', 1);
        line = first == std::string::npos ? std::string() : line.substr(first);
    }
    return line;
}

// "Last, First", or the last name alone when there is no first name.
inline std::string nameLine(std::string_view last, std::string_view first) {
    if (first.empty()) return text(last);
    return text(last) + ", " + text(first);
}

// The customer's names, number, phone and mailing address: layout variables 10 to 12, 19 and
// 23 to 27.
void setCustomerVariables(RuntimeFormat& layout, const TCustomer& customer);

// The configuration's company name and address centred on rows 2 to 6, when it asks for them.
void printCompanyBlock(zAbstractPrinterDisplay& display);

}  // namespace doctext
