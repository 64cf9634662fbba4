#include "services/CriteriaDialogs.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "storage/FileServices.h"

namespace {
constexpr const char* kDatePicture = "99'/'99'/'9999";
constexpr const char* kMonthPicture = "99'/'9999";
constexpr std::size_t kTextLength = 255;

std::string firstOfYear() {
    return "01/01/" + todayEntry().substr(6, 4);
}

void bindRange(kzFormDialog& dialog, int id, std::string& field) {
    dialog.bindText(id, field, {}, {.maxLength = kTextLength});
}

void bindDate(kzFormDialog& dialog, int id, std::string& field) {
    dialog.bindText(id, field, kDatePicture);
}

// Binds the sort buttons of the list that the template has.
void bindSort(kzFormDialog& dialog, std::initializer_list<int> ids, int16_t& sort) {
    std::vector<int> present;
    for (int id : ids)
        if (dialog.find(id)) present.push_back(id);
    dialog.bindRadio(present, sort);
}

template <typename Dialog>
void bindStockRanges(Dialog& d) {
    bindRange(d, 105, d.codeBegin);
    bindRange(d, 106, d.codeEnd);
    bindRange(d, 107, d.categoryBegin);
    bindRange(d, 108, d.categoryEnd);
    bindRange(d, 109, d.subCategoryBegin);
    bindRange(d, 110, d.subCategoryEnd);
}

template <typename Dialog>
void bindSalesRanges(Dialog& d) {
    bindStockRanges(d);
    bindDate(d, 103, d.dateBegin);
    bindDate(d, 104, d.dateEnd);
    bindRange(d, 111, d.salespersonBegin);
    bindRange(d, 112, d.salespersonEnd);
    bindRange(d, 101, d.customerBegin);
    bindRange(d, 102, d.customerEnd);
}
}  // namespace

std::string todayEntry() {
    char text[11];
    FileServices::todayText(text);
    return text;
}

CodeCriteriaDlg::CodeCriteriaDlg(Window* parent, int resourceId)
    : kzFormDialog(parent, resourceId, 5112) {
    bindStockRanges(*this);
    bindSort(*this, {150, 151, 152}, sort);
    exec();
}

SerialCriteriaDlg::SerialCriteriaDlg(Window* parent, int resourceId)
    : kzFormDialog(parent, resourceId, 5115) {
    bindStockRanges(*this);
    exec();
}

POCriteriaDlg::POCriteriaDlg(Window* parent, int resourceId)
    : kzFormDialog(parent, resourceId, 5114), dateBegin(firstOfYear()), dateEnd(todayEntry()) {
    bindStockRanges(*this);
    bindDate(*this, 103, dateBegin);
    bindDate(*this, 104, dateEnd);
    bindRange(*this, 115, vendorBegin);
    bindRange(*this, 116, vendorEnd);
    bindSort(*this, {150, 151, 152, 153, 154}, sort);
    exec();
}

CustCriteriaDlg::CustCriteriaDlg(Window* parent, int resourceId)
    : kzFormDialog(parent, resourceId, 5116) {
    bindRange(*this, 113, zipBegin);
    bindRange(*this, 114, zipEnd);
    bindRange(*this, 101, customerBegin);
    bindRange(*this, 102, customerEnd);
    bindSort(*this, {153, 154, 155}, sort);
    exec();
}

SalesCriteriaDlg::SalesCriteriaDlg(Window* parent, int resourceId, int16_t, int16_t initialSort)
    : kzFormDialog(parent, resourceId, 5117),
      dateBegin(firstOfYear()),
      dateEnd(todayEntry()),
      sort(initialSort) {
    bindSalesRanges(*this);
    // Each template has one of the two sets of sort buttons.
    bindSort(*this, {150, 151, 152, 154, 155, 156, 157}, sort);
    exec();
}

CustSalesExtractDlg::CustSalesExtractDlg(Window* parent, int resourceId)
    : kzFormDialog(parent, resourceId, 5118), dateBegin(firstOfYear()), dateEnd(todayEntry()) {
    bindSalesRanges(*this);
    bindSort(*this, {153, 154, 155}, sort);
    exec();
}

DateRangeDlg::DateRangeDlg(Window* parent, int resourceId, int16_t mode)
    : kzFormDialog(parent, resourceId, 5020), dateBegin(todayEntry()), dateEnd(todayEntry()) {
    if (mode == 1)
        dateBegin = dateEnd.substr(0, 3) + "01" + dateEnd.substr(5);
    else if (mode == 2)
        dateBegin = firstOfYear();
    bindDate(*this, 103, dateBegin);
    bindDate(*this, 104, dateEnd);
    exec();
}

MonthDlg::MonthDlg(Window* parent, int resourceId) : kzFormDialog(parent, resourceId, 5113) {
    const std::string today = todayEntry();
    month = today.substr(0, 3) + today.substr(6, 4);
    bindText(101, month, kMonthPicture);
    exec();
}

DateDlg::DateDlg(Window* parent, int resourceId, int16_t yearEarlier)
    : kzFormDialog(parent, resourceId, 5099), date(todayEntry()) {
    if (yearEarlier) {
        char year[16];
        std::snprintf(year, sizeof year, "%04d", std::atoi(date.c_str() + 6) - 1);
        date = date.substr(0, 6) + year;
    }
    bindText(101, date, kDatePicture);
    exec();
}
