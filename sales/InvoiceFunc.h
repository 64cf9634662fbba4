#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "inventory/CodeFunc.h"
#include "sales/CustFunc.h"
#include "sales/DocumentFiles.h"
#include "sales/LineList.h"
#include "services/RuntimeFormat.h"
#include "storage/Collections.h"
#include "storage/Journal.h"
#include "storage/KeyIndex.h"
#include "storage/RecordFile.h"
#include "storage/TInvoice.h"

struct ARDocument;
class Control;
class SummaryCustCollection;
class TLineItem;
class Window;
class zAbstractPrinterDisplay;

// INVOICE.DAT with INVOICE.IDX (number, unique) and INVDATE.IDX (date, equal keys); INVITEMS.DAT
// with INVITEMS.IDX (the invoice number, one entry per live item).
extern const RecordFileSpec<TInvoiceHeader> kInvoiceFile;
extern const IndexSpec<TInvoiceHeader> kInvoiceIndexes[2];
extern const RecordFileSpec<TInvoiceItem> kInvoiceItemFile;
extern const IndexSpec<TInvoiceItem> kInvoiceItemIndex;

// Document types of printInvoice.
inline constexpr int16_t kPrintInvoice = 1;
inline constexpr int16_t kPrintShipper = 3;

// Modes of saveNewInvoice and postInventory.
inline constexpr int16_t kInvoiceMode = 1;  // invoices, returns, edits, voids
inline constexpr int16_t kShippedMode = 2;  // customer orders and shipped orders

// What an order line holds back of its code's stock: what is ordered and not yet shipped, never
// below 0 (a line shipped beyond its order holds nothing).
inline float orderCommitment(float ordered, float shipped) {
    return ordered > shipped ? ordered - shipped : 0.0f;
}

// What went wrong after an invoice's header was written; the invoice stays saved.
struct InvoiceSaveFaults {
    bool items = false;
    bool stock = false;
    bool account = false;
};

// The invoices: the files, numbering, the save of a new invoice with its postings, the loading
// of a stored invoice and the totals of a line collection. Made for one command and deleted
// after it; nothing stays open between its operations.
class InvoiceFunc : public CodeFunc, public DocumentFiles<TInvoiceHeader, TInvoiceItem> {
  public:
    explicit InvoiceFunc(Window* owner);
    virtual ~InvoiceFunc();

    CustFunc& customers() { return customers_; }
    SortedLineItems& lines() { return *lines_; }

    RuntimeFormat layout;
    int16_t returnMode = 0;  // non-zero while a return is entered
    float subtotal = 0, tax = 0, taxableAmount = 0, total = 0, gstBase = 0, gst = 0, weight = 0;

    int16_t openIndexes();
    int16_t closeIndexes();
    int16_t addHeaderKeys(int32_t number, std::string_view date, int32_t offset);
    // The keys of a header about to be written at a place no record held (an append's).
    int16_t addNewHeaderKeys(int32_t number, std::string_view date, int32_t offset);
    int16_t removeHeaderKeys(int32_t number, std::string_view date, int32_t offset);
    int16_t addItemKey(int32_t number, int32_t offset);
    int16_t removeItemKey(int32_t number, int32_t offset);

    // The greatest of the last INVOICE.IDX number, the number of the last record of INVOICE.DAT
    // (a torn one included) and, while INVITEMS.DAT is open, that of its last record (0 when
    // none is positive); -1 when the index lock was not had. The indexes must be open.
    int32_t lastNumber();
    // lastNumber + 1, and 2 for the first invoice; -1 when the index lock was not had.
    int32_t nextNumber();

    // The journal's handlers of the invoice saves (storage/Journal.h).
    static void registerJournalKinds();
    // A save's plan: the mode, the header and its place, the lines with their units.
    std::vector<unsigned char> plan(int16_t mode, int32_t at, bool voiding) const;
    // Loads a plan into the header and the lines: false when it does not read whole.
    bool loadPlan(std::span<const unsigned char> bytes, int16_t& mode, int32_t& at, bool& voiding);

    // What a shipped order adds to its invoice's save: its part of the plan, read back, and
    // its writes once the invoice is posted. Nothing for an invoice of its own.
    virtual void putShipment(journal::PlanWriter& /*out*/) const {}
    virtual bool loadShipment(journal::PlanReader& /*in*/) { return true; }
    // false when the order could not be opened.
    virtual bool postShipment() { return true; }

    // A new invoice's writes up to its account posting, both files open for writing: the header
    // at its place with its keys, the items, the stock. -1 when the header was not written.
    int16_t postNew(int16_t mode, int32_t at, InvoiceSaveFaults& faults);
    // The writes of an accepted edit or void in their order: items, the header's keys (a
    // void), the account, the header unmarked, the stock; then closes INVITEMS.DAT.
    void finishChange(int32_t at, bool voiding);
    // Those writes, INVITEMS.DAT open for writing.
    InvoiceSaveFaults postChange(int32_t at, bool voiding);

    // 1 saved (a failure after the header was written is shown, not returned), -1 nothing
    // written. The append slot or the index held too long by another workstation asks
    // "Unable to obtain required file lock."; Retry tries again with the invoice as it is.
    int16_t saveNewInvoice(int16_t mode);
    // "The invoice was not saved." (or "The return ..."), after a save that wrote nothing.
    void reportNotSaved();
    // One "Error" box per fault of the invoice.
    void reportFaults(int32_t number, const InvoiceSaveFaults& faults);

    void fillItem(const TLineItem& line);
    void loadItem(TLineItem& line);
    // 1 when every line was written with its key, 0 when some could not be (the others were).
    int16_t writeItems(int handle, int16_t shippedOrder);
    // Loads the invoice's live items as new lines: 1, or -1 when COUNT.DAT cannot be opened.
    int16_t readItems(int handle, int32_t number);
    int16_t loadSerials(int32_t number);
    int16_t updateSerialCosts();
    // 1 every line posted, 0 some line's stock or units not posted, -1 COUNT.DAT not opened.
    int16_t postInventory(int16_t mode);
    // Locks the serial units postInventory will post, before the save begins: 1, or -1 after
    // Cancel at a unit's lock with none held. releaseUnits lets them go.
    int16_t lockLineUnits();
    void computeTotals(uint8_t taxExempt, float taxRate, uint8_t noGst, float gstRate,
                       uint8_t taxOnGst, int16_t quantityBasis, LIDCollection* lineSet = nullptr);
    int16_t hasAlternateAddress() const;

    // Usage scans: take out of the list every code an invoice line on file holds (1, or -1
    // when INVITEMS.DAT cannot be opened), every unit whose invoice is on file (1).
    int16_t scanCodes(CDSummaryDCollection& codes);
    int16_t removeInvoicedEntries(TSerialDCollection& units);

    // Housekeeping and cross-references (InvoiceMaintenance.cpp). Walks over INVOICE.IDX pass
    // over the number-sequence placeholder (offset 0): it points at the header record.
    void invoiceSequence();
    // 1 (also after Cancel), or -1 when a record file cannot be opened.
    int16_t verifyIndexes();
    // Drops purged headers and items: 1, or -1 when a file cannot be had to itself; a Cancel
    // leaves the item file unpacked.
    int16_t pack();
    void purgeHistory();
    // Purges the invoices dated before cutoff (YYYYMMDD): 1, or -1 when not opened.
    int16_t purge(const std::string& cutoff);
    // Recomputes every invoice, re-posts it and clears the request in record 0: 1, or -1 when
    // a file cannot be opened.
    int16_t recalculate();
    int16_t renameItemCode(std::string_view from, std::string_view to);
    int16_t codeOnInvoices(std::string_view code);
    // 1 when some keyed item carries the code, 0 when none does, -1 when INVITEMS.DAT cannot
    // be opened.
    int16_t findCode(std::string_view code);
    int16_t renameCustomer(int32_t from, int32_t to);
    // 1 when an invoice names the customer, 0 when none does, -1 when INVOICE.DAT cannot be
    // opened.
    int16_t customerOnInvoices(int32_t number);
    int16_t scanCustomers(SummaryCustCollection& customers);
    // What the invoice header owes the account.
    ARDocument accountDocument() const;

    // Finding a stored invoice (InvoiceNumber.cpp). Prompt modes of the number entry.
    static constexpr int16_t kVoidPrompt = 2;
    static constexpr int16_t kSelectPrompt = 3;
    // The invoice number typed (blanks around it ignored, at most 15 characters kept): its
    // leading digits, 0 when there are none or they pass the largest number.
    static int32_t typedInvoiceNumber(std::string_view typed);
    // The number entry: the number typed or chosen from the list behind "?", -1 on Cancel.
    int32_t askInvoiceNumber(int16_t mode);
    // The invoices of a date range to choose from: the number chosen, -1 on Cancel or when a
    // file cannot be opened.
    int32_t selectInvoice();
    // The rows of that list for the invoices dated begin to end (YYYYMMDD): 1, or -1 when
    // INVOICE.DAT or CUST.DAT cannot be opened.
    int16_t listInvoices(const std::string& begin, const std::string& end,
                         std::vector<std::string>& rows);
    // The header offset of the invoice (the indexes open), -1 when it is not on file; the
    // number-sequence placeholder is none.
    int32_t findInvoice(int32_t number);
    // Asks until a number on file is given: the number, or -1 on Cancel.
    int32_t askAndFindInvoice(int16_t mode);
    // The customer number of the invoice, -1 when it cannot be read.
    int32_t readInvoice(int32_t number);
    // During a return, whose header keeps its original invoice's number until it is saved: 1
    // when a keyed item of that invoice carries the line's code exactly, the item buffer then
    // holding it; else -1.
    int16_t isOnOriginalInvoice(const TLineItem& line);
    int16_t reportNotOnOriginal();

    // Reprint (1 invoice, 3 shipper), Returns, Edit Invoice and Void Invoice
    // (InvoiceReturns.cpp).
    void reprintInvoice(int16_t type);
    void processReturn();
    void editInvoice();
    void voidInvoice();
    // The number of a return made against the invoice (dated date, YYYYMMDD) that still gives
    // something back, 0 when there is none, -1 when INVOICE.DAT or INVITEMS.DAT cannot be
    // opened.
    int32_t liveReturnOf(int32_t number, const std::string& date);
    // "Invoice/Order: ..." with OK and Cancel: 1 on OK, else -1.
    int16_t confirmDocument(int32_t number, const char* date, const char* name);
    // Every line cleared for a void; always 1.
    int16_t voidLines();
    // One line as a void leaves it: nothing sold, no cost, its units given back.
    static void voidLine(TLineItem& line);
    // What the header's tenders leave owing, less the deduction, in cents.
    float owingBalance(float deduction = 0) const;

    // Printing on the display the caller started: INVOICE.DEF or SHIPPER.DEF when the data
    // directory has it, else the built-in layout. The totals are those of the last
    // computeTotals. Always 1: a failed job is the display's to report.
    int16_t printInvoice(zAbstractPrinterDisplay* display, int16_t type);
    // The row where the lines begin.
    int16_t printHeader(zAbstractPrinterDisplay* display, int16_t page, int16_t type);
    void setHeaderVariables();
    void setFooterVariables();
    static int16_t askPrintShipper(Window* owner);
    // The Print dialog, then the invoice as document type 1: 1 printed, -1 not.
    int16_t printOnPrinter();
    // The output choice, then the invoice as document type: 1 printed, -1 not.
    int16_t printToChosenOutput(int16_t type);

    // New Invoice (command 129) and the line editing of the invoice dialog.
    void createInvoice();
    // 1 after OK with the entries in the header, -1 after Cancel.
    int16_t enterInvoiceInfo();
    // The invoice dialog on the lines, then the payment; the totals, shipping, tenders and
    // terms go into the header. 1 after both OKs, -1 after a Cancel.
    int16_t enterLinesAndPayment();
    // Insert (91), Delete (92) or Edit (any other id) on the list's selection, then the buttons'
    // states and the totals; the focus goes back to the list. An order's dialog does the same
    // with its own line edit, list text and totals.
    void lineButton(int16_t id, Control& list, Control& editButton, Control& deleteButton,
                    Window& dialog);
    virtual int16_t insertLine(Control& list);
    int16_t editSelectedLine(int index, Control& list);
    int16_t toggleLineRemoved(int index, Control& list);
    // The item dialog on the line; the list's selected entry takes its new text. 1 or -1.
    virtual int16_t editLine(Window* owner, TLineItem& line, Control& list);
    static void formatLine(const TLineItem& line, std::string& text);
    void insertListLine(Control& list, int index, const TLineItem& line);
    static void warnBelowCost(Window* owner);
    int16_t confirmChangeReturned(float balance);
    // The stock code's price of the pricing level (1-3 discount, 4 list, any other sale).
    static float levelPrice(const TLineItem& line, int16_t pricingLevel);
    // A new line's unit price: the level's price less the discount; a return's is the unit
    // price the item was sold at on the original invoice, its discount already taken then.
    float startingUnitPrice(const TLineItem& line);
    // The balance of the tenders, in cents, offered as change returned when below 0.
    void settleBalance();

  protected:
    // The list text of a line and the totals of the lines, as the document's dialog shows them.
    virtual LineFormat lineFormat() const { return formatLine; }
    virtual void computeLineTotals();

  private:
    // Asks until a number on file is given: its header offset with the number, or -1 on Cancel.
    int32_t askForStoredInvoice(int16_t mode, int32_t& number);
    // The header of the number at the offset into the buffer: 1, or -1.
    int16_t readStoredHeader(int32_t at, int32_t number);
    // The header's customer into the customer buffer (empty when not on file): 1, or -1 when
    // CUST.DAT cannot be opened.
    int16_t readCustomerOfHeader();
    // confirmDocument on the header and its customer.
    int16_t confirmStoredInvoice();
    // The start of an edit or a void: the number asked in the mode, the account test (and
    // refused, when it answers true, ends the change there), the invoice marked, its lines and
    // customer read and the change confirmed. The header's offset with INVITEMS.DAT open, or -1
    // with nothing left marked or open.
    int32_t beginChange(int16_t mode, int32_t& number, const std::function<bool()>& refused = {});
    // The void's refusal, told to the user, while a return against the invoice stands: true
    // when refused.
    bool refuseVoidAfterReturn();
    // Closes INVITEMS.DAT and clears the mark of a change given up.
    void abandonChange(int32_t at);
    // "Invoice Printing" on the display as document type.
    void printDocument(zAbstractPrinterDisplay& display, int16_t type);

    // The files of a walk over the invoices and where it stands.
    struct Invoices {
        int headers = -1, items = -1;
        int32_t offset = 0;
        ProgressUi* progress = nullptr;
    };
    int16_t rewriteEachInvoice(const char* title, Progress progress,
                               const std::function<bool(Invoices&)>& step);
    // Opens (true) or closes (false) what readItems reads beside the items, for a walk over
    // every invoice; nothing is held when COUNT.DAT cannot be opened.
    void holdLineFiles(bool hold);
    // writeItems of the recalculation, whose lines are all on file as readItems read them: an
    // item that comes out as it was read is not written again.
    void writeChangedItems(int handle);

    void setItemVariables(const TLineItem& line, int16_t type);
    void printBuiltInHeader(zAbstractPrinterDisplay& display, int16_t page, int16_t type,
                            const char* date);
    void printBuiltInFooter(zAbstractPrinterDisplay& display, int16_t row, int16_t type);

    bool layoutFound_ = false;
    int16_t linesPrinted_ = 0;
    CustFunc customers_;
    std::optional<KeyIndex> numberIndex_, dateIndex_, itemIndex_;
    std::unique_ptr<SortedLineItems> lines_;
    // Set while a walk over every invoice keeps COUNT.DAT, COUNT.IDX, the unit file and its
    // invoice index open for readItems.
    bool lineFilesHeld_ = false;
    CodesRead codesRead_;
    // The items readItems read while the line files are held, with their offsets.
    std::vector<std::pair<int32_t, TInvoiceItem>> itemsRead_;
};
