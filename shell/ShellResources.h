/*
 * Fixes the numbers by which the shell's code and its resource scripts name the same menu,
 * commands, dialogs, controls and help topics, and lists in kShellResourceUses which class relies
 * on which resource. Since the scripts see only the #define lines, an id turned into an enum or
 * constant would be lost to them. Commands, templates and help topics are each unique within their
 * kind, but control ids repeat from dialog to dialog. Each dialog template here has a help topic,
 * and both have a row in the table.
 */
#pragma once

#include "platform/ResourceUses.h"
#include "services/ServicesResources.h"

// Named ids of the shell: the main menu and its commands, start-up, configuration and users.
// The code, the resource scripts (which read only the #define lines) and the resource checks
// all use these names.

// Menu 75 and accelerator table 75 of the main window.
#define MENU_MAIN 75
// The menu and the accelerator table can share 75 because they are different kinds of resource;
// the table at the end lists each under its own kind.
#define ACCEL_MAIN 75

// Commands of menu 75 the shell runs; each command's status-line hint is the string of its id.
#define CM_SALES_EXIT 50
// findMenuCommand takes ids as int16_t and treats 0 as no command, so a command id must be nonzero
// and fit in 16 signed bits. Renumbering a command also means renumbering its hint string.
#define CM_USER_NEW_USER 183
#define CM_USER_RESET_PASSWORD 186
#define CM_USER_EDIT_USER 184
#define CM_USER_CHANGE_YOUR_PASSWORD 187
#define CM_USER_DELETE_USER 185
#define CM_USER_LOGOFF 234
#define CM_OPTIONS_BATCH_PROCESSING 194
#define CM_OPTIONS_BACKUP_RESTORE 232
// The values 103 to 105 are control ids as well, for example ID_COMPANY_ADDRESS2 is 103, so a bare
// number means nothing until its kind is known.
#define CM_OPTIONS_CUSTOMIZATION_COMPANY_INFORMATION 103
#define CM_OPTIONS_CUSTOMIZATION_DISCLAIMER_LINES 104
#define CM_OPTIONS_CUSTOMIZATION_DEFAULT_VALUES 105
#define CM_OPTIONS_CUSTOMIZATION_SERVICE_ORDER_DEFAULTS 203
#define CM_OPTIONS_CUSTOMIZATION_SECURITY 217
#define CM_OPTIONS_DATA_LOCATION 180
#define CM_OPTIONS_VERIFY_INDEXES_USERS 233
#define CM_OPTIONS_FILE_VIEWER 127
#define CM_OPTIONS_HELP 99
#define CM_RMA_CREATE 188
#define CM_RMA_CREATE_OTHER 189
#define CM_RMA_EDIT 190
#define CM_ABOUT 235

// Dialog templates.
#define DLG_COMPANY_INFO 1002
#define DLG_DISCLAIMER 1004
#define DLG_DEFAULT_VALUES 1006
#define DLG_SO_DEFAULTS 1093
#define DLG_SECURITY 1096
#define DLG_DATA_PATH 1057
#define DLG_ID_ENTRY 1063
#define DLG_SELECT_ID 1062
#define DLG_PASSWORD_ENTRY 1060
#define DLG_LOGIN 1095
// The numbers skip 1102: DLG_EMP_AR is 1101 and the next one, DLG_EMP_SERVICE, is 1103. A template
// therefore cannot be worked out from its position in the list.
#define DLG_EMP 1061
#define DLG_EMP_SALES 1097
#define DLG_EMP_INVENTORY 1098
#define DLG_EMP_PO 1099
#define DLG_EMP_VENDOR 1100
#define DLG_EMP_AR 1101
#define DLG_EMP_SERVICE 1103
#define DLG_EMP_REPORTS 1104
#define DLG_EMP_OPTIONS 1105
#define DLG_EMP_USER 1106

// Controls of the configuration and user dialogs.
#define ID_COMPANY_NAME 101
#define ID_COMPANY_STREET 102
#define ID_COMPANY_ADDRESS2 103
#define ID_COMPANY_CITY 104
#define ID_COMPANY_STATE 105
#define ID_COMPANY_ZIP 106
#define ID_COMPANY_PHONE 107
#define ID_COMPANY_FAX 108
// The two lines are two apart, 102 and 104, so the second is not the first plus one.
#define ID_DISCLAIMER_LINE1 102
#define ID_DISCLAIMER_LINE2 104
// This group takes every number from 107 to 121 except 112, but not in list order: after 108 come
// 119 and 120, then 109. Look for a free number in the whole group, not after its last line.
#define ID_DEFAULT_TAX_RATE 107
#define ID_DEFAULT_GST_RATE 108
#define ID_DEFAULT_SHIP_VIA 119
#define ID_DEFAULT_LATE_CHARGE 120
#define ID_DEFAULT_GST_APPLIES 109
#define ID_DEFAULT_TAX_TAXES_GST 121
#define ID_DEFAULT_PRINT_COMPANY 110
#define ID_DEFAULT_ALL_PAYMENTS 111
#define ID_DEFAULT_PRICE_ADJUST 113
#define ID_DEFAULT_LAST_COST 114
#define ID_DEFAULT_AVERAGE_COST 115
// In these three the id is 114 plus the number in the name: 2 gives 116 and 4 gives 118. The rule
// does not reach lower, as 115 and 114 are the cost controls above.
#define ID_DEFAULT_2_PLACES 116
#define ID_DEFAULT_3_PLACES 117
#define ID_DEFAULT_4_PLACES 118
#define ID_SO_LABOR_RATE 101
#define ID_SO_TAX_LABOR 102
#define ID_SO_GST_LABOR 103
#define ID_SO_DISCLAIMER 104
#define ID_SECURITY_DISABLED 101
#define ID_SECURITY_ENABLED 102
#define ID_DATA_PATH 101
// Both entry dialogs have their prompt at 102, but the text is 101 for an id and 103 for a
// password, so code serving both needs the text's id for each.
#define ID_ID_PROMPT 102
#define ID_ID_TEXT 101
#define ID_SELECT_ID_LIST 101
#define ID_PASSWORD_PROMPT 102
#define ID_PASSWORD_TEXT 103
#define ID_LOGIN_ID 101
#define ID_LOGIN_PASSWORD 103
// From ID_EMP_SALES on, the controls are listed in the order of the DLG_EMP_ templates, while
// their numbers leave out 107 and 111 and put the user control at 110. Pair a control with its
// template by name, not by arithmetic.
#define ID_EMP_ID 101
#define ID_EMP_NAME 102
#define ID_EMP_MANAGER 103
#define ID_EMP_SALES 104
#define ID_EMP_INVENTORY 105
#define ID_EMP_PO 106
#define ID_EMP_VENDOR 108
#define ID_EMP_AR 109
#define ID_EMP_SERVICE 112
#define ID_EMP_REPORTS 113
#define ID_EMP_OPTIONS 114
#define ID_EMP_USER 110
#define ID_PERM_CREATE_INVOICES 129
#define ID_PERM_PROCESS_RETURNS 130
#define ID_PERM_EDIT_INVOICES 133
#define ID_PERM_VOID_INVOICES 212
#define ID_PERM_CREATE_ORDERS 128
#define ID_PERM_EDIT_ORDERS 131
#define ID_PERM_SHIP_ORDERS 132
#define ID_PERM_VOID_ORDERS 213
// From here on values repeat within the ID_PERM_ names themselves: 101 is ID_PERM_ADD_CODES,
// ID_PERM_AR_REPORTS and ID_PERM_PURGE_HISTORY. Only the dialog tells them apart, so a wrong name
// can compile and still reach an existing control.
#define ID_PERM_ADD_CODES 101
#define ID_PERM_MODIFY_CODES 102
#define ID_PERM_QUERY_CODES 109
#define ID_PERM_CREATE_EDIT_POS 121
#define ID_PERM_RECEIVE_POS 123
#define ID_PERM_CREATE_VENDORS 120
#define ID_PERM_EDIT_VENDORS 117
#define ID_PERM_STATEMENTS 173
#define ID_PERM_PAYMENTS_ADJUSTMENTS 182
#define ID_PERM_CUSTOMER_BALANCE 181
#define ID_PERM_CREATE_SERVICE_ORDERS 191
#define ID_PERM_EDIT_SERVICE_ORDERS 192
#define ID_PERM_COMPLETE_SERVICE_ORDERS 193
#define ID_PERM_AR_REPORTS 101
#define ID_PERM_CUSTOMER_REPORTS 102
#define ID_PERM_INVENTORY_REPORTS 103
#define ID_PERM_PO_REPORTS 104
#define ID_PERM_ORDER_REPORTS 105
#define ID_PERM_VENDOR_REPORTS 106
#define ID_PERM_SALES_REPORTS 107
#define ID_PERM_SERVICE_REPORTS 109
// 194 is also CM_OPTIONS_BATCH_PROCESSING, as 183 below is also CM_USER_NEW_USER. They are
// separate names, so changing one leaves the other as it was.
#define ID_PERM_BATCH_PROCESSING 194
#define ID_PERM_CUSTOMIZATION 103
#define ID_PERM_PURGE_HISTORY 101
#define ID_PERM_NUMBER_SEQUENCES 102
#define ID_PERM_ADD_EDIT_USERS 183

// Batch processing and its option dialogs.
#define DLG_BATCH_SETUP 1077
#define DLG_BATCH_INDEX 1078
#define DLG_BATCH_DEAD 1079
#define DLG_BATCH_PACK 1080
#define DLG_BATCH_REPORT 1081
#define DLG_BATCH_VALIDATION 1092
// One control for each option dialog, in the order of the templates above. Adding 977 leads from
// 101 to 104 to the templates 1078 to 1081, but 105 belongs to 1092.
#define ID_BATCH_INDEX 101
#define ID_BATCH_DEAD 102
#define ID_BATCH_PACK 103
#define ID_BATCH_REPORT 104
#define ID_BATCH_VALIDATION 105
// The ids run from 155 to 162 and then jump to 205 and 233, so a loop over the first run would
// miss service orders and users.
#define ID_BATCH_VERIFY_INVOICES 155
#define ID_BATCH_VERIFY_ORDERS 156
#define ID_BATCH_VERIFY_POS 157
#define ID_BATCH_VERIFY_CODES 158
#define ID_BATCH_VERIFY_CUSTOMERS 159
#define ID_BATCH_VERIFY_SERIALS 160
#define ID_BATCH_VERIFY_VENDORS 161
#define ID_BATCH_VERIFY_AR 162
#define ID_BATCH_VERIFY_SERVICE_ORDERS 205
#define ID_BATCH_VERIFY_USERS 233
#define ID_BATCH_PURGE_CODES 101
#define ID_BATCH_PURGE_CUSTOMERS 102
#define ID_BATCH_PURGE_VENDORS 103
#define ID_BATCH_PURGE_SERIALS 104
// Same order as the verify controls, without one for users. Here the numbers run unbroken from 101
// to 109.
#define ID_BATCH_PACK_INVOICES 101
#define ID_BATCH_PACK_ORDERS 102
#define ID_BATCH_PACK_POS 103
#define ID_BATCH_PACK_CODES 104
#define ID_BATCH_PACK_CUSTOMERS 105
#define ID_BATCH_PACK_SERIALS 106
#define ID_BATCH_PACK_VENDORS 107
#define ID_BATCH_PACK_AR 108
#define ID_BATCH_PACK_SERVICE_ORDERS 109
#define ID_BATCH_STOCK_REPORT 126
#define ID_BATCH_MTD_SALES 148
// The third id is 105, not 103, so these cannot be looped over either.
#define ID_BATCH_VALIDATE_ALLOCATED 101
#define ID_BATCH_VALIDATE_ON_ORDER 102
#define ID_BATCH_VALIDATE_SERIALS 105

// Help topics of the dialogs.
#define HELP_COMPANY_INFO 5092
#define HELP_DISCLAIMER 5093
#define HELP_DEFAULT_VALUES 5094
#define HELP_SO_DEFAULTS 5095
#define HELP_SECURITY 5096
#define HELP_DATA_PATH 5097
#define HELP_ID_ENTRY 5069
#define HELP_SELECT_ID 5070
// Login is 5071 and password entry 5072, the reverse of their order here.
#define HELP_PASSWORD_ENTRY 5072
#define HELP_LOGIN 5071
#define HELP_EMP 5060
#define HELP_EMP_SALES 5061
#define HELP_EMP_INVENTORY 5062
// This topic lies outside the run of its group: 5063, which would come next after inventory,
// belongs to the vendor dialog.
#define HELP_EMP_PO 5120
#define HELP_EMP_VENDOR 5063
#define HELP_EMP_AR 5064
#define HELP_EMP_SERVICE 5065
#define HELP_EMP_REPORTS 5066
#define HELP_EMP_OPTIONS 5067
#define HELP_EMP_USER 5068
#define HELP_BATCH_SETUP 5085
#define HELP_BATCH_INDEX 5086
// Validation comes third among the batch topics but last among the batch templates, so the two
// lists do not match by position.
#define HELP_BATCH_VALIDATION 5087
#define HELP_BATCH_DEAD 5088
#define HELP_BATCH_PACK 5089
#define HELP_BATCH_REPORT 5090

// The resources the shell relies on.
inline constexpr ResourceUse kShellResourceUses[] = {
    {ResourceKind::Menu, MENU_MAIN, "mainWindow"},
    {ResourceKind::Accelerators, ACCEL_MAIN, "appMain"},
    {ResourceKind::Dialog, DLG_COMPANY_INFO, "CoInfoDlg"},
    {ResourceKind::Dialog, DLG_DISCLAIMER, "DisclaimerDlg"},
    {ResourceKind::Dialog, DLG_DEFAULT_VALUES, "DefaultInfoDlg"},
    {ResourceKind::Dialog, DLG_SO_DEFAULTS, "SODefaultDlg"},
    {ResourceKind::Dialog, DLG_SECURITY, "SecurityDlg"},
    {ResourceKind::Dialog, DLG_DATA_PATH, "DataPathDlg"},
    {ResourceKind::Dialog, DLG_ID_ENTRY, "IDEntryDlg"},
    {ResourceKind::Dialog, DLG_SELECT_ID, "SelectIDDlg"},
    {ResourceKind::Dialog, DLG_PASSWORD_ENTRY, "PasswordEntryDlg"},
    {ResourceKind::Dialog, DLG_LOGIN, "LoginDlg"},
    {ResourceKind::Dialog, DLG_EMP, "EmpDlg"},
    {ResourceKind::Dialog, DLG_EMP_SALES, "EmpSalesDlg"},
    {ResourceKind::Dialog, DLG_EMP_INVENTORY, "EmpInventoryDlg"},
    {ResourceKind::Dialog, DLG_EMP_PO, "EmpPODlg"},
    {ResourceKind::Dialog, DLG_EMP_VENDOR, "EmpVendorDlg"},
    {ResourceKind::Dialog, DLG_EMP_AR, "EmpARDlg"},
    {ResourceKind::Dialog, DLG_EMP_SERVICE, "EmpServiceDlg"},
    {ResourceKind::Dialog, DLG_EMP_REPORTS, "EmpReportsDlg"},
    {ResourceKind::Dialog, DLG_EMP_OPTIONS, "EmpOptionsDlg"},
    {ResourceKind::Dialog, DLG_EMP_USER, "EmpUserDlg"},
    {ResourceKind::HelpTopic, HELP_COMPANY_INFO, "CoInfoDlg"},
    {ResourceKind::HelpTopic, HELP_DISCLAIMER, "DisclaimerDlg"},
    {ResourceKind::HelpTopic, HELP_DEFAULT_VALUES, "DefaultInfoDlg"},
    {ResourceKind::HelpTopic, HELP_SO_DEFAULTS, "SODefaultDlg"},
    {ResourceKind::HelpTopic, HELP_SECURITY, "SecurityDlg"},
    {ResourceKind::HelpTopic, HELP_DATA_PATH, "DataPathDlg"},
    {ResourceKind::HelpTopic, HELP_ID_ENTRY, "IDEntryDlg"},
    {ResourceKind::HelpTopic, HELP_SELECT_ID, "SelectIDDlg"},
    {ResourceKind::HelpTopic, HELP_PASSWORD_ENTRY, "PasswordEntryDlg"},
    {ResourceKind::HelpTopic, HELP_LOGIN, "LoginDlg"},
    {ResourceKind::HelpTopic, HELP_EMP, "EmpDlg"},
    {ResourceKind::HelpTopic, HELP_EMP_SALES, "EmpSalesDlg"},
    {ResourceKind::HelpTopic, HELP_EMP_INVENTORY, "EmpInventoryDlg"},
    {ResourceKind::HelpTopic, HELP_EMP_PO, "EmpPODlg"},
    {ResourceKind::HelpTopic, HELP_EMP_VENDOR, "EmpVendorDlg"},
    {ResourceKind::HelpTopic, HELP_EMP_AR, "EmpARDlg"},
    {ResourceKind::HelpTopic, HELP_EMP_SERVICE, "EmpServiceDlg"},
    {ResourceKind::HelpTopic, HELP_EMP_REPORTS, "EmpReportsDlg"},
    {ResourceKind::HelpTopic, HELP_EMP_OPTIONS, "EmpOptionsDlg"},
    {ResourceKind::HelpTopic, HELP_EMP_USER, "EmpUserDlg"},
    {ResourceKind::Dialog, DLG_BATCH_SETUP, "BatchSetupDlg"},
    {ResourceKind::Dialog, DLG_BATCH_INDEX, "BatchIndexDlg"},
    {ResourceKind::Dialog, DLG_BATCH_DEAD, "BatchDeadDlg"},
    {ResourceKind::Dialog, DLG_BATCH_PACK, "BatchPackDlg"},
    {ResourceKind::Dialog, DLG_BATCH_REPORT, "BatchReportDlg"},
    {ResourceKind::Dialog, DLG_BATCH_VALIDATION, "BatchValidationDlg"},
    {ResourceKind::HelpTopic, HELP_BATCH_SETUP, "BatchSetupDlg"},
    {ResourceKind::HelpTopic, HELP_BATCH_INDEX, "BatchIndexDlg"},
    {ResourceKind::HelpTopic, HELP_BATCH_DEAD, "BatchDeadDlg"},
    {ResourceKind::HelpTopic, HELP_BATCH_PACK, "BatchPackDlg"},
    {ResourceKind::HelpTopic, HELP_BATCH_REPORT, "BatchReportDlg"},
    {ResourceKind::HelpTopic, HELP_BATCH_VALIDATION, "BatchValidationDlg"},
    {ResourceKind::Control, ID_BATCH_VERIFY_USERS, "BatchIndexDlg", DLG_BATCH_INDEX},
    {ResourceKind::Control, ID_BATCH_PURGE_SERIALS, "BatchDeadDlg", DLG_BATCH_DEAD},
    {ResourceKind::Control, ID_BATCH_PACK_SERVICE_ORDERS, "BatchPackDlg", DLG_BATCH_PACK},
    {ResourceKind::Control, ID_BATCH_MTD_SALES, "BatchReportDlg", DLG_BATCH_REPORT},
    {ResourceKind::Control, ID_BATCH_VALIDATE_SERIALS, "BatchValidationDlg", DLG_BATCH_VALIDATION},
};
