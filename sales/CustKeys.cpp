/*
 * Turns customer records and numbers into index keys and pick-list lines, and typed or listed text
 * back into something to search for. The lookup depends on pairs that match: nameKey and
 * compareName fold case alike, and pickLine writes the number where numberOfLine finds it. Nothing
 * here touches a file.
 */
#include "sales/CustKeys.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "storage/TextField.h"

namespace custkeys {

std::string upper(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) c = char(std::toupper(static_cast<unsigned char>(c)));
    return folded;
}

std::string nameKey(std::string_view lastName, std::string_view firstName) {
    // Blank padding keeps a short name ahead of a longer one that begins with it, whatever the
    // first names: SMITH with ZOE comes before SMITHSON with ANN.
    std::string key = upper(lastName);
    if (key.size() < std::size_t(kNameWidth)) key.resize(kNameWidth, ' ');
    return key + upper(firstName);
}

std::string nameKey(const TCustomer& customer) {
    return nameKey(fieldText(customer.lastName), fieldText(customer.firstName));
}

std::string numberKey(int32_t number) {
    return ::numberKey(number);
}

std::optional<std::string> phoneKey(std::string_view phone) {
    // Counted from the first dash: 555-123-4567 has 9 characters from there and gives 123-4567,
    // while 123-4567 alone has 5 and gives no key.
    const std::size_t dash = phone.find('-');
    if (dash == std::string_view::npos || phone.size() - dash != 9) return std::nullopt;
    return std::string(phone.substr(dash + 1));
}

std::optional<std::string> phoneKey(const TCustomer& customer) {
    return phoneKey(fieldText(customer.phone));
}

LookupRequest parseLookup(std::string_view typed) {
    LookupRequest request;
    if (!typed.empty() && typed.front() == '#') {
        request.kind = LookupRequest::Kind::Number;
        int64_t number = 0;
        // Digits are read up to the first other character, so #12a means 12 and # alone means 0.
        for (std::size_t i = 1;
             i < typed.size() && std::isdigit(static_cast<unsigned char>(typed[i])); ++i) {
            number = number * 10 + (typed[i] - '0');
            // A number beyond any customer's: no key will match it.
            if (number > INT32_MAX) return request.number = 0, request;
        }
        request.number = int32_t(number);
    } else if (!typed.empty() && typed.front() == '!') {
        request.kind = LookupRequest::Kind::Phone;
        request.text = std::string(typed.substr(1));
    } else {
        request.kind = LookupRequest::Kind::Name;
        request.prefix = !typed.empty() && typed.back() == '?';
        request.text = std::string(request.prefix ? typed.substr(0, typed.size() - 1) : typed);
    }
    return request;
}

int compareName(std::string_view lastName, std::string_view searched, bool prefix) {
    const std::string name = upper(lastName);
    const std::string text = upper(searched);
    // Only as many leading characters count as were typed; a lone ? leaves no text and matches
    // every name.
    if (prefix) return name.compare(0, text.size(), text);
    return name.compare(text);
}

std::string pickLine(std::string_view name, std::string_view street, int32_t number) {
    char line[128];
    // Name and street are cut to fixed widths, so the line takes at most 79 characters and the
    // number at its end stays whole.
    std::snprintf(line, sizeof line, "%-35.35s  %-26.26s    |%" PRId32, std::string(name).c_str(),
                  std::string(street).c_str(), number);
    return line;
}

std::string_view pickStreet(const TCustomer& customer) {
    const std::string_view ship = fieldText(customer.shipStreet1);
    return ship.empty() ? fieldText(customer.mailStreet1) : ship;
}

std::string storedName(const TCustomer& customer) {
    std::string name(fieldText(customer.lastName));
    if (name.size() < std::size_t(kNameWidth)) name.resize(kNameWidth, ' ');
    return name + std::string(fieldText(customer.firstName));
}

int32_t numberOfLine(std::string_view line) {
    const std::size_t bar = line.find('|');
    if (bar == std::string_view::npos) return -1;
    return int32_t(std::strtol(std::string(line.substr(bar + 1)).c_str(), nullptr, 10));
}

// Must compare every field the keys are built from, except the number, which the form does not
// change.
bool keysChanged(const TCustomer& before, const TCustomer& after) {
    return fieldText(before.lastName) != fieldText(after.lastName) ||
           fieldText(before.firstName) != fieldText(after.firstName) ||
           fieldText(before.phone) != fieldText(after.phone);
}

}  // namespace custkeys
