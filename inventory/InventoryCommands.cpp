/*
 * Maps the menu command ids for stock codes, serials, purchase orders, vendors and their reports
 * to the functions that carry them out. Each row holds a command id, a pointer to a TUser member
 * or null, and a handler or null. Most handlers come from runFunc, which is given a class and one
 * of its methods; the stock reports use runReport instead, because one method serves several ids
 * and needs to know which was chosen. The table is constant and is handed out as a view, so the
 * lookup and the use of the TUser member are up to the caller.
 */
#include "inventory/InventoryCommands.h"

#include "inventory/CodeFunc.h"
#include "inventory/CodeReports.h"
#include "inventory/InventoryResources.h"
#include "inventory/POFunc.h"
#include "inventory/POReports.h"
#include "inventory/SerialFunc.h"
#include "inventory/SerialReports.h"
#include "inventory/VendorFunc.h"
#include "inventory/VendorReports.h"
#include "storage/TUser.h"

namespace {

// The report commands that take their own id as the report to print.
template <class Func, void (Func::*operation)(int16_t)>
void runReport(Window& owner, int16_t id) {
    // The object is built for this one command and destroyed on return, so nothing carries over
    // between runs: the criteria ranges in CodeReports, for example, start anew each time. The
    // operation is a template argument, which makes each instance a plain function that can stand
    // in the table.
    Func func(&owner);
    (func.*operation)(id);
}
// For the reports over all codes, printed in index order with totals at the end. A new id routed
// here also needs a row in kTitles and a case in stockReportLine, otherwise it prints with the
// Stock by Code title and layout.
constexpr auto stockReport = runReport<CodeReports, &CodeReports::stockReport>;
// For the reports that ask for criteria before the output. The choice between this handler and
// stockReport is made only by the table row, as CodeReports does not check that an id belongs to
// the method it reaches.
constexpr auto selectiveReport = runReport<CodeReports, &CodeReports::selectiveStockReport>;

// clang-format off
const CommandRow kCommands[] = {
    {CM_INVENTORY_CLONE, &TUser::modifyCodes, runFunc<CodeFunc, &CodeFunc::cloneCode>},
    {CM_INVENTORY_DELETE, &TUser::modifyCodes, runFunc<CodeFunc, &CodeFunc::deleteCode>},
    {CM_INVENTORY_EDIT, &TUser::modifyCodes, runFunc<CodeFunc, &CodeFunc::editCode>},
    {CM_INVENTORY_EDIT_SERIAL, &TUser::modifyCodes, runFunc<SerialFunc, &SerialFunc::editSerial>},
    {CM_INVENTORY_LABELS, nullptr, runFunc<CodeFunc, &CodeFunc::stockLabelsCommand>},
    {CM_INVENTORY_MERGE, &TUser::modifyCodes, runFunc<CodeFunc, &CodeFunc::mergeCodes>},
    {CM_INVENTORY_NEW, &TUser::addCodes, runFunc<CodeFunc, &CodeFunc::newCodeCommand>},
    {CM_INVENTORY_QUERY, &TUser::queryCodes, runFunc<CodeFunc, &CodeFunc::queryCode>},
    {CM_INVENTORY_RENAME, &TUser::modifyCodes, runFunc<CodeFunc, &CodeFunc::renameCode>},
    {CM_INVENTORY_UNDELETE, &TUser::modifyCodes, runFunc<CodeFunc, &CodeFunc::undeleteCode>},
    {CM_PO_DIRECT_RECEIVING, &TUser::receivePOs, runFunc<POFunc, &POFunc::directReceiving>},
    {CM_PO_EDIT, &TUser::createEditPOs, runFunc<POFunc, &POFunc::editPO>},
    {CM_PO_NEW, &TUser::createEditPOs, runFunc<POFunc, &POFunc::newPO>},
    {CM_PO_ONLINE_CREATION, &TUser::createEditPOs, runFunc<POFunc, &POFunc::onlineCreation>},
    {CM_PO_RECEIVING, &TUser::receivePOs, runFunc<POFunc, &POFunc::receivePO>},
    {CM_PO_VOID, &TUser::createEditPOs, runFunc<POFunc, &POFunc::voidPO>},
    {CM_VENDOR_EDIT, &TUser::editVendors, runFunc<VendorFunc, &VendorFunc::editVendor>},
    {CM_VENDOR_DELETE, &TUser::editVendors, runFunc<VendorFunc, &VendorFunc::deleteVendor>},
    {CM_VENDOR_NEW, &TUser::createVendors, runFunc<VendorFunc, &VendorFunc::newVendorCommand>},
    {CM_REPORTS_INVENTORY_STOCK_BY_CODE, &TUser::inventoryReports, stockReport},
    {CM_REPORTS_INVENTORY_DISCOUNT_LIST, &TUser::inventoryReports, selectiveReport},
    {CM_REPORTS_INVENTORY_MARGIN_LIST, nullptr, selectiveReport},
    {CM_REPORTS_INVENTORY_OVERSTOCK, &TUser::inventoryReports, stockReport},
    {CM_REPORTS_INVENTORY_REORDER, &TUser::inventoryReports, stockReport},
    {CM_REPORTS_INVENTORY_PRICE_LIST, &TUser::inventoryReports, selectiveReport},
    {CM_REPORTS_INVENTORY_SERIALIZED, &TUser::inventoryReports, runFunc<SerialReports, &SerialReports::serializedReport>},
    {CM_REPORTS_POS_REPRINT_PO, &TUser::poReports, runFunc<POFunc, &POFunc::reprintPO>},
    {CM_REPORTS_POS_BACKORDER, &TUser::poReports, runFunc<POReports, &POReports::backorderReport>},
    {CM_REPORTS_POS_SUMMARY_HISTORY, &TUser::poReports, runFunc<POReports, &POReports::summaryReport>},
    {CM_REPORTS_POS_DETAILED_HISTORY, &TUser::poReports, runFunc<POReports, &POReports::detailedReport>},
    {CM_REPORTS_VENDOR_VENDORS_BY_CODE, &TUser::vendorReports, runFunc<VendorReports, &VendorReports::printByCode>},
    {CM_REPORTS_VENDOR_VENDORS_BY_NAME, &TUser::vendorReports, runFunc<VendorReports, &VendorReports::printByName>},
    {CM_OPTIONS_NUMBER_SEQUENCE_PO, &TUser::numberSequences, runFunc<POFunc, &POFunc::setPOSequence>},
    {CM_OPTIONS_NUMBER_SEQUENCE_STOCK_NUMBER, &TUser::numberSequences, runFunc<SerialFunc, &SerialFunc::setStockNumberSequence>},
    {CM_OPTIONS_PURGE_HISTORY_POS, &TUser::purgeHistory, runFunc<POFunc, &POFunc::purgeHistory>},
    {CM_OPTIONS_VERIFY_INDEXES_PO, nullptr, runFunc<POFunc, &POFunc::verifyIndexes>},
    {CM_OPTIONS_VERIFY_INDEXES_STOCK_CODES, nullptr, runFunc<CodeFunc, &CodeFunc::verifyIndex>},
    {CM_OPTIONS_VERIFY_INDEXES_SERIALIZED, nullptr, runFunc<SerialFunc, &SerialFunc::verifyIndexes>},
    {CM_OPTIONS_VERIFY_INDEXES_VENDORS, nullptr, runFunc<VendorReports, &VendorReports::verifyIndexes>},
    {CM_VENDOR_MERGE, &TUser::editVendors, runFunc<VendorFunc, &VendorFunc::mergeVendors>},
    {CM_PO_EDIT_BY_NUMBER, nullptr, runFunc<POFunc, &POFunc::editPO>},
    {CM_REPORTS_INVENTORY_SELECTIVE, &TUser::inventoryReports, selectiveReport},
    {CM_REPORTS_INVENTORY_STOCK_VALUE, &TUser::inventoryReports, stockReport},
    {CM_OPTIONS_PURGE_HISTORY_RMA, &TUser::purgeHistory, nullptr},
};
// clang-format on

}  // namespace

std::span<const CommandRow> inventoryCommands() {
    // The span refers to the static array without copying it, so it stays valid for as long as the
    // program runs and takes its length from the array when rows are added. A row may have a null
    // handler, as the RMA purge does, so a caller must test for that before calling through it.
    return kCommands;
}
