/*
 * Ties the numbers in the resource scripts to the classes that depend on them. Apart from the menu
 * commands, the ids of an area are followed by a constexpr ResourceUse array whose rows give a
 * kind, an id, the name of the user and, for a control, the template it has to be in. A control
 * number means something only together with its template, because the blocks start again at 101 in
 * dialog after dialog, while a template, help or string number must stand alone within its kind. A
 * new dialog thus needs its defines, its script entry and its rows.
 */
#pragma once

#include "platform/ResourceUses.h"

// Named ids of invoices, customer orders, customers, receivables and their reports.
// The code, the resource scripts (which read only the #define lines) and the resource checks
// all use these names.

// Commands of menu 75; each command's status-line hint is the string of the same id.
#define CM_SALES_INVOICE 129
// The values have to stay plain numbers on #define lines: a constexpr constant or an enum would
// serve the C++ code but be invisible to the resource scripts.
#define CM_SALES_RETURNS 130
#define CM_SALES_EDIT_INVOICE 133
// Numbers do not follow the grouping: editing an invoice is 133 and voiding one is 212, while 131
// and 132 belong to orders. Take a new number only after looking for it in the whole menu, since
// the next one up may belong to another group.
#define CM_SALES_VOID_INVOICE 212
#define CM_SALES_ORDER 128
#define CM_SALES_EDIT_ORDER 131
#define CM_SALES_SHIP_ORDER 132
#define CM_SALES_VOID_ORDER 213
// The numbers 112 to 116 also occur as controls of template 1008, where 112 is ID_CUST_MAIL_ZIP
// and 116 is ID_CUST_FAX. They do not collide as long as menu commands are handled by the window
// that owns the menu and control messages by the dialog.
#define CM_CUST_EDIT 112
#define CM_CUST_DELETE 113
#define CM_CUST_MERGE 114
#define CM_CUST_NEW 115
#define CM_CUST_UNDELETE 116
#define CM_AR_STATMENT_PROCESSING 173
#define CM_AR_PAYMENTS 182
#define CM_AR_ADJUST_ACCOUNT 196
#define CM_AR_CUSTOMER_BALANCE 181
#define CM_REPORTS_AR_ACCOUNT_HISTORY 236
#define CM_REPORTS_AR_REVENUE_REPORT 172
#define CM_REPORTS_AR_BALANCE_REPORT 218
#define CM_REPORTS_AR_TRANSACTION_HISTORY 237
#define CM_REPORTS_CUSTOMER_CUSTOMER_LIST 166
#define CM_REPORTS_CUSTOMER_ZIP_CODE_COUNT 167
#define CM_REPORTS_CUSTOMER_PURCHASES 168
#define CM_REPORTS_CUSTOMER_SUMMARY_PURCHASES 169
#define CM_REPORTS_CUSTOMER_EXPORT 170
// The two sales-based variants, 229 here and 231 for labels, are commands of their own beside the
// plain export 170 and labels 171, so a handler for the plain one does not cover them.
#define CM_REPORTS_CUSTOMER_SALES_BASED_EXPORT 229
#define CM_REPORTS_CUSTOMER_MAILING_LABELS 171
#define CM_REPORTS_CUSTOMER_SALES_BASED_LABELS 231
// The reprints of orders (136) and invoices (137) are numbered next to each other, away from the
// other reports of their groups; a range test over the report commands would miss them.
#define CM_REPORTS_ORDER_REPRINT_ORDER 136
#define CM_REPORTS_ORDER_OUTSTANDING 177
#define CM_REPORTS_ORDER_SUMMARY_HISTORY 178
#define CM_REPORTS_ORDER_DETAILED_HISTORY 179
#define CM_REPORTS_SALES_REPRINT_INVOICE 137
// The next commands form pairs of a summary and a sales report over the same period: 145 and 147
// for the day, 146 and 148 for the month to date, 149 and 206 for a custom period. The last pair
// breaks the run, so the partner cannot be found by adding 2.
#define CM_REPORTS_SALES_SUMMARY_DAILY 145
#define CM_REPORTS_SALES_SUMMARY_MONTH_TO_DATE 146
#define CM_REPORTS_SALES_DAILY_SALES 147
#define CM_REPORTS_SALES_MTD_SALES 148
#define CM_REPORTS_SALES_CUSTOM_SUMMARY 149
#define CM_REPORTS_SALES_CUSTOM_SALES 206
#define CM_REPORTS_SALES_SALES_ANALYSIS 227
#define CM_OPTIONS_NUMBER_SEQUENCE_INVOICE 150
#define CM_OPTIONS_NUMBER_SEQUENCE_ORDER 151
#define CM_OPTIONS_PURGE_HISTORY_ACCOUNTS 225
#define CM_OPTIONS_PURGE_HISTORY_INVOICES 220
#define CM_OPTIONS_PURGE_HISTORY_CUSTOMER_ORDERS 221
// The index checks are 155, 156, 159 and 162. The numbers between them are not defined here, which
// does not make them free: look through the other commands of the menu before using one.
#define CM_OPTIONS_VERIFY_INDEXES_INVOICE 155
#define CM_OPTIONS_VERIFY_INDEXES_ORDER 156
#define CM_OPTIONS_VERIFY_INDEXES_CUSTOMERS 159
#define CM_OPTIONS_VERIFY_INDEXES_AR 162
// A separate command from CM_REPORTS_SALES_REPRINT_INVOICE (137); each has its own number and so
// its own hint string, and both need handling.
#define CM_REPRINT_INVOICE_COPY 204

// Dialog templates of the customers and their controls.
#define DLG_CUSTOMER 1008
// Controls 101 to 126 run without a gap through template 1008. The table below lists only some of
// them, so a field such as ID_CUST_PHONE can go missing from the script without a row that names
// it.
#define ID_CUST_LAST_NAME 101
#define ID_CUST_FIRST_NAME 102
#define ID_CUST_SHIP_STREET1 103
#define ID_CUST_SHIP_STREET2 104
#define ID_CUST_SHIP_CITY 105
#define ID_CUST_SHIP_STATE 106
#define ID_CUST_SHIP_ZIP 107
#define ID_CUST_MAIL_STREET1 108
#define ID_CUST_MAIL_STREET2 109
#define ID_CUST_MAIL_CITY 110
#define ID_CUST_MAIL_STATE 111
#define ID_CUST_MAIL_ZIP 112
#define ID_CUST_CONTACT 113
#define ID_CUST_PHONE 114
#define ID_CUST_EXTENSION 115
#define ID_CUST_FAX 116
#define ID_CUST_TERMS 117
#define ID_CUST_RESALE 118
#define ID_CUST_SALESPERSON 119
#define ID_CUST_PRICING 120
#define ID_CUST_BAD_CHECK 121
#define ID_CUST_NO_DELETE 122
#define ID_CUST_TAX_EXEMPT 123
#define ID_CUST_MAILING_IS_SHIPPING 124
#define ID_CUST_NUMBER 125
#define ID_CUST_DISCOUNT 126
// Lies outside the 101 block, as the notes control of the invoice does, which has the same number
// 95 in template 1028.
#define ID_CUST_NOTES 95
#define DLG_SELECT_CUSTOMER 1009
// Starts again at 101, which is ID_CUST_LAST_NAME in template 1008. Looking up a control with the
// wrong dialog's name compiles and finds a different control, so keep the prefix matched to the
// template.
#define ID_SELECT_CUST_LIST 101
#define ID_SELECT_CUST_NEW 93
#define DLG_CUSTOMER_ENTRY 1010
// The text is 101 and the prompt 102 here; the invoice and order entry dialogs have them the other
// way round, with the prompt at 101 and the text at 102. Code shared between the three must take
// the ids as parameters.
#define ID_CUST_ENTRY_TEXT 101
#define ID_CUST_ENTRY_PROMPT 102
#define DLG_SELECT_DELETED_CUSTOMER 1056
#define ID_DELETED_CUST_LIST 101
#define DLG_PURCHASE_HISTORY 1059
// A second template for the same class: the table names PurchaseHistoryDlg for both 1059 and 1107.
#define DLG_SUMMARY_PURCHASE_HISTORY 1107
// Used in both purchase history templates, hence two control rows in the table, one per template.
// Renumbering it means changing both templates together.
#define ID_PURCHASE_LIST 101

// Help topics, one per dialog.
#define HELP_CUSTOMER_ENTRY 5014
// Help numbers have no arithmetic relation to the template numbers: 1009 goes with 5015 and 1008
// with 5049. The link between a class and its topic is the class name in the table.
#define HELP_SELECT_CUSTOMER 5015
#define HELP_CUSTOMER 5049
#define HELP_SELECT_DELETED_CUSTOMER 5051
#define HELP_PURCHASE_HISTORY 5119

// The resources the customer dialogs rely on.
inline constexpr ResourceUse kSalesResourceUses[] = {
    {ResourceKind::Dialog, DLG_CUSTOMER, "CustDlg"},
    {ResourceKind::Dialog, DLG_SELECT_CUSTOMER, "SelectCustDlg"},
    {ResourceKind::Dialog, DLG_CUSTOMER_ENTRY, "CustNameEntryDlg"},
    {ResourceKind::Dialog, DLG_SELECT_DELETED_CUSTOMER, "SelectDeletedCustDlg"},
    {ResourceKind::Dialog, DLG_PURCHASE_HISTORY, "PurchaseHistoryDlg"},
    {ResourceKind::Dialog, DLG_SUMMARY_PURCHASE_HISTORY, "PurchaseHistoryDlg"},
    {ResourceKind::Control, ID_CUST_NOTES, "CustDlg", DLG_CUSTOMER},
    {ResourceKind::Control, ID_CUST_PRICING, "CustDlg", DLG_CUSTOMER},
    {ResourceKind::Control, ID_CUST_BAD_CHECK, "CustDlg", DLG_CUSTOMER},
    {ResourceKind::Control, ID_CUST_NO_DELETE, "CustDlg", DLG_CUSTOMER},
    {ResourceKind::Control, ID_CUST_TAX_EXEMPT, "CustDlg", DLG_CUSTOMER},
    {ResourceKind::Control, ID_CUST_MAILING_IS_SHIPPING, "CustDlg", DLG_CUSTOMER},
    {ResourceKind::Control, ID_CUST_NUMBER, "CustDlg", DLG_CUSTOMER},
    {ResourceKind::Control, ID_CUST_DISCOUNT, "CustDlg", DLG_CUSTOMER},
    {ResourceKind::Control, ID_CUST_SALESPERSON, "CustDlg", DLG_CUSTOMER},
    {ResourceKind::Control, ID_SELECT_CUST_LIST, "SelectCustDlg", DLG_SELECT_CUSTOMER},
    {ResourceKind::Control, ID_SELECT_CUST_NEW, "SelectCustDlg", DLG_SELECT_CUSTOMER},
    {ResourceKind::Control, ID_CUST_ENTRY_TEXT, "CustNameEntryDlg", DLG_CUSTOMER_ENTRY},
    {ResourceKind::Control, ID_CUST_ENTRY_PROMPT, "CustNameEntryDlg", DLG_CUSTOMER_ENTRY},
    {ResourceKind::Control, ID_DELETED_CUST_LIST, "SelectDeletedCustDlg",
     DLG_SELECT_DELETED_CUSTOMER},
    {ResourceKind::Control, ID_PURCHASE_LIST, "PurchaseHistoryDlg", DLG_PURCHASE_HISTORY},
    {ResourceKind::Control, ID_PURCHASE_LIST, "PurchaseHistoryDlg", DLG_SUMMARY_PURCHASE_HISTORY},
    {ResourceKind::HelpTopic, HELP_CUSTOMER, "CustDlg"},
    {ResourceKind::HelpTopic, HELP_CUSTOMER_ENTRY, "CustNameEntryDlg"},
    {ResourceKind::HelpTopic, HELP_SELECT_CUSTOMER, "SelectCustDlg"},
    {ResourceKind::HelpTopic, HELP_SELECT_DELETED_CUSTOMER, "SelectDeletedCustDlg"},
    {ResourceKind::HelpTopic, HELP_PURCHASE_HISTORY, "PurchaseHistoryDlg"},
};

// Dialog templates of the invoices and their controls.
#define DLG_INVOICE_INFO 1024
// The GST form has its own class, InvoiceInfoGSTDlg, but takes its control numbers from the same
// ID_INFO_ block as 1024, so a renumbered field has to change in both templates.
#define DLG_INVOICE_INFO_GST 1025
#define ID_INFO_SALESPERSON 101
#define ID_INFO_CUSTOMER_PO 102
#define ID_INFO_REFERENCE 103
#define ID_INFO_TAX_EXEMPT 104
#define ID_INFO_TAX_RATE 105
// The two GST controls are required only of template 1025 in the table. Code that handles both
// forms must not expect them in 1024.
#define ID_INFO_GST_EXEMPT 106
#define ID_INFO_GST_RATE 107
#define ID_INFO_SHIP_VIA 108
// The number 91 is also ID_INVOICE_INSERT in template 1028 and ID_ORDER_INFO_SHIP_TO in the order
// forms; the dialog receiving the command decides which is meant.
#define ID_INFO_SHIP_TO 91
#define DLG_INVOICE 1028
// The controls 101 to 105, 120, 90 to 92 and 94 have the same numbers and name endings in the
// order dialog 1034. Only the notes control 95 has no counterpart there.
#define ID_INVOICE_CUSTOMER 101
#define ID_INVOICE_LIST 102
#define ID_INVOICE_TOTALS 103
#define ID_INVOICE_WEIGHT 104
#define ID_INVOICE_SHIPPING 105
#define ID_INVOICE_LEVEL 120
#define ID_INVOICE_EDIT 90
#define ID_INVOICE_INSERT 91
#define ID_INVOICE_DELETE 92
// This is 94 and not the IDOK of Windows, which is 1, so a handler for IDOK alone does not receive
// a click on this button. The order, shipping and processing dialogs use 94 in the same way.
#define ID_INVOICE_OK 94
#define ID_INVOICE_NOTES 95
#define DLG_INVOICE_ITEM 1029
// Items with and without serial numbers have separate templates and classes, InvoiceSerialDlg and
// InvoiceNSerialDlg, over one block of ID_ITEM_ numbers. The price control is therefore listed
// twice, once for each template.
#define DLG_INVOICE_SERIAL_ITEM 1030
#define ID_ITEM_CODE 101
#define ID_ITEM_MANUFACTURER 102
#define ID_ITEM_MODEL 103
#define ID_ITEM_DESCRIPTION 104
#define ID_ITEM_LIST 105
// The numbers 106 to 109 are the part of this block that the ship item dialogs do not define; the
// code, model, quantity and price have the same numbers in both blocks.
#define ID_ITEM_SALE 106
#define ID_ITEM_DISCOUNT1 107
#define ID_ITEM_DISCOUNT2 108
#define ID_ITEM_DISCOUNT3 109
#define ID_ITEM_AVAILABLE 110
#define ID_ITEM_QUANTITY 111
#define ID_ITEM_PRICE 112
#define DLG_INVOICE_PAID 1031
#define ID_PAID_SUBTOTAL 101
#define ID_PAID_TAXES 102
#define ID_PAID_TOTAL 103
#define ID_PAID_CASH 104
#define ID_PAID_CHECK 105
#define ID_PAID_CHARGE 106
#define ID_PAID_ACCOUNT 107
#define ID_PAID_BALANCE 108
#define ID_PAID_TERMS 109
// Here 110 is the prepaid amount and 111 the shipping, but in the order payment 1043 the shipping
// is 110. The numbers 101 to 109 agree, so using the wrong prefix goes unnoticed until these last
// fields.
#define ID_PAID_PREPAID 110
#define ID_PAID_SHIPPING 111
#define DLG_INVOICE_ENTRY 1044
// The prompt comes first here, as in the order entry dialog and unlike the customer entry dialog.
#define ID_INVOICE_ENTRY_PROMPT 101
#define ID_INVOICE_ENTRY_TEXT 102
#define DLG_SUMMARY_SALES 1049
#define ID_SUMMARY_SALES_TEXT 101
// One template with two classes: AlternateInvoiceAddressDlg in the invoice table and
// AlternateOrderAddressDlg in the order table. A change to its layout or numbers affects both.
#define DLG_ALTERNATE_ADDRESS 1090
#define ID_ALT_NAME 101
// The numbers 103 to 107 match the shipping address block of the customer dialog, from street 1 to
// zip, and 102 is not defined for this template.
#define ID_ALT_STREET1 103
#define ID_ALT_STREET2 104
#define ID_ALT_CITY 105
#define ID_ALT_STATE 106
#define ID_ALT_ZIP 107
#define DLG_SELECT_INVOICE 1109
#define ID_SELECT_INVOICE_LIST 101

// Help topics of the invoice dialogs.
#define HELP_INVOICE_INFO 5016
#define HELP_INVOICE 5017
#define HELP_INVOICE_PAID 5018
#define HELP_INVOICE_ENTRY 5019
#define HELP_SELECT_INVOICE 5021
// The item topics 5101 and 5102 are continued by the ship item topics 5103 and 5104, so the next
// number up is already taken.
#define HELP_INVOICE_ITEM 5101
#define HELP_INVOICE_SERIAL_ITEM 5102
#define HELP_SUMMARY_SALES 5121
#define HELP_ALTERNATE_ADDRESS 5122

// The resources the invoice dialogs rely on.
inline constexpr ResourceUse kInvoiceResourceUses[] = {
    {ResourceKind::Dialog, DLG_INVOICE_INFO, "InvoiceInfoDlg"},
    {ResourceKind::Dialog, DLG_INVOICE_INFO_GST, "InvoiceInfoGSTDlg"},
    {ResourceKind::Dialog, DLG_INVOICE, "InvoiceDlg"},
    {ResourceKind::Dialog, DLG_INVOICE_ITEM, "InvoiceNSerialDlg"},
    {ResourceKind::Dialog, DLG_INVOICE_SERIAL_ITEM, "InvoiceSerialDlg"},
    {ResourceKind::Dialog, DLG_INVOICE_PAID, "InvoicePaidDlg"},
    {ResourceKind::Dialog, DLG_INVOICE_ENTRY, "InvoiceEntryDlg"},
    {ResourceKind::Dialog, DLG_SUMMARY_SALES, "SummarySalesDlg"},
    {ResourceKind::Dialog, DLG_ALTERNATE_ADDRESS, "AlternateInvoiceAddressDlg"},
    {ResourceKind::Dialog, DLG_SELECT_INVOICE, "SelectInvoiceDlg"},
    {ResourceKind::Control, ID_INFO_SHIP_TO, "InvoiceInfoDlg", DLG_INVOICE_INFO},
    {ResourceKind::Control, ID_INFO_SHIP_VIA, "InvoiceInfoDlg", DLG_INVOICE_INFO},
    {ResourceKind::Control, ID_INFO_SHIP_TO, "InvoiceInfoGSTDlg", DLG_INVOICE_INFO_GST},
    {ResourceKind::Control, ID_INFO_GST_EXEMPT, "InvoiceInfoGSTDlg", DLG_INVOICE_INFO_GST},
    {ResourceKind::Control, ID_INFO_GST_RATE, "InvoiceInfoGSTDlg", DLG_INVOICE_INFO_GST},
    {ResourceKind::Control, ID_INVOICE_LEVEL, "InvoiceDlg", DLG_INVOICE},
    {ResourceKind::Control, ID_INVOICE_EDIT, "InvoiceDlg", DLG_INVOICE},
    {ResourceKind::Control, ID_INVOICE_INSERT, "InvoiceDlg", DLG_INVOICE},
    {ResourceKind::Control, ID_INVOICE_DELETE, "InvoiceDlg", DLG_INVOICE},
    {ResourceKind::Control, ID_INVOICE_OK, "InvoiceDlg", DLG_INVOICE},
    {ResourceKind::Control, ID_INVOICE_NOTES, "InvoiceDlg", DLG_INVOICE},
    {ResourceKind::Control, ID_INVOICE_SHIPPING, "InvoiceDlg", DLG_INVOICE},
    {ResourceKind::Control, ID_ITEM_PRICE, "InvoiceNSerialDlg", DLG_INVOICE_ITEM},
    {ResourceKind::Control, ID_ITEM_PRICE, "InvoiceSerialDlg", DLG_INVOICE_SERIAL_ITEM},
    {ResourceKind::Control, ID_PAID_SHIPPING, "InvoicePaidDlg", DLG_INVOICE_PAID},
    {ResourceKind::Control, ID_PAID_TERMS, "InvoicePaidDlg", DLG_INVOICE_PAID},
    {ResourceKind::Control, ID_INVOICE_ENTRY_TEXT, "InvoiceEntryDlg", DLG_INVOICE_ENTRY},
    {ResourceKind::Control, ID_SUMMARY_SALES_TEXT, "SummarySalesDlg", DLG_SUMMARY_SALES},
    {ResourceKind::Control, ID_ALT_ZIP, "AlternateInvoiceAddressDlg", DLG_ALTERNATE_ADDRESS},
    {ResourceKind::Control, ID_SELECT_INVOICE_LIST, "SelectInvoiceDlg", DLG_SELECT_INVOICE},
    {ResourceKind::HelpTopic, HELP_INVOICE_INFO, "InvoiceInfoDlg"},
    {ResourceKind::HelpTopic, HELP_INVOICE, "InvoiceDlg"},
    {ResourceKind::HelpTopic, HELP_INVOICE_PAID, "InvoicePaidDlg"},
    {ResourceKind::HelpTopic, HELP_INVOICE_ENTRY, "InvoiceEntryDlg"},
    {ResourceKind::HelpTopic, HELP_SELECT_INVOICE, "SelectInvoiceDlg"},
    {ResourceKind::HelpTopic, HELP_INVOICE_ITEM, "InvoiceNSerialDlg"},
    {ResourceKind::HelpTopic, HELP_INVOICE_SERIAL_ITEM, "InvoiceSerialDlg"},
    {ResourceKind::HelpTopic, HELP_SUMMARY_SALES, "SummarySalesDlg"},
    {ResourceKind::HelpTopic, HELP_ALTERNATE_ADDRESS, "AlternateInvoiceAddressDlg"},
};

// Dialog templates of the customer orders and their controls; the order lines use the item
// dialog 1029, the ship-to address 1090 and the order list 1109 of the invoices.
#define DLG_ORDER_INFO 1032
// As with invoices, the plain and the GST form share one block of control numbers but have
// separate classes, OrderInfoDlg and OrderInfoGSTDlg.
#define DLG_ORDER_INFO_GST 1033
#define ID_ORDER_INFO_SALESPERSON 101
#define ID_ORDER_INFO_CUSTOMER_PO 102
#define ID_ORDER_INFO_REFERENCE 103
#define ID_ORDER_INFO_TAX_EXEMPT 104
#define ID_ORDER_INFO_TAX_RATE 105
#define ID_ORDER_INFO_GST_EXEMPT 106
#define ID_ORDER_INFO_GST_RATE 107
#define ID_ORDER_INFO_SHIP_VIA 108
// The one field the order form has beyond the invoice form; 101 to 108 and 91 match there. Both
// order templates must contain it, and the table has a row for each.
#define ID_ORDER_INFO_SHIP_PARTIAL 109
#define ID_ORDER_INFO_SHIP_TO 91
#define DLG_ORDER 1034
#define ID_ORDER_CUSTOMER 101
#define ID_ORDER_LIST 102
#define ID_ORDER_TOTALS 103
#define ID_ORDER_WEIGHT 104
#define ID_ORDER_SHIPPING 105
#define ID_ORDER_LEVEL 120
#define ID_ORDER_EDIT 90
#define ID_ORDER_INSERT 91
#define ID_ORDER_DELETE 92
#define ID_ORDER_OK 94
#define DLG_ORDER_ENTRY 1036
// Matches the invoice entry dialog: prompt 101, text 102.
#define ID_ORDER_ENTRY_PROMPT 101
#define ID_ORDER_ENTRY_TEXT 102
#define DLG_ORDER_PAID 1043
#define ID_ORDER_PAID_SUBTOTAL 101
#define ID_ORDER_PAID_TAXES 102
#define ID_ORDER_PAID_TOTAL 103
#define ID_ORDER_PAID_CASH 104
#define ID_ORDER_PAID_CHECK 105
#define ID_ORDER_PAID_CHARGE 106
#define ID_ORDER_PAID_ACCOUNT 107
#define ID_ORDER_PAID_BALANCE 108
#define ID_ORDER_PAID_TERMS 109
// The shipping takes 110 here, which in the invoice payment dialog is the prepaid amount. The two
// blocks are not interchangeable although the rest of their numbers agree.
#define ID_ORDER_PAID_SHIPPING 110

// Help topics of the order dialogs.
#define HELP_ORDER_INFO 5022
#define HELP_ORDER 5023
#define HELP_ORDER_ENTRY 5024
// The jump from 5024 to 5027 is not a free range: 5025 and 5026 are the topics of the order
// selection and the shipping dialog.
#define HELP_ORDER_PAID 5027

// The resources the order dialogs rely on.
inline constexpr ResourceUse kOrderResourceUses[] = {
    {ResourceKind::Dialog, DLG_ORDER_INFO, "OrderInfoDlg"},
    {ResourceKind::Dialog, DLG_ORDER_INFO_GST, "OrderInfoGSTDlg"},
    {ResourceKind::Dialog, DLG_ORDER, "OrderDlg"},
    {ResourceKind::Dialog, DLG_ORDER_ENTRY, "OrderEntryDlg"},
    {ResourceKind::Dialog, DLG_ORDER_PAID, "OrderPaidDlg"},
    {ResourceKind::Dialog, DLG_ALTERNATE_ADDRESS, "AlternateOrderAddressDlg"},
    {ResourceKind::Control, ID_ORDER_INFO_SHIP_PARTIAL, "OrderInfoDlg", DLG_ORDER_INFO},
    {ResourceKind::Control, ID_ORDER_INFO_SHIP_TO, "OrderInfoDlg", DLG_ORDER_INFO},
    {ResourceKind::Control, ID_ORDER_INFO_SHIP_PARTIAL, "OrderInfoGSTDlg", DLG_ORDER_INFO_GST},
    {ResourceKind::Control, ID_ORDER_INFO_GST_RATE, "OrderInfoGSTDlg", DLG_ORDER_INFO_GST},
    {ResourceKind::Control, ID_ORDER_LEVEL, "OrderDlg", DLG_ORDER},
    {ResourceKind::Control, ID_ORDER_OK, "OrderDlg", DLG_ORDER},
    {ResourceKind::Control, ID_ORDER_SHIPPING, "OrderDlg", DLG_ORDER},
    {ResourceKind::Control, ID_ORDER_ENTRY_TEXT, "OrderEntryDlg", DLG_ORDER_ENTRY},
    {ResourceKind::Control, ID_ORDER_PAID_SHIPPING, "OrderPaidDlg", DLG_ORDER_PAID},
    {ResourceKind::Control, ID_ORDER_PAID_TERMS, "OrderPaidDlg", DLG_ORDER_PAID},
    {ResourceKind::HelpTopic, HELP_ORDER_INFO, "OrderInfoDlg"},
    {ResourceKind::HelpTopic, HELP_ORDER, "OrderDlg"},
    {ResourceKind::HelpTopic, HELP_ORDER_ENTRY, "OrderEntryDlg"},
    {ResourceKind::HelpTopic, HELP_ORDER_PAID, "OrderPaidDlg"},
};

// Dialog templates of order shipping and their controls; the payment is the invoice's 1031.
#define DLG_OPEN_ORDER_SELECTION 1035
#define ID_OPEN_ORDER_LIST 101
#define DLG_ORDER_SHIPPING 1037
#define ID_SHIPPING_CUSTOMER 101
#define ID_SHIPPING_LIST 102
// The numbers 6 and 10 lie in the low range where Windows keeps its standard buttons (IDOK is 1,
// IDCANCEL 2, IDYES 6). In this dialog 6 has to be read as the pick list command.
#define ID_SHIPPING_PICK_LIST 6
#define ID_SHIPPING_SHIP_ALL 10
#define ID_SHIPPING_SHIP 90
#define ID_SHIPPING_OK 94
#define DLG_SHIP_ITEM 1038
// The shipping counterpart of the item pair 1029 and 1030: two templates and two classes over one
// block of ID_SHIP_ numbers.
#define DLG_SHIP_SERIAL_ITEM 1039
#define ID_SHIP_CODE 101
#define ID_SHIP_MANUFACTURER 102
#define ID_SHIP_MODEL 103
#define ID_SHIP_DESCRIPTION 104
#define ID_SHIP_LIST 105
#define ID_SHIP_AVAILABLE 110
#define ID_SHIP_QUANTITY 111
#define ID_SHIP_PRICE 112
// Exists only when shipping; the invoice item dialogs have no control 114. It is required of both
// ship item templates.
#define ID_SHIP_REMAINING 114

// Help topics of the shipping dialogs; the last two belong to the item dialogs without and with
// serial numbers.
#define HELP_OPEN_ORDER_SELECTION 5025
#define HELP_ORDER_SHIPPING 5026
#define HELP_SHIP_ITEM 5103
#define HELP_SHIP_SERIAL_ITEM 5104

// The resources the shipping dialogs rely on. Quantity, price and remaining are listed twice
// because the two item templates are separate resources, and one could lose a control while the
// other keeps it. Template 1031 has no row here: it is listed with the invoices under
// InvoicePaidDlg.
inline constexpr ResourceUse kShippingResourceUses[] = {
    {ResourceKind::Dialog, DLG_OPEN_ORDER_SELECTION, "SelectOrderDlg"},
    {ResourceKind::Dialog, DLG_ORDER_SHIPPING, "OrderShippingDlg"},
    {ResourceKind::Dialog, DLG_SHIP_ITEM, "OrderShippingNSerialDlg"},
    {ResourceKind::Dialog, DLG_SHIP_SERIAL_ITEM, "OrderShippingSerialDlg"},
    {ResourceKind::Control, ID_OPEN_ORDER_LIST, "SelectOrderDlg", DLG_OPEN_ORDER_SELECTION},
    {ResourceKind::Control, ID_SHIPPING_CUSTOMER, "OrderShippingDlg", DLG_ORDER_SHIPPING},
    {ResourceKind::Control, ID_SHIPPING_LIST, "OrderShippingDlg", DLG_ORDER_SHIPPING},
    {ResourceKind::Control, ID_SHIPPING_PICK_LIST, "OrderShippingDlg", DLG_ORDER_SHIPPING},
    {ResourceKind::Control, ID_SHIPPING_SHIP_ALL, "OrderShippingDlg", DLG_ORDER_SHIPPING},
    {ResourceKind::Control, ID_SHIPPING_SHIP, "OrderShippingDlg", DLG_ORDER_SHIPPING},
    {ResourceKind::Control, ID_SHIPPING_OK, "OrderShippingDlg", DLG_ORDER_SHIPPING},
    {ResourceKind::Control, ID_SHIP_QUANTITY, "OrderShippingNSerialDlg", DLG_SHIP_ITEM},
    {ResourceKind::Control, ID_SHIP_PRICE, "OrderShippingNSerialDlg", DLG_SHIP_ITEM},
    {ResourceKind::Control, ID_SHIP_REMAINING, "OrderShippingNSerialDlg", DLG_SHIP_ITEM},
    {ResourceKind::Control, ID_SHIP_QUANTITY, "OrderShippingSerialDlg", DLG_SHIP_SERIAL_ITEM},
    {ResourceKind::Control, ID_SHIP_PRICE, "OrderShippingSerialDlg", DLG_SHIP_SERIAL_ITEM},
    {ResourceKind::Control, ID_SHIP_REMAINING, "OrderShippingSerialDlg", DLG_SHIP_SERIAL_ITEM},
    {ResourceKind::HelpTopic, HELP_OPEN_ORDER_SELECTION, "SelectOrderDlg"},
    {ResourceKind::HelpTopic, HELP_ORDER_SHIPPING, "OrderShippingDlg"},
    {ResourceKind::HelpTopic, HELP_SHIP_ITEM, "OrderShippingNSerialDlg"},
    {ResourceKind::HelpTopic, HELP_SHIP_SERIAL_ITEM, "OrderShippingSerialDlg"},
};

// Dialog templates of payments, adjustments and the balance inquiry, and their controls.
#define DLG_CUSTOMER_BALANCE 1068
#define ID_BALANCE_NAME 101
#define ID_BALANCE_AMOUNT 102
#define DLG_ACCOUNT_MATCHING 1069
#define ID_MATCH_BY_CUSTOMER 101
#define ID_MATCH_BY_INVOICE 102
#define DLG_AR_PAID 1086
// Cash, check and charge are 101 to 103 here but 104 to 106 in the invoice and order payments. In
// particular 106 is the received amount here and the charge there.
#define ID_AR_PAID_CASH 101
#define ID_AR_PAID_CHECK 102
#define ID_AR_PAID_CHARGE 103
#define ID_AR_PAID_RECEIVED 106
#define DLG_PAYMENT_PROCESSING 1087
// Payments and adjustments have separate templates and classes but share the ID_PROCESSING_ block.
// The amounts control 103 is required only of the payment template 1087, so code common to both
// must cope without it.
#define DLG_ADJUSTMENT_PROCESSING 1118
#define ID_PROCESSING_CUSTOMER 101
#define ID_PROCESSING_LIST 102
#define ID_PROCESSING_AMOUNTS 103
#define ID_PROCESSING_APPLY 90
#define ID_PROCESSING_OK 94
#define DLG_AR_APPLICATION 1088
// Shares the ID_APPLY_ block with template 1088. The table asks for terms and discount only in
// 1088 and for the current amount only in 1089; the first, second and new balance fields are
// required in both.
#define DLG_AR_ADJUSTMENT 1089
#define ID_APPLY_DATE 101
#define ID_APPLY_DAYS 102
#define ID_APPLY_TERMS 103
#define ID_APPLY_DISCOUNT 104
#define ID_APPLY_TOTAL 105
#define ID_APPLY_CREDITED 106
#define ID_APPLY_CURRENT 107
#define ID_APPLY_FIRST 108
#define ID_APPLY_SECOND 109
#define ID_APPLY_NEW_BALANCE 110

// Help topics of the payment dialogs.
#define HELP_ACCOUNT_MATCHING 5055
#define HELP_AR_PAID 5056
#define HELP_PAYMENT_PROCESSING 5057
#define HELP_ADJUSTMENT_PROCESSING 5058
#define HELP_CUSTOMER_BALANCE 5059
// The topics of the two dialogs for a single entry are numbered 5137 and 5138, away from the run
// 5055 to 5059 of the other payment dialogs.
#define HELP_AR_APPLICATION 5137
#define HELP_AR_ADJUSTMENT 5138

// The resources the payment dialogs rely on.
inline constexpr ResourceUse kPaymentResourceUses[] = {
    {ResourceKind::Dialog, DLG_CUSTOMER_BALANCE, "CustomerBalanceDlg"},
    {ResourceKind::Control, ID_BALANCE_NAME, "CustomerBalanceDlg", DLG_CUSTOMER_BALANCE},
    {ResourceKind::Control, ID_BALANCE_AMOUNT, "CustomerBalanceDlg", DLG_CUSTOMER_BALANCE},
    {ResourceKind::HelpTopic, HELP_CUSTOMER_BALANCE, "CustomerBalanceDlg"},
    {ResourceKind::Dialog, DLG_ACCOUNT_MATCHING, "AccountMatchingDlg"},
    {ResourceKind::Control, ID_MATCH_BY_CUSTOMER, "AccountMatchingDlg", DLG_ACCOUNT_MATCHING},
    {ResourceKind::Control, ID_MATCH_BY_INVOICE, "AccountMatchingDlg", DLG_ACCOUNT_MATCHING},
    {ResourceKind::HelpTopic, HELP_ACCOUNT_MATCHING, "AccountMatchingDlg"},
    {ResourceKind::Dialog, DLG_AR_PAID, "ARPaidDlg"},
    {ResourceKind::Control, ID_AR_PAID_RECEIVED, "ARPaidDlg", DLG_AR_PAID},
    {ResourceKind::Control, ID_AR_PAID_CASH, "ARPaidDlg", DLG_AR_PAID},
    {ResourceKind::Control, ID_AR_PAID_CHECK, "ARPaidDlg", DLG_AR_PAID},
    {ResourceKind::Control, ID_AR_PAID_CHARGE, "ARPaidDlg", DLG_AR_PAID},
    {ResourceKind::HelpTopic, HELP_AR_PAID, "ARPaidDlg"},
    {ResourceKind::Dialog, DLG_PAYMENT_PROCESSING, "PaymentProcessingDlg"},
    {ResourceKind::Control, ID_PROCESSING_CUSTOMER, "PaymentProcessingDlg", DLG_PAYMENT_PROCESSING},
    {ResourceKind::Control, ID_PROCESSING_LIST, "PaymentProcessingDlg", DLG_PAYMENT_PROCESSING},
    {ResourceKind::Control, ID_PROCESSING_AMOUNTS, "PaymentProcessingDlg", DLG_PAYMENT_PROCESSING},
    {ResourceKind::Control, ID_PROCESSING_APPLY, "PaymentProcessingDlg", DLG_PAYMENT_PROCESSING},
    {ResourceKind::Control, ID_PROCESSING_OK, "PaymentProcessingDlg", DLG_PAYMENT_PROCESSING},
    {ResourceKind::HelpTopic, HELP_PAYMENT_PROCESSING, "PaymentProcessingDlg"},
    {ResourceKind::Dialog, DLG_ADJUSTMENT_PROCESSING, "AdjustmentProcessingDlg"},
    {ResourceKind::Control, ID_PROCESSING_CUSTOMER, "AdjustmentProcessingDlg",
     DLG_ADJUSTMENT_PROCESSING},
    {ResourceKind::Control, ID_PROCESSING_LIST, "AdjustmentProcessingDlg",
     DLG_ADJUSTMENT_PROCESSING},
    {ResourceKind::Control, ID_PROCESSING_APPLY, "AdjustmentProcessingDlg",
     DLG_ADJUSTMENT_PROCESSING},
    {ResourceKind::Control, ID_PROCESSING_OK, "AdjustmentProcessingDlg", DLG_ADJUSTMENT_PROCESSING},
    {ResourceKind::HelpTopic, HELP_ADJUSTMENT_PROCESSING, "AdjustmentProcessingDlg"},
    {ResourceKind::Dialog, DLG_AR_APPLICATION, "ARApplicationDlg"},
    {ResourceKind::Control, ID_APPLY_TERMS, "ARApplicationDlg", DLG_AR_APPLICATION},
    {ResourceKind::Control, ID_APPLY_DISCOUNT, "ARApplicationDlg", DLG_AR_APPLICATION},
    {ResourceKind::Control, ID_APPLY_FIRST, "ARApplicationDlg", DLG_AR_APPLICATION},
    {ResourceKind::Control, ID_APPLY_SECOND, "ARApplicationDlg", DLG_AR_APPLICATION},
    {ResourceKind::Control, ID_APPLY_NEW_BALANCE, "ARApplicationDlg", DLG_AR_APPLICATION},
    {ResourceKind::HelpTopic, HELP_AR_APPLICATION, "ARApplicationDlg"},
    {ResourceKind::Dialog, DLG_AR_ADJUSTMENT, "ARAdjustmentDlg"},
    {ResourceKind::Control, ID_APPLY_CURRENT, "ARAdjustmentDlg", DLG_AR_ADJUSTMENT},
    {ResourceKind::Control, ID_APPLY_FIRST, "ARAdjustmentDlg", DLG_AR_ADJUSTMENT},
    {ResourceKind::Control, ID_APPLY_SECOND, "ARAdjustmentDlg", DLG_AR_ADJUSTMENT},
    {ResourceKind::Control, ID_APPLY_NEW_BALANCE, "ARAdjustmentDlg", DLG_AR_ADJUSTMENT},
    {ResourceKind::HelpTopic, HELP_AR_ADJUSTMENT, "ARAdjustmentDlg"},
};

// Column headings of the sales reports.
#define STR_HEADING_SALES_DETAIL 6006
// These numbers share the string table with the status-line hints, which use the command numbers
// 112 to 237 of this menu. A new heading must avoid both ranges, or one text would replace the
// other.
#define STR_HEADING_SALES_SUMMARY 6007
#define STR_HEADING_SALES_ANALYSIS 6013

// The resources the sales and order reports rely on.
inline constexpr ResourceUse kSalesReportResourceUses[] = {
    {ResourceKind::String, STR_HEADING_SALES_DETAIL, "SalesReports"},
    {ResourceKind::String, STR_HEADING_SALES_SUMMARY, "SalesReports"},
    {ResourceKind::String, STR_HEADING_SALES_ANALYSIS, "SalesReports"},
};
