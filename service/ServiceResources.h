#pragma once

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

// Column headings of the service-order reports.
#define STR_HEADING_SO_SALES 6010
#define STR_HEADING_WARRANTY_JOBS 6011
#define STR_HEADING_OPEN_SOS 6012
