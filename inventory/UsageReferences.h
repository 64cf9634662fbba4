#pragma once

#include <cstdint>
#include <functional>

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
    invoiceLines,       // InvoiceFunc::scanCodes
    orderLines,         // OrderFunc::scanStockCodes
    serviceOrderLines,  // SOFunc::scanStockCodes
};

using SerialScanFn = std::function<int16_t(Window* owner, SortedSerialItems& units)>;
using CodeScanFn = std::function<int16_t(Window* owner, CDSummaryDCollection& codes)>;

// An empty function withdraws the answer.
void registerScan(SerialScan scan, SerialScanFn answer);
void registerScan(CodeScan scan, CodeScanFn answer);

int16_t ask(SerialScan scan, Window* owner, SortedSerialItems& units);
int16_t ask(CodeScan scan, Window* owner, CDSummaryDCollection& codes);

// Withdraws every answer (tests, between runs).
void clearScans();

}  // namespace usage
