#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/FileServices.h"
#include "storage/KeyIndex.h"
#include "storage/RecordFile.h"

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

// The documents that may hold a stock code on their lines; each registers what it knows of one
// code at start-up.
enum class CodeHolder {
    orders,          // OrderFunc: stockCodeHasOrders, renameStockCode
    invoices,        // InvoiceFunc: codeOnInvoices, renameItemCode
    purchaseOrders,  // POFunc: stockCodeHasPOs, renameStockCode
    serviceOrders,   // SOFunc: stockCodeHasSOs, renameStockCode
};

// Answers of the in-use question.
inline constexpr int16_t kCodeInUse = 1;
inline constexpr int16_t kCodeUnused = 0;
inline constexpr int16_t kCodeNotChecked = -1;

struct CodeHolderAnswers {
    // kCodeInUse, kCodeUnused, or kCodeNotChecked (its file could not be read).
    std::function<int16_t(Window* owner, std::string_view code)> inUse;
    // 1 when the holder's file opens and no line of the code refuses a rename (an order line
    // being shipped, a purchase-order line that blocks it); anything else: it cannot.
    std::function<int16_t(Window* owner, std::string_view code)> canRename;
    // Renames the code in every line that holds it: 1, or -1 when not all were changed.
    std::function<int16_t(Window* owner, std::string_view from, std::string_view to)> rename;
    // kCodeInUse when one document (a job of a service order) has lines of both codes: a
    // document loads one line per code, so after a rename or merge it would show, bill and
    // post only one of them. kCodeUnused when none has, kCodeNotChecked when its lines could
    // not be read through.
    std::function<int16_t(Window* owner, std::string_view a, std::string_view b)> holdsBoth;
};

// An empty answer withdraws the holder.
void registerCodeHolder(CodeHolder holder, CodeHolderAnswers answers);

// The holder's answers; an unregistered holder answers kCodeNotChecked, cannot rename and
// renames nothing (-1).
int16_t codeInUse(CodeHolder holder, Window* owner, std::string_view code);
int16_t canRenameCode(CodeHolder holder, Window* owner, std::string_view code);
int16_t renameCode(CodeHolder holder, Window* owner, std::string_view from, std::string_view to);
// An unregistered holder answers kCodeNotChecked.
int16_t documentHoldsBoth(CodeHolder holder, Window* owner, std::string_view a, std::string_view b);

// holdsBoth for a holder whose lines are records of file keyed in index by their document, so
// that a walk meets one document's lines one after another; codeOf gives a line's stock code.
template <class T, class CodeOf>
int16_t linesHoldBoth(const RecordFileSpec<T>& file, const IndexSpec<T>& index, std::string_view a,
                      std::string_view b, CodeOf codeOf) {
    RecordFile<T> lines(file);
    if (lines.open(FileServices::kRead) <= 0) return kCodeNotChecked;
    KeyIndex keys(index);
    KeyEntry entry;
    std::string document;
    bool hasA = false;
    bool hasB = false;
    int16_t at = keys.first(entry);
    for (; at == KeyIndex::kFound; at = keys.next(entry)) {
        if (entry.key != document) {
            document = entry.key;
            hasA = hasB = false;
        }
        if (lines.readEntry(index, entry) != 1) continue;
        const std::string_view code = codeOf(lines.record());
        hasA = hasA || code == a;
        hasB = hasB || code == b;
        if (hasA && hasB) return kCodeInUse;
    }
    return at == KeyIndex::kEnd ? kCodeUnused : kCodeNotChecked;
}

// The numbers of the service orders still open (those with an SO_OUT.IDX entry), ascending:
// 1 when the index was read through, -1 when not or when nobody answers. A unit on a
// completed service order has left stock although no invoice holds it.
using OpenServiceOrdersFn = std::function<int16_t(Window* owner, std::vector<int32_t>& numbers)>;
void registerOpenServiceOrders(OpenServiceOrdersFn answer);
int16_t openServiceOrders(Window* owner, std::vector<int32_t>& numbers);

// Withdraws every answer (tests, between runs).
void clearScans();

}  // namespace usage
