#pragma once

#include "platform/ResourceUses.h"
#include "services/ServicesResources.h"

// Named ids of the shell: the main menu and its commands, start-up, configuration and users.
// The code, the resource scripts (which read only the #define lines) and the resource checks
// all use these names. The dialogs of users and configuration take their control ids from
// their templates in shell.rc.

// Menu 75 and accelerator table 75 of the main window.
#define MENU_MAIN 75
#define ACCEL_MAIN 75

// Commands of menu 75 the shell runs; each command's status-line hint is the string of its id.
#define CM_SALES_EXIT 50
#define CM_USER_NEW_USER 183
#define CM_USER_RESET_PASSWORD 186
#define CM_USER_EDIT_USER 184
#define CM_USER_CHANGE_YOUR_PASSWORD 187
#define CM_USER_DELETE_USER 185
#define CM_USER_LOGOFF 234
#define CM_OPTIONS_BATCH_PROCESSING 194
#define CM_OPTIONS_BACKUP_RESTORE 232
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

// Help topics of the dialogs.
#define HELP_COMPANY_INFO 5092
#define HELP_DISCLAIMER 5093
#define HELP_DEFAULT_VALUES 5094
#define HELP_SO_DEFAULTS 5095
#define HELP_SECURITY 5096
#define HELP_DATA_PATH 5097
#define HELP_ID_ENTRY 5069
#define HELP_SELECT_ID 5070
#define HELP_PASSWORD_ENTRY 5072
#define HELP_LOGIN 5071
#define HELP_EMP 5060
#define HELP_EMP_SALES 5061
#define HELP_EMP_INVENTORY 5062
#define HELP_EMP_PO 5120
#define HELP_EMP_VENDOR 5063
#define HELP_EMP_AR 5064
#define HELP_EMP_SERVICE 5065
#define HELP_EMP_REPORTS 5066
#define HELP_EMP_OPTIONS 5067
#define HELP_EMP_USER 5068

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
};
