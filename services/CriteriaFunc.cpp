/*
 * Holds the selection bounds of a report in fixed-size texts and tests record values against them.
 * The ask methods run a date dialog, turn the entry into a YYYYMMDD key and store it; with the
 * year first, text order is also date order. Text ranges go through inTextRange, where an empty
 * bound is open. Dates have no such rule, so both date bounds must be filled before inDateRange is
 * used: after clear() the empty dateEnd lies below every real date.
 */
#include "services/CriteriaFunc.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "services/CriteriaDialogs.h"
#include "services/ReportResources.h"
#include "storage/FileServices.h"

namespace {
// MM/DD/YYYY (or MM/YYYY) to YYYYMMDD as the shared date service converts it.
void enteredDateToBound(char (&bound)[11], const std::string& entered) {
    // Room for the ten characters that "%.10s" lets through and the null; dateToKey then converts
    // the text in place.
    char key[11] = {};
    std::snprintf(key, sizeof key, "%.10s", entered.c_str());
    FileServices::dateToKey(key);
    CriteriaFunc::setBound(bound, key);
}

// Compares value with bound as the bound's kind asks: whole texts, or the first characters
// of a prefix bound.
int compareWithBound(const char* value, const char* bound) {
    // With bound "AB?" the value "ABC" is compared on two characters and counts as equal. A bound
    // of "?" alone compares none, so it is as open as an empty one.
    std::size_t length = std::strlen(bound);
    if (length == 0) return 0;
    if (bound[length - 1] == '?') return std::strncmp(value, bound, length - 1);
    return std::strcmp(value, bound);
}
}  // namespace

// Both ends belong to the range. With end "C?" the value "CZ" is inside, but with end "C" it is
// above and gives 0. A null value is tested as an empty text.
int16_t inTextRange(const char* value, const char* begin, const char* end) {
    if (!value) value = "";
    if (compareWithBound(value, begin) < 0) return 0;
    if (compareWithBound(value, end) > 0) return 0;
    return 1;
}

// The bound arrays have no initialisers in the class, so clear() must run before any test reads
// them.
CriteriaFunc::CriteriaFunc(Window* newOwner) : owner(newOwner) {
    clear();
}

void CriteriaFunc::clear() {
    // In the loops below, bound is a plain pointer and has lost its array size, so each group is
    // cleared with the size of one member. These checks stop the build if the sizes in a group
    // drift apart. The owner and sortOrder are left as they are.
    static_assert(sizeof dateBegin == sizeof categoryBegin && sizeof dateBegin == sizeof zipBegin &&
                  sizeof dateBegin == sizeof subCategoryBegin);
    static_assert(sizeof codeBegin == sizeof salespersonBegin &&
                  sizeof codeBegin == sizeof vendorBegin);
    for (auto* bound : {customerBegin, customerEnd}) std::memset(bound, 0, sizeof customerBegin);
    for (auto* bound : {dateBegin, dateEnd, categoryBegin, categoryEnd, subCategoryBegin,
                        subCategoryEnd, zipBegin, zipEnd})
        std::memset(bound, 0, sizeof dateBegin);
    for (auto* bound :
         {codeBegin, codeEnd, salespersonBegin, salespersonEnd, vendorBegin, vendorEnd})
        std::memset(bound, 0, sizeof codeBegin);
}

int16_t CriteriaFunc::inCustomerRange(const char* value) const {
    return inTextRange(value, customerBegin, customerEnd);
}
int16_t CriteriaFunc::inStockCodeRange(const char* value) const {
    return inTextRange(value, codeBegin, codeEnd);
}
int16_t CriteriaFunc::inCategoryRange(const char* value) const {
    return inTextRange(value, categoryBegin, categoryEnd);
}
int16_t CriteriaFunc::inSubCategoryRange(const char* value) const {
    return inTextRange(value, subCategoryBegin, subCategoryEnd);
}
int16_t CriteriaFunc::inSalespersonRange(const char* value) const {
    return inTextRange(value, salespersonBegin, salespersonEnd);
}
int16_t CriteriaFunc::inZipRange(const char* value) const {
    return inTextRange(value, zipBegin, zipEnd);
}
int16_t CriteriaFunc::inVendorRange(const char* value) const {
    return inTextRange(value, vendorBegin, vendorEnd);
}

// Both days are included: "20240131" passes with an end of "20240131". A null or empty value fails
// once dateBegin is filled.
int16_t CriteriaFunc::inDateRange(const char* value) const {
    if (!value) value = "";
    if (std::strcmp(value, dateBegin) < 0 || std::strcmp(value, dateEnd) > 0) return 0;
    return 1;
}

int16_t CriteriaFunc::askDate() {
    return askDateWithDefault(0);
}

int16_t CriteriaFunc::askDateWithDefault(int16_t yearEarlier) {
    // The constructor returns after the user has answered, so result() can be read at once.
    DateDlg dialog(owner, DLG_DATE, yearEarlier);
    if (dialog.result() != IdOk) return -1;
    // The same day goes into both bounds, which makes a range of one day.
    enteredDateToBound(dateBegin, dialog.date);
    enteredDateToBound(dateEnd, dialog.date);
    return 1;
}

int16_t CriteriaFunc::askMonth() {
    MonthDlg dialog(owner, DLG_MONTH);
    if (dialog.result() != IdOk) return -1;
    // MM/YYYY gives YYYYMM01 to YYYYMM31.
    enteredDateToBound(dateBegin, dialog.month);
    char key[11];
    // Needs dateBegin converted first, as it borrows its year and month: "20240201" gives
    // "20240231". That need not be a real day; it only has to sort at or after every day of the
    // month.
    std::snprintf(key, sizeof key, "%.6s31", dateBegin);
    setBound(dateEnd, key);
    return 1;
}

int16_t CriteriaFunc::askDateRange(int16_t mode) {
    // The mode only picks the dates the form starts with; what the user leaves in the edits is
    // what gets stored.
    DateRangeDlg dialog(owner, DLG_DATE_RANGE, mode);
    if (dialog.result() != IdOk) return -1;
    enteredDateToBound(dateBegin, dialog.dateBegin);
    enteredDateToBound(dateEnd, dialog.dateEnd);
    return 1;
}
