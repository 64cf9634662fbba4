/*
 * Runs maintenance steps and reports in a fixed order, each chosen by a flag that equals 1. run
 * sets the default flags, lets the user change them, settles the month and the printer, and then
 * hands over to runSteps. The work itself is reached through a BatchOperations set, so the order
 * and the conditions are kept here while the operations can be replaced through the second
 * constructor. An operation left empty is skipped.
 */
#include "shell/BatchFunc.h"

#include <utility>

#include "inventory/CodeFunc.h"
#include "inventory/CodeReports.h"
#include "inventory/POFunc.h"
#include "inventory/SerialFunc.h"
#include "inventory/VendorFunc.h"
#include "platform/Window.h"
#include "sales/ARFunc.h"
#include "sales/CustFunc.h"
#include "sales/InvoiceFunc.h"
#include "sales/OrderFunc.h"
#include "sales/SalesReports.h"
#include "service/SOFunc.h"
#include "services/zAbstractPrinterDisplay.h"
#include "shell/BatchDialogs.h"
#include "shell/EmpFunc.h"
#include "storage/Collections.h"

namespace {

// A step on a new object of its owner, deleted when the step ends.
template <class Owner, int16_t (Owner::*operation)()>
int16_t onNew(Window* owner) {
    // The operation is a template argument, so each instantiation is a plain function of the
    // window alone and can be stored as a step.
    Owner object(owner);
    return (object.*operation)();
}

template <class Owner, void (Owner::*operation)()>
int16_t onNewVoid(Window* owner) {
    Owner object(owner);
    (object.*operation)();
    // A void operation has no result to hand on, so 1 stands in for it; runSteps does not look at
    // it.
    return 1;
}

int16_t customerVerify(Window* owner) {
    return CustFunc(owner).verifyIndexes();
}

int16_t customerPack(Window* owner) {
    return CustFunc(owner).pack();
}

int16_t orderVerify(Window* owner) {
    return OrderFunc(owner).verifyIndexes();
}

int16_t orderPack(Window* owner) {
    return OrderFunc(owner).packOrders();
}

// Pairs a flag with its operation through pointers to members. The table can then be constant and
// serve any BatchFunc, with the object supplied only when a row is used.
struct StepRow {
    int16_t BatchFunc::*flag;
    BatchOperations::Step BatchOperations::*step;
};

// The fixed order of the steps that need no more than their owner: verifications, purges,
// packs (orders after invoices, service orders after the account), then the validations of
// on order and of serialized units.
constexpr StepRow kSteps[] = {
    {&BatchFunc::verifyInvoices, &BatchOperations::verifyInvoices},
    {&BatchFunc::verifyOrders, &BatchOperations::verifyOrders},
    {&BatchFunc::verifyPOs, &BatchOperations::verifyPOs},
    {&BatchFunc::verifyCodes, &BatchOperations::verifyCodes},
    {&BatchFunc::verifyCustomers, &BatchOperations::verifyCustomers},
    {&BatchFunc::verifySerials, &BatchOperations::verifySerials},
    {&BatchFunc::verifyVendors, &BatchOperations::verifyVendors},
    {&BatchFunc::verifyAR, &BatchOperations::verifyAR},
    {&BatchFunc::verifyServiceOrders, &BatchOperations::verifyServiceOrders},
    {&BatchFunc::verifyUsers, &BatchOperations::verifyUsers},
    {&BatchFunc::purgeCodes, &BatchOperations::purgeCodes},
    {&BatchFunc::purgeCustomers, &BatchOperations::purgeCustomers},
    {&BatchFunc::purgeVendors, &BatchOperations::purgeVendors},
    {&BatchFunc::purgeSerials, &BatchOperations::purgeSerials},
    {&BatchFunc::packInvoices, &BatchOperations::packInvoices},
    {&BatchFunc::packOrders, &BatchOperations::packOrders},
    {&BatchFunc::packPOs, &BatchOperations::packPOs},
    {&BatchFunc::packCodes, &BatchOperations::packCodes},
    {&BatchFunc::packCustomers, &BatchOperations::packCustomers},
    {&BatchFunc::packSerials, &BatchOperations::packSerials},
    {&BatchFunc::packVendors, &BatchOperations::packVendors},
    {&BatchFunc::packAR, &BatchOperations::packAR},
    {&BatchFunc::packServiceOrders, &BatchOperations::packServiceOrders},
    {&BatchFunc::validateOnOrder, &BatchOperations::validateOnOrder},
    {&BatchFunc::validateSerials, &BatchOperations::validateSerials},
};

}  // namespace

// The set used by the constructor that takes only an owner. Most entries build their object for
// one call and drop it, so steps share no object state; the month report is the exception, as its
// object must last until it prints.
BatchOperations realBatchOperations() {
    BatchOperations o;
    o.verifyInvoices = onNew<InvoiceFunc, &InvoiceFunc::verifyIndexes>;
    o.verifyOrders = orderVerify;
    o.verifyPOs = onNew<POFunc, &POFunc::verifyIndexes>;
    o.verifyCodes = onNew<CodeFunc, &CodeFunc::verifyIndex>;
    o.verifyCustomers = customerVerify;
    o.verifySerials = onNew<SerialFunc, &SerialFunc::verifyIndexes>;
    o.verifyVendors = onNew<VendorFunc, &VendorFunc::verifyIndexes>;
    o.verifyAR = onNew<ARFunc, &ARFunc::verifyIndexes>;
    o.verifyServiceOrders = onNew<SOFunc, &SOFunc::verifyIndexes>;
    o.verifyUsers = onNew<EmpFunc, &EmpFunc::verifyIndex>;
    o.purgeCodes = onNewVoid<CodeFunc, &CodeFunc::purge>;
    o.purgeCustomers = onNew<CustFunc, &CustFunc::purge>;
    o.purgeVendors = onNewVoid<VendorFunc, &VendorFunc::purge>;
    o.purgeSerials = onNewVoid<SerialFunc, &SerialFunc::purgeSerials>;
    o.packInvoices = onNew<InvoiceFunc, &InvoiceFunc::pack>;
    o.packOrders = orderPack;
    o.packPOs = onNew<POFunc, &POFunc::packPOs>;
    o.packCodes = onNew<CodeFunc, &CodeFunc::pack>;
    o.packCustomers = customerPack;
    o.packSerials = onNew<SerialFunc, &SerialFunc::packSerials>;
    o.packVendors = onNew<VendorFunc, &VendorFunc::pack>;
    o.packAR = onNew<ARFunc, &ARFunc::pack>;
    o.packServiceOrders = onNew<SOFunc, &SOFunc::packSOs>;
    o.validateOnOrder = onNew<POFunc, &POFunc::validateQuantities>;
    o.validateSerials = onNew<CodeFunc, &CodeFunc::validateSerialQuantities>;
    // This sum and the next one fill a collection that belongs to the caller, and setAllocated
    // then reads the same collection.
    o.orderAllocations = [](Window* owner, CDSummaryDCollection& codes) {
        return OrderFunc(owner).validateAllocations(codes);
    };
    o.serviceOrderAllocations = [](Window* owner, CDSummaryDCollection& codes) {
        return SOFunc(owner).validateAllocations(codes);
    };
    o.setAllocated = [](Window* owner, CDSummaryDCollection& codes) {
        return CodeFunc(owner).setAllocatedQuantities(codes);
    };
    o.printer = [](Window* owner) -> std::unique_ptr<zAbstractPrinterDisplay> {
        auto printer = std::make_unique<zAbstractPrinterDisplay>();
        // A setup that is not confirmed destroys the new device and answers null, which run takes
        // as no printer.
        if (!printer->printerSetup(owner)) return nullptr;
        return printer;
    };
    o.askMonthReport = [](Window* owner) -> BatchOperations::MonthReport {
        // The month is asked now but printed after all the steps, so the returned function keeps
        // the report object and its criteria alive. Shared ownership also leaves the lambda
        // copyable, which a unique_ptr capture would not.
        auto report = std::make_shared<SalesReports>(owner);
        if (report->criteria.askMonth() != 1) return nullptr;
        // The device is passed in only when printing, because run asks for the printer after the
        // month.
        return [report](zAbstractPrinterDisplay& printer) { report->batchSalesReport(&printer); };
    };
    o.stockReport = [](Window* owner, zAbstractPrinterDisplay& printer) {
        CodeReports(owner).batchStockReport(&printer);
    };
    return o;
}

BatchFunc::BatchFunc(Window* owner) : BatchFunc(owner, realBatchOperations()) {}

BatchFunc::BatchFunc(Window* owner, BatchOperations operations)
    : owner_(owner), operations_(std::move(operations)) {}

// Sets the defaults: verifications on, everything else off. A new flag has to be added to one of
// these lists, or it keeps its value from an earlier run on the same object.
void BatchFunc::resetFlags() {
    for (int16_t BatchFunc::*flag :
         {&BatchFunc::purgeCodes, &BatchFunc::purgeCustomers, &BatchFunc::purgeVendors,
          &BatchFunc::purgeSerials, &BatchFunc::packInvoices, &BatchFunc::packOrders,
          &BatchFunc::packPOs, &BatchFunc::packCodes, &BatchFunc::packCustomers,
          &BatchFunc::packSerials, &BatchFunc::packVendors, &BatchFunc::packAR,
          &BatchFunc::stockReport, &BatchFunc::mtdSalesReport, &BatchFunc::validateAllocated,
          &BatchFunc::validateOnOrder, &BatchFunc::spare, &BatchFunc::validateSerials,
          &BatchFunc::packServiceOrders})
        this->*flag = 0;
    for (int16_t BatchFunc::*flag :
         {&BatchFunc::verifyInvoices, &BatchFunc::verifyOrders, &BatchFunc::verifyPOs,
          &BatchFunc::verifyCodes, &BatchFunc::verifyCustomers, &BatchFunc::verifySerials,
          &BatchFunc::verifyVendors, &BatchFunc::verifyAR, &BatchFunc::verifyServiceOrders,
          &BatchFunc::verifyUsers})
        this->*flag = 1;
}

// Its own questions all come before the first step, so a refusal there only changes flags and
// never interrupts work already begun.
void BatchFunc::run(int16_t automatic) {
    resetFlags();
    // With automatic not 0 the dialog is not even built. Leaving it by anything but OK ends the
    // run with nothing done.
    if (automatic == 0 && BatchSetupDlg(owner_, *this).exec() != IdOk) return;

    BatchOperations::MonthReport month;
    // Without a month only the sales report is dropped; a stock report that was also chosen still
    // goes on to ask for the printer.
    if (mtdSalesReport == 1) {
        if (operations_.askMonthReport) month = operations_.askMonthReport(owner_);
        if (!month) mtdSalesReport = 0;
    }
    std::unique_ptr<zAbstractPrinterDisplay> printer;
    // One printer serves both reports. If it is refused, both are dropped, but the verifications,
    // purges, packs and validations still run.
    if (stockReport == 1 || mtdSalesReport == 1) {
        if (operations_.printer) printer = operations_.printer(owner_);
        if (!printer) {
            stockReport = 0;
            mtdSalesReport = 0;
            month = nullptr;
        }
    }
    // The device stays owned here until runSteps returns. The pointer is null when no report is to
    // be printed.
    runSteps(printer.get(), month);
}

// The reports come last, so they print the data as the purges, packs and validations have left it.
void BatchFunc::runSteps(zAbstractPrinterDisplay* printer,
                         const BatchOperations::MonthReport& month) {
    for (const StepRow& row : kSteps) {
        const BatchOperations::Step& step = operations_.*row.step;
        // The result of a step is ignored, so one that fails does not hold back those after it.
        if (this->*row.flag == 1 && step) step(owner_);
    }
    // Allocated quantities are written only from complete sums: a cancelled or failed sum
    // would put partial quantities over right ones.
    const BatchOperations& o = operations_;
    if (validateAllocated == 1 && o.orderAllocations && o.serviceOrderAllocations &&
        o.setAllocated) {
        // One collection receives both sums: a code allocated on orders and on service orders
        // needs both parts before its quantity is complete.
        SummaryCodeCollection codes(200, 200, kOrderByCode, 0);
        // The conditions are evaluated from left to right: if the order sum does not answer 1, the
        // service orders are not read and nothing is written.
        if (o.orderAllocations(owner_, codes) == 1 && o.serviceOrderAllocations(owner_, codes) == 1)
            o.setAllocated(owner_, codes);
    }
    // The flags alone are not enough here: the device and the operation are tested too, since
    // either can be missing when runSteps is called.
    if (stockReport == 1 && printer && o.stockReport) o.stockReport(owner_, *printer);
    if (mtdSalesReport == 1 && printer && month) month(*printer);
}
