#pragma once

#include <cstdint>

#include "sales/ARFunc.h"
#include "services/CriteriaFunc.h"
#include "storage/RecordFile.h"
#include "storage/TARTransaction.h"

class ARCollection;
class Window;
class zAbstractPrinterDisplay;

// The month-end statement run (aging, finance charges, balance forwards, statements) and the
// read-only views of the receivable ledger: revenue, balances, a customer's balance and
// histories. Made for one command and deleted after it.
class ARReports : public ARFunc {
  public:
    explicit ARReports(Window* owner);

    void statementProcessing();
    // The run over every customer as the document "Statement Processing" of the output: 1, or
    // -1 when ACCOUNT.DAT or CUST.DAT was not opened (nothing written, no document).
    int16_t processStatements(zAbstractPrinterDisplay& output);
    // Adds the customer's open amounts to the four buckets (the caller zeroes them). The
    // offset of the customer's last balance forward, 0 when none, -1 when CUSTACCT.IDX holds
    // no key at or after the customer's.
    int32_t agingBuckets(RecordFile<TARTransaction>& ledger, int32_t customerNumber);
    // Posts the finance charge on the overdue amount when one is due and raises the current
    // bucket by it: 1.
    int16_t financeCharge(int32_t customerNumber, float overdue);
    // The customer's transactions before the balance forward at balanceForward back to the
    // previous balance forward, oldest first. balanceForward -1 (not posted): back from the
    // customer's last transaction, that one included. 1.
    int16_t collectStatementLines(ARCollection& list, RecordFile<TARTransaction>& ledger,
                                  int32_t customerNumber, int32_t balanceForward);
    // One customer's statement from its balance forward and lines: 1.
    int16_t printStatement(zAbstractPrinterDisplay& output, const TARTransaction& balanceForward,
                           const ARCollection& list);
    // The statement header of the current customer: the first free row.
    int16_t printStatementHeader(zAbstractPrinterDisplay& output, int16_t page);

    void revenueReport();
    // 1, or -1 when a file could not be opened.
    int16_t printRevenueReport(zAbstractPrinterDisplay& output);
    int16_t printRevenueHeader(zAbstractPrinterDisplay& output, int16_t page);

    void customerBalance();

    void balanceReport();
    int16_t printBalanceReport(zAbstractPrinterDisplay& output, int16_t command);
    int16_t printBalanceHeader(zAbstractPrinterDisplay& output, int16_t page);

    void accountHistory(int16_t command);
    // 1, or -1 when ACCOUNT.DAT cannot be opened or the customer has no transaction. Lists
    // the transactions dated within the criteria's date range.
    int16_t printAccountHistory(zAbstractPrinterDisplay& output, int16_t command);
    int16_t printHistoryHeader(zAbstractPrinterDisplay& output, int16_t page, int16_t command);

    CriteriaFunc criteria;
    float current = 0, over30 = 0, over60 = 0, over90 = 0;

  private:
    // The customer at the CUSTNUM entry: its balance forward posted and its statement printed.
    void statementOf(zAbstractPrinterDisplay& output, int32_t customerNumber,
                     int32_t customerOffset);
    // The statement header with the title and column heading of a statement or history.
    int16_t printAccountHeader(zAbstractPrinterDisplay& output, int16_t page, const char* title,
                               const char* heading);

    Window* owner_;
    // A second handle on ACCOUNT.DAT for reading while the postings open and close their own.
    RecordFile<TARTransaction> ledger_;
};
