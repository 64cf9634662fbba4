#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "sales/ARLedger.h"
#include "storage/RecordFile.h"
#include "storage/TCustomer.h"

class ARFunc;
class Window;

// CUST.DAT and its three indexes (keys in sales/CustKeys.h): name, number, local phone.
extern const RecordFileSpec<TCustomer> kCustomerFile;
extern const IndexSpec<TCustomer> kCustomerIndexes[3];

// The customers: the customer lookup every document command uses, and the New Customer and
// Edit Customer commands. Made for one command and deleted after it; no file or index stays
// open between its calls.
//
// Its record buffer is the holder's current customer: the lookup reads the chosen customer
// into it.
class CustFunc {
  public:
    explicit CustFunc(Window* owner);
    CustFunc(const CustFunc&) = delete;
    CustFunc& operator=(const CustFunc&) = delete;

    TCustomer& record() { return file_.record(); }
    RecordFile<TCustomer>& file() { return file_; }

    // The lookup. selectCustomer reads the chosen customer into the buffer: 1, or -1 when the
    // prompt was cancelled or the record could not be read. askCustomerNumber answers the
    // chosen number (or -1).
    int16_t selectCustomer(int16_t allowNew);
    int32_t askCustomerNumber(int16_t allowNew, int16_t promptMode);
    // The prompt: 1 with the typed text trimmed, -1 on Cancel.
    int16_t askCustomer(std::string& text, int16_t promptMode);
    // The pick lists of a name ("Smith", "Sm?") or a local phone number ("123-4567"): the
    // chosen number, -1 when none was chosen.
    int32_t findByName(const std::string& text, int16_t allowNew);
    int32_t findByPhone(const std::string& text, int16_t allowNew);
    // Reads the live customer of that number into the buffer: 1, or -1.
    int16_t readByNumber(int32_t number);
    // The live customer of the number read into the buffer: its offset, 0 when there is none,
    // -1 when the index lock was not had.
    int32_t findByNumber(int32_t number);
    // The last number key + 1 (1 for none); -1 when the index lock was not had.
    int32_t nextNumber();

    // The customer form on the buffer: 1 after OK with the entries copied in, -1 on Cancel.
    int16_t readDialogFields();
    static void badCheckWarning(Window* owner);

    // Commands 115 and 112. newCustomer: 1 with the new customer in the buffer, -1 when
    // nothing was written.
    int16_t newCustomer(const std::string& initialLastName);
    void editCustomer();

    // Maintenance. deleteCustomer: number 0 asks for the customer; ask non-zero confirms and
    // asks the documents (a question that cannot be answered refuses). 1 when deleted.
    int16_t deleteCustomer(int32_t number, int16_t ask);
    void mergeCustomers();
    // Merge after its questions: every document and account transaction of source moved to
    // target, then source deleted (1); -1 when a holder could not follow (source kept).
    int16_t mergeCustomer(int32_t source, int32_t target);
    // A merge a workstation left unfinished, finished from its journal plan.
    static void registerJournalKinds();
    bool finishMerge(std::span<const unsigned char> plan);
    void undeleteCustomer();
    // 1, or -1 when CUST.DAT cannot be opened; *cancelled tells a Cancel.
    int16_t verifyIndexes(bool* cancelled = nullptr);
    int16_t pack(bool* cancelled = nullptr);
    // 1, or -1 when CUST.DAT cannot be opened.
    int16_t purge();

  private:
    enum class Walk { Name, Phone };
    int32_t pickFromIndex(Walk walk, const std::string& searched, bool prefix,
                          const std::string& proposedName, int16_t allowNew);
    // The append of a new customer: 1 written, 0 a lock not had (nothing written), -1 the file
    // not opened or not written.
    int16_t appendCustomer();
    // The edit's save: 1 written, 0 a lock not had, -1 not opened or the customer gone.
    int16_t saveEdited(int32_t number, int32_t& offset);
    void rekey(const TCustomer& before, int32_t offset);
    bool isLive(int32_t number) const;
    void reportNotSaved();
    // The merge's two customers: -1 when the source prompt was cancelled.
    int32_t askMergePair(int32_t& target);
    int16_t moveCustomer(int32_t source, int32_t target, ARFunc& accounts,
                         const std::vector<arledger::NumberChange>* changes);
    void removeMerged(int32_t number);
    // Under the record's lock: live again when still deleted and its number still free.
    int16_t restore(int32_t offset);
    // The purge's marking of one customer the documents do not name.
    void purgeOne(int32_t number);

    Window* owner_;
    RecordFile<TCustomer> file_;
};
