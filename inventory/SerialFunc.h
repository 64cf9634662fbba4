#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/Collections.h"
#include "storage/KeyIndex.h"
#include "storage/RecordFile.h"
#include "storage/TSerialStruct.h"

class Window;
class ProgressUi;
struct SerialRange;

// Document types of updateSerials.
inline constexpr int16_t kReceiving = 1;
inline constexpr int16_t kInvoice = 2;
inline constexpr int16_t kReturn = 3;
inline constexpr int16_t kRMA = 4;
inline constexpr int16_t kServiceOrder = 5;

// What posting one unit of a document line does to its record, decided from the unit as the
// document holds it and the record as read (types 2, 3 and 5).
// SERIAL.IDX, CDSERIAL.IDX, STOCKNUM.IDX, SERINV.IDX and SERSO.IDX, which the verification
// keeps, then SERRMA.IDX, which only the pack moves.
extern const std::array<IndexSpec<TSerialStruct>, 6> kSerialIndexes;

struct UnitPosting {
    bool removed = false;   // the unit was taken off the line
    bool moved = false;     // the unit names another document than the record
    bool changed = false;   // its serial number was changed on the line
    bool unlink = false;    // the record leaves the document it names
    bool passOver = false;  // the record is left as it is
};
UnitPosting decideUnitPosting(const TSerialStruct& unit, const TSerialStruct& record, int16_t type);

// In stock for a sale: on no invoice, no service order and not out on RMA.
bool isInStock(const TSerialStruct& record);

// An Edit Serial saved over the record as it is now: the fields the user changed (shown ->
// entered), and the Deleted box.
void applySerialEdit(TSerialStruct& record, const TSerialStruct& shown,
                     const TSerialStruct& entered);

// SERIAL.DAT, one serialized unit per record, with its six indexes (keys in SerialKeys.h).
// The file and key layer works on a handle and on indexes its caller opened; every other
// operation opens what it uses and closes it before it returns. Made for one command or
// document and deleted after it.
class SerialFunc {
  public:
    explicit SerialFunc(Window* owner);
    ~SerialFunc();
    SerialFunc(const SerialFunc&) = delete;
    SerialFunc& operator=(const SerialFunc&) = delete;

    Window* owner() const { return owner_; }
    TSerialStruct& currentUnit() { return file_.record(); }
    SortedSerialItems& unitList() { return *unitList_; }
    int32_t originalInvoice = 0;

    // File layer. openDataFile: the handle, or -1 after Cancel of "Unable to open required
    // file."; one handle at a time.
    int openDataFile(int16_t mode);
    // The handle open now, or -1.
    int unitFileHandle() const { return file_.isOpen() ? file_.handle() : -1; }
    void closeDataFile();
    int16_t createDataFile();
    // Into currentUnit: 1, or -1 with currentUnit zeroed.
    int16_t readRecord(int handle, int32_t offset);
    int32_t writeRecord(int handle, int32_t offset);
    // Offset 0 appends. Clears the unit's loaded serial first. The offset written, or -1.
    int32_t writeUnit(int handle, int32_t offset, TSerialStruct& unit);
    // SERIAL.IDX, CDSERIAL.IDX, STOCKNUM.IDX and SERINV.IDX.
    int16_t openIndexes();
    int16_t closeIndexes();
    int16_t openInvoiceIndex();
    int16_t closeInvoiceIndex();
    int16_t openRMAIndex();
    int16_t closeRMAIndex();
    int16_t openSOIndex();
    int16_t closeSOIndex();

    // Key layer. addKeys: -1 as soon as an add is refused. deleteKeys: tries all three, -1
    // when any entry was missing.
    int16_t addKeys(std::string_view code, std::string_view serial, int32_t stockNumber,
                    int32_t offset);
    int16_t deleteKeys(std::string_view code, std::string_view serial, int32_t stockNumber,
                       int32_t offset);
    int16_t addInvoiceKey(std::string_view code, int32_t invoice, int32_t offset);
    int16_t deleteInvoiceKey(std::string_view code, int32_t invoice, int32_t offset);
    int16_t addRMAKey(std::string_view code, int32_t rma, int32_t offset);
    int16_t deleteRMAKey(std::string_view code, int32_t rma, int32_t offset);
    int16_t addSOKey(std::string_view code, int32_t so, int16_t job, int32_t offset);
    int16_t deleteSOKey(std::string_view code, int32_t so, int16_t job, int32_t offset);
    // The first unit with the code and serial number: its offset, or -1.
    int32_t findSerial(std::string_view code, std::string_view serial);
    // Every unit keyed with the code and serial number, in CDSERIAL.IDX order: a code may hold
    // a serial number twice.
    std::vector<int32_t> findSerials(std::string_view code, std::string_view serial);
    // Of those, the first live unit that passes test (read into currentUnit, SERIAL.DAT open):
    // its offset, or -1.
    int32_t findSerialWhere(std::string_view code, std::string_view serial,
                            const std::function<bool(const TSerialStruct&)>& test);
    // The last STOCKNUM.IDX key + 1; 1 for an empty index; -1 when the index lock failed.
    int32_t nextStockNumber();

    // Records a document's units (types above; number: the RMA number of type 4). 1, or -1
    // when SERIAL.DAT cannot be opened.
    int16_t updateSerials(TSerialDCollection& units, int16_t type, int32_t number);
    // Gives every unit of oldCode the new code; an empty new code deletes them. 1, or -1 with
    // nothing changed when SERIAL.DAT cannot be opened or a unit's lock was given up.
    int16_t changeStockCode(std::string_view oldCode, std::string_view newCode);
    // The two halves of changeStockCode, for a change that must not begin before every unit is
    // had. lockUnitsOfCode opens SERIAL.DAT and its six indexes and locks each unit of the code
    // (a refused lock asks Retry or Cancel): 1 with every lock held, or -1 after Cancel or a
    // failed open with nothing held or open. changeLockedUnits changes the units locked, and
    // releaseUnits lets their locks go and closes the file and the indexes.
    int16_t lockUnitsOfCode(std::string_view code);
    int16_t changeLockedUnits(std::string_view oldCode, std::string_view newCode);
    void releaseUnits();
    // The same for a document's save: locks the records updateSerials will rewrite for the
    // units of the serialized lines as type (added to those held), SERIAL.DAT left open for the
    // postings until releaseUnits; lines without units open nothing. 1, or -1 after Cancel or a
    // failed open with nothing held.
    int16_t lockPostedUnits(const LIDCollection& lines, int16_t type);
    // Command 153.
    void setStockNumberSequence();

    // Serial entry of a document line (modes 1 receiving, 2 sale, 3 return): the dialog on the
    // line's units, changed in place whether it ends with OK or Cancel; always 1. In mode 3
    // originalInvoice names the invoice the units must be on.
    int16_t serialProcessing(Window* owner, std::string_view code, SortedSerialItems& units,
                             int mode);
    // The units not marked removed.
    static uint16_t countOpenSerials(const TSerialDCollection& units);
    // The cost of every unit, the removed ones included; 0 for none.
    static float serialCostTotal(const TSerialDCollection& units);
    // 1 when units holds the unit's code and serial (with the message when asked), else 0.
    int16_t isDuplicateSerial(const TSerialStruct& unit, const SortedSerialItems& units,
                              bool showMessage);
    // 1 when the pair is acceptable (ending filled in when empty; range described), else its
    // message and -1.
    int16_t validateSerialRange(Window* owner, const std::string& beginning, std::string& ending,
                                SerialRange& range);
    // Command 134.
    void editSerial();
    // The search text, trimmed: 1; -1 after Cancel.
    int16_t askSerialToEdit(std::string& text);
    // The search list ("?" at the end: a prefix); 1 with the chosen unit's offset, else 0.
    int16_t pickSerialToEdit(const std::string& text, int32_t& offset);
    // The unit dialog until its code is serialized and its stock number free; 1, -1 Cancel.
    int16_t runSerialDialog(TSerialStruct& unit, int32_t offset);
    // isSerialized of the code; 0 shows 5017.
    int16_t checkSerializedCode(std::string_view code);
    // The index entries moved from the unit as it was to the unit as saved.
    int16_t saveEditedSerial(const TSerialStruct& before, const TSerialStruct& after,
                             int32_t offset);

    // A unit's line in the processing list.
    static std::string formatUnitLine(const TSerialStruct& unit);

    // The actions of the processing dialog; each answers the index to select (-1: none new).
    int insertSerials(Window* owner, std::string_view code, SortedSerialItems& units, int mode);
    int editLineUnit(Window* owner, SortedSerialItems& units, int index, int mode);
    int toggleLineUnit(Window* owner, SortedSerialItems& units, int index, int mode);

    // Maintenance: command 160 and the batch run.
    int16_t verifyIndexes();
    int16_t packSerials();
    void purgeSerials();

  protected:
    struct Index {
        const char* fileName;
        int16_t duplicatesAllowed;
        // Within a KeepFilesOpen scope, the save's own kept index rather than another opening.
        std::optional<IndexUse> use = {};
        KeyIndex* keys = nullptr;
    };

    // Locks the unit at offset for a rewrite; a refusal asks "Unable to obtain required file
    // lock." and Retry tries again. Empty after Cancel.
    RecordLock lockForRewrite(int32_t offset);
    // Locks and reads the unit at offset when it is live and is the unit of code and serial;
    // empty (nothing held) otherwise.
    RecordLock lockAndReadUnit(int32_t offset, std::string_view code, std::string_view serial);

    Window* owner_;
    Index serialIndex_{"SERIAL.IDX", KeyIndex::kEqualKeys};
    Index codeSerialIndex_{"CDSERIAL.IDX", KeyIndex::kEqualKeys};
    Index stockNumberIndex_{"STOCKNUM.IDX", KeyIndex::kUniqueKeys};
    Index invoiceIndex_{"SERINV.IDX", KeyIndex::kEqualKeys};
    Index rmaIndex_{"SERRMA.IDX", KeyIndex::kEqualKeys};
    Index soIndex_{"SERSO.IDX", KeyIndex::kEqualKeys};

  private:
    int16_t askSerialRange(Window* owner, std::string& beginning, std::string& ending,
                           SerialRange& range);
    int16_t acceptStockUnit(Window* owner, int handle, std::string_view code,
                            std::string_view serial, int mode, TSerialStruct& unit);
    int insertLineUnit(SortedSerialItems& units, const TSerialStruct& unit);
    bool stockNumberTaken(int32_t number, int32_t offset);
    int pickSerialsFromStock(std::string_view code, SortedSerialItems& units);

    static int16_t openIndex(Index& index);
    static int16_t closeIndex(Index& index);
    static int16_t addEntry(Index& index, const std::string& key, int32_t offset);
    static int16_t removeEntry(Index& index, const std::string& key, int32_t offset);

    void postReceivedUnits(int handle, TSerialDCollection& units);
    void postInvoiceUnits(TSerialDCollection& units, int16_t type);
    void postServiceUnits(TSerialDCollection& units);
    void postRMAUnits(TSerialDCollection& units, int32_t number);
    // The record a document line's unit stands for: the one it was loaded or chosen from
    // (chosenFrom, its loadedOffset), else the first unit of the code and serial that is in
    // stock when inStockFirst, else the first of them. -1 when there is none.
    // While lockPostedUnits holds the units, the record it found for a code and serial is
    // taken again without a look, until it is written. read, when given, tells whether the
    // buffer holds the record as just read.
    int32_t recordOfUnit(std::string_view code, int32_t chosenFrom, std::string_view serial,
                         bool inStockFirst, bool* read = nullptr);
    // The record in currentUnit (at offset, locked) takes the unit's document link, or leaves
    // the one it has.
    void linkInvoice(int32_t offset, int32_t invoice);
    void linkServiceOrder(int32_t offset, int32_t so, int16_t job);
    void unlinkInvoice(int32_t offset);
    void unlinkServiceOrder(int32_t offset);
    int16_t addStockNumberKey(int handle, TSerialStruct& unit, int32_t offset);
    // The SERINV, SERSO and SERRMA entries of the record in currentUnit, where it has the number.
    void addDocumentKeys(int32_t offset);
    void deleteDocumentKeys(int32_t offset);
    bool collectPurgeBatch(SortedSerialItems& batch, std::string& lastExamined,
                           ProgressUi& progress, bool& cancelled);
    void markPurged(SortedSerialItems& batch, ProgressUi& progress, bool& cancelled);
    // The offsets of the units whose CDSERIAL.IDX key starts with the padded code.
    std::vector<int32_t> unitsOfCode(std::string_view code);
    std::vector<int32_t> recordsOfPosting(const TSerialDCollection& units, int16_t type);
    // Locks the records for unitLocks_: 1, or -1 with every lock let go (releaseUnits).
    int16_t lockUnitRecords(std::vector<int32_t> offsets);

    std::unique_ptr<SortedSerialItems> unitList_;
    RecordFile<TSerialStruct> file_;
    // Held by lockUnitsOfCode (in the order of the units' offsets) or lockPostedUnits.
    std::vector<RecordLock> unitLocks_;
    // SERIAL.DAT is open for the postings of the units lockPostedUnits locked.
    bool unitsHeld_ = false;
    // The records lockPostedUnits found for the units it locked, by what they were found by.
    struct FoundUnit {
        std::string code, serial;
        bool inStockFirst;
        int32_t offset;
    };
    std::vector<FoundUnit> found_;
    void forgetFound(int32_t offset);
};
