/*
 * Fixes the numbers by which the stock, vendor and purchase-order code and the resource scripts
 * refer to the same menu commands, dialog templates, controls, help topics and heading strings.
 * Because the scripts see only the #define lines, an id they need has to stay a macro and cannot
 * become an enum or a constexpr. Template and help numbers are distinct within this header, while
 * control numbers repeat from one template to the next. The two tables pair ids with the name of
 * the dialog that uses them; their control rows add the template number, since a control number
 * alone is ambiguous.
 */
#pragma once

#include "platform/ResourceUses.h"

// Named ids of stock codes, serial units, vendors, purchase orders and their reports.
// The code, the resource scripts (which read only the #define lines) and the resource checks
// all use these names.

// Commands of menu 75; each command's status-line hint is the string of the same id.
#define CM_INVENTORY_CLONE 97
// The numbers follow neither the names nor the order of the lines, so look through the whole block
// before picking one for a new command. The number must also be free in the string table, because
// the hint is found there under the same id: renumbering 111 means moving string 111 with it.
#define CM_INVENTORY_DELETE 111
#define CM_INVENTORY_EDIT 102
#define CM_INVENTORY_EDIT_SERIAL 134
#define CM_INVENTORY_LABELS 226
#define CM_INVENTORY_MERGE 107
#define CM_INVENTORY_NEW 101
#define CM_INVENTORY_QUERY 109
#define CM_INVENTORY_RENAME 106
#define CM_INVENTORY_UNDELETE 110
#define CM_PO_DIRECT_RECEIVING 124
#define CM_PO_EDIT 122
#define CM_PO_NEW 121
#define CM_PO_ONLINE_CREATION 144
#define CM_PO_RECEIVING 123
#define CM_PO_VOID 214
#define CM_VENDOR_EDIT 117
#define CM_VENDOR_DELETE 118
#define CM_VENDOR_NEW 120
#define CM_REPORTS_INVENTORY_STOCK_BY_CODE 126
#define CM_REPORTS_INVENTORY_DISCOUNT_LIST 138
#define CM_REPORTS_INVENTORY_MARGIN_LIST 230
#define CM_REPORTS_INVENTORY_OVERSTOCK 139
#define CM_REPORTS_INVENTORY_REORDER 140
#define CM_REPORTS_INVENTORY_PRICE_LIST 141
#define CM_REPORTS_INVENTORY_SERIALIZED 142
#define CM_REPORTS_POS_REPRINT_PO 154
#define CM_REPORTS_POS_BACKORDER 174
#define CM_REPORTS_POS_SUMMARY_HISTORY 175
#define CM_REPORTS_POS_DETAILED_HISTORY 176
#define CM_REPORTS_VENDOR_VENDORS_BY_CODE 163
#define CM_REPORTS_VENDOR_VENDORS_BY_NAME 164
#define CM_OPTIONS_NUMBER_SEQUENCE_PO 152
#define CM_OPTIONS_NUMBER_SEQUENCE_STOCK_NUMBER 153
#define CM_OPTIONS_PURGE_HISTORY_POS 222
#define CM_OPTIONS_VERIFY_INDEXES_PO 157
#define CM_OPTIONS_VERIFY_INDEXES_STOCK_CODES 158
#define CM_OPTIONS_VERIFY_INDEXES_SERIALIZED 160
#define CM_OPTIONS_VERIFY_INDEXES_VENDORS 161
// These last commands fill holes in the ranges above: 119 lies between CM_VENDOR_DELETE 118 and
// CM_VENDOR_NEW 120, 125 between 124 and 126, and 143 between 142 and 144. A number that looks
// unused in one group may therefore be taken down here.
#define CM_VENDOR_MERGE 119
#define CM_PO_EDIT_BY_NUMBER 125
#define CM_REPORTS_INVENTORY_SELECTIVE 143
#define CM_REPORTS_INVENTORY_STOCK_VALUE 200
#define CM_OPTIONS_PURGE_HISTORY_RMA 224

// Vendor dialogs.
#define DLG_VENDOR_ENTRY 1011
// A template number goes to the form base class together with its help number, as POEntryDlg does
// with DLG_PO_ENTRY and HELP_PO_ENTRY, so a new dialog normally needs one of each.
#define DLG_VENDOR 1012
#define DLG_SELECT_VENDOR 1013
// Control numbers mean something only inside their own template. Among the vendor dialogs 101 is
// the entry text, the selection list and the vendor code, and no clash arises because the three
// sit in different templates. Two controls of one template must differ.
#define ID_VENDOR_ENTRY_TEXT 101
#define ID_VENDOR_ENTRY_PROMPT 102
#define ID_SELECT_VENDOR_LIST 101
#define ID_VENDOR_CODE 101
#define ID_VENDOR_NAME 102
// The shipping address takes 103 to 107 and the mailing address 108 to 112 in the same field
// order, so a mailing field is its shipping twin plus 5: city is 105 and 110.
#define ID_VENDOR_SHIP_STREET1 103
#define ID_VENDOR_SHIP_STREET2 104
#define ID_VENDOR_SHIP_CITY 105
#define ID_VENDOR_SHIP_STATE 106
#define ID_VENDOR_SHIP_ZIP 107
#define ID_VENDOR_MAIL_STREET1 108
#define ID_VENDOR_MAIL_STREET2 109
#define ID_VENDOR_MAIL_CITY 110
#define ID_VENDOR_MAIL_STATE 111
#define ID_VENDOR_MAIL_ZIP 112
#define ID_VENDOR_CONTACT 113
#define ID_VENDOR_PHONE 114
#define ID_VENDOR_EXTENSION 115
#define ID_VENDOR_FAX 116
#define ID_VENDOR_SERVICE_PHONE 117
#define ID_VENDOR_TECH_PHONE 118
#define ID_VENDOR_TERMS 119
#define ID_VENDOR_CUSTOMER_NUMBER 120
#define ID_VENDOR_MAIL_SAME 124
// The notes control has 95 here, in ID_PO_NOTES and in ID_CODE_NOTES, below the data fields that
// start at 101.
#define ID_VENDOR_NOTES 95
// Help numbers do not run parallel to template numbers: template 1012 has topic 5053 and template
// 1013 has topic 5052. Look the pair up and never derive one from the other.
#define HELP_VENDOR_ENTRY 5038
#define HELP_VENDOR 5053
#define HELP_SELECT_VENDOR 5052

// Purchase-order entry dialogs.
#define DLG_PO_CREATE 1014
// POOnlineItemDlg can also be built on this template, for an inserted line; it then fills just the
// ID_PO_ITEM controls and skips those that exist on 1065 alone.
#define DLG_PO_ITEM 1015
#define DLG_PO_ENTRY 1016
#define DLG_SELECT_PO 1017
#define ID_PO_VENDOR 101
#define ID_PO_LIST 102
#define ID_PO_TOTAL 103
// The list dialogs share a habit of 90 for edit, 91 for insert and 92 for delete, with 94 for OK
// where there is such a button. Each dialog still has names of its own, so one template can change
// without touching the others.
#define ID_PO_EDIT_LINE 90
#define ID_PO_INSERT_LINE 91
#define ID_PO_DELETE_LINE 92
// This is an ordinary button number, not IdOk: POCreateDlg has to connect it to okPressed()
// itself, or the button would do nothing.
#define ID_PO_OK 94
#define ID_PO_NOTES 95
// The six item controls from 101 to 106 are used on two templates, 1015 and 1065. Renumbering one
// of them means changing both templates.
#define ID_PO_ITEM_CODE 101
#define ID_PO_ITEM_MANUFACTURER 102
#define ID_PO_ITEM_MODEL 103
#define ID_PO_ITEM_ON_HAND 104
#define ID_PO_ITEM_QUANTITY 105
#define ID_PO_ITEM_COST 106
// Here the prompt is 101 and the text 102. The vendor entry has them the other way round (text
// 101, prompt 102), and the stock code entry uses 102 and 103, so the names cannot be swapped
// between these dialogs.
#define ID_PO_ENTRY_PROMPT 101
#define ID_PO_ENTRY_TEXT 102
#define ID_SELECT_PO_LIST 101
#define HELP_PO_CREATE 5040
#define HELP_PO_ITEM 5041
#define HELP_PO_ENTRY 5105
#define HELP_SELECT_PO 5108

// On-line purchase-order creation.
#define DLG_PO_ONLINE 1064
#define DLG_PO_ONLINE_ITEM 1065
// List, total and buttons have the same values as in the ordinary PO dialog (102, 103, 90 to 92
// and 94), but they belong to template 1064.
#define ID_PO_ONLINE_LIST 102
#define ID_PO_ONLINE_TOTAL 103
#define ID_PO_ONLINE_EDIT 90
#define ID_PO_ONLINE_INSERT 91
#define ID_PO_ONLINE_DELETE 92
#define ID_PO_ONLINE_OK 94
// Numbering goes on at 107 because 101 to 106 on this template are the ID_PO_ITEM controls from
// code to cost.
#define ID_PO_ONLINE_ITEM_DESCRIPTION 107
#define ID_PO_ONLINE_ITEM_ALLOCATED 108
#define ID_PO_ONLINE_ITEM_ON_ORDER 109
#define ID_PO_ONLINE_ITEM_SUGGESTED 110
// Only the first of the five has a name; POOnlineItemDlg reaches the others as
// ID_PO_ONLINE_ITEM_HISTORY + n, so entry 4 is 118. The five must stay consecutive, and a sixth
// would land on 119, the vendor text.
#define ID_PO_ONLINE_ITEM_HISTORY 114  // 114 to 118, one vendor-history entry each
#define ID_PO_ONLINE_ITEM_VENDOR 119
// The button opens the vendor selection, and the chosen code is then shown in the text control
// 119.
#define ID_PO_ONLINE_ITEM_VENDOR_BUTTON 8
#define HELP_PO_ONLINE 5042
#define HELP_PO_ONLINE_ITEM 5043

// Purchase-order receiving and price modification dialogs.
#define DLG_PO_RECEIVING 1018
#define DLG_PO_RECEIVE_ITEM 1019
#define DLG_PO_RECEIVE_SERIAL 1020
// Direct receiving has its own template and help topic but is listed below under the same dialog
// name as 1018, POReceivingDlg. The controls that dialog relies on must therefore carry the same
// numbers on both templates; the table checks the list, 102, on each.
#define DLG_PO_DIRECT_RECEIVING 1027
#define DLG_PRICING_ADJ 1116
#define DLG_PRICING 1117
#define ID_RECEIVING_VENDOR 101
#define ID_RECEIVING_LIST 102
#define ID_RECEIVING_ALL 10
#define ID_RECEIVING_RECEIVE 90
#define ID_RECEIVING_INSERT 91
#define ID_RECEIVING_DELETE 92
#define ID_RECEIVING_OK 94
// These names serve both 1019 and 1020: the table below looks for the quantity on the first and
// for the cost on the second.
#define ID_RECEIVE_ITEM_CODE 101
#define ID_RECEIVE_ITEM_MANUFACTURER 102
#define ID_RECEIVE_ITEM_MODEL 103
#define ID_RECEIVE_ITEM_BEFORE 104
#define ID_RECEIVE_ITEM_QUANTITY 105
#define ID_RECEIVE_ITEM_COST 106
#define ID_PRICING_LIST 101
#define ID_PRICING_EDIT 90
// The adjustment controls belong to template 1116, so their 101 does not collide with
// ID_PRICING_LIST, which is 101 on template 1117.
#define ID_PRICING_ADJ_CODE 101
#define ID_PRICING_ADJ_NEW_COST 102
#define ID_PRICING_ADJ_CURRENT_COST 136
#define ID_PRICING_ADJ_ACCEPT 16
#define HELP_PO_RECEIVING 5048
#define HELP_PO_RECEIVE_ITEM 5045
#define HELP_PO_RECEIVE_SERIAL 5044
#define HELP_PO_DIRECT_RECEIVING 5039
// This topic is paired with PricingDlg, template 1117; the table has no help row for the
// adjustment dialog, 1116.
#define HELP_PRICING 5123

// The vendor and purchase-order resources inventory relies on.
inline constexpr ResourceUse kVendorResourceUses[] = {
    {ResourceKind::Dialog, DLG_VENDOR_ENTRY, "VendorEntryDlg"},
    {ResourceKind::Dialog, DLG_VENDOR, "VendorDlg"},
    {ResourceKind::Dialog, DLG_SELECT_VENDOR, "SelectVendorDlg"},
    {ResourceKind::HelpTopic, HELP_VENDOR_ENTRY, "VendorEntryDlg"},
    {ResourceKind::HelpTopic, HELP_VENDOR, "VendorDlg"},
    {ResourceKind::HelpTopic, HELP_SELECT_VENDOR, "SelectVendorDlg"},
    {ResourceKind::Dialog, DLG_PO_CREATE, "POCreateDlg"},
    {ResourceKind::Dialog, DLG_PO_ITEM, "POCreateItemDlg"},
    {ResourceKind::Dialog, DLG_PO_ENTRY, "POEntryDlg"},
    {ResourceKind::Dialog, DLG_SELECT_PO, "SelectOutstandingPODlg"},
    {ResourceKind::HelpTopic, HELP_PO_CREATE, "POCreateDlg"},
    {ResourceKind::HelpTopic, HELP_PO_ITEM, "POCreateItemDlg"},
    {ResourceKind::HelpTopic, HELP_PO_ENTRY, "POEntryDlg"},
    {ResourceKind::HelpTopic, HELP_SELECT_PO, "SelectOutstandingPODlg"},
    {ResourceKind::Control, ID_PO_LIST, "POCreateDlg", DLG_PO_CREATE},
    {ResourceKind::Control, ID_PO_TOTAL, "POCreateDlg", DLG_PO_CREATE},
    {ResourceKind::Control, ID_PO_ITEM_COST, "POCreateItemDlg", DLG_PO_ITEM},
    {ResourceKind::Control, ID_PO_ENTRY_TEXT, "POEntryDlg", DLG_PO_ENTRY},
    {ResourceKind::Control, ID_SELECT_PO_LIST, "SelectOutstandingPODlg", DLG_SELECT_PO},
    {ResourceKind::Dialog, DLG_PO_ONLINE, "POOnlineDlg"},
    {ResourceKind::Dialog, DLG_PO_ONLINE_ITEM, "POOnlineItemDlg"},
    {ResourceKind::HelpTopic, HELP_PO_ONLINE, "POOnlineDlg"},
    {ResourceKind::HelpTopic, HELP_PO_ONLINE_ITEM, "POOnlineItemDlg"},
    {ResourceKind::Control, ID_PO_ONLINE_LIST, "POOnlineDlg", DLG_PO_ONLINE},
    {ResourceKind::Control, ID_PO_ONLINE_TOTAL, "POOnlineDlg", DLG_PO_ONLINE},
    {ResourceKind::Control, ID_PO_ONLINE_ITEM_SUGGESTED, "POOnlineItemDlg", DLG_PO_ONLINE_ITEM},
    {ResourceKind::Control, ID_PO_ONLINE_ITEM_VENDOR, "POOnlineItemDlg", DLG_PO_ONLINE_ITEM},
    {ResourceKind::Control, ID_PO_ONLINE_ITEM_HISTORY, "POOnlineItemDlg", DLG_PO_ONLINE_ITEM},
    {ResourceKind::Control, ID_PO_ITEM_QUANTITY, "POOnlineItemDlg", DLG_PO_ONLINE_ITEM},
    {ResourceKind::Dialog, DLG_PO_RECEIVING, "POReceivingDlg"},
    {ResourceKind::Dialog, DLG_PO_RECEIVE_ITEM, "POReceiveNSerialDlg"},
    {ResourceKind::Dialog, DLG_PO_RECEIVE_SERIAL, "POReceiveSerialDlg"},
    {ResourceKind::Dialog, DLG_PO_DIRECT_RECEIVING, "POReceivingDlg"},
    {ResourceKind::Dialog, DLG_PRICING, "PricingDlg"},
    {ResourceKind::Dialog, DLG_PRICING_ADJ, "PricingAdjDlg"},
    {ResourceKind::HelpTopic, HELP_PO_RECEIVING, "POReceivingDlg"},
    {ResourceKind::HelpTopic, HELP_PO_RECEIVE_ITEM, "POReceiveNSerialDlg"},
    {ResourceKind::HelpTopic, HELP_PO_RECEIVE_SERIAL, "POReceiveSerialDlg"},
    {ResourceKind::HelpTopic, HELP_PO_DIRECT_RECEIVING, "POReceivingDlg"},
    {ResourceKind::HelpTopic, HELP_PRICING, "PricingDlg"},
    {ResourceKind::Control, ID_RECEIVING_LIST, "POReceivingDlg", DLG_PO_RECEIVING},
    {ResourceKind::Control, ID_RECEIVING_LIST, "POReceivingDlg", DLG_PO_DIRECT_RECEIVING},
    {ResourceKind::Control, ID_RECEIVE_ITEM_QUANTITY, "POReceiveNSerialDlg", DLG_PO_RECEIVE_ITEM},
    {ResourceKind::Control, ID_RECEIVE_ITEM_COST, "POReceiveSerialDlg", DLG_PO_RECEIVE_SERIAL},
};

// Column headings of the inventory reports (string table).
#define STR_HEADING_OVERSTOCK 6001
// Headings live in the same string table as the command hints, so the two sets must not overlap:
// hints use the command numbers, 97 to 230, and headings start at 6001. The run has holes, for
// instance between 6005 and 6008.
#define STR_HEADING_REORDER 6002
#define STR_HEADING_SELECTIVE_STOCK 6003
#define STR_HEADING_DISCOUNT_LIST 6004
#define STR_HEADING_PRICE_LIST 6005
#define STR_HEADING_STOCK_BY_CODE 6008
#define STR_HEADING_STOCK_VALUE 6009
#define STR_HEADING_MARGIN_LIST 6014

// Dialog templates of the stock codes and their controls.
#define DLG_STOCK_CODE_ENTRY 1000
#define ID_CODE_ENTRY_PROMPT 102
#define ID_CODE_ENTRY_TEXT 103
#define DLG_STOCK_CODE 1005
#define ID_CODE_CODE 101
// The fields of the stock code dialog run from 118 upwards, apart from the code at 101 and the
// notes at 95. The query and criteria dialogs below repeat many of these values for the same
// fields.
#define ID_CODE_CATEGORY 118
#define ID_CODE_SUB_CATEGORY 119
#define ID_CODE_MANUFACTURER 120
#define ID_CODE_MODEL 121
#define ID_CODE_DESCRIPTION 122
#define ID_CODE_LOCATION 123
#define ID_CODE_MINIMUM 124
#define ID_CODE_MAXIMUM 125
#define ID_CODE_SERIALIZED 126
#define ID_CODE_WEIGHT 127
#define ID_CODE_TAXABLE 128
#define ID_CODE_GST 129
#define ID_CODE_NON_DEPLETING 130
#define ID_CODE_LIST_PRICE 131
#define ID_CODE_SALE_PRICE 132
// The three discounts are consecutive, 133 to 135, here and again in the query dialog.
#define ID_CODE_DISCOUNT1 133
#define ID_CODE_DISCOUNT2 134
#define ID_CODE_DISCOUNT3 135
#define ID_CODE_COST 136
#define ID_CODE_ON_HAND 137
#define ID_CODE_VENDOR 138
#define ID_CODE_UNIT 140
#define ID_CODE_NOTES 95
#define DLG_SELECT_CODE 1007
#define ID_SELECT_CODE_LIST 101
#define DLG_SELECT_DELETED_CODE 1052
#define ID_SELECT_DELETED_LIST 101
#define DLG_CODE_QUERY 1055
#define ID_QUERY_CODE 101
// From here to the on-hand quantity the values match the ID_CODE names, for example 120 for the
// manufacturer and 131 for the list price. That match ends with the next control, so use the
// ID_QUERY names on template 1055.
#define ID_QUERY_MANUFACTURER 120
#define ID_QUERY_MODEL 121
#define ID_QUERY_DESCRIPTION 122
#define ID_QUERY_UNIT 140
#define ID_QUERY_LIST_PRICE 131
#define ID_QUERY_SALE_PRICE 132
#define ID_QUERY_DISCOUNT1 133
#define ID_QUERY_DISCOUNT2 134
#define ID_QUERY_DISCOUNT3 135
#define ID_QUERY_ON_HAND 137
// On this template 138 is the allocated quantity, whereas on the stock code dialog 138 is the
// vendor. Mixing up the two sets of names would compile and address the wrong field.
#define ID_QUERY_ALLOCATED 138
#define ID_QUERY_ON_ORDER 139
#define ID_QUERY_AVAILABLE 141
#define DLG_SECONDARY_CRITERIA 1070
#define ID_CRITERIA_TITLE 101
// The criteria fields reuse the stock code dialog's numbers: 118 category, 120 manufacturer, 121
// model and 122 description.
#define ID_CRITERIA_MANUFACTURER 120
#define ID_CRITERIA_CATEGORY 118
#define ID_CRITERIA_MODEL 121
#define ID_CRITERIA_DESCRIPTION 122
#define DLG_CODE_LABEL 1111
#define ID_LABEL_LIST 101
#define ID_LABEL_BARCODE 102
#define ID_LABEL_INSERT 91
#define ID_LABEL_EDIT 90
#define ID_LABEL_DELETE 92
#define DLG_LABEL_QUANTITY 1112
#define ID_LABEL_QTY_CODE 101
#define ID_LABEL_QTY_MANUFACTURER 102
#define ID_LABEL_QTY_MODEL 103
#define ID_LABEL_QTY_DESCRIPTION 104
#define ID_LABEL_QTY_LIST_PRICE 105
#define ID_LABEL_QTY_SALE_PRICE 106
// The quantity does not continue the run of 101 to 106 above it but jumps to 137.
#define ID_LABEL_QTY_QUANTITY 137
#define DLG_SERIAL_MULTIPLE 1021
#define ID_SERIAL_BEGIN 101
#define ID_SERIAL_END 102
#define DLG_SERIAL_ENTRY 1022
#define ID_SERIAL_TEXT 101
#define DLG_SERIAL_PROCESSING 1023
#define ID_SERIAL_LIST 101
#define ID_SERIAL_INSERT 91
#define ID_SERIAL_EDIT 90
#define ID_SERIAL_DELETE 92
#define ID_SERIAL_OK 94
// Names of the two serial selections differ by one letter. DLG_SELECT_SERIAL, 1040 with topic
// 5031, belongs to SelectSerialDlg; DLG_SELECT_SERIALS, 1119 with topic 5128, belongs to
// SelectMultipleSerialDlg.
#define DLG_SELECT_SERIAL 1040
#define ID_SELECT_SERIAL_LIST 101
#define DLG_SERIAL_ITEM 1041
#define ID_SERIAL_ITEM_CODE 101
#define ID_SERIAL_ITEM_SERIAL 102
#define ID_SERIAL_ITEM_STOCK_NUMBER 103
#define ID_SERIAL_ITEM_PO 104
#define ID_SERIAL_ITEM_DATE 105
#define ID_SERIAL_ITEM_COST 106
#define ID_SERIAL_ITEM_INVOICE 107
#define ID_SERIAL_ITEM_SO 108
#define ID_SERIAL_ITEM_DELETED 109
#define DLG_SELECT_SERIALS 1119
#define ID_SELECT_SERIALS_LIST 101

// Help topics of the dialogs.
#define HELP_SERIAL_ENTRY 5030
#define HELP_SELECT_SERIAL 5031
#define HELP_SERIAL_ITEM 5032
#define HELP_SERIAL_PROCESSING 5046
#define HELP_SERIAL_MULTIPLE 5047
#define HELP_SELECT_SERIALS 5128
#define HELP_STOCK_CODE_ENTRY 5028
#define HELP_STOCK_CODE 5029
#define HELP_CODE_LABEL 5033
#define HELP_LABEL_QUANTITY 5034
#define HELP_CODE_QUERY 5036
#define HELP_SELECT_DELETED_CODE 5037
#define HELP_SELECT_CODE 5106
#define HELP_SECONDARY_CRITERIA 5110

// The resources inventory relies on.
inline constexpr ResourceUse kInventoryResourceUses[] = {
    {ResourceKind::Dialog, DLG_STOCK_CODE_ENTRY, "StockCodeEntryDlg"},
    {ResourceKind::Dialog, DLG_STOCK_CODE, "StockCodeDlg"},
    {ResourceKind::Dialog, DLG_SELECT_CODE, "SelectCodeDlg"},
    {ResourceKind::Dialog, DLG_SELECT_DELETED_CODE, "SelectDeletedCodeDlg"},
    {ResourceKind::Dialog, DLG_CODE_QUERY, "CodeQueryDlg"},
    {ResourceKind::Dialog, DLG_SECONDARY_CRITERIA, "SecondaryCriteriaDlg"},
    {ResourceKind::Dialog, DLG_CODE_LABEL, "CodeLabelDlg"},
    {ResourceKind::Dialog, DLG_LABEL_QUANTITY, "LabelQuantityDlg"},
    {ResourceKind::HelpTopic, HELP_STOCK_CODE_ENTRY, "StockCodeEntryDlg"},
    {ResourceKind::HelpTopic, HELP_STOCK_CODE, "StockCodeDlg"},
    {ResourceKind::HelpTopic, HELP_SELECT_CODE, "SelectCodeDlg"},
    {ResourceKind::HelpTopic, HELP_SELECT_DELETED_CODE, "SelectDeletedCodeDlg"},
    {ResourceKind::HelpTopic, HELP_CODE_QUERY, "CodeQueryDlg"},
    {ResourceKind::HelpTopic, HELP_SECONDARY_CRITERIA, "SecondaryCriteriaDlg"},
    {ResourceKind::HelpTopic, HELP_CODE_LABEL, "CodeLabelDlg"},
    {ResourceKind::HelpTopic, HELP_LABEL_QUANTITY, "LabelQuantityDlg"},
    {ResourceKind::Control, ID_CODE_ENTRY_PROMPT, "StockCodeEntryDlg", DLG_STOCK_CODE_ENTRY},
    {ResourceKind::Control, ID_CODE_ENTRY_TEXT, "StockCodeEntryDlg", DLG_STOCK_CODE_ENTRY},
    {ResourceKind::Control, ID_CODE_NOTES, "StockCodeDlg", DLG_STOCK_CODE},
    {ResourceKind::Control, ID_CODE_VENDOR, "StockCodeDlg", DLG_STOCK_CODE},
    {ResourceKind::Control, ID_SELECT_CODE_LIST, "SelectCodeDlg", DLG_SELECT_CODE},
    {ResourceKind::Control, ID_SELECT_DELETED_LIST, "SelectDeletedCodeDlg",
     DLG_SELECT_DELETED_CODE},
    {ResourceKind::Control, ID_QUERY_AVAILABLE, "CodeQueryDlg", DLG_CODE_QUERY},
    {ResourceKind::Control, ID_CRITERIA_TITLE, "SecondaryCriteriaDlg", DLG_SECONDARY_CRITERIA},
    {ResourceKind::Control, ID_LABEL_BARCODE, "CodeLabelDlg", DLG_CODE_LABEL},
    {ResourceKind::Control, ID_LABEL_QTY_QUANTITY, "LabelQuantityDlg", DLG_LABEL_QUANTITY},
    {ResourceKind::Dialog, 1082, "StockCodeDlg notes"},
    {ResourceKind::Dialog, DLG_SERIAL_MULTIPLE, "SerialMultipleEntryDlg"},
    {ResourceKind::Dialog, DLG_SERIAL_ENTRY, "SerialEntryDlg"},
    {ResourceKind::Dialog, DLG_SERIAL_PROCESSING, "SerialProcessingDlg"},
    {ResourceKind::Dialog, DLG_SELECT_SERIALS, "SelectMultipleSerialDlg"},
    {ResourceKind::Dialog, DLG_SELECT_SERIAL, "SelectSerialDlg"},
    {ResourceKind::Dialog, DLG_SERIAL_ITEM, "SerialDlg"},
    {ResourceKind::HelpTopic, HELP_SELECT_SERIAL, "SelectSerialDlg"},
    {ResourceKind::HelpTopic, HELP_SERIAL_ITEM, "SerialDlg"},
    {ResourceKind::Control, ID_SERIAL_ITEM_DELETED, "SerialDlg", DLG_SERIAL_ITEM},
    {ResourceKind::HelpTopic, HELP_SERIAL_MULTIPLE, "SerialMultipleEntryDlg"},
    {ResourceKind::HelpTopic, HELP_SERIAL_ENTRY, "SerialEntryDlg"},
    {ResourceKind::HelpTopic, HELP_SERIAL_PROCESSING, "SerialProcessingDlg"},
    {ResourceKind::HelpTopic, HELP_SELECT_SERIALS, "SelectMultipleSerialDlg"},
    {ResourceKind::Control, ID_SERIAL_END, "SerialMultipleEntryDlg", DLG_SERIAL_MULTIPLE},
    {ResourceKind::Control, ID_SERIAL_TEXT, "SerialEntryDlg", DLG_SERIAL_ENTRY},
    {ResourceKind::Control, ID_SERIAL_OK, "SerialProcessingDlg", DLG_SERIAL_PROCESSING},
    {ResourceKind::Control, ID_SELECT_SERIALS_LIST, "SelectMultipleSerialDlg", DLG_SELECT_SERIALS},
};
