#pragma once

#include "platform/ResourceUses.h"

// Templates, controls and help topics of the customer dialogs.
namespace salesids {

inline constexpr int kCustDlg = 1008;
inline constexpr int kSelectCustDlg = 1009;
inline constexpr int kCustNameEntryDlg = 1010;
inline constexpr int kSelectDeletedCustDlg = 1056;
inline constexpr int kPurchaseHistoryDlg = 1059;
inline constexpr int kSummaryPurchaseHistoryDlg = 1107;
inline constexpr int kCustomerNotesDlg = 1082;

inline constexpr int kHelpCustDlg = 5049;
inline constexpr int kHelpCustNameEntry = 5014;
inline constexpr int kHelpSelectCust = 5015;
inline constexpr int kHelpSelectDeletedCust = 5051;
inline constexpr int kHelpPurchaseHistory = 5119;

// CustDlg: the text edits 101-119 in record order, then the other controls.
inline constexpr int kLastName = 101;
inline constexpr int kFirstName = 102;
inline constexpr int kPhone = 114;
inline constexpr int kExtension = 115;
inline constexpr int kFax = 116;
inline constexpr int kPricing = 120;
inline constexpr int kBadCheck = 121;
inline constexpr int kNoDelete = 122;
inline constexpr int kTaxExempt = 123;
inline constexpr int kMailingIsShipping = 124;
inline constexpr int kCustNumber = 125;
inline constexpr int kDiscount = 126;
inline constexpr int kNotesButton = 95;

// The prompt, the lists.
inline constexpr int kPromptEdit = 101;
inline constexpr int kPromptText = 102;
inline constexpr int kList = 101;
inline constexpr int kNewButton = 93;

}  // namespace salesids

inline constexpr ResourceUse kSalesResourceUses[] = {
    {ResourceKind::Dialog, salesids::kCustDlg, "CustDlg"},
    {ResourceKind::Dialog, salesids::kSelectCustDlg, "SelectCustDlg"},
    {ResourceKind::Dialog, salesids::kCustNameEntryDlg, "CustNameEntryDlg"},
    {ResourceKind::Dialog, salesids::kSelectDeletedCustDlg, "SelectDeletedCustDlg"},
    {ResourceKind::Dialog, salesids::kPurchaseHistoryDlg, "PurchaseHistoryDlg"},
    {ResourceKind::Dialog, salesids::kSummaryPurchaseHistoryDlg, "PurchaseHistoryDlg"},
    {ResourceKind::Control, 95, "CustDlg", salesids::kCustDlg},
    {ResourceKind::Control, 120, "CustDlg", salesids::kCustDlg},
    {ResourceKind::Control, 121, "CustDlg", salesids::kCustDlg},
    {ResourceKind::Control, 122, "CustDlg", salesids::kCustDlg},
    {ResourceKind::Control, 123, "CustDlg", salesids::kCustDlg},
    {ResourceKind::Control, 124, "CustDlg", salesids::kCustDlg},
    {ResourceKind::Control, 125, "CustDlg", salesids::kCustDlg},
    {ResourceKind::Control, 126, "CustDlg", salesids::kCustDlg},
    {ResourceKind::Control, 101, "SelectCustDlg", salesids::kSelectCustDlg},
    {ResourceKind::Control, 93, "SelectCustDlg", salesids::kSelectCustDlg},
    {ResourceKind::Control, 101, "CustNameEntryDlg", salesids::kCustNameEntryDlg},
    {ResourceKind::Control, 102, "CustNameEntryDlg", salesids::kCustNameEntryDlg},
    {ResourceKind::Control, 101, "SelectDeletedCustDlg", salesids::kSelectDeletedCustDlg},
    {ResourceKind::Control, 101, "PurchaseHistoryDlg", salesids::kPurchaseHistoryDlg},
    {ResourceKind::Control, 101, "PurchaseHistoryDlg", salesids::kSummaryPurchaseHistoryDlg},
    {ResourceKind::HelpTopic, salesids::kHelpCustDlg, "CustDlg"},
    {ResourceKind::HelpTopic, salesids::kHelpCustNameEntry, "CustNameEntryDlg"},
    {ResourceKind::HelpTopic, salesids::kHelpSelectCust, "SelectCustDlg"},
    {ResourceKind::HelpTopic, salesids::kHelpSelectDeletedCust, "SelectDeletedCustDlg"},
    {ResourceKind::HelpTopic, salesids::kHelpPurchaseHistory, "PurchaseHistoryDlg"},
};
