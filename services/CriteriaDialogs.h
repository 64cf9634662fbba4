#pragma once

#include <cstdint>
#include <string>

#include "services/ReportResources.h"
#include "services/kzFormDialog.h"

// The criteria dialogs. Each runs modally in its constructor; the caller tests result() for
// IdOk, reads the fields and lets the dialog go. Texts are bound to edits of up to 255
// characters; dates use the picture 99'/'99'/'9999 (month: 99'/'9999).

class CodeCriteriaDlg : public kzFormDialog {
  public:
    CodeCriteriaDlg(Window* parent, int resourceId);
    std::string codeBegin, codeEnd, categoryBegin, categoryEnd, subCategoryBegin, subCategoryEnd;
    int16_t sort = ID_SORT_STOCK_CODE;
};

class SerialCriteriaDlg : public kzFormDialog {
  public:
    SerialCriteriaDlg(Window* parent, int resourceId);
    std::string codeBegin, codeEnd, categoryBegin, categoryEnd, subCategoryBegin, subCategoryEnd;
};

class POCriteriaDlg : public kzFormDialog {
  public:
    POCriteriaDlg(Window* parent, int resourceId);
    std::string codeBegin, codeEnd, categoryBegin, categoryEnd, subCategoryBegin, subCategoryEnd;
    std::string dateBegin, dateEnd, vendorBegin, vendorEnd;
    int16_t sort = ID_SORT_STOCK_CODE;
};

class CustCriteriaDlg : public kzFormDialog {
  public:
    CustCriteriaDlg(Window* parent, int resourceId);
    std::string zipBegin, zipEnd, customerBegin, customerEnd;
    int16_t sort = ID_SORT_CUSTOMER_NAME;
};

class SalesCriteriaDlg : public kzFormDialog {
  public:
    // The flag is not used; initialSort is ID_SORT_STOCK_CODE for the custom sales report and
    // ID_SORT_PO_NUMBER (quantity sold) for the sales analysis.
    SalesCriteriaDlg(Window* parent, int resourceId, int16_t flag, int16_t initialSort);
    std::string codeBegin, codeEnd, categoryBegin, categoryEnd, subCategoryBegin, subCategoryEnd;
    std::string dateBegin, dateEnd, salespersonBegin, salespersonEnd, customerBegin, customerEnd;
    int16_t sort = ID_SORT_STOCK_CODE;
};

class CustSalesExtractDlg : public kzFormDialog {
  public:
    CustSalesExtractDlg(Window* parent, int resourceId);
    std::string codeBegin, codeEnd, categoryBegin, categoryEnd, subCategoryBegin, subCategoryEnd;
    std::string dateBegin, dateEnd, salespersonBegin, salespersonEnd, customerBegin, customerEnd;
    int16_t sort = ID_SORT_CUSTOMER_NAME;
};

class DateRangeDlg : public kzFormDialog {
  public:
    // mode 1 begins on the first of the current month, 2 on January 1 of the current year.
    DateRangeDlg(Window* parent, int resourceId, int16_t mode);
    std::string dateBegin, dateEnd;
};

class MonthDlg : public kzFormDialog {
  public:
    MonthDlg(Window* parent, int resourceId);
    std::string month;
};

class DateDlg : public kzFormDialog {
  public:
    DateDlg(Window* parent, int resourceId, int16_t yearEarlier);
    std::string date;
};

// Today as MM/DD/YYYY through the clock seam.
std::string todayEntry();
