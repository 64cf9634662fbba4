#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sales/InvoiceFunc.h"
#include "storage/KeyIndex.h"
#include "storage/RecordFile.h"
#include "storage/TOrder.h"

class Control;
class Window;
class OrderInfoCollection;
class zAbstractPrinterDisplay;

// ORDER.DAT with ORDER.IDX (every order neither voided nor purged) and ORDEROUT.IDX (the open
// ones); OE_ITEMS.DAT with OE_ITEMS.IDX (one entry per live item under its order's number).
extern const RecordFileSpec<TOrderHeader> kOrderFile;
extern const IndexSpec<TOrderHeader> kOrderIndex;
extern const IndexSpec<TOrderHeader> kOutstandingIndex;
extern const RecordFileSpec<TOrderItem> kOrderItemFile;
extern const IndexSpec<TOrderItem> kOrderItemIndex;

// The customer orders: their files, keys, numbering and lines. The invoice operations of the same
// names are hidden: InvoiceFunc:: names the invoice's. Made for one command and deleted after it.
class OrderFunc : public InvoiceFunc,
                  public DocumentFiles<TOrderHeader, TOrderItem>,
                  public OpenDocumentKeys {
  public:
    explicit OrderFunc(Window* owner);
    ~OrderFunc() override;

    // The order's files, not the invoice's.
    using OrderFiles = DocumentFiles<TOrderHeader, TOrderItem>;
    using OrderFiles::appendItems;
    using OrderFiles::clearHeader;
    using OrderFiles::clearItem;
    using OrderFiles::closeHeaderFile;
    using OrderFiles::closeItemFile;
    using OrderFiles::createFiles;
    using OrderFiles::header;
    using OrderFiles::item;
    using OrderFiles::lockHeader;
    using OrderFiles::openHeaderFile;
    using OrderFiles::openItemFile;
    using OrderFiles::readHeader;
    using OrderFiles::readItem;
    using OrderFiles::writeHeader;
    using OrderFiles::writeItem;

    int16_t openIndexes();
    int16_t closeIndexes();
    int16_t addHeaderKey(int32_t number, int32_t offset);
    int16_t removeHeaderKey(int32_t number, int32_t offset);
    int16_t addItemKey(int32_t number, int32_t offset);
    int16_t removeItemKey(int32_t number, int32_t offset);

    // The greatest of the last ORDER.IDX number, the last record's number (a torn one included)
    // and, while OE_ITEMS.DAT is open, that of its last record, + 1; 1 on an empty file; -1 when
    // the index lock was not had. ORDER.IDX must be open.
    int32_t nextNumber();
    // The header's offset, -1 when the number has no entry (or only the number-sequence
    // placeholder). ORDER.IDX must be open.
    int32_t findOrder(int32_t number);

    void fillItem(const TLineItem& line);
    void loadItem(TLineItem& line);
    // Adds the order's live items as lines: 1 (also for none), -1 when COUNT.DAT cannot be
    // opened.
    int16_t loadItems(int handle, int32_t number);
    // Every line as an item, then the header's completed byte. 1, or 0 when some item could not
    // be written (the others were).
    int16_t writeItems(int handle);
    // Each line's commitment to its code's allocated quantity brought to ordered - shipped
    // before (0 when removed, or for every line when voiding). 1, 0 some line not posted, -1
    // COUNT.DAT not opened.
    int16_t postInventory(int16_t voiding);
    int16_t hasAlternateAddress() const;

    // Saves the header buffer and the lines as a new order under the append lock: date, number,
    // header, keys, items, commitments, then the order transaction. A lock not had asks Retry or
    // Cancel. 1 saved, -1 nothing written.
    int16_t saveNewOrder();

    // Saves the header buffer (totals figured) and the lines over the order at the offset as
    // Edit Order does, the item file open; wasCompleted: as the order was before the edit.
    void saveEditedOrder(int itemHandle, int32_t at, bool wasCompleted);

    // The order saves in the journal: what each writes, from the header and lines alone.
    enum SaveKind : int16_t { kNewOrder = 1, kEditedOrder = 2 };
    static void registerJournalKinds();
    std::vector<unsigned char> plan(int16_t kind, int32_t at, bool wasCompleted);
    bool loadPlan(std::span<const unsigned char> bytes, int16_t& kind, int32_t& at,
                  bool& wasCompleted);
    // A new order at its header's place, both files and the three indexes open: header, keys,
    // items, commitments. 1, or 0 when the header could not be written.
    int16_t postNewOrder(int headerHandle, int itemHandle, int32_t at);
    // The new order's transaction: 1, or -1 when it was not posted.
    int16_t postOrderTransaction();
    // An edited order, the item file open: items, header (its mark cleared), commitments and
    // its open-order key.
    void postEditedOrder(int itemHandle, int32_t at, bool wasCompleted);

    // Takes out of the list every code an indexed order item holds: 1, or -1 (the list
    // unchanged) when OE_ITEMS.DAT cannot be opened.
    int16_t scanStockCodes(CDSummaryDCollection& codes);
    // 1 when an indexed item (purged orders' too) holds the code, 0 when none does, -1 when
    // OE_ITEMS.DAT cannot be opened.
    int16_t stockCodeHasOrders(std::string_view code);
    // Gives every indexed item of from the code to: 1; 0 when some item was left (a line being
    // shipped, or its order being edited); -1 when a file cannot be opened.
    int16_t renameStockCode(std::string_view from, std::string_view to);
    // Whether renameStockCode would change every item of the code, writing nothing: 1, 0 or -1
    // as it.
    int16_t canRenameStockCode(std::string_view code);

    // The customer questions see the orders of ORDER.IDX (neither voided nor purged).
    // changeCustomer: 1; 0 when an order being edited was left; -1 when ORDER.DAT cannot be
    // opened.
    int16_t changeCustomer(int32_t from, int32_t to);
    // 1 when an order names the customer, 0 when none does, -1 when ORDER.DAT cannot be opened.
    int16_t customerHasOrders(int32_t number);
    // Takes out of the list (sorted by number) every customer an order names: 1, or -1 (the
    // list unchanged) when ORDER.DAT cannot be opened.
    int16_t scanCustomers(SummaryCustCollection& customers);

    // Commands 221 and 151.
    void purgeHistory();
    void setOrderSequence();
    // Marks purged the completed orders dated before the cut-off (YYYYMMDD) and their items.
    // 1, or -1 when a file cannot be opened.
    int16_t purgeBefore(const std::string& cutoff);
    // Command 156 and the batch: 1 (also after Cancel, which *cancelled tells), -1 when ORDER.DAT
    // or OE_ITEMS.DAT cannot be opened.
    int16_t verifyIndexes(bool* cancelled = nullptr);
    // Drops purged headers and removed items with their entries: 1, or -1 when a file cannot be
    // had to itself or a record could not be moved (nothing lost). A Cancel leaves the item
    // file unpacked.
    int16_t packOrders(bool* cancelled = nullptr);
    // Adds what each open order's lines hold (ordered - shipped, never below 0) per code into
    // the list's quantity (inserting a missing code in code order). 1; -1 when cancelled or
    // OE_ITEMS.DAT cannot be opened.
    int16_t validateAllocations(CDSummaryDCollection& codes);

    // Commands 128, 131 and 213.
    void newOrder();
    void editOrder();
    void voidOrder();
    // Every line: nothing ordered, removed.
    void voidLines();

    // The number typed (or chosen after "?"), -1 on Cancel. ORDER.IDX must be open.
    int32_t askOrderNumber(int16_t mode);
    // The orders of a date range in a list: the number chosen, or -1.
    int32_t selectOrder();
    // The list lines of the orders dated from begin to end (YYYYMMDD), walked by number up to
    // the first one dated after the range. 1, or -1 when ORDER.DAT cannot be opened.
    int16_t listOrders(const std::string& begin, const std::string& end,
                       std::vector<std::string>& texts);

    // The order dialogs' steps. enterOrderInfo: 1 after OK, -1 after Cancel.
    int16_t enterOrderInfo();
    void computeOrderTotals();
    static void formatLine(const TLineItem& line, std::string& text);
    void insertListLine(Control& list, int index, const TLineItem& line);
    // The order dialog's lines, under lineButton: the ordered quantity is edited and shown.
    int16_t insertLine(Control& list) override;
    // The item dialog on the line; the list's selected entry takes its new text. 1 or -1.
    int16_t editLine(Window* owner, TLineItem& line, Control& list) override;

    // Ship Order (command 132) and its steps.
    void shipOrder();
    // The number of the open order chosen, -1 after Cancel or a file not opened, 0 when none
    // was listed.
    int32_t selectOpenOrder();
    // The selection's lines of the open orders: 1, or -1 when a file was not opened.
    int16_t listOpenOrders(std::vector<std::string>& texts);
    // Every open order, rated, into the collection: 1, 0 none open, -1 OE_ITEMS.DAT not opened.
    int16_t collectOpenOrders(int handle, OrderInfoCollection& orders);
    // The loaded lines against what the summary has left: 1 covered, 0 partly, -1 no stock.
    int16_t shipStatus(SortedLineItems& summary);
    static void formatShipLine(const TLineItem& line, std::string& text);
    void insertShipLine(Control& list, int index, const TLineItem& line);
    int16_t shipLineAt(Window* owner, int index, Control& list);
    int16_t editShipLine(Window* owner, Control& list);
    int16_t shipAll(Control& list);
    void shippingCommand(int16_t id, Control& list, Window& dialog);
    // The order marked as being edited with its lines and customer loaded: its offset, or -1
    // (the mark cleared again).
    int32_t beginShipment(int32_t number);
    // Clears the mark, leaving the order as it is on file.
    void cancelShipment(int32_t at);
    // After the payment: the invoice saved, the order's items, tenders and mark written. 1, or
    // -1 with the order left as it was on file.
    int16_t saveShipment(int32_t at);
    // The order's side of the shipment's save: the order header and its place in the plan;
    // shipped quantities, header (its mark cleared) and open-order key written.
    void putShipment(journal::PlanWriter& out) const override;
    bool loadShipment(journal::PlanReader& in) override;
    bool postShipment() override;
    // 1 when every live line is shipped in full once this shipment is counted.
    int16_t completesOrder();
    // The invoice header of this shipment, copied from the order header.
    void fillShipInvoice();
    // What of the order's tenders the invoice takes: never below 0 nor above its total.
    static float orderDeposit(const TOrderHeader& order, float invoiceTotal);

    // Printing (the caller starts and ends the job). printOrder: 1.
    int16_t printOrder(zAbstractPrinterDisplay* display);
    int16_t printPageHeader(zAbstractPrinterDisplay* display, int16_t page);
    void setHeaderVariables();
    void setTotalVariables();
    void setOrderItemVariables(const TLineItem& line);
    // Command 136.
    void reprintOrder();
    // The pick list of the lines on the printer: 1, or -1 when the Print dialog was cancelled.
    int16_t printPickList();
    int16_t printPickListHeader(zAbstractPrinterDisplay* display, int16_t page);
    // The pick list's pages on the display the caller started.
    void printPickLines(zAbstractPrinterDisplay* display);

    // Whether the order in the header buffer was voided: completed, its money fields (the
    // shipping charge aside) 0 and no live item left. Verification gives a voided order its
    // number key back; it is still over. ORDER.IDX and OE_ITEMS.IDX must be open.
    bool isVoided();

  protected:
    LineFormat lineFormat() const override { return formatLine; }
    void computeLineTotals() override { computeOrderTotals(); }

  private:
    // The header's offset of an order asked for in the mode, -1 after Cancel.
    int32_t findAskedOrder(int16_t mode);
    int16_t confirmVoidOf(const TOrderHeader& h);
    // Whether the order at the offset was voided (isVoided); false when it cannot be read, and
    // the edit then finds out for itself.
    bool voidedAt(int32_t at);
    // The item-code walk of renameStockCode; to null only looks.
    int16_t renameCodeItems(std::string_view from, const std::string_view* to);
    bool orderBeingEdited(int32_t number);

    // Ship Order's files, buffers and mark once the order is chosen.
    void shipChosenOrder(int32_t number);
    void printShipment();
    // The Print dialog, then the job of that title printed by print; nothing after Cancel.
    void printOnPrinter(const char* title,
                        const std::function<void(zAbstractPrinterDisplay*)>& print);
    void printOrderCloser(zAbstractPrinterDisplay& display, int16_t row);
    void printOrderHeaderBlock(zAbstractPrinterDisplay& display, int16_t page, const char* date);

    bool orderLayoutFound_ = false;
    int16_t orderLinesPrinted_ = 0;  // counts on through every print of the command
    using OrderFiles::headerFile_;
    using OrderFiles::itemFile_;
    std::optional<KeyIndex> orderIndex_, itemIndex_;
    int32_t shipmentAt_ = 0;  // the shipped order's header offset while its invoice is saved
};
