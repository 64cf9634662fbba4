#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "inventory/SerialFunc.h"
#include "storage/Collections.h"
#include "storage/KeyIndex.h"
#include "storage/RecordFile.h"
#include "storage/TStockCode.h"

class TLineItem;
class ProgressUi;

// Cost methods of the configuration.
inline constexpr int kLastCost = 0;
inline constexpr int kAverageCost = 1;

// The record changes of the stock postings, apart from the file.

// Puts the vendor first in the history with the cost: a vendor in entries 0 to 3 moves up from
// its place, any other enters as new and entry 4 drops out.
void putVendorHistory(TStockCode& record, std::string_view vendor, float unitCost);
// A receipt: vendor history (unless the vendor is empty), the cost method, and unless the code
// is non-depleting on hand and on order.
void applyReceipt(TStockCode& record, float quantity, float unitCost, float onOrderChange,
                  std::string_view vendor, int costMethod, int16_t pricePrecision);

// COUNT.DAT, one stock code per record, found by its code through COUNT.IDX (unique). The file
// layer and the postings work on a handle and an index the caller opened; every other
// operation opens what it uses and closes it before it returns.
class CodeFunc : public SerialFunc {
  public:
    explicit CodeFunc(Window* owner);
    ~CodeFunc();

    TStockCode& record() { return codeFile_.record(); }
    const TStockCode& record() const { return codeFile_.record(); }
    // Manufacturer, model, description and category criteria of the selection list.
    std::array<std::string, 4> selectionCriteria;

    // File layer. openDataFile: the handle, or -1 after Cancel of "Unable to open required
    // file."; one handle at a time.
    int openDataFile(int16_t mode);
    void closeDataFile();
    int16_t createDataFile();
    int16_t openIndex();
    int16_t closeIndex();
    // The record offset of the code, or -1 when it has no entry (or the index lock failed:
    // lookUpCode tells the two apart).
    int32_t findCode(std::string_view code);
    // 1 with the offset, 0 when the code has no entry, -1 when the index lock was not had.
    int16_t lookUpCode(std::string_view code, int32_t& offset);
    int16_t addKey(std::string_view code, int32_t offset);
    int16_t deleteKey(std::string_view code);
    int16_t readRecord(int handle, int32_t offset);
    int16_t readRecordInto(int handle, int32_t offset, TStockCode& buffer);
    // 1, or -1 when the code has no entry or the read failed.
    int16_t readByCode(int handle, std::string_view code);
    // Offset 0 appends. The offset written, or -1.
    int32_t writeRecord(int handle, int32_t offset);
    int32_t lockRecord(int handle, int32_t offset);
    int16_t unlockRecord(int handle, int32_t offset);
    void clearRecord();
    static void clearRecordBuffer(TStockCode& buffer);

    // Postings, each rewriting the code's record under its lock; a lock not had asks "Unable to
    // obtain required file lock." (Retry/Cancel). 1, or -1 when nothing was written: the code
    // has no entry, the user cancelled, the record could not be read or written.
    int16_t receiveStock(std::string_view code, float quantity, float unitCost, float onOrderChange,
                         int handle, std::string_view vendor);
    int16_t postQuantities(std::string_view code, float onHandChange, float allocatedChange,
                           int handle);
    int16_t postServiceQuantities(std::string_view code, float quantity, int16_t alsoOnHand,
                                  int handle);
    int16_t moveToRMA(std::string_view code, float quantity, int handle);
    // The five price levels of each line into its code's record; a line whose record lock is
    // not had is skipped. 1, or -1 when COUNT.DAT cannot be opened.
    int16_t updatePricing(LIDCollection& lines);
    // The code's serialized byte; 0 when the file cannot be opened or the code has no entry.
    int16_t isSerialized(std::string_view code);
    // Copies the record buffer into a document line; the line's document fields stay.
    void fillLineItem(TLineItem& line) const;

    // Maintenance: command 158 and the batch run.
    int16_t verifyIndex();
    int16_t pack();
    void purge();
    int16_t validateSerialQuantities();
    int16_t setAllocatedQuantities(CDSummaryDCollection& items);

  private:
    enum class OnLockFailure { ask, skip };
    // Finds, locks, reads the live record of code, lets change alter it (false: leave it) and
    // writes it back. 1, or -1 when nothing was written.
    int16_t rewriteRecord(int handle, std::string_view code, OnLockFailure onLockFailure,
                          const std::function<bool(TStockCode&)>& change);
    bool collectPurgeBatch(CDSummaryDCollection& batch, std::string& lastExamined,
                           ProgressUi& progress, bool& cancelled);
    void markPurged(int handle, CDSummaryDCollection& batch, ProgressUi& progress, bool& cancelled);
    // Sets a quantity of each item's record to the item's quantity.
    void setQuantities(int handle, CDSummaryDCollection& items,
                       void (*set)(TStockCode& record, float quantity));

    std::optional<KeyIndex> codeIndex_;
    RecordFile<TStockCode> codeFile_;
};
