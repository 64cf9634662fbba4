#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "storage/TARTransaction.h"

// The keys of the receivable ledger's indexes and the running-balance rules, apart from the
// files.
//
//   CUSTACCT.IDX  "%8.8ld %8.8ld"  customer number, blank, record number (offset / 182): a
//                                  customer's transactions in the order they were appended
//   ACCTDATE.IDX  YYYYMMDD         the transaction date as stored
//   TRNSACT.IDX   "%2.2d%8.8ld"    type and document number
//
// Every index allows equal keys. The balance of a customer's last transaction is the
// customer's balance; each transaction's previousBalance is the balance of the one before it.
namespace arledger {

inline constexpr uint8_t kInvoice = 1;
inline constexpr uint8_t kOrder = 2;
inline constexpr uint8_t kPayment = 4;
inline constexpr uint8_t kAdjustment = 5;
inline constexpr uint8_t kServiceOrder = 6;
inline constexpr uint8_t kFinanceCharge = 7;
inline constexpr uint8_t kBalanceForward = 8;

inline constexpr int32_t kRecordSize = int32_t(sizeof(TARTransaction));

std::string accountKey(int32_t customerNumber, int32_t recordNumber);
std::string accountKey(const TARTransaction& t, int32_t offset);
// The first key after every key of customerNumber ("%8.8ld 00000000" of the next number).
std::string accountProbe(int32_t customerNumber);
// The customer number a CUSTACCT key starts with.
std::string accountCustomerPart(std::string_view key);
std::string dateKey(const TARTransaction& t);
std::string transactionKey(int type, int32_t number);
std::string transactionKey(const TARTransaction& t);

// How lists, statements and reports name a transaction: "Invoice %ld", "Order %ld",
// "S.O. %ld" with the document number, "Payment", "Adjustment", "Finance Charge"; empty for a
// balance forward (never listed) and unknown types.
std::string typeLabel(const TARTransaction& t);

// Sets previousBalance and balance of a transaction appended after last (none: the first of
// its customer). A balance forward brings its amount forward without adding it again.
void chainAfter(TARTransaction& t, const TARTransaction* last);

// The number of the next balance forward from the greatest TRNSACT.IDX key (empty: none).
int32_t nextNumberAfter(std::string_view greatestKey);

// One transaction of two customers' chains merged under one number, in CUSTACCT order.
struct MergedEntry {
    TARTransaction t;
    bool fromSource;  // the merged-away customer's, else the target's own
};
// Gives the merged chain one running balance: each transaction's balances rise by the other
// chain's balance as it stood before it (0 before its first transaction). Without history
// purged from either chain this is the running sum from 0; with it, what each chain carried
// from its purged transactions stays in its balances.
void mergeBalances(std::span<MergedEntry> merged);

// A transaction of a customer merge as it is to be written: its place, whether the merged-away
// customer's, and its balances in the merged chain.
struct NumberChange {
    int32_t offset;
    uint8_t fromSource;
    float previousBalance;
    float balance;
};

// Whether the purge may take a transaction dated before cutoff: live, amount 0 or less.
bool purgeable(const TARTransaction& t, std::string_view cutoff);

// The fields a re-post replaces in the stored transaction: the document's own fields, the
// amount and the balances moved by the difference. Payments and adjustments applied meanwhile
// (paid, adjustments, credit and write-off totals), the second date and the purge mark stay.
// Returns the difference (new amount - stored amount).
float repostInto(TARTransaction& stored, const TARTransaction& filled);

// Moves a later transaction of the same customer by a re-post's difference.
void shift(TARTransaction& t, float difference);

// The copy written to the file: the in-memory fields (applyNow, discountNow, recordOffset)
// zero.
TARTransaction fileImage(const TARTransaction& t);

}  // namespace arledger
