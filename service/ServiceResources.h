#pragma once

#include "platform/ResourceUses.h"

// Named ids of service orders and their reports.
// The code, the resource scripts (which read only the #define lines) and the resource checks
// all use these names.

// Commands of menu 75; each command's status-line hint is the string of the same id.
#define CM_SERVICE_NEW_SO 191
#define CM_SERVICE_EDIT_SO 192
#define CM_SERVICE_COMPLETE_SO 193
#define CM_REPORTS_SERVICE_REPRINT_SERVICE_ORDER 197
#define CM_REPORTS_SERVICE_OPEN_SERVICE_ORDERS 198
#define CM_REPORTS_SERVICE_PARTS_ALLOCATED 199
#define CM_REPORTS_SERVICE_WARRANTY_JOBS 207
#define CM_REPORTS_SERVICE_SUMMARY_DAILY 208
#define CM_REPORTS_SERVICE_SUMMARY_MONTH_TO_DATE 209
#define CM_REPORTS_SERVICE_DAILY_SALES 210
#define CM_REPORTS_SERVICE_MTD_SALES 211
#define CM_OPTIONS_NUMBER_SEQUENCE_SERVICE_ORDER 219
#define CM_OPTIONS_PURGE_HISTORY_SERICE_ORDERS 223
#define CM_OPTIONS_VERIFY_INDEXES_SERVICE_ORDERS 205

// Service Order Information: the header.
#define DLG_SO_INFO 1075
#define ID_SOINFO_CUSTOMER 101
#define ID_SOINFO_REP 102
#define ID_SOINFO_SERIAL 103
#define ID_SOINFO_ALTERNATE_ID 104
#define ID_SOINFO_PURCHASE_DATE 105
#define ID_SOINFO_DATE_DUE 106
#define ID_SOINFO_PICKUP 107
#define ID_SOINFO_DELIVERY 108
#define ID_SOINFO_NOTES 110
#define ID_SOINFO_LABOUR_RATE 111
#define ID_SOINFO_MANUFACTURER 120
#define ID_SOINFO_MODEL 121
// Service Order - Main Window: the job list.
#define DLG_SO_MAIN 1083
#define ID_SOMAIN_CUSTOMER 101
#define ID_SOMAIN_NUMBER 102
#define ID_SOMAIN_DATE_DUE 103
#define ID_SOMAIN_LIST 104
#define ID_SOMAIN_EDIT 90
#define ID_SOMAIN_INSERT 91
#define ID_SOMAIN_DELETE 92
#define ID_SOMAIN_OK 94
#define ID_SOMAIN_INFO 95
// Job Information.
#define DLG_SO_JOB 1084
#define ID_SOJOB_WARRANTY 102
#define ID_SOJOB_CODE 103
#define ID_SOJOB_TECHNICIAN 104
#define ID_SOJOB_COMPLETED 105
#define ID_SOJOB_INDICATIONS 106
#define ID_SOJOB_WORK 107
#define ID_SOJOB_HOURS 109
#define ID_SOJOB_DISPOSAL 110
#define ID_SOJOB_SUBLET 111
#define ID_SOJOB_LABOUR_TOTAL 112
#define ID_SOJOB_PARTS_TOTAL 113
#define ID_SOJOB_PARTS 114
#define ID_SOJOB_JOB_TOTAL 115
// Job Parts List.
#define DLG_SO_PARTS 1085
#define ID_SOPARTS_JOB 101
#define ID_SOPARTS_LIST 102
#define ID_SOPARTS_LEVEL 120
#define ID_SOPARTS_EDIT 90
#define ID_SOPARTS_INSERT 91
#define ID_SOPARTS_DELETE 92
#define ID_SOPARTS_OK 94
// The deposit of a new service order.
#define DLG_SO_DEPOSIT 1094
#define ID_SODEPOSIT_CASH 101
#define ID_SODEPOSIT_CHECK 102
#define ID_SODEPOSIT_CARD 103
// Service Order Number Entry: the number of an SO to edit or select ("?" searches by date).
#define DLG_SO_ENTRY 1091
#define ID_SOENTRY_PROMPT 101
#define ID_SOENTRY_TEXT 102
// Order Selection: a list of service orders.
#define DLG_SELECT_SO 1076
#define ID_SELECTSO_LIST 101

// Help topics of the service-order dialogs.
#define HELP_SO_INFO 5073
#define HELP_SO_MAIN 5074
#define HELP_SO_JOB 5075
#define HELP_SO_PARTS 5076
#define HELP_SO_DEPOSIT 5077
#define HELP_SO_PAID 5140
#define HELP_SO_ENTRY 5125
#define HELP_SELECT_SO 5126

// The resources the service-order dialogs rely on (the payment uses the invoice's template).
inline constexpr ResourceUse kServiceDialogUses[] = {
    {ResourceKind::Dialog, DLG_SO_INFO, "SOInfoDlg"},
    {ResourceKind::Dialog, DLG_SO_MAIN, "SOMainDlg"},
    {ResourceKind::Dialog, DLG_SO_JOB, "SOJobDlg"},
    {ResourceKind::Dialog, DLG_SO_PARTS, "SOPartsDlg"},
    {ResourceKind::Dialog, DLG_SO_DEPOSIT, "SODepositDlg"},
    {ResourceKind::Dialog, DLG_SO_ENTRY, "SOEntryDlg"},
    {ResourceKind::Dialog, DLG_SELECT_SO, "SelectSODlg"},
    {ResourceKind::Control, ID_SOINFO_MODEL, "SOInfoDlg", DLG_SO_INFO},
    {ResourceKind::Control, ID_SOINFO_NOTES, "SOInfoDlg", DLG_SO_INFO},
    {ResourceKind::Control, ID_SOMAIN_LIST, "SOMainDlg", DLG_SO_MAIN},
    {ResourceKind::Control, ID_SOMAIN_INFO, "SOMainDlg", DLG_SO_MAIN},
    {ResourceKind::Control, ID_SOJOB_PARTS, "SOJobDlg", DLG_SO_JOB},
    {ResourceKind::Control, ID_SOJOB_JOB_TOTAL, "SOJobDlg", DLG_SO_JOB},
    {ResourceKind::Control, ID_SOPARTS_LEVEL, "SOPartsDlg", DLG_SO_PARTS},
    {ResourceKind::Control, ID_SOPARTS_OK, "SOPartsDlg", DLG_SO_PARTS},
    {ResourceKind::Control, ID_SODEPOSIT_CARD, "SODepositDlg", DLG_SO_DEPOSIT},
    {ResourceKind::Control, ID_SOENTRY_PROMPT, "SOEntryDlg", DLG_SO_ENTRY},
    {ResourceKind::Control, ID_SOENTRY_TEXT, "SOEntryDlg", DLG_SO_ENTRY},
    {ResourceKind::Control, ID_SELECTSO_LIST, "SelectSODlg", DLG_SELECT_SO},
    {ResourceKind::HelpTopic, HELP_SO_INFO, "SOInfoDlg"},
    {ResourceKind::HelpTopic, HELP_SO_MAIN, "SOMainDlg"},
    {ResourceKind::HelpTopic, HELP_SO_JOB, "SOJobDlg"},
    {ResourceKind::HelpTopic, HELP_SO_PARTS, "SOPartsDlg"},
    {ResourceKind::HelpTopic, HELP_SO_DEPOSIT, "SODepositDlg"},
    {ResourceKind::HelpTopic, HELP_SO_PAID, "SOPaidDlg"},
    {ResourceKind::HelpTopic, HELP_SO_ENTRY, "SOEntryDlg"},
    {ResourceKind::HelpTopic, HELP_SELECT_SO, "SelectSODlg"},
};

// Column headings of the service-order reports.
#define STR_HEADING_SO_SALES 6010
#define STR_HEADING_WARRANTY_JOBS 6011
#define STR_HEADING_OPEN_SOS 6012
