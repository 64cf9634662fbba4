/*
 * Runs the criteria forms of the reports: a constructor sets the starting values, binds its string
 * members and sort choice to controls of the template, and calls exec() last. By the time the
 * caller holds the object the user has already answered, so values and bindings must be in place
 * before exec(). The range helpers are shared by forms that have the same member names. Starting
 * dates are cut by position out of the ten-character text of todayEntry(), so its MM/DD/YYYY
 * layout must not change.
 */
#include "services/CriteriaDialogs.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "storage/FileServices.h"

namespace {
constexpr const char* kDatePicture = "99'/'99'/'9999";
constexpr const char* kMonthPicture = "99'/'9999";
// Wider than the bounds in CriteriaFunc, so a long entry is cut when setBound copies it, not while
// it is typed.
constexpr std::size_t kTextLength = 255;

// Takes the four year characters from position 6: "03/15/2024" gives "01/01/2024".
std::string firstOfYear() {
    return "01/01/" + todayEntry().substr(6, 4);
}

// The empty braces leave the entry without a picture, so codes, names and a closing '?' can be
// typed freely.
void bindRange(kzFormDialog& dialog, int id, std::string& field) {
    dialog.bindText(id, field, {}, {.maxLength = kTextLength});
}

void bindDate(kzFormDialog& dialog, int id, std::string& field) {
    dialog.bindText(id, field, kDatePicture);
}

// Binds the sort buttons of the list that the template has.
void bindSort(kzFormDialog& dialog, std::initializer_list<int> ids, int16_t& sort) {
    // Binds just the ids that find() reports for this template, so one constructor can serve
    // templates with different buttons. The value in sort is itself one of these ids.
    std::vector<int> present;
    for (int id : ids)
        if (dialog.find(id)) present.push_back(id);
    dialog.bindRadio(present, sort);
}

// A template because the dialogs share member names but no base class that declares them; a dialog
// without one of the six members does not compile.
template <typename Dialog>
void bindStockRanges(Dialog& d) {
    bindRange(d, ID_CODE_BEGIN, d.codeBegin);
    bindRange(d, ID_CODE_END, d.codeEnd);
    bindRange(d, ID_CATEGORY_BEGIN, d.categoryBegin);
    bindRange(d, ID_CATEGORY_END, d.categoryEnd);
    bindRange(d, ID_SUBCATEGORY_BEGIN, d.subCategoryBegin);
    bindRange(d, ID_SUBCATEGORY_END, d.subCategoryEnd);
}

// Adds dates, salesperson and customer to the stock ranges, for the two sales dialogs that declare
// all twelve members.
template <typename Dialog>
void bindSalesRanges(Dialog& d) {
    bindStockRanges(d);
    bindDate(d, ID_DATE_BEGIN, d.dateBegin);
    bindDate(d, ID_DATE_END, d.dateEnd);
    bindRange(d, ID_SALESPERSON_BEGIN, d.salespersonBegin);
    bindRange(d, ID_SALESPERSON_END, d.salespersonEnd);
    bindRange(d, ID_CUSTOMER_BEGIN, d.customerBegin);
    bindRange(d, ID_CUSTOMER_END, d.customerEnd);
}
}  // namespace

std::string todayEntry() {
    // Ten characters of date and the closing null.
    char text[11];
    FileServices::todayText(text);
    return text;
}

// The six range texts start empty, which CriteriaFunc reads as open on both sides, so OK without
// typing selects every stock item.
CodeCriteriaDlg::CodeCriteriaDlg(Window* parent, int resourceId)
    : kzFormDialog(parent, resourceId, HELP_CODE_CRITERIA) {
    bindStockRanges(*this);
    bindSort(*this, {ID_SORT_STOCK_CODE, ID_SORT_CATEGORY, ID_SORT_MANUFACTURER}, sort);
    exec();
}

SerialCriteriaDlg::SerialCriteriaDlg(Window* parent, int resourceId)
    : kzFormDialog(parent, resourceId, HELP_SERIAL_CRITERIA) {
    bindStockRanges(*this);
    exec();
}

// Starts with the span from January 1 to today, set in the initialiser list so that the edits are
// bound to filled texts.
POCriteriaDlg::POCriteriaDlg(Window* parent, int resourceId)
    : kzFormDialog(parent, resourceId, HELP_PO_CRITERIA),
      dateBegin(firstOfYear()),
      dateEnd(todayEntry()) {
    bindStockRanges(*this);
    bindDate(*this, ID_DATE_BEGIN, dateBegin);
    bindDate(*this, ID_DATE_END, dateEnd);
    bindRange(*this, ID_VENDOR_BEGIN, vendorBegin);
    bindRange(*this, ID_VENDOR_END, vendorEnd);
    bindSort(*this,
             {ID_SORT_STOCK_CODE, ID_SORT_CATEGORY, ID_SORT_MANUFACTURER, ID_SORT_CUSTOMER_NAME,
              ID_SORT_PO_NUMBER},
             sort);
    exec();
}

// Has no dates; customers are narrowed by zip code and name range alone.
CustCriteriaDlg::CustCriteriaDlg(Window* parent, int resourceId)
    : kzFormDialog(parent, resourceId, HELP_CUST_CRITERIA) {
    bindRange(*this, ID_ZIP_BEGIN, zipBegin);
    bindRange(*this, ID_ZIP_END, zipEnd);
    bindRange(*this, ID_CUSTOMER_BEGIN, customerBegin);
    bindRange(*this, ID_CUSTOMER_END, customerEnd);
    bindSort(*this, {ID_SORT_CUSTOMER_NAME, ID_SORT_PO_NUMBER, ID_SORT_ZIP_CODE}, sort);
    exec();
}

// initialSort replaces the default that the header gives sort, and it must be there before
// bindSort ties the buttons to it.
SalesCriteriaDlg::SalesCriteriaDlg(Window* parent, int resourceId, int16_t, int16_t initialSort)
    : kzFormDialog(parent, resourceId, HELP_SALES_CRITERIA),
      dateBegin(firstOfYear()),
      dateEnd(todayEntry()),
      sort(initialSort) {
    bindSalesRanges(*this);
    // Each template has one of the two sets of sort buttons.
    bindSort(*this,
             {ID_SORT_STOCK_CODE, ID_SORT_CATEGORY, ID_SORT_MANUFACTURER, ID_SORT_PO_NUMBER,
              ID_SORT_ZIP_CODE, ID_SORT_PROFIT_PERCENTAGE},
             sort);
    exec();
}

CustSalesExtractDlg::CustSalesExtractDlg(Window* parent, int resourceId)
    : kzFormDialog(parent, resourceId, HELP_CUST_SALES_EXTRACT),
      dateBegin(firstOfYear()),
      dateEnd(todayEntry()) {
    bindSalesRanges(*this);
    bindSort(*this, {ID_SORT_CUSTOMER_NAME, ID_SORT_PO_NUMBER, ID_SORT_ZIP_CODE}, sort);
    exec();
}

DateRangeDlg::DateRangeDlg(Window* parent, int resourceId, int16_t mode)
    : kzFormDialog(parent, resourceId, HELP_DATE_RANGE),
      dateBegin(todayEntry()),
      dateEnd(todayEntry()) {
    // Mode 1 swaps the day for "01": "03/15/2024" is joined from "03/", "01" and "/2024". A mode
    // other than 1 or 2 leaves both dates at today.
    if (mode == 1)
        dateBegin = dateEnd.substr(0, 3) + "01" + dateEnd.substr(5);
    else if (mode == 2)
        dateBegin = firstOfYear();
    bindDate(*this, ID_DATE_BEGIN, dateBegin);
    bindDate(*this, ID_DATE_END, dateEnd);
    exec();
}

MonthDlg::MonthDlg(Window* parent, int resourceId) : kzFormDialog(parent, resourceId, HELP_MONTH) {
    const std::string today = todayEntry();
    // Drops the day: "03/15/2024" becomes "03/2024", the shape kMonthPicture asks for.
    month = today.substr(0, 3) + today.substr(6, 4);
    bindText(ID_MONTH, month, kMonthPicture);
    exec();
}

DateDlg::DateDlg(Window* parent, int resourceId, int16_t yearEarlier)
    : kzFormDialog(parent, resourceId, HELP_DATE), date(todayEntry()) {
    // Any non-zero flag goes back one year. The year is read from position 6 and written back with
    // four digits, so "03/15/2024" becomes "03/15/2023".
    if (yearEarlier) {
        char year[16];
        std::snprintf(year, sizeof year, "%04d", std::atoi(date.c_str() + 6) - 1);
        date = date.substr(0, 6) + year;
    }
    bindText(ID_DATE, date, kDatePicture);
    exec();
}
