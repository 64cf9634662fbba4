// Purchase-order entry: the number entry with its pick lists, New, Edit, Void and Reprint.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "inventory/PODialogs.h"
#include "inventory/POFunc.h"
#include "platform/MessageBox.h"
#include "services/CriteriaFunc.h"
#include "services/GlobalFunc.h"
#include "services/SetOutputDlg.h"
#include "storage/FileServices.h"
#include "storage/Journal.h"
#include "storage/RecordFileUi.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"

namespace {

// The largest number of eight digits; leadingNumber() refuses longer ones before converting them.
constexpr int32_t kLargestPONumber = 99999999;

void error(Window* owner, const char* text) {
    MessageBox::show(owner, text, "Error", MsgIcon::Stop, MsgButtons::Ok);
}

// The number that the leading digits of text give; 0 when there are none or it falls outside
// 1 to 99,999,999 (its key would no longer sort by number).
int32_t leadingNumber(const std::string& text) {
    // Counts the digits at the front and ignores what follows, so "00012-A" has 5. The cast
    // matters because isdigit is undefined for negative char values.
    std::size_t digits = 0;
    while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
    if (digits == 0) return 0;
    // Skips leading zeros but keeps the last digit: "00012" leaves "12", and "000" leaves "0",
    // which the range test then turns into 0.
    std::size_t first = 0;
    while (first + 1 < digits && text[first] == '0') ++first;
    // Testing the length first keeps strtol within the range of a 32-bit long.
    if (digits - first > 8) return 0;
    const long number = std::strtol(text.substr(first, digits - first).c_str(), nullptr, 10);
    return number >= 1 && number <= kLargestPONumber ? int32_t(number) : 0;
}

}  // namespace

// Builds one row of a pick list. It reads the vendor's record to get the name, replacing the
// current vendor record; an unknown vendor gives an empty name. The number has to stay first,
// since chooseFrom() parses it back out of the row.
std::string POFunc::pickLine(const TPOHeader& po) {
    char date[11];
    FileServices::formatDate(date, std::string(fieldText(po.dateCreated)).c_str());
    const int32_t found = readByCode(std::string(fieldText(po.vendorCode)));
    const std::string name = found > 0 ? std::string(fieldText(record().name)) : std::string();
    char line[128];
    std::snprintf(line, sizeof line, "%-8ld %-*.*s %-25.25s  %s", long(po.poNumber), 16, 16,
                  std::string(fieldText(po.vendorCode)).c_str(), name.c_str(), date);
    return line;
}

// Returns -1 on Cancel, 0 for text without a usable number, and otherwise the number typed or
// picked. Text starting with "?" opens the pick by date, whose own -1 then counts as Cancel.
int32_t POFunc::askPONumber(int kind) {
    std::string text;
    if (POEntryDlg(owner(), kind, text).exec() != IdOk) return -1;
    text = trimmed(text).substr(0, 15);
    if (!text.empty() && text[0] == '?') return pickPOByDate();
    return leadingNumber(text);
}

// Asks again until an existing PO is named or the user cancels. number is set only on success,
// together with the offset returned.
int32_t POFunc::choosePO(int kind, int32_t& number) {
    for (;;) {
        const int32_t entered = askPONumber(kind);
        if (entered < 0) return -1;
        if (entered == 0) continue;
        const int32_t offset = findPO(entered);
        if (offset > 0) {
            number = entered;
            return offset;
        }
    }
}

namespace {

// The chosen line's leading number, or -1 after Cancel.
int32_t chooseFrom(Window* owner, const std::vector<std::string>& lines) {
    SelectOutstandingPODlg dlg(owner, lines);
    if (dlg.exec() != IdOk) return -1;
    // Conversion stops at the first character after the number, so the vendor and date in the row
    // do no harm.
    return int32_t(std::strtol(dlg.chosen().c_str(), nullptr, 10));
}

}  // namespace

int32_t POFunc::pickPOByDate() {
    CriteriaFunc range(owner());
    if (range.askDateRange(1) != 1) return -1;
    const std::string begin(fieldText(range.dateBegin)), end(fieldText(range.dateEnd));
    std::vector<std::string> lines;
    if (headers_.open(FileServices::kRead) <= 0) return -1;
    {
        // The block destroys the index object before the header file is closed.
        KeyIndex numbers(kHeaderIndexes[0]);
        KeyEntry entry;
        for (int16_t rc = numbers.first(entry); rc == KeyIndex::kFound; rc = numbers.next(entry)) {
            if (headers_.readEntry(kHeaderIndexes[0], entry) != 1) continue;
            const std::string created(fieldText(header().dateCreated));
            if (created < begin) continue;
            // Stopping at the first date past the range relies on creation dates not falling as
            // the walk goes on; an earlier PO after that point would not be listed. Dates are
            // compared as text, so their stored form has to sort by date.
            if (created > end) break;
            lines.push_back(pickLine(header()));
        }
    }
    headers_.close();
    return chooseFrom(owner(), lines);
}

int32_t POFunc::pickPO(const std::string& prefix, int which) {
    // A trailing "?" is dropped, so "12?" starts at "12". The prefix is used only with the first
    // index; when which is 1 the walk starts at the first entry of the other index.
    const std::string start =
        !prefix.empty() && prefix.back() == '?' ? prefix.substr(0, prefix.size() - 1) : prefix;
    const IndexSpec<TPOHeader>& index = kHeaderIndexes[which == 1 ? 1 : 0];
    if (headers_.open(FileServices::kRead) <= 0) return -1;
    std::vector<std::string> lines;
    bool cancelled = false;
    {
        KeyIndex numbers(index);
        KeyEntry entry;
        const int16_t found = which == 1 ? numbers.first(entry) : numbers.locate(start, entry);
        if (found < 0) {
            headers_.close();
            globalFunc->reportNoMatches(owner());
            return -1;
        }
        const auto progress = recordFileUi().openProgress("Retrieving Selections");
        // The prefix sets only where the walk starts; it runs on to the end of the index and does
        // not stop where the prefix no longer matches.
        for (int16_t rc = found; rc >= 0; rc = numbers.next(entry)) {
            if (progress->checkCancel() == 1) {
                // A cancelled search shows no partial list; the function returns -1 after closing
                // the file.
                cancelled = true;
                break;
            }
            if (headers_.readEntry(index, entry) == 1) lines.push_back(pickLine(header()));
        }
    }
    headers_.close();
    return cancelled ? -1 : chooseFrom(owner(), lines);
}

void POFunc::computeTotal() {
    poTotal = 0;
    for (uint16_t n = 0; n < lines_.count(); ++n) {
        const TLineItem& line = **lines_.at(n);
        // Removed lines stay in the list but do not count: a live line of 2 at 10.00 and a removed
        // one of 1 at 5.00 total 20.00.
        if (line.removed == 1) continue;
        float extended = line.ordered * line.cost;
        // Rounding is applied to each line's amount before adding, not to the sum.
        FileServices::roundMoney(extended);
        poTotal += extended;
    }
}

// A star in the first column marks a removed line; a live one has a blank there, so the columns
// stay aligned.
std::string POFunc::formatEntryLine(const TLineItem& line) const {
    char text[128];
    std::snprintf(text, sizeof text, "%c%-*.*s %-20.20s %8.2f  %8.2f  %10.2f",
                  line.removed == 1 ? '*' : ' ', 16, 16, std::string(fieldText(line.code)).c_str(),
                  std::string(fieldText(line.description)).c_str(), double(line.ordered),
                  double(line.cost), double(line.ordered * line.cost));
    return text;
}

std::string POFunc::totalText() const {
    char text[48];
    std::snprintf(text, sizeof text, "Total: %.2f", double(poTotal));
    return text;
}

// Returns the row to select, or -1 when no line was added. Until insertNewLine() takes it over,
// the line belongs to the unique_ptr, so each early return frees it. The cost starts from the
// chosen code and the quantity from 0.
int POFunc::addLine() {
    std::unique_ptr<TLineItem> line(new TLineItem);
    if (!line || codeFunc_.selectCode(*line) != 1) return -1;
    float quantity = 0, cost = line->cost;
    if (POCreateItemDlg(owner(), *line, quantity, cost).exec() != IdOk) return -1;
    line->ordered = quantity;
    line->cost = cost;
    // A code already on the PO, live or removed, is refused.
    return insertNewLine(std::move(line));
}

int POFunc::editLine(int index) {
    if (index < 0 || index >= lines_.count()) return -1;
    TLineItem& line = **lines_.at(uint16_t(index));
    // The dialog works on copies, so Cancel or a refused quantity leaves the line unchanged.
    float quantity = line.ordered, cost = line.cost;
    if (POCreateItemDlg(owner(), line, quantity, cost).exec() != IdOk) return -1;
    // With 5 already received, 3 is refused while 5 is accepted.
    if (quantity < line.before) {
        error(owner(), "The quantity entered cannot be less than the quantity already received.");
        return -1;
    }
    line.ordered = quantity;
    line.cost = cost;
    return index;
}

int POFunc::toggleRemoved(int index) {
    if (index < 0 || index >= lines_.count()) return -1;
    TLineItem& line = **lines_.at(uint16_t(index));
    // The same command restores a removed line, and does so without asking.
    if (line.removed == 1) {
        line.removed = 0;
        return index;
    }
    const std::string code(fieldText(line.code));
    if (globalFunc->confirmDelete(owner(), "Item", code.c_str()) != 1) return -1;
    line.removed = 1;
    // A line with an item offset stays in the list, marked as removed, so it can still be
    // restored. One without an offset is freed outright, after which the reference above must not
    // be used.
    if (line.itemOffset > 0) return index;
    lines_.atFree(uint16_t(index));
    // Selects the row before the freed one: freeing row 2 gives 1, and freeing row 0 gives 0.
    return index > 0 ? index - 1 : 0;
}

// One line with anything received blocks the void, and the user is told. A PO without lines
// passes.
int16_t POFunc::canVoid() {
    for (uint16_t n = 0; n < lines_.count(); ++n) {
        if ((*lines_.at(n))->before != 0) {
            globalFunc->reportCannotVoid(owner());
            return 0;
        }
    }
    return 1;
}

void POFunc::voidLines() {
    for (uint16_t n = 0; n < lines_.count(); ++n) {
        TLineItem& line = **lines_.at(n);
        line.ordered = 0;
        line.removed = 1;
    }
}

// Prints the PO held in memory, so the header and lines must be loaded beforehand. Without an
// output nothing is printed.
void POFunc::printChosen() {
    std::unique_ptr<zAbstractPrinterDisplay> output = chooseOutput(owner());
    if (!output) return;
    output->startDoc("Purchase Order Printing", "PO " + std::to_string(header().poNumber));
    printPO(*output);
    output->endDoc();
}

// Loads the chosen header without starting an edit. Returns its offset, or -1 on Cancel or a
// failed read.
int32_t POFunc::readChosenPO(int32_t& number) {
    const int32_t at = choosePO(3, number);
    if (at <= 0 || headers_.open(FileServices::kRead) <= 0) return -1;
    const int16_t read = headers_.read(at);
    headers_.close();
    return read == 1 ? at : -1;
}

// Opens the files that posting needs. On success the caller owns the code file and its index and
// must close both, as finishChange() does. On failure it closes the code and item files, cancels
// the edit, tells the user and returns -1.
int POFunc::openForPosting(int32_t at) {
    const int countHandle = codeFunc_.openDataFile(FileServices::kReadWrite);
    if (countHandle > 0 && items_.open(FileServices::kReadWrite) > 0 &&
        headers_.open(FileServices::kReadWrite) > 0) {
        codeFunc_.openIndex();
        return countHandle;
    }
    if (countHandle > 0) codeFunc_.closeDataFile();
    items_.close();
    headers_.cancelEdit(at);
    error(owner(), "The purchase order was not changed.");
    return -1;
}

void POFunc::newPO() {
    // Header and lines are cleared first, because this object is reused and may still hold the
    // previous PO.
    clearHeader();
    lines_.freeAll();
    std::string vendor;
    if (selectVendor(vendor) != 1) return;
    setFieldText(header().vendorCode, vendor);
    if (POCreateDlg(owner(), *this).exec() != IdOk) return;
    if (savePO() != 1) {
        error(owner(), "The purchase order could not be saved.");
        return;
    }
    printChosen();
}

void POFunc::editPO() {
    int32_t number = 0;
    const int32_t at = choosePO(3, number);
    if (at <= 0 || headers_.beginEdit(at) != 1) return;
    // Taken before the dialog and passed on, so that posting can tell the PO's earlier state from
    // its new one.
    const bool wasCompleted = header().completed == 1;
    lines_.freeAll();
    // Lines that cannot be loaded end the edit before the user's work could be lost.
    if (loadItems(number) != 1) {
        headers_.cancelEdit(at);
        return;
    }
    computeTotal();
    // Once beginEdit() has succeeded, a way out has to cancel the edit or go through
    // finishChange().
    if (POCreateDlg(owner(), *this).exec() != IdOk) {
        headers_.cancelEdit(at);
        return;
    }
    finishChange(kEditedPO, at, wasCompleted);
}

void POFunc::finishChange(int16_t kind, int32_t at, bool wasCompleted) {
    const int countHandle = openForPosting(at);
    if (countHandle <= 0) return;
    // Lines are voided only after the files have opened, so a failed open leaves them as loaded,
    // and before plan() runs, so the plan sees the zero quantities.
    if (kind == kVoidedPO) voidLines();
    {
        // The plan is made and handed to the journal before post() changes anything. The block
        // ends the save before the files below are closed.
        const journal::Save save(journal::kPurchaseOrder, plan(kind, at, wasCompleted));
        post(kind, at, wasCompleted, countHandle);
    }
    codeFunc_.closeIndex();
    codeFunc_.closeDataFile();
}

void POFunc::voidPO() {
    int32_t number = 0;
    const int32_t at = readChosenPO(number);
    if (at <= 0) return;
    // A PO marked as being edited elsewhere is voided only if the user chooses to continue.
    if (header().beingEdited == 1 && !recordFileUi().continueEditInUse()) return;
    lines_.freeAll();
    // The lines must be loaded first, because canVoid() looks at their received quantities.
    if (loadItems(number) != 1 || canVoid() != 1) return;
    if (globalFunc->confirmVoid(owner(), "PO") != 1) return;
    finishChange(kVoidedPO, at, false);
}

void POFunc::reprintPO() {
    int32_t number = 0;
    const int32_t at = readChosenPO(number);
    if (at <= 0) return;
    lines_.freeAll();
    loadItems(number);
    // A vendor without a key prints an empty vendor block.
    readByCode(std::string(fieldText(header().vendorCode)));
    printChosen();
}
