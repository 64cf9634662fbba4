#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "storage/TextField.h"

class Window;

// The selection ranges of a report run and the tests of a record's values against them.
// A bound that is empty or ends in '?' is a prefix bound: only its characters before the '?'
// are compared (an empty bound leaves its side open); any other bound compares whole texts.
// Dates are YYYYMMDD and compare as whole texts.
class CriteriaFunc {
  public:
    explicit CriteriaFunc(Window* owner = nullptr);

    void clear();

    int16_t inCustomerRange(const char* value) const;
    int16_t inStockCodeRange(const char* value) const;
    int16_t inCategoryRange(const char* value) const;
    int16_t inSubCategoryRange(const char* value) const;
    int16_t inSalespersonRange(const char* value) const;
    int16_t inZipRange(const char* value) const;
    int16_t inVendorRange(const char* value) const;
    int16_t inDateRange(const char* value) const;

    // The date questions: 1 on OK with dateBegin and dateEnd filled, -1 on Cancel (nothing
    // changed).
    int16_t askDate();
    int16_t askDateWithDefault(int16_t yearEarlier);
    int16_t askMonth();
    // mode 0 none, 1 month to date, 2 year to date.
    int16_t askDateRange(int16_t mode);

    // Copies a text entered in a dialog into a bound, cut to the bound's size.
    template <std::size_t N>
    static void setBound(char (&bound)[N], std::string_view text) {
        setFieldText(bound, text);
    }

    // Takes the stock code, category and sub-category bounds a criteria dialog collected.
    template <class Dialog>
    void setStockRanges(const Dialog& dialog) {
        setBound(codeBegin, dialog.codeBegin);
        setBound(codeEnd, dialog.codeEnd);
        setBound(categoryBegin, dialog.categoryBegin);
        setBound(categoryEnd, dialog.categoryEnd);
        setBound(subCategoryBegin, dialog.subCategoryBegin);
        setBound(subCategoryEnd, dialog.subCategoryEnd);
    }

    Window* owner = nullptr;
    char customerBegin[31];
    char customerEnd[31];
    char dateBegin[11];
    char dateEnd[11];
    char codeBegin[16];
    char codeEnd[16];
    char categoryBegin[11];
    char categoryEnd[11];
    char subCategoryBegin[11];
    char subCategoryEnd[11];
    char salespersonBegin[16];
    char salespersonEnd[16];
    char zipBegin[11];
    char zipEnd[11];
    char vendorBegin[16];
    char vendorEnd[16];
    int16_t sortOrder = 0;
};

// The range test on one pair of bounds.
int16_t inTextRange(const char* value, const char* begin, const char* end);
