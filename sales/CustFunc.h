#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "storage/IndexEngine.h"
#include "storage/Pools.h"
#include "storage/RecordFile.h"
#include "storage/TCustomer.h"

class Window;

// The customers: CUST.DAT (664-byte records, record 0 the header) with CUSTNAME.IDX,
// CUSTNUM.IDX and CUSTPHON.IDX (keys in sales/CustKeys.h), the customer lookup every document
// command uses, and the New Customer and Edit Customer commands. Made for one command and
// deleted after it; no file or index stays open between its calls.
//
// Its record buffer is the holder's current customer: the lookup reads the chosen customer
// into it.
class CustFunc {
  public:
    explicit CustFunc(Window* owner);
    ~CustFunc();
    CustFunc(const CustFunc&) = delete;
    CustFunc& operator=(const CustFunc&) = delete;

    TCustomer& record() { return *record_; }

    // The lookup. selectCustomer reads the chosen customer into the buffer: 1, or -1 when the
    // prompt was cancelled or the record could not be read. askCustomerNumber answers the
    // chosen number (or -1) and reads nothing.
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

    // File layer.
    int openDataFile(int16_t mode);
    void closeDataFile();
    int16_t createDataFile();
    int16_t openIndexes();
    int16_t closeIndexes();
    int16_t openNumberIndex();
    int16_t closeNumberIndex();
    // The offset of the number's record, -1 when it has no key. The number index must be open.
    int32_t findByNumber(int32_t number);
    int16_t readRecord(int32_t offset);
    int32_t writeRecord(int32_t offset);
    void clearRecord();
    int32_t lockRecord(int32_t offset);
    int16_t unlockRecord(int32_t offset);
    // The three keys of one record. addKeys takes back what it added when an index refuses
    // or its lock is not obtained: 1, 0 refused (a number already given), -1 no index lock.
    // removeKeys: 1, or -1 when a key was not there (or its lock not obtained).
    int16_t addKeys(std::string_view lastName, std::string_view firstName, std::string_view phone,
                    int32_t number, int32_t offset);
    int16_t removeKeys(std::string_view lastName, std::string_view firstName,
                       std::string_view phone, int32_t number, int32_t offset);
    // The last number key + 1 (1 for none); -1 when the index lock was not obtained. The
    // number index must be open.
    int32_t nextNumber();

    // The customer form on the buffer: 1 after OK with the entries copied in, -1 on Cancel.
    int16_t readDialogFields();
    static void badCheckWarning(Window* owner);

    // Commands 115 and 112. newCustomer: 1 with the new customer in the buffer, -1 when
    // nothing was written.
    int16_t newCustomer(const std::string& initialLastName);
    void editCustomer();

  private:
    enum class Walk { Name, Phone };
    int32_t pickFromIndex(Walk walk, const std::string& searched, bool prefix,
                          const std::string& proposedName, int16_t allowNew);
    // The append of a new customer: 1 written, 0 a lock not obtained (nothing written),
    // -1 the file could not be opened or written.
    int16_t appendCustomer();
    // The edit's save: 1 written, 0 a lock not obtained, -1 not opened or the customer gone.
    int16_t saveEdited(int32_t number, int32_t& offset);
    int16_t rekey(const TCustomer& before, int32_t offset);
    bool isLive(int32_t number) const;
    void reportNotSaved();

    Window* owner_;
    PoolPtr<TCustomer> record_;
    IndexDescriptor nameIndex_{};
    IndexDescriptor numberIndex_{};
    IndexDescriptor phoneIndex_{};
    bool indexesOpen_ = false;
    bool numberIndexOpen_ = false;
    RecordFile file_;
};
