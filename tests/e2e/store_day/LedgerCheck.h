#pragma once

#include <cstdint>
#include <map>
#include <string>

// The ledger check: reads every data file of a data directory and names the first rule the
// data breaks (stock, serial units, documents, accounts, keys), or nothing.
//
// The day's table, optional, is a text file of lines
//
//   onhand CODE QTY        the stock code's expected on-hand quantity
//   balance CUSTNO AMOUNT  the customer's expected closing balance (last transaction's)
//
// fields separated by blanks; empty lines and lines starting with '#' are skipped.
struct LedgerTable {
    std::map<std::string, float> onHand;
    std::map<int32_t, float> balances;
};

// Reads the table at path: true, or false with the line that could not be read in error.
bool readLedgerTable(const std::string& path, LedgerTable& table, std::string& error);

// The first rule the data directory breaks, empty when it keeps them all. Points the data
// directory of the path record at dataDirectory.
std::string checkLedger(const std::string& dataDirectory, const LedgerTable& table);

// What the store holds, one line each, sorted: "stock CODE ONHAND ALLOCATED ONORDER" per live
// stock code, "open order N", "open po N", "open so N", "balance CUSTNO AMOUNT" per customer.
// Two summaries of one store compare equal when no quantity, open document or balance moved.
std::string ledgerSummary(const std::string& dataDirectory);

// The service orders completed from begin to end (YYYYMMDD) as the summary of the SO sales
// reports shows them, worked out from the part records: "Gross: G  Quantity: Q  Cost: C  Net: N".
std::string serviceSales(const std::string& dataDirectory, const std::string& begin,
                         const std::string& end);

// Every entry of every index of the store, one line each: "FILE.IDX OFFSET KEY".
std::string indexEntries(const std::string& dataDirectory);
// What the Verify Indexes items may change: entries dropped only where they were number
// placeholders (offset 0), entries added only to the indexes that voided documents and removed
// lines may lack. The first change beyond that, or empty; before is indexEntries' text.
std::string checkVerifiedChanges(const std::string& before, const std::string& dataDirectory);
