#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "storage/TCustomer.h"

// The keys of the customer indexes and the decisions of the customer lookup, apart from the
// files so that they can be checked on their own.
//
//   CUSTNAME.IDX  equal keys   last name upper-cased, blank-padded to 30 (a 31-character name
//                              is not cut), then the first name upper-cased
//   CUSTNUM.IDX   unique       the number, "%8.8ld"
//   CUSTPHON.IDX  equal keys   the 8 characters after the first "-" of the phone, only when 9
//                              characters run from that "-" to the end ("555-123-4567" ->
//                              "123-4567")
namespace custkeys {

inline constexpr int kNameWidth = 30;

// Case is ignored by folding to upper case, the order of the name keys, so that a walk
// compares names in the order the index holds them.
std::string upper(std::string_view text);

std::string nameKey(std::string_view lastName, std::string_view firstName);
std::string nameKey(const TCustomer& customer);
std::string numberKey(int32_t number);
std::optional<std::string> phoneKey(std::string_view phone);
std::optional<std::string> phoneKey(const TCustomer& customer);

// What the text typed at the customer prompt asks for.
struct LookupRequest {
    enum class Kind { Number, Phone, Name };
    Kind kind = Kind::Name;
    int32_t number = 0;   // Number: the leading digits after "#" (none: 0)
    std::string text;     // Phone: as typed after "!"; Name: without a trailing "?"
    bool prefix = false;  // Name: a trailing "?" lists every name that begins with the text
};
LookupRequest parseLookup(std::string_view typed);

// How a stored last name stands to the name searched for, case ignored: < 0 before it (skip),
// 0 a match, > 0 after it (the walk ends). A prefix search compares the search text's length.
int compareName(std::string_view lastName, std::string_view searched, bool prefix);

// One line of the pick list: "%-35.35s  %-26.26s    |%ld" of the name column, the street and
// the number.
std::string pickLine(std::string_view name, std::string_view street, int32_t number);
// The street a pick-list line shows: the first shipping line, else the first mailing line.
std::string_view pickStreet(const TCustomer& customer);
// The name column of a phone match: the last name padded to 30 and the first name, as stored.
std::string storedName(const TCustomer& customer);
// The number after the first "|" of a pick-list line; -1 when there is none.
int32_t numberOfLine(std::string_view line);

// Whether an edit changed what the keys are built from (a plain comparison: case counts).
bool keysChanged(const TCustomer& before, const TCustomer& after);

}  // namespace custkeys
