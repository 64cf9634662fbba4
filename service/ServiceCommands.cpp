/*
 * Ties each service command id to a TUser member and to the handler that carries the command out.
 * Most rows use runFunc with a method of SOFunc or SOReports. The four sales rows use runSales
 * instead, because their methods need the command id as an argument. serviceCommands hands out the
 * whole table, and the row for verifying indexes holds a null in place of a TUser member.
 */
#include "service/ServiceCommands.h"

#include "service/SOFunc.h"
#include "service/SOReports.h"
#include "service/ServiceResources.h"
#include "storage/TUser.h"

namespace {

// The sales reports of a day or a month: the command says which.
template <void (SOReports::*operation)(int16_t)>
void runSales(Window& owner, int16_t id) {
    // The object lives for one command, so its criteria and totals start anew with each report.
    // Commands 208 and 209 both reach summarySales, and the id passed on tells day from month.
    SOReports reports(&owner);
    (reports.*operation)(id);
}

// clang-format off
const CommandRow kCommands[] = {
    {CM_SERVICE_NEW_SO, &TUser::createServiceOrders, runFunc<SOFunc, &SOFunc::newSO>},
    {CM_SERVICE_EDIT_SO, &TUser::editServiceOrders, runFunc<SOFunc, &SOFunc::editSO>},
    {CM_SERVICE_COMPLETE_SO, &TUser::completeServiceOrders, runFunc<SOFunc, &SOFunc::completeSO>},
    {CM_REPORTS_SERVICE_REPRINT_SERVICE_ORDER, &TUser::serviceReports, runFunc<SOFunc, &SOFunc::reprintSO>},
    {CM_REPORTS_SERVICE_OPEN_SERVICE_ORDERS, &TUser::serviceReports, runFunc<SOReports, &SOReports::outstandingReport>},
    {CM_REPORTS_SERVICE_PARTS_ALLOCATED, &TUser::serviceReports, runFunc<SOReports, &SOReports::partsReport>},
    {CM_REPORTS_SERVICE_WARRANTY_JOBS, &TUser::serviceReports, runFunc<SOReports, &SOReports::warrantyJobReport>},
    {CM_REPORTS_SERVICE_SUMMARY_DAILY, &TUser::serviceReports, runSales<&SOReports::summarySales>},
    {CM_REPORTS_SERVICE_SUMMARY_MONTH_TO_DATE, &TUser::serviceReports, runSales<&SOReports::summarySales>},
    {CM_REPORTS_SERVICE_DAILY_SALES, &TUser::serviceReports, runSales<&SOReports::detailedSales>},
    {CM_REPORTS_SERVICE_MTD_SALES, &TUser::serviceReports, runSales<&SOReports::detailedSales>},
    {CM_OPTIONS_NUMBER_SEQUENCE_SERVICE_ORDER, &TUser::numberSequences, runFunc<SOFunc, &SOFunc::setSOSequence>},
    {CM_OPTIONS_PURGE_HISTORY_SERICE_ORDERS, &TUser::purgeHistory, runFunc<SOFunc, &SOFunc::purgeHistory>},
    {CM_OPTIONS_VERIFY_INDEXES_SERVICE_ORDERS, nullptr, runFunc<SOFunc, &SOFunc::verifyIndexes>},
};
// clang-format on

}  // namespace

std::span<const CommandRow> serviceCommands() {
    // The span points into the static table and copies nothing.
    return kCommands;
}
