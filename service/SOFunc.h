#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "inventory/CodeFunc.h"
#include "sales/CustFunc.h"
#include "sales/DocumentFiles.h"
#include "service/SORecords.h"
#include "services/RuntimeFormat.h"
#include "storage/Collections.h"
#include "storage/KeyIndex.h"
#include "storage/RecordFile.h"
#include "storage/SOJobStructure.h"

class Control;
class TLineItem;
class Window;
class zAbstractPrinterDisplay;

// Copies of open SOs' headers in the order read, for the selection list.
class SOInfoCollection : public SInfoDCollection<TSOHeader> {
  public:
    SOInfoCollection() : SInfoDCollection<TSOHeader>(25, 25, 0, 1, 0, 1) {}
    int16_t compare(const TSOHeader*, const TSOHeader*) const override { return 0; }
};

// What saving one part line does to its stock code: an open SO keeps its parts allocated, a
// completed one has taken them from stock once.
struct PartPosting {
    float allocatedChange = 0;
    float onHandChange = 0;
};
// wasComplete: the SO's status as loaded; isComplete: its status now. quantityNow counts 0 for
// a removed line; quantityLoaded is the quantity the file held.
PartPosting decidePartPosting(bool wasComplete, bool isComplete, bool removed, float quantityNow,
                              float quantityLoaded);

// SOITEMS.DAT: the part lines, a removed one marked.
extern const RecordFileSpec<TSOItem> kSOItemFile;
// The service orders' indexes: SOINFO.IDX and SO_OUT.IDX (the open ones), SOJOB.IDX, SOITEM.IDX.
extern const IndexSpec<TSOHeader> kSOInfoIndexes[2];
extern const IndexSpec<SOJobStructure> kSOJobIndexes[1];
extern const IndexSpec<TSOItem> kSOItemIndexes[1];

// Service orders: SOINFO.DAT (headers), SOJOB.DAT (jobs) and SOITEMS.DAT (part lines) with
// SOINFO.IDX, SOJOB.IDX, SO_OUT.IDX and SOITEM.IDX. Made for one command, batch step or
// question of another subsystem; it opens nothing until asked. The file layer works on
// handles the caller opened; the loads and saves need the three files and openIndexes.
class SOFunc : public CodeFunc, public OpenDocumentKeys {
  public:
    explicit SOFunc(Window* owner);
    ~SOFunc();

    CustFunc& customer() { return customer_; }
    TSOHeader& header() { return infoFile_.record(); }
    TSOItem& item() { return itemFile_.record(); }
    JobCollection& jobs() { return *jobs_; }
    // The status byte of the header last read (0 after clearHeader): saves post the parts by
    // the change from it to the status now.
    uint8_t statusAsLoaded = 0;

    // File layer. The opens: the handle, or -1 after Cancel of "Unable to open required
    // file."; a missing file first makes all three.
    int openInfoFile(int16_t mode);
    int openJobFile(int16_t mode);
    int openItemFile(int16_t mode);
    void closeInfoFile();
    void closeJobFile();
    void closeItemFile();
    int16_t createFiles();
    // Reads: 1, or -1 when no whole record is there (the header and item buffers are then
    // cleared; a job is left as it was).
    int16_t readInfo(int handle, int32_t offset);
    int16_t readJob(int handle, int32_t offset, SOJobStructure& job);
    int16_t readItem(int handle, int32_t offset);
    // Writes at the offset, 0 appending: the offset written, or -1.
    int32_t writeInfo(int handle, int32_t offset);
    int32_t writeJob(int handle, int32_t offset, const SOJobStructure& job);
    int32_t writeItem(int handle, int32_t offset);
    int32_t writeItemFrom(int handle, int32_t offset, const TSOItem& record);
    void clearHeader();
    void clearItem();
    // Locks one record, offset 0 the place of the next append (the guard's offset). A lock not
    // had asks "Unable to obtain required file lock."; empty after Cancel.
    RecordLock lockHeader(int handle, int32_t offset);
    RecordLock lockJob(int handle, int32_t offset);
    RecordLock lockItem(int handle, int32_t offset);

    // Key layer: 1, or -1 when the index engine added or found nothing.
    int16_t openIndexes();
    int16_t closeIndexes();
    int16_t addInfoKey(int32_t so, int32_t offset);
    int16_t deleteInfoKey(int32_t so, int32_t offset);
    // SO_OUT.IDX is the open-documents index (OpenDocumentKeys).
    int16_t deleteOutstandingKey(int32_t so) { return removeOutstandingKey(so); }
    int16_t addJobKey(int32_t so, int32_t offset);
    int16_t deleteJobKey(int32_t so, int32_t offset);
    int16_t addItemKey(int32_t so, int16_t job, int32_t offset);
    int16_t deleteItemKey(int32_t so, int16_t job, int32_t offset);
    // The header offset, or -1 when the number has no header on file (a sequence placeholder
    // points at the header record and counts as none).
    int32_t findSO(int32_t so);
    // Last SOINFO.IDX key + 1, at least 1, and above the number of the last record of each SO
    // file open (a torn one included); -1 when the index lock was not had.
    int32_t nextSONumber();

    // Command 219.
    void setSOSequence();
    // Drops from the batch the units whose SO is on file. 1.
    int16_t scanSerials(SortedSerialItems& units);

    // Jobs and parts (the files opened by the caller, indexes too).
    int16_t loadJobs(int jobHandle, int32_t so, int itemHandle);
    int16_t loadItems(int itemHandle, SOJobStructure& job);
    int16_t loadItemSerials(SOJobStructure& job);
    // 1, or -1 when a lock was given up or the stock postings could not be made.
    int16_t saveJobs(int jobHandle, int itemHandle);
    int16_t saveItems(int itemHandle, SOJobStructure& job);
    int16_t postStock(SOJobStructure& job, uint8_t completing);
    // Locks the serial units postStock will post, before the save begins: 1, or -1 after
    // Cancel at a unit's lock with none held. releaseUnits lets them go.
    int16_t lockPartUnits();
    int16_t linkSerials(SOJobStructure& job);
    void itemToRecord(const TLineItem& line);
    void recordToItem(TLineItem& line) const;

    // Cross-references for the other subsystems. The scans drop from the list what a service
    // order holds: 1, or -1 when a file could not be opened. The questions answer 1 (in use)
    // unless a scan that ran found nothing.
    int16_t stockCodeHasSOs(std::string_view code);
    int16_t scanStockCodes(CDSummaryDCollection& codes);
    int16_t renameStockCode(std::string_view oldCode, std::string_view newCode);
    int16_t changeCustomer(int32_t oldNumber, int32_t newNumber);
    int16_t scanCustomers(CSummaryDCollection& customers);
    int16_t customerHasSOs(int32_t number);
    // Adds the parts of the open SOs to their codes' quantities.
    int16_t validateAllocations(CDSummaryDCollection& codes);
    // The item of the line's code, made with the code alone and inserted in order when codes
    // has none (added then tells so).
    static TCodeSummaryItem& codeItem(CDSummaryDCollection& codes, const TLineItem& line,
                                      bool& added);

    // Totals. computeTotals sets the header's subtotal, tax and GST from the jobs, the charges,
    // the rates and the labour flags; computeJobTotals a job's parts price, cost and bases from
    // its part lines. Labour is taxed only under the labour flags.
    void computeTotals();
    static void computeJobTotals(SOJobStructure& job);

    // The dialogs on the header and jobs in memory: 1 after OK, -1 after Cancel.
    int16_t runInfoDialog();
    int16_t runMainDialog();
    int16_t runJobDialog(SOJobStructure& job);
    // The parts list changes in place whichever way it ends; the job totals follow it.
    int16_t runPartsDialog(SOJobStructure& job);
    // OK stores the three tenders into the copy and the balance 0 - their sum.
    int16_t runDepositDialog(TSOHeader& copy);
    // "%s, %s" of the customer's last and first name.
    std::string customerName();

    // The job list: Insert (91), Delete (92) or Edit (any other) on the selected job.
    void jobListCommand(int command, Control& list, Control& editButton, Control& deleteButton,
                        Window& dialog);
    int16_t addJob();
    int16_t editJob(int index);
    int16_t deleteJob(int index);
    void renumberJobs();
    static void formatJobLine(const SOJobStructure& job, std::string& text);
    static void insertJobLine(Control& list, int index, const SOJobStructure& job);
    void fillJobList(Control& list, Control& editButton, Control& deleteButton);

    // The parts list of a job: Insert (91), Delete (92, a toggle) or Edit (any other).
    void partsListCommand(int command, Control& list, Control& editButton, Control& deleteButton,
                          Window& dialog, SOJobStructure& job);
    static void formatPartLine(const TLineItem& line, std::string& text);
    static void insertPartLine(Control& list, int index, const TLineItem& line);
    int16_t addPart(Window& dialog, SOJobStructure& job, Control& list);
    int16_t editPartLine(Window& dialog, SOJobStructure& job, int index, Control& list);
    int16_t togglePartRemoved(Window& dialog, SOJobStructure& job, int index, Control& list);
    // The item dialog on the selected line; 1, or -1 when cancelled.
    int16_t editPart(Window& dialog, TLineItem& line, Control& list);
    // The name of a pricing level ("" outside 0 to 4) and a new part's price for the customer.
    static const char* pricingLevelName(int16_t level);
    float startingPartPrice(const TLineItem& line);

    // Commands 191, 192, 193 and 197.
    void newSO();
    void editSO();
    void completeSO();
    void reprintSO();
    // The number entry of mode 1 ("SO to Edit:") or 3 ("SO to Select:"): the leading number of
    // the trimmed text (0 for none), -1 on Cancel.
    int32_t askSONumber(int16_t mode, std::string* text);
    // Asks until a number names an SO whose header can be read; -1 on Cancel.
    int32_t askExistingSO(int16_t mode);
    int32_t searchSOs();
    // The number chosen from the open SOs; -1 on Cancel or when none was chosen.
    int32_t selectOutstandingSO();
    int16_t loadOutstandingHeaders(int handle, SOInfoCollection& copies);
    int16_t askDeposit();
    int16_t askChangeReturned(float amount);
    // Writes the SO in memory as a new one under the header lock, with the deposit's tenders
    // (when given) posted to the account: its number, -1 when nothing was written (the user
    // gave a lock up or the header could not be written). jobsSaved tells whether the jobs,
    // parts and postings all went through.
    int32_t saveNewSO(bool& jobsSaved, const TSOHeader* deposit = nullptr);
    // Saves the SO in memory as edited, held with its three files open at the header offset:
    // jobs, parts and stock, the header freed, a completed SO's account transaction re-posted;
    // the files are closed. 1, or -1 when the parts or the posting failed; 0 when a part's
    // serial unit was given up at its lock, nothing saved and the SO freed.
    int16_t saveChange(int32_t offset);
    // Completes the SO in memory, held with its three files open at the header offset: the
    // header marked complete and freed, the parts taken from stock, the SO_OUT.IDX key removed,
    // the balance posted; the files are closed. 1, or -1 when the parts or the posting failed;
    // 0 as saveChange.
    int16_t saveCompletion(int32_t offset);

    // The saves of an SO, each finished by the journal after a crash (storage/Journal.h).
    enum SaveKind : int16_t { kNewSO = 1, kEditedSO, kCompletedSO };
    static void registerJournalKinds();
    // A save's plan: its kind, the header and its place, the status as loaded, the deposit,
    // the jobs with their parts and units.
    std::vector<unsigned char> plan(int16_t kind, int32_t offset, const TSOHeader* deposit) const;
    // Loads a plan into the header, the jobs and deposit (hasDeposit false without one): false
    // when it does not read whole.
    bool loadPlan(std::span<const unsigned char> bytes, int16_t& kind, int32_t& offset,
                  TSOHeader& deposit, bool& hasDeposit);
    // Every write of the save of the kind, in order, from the header (at offset), the jobs and
    // the deposit; the three files open for writing. 1; 0 when a job, a posting or the
    // account failed after the header was written; -1 when a new header was not written.
    int16_t post(int16_t kind, int32_t offset, const TSOHeader* deposit);

    // Printing the SO in memory: header, jobs with parts and units, customer. 1.
    int16_t printSO(zAbstractPrinterDisplay* display);
    int16_t printPageHeader(zAbstractPrinterDisplay& display, int16_t page);
    void setHeaderVariables();
    void setTotalVariables();
    // A job text or the disclaimer in rows of at most 60 characters (one row when empty).
    static std::vector<std::string> wrapRows(std::string_view text);

    // Maintenance: commands 205 and 223 and the batch.
    int16_t verifyIndexes();
    int16_t packSOs();
    void purgeHistory();

  private:
    int16_t holdSO(int32_t so, int32_t& offset);
    int16_t holdForJobList(int32_t so, int32_t& offset);
    void releaseSO(int32_t offset);
    int16_t openDataFiles();
    void closeDataFiles();
    void reportNotPosted(int32_t so);
    void printOnPrinter();
    void setPartVariables(const TLineItem& line);
    void setLabourVariables(const SOJobStructure& job);
    void printBuiltInHeader(zAbstractPrinterDisplay& display, int16_t page, const char* date);
    int16_t printWrappedRows(zAbstractPrinterDisplay& display, std::string_view value,
                             int16_t column, int16_t row, int16_t& page, bool pageChecks);
    int16_t nextPageIfFull(zAbstractPrinterDisplay& display, int16_t row, int16_t& page);
    int openFile(RecordFileBase& file, int16_t mode);
    RecordLock lockFor(RecordFileBase& file, int handle, int32_t offset);
    RecordLock placeRecord(RecordFileBase& file, int handle, int32_t& offset);

    CustFunc customer_;
    RuntimeFormat layout_;
    Window* owner_;
    std::optional<KeyIndex> infoIndex_;
    std::optional<KeyIndex> jobIndex_;
    std::optional<KeyIndex> itemIndex_;
    RecordFile<TSOHeader> infoFile_;
    RecordFile<TSOItem> itemFile_;
    RecordFile<SOJobStructure> jobFile_;
    std::unique_ptr<JobCollection> jobs_;
    bool layoutFound_ = false;
};
