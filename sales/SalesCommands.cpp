/*
 * Connects the sales menu commands to the objects that carry them out, and tells the usage
 * services how invoices and orders refer to stock codes and customers. A table row joins a command
 * id, a TUser member or null, and a handler taking the owner window and the id; salesCommands()
 * hands out that table. registerSalesUsageAnswers() registers callbacks by which other code can
 * ask about, rename or scan those references without calling InvoiceFunc or OrderFunc itself.
 * Handlers and callbacks keep no state here: those that need a worker object build one for the
 * call.
 */
#include "sales/SalesCommands.h"

#include <utility>

#include "inventory/UsageReferences.h"
#include "sales/ARFunc.h"
#include "sales/ARReports.h"
#include "sales/CustFunc.h"
#include "sales/CustReports.h"
#include "sales/CustomerUsage.h"
#include "sales/InvoiceFunc.h"
#include "sales/OrderFunc.h"
#include "sales/OrderReports.h"
#include "sales/SalesReports.h"
#include "sales/SalesResources.h"
#include "storage/FileServices.h"
#include "storage/TUser.h"

namespace {

// The customer commands run on the invoice object's customer part.
void newInvoice(Window& owner, int16_t) {
    // The InvoiceFunc is a temporary: it is built on the owner window, does this one job and is
    // destroyed at the end of the statement. Nothing held in it carries over to the next command,
    // and the other handlers follow the same pattern.
    InvoiceFunc(&owner).createInvoice();
}

void processReturn(Window& owner, int16_t) {
    InvoiceFunc(&owner).processReturn();
}

void editInvoice(Window& owner, int16_t) {
    InvoiceFunc(&owner).editInvoice();
}

void voidInvoice(Window& owner, int16_t) {
    InvoiceFunc(&owner).voidInvoice();
}

void reprintInvoice(Window& owner, int16_t) {
    // Invoice and shipper copies share one reprint routine; the constant passed is the only
    // difference between this handler and reprintShipper.
    InvoiceFunc(&owner).reprintInvoice(kPrintInvoice);
}

void reprintShipper(Window& owner, int16_t) {
    InvoiceFunc(&owner).reprintInvoice(kPrintShipper);
}

void newCustomer(Window& owner, int16_t) {
    // customers() belongs to the temporary InvoiceFunc, which lives until the end of the full
    // statement, so the whole call runs while its owner still exists. Keeping the result of
    // customers() for a later statement would leave it without that owner.
    InvoiceFunc(&owner).customers().newCustomer("");
}

void editCustomer(Window& owner, int16_t) {
    InvoiceFunc(&owner).customers().editCustomer();
}

void newOrder(Window& owner, int16_t) {
    OrderFunc(&owner).newOrder();
}

void editOrder(Window& owner, int16_t) {
    OrderFunc(&owner).editOrder();
}

void shipOrder(Window& owner, int16_t) {
    OrderFunc(&owner).shipOrder();
}

void reprintOrder(Window& owner, int16_t) {
    OrderFunc(&owner).reprintOrder();
}

void voidOrder(Window& owner, int16_t) {
    OrderFunc(&owner).voidOrder();
}

void deleteCustomer(Window& owner, int16_t) {
    // Delete, undelete, merge and the customer index check build a CustFunc directly, where new
    // and edit go through an InvoiceFunc.
    CustFunc(&owner).deleteCustomer(0, 1);
}

void undeleteCustomer(Window& owner, int16_t) {
    CustFunc(&owner).undeleteCustomer();
}

void verifyCustomerIndexes(Window& owner, int16_t) {
    CustFunc(&owner).verifyIndexes();
}

void verifyAccountIndexes(Window& owner, int16_t) {
    ARFunc(&owner).verifyIndexes();
}

void purgeAccountHistory(Window& owner, int16_t) {
    ARFunc(&owner).purgeHistory();
}

void accountHistory(Window& owner, int16_t command) {
    // Two table rows, account history and transaction history, lead here. The command id is passed
    // on because it is the only thing that tells them apart.
    ARReports(&owner).accountHistory(command);
}

void mergeCustomers(Window& owner, int16_t) {
    CustFunc(&owner).mergeCustomers();
}

void orderSequence(Window& owner, int16_t) {
    OrderFunc(&owner).setOrderSequence();
}

void verifyOrderIndexes(Window& owner, int16_t) {
    OrderFunc(&owner).verifyIndexes();
}

void purgeOrderHistory(Window& owner, int16_t) {
    OrderFunc(&owner).purgeHistory();
}

void invoiceSequence(Window& owner, int16_t) {
    InvoiceFunc(&owner).invoiceSequence();
}

void verifyInvoiceIndexes(Window& owner, int16_t) {
    InvoiceFunc(&owner).verifyIndexes();
}

void purgeInvoiceHistory(Window& owner, int16_t) {
    InvoiceFunc(&owner).purgeHistory();
}

void salesSummary(Window& owner, int16_t id) {
    // The daily and the month-to-date summary share this handler, so the id must reach
    // summaryReport unchanged.
    SalesReports(&owner).summaryReport(id);
}

void salesDetail(Window& owner, int16_t id) {
    // Serves three rows: daily, month-to-date and custom sales. A new row that uses this handler
    // also needs salesReport to know its id.
    SalesReports(&owner).salesReport(id);
}

void salesByCode(Window& owner, int16_t id) {
    // Custom summary and sales analysis both come here and differ only by id.
    SalesReports(&owner).summarySalesReport(id);
}

void outstandingOrders(Window& owner, int16_t) {
    OrderReports(&owner).outstandingReport();
}

void orderHistory(Window& owner, int16_t id) {
    // The summary and the detailed order history differ only by this id.
    OrderReports(&owner).historyReport(id);
}

void customerList(Window& owner, int16_t) {
    CustReports(&owner).customerList();
}

void zipCodeCount(Window& owner, int16_t) {
    CustReports(&owner).zipCodeCount();
}

void purchaseHistory(Window& owner, int16_t command) {
    // Purchases and summary purchases share this handler, again told apart by the command id.
    CustReports(&owner).purchaseHistory(command);
}

void customerExport(Window& owner, int16_t) {
    CustReports(&owner).customerExport();
}

void mailingLabels(Window& owner, int16_t) {
    CustReports(&owner).mailingLabels();
}

void salesBasedExport(Window& owner, int16_t) {
    CustReports(&owner).salesBasedExport();
}

void salesBasedLabels(Window& owner, int16_t) {
    CustReports(&owner).salesBasedLabels();
}

// clang-format off
const CommandRow kCommands[] = {
    {CM_SALES_INVOICE, &TUser::createInvoices, newInvoice},
    {CM_SALES_RETURNS, &TUser::processReturns, processReturn},
    {CM_SALES_EDIT_INVOICE, &TUser::editInvoices, editInvoice},
    {CM_SALES_VOID_INVOICE, &TUser::voidInvoices, voidInvoice},
    {CM_SALES_ORDER, &TUser::createOrders, newOrder},
    {CM_SALES_EDIT_ORDER, &TUser::editOrders, editOrder},
    {CM_SALES_SHIP_ORDER, &TUser::shipOrders, shipOrder},
    {CM_SALES_VOID_ORDER, &TUser::voidOrders, voidOrder},
    {CM_CUST_EDIT, nullptr, editCustomer},
    {CM_CUST_DELETE, nullptr, deleteCustomer},
    {CM_CUST_MERGE, nullptr, mergeCustomers},
    {CM_CUST_NEW, nullptr, newCustomer},
    {CM_CUST_UNDELETE, nullptr, undeleteCustomer},
    {CM_AR_STATMENT_PROCESSING, &TUser::processStatements,
     runFunc<ARReports, &ARReports::statementProcessing>},
    {CM_AR_PAYMENTS, &TUser::paymentsAdjustments, runFunc<ARFunc, &ARFunc::processPayments>},
    {CM_AR_ADJUST_ACCOUNT, &TUser::paymentsAdjustments, runFunc<ARFunc, &ARFunc::adjustAccount>},
    {CM_AR_CUSTOMER_BALANCE, &TUser::viewCustomerBalance,
     runFunc<ARReports, &ARReports::customerBalance>},
    {CM_REPORTS_AR_ACCOUNT_HISTORY, nullptr, accountHistory},
    {CM_REPORTS_AR_REVENUE_REPORT, &TUser::arReports,
     runFunc<ARReports, &ARReports::revenueReport>},
    {CM_REPORTS_AR_BALANCE_REPORT, &TUser::arReports,
     runFunc<ARReports, &ARReports::balanceReport>},
    {CM_REPORTS_AR_TRANSACTION_HISTORY, nullptr, accountHistory},
    {CM_REPORTS_CUSTOMER_CUSTOMER_LIST, &TUser::customerReports, customerList},
    {CM_REPORTS_CUSTOMER_ZIP_CODE_COUNT, &TUser::customerReports, zipCodeCount},
    {CM_REPORTS_CUSTOMER_PURCHASES, &TUser::customerReports, purchaseHistory},
    {CM_REPORTS_CUSTOMER_SUMMARY_PURCHASES, &TUser::customerReports, purchaseHistory},
    {CM_REPORTS_CUSTOMER_EXPORT, &TUser::customerReports, customerExport},
    {CM_REPORTS_CUSTOMER_SALES_BASED_EXPORT, nullptr, salesBasedExport},
    {CM_REPORTS_CUSTOMER_MAILING_LABELS, &TUser::customerReports, mailingLabels},
    {CM_REPORTS_CUSTOMER_SALES_BASED_LABELS, nullptr, salesBasedLabels},
    {CM_REPORTS_ORDER_REPRINT_ORDER, &TUser::orderReports, reprintOrder},
    {CM_REPORTS_ORDER_OUTSTANDING, &TUser::orderReports, outstandingOrders},
    {CM_REPORTS_ORDER_SUMMARY_HISTORY, &TUser::orderReports, orderHistory},
    {CM_REPORTS_ORDER_DETAILED_HISTORY, &TUser::orderReports, orderHistory},
    {CM_REPORTS_SALES_REPRINT_INVOICE, &TUser::salesReports, reprintInvoice},
    {CM_REPORTS_SALES_SUMMARY_DAILY, &TUser::salesReports, salesSummary},
    {CM_REPORTS_SALES_SUMMARY_MONTH_TO_DATE, &TUser::salesReports, salesSummary},
    {CM_REPORTS_SALES_DAILY_SALES, &TUser::salesReports, salesDetail},
    {CM_REPORTS_SALES_MTD_SALES, &TUser::salesReports, salesDetail},
    {CM_REPORTS_SALES_CUSTOM_SUMMARY, &TUser::salesReports, salesByCode},
    {CM_REPORTS_SALES_CUSTOM_SALES, &TUser::salesReports, salesDetail},
    {CM_REPORTS_SALES_SALES_ANALYSIS, &TUser::salesReports, salesByCode},
    {CM_OPTIONS_NUMBER_SEQUENCE_INVOICE, &TUser::numberSequences, invoiceSequence},
    {CM_OPTIONS_NUMBER_SEQUENCE_ORDER, &TUser::numberSequences, orderSequence},
    {CM_OPTIONS_PURGE_HISTORY_ACCOUNTS, &TUser::purgeHistory, purgeAccountHistory},
    {CM_OPTIONS_PURGE_HISTORY_INVOICES, &TUser::purgeHistory, purgeInvoiceHistory},
    {CM_OPTIONS_PURGE_HISTORY_CUSTOMER_ORDERS, &TUser::purgeHistory, purgeOrderHistory},
    {CM_OPTIONS_VERIFY_INDEXES_INVOICE, nullptr, verifyInvoiceIndexes},
    {CM_OPTIONS_VERIFY_INDEXES_ORDER, nullptr, verifyOrderIndexes},
    {CM_OPTIONS_VERIFY_INDEXES_CUSTOMERS, nullptr, verifyCustomerIndexes},
    {CM_OPTIONS_VERIFY_INDEXES_AR, nullptr, verifyAccountIndexes},
    {CM_REPRINT_INVOICE_COPY, nullptr, reprintShipper},
};
// clang-format on

}  // namespace

// The span refers to the constant table itself, not to a copy. The table has static storage, so
// the span stays valid for the rest of the program, and its length follows the rows without a
// separate count.
std::span<const CommandRow> salesCommands() {
    return kCommands;
}

// Must run before anything asks the usage services about invoices or orders. The callbacks get
// their owner window at the time of each call, so no window is needed here and none is kept.
void registerSalesUsageAnswers() {
    usage::registerScan(usage::CodeScan::invoiceLines,
                        [](Window* owner, CDSummaryDCollection& codes) {
                            // codes is the caller's collection, passed by reference through the
                            // callback, so what the scan does to it is there for the caller
                            // afterwards. The order scan below works on its collection in the same
                            // way.
                            return InvoiceFunc(owner).scanCodes(codes);
                        });
    usage::registerScan(usage::CodeScan::orderLines,
                        [](Window* owner, CDSummaryDCollection& codes) {
                            return OrderFunc(owner).scanStockCodes(codes);
                        });
    usage::registerScan(usage::SerialScan::invoicedUnits,
                        [](Window* owner, SortedSerialItems& units) {
                            // Works on the caller's own list of units, so the caller sees the
                            // changed list when this returns.
                            return InvoiceFunc(owner).removeInvoicedEntries(units);
                        });
    usage::CodeHolderAnswers invoices;
    invoices.inUse = [](Window* owner, std::string_view code) {
        const int16_t found = InvoiceFunc(owner).findCode(code);
        // Any negative result becomes kCodeNotChecked, so a failed search isn't taken for a code
        // that is not in use. Zero and positive results pass through as they are.
        return found < 0 ? usage::kCodeNotChecked : found;
    };
    // Invoice lines never refuse a rename; the file must open.
    invoices.canRename = [](Window* owner, std::string_view) -> int16_t {
        InvoiceFunc invoice(owner);
        // Opened for reading only to learn whether it can be opened. A handle of 0 or below counts
        // as failure and gives -1; otherwise the file is closed again before the answer 1, so the
        // test leaves nothing open.
        const int handle = invoice.openItemFile(FileServices::kRead);
        if (handle <= 0) return -1;
        invoice.closeItemFile();
        return 1;
    };
    invoices.rename = [](Window* owner, std::string_view from, std::string_view to) {
        return InvoiceFunc(owner).renameItemCode(from, to);
    };
    // A purged invoice keeps its lines' keys but is never loaded again.
    invoices.holdsBoth = [](Window*, std::string_view a, std::string_view b) {
        return usage::linesHoldBoth(
            kInvoiceItemFile, kInvoiceItemIndex, a, b, [](const TInvoiceItem& i) {
                // The line of a purged invoice gives an empty code in place of its stored one, so
                // it can't match a real stock code. The view returned otherwise points into the
                // item, so it must be used while that item is still there.
                return i.purged != 0 ? std::string_view() : fieldText(i.stockCode);
            });
    };
    // The callbacks are moved into the call, so invoices should not be used after this line. The
    // orders and both customer holders are handed over in the same way.
    usage::registerCodeHolder(usage::CodeHolder::invoices, std::move(invoices));

    usage::CodeHolderAnswers orders;
    orders.inUse = [](Window* owner, std::string_view code) {
        const int16_t found = OrderFunc(owner).stockCodeHasOrders(code);
        // The same rule as for invoices: a negative count means the orders were not checked, not
        // that there are none.
        return found < 0 ? usage::kCodeNotChecked : found;
    };
    orders.canRename = [](Window* owner, std::string_view code) {
        // Unlike invoices, orders can have a say in the rename itself: the answer comes from
        // OrderFunc and depends on the code, which the invoice callback ignores.
        return OrderFunc(owner).canRenameStockCode(code);
    };
    orders.rename = [](Window* owner, std::string_view from, std::string_view to) {
        return OrderFunc(owner).renameStockCode(from, to);
    };
    orders.holdsBoth = [](Window*, std::string_view a, std::string_view b) {
        // No purged test here, unlike the invoice version: each order line read gives its stock
        // code.
        return usage::linesHoldBoth(kOrderItemFile, kOrderItemIndex, a, b,
                                    [](const TOrderItem& i) { return fieldText(i.stockCode); });
    };
    usage::registerCodeHolder(usage::CodeHolder::orders, std::move(orders));

    // An answer of -1 (the file could not be read) is "not checked": a delete does not go on.
    const auto checked = [](int16_t found) { return found < 0 ? custusage::kNotChecked : found; };
    custusage::HolderAnswers invoiceCustomers;
    // checked is captured by value because the callback outlives this function; a reference would
    // dangle once registration returns. With it, -1 becomes kNotChecked, while 0 and 1 stay as
    // they are.
    invoiceCustomers.refersTo = [checked](Window* owner, int32_t number) {
        return checked(InvoiceFunc(owner).customerOnInvoices(number));
    };
    invoiceCustomers.change = [](Window* owner, int32_t from, int32_t to) {
        // Moves invoices from one customer number to another. The result goes back unmapped, since
        // the not-checked answer belongs to refersTo alone.
        return InvoiceFunc(owner).renameCustomer(from, to);
    };
    invoiceCustomers.scan = [](Window* owner, SummaryCustCollection& customers) {
        return InvoiceFunc(owner).scanCustomers(customers);
    };
    custusage::registerHolder(custusage::Holder::invoices, std::move(invoiceCustomers));

    custusage::HolderAnswers orderCustomers;
    // Orders answer by the same mapping as invoices, so a caller can treat both holders alike.
    orderCustomers.refersTo = [checked](Window* owner, int32_t number) {
        return checked(OrderFunc(owner).customerHasOrders(number));
    };
    orderCustomers.change = [](Window* owner, int32_t from, int32_t to) {
        return OrderFunc(owner).changeCustomer(from, to);
    };
    orderCustomers.scan = [](Window* owner, SummaryCustCollection& customers) {
        return OrderFunc(owner).scanCustomers(customers);
    };
    // Each holder is registered under its own key, invoices or orders, so both sets of customer
    // callbacks are needed for a question about a customer to cover both kinds of document.
    custusage::registerHolder(custusage::Holder::orders, std::move(orderCustomers));
}
