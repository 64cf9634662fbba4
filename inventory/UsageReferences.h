#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

class Window;
class SortedSerialItems;
class CDSummaryDCollection;

// Questions inventory asks of the documents that may hold its codes and units (invoices,
// customer orders, service orders). Inventory cannot include those subsystems, so each one
// registers its answers at start-up; a question nobody answers gives -1, which makes every
// purge drop its batch rather than delete what a document may still hold.
//
// Each scan takes the batch and removes (and deletes) the entries a document on file holds;
// 1 when the scan ran through.
namespace usage {

enum class SerialScan {
    invoicedUnits,      // InvoiceFunc::removeInvoicedEntries: units on an invoice on file
    serviceOrderUnits,  // SOFunc::scanSerials: units on a service order on file
};

enum class CodeScan {
    invoiceLines,        // InvoiceFunc::scanCodes
    orderLines,          // OrderFunc::scanStockCodes
    serviceOrderLines,   // SOFunc::scanStockCodes
    purchaseOrderLines,  // POFunc::scanStockCodes
};

// Questions of the stock-code commands about one code; 1 means yes.
enum class CodeQuestion {
    onPurchaseOrders,      // POFunc::stockCodeHasPOs: a live PO line holds it (or no full scan)
    purchaseOrderRenames,  // POFunc::stockCodeRenameAllowed: no PO line refuses a rename
};

using SerialScanFn = std::function<int16_t(Window* owner, SortedSerialItems& units)>;
using CodeScanFn = std::function<int16_t(Window* owner, CDSummaryDCollection& codes)>;
using CodeQuestionFn = std::function<int16_t(Window* owner, std::string_view code)>;
// Gives the lines of a document the new code: 1, 0 when a line refused, -1 on a failure.
using CodeRenameFn =
    std::function<int16_t(Window* owner, std::string_view from, std::string_view to)>;

// An empty function withdraws the answer.
void registerScan(SerialScan scan, SerialScanFn answer);
void registerScan(CodeScan scan, CodeScanFn answer);
void registerQuestion(CodeQuestion question, CodeQuestionFn answer);
// POFunc::renameStockCode, the one document kind whose lines a rename rewrites.
void registerPurchaseOrderRename(CodeRenameFn answer);

int16_t ask(SerialScan scan, Window* owner, SortedSerialItems& units);
int16_t ask(CodeScan scan, Window* owner, CDSummaryDCollection& codes);
int16_t ask(CodeQuestion question, Window* owner, std::string_view code);
int16_t renameOnPurchaseOrders(Window* owner, std::string_view from, std::string_view to);

// Withdraws every answer (tests, between runs).
void clearScans();

}  // namespace usage
