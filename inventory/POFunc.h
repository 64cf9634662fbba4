#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "inventory/CodeFunc.h"
#include "inventory/VendorFunc.h"
#include "services/RuntimeFormat.h"
#include "storage/Collections.h"
#include "storage/RecordFile.h"
#include "storage/TPurchaseOrder.h"

// POINFO.DAT (headers) with POINFO.IDX (every PO) and PO_OUT.IDX (outstanding POs), POITEMS.DAT
// (lines) with POITEM.IDX (live lines, equal keys); keys are the PO number as "%8.8ld". The
// commands hold a PO's lines as document lines in lines(), sorted by stock code.
class zAbstractPrinterDisplay;

class POFunc : public VendorFunc {
  public:
    static const RecordFileSpec<TPOHeader> kHeaderFile;
    static const RecordFileSpec<TPOItem> kItemFile;
    static const IndexSpec<TPOHeader> kHeaderIndexes[2];  // POINFO.IDX, PO_OUT.IDX
    static const IndexSpec<TPOItem> kItemIndexes[1];      // POITEM.IDX

    // The ordered quantity of a direct-receiving line: never completed.
    static constexpr float kDirectReceivingMarker = -1.0f;

    // Modes of postToStock.
    enum PostMode { kEntry = 0, kReceiving = 1, kDirectReceiving = 2 };

    explicit POFunc(Window* owner);

    TPOHeader& header() { return headers_.record(); }
    TPOItem& item() { return items_.record(); }
    SortedLineItems& lines() { return lines_; }
    CodeFunc& codeFunc() { return codeFunc_; }
    RecordFile<TPOHeader>& headerFile() { return headers_; }
    RecordFile<TPOItem>& itemFile() { return items_; }

    void clearHeader() { headers_.clear(); }
    void clearItem() { items_.clear(); }

    // The header offset of the PO (> 0), or -1 when it has no live key: the next-number
    // placeholder at offset 0 is no PO.
    int32_t findPO(int32_t number);
    // The number for a new PO: above the last POINFO.IDX key and the numbers the last records
    // of the PO files hold (storage/DocumentNumbers.h), at least 1; -1 when the index cannot be
    // locked.
    int32_t nextPONumber();
    // The same, from POINFO.IDX opened by the caller.
    int32_t nextNumberIn(KeyIndex& numbers);

    // Appends the PO's live lines to lines() (the item file open or not). 1, also for a PO
    // without lines; -1 when COUNT.DAT cannot be opened or POITEM.IDX cannot be read.
    int16_t loadItems(int32_t number);
    // Writes every line as an item of the header's PO (items_ open for writing), keys new lines
    // and unkeys removed ones, and sets the header's completed in memory. 1, or -1 when an item
    // or a key could not be written (the other lines are still written).
    int16_t saveItems();
    void lineToItem(const TLineItem& line);
    void itemToLine(TLineItem& line) const;
    // Posts every line to its stock code (COUNT.DAT opened here). 1, or -1 when COUNT.DAT
    // cannot be opened.
    int16_t postToStock(int mode);
    // Gives each unit of each serialized line the PO number, the line's cost and today.
    int16_t stampSerials();
    // Appends the header as a new PO with its lines and posts them. 1, or -1 with nothing
    // written.
    int16_t savePO();

    // The saves of a PO, each finished by the journal after a crash (storage/Journal.h).
    enum SaveKind : int16_t { kNewPO = 1, kEditedPO, kVoidedPO, kReceivedPO, kDirectlyReceived };
    static void registerJournalKinds();
    // A save's plan: its kind, the header and its place, the lines with their units.
    std::vector<unsigned char> plan(int16_t kind, int32_t at, bool wasCompleted) const;
    // Loads a plan into the header and the lines: false when it does not read whole.
    bool loadPlan(std::span<const unsigned char> bytes, int16_t& kind, int32_t& at,
                  bool& wasCompleted);
    // Every write of the save of the kind, in order, from the header (at its place at), the
    // lines and their units. A new, edited or voided PO: POINFO.DAT and POITEMS.DAT open for
    // writing and COUNT.DAT with its index at countHandle; receiving opens its files itself.
    // 1, or -1 when the new header or the receipt could not be written (nothing of it was).
    int16_t post(int16_t kind, int32_t at, bool wasCompleted, int countHandle);
    // After the dialogs of Edit PO (kEditedPO) and Void PO (kVoidedPO, which voids the lines):
    // opens the files and saves the PO at at, being edited here.
    void finishChange(int16_t kind, int32_t at, bool wasCompleted);
    // After the receiving dialog (kReceivedPO, the PO at at being edited here) or the direct
    // receiving one (kDirectlyReceived): stamps the units and posts the lines. 1, or -1 with
    // nothing received.
    int16_t finishReceipt(int16_t kind, int32_t at);

    // Questions of the stock-code and vendor commands.
    int16_t renameStockCode(std::string_view from, std::string_view to);
    // 1 when POITEMS.DAT opens and no live item of the code refuses a rename, else 0.
    int16_t stockCodeRenameAllowed(std::string_view code);
    int16_t stockCodeHasPOs(std::string_view code);
    int16_t scanStockCodes(CDSummaryDCollection& codes);
    int16_t vendorHasPOs(std::string_view vendor);
    int16_t scanVendors(CDSummaryDCollection& vendors);

    // Maintenance: commands 152, 157 and 222; verifyIndexes, packPOs and validateQuantities
    // are batch steps as well. 1, or -1 when a file cannot be had (or, in the validation, on
    // Cancel, with no stock record changed).
    void setPOSequence();
    int16_t verifyIndexes();
    // Drops purged headers and removed items; a Cancel in the header pass leaves the items.
    int16_t packPOs();
    // What a line has still to come: ordered less received, never below 0.
    static float outstanding(float ordered, float received);
    // Sets on order of each stock code on an outstanding PO to what its live lines still await.
    int16_t validateQuantities();
    // Purges the completed POs created before a date asked, unless being edited.
    void purgeHistory();
    // The purge after its question: every completed PO created before cutOff (YYYYMMDD).
    void purgeBefore(const std::string& cutOff);
    bool finishPurge(std::span<const unsigned char> plan);

    // Commands 121, 122 (and 125), 214 and 154.
    void newPO();
    void editPO();
    void voidPO();
    void reprintPO();
    // Commands 123 and 124.
    void receivePO();
    void directReceiving();

    // Receiving lines. receiveItem: the line at index received through its dialog (owned by
    // dialog): 1, or -1 when there is no such line or it is already complete. receiveAll: every
    // open line that is not serialized gets what is still due. addReceivedLine: a code chosen as
    // a new direct-receiving line, received at once: its position, or -1 (none chosen, or the
    // code already listed).
    int16_t receiveItem(Window* dialog, int index);
    int16_t receiveAll();
    int addReceivedLine(Window* dialog);
    std::string formatReceivingLine(const TLineItem& line) const;
    // Yes/No under "Confirmation": 1 on Yes, else 0.
    int16_t askQuestion(const char* question);
    // 1 on Yes, -1 otherwise.
    int16_t askPrintReceivedList();
    // The lines received now on the output.
    int16_t printReceivingList(zAbstractPrinterDisplay& output);
    // The prices of the received lines whose cost changed: 1 when the user confirmed, else -1.
    int16_t modifyPrices();

    // The PO number entry of the kind (1 edit, 2 void, 3 select): the number entered (0 when
    // it is no number from 1 to 99,999,999), the one picked after "?", or -1 on Cancel.
    int32_t askPONumber(int kind);
    // Asks until a PO with a live key is given: its header offset with its number, or -1.
    int32_t choosePO(int kind, int32_t& number);
    int32_t pickPOByDate();
    // which 0: POINFO.IDX from the prefix (the text before a trailing "?"); 1: all of
    // PO_OUT.IDX. The number chosen, or -1.
    int32_t pickPO(const std::string& prefix, int which);
    // The line of a PO in the pick lists.
    std::string pickLine(const TPOHeader& po);

    // Lines of the entry dialog: each answers the list position to select, or -1 when nothing
    // changed.
    int addLine();
    int editLine(int index);
    int toggleRemoved(int index);
    void computeTotal();
    std::string formatEntryLine(const TLineItem& line) const;
    std::string totalText() const;
    // 1 when no line has a quantity received; else 5008 is shown and the result is 0.
    int16_t canVoid();
    void voidLines();

    // Command 144: the reorder proposals, settled in a dialog, written as one PO per vendor.
    void onlineCreation();
    // lines() := the codes whose projected quantity is below their minimum. 1, also when none
    // is; -1 when COUNT.DAT cannot be opened or COUNT.IDX is empty, or on Cancel.
    int16_t collectReorderLines();
    // Whether the code's projected quantity is below its minimum, with the quantity proposed.
    static bool needsReorder(const TStockCode& code, float& suggested);
    // Saves and prints a PO for each vendor of the lines with a quantity. 1, or -1 when no
    // output was chosen or VENDOR.DAT cannot be opened (nothing written).
    int16_t createOnlinePOs();
    // One list action of the on-line dialog (91 insert, 92 delete, 90 edit on the line at
    // index): the list position to select, or -1 when nothing changed.
    int onlineCommand(int action, int index);
    int addOnlineLine();
    int editOnlineLine(int index);
    std::string formatOnlineLine(const TLineItem& line) const;

    // The purchase order document (header, lines and the vendor buffer) on the output.
    int16_t printPO(zAbstractPrinterDisplay& output);
    int16_t printPOPageHeader(zAbstractPrinterDisplay& output, int16_t page, int kind);
    void setPOVariables();
    RuntimeFormat& layout() { return layout_; }

    float poTotal = 0;

  private:
    void purgeOne(KeyIndex& numbers, int32_t offset, std::string_view cutOff);
    // Takes the new line into lines(): its position, or -1 when its code is listed already
    // or the collection is full (the line is then deleted).
    int insertNewLine(std::unique_ptr<TLineItem> line);
    // The quantity, cost and vendor of the line through the dialog on resourceId: 1 on OK.
    int16_t askOnlineItem(int resourceId, TLineItem& line);
    // Saves the vendor's PO of lines() and prints it on the output: 1, or -1 when not saved.
    int16_t writeOnlinePO(const std::string& vendor, RecordFile<TVendor>& vendors,
                          zAbstractPrinterDisplay& output);
    // The chosen PO's header read into the buffer: its offset (number set), or -1.
    int32_t readChosenPO(int32_t& number);
    // Opens COUNT.DAT with its index, POITEMS.DAT and POINFO.DAT before an edit or a void
    // writes: the COUNT.DAT handle; or -1 with nothing open, the PO's mark cleared and the
    // user told that the PO was not changed.
    int openForPosting(int32_t at);
    // Asks the output and prints the PO as "Purchase Order Printing".
    void printChosen();
    // The change of on order a line brings: its outstanding quantity after the command less
    // before it.
    static float onOrderChange(const TLineItem& line);
    int16_t postLines(int countHandle, int mode);
    // The three questions after a posted receiving.
    void followUps();
    void reportNothingReceived();

    RecordFile<TPOHeader> headers_{kHeaderFile};
    RecordFile<TPOItem> items_{kItemFile};
    CodeFunc codeFunc_;
    SortedLineItems lines_{50, 50, kOrderByCode};
    RuntimeFormat layout_;
};

// Registers the purchase orders' answers to the stock-code commands' questions.
void registerPurchaseOrderAnswers();
