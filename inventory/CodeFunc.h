#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "inventory/SerialFunc.h"
#include "storage/Collections.h"
#include "storage/KeyIndex.h"
#include "storage/RecordFile.h"
#include "storage/TStockCode.h"
#include "storage/TextField.h"

class TLineItem;
class ProgressUi;
class Control;
class CodeLabelDlg;
class zLabelDisplay;

// COUNT.IDX: the code of each live record.
inline const std::array<IndexSpec<TStockCode>, 1> kCodeIndex = {{
    {"COUNT.IDX", KeyIndex::kUniqueKeys,
     [](const TStockCode& r, int32_t) { return std::string(fieldText(r.code)); }},
}};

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

// An edit saved over the record as it is now on the disk: the fields the user changed
// (shown -> entered), and on hand moved by the user's change.
void mergeEditedCode(TStockCode& disk, const TStockCode& shown, const TStockCode& entered);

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
    // The handle open now, or -1.
    int codeFileHandle() const { return codeFile_.isOpen() ? codeFile_.handle() : -1; }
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
    // The stock records a long walk has read, by code (empty: not on file).
    using CodesRead = std::unordered_map<std::string, std::optional<TStockCode>>;
    // As readByCode, reading each code once for the walk that keeps seen.
    int16_t readByCodeOnce(int handle, std::string_view code, CodesRead& seen);
    // Offset 0 appends. The offset written, or -1.
    int32_t writeRecord(int handle, int32_t offset);
    // Through COUNT.DAT's record locks, so that a save an ended workstation left in the record
    // is settled first. The offset locked, or -1.
    int32_t lockRecord(int handle, int32_t offset);
    int16_t unlockRecord(int handle, int32_t offset);
    void clearRecord();
    static void clearRecordBuffer(TStockCode& buffer);

    // Looks up the lines' codes under one lock of the index for the postings that follow (no
    // other lock is taken meanwhile): each posting starts from its code's offset found here,
    // and looks again when that record no longer holds the code. Forgotten at closeIndex.
    void lookUpCodes(const LIDCollection& lines);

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
    // not had is skipped (its code added to notWritten when given). 1, or -1 when COUNT.DAT
    // cannot be opened.
    int16_t updatePricing(LIDCollection& lines, std::vector<std::string>* notWritten = nullptr);
    // The code's serialized byte; 0 when the file cannot be opened or the code has no entry.
    int16_t isSerialized(std::string_view code);
    // Copies the record buffer into a document line; the line's document fields stay.
    void fillLineItem(TLineItem& line) const;

    // Selection. askCode: the entry dialog of the mode starting with code; OK puts the text
    // typed, trimmed, into code (1); Cancel leaves it (-1). runCodeDialog: the stock code
    // dialog on the record buffer, stored after OK (1); Cancel -1.
    int16_t askCode(int mode, std::string& code);
    int16_t runCodeDialog();
    // The offset of an existing code (its text in code), -1 when the user cancelled.
    int32_t promptCode(int mode, std::string& code);
    // A code chosen (or created) into the line: 1; -1 cancelled or the file not read.
    int16_t selectCode(TLineItem& line);
    // 1 when a line was chosen (code then holds its code); 0 otherwise.
    int16_t selectFromList(std::string& code);
    // The list lines of the typed text, in code order: 1, or 0 when the file was not opened,
    // nothing lies at or after the prefix (5004 shown) or the progress window was cancelled.
    int16_t listCodes(const std::string& code, std::vector<std::string>& lines);
    // 1 after OK (criteria stored), -1 after Cancel.
    int16_t secondaryCriteria(const std::string& typed);

    // The stock code commands. newCode: code empty asks for it; 1 when the record was written.
    int16_t newCode(std::string code);
    void editCode();
    void cloneCode();
    void deleteCode();
    void renameCode();
    void mergeCodes();
    void queryCode();
    void undeleteCode();
    // New from the menu: the code asked.
    void newCodeCommand() { newCode(std::string()); }

    // Stock labels. Command 226 prints from an empty label list; receiving passes the lines
    // just received (the quantity of each, `now`, is its number of labels).
    void stockLabelsCommand();
    void printStockLabels(LIDCollection& lines);
    // The label list dialog's buttons: insert (91), edit (90) and delete (92).
    void stockLabelListCommand(int command, Control& list, Control& edit, Control& remove,
                               CodeLabelDlg& dialog, LIDCollection& lines);
    // Each 1 when the list changed, -1 otherwise.
    int16_t addLabelLine(Control& list, LIDCollection& lines);
    int16_t editLabelQuantity(Control& list, LIDCollection& lines);
    int16_t removeLabelLine(Control& list, LIDCollection& lines);
    // The quantity of the selected line; on OK its list text shows it.
    int16_t askLabelQuantity(TLineItem& line, Control& list);
    void printLabelSheet(zLabelDisplay& device, LIDCollection& lines, const std::string& kind);

    // Maintenance: command 158 and the batch run.
    int16_t verifyIndex();
    int16_t pack();
    void purge();
    // On hand of each code with units: the units on no invoice and on no service order other
    // than an open one. -1, writing nothing, when cancelled or the open orders are not known.
    int16_t validateSerialQuantities();
    // Allocated of each code from the complete sums of the open documents: the listed codes
    // take their quantity, every other code 0.
    int16_t setAllocatedQuantities(CDSummaryDCollection& items);
    int16_t setOnOrderQuantities(CDSummaryDCollection& items);
    // The item of code in a code-ordered collection, made and inserted when there is none;
    // nullptr when no item can be had.
    static TCodeSummaryItem* summaryItemFor(CDSummaryDCollection& items, std::string_view code);

    // Rename (the target a new code), Merge (into an existing target) or Delete (a merge with
    // no target) after the questions: the references, the serial units and the source's record.
    struct CodeChange {
        bool merge;
        int32_t offset;  // the source's record
        std::string_view source, target;
    };
    enum : int16_t {
        kCodeChanged = 1,
        kCodeNotChanged = 0,  // the record could not be had, or is no longer the live source
        kCodeRefused = -1,    // a holder or a serial unit could not follow: 5005
        kCodeTargetExists = -2,
    };
    int16_t changeCode(const CodeChange& change);
    // A rename, merge or delete a workstation left unfinished, finished from its journal plan.
    static void registerJournalKinds();
    bool finishCodeChange(std::span<const unsigned char> plan);

  protected:
    // COUNT.IDX while openIndex holds it open, for the walks of the reports.
    KeyIndex* codeIndex() { return codeIndex_ ? &*codeIndex_ : nullptr; }

  private:
    // The entry of a target code that must not exist yet (Clone, Rename): 1 with the code,
    // -1 after Cancel.
    int16_t askNewTarget(std::string& target);
    // The source and target of Clone, Rename and Merge: 1, or -1 when the user cancelled.
    int16_t askSourceAndTarget(std::string& source, int32_t& sourceOffset, std::string& target,
                               bool targetExists);
    void renameOrMerge(bool merge);
    bool holdersCanFollow(std::string_view source, std::string_view target);
    bool codeHeld(std::string_view code);
    // With COUNT.DAT open and the source's record locked; COUNT.IDX is left open when it was.
    int16_t changeInJournal(const CodeChange& change);
    // As changeInJournal, with the source's serial units locked as well (lockUnitsOfCode).
    int16_t changeReferences(const CodeChange& change);
    // Runs saveEdit (or cancelEdit) again while the lock is not had and the user asks Retry.
    int16_t saveEditing(int32_t offset, const std::function<bool(TStockCode&)>& change);

    enum class OnLockFailure { ask, skip };
    // Finds, locks, reads the live record of code, lets change alter it (false: leave it) and
    // writes it back. 1, or -1 when nothing was written.
    int16_t rewriteRecord(int handle, std::string_view code, OnLockFailure onLockFailure,
                          const std::function<bool(TStockCode&)>& change);
    bool collectPurgeBatch(CDSummaryDCollection& batch, std::string& lastExamined,
                           ProgressUi& progress, bool& cancelled);
    void markPurged(CDSummaryDCollection& batch, ProgressUi& progress, bool& cancelled);
    // Sets a quantity of each item's record to the item's quantity.
    void setQuantities(int handle, CDSummaryDCollection& items,
                       void (*set)(TStockCode& record, float quantity));
    // The same with COUNT.DAT opened for it: 1, or -1 when it cannot be opened.
    int16_t openAndSetQuantities(CDSummaryDCollection& items,
                                 void (*set)(TStockCode& record, float quantity));

    std::optional<KeyIndex> codeIndex_;
    // What lookUpCodes found: code and offset.
    std::vector<std::pair<std::string, int32_t>> codesFound_;
    RecordFile<TStockCode> codeFile_;
    std::vector<RecordLock> heldRecords_;  // taken by lockRecord
};
