#pragma once

#include "platform/PlatformResources.h"
#include "platform/ResourceUses.h"

// Named ids of report output and report criteria. The code, the resource scripts (which read
// only the #define lines) and the resource checks all use these names.

// The output choice: Printer (initially), Screen or File.
#define DLG_SET_OUTPUT 1026
#define ID_OUTPUT_PRINTER 101
#define ID_OUTPUT_SCREEN 102
#define ID_OUTPUT_FILE 103
#define HELP_SET_OUTPUT 5054

// Criteria dialogs.
#define DLG_CODE_CRITERIA 1046
#define DLG_SERIAL_CRITERIA 1066
#define DLG_PO_CRITERIA 1054
#define DLG_CUST_CRITERIA 1058
#define DLG_SALES_CRITERIA 1050
#define DLG_SALES_ANALYSIS_CRITERIA 1115
#define DLG_CUST_SALES_EXTRACT 1122
#define DLG_DATE_RANGE 1045
#define DLG_MONTH 1047
#define DLG_DATE 1048

// Their controls: each range is a pair of edits, the beginning and the end.
#define ID_CUSTOMER_BEGIN 101
#define ID_CUSTOMER_END 102
#define ID_DATE_BEGIN 103
#define ID_DATE_END 104
#define ID_CODE_BEGIN 105
#define ID_CODE_END 106
#define ID_CATEGORY_BEGIN 107
#define ID_CATEGORY_END 108
#define ID_SUBCATEGORY_BEGIN 109
#define ID_SUBCATEGORY_END 110
#define ID_SALESPERSON_BEGIN 111
#define ID_SALESPERSON_END 112
#define ID_ZIP_BEGIN 113
#define ID_ZIP_END 114
#define ID_VENDOR_BEGIN 115
#define ID_VENDOR_END 116
#define ID_MONTH 101
#define ID_DATE 101

// The sort buttons; the id of the one chosen is the report's sort order.
#define ID_SORT_STOCK_CODE 150
#define ID_SORT_CATEGORY 151
#define ID_SORT_MANUFACTURER 152
#define ID_SORT_CUSTOMER_NAME 153
#define ID_SORT_PO_NUMBER 154  // "Quantity Sold" in the sales analysis
#define ID_SORT_ZIP_CODE 155
#define ID_SORT_PROFIT_PERCENTAGE 157

// Help topics of the criteria dialogs.
#define HELP_CODE_CRITERIA 5112
#define HELP_SERIAL_CRITERIA 5115
#define HELP_PO_CRITERIA 5114
#define HELP_CUST_CRITERIA 5116
#define HELP_SALES_CRITERIA 5117
#define HELP_CUST_SALES_EXTRACT 5118
#define HELP_DATE_RANGE 5020
#define HELP_MONTH 5113
#define HELP_DATE 5099

// The templates, controls and help topics of report output, printing, file dialogs and report
// criteria.
inline constexpr ResourceUse kReportResourceUses[] = {
    {ResourceKind::Dialog, DLG_SET_OUTPUT, "SetOutputDlg"},
    {ResourceKind::Control, ID_OUTPUT_PRINTER, "SetOutputDlg", DLG_SET_OUTPUT},
    {ResourceKind::Control, ID_OUTPUT_SCREEN, "SetOutputDlg", DLG_SET_OUTPUT},
    {ResourceKind::Control, ID_OUTPUT_FILE, "SetOutputDlg", DLG_SET_OUTPUT},
    {ResourceKind::HelpTopic, HELP_SET_OUTPUT, "SetOutputDlg"},
    {ResourceKind::Dialog, DLG_PRINT, "runPrintDialog"},
    {ResourceKind::Control, ID_PRINT_DESTINATIONS, "runPrintDialog", DLG_PRINT},
    {ResourceKind::Dialog, DLG_OPEN_FILE, "openFileDialog"},
    {ResourceKind::Dialog, DLG_SAVE_FILE, "saveFileDialog"},
    {ResourceKind::Control, ID_FILE_NAME, "saveFileDialog", DLG_SAVE_FILE},
    {ResourceKind::Control, ID_FILE_DIRECTORY, "saveFileDialog", DLG_SAVE_FILE},
    {ResourceKind::Control, ID_FILE_LIST, "saveFileDialog", DLG_SAVE_FILE},
    {ResourceKind::Control, ID_FILE_DIRECTORIES, "saveFileDialog", DLG_SAVE_FILE},
    {ResourceKind::Control, ID_FILE_TYPE, "saveFileDialog", DLG_SAVE_FILE},
    {ResourceKind::Control, ID_FILE_NAME, "openFileDialog", DLG_OPEN_FILE},
    {ResourceKind::Control, ID_FILE_DIRECTORY, "openFileDialog", DLG_OPEN_FILE},
    {ResourceKind::Control, ID_FILE_LIST, "openFileDialog", DLG_OPEN_FILE},
    {ResourceKind::Control, ID_FILE_DIRECTORIES, "openFileDialog", DLG_OPEN_FILE},
    {ResourceKind::Control, ID_FILE_TYPE, "openFileDialog", DLG_OPEN_FILE},
    {ResourceKind::Dialog, DLG_CODE_CRITERIA, "CodeCriteriaDlg"},
    {ResourceKind::HelpTopic, HELP_CODE_CRITERIA, "CodeCriteriaDlg"},
    {ResourceKind::Dialog, DLG_SERIAL_CRITERIA, "SerialCriteriaDlg"},
    {ResourceKind::HelpTopic, HELP_SERIAL_CRITERIA, "SerialCriteriaDlg"},
    {ResourceKind::Dialog, DLG_PO_CRITERIA, "POCriteriaDlg"},
    {ResourceKind::HelpTopic, HELP_PO_CRITERIA, "POCriteriaDlg"},
    {ResourceKind::Dialog, DLG_CUST_CRITERIA, "CustCriteriaDlg"},
    {ResourceKind::HelpTopic, HELP_CUST_CRITERIA, "CustCriteriaDlg"},
    {ResourceKind::Dialog, DLG_SALES_CRITERIA, "SalesCriteriaDlg"},
    {ResourceKind::Dialog, DLG_SALES_ANALYSIS_CRITERIA, "SalesCriteriaDlg"},
    {ResourceKind::HelpTopic, HELP_SALES_CRITERIA, "SalesCriteriaDlg"},
    {ResourceKind::Dialog, DLG_CUST_SALES_EXTRACT, "CustSalesExtractDlg"},
    {ResourceKind::HelpTopic, HELP_CUST_SALES_EXTRACT, "CustSalesExtractDlg"},
    {ResourceKind::Dialog, DLG_DATE_RANGE, "DateRangeDlg"},
    {ResourceKind::HelpTopic, HELP_DATE_RANGE, "DateRangeDlg"},
    {ResourceKind::Dialog, DLG_MONTH, "MonthDlg"},
    {ResourceKind::HelpTopic, HELP_MONTH, "MonthDlg"},
    {ResourceKind::Dialog, DLG_DATE, "DateDlg"},
    {ResourceKind::HelpTopic, HELP_DATE, "DateDlg"},
};
