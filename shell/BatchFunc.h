#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class Window;
class zAbstractPrinterDisplay;
class CDSummaryDCollection;

// What the batch steps run. Each calls its owning subsystem on a new object of it, owned by
// the window given and deleted when the step ends. A step's result is the owner's: 1, or -1
// when it failed or was cancelled; the run goes on either way.
struct BatchOperations {
    using Step = std::function<int16_t(Window*)>;
    using Sum = std::function<int16_t(Window*, CDSummaryDCollection&)>;
    // The month-to-date report once its month is chosen; empty when the user cancelled.
    using MonthReport = std::function<void(zAbstractPrinterDisplay&)>;

    Step verifyInvoices, verifyOrders, verifyPOs, verifyCodes, verifyCustomers, verifySerials,
        verifyVendors, verifyAR, verifyServiceOrders, verifyUsers;
    Step purgeCodes, purgeCustomers, purgeVendors, purgeSerials;
    Step packInvoices, packOrders, packPOs, packCodes, packCustomers, packSerials, packVendors,
        packAR, packServiceOrders;
    Step validateOnOrder, validateSerials;
    // The outstanding quantities of open orders and of open service orders added per code,
    // then written as the codes' allocated quantities.
    Sum orderAllocations, serviceOrderAllocations, setAllocated;
    // The report printer after the Print dialog; null on Cancel.
    std::function<std::unique_ptr<zAbstractPrinterDisplay>(Window*)> printer;
    std::function<MonthReport(Window*)> askMonthReport;
    std::function<void(Window*, zAbstractPrinterDisplay&)> stockReport;
};

// The operations of the real subsystems.
BatchOperations realBatchOperations();

// Batch processing: the maintenance steps of every subsystem chosen in the batch dialogs (or
// the ten index verifications at start-up), always run in one fixed order.
class BatchFunc {
  public:
    explicit BatchFunc(Window* owner);
    BatchFunc(Window* owner, BatchOperations operations);

    // automatic 1: the ten verifications without a dialog; 0: the user chooses first.
    void run(int16_t automatic);
    void runCommand() { run(0); }
    Window* owner() const { return owner_; }

    // 1 when the step is to run. Reset at the start of every run.
    int16_t verifyInvoices = 0;
    int16_t verifyOrders = 0;
    int16_t verifyPOs = 0;
    int16_t verifyCodes = 0;
    int16_t verifyCustomers = 0;
    int16_t verifySerials = 0;
    int16_t verifyVendors = 0;
    int16_t verifyAR = 0;
    int16_t verifyServiceOrders = 0;
    int16_t verifyUsers = 0;
    int16_t purgeCodes = 0;
    int16_t purgeCustomers = 0;
    int16_t purgeVendors = 0;
    int16_t purgeSerials = 0;
    int16_t packInvoices = 0;
    int16_t packOrders = 0;
    int16_t packPOs = 0;
    int16_t packCodes = 0;
    int16_t packCustomers = 0;
    int16_t packSerials = 0;
    int16_t packVendors = 0;
    int16_t packAR = 0;
    int16_t stockReport = 0;
    int16_t mtdSalesReport = 0;
    int16_t validateAllocated = 0;
    int16_t validateOnOrder = 0;
    int16_t spare = 0;
    int16_t validateSerials = 0;
    int16_t packServiceOrders = 0;

  private:
    void resetFlags();
    void runSteps(zAbstractPrinterDisplay* printer, const BatchOperations::MonthReport& month);

    Window* owner_;
    BatchOperations operations_;
};
