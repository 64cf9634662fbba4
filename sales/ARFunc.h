#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "sales/ARLedger.h"
#include "sales/CustFunc.h"
#include "storage/RecordFile.h"
#include "storage/TARTransaction.h"

class Control;
class KeyIndex;
class SummaryCustCollection;
class Window;
class zFormDialog;
namespace arpayments {
class ARWorkList;
}

// ACCOUNT.DAT (its header record all zeros) and its three indexes: customer and record number,
// date, type and document number.
extern const RecordFileSpec<TARTransaction> kAccountFile;
extern const IndexSpec<TARTransaction> kAccountIndexes[3];

// What a posting takes from a document (invoice, customer order or service order). The
// document's own code fills it from its header.
struct ARDocument {
    int32_t customerNumber = 0;
    std::string date;  // YYYYMMDD: invoice, order or completion date
    int32_t number = 0;
    std::string terms;
    float subtotal = 0, tax = 0, gst = 0;
    float cash = 0, check = 0, charge = 0;
    float balance = 0;  // the document's balance: the transaction's amount
    float paid = 0;     // invoices: what was paid on the invoice itself
};

// The receivable ledger: ACCOUNT.DAT (182-byte transactions, an all-zero header record) with
// CUSTACCT.IDX, ACCTDATE.IDX and TRNSACT.IDX (keys in sales/ARLedger.h), the postings of the
// documents, their re-posts, and the ledger's maintenance. Made for one command or posting;
// no file stays open between its calls. The customer part is at hand through customers().
//
// Appends, re-posts, the purge and the customer-number change all hold the lock on the end of
// ACCOUNT.DAT, so no workstation carries a balance forward while another shifts it.
class ARFunc {
  public:
    explicit ARFunc(Window* owner);
    ~ARFunc();
    ARFunc(const ARFunc&) = delete;
    ARFunc& operator=(const ARFunc&) = delete;

    CustFunc& customers() { return customers_; }
    TARTransaction& record() { return file_.record(); }

    // File layer.
    // The handle, or -1 after Cancel in the open question. A missing file is created first.
    int openDataFile(int16_t mode);
    void closeDataFile();
    int16_t readRecordInto(int32_t offset, TARTransaction& destination);
    // applyNow, discountNow and the record offset are kept in memory and written as 0.
    int32_t writeRecord(int32_t offset);

    // Finding, the file open. -1 when there is none (or an index lock was not had).
    int32_t findTransaction(int type, int32_t number);
    int32_t findLastOfCustomer(int32_t customerNumber);
    int32_t findLastBalanceForward(int32_t customerNumber);
    int32_t nextNumber();

    void fillFromInvoice(const ARDocument& invoice);
    void fillFromOrder(const ARDocument& order);
    void fillFromServiceOrder(const ARDocument& serviceOrder);

    // Postings: 1, or -1 when nothing was written (the file not opened, a lock not obtained,
    // the customer's last transaction unreadable).
    int16_t postInvoice(const ARDocument& invoice);
    int16_t postOrder(const ARDocument& order);
    int16_t postServiceOrder(const ARDocument& serviceOrder);
    int16_t postAdjustment(const TARTransaction& adjustment);
    // Appends the buffer: the new record's offset, or -1. The indexes are opened per call, so
    // a caller that has them open (the statement run) passes 1 to no effect.
    int32_t post(int16_t indexesOpen = 0);

    // Re-posts of a changed or voided document: 1, or -1 when nothing was written (also when
    // its transaction is not on file).
    int16_t updateInvoice(const ARDocument& invoice);
    int16_t updateOrder(const ARDocument& order);
    int16_t updateServiceOrder(const ARDocument& serviceOrder);
    int16_t repost();

    // 1 while the document's transaction may still change (no balance forward of its customer
    // follows it), else -1.
    int16_t transactionState(int type, int32_t number);

    // Maintenance.
    // Rebuilds the three indexes from the records ("Verifying AR Indexes", with Cancel): 1, or
    // -1 when the file cannot be opened.
    int16_t verifyIndexes();
    void purgeHistory();
    // Marks purged what is dated before cutoff (YYYYMMDD), with no amount owed, and is neither
    // its customer's last transaction nor last balance forward. 1, or -1 when not opened.
    int16_t purge(const std::string& cutoff);
    int16_t changeCustomerNumber(int32_t from, int32_t to);
    // The customer merge's change in two halves, for its journal plan. With ACCOUNT.DAT open
    // and its end locked: every transaction of the two customers, in the order appended, with
    // its balances in the merged chain. Then those written (the target's number, the merged
    // balances, the source's CUSTACCT keys moved): 1, or -1 when one could not be had.
    using NumberChange = arledger::NumberChange;
    std::vector<NumberChange> numberChanges(int32_t from, int32_t to);
    int16_t applyNumberChanges(int32_t from, int32_t to, std::span<const NumberChange> changes);
    RecordFile<TARTransaction>& file() { return file_; }
    int16_t scanHistory(int32_t customerNumber);
    int16_t scanCustomers(SummaryCustCollection& customers);
    // Drops the purged records, moving the others down with their keys ("Packing AR", always
    // to its end): 1, or -1 when the file could not be had to itself.
    int16_t pack();

    // Payments (182) and Adjust Account (196): money received, discounts, credits and
    // write-offs applied to a customer's transactions, then one payment or adjustment posted.
    void processPayments();
    void adjustAccount();
    // The customer number, or -1 when cancelled.
    int32_t selectAccount();
    // The received date and tenders into the payment: 1, or -1 on Cancel.
    int16_t askPaymentInfo(TARTransaction& payment);
    // The customer's transactions with something owing (loadOpenTransactions) or all of them
    // (loadTransactions), balance forwards left out: 1, or -1 when the file was not opened or
    // the customer has none.
    int16_t loadOpenTransactions(int32_t customerNumber, arpayments::ARWorkList& list);
    int16_t loadTransactions(int32_t customerNumber, arpayments::ARWorkList& list);
    // The selection dialog of the transaction's type: 1 after OK, -1 on Cancel.
    int16_t selectAndApply(const TARTransaction& transaction, arpayments::ARWorkList& list);
    // Writes what the list applies into the stored transactions, under the append lock: 1, 0
    // when nothing was written because the file was not opened or the lock not had, -1 when a
    // write failed (what was written is taken back).
    int16_t applyToTransactions(arpayments::ARWorkList& list, uint8_t type);
    // Takes back what applyToTransactions wrote (the posting after it failed).
    void undoApplications(arpayments::ARWorkList& list);
    // One save in the journal: the list's applications, then the payment or adjustment (type
    // and amounts filled) posted. 1; -1 when neither stays; 0 when nothing could be begun (the
    // file not opened or its lock not had).
    int16_t recordSettlement(const TARTransaction& transaction, arpayments::ARWorkList& list);
    static void registerJournalKinds();
    static void formatTransactionLine(const TARTransaction& copy, std::string& line, int16_t mode);
    // The application dialog of the copy at the line: 1 after OK (the copy and its line
    // changed), -1 on Cancel.
    int16_t applyPaymentToLine(Control& list, int index, zFormDialog& selection,
                               TARTransaction& copy);
    int16_t applyAdjustmentToLine(Control& list, int index, zFormDialog& selection,
                                  TARTransaction& copy);
    static void refreshListLine(Control& list, int index, const TARTransaction& copy, int16_t mode);

  private:
    void settleAccount(uint8_t type);
    int16_t loadList(int32_t customerNumber, arpayments::ARWorkList& list, bool openOnly);
    int16_t applyLocked(arpayments::ARWorkList& list, uint8_t type);
    void restoreLocked(arpayments::ARWorkList& list);
    static std::vector<unsigned char> settlementPlan(const TARTransaction& transaction,
                                                     arpayments::ARWorkList& list);

    // With the end of the file locked.
    int32_t appendLocked();
    int16_t repostLocked();
    int16_t purgeLocked(const std::string& cutoff);
    int16_t changeLocked(int32_t from, int32_t to);
    void collectChain(int32_t customerNumber, bool fromSource,
                      std::vector<arledger::MergedEntry>& chain, std::vector<int32_t>& places);
    // The customer's last CUSTACCT entry: 1 found, 0 none, -1 the index lock not had.
    int16_t lastEntryOf(int32_t customerNumber, KeyEntry& entry);
    int16_t lastEntryOf(KeyIndex& accounts, int32_t customerNumber, KeyEntry& entry);

    Window* owner_;
    CustFunc customers_;
    RecordFile<TARTransaction> file_;
    TARTransaction& record_;
};
