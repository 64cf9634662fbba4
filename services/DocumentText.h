#pragma once

#include <string>
#include <string_view>

#include "services/ReportText.h"
#include "storage/FileServices.h"

class RuntimeFormat;
struct TCustomer;

// The pieces of text the document printers build their rows from.
namespace doctext {

// printf into a row of at most 255 characters.
template <class... Args>
std::string format(const char* pattern, Args... args) {
    return reportText(pattern, args...);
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

// The customer's names, number, phone and mailing address: layout variables 10 to 12, 19 and
// 23 to 27.
void setCustomerVariables(RuntimeFormat& layout, const TCustomer& customer);

}  // namespace doctext
