/*
 * Produces a zip code count, a printed customer list, mailing labels and a quoted, comma-separated
 * export. Apart from the count, the work runs in two passes: a gathering puts small summary items
 * into a sorted CustomerList, then the output step opens CUST.DAT again and reads the full records
 * by number, passing over those it can no longer find. Labels and export receive the gathering as
 * a function, so the same steps serve the customer criteria and the sales extract. The criteria
 * must be asked before gathering, which reads its bounds from them. Both passes share one file and
 * its single record buffer.
 */
#include "sales/CustReports.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/zApp.h"
#include "sales/CustDialogs.h"
#include "sales/CustKeys.h"
#include "sales/SalesReports.h"
#include "sales/SalesResources.h"
#include "services/CriteriaDialogs.h"
#include "services/ReportText.h"
#include "services/SelectLabelDlg.h"
#include "services/SetOutputDlg.h"
#include "services/zAbstractPrinterDisplay.h"
#include "services/zLabelDisplay.h"
#include "storage/FileServices.h"
#include "storage/KeyIndex.h"
#include "storage/RecordFileUi.h"
#include "storage/TConfig.h"
#include "storage/TextField.h"

namespace {

// Rows 8 to 51 take zip lines, 44 a page; reaching 52 starts the next page.
constexpr int16_t kZipLastRow = 52;
// A pair of entries must start before this row. With the heading ending so that the first pair is
// at row 5, pairs start at 5, 11 and so on to 65, which makes 22 customers a page.
constexpr int16_t kListLastRow = 70;
// The five lines of listEntry and one blank row.
constexpr int16_t kEntryRows = 6;
constexpr int16_t kRightColumn = 65;
constexpr float kLabelWidth = 2.5f;
constexpr float kLabelHeight = 0.9375f;

template <std::size_t N>
std::string text(const char (&field)[N]) {
    return std::string(fieldText(field));
}

std::string today() {
    char out[16];
    FileServices::todayText(out);
    return out;
}

// The whole text reaches the file, or false.
bool writeAll(int handle, std::string_view bytes) {
    // write may take just part of the bytes, so the rest is offered again, and a call broken off
    // by a signal is repeated. Zero bytes written counts as a failure, or the loop could run
    // forever.
    while (!bytes.empty()) {
        const ssize_t written = ::write(handle, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(std::size_t(written));
    }
    return true;
}

// CUST.DAT read-only with its number index, for the steps that read gathered customers again.
struct OpenCustomers {
    RecordFile<TCustomer>& file;
    std::optional<KeyIndex> numbers;
    explicit OpenCustomers(RecordFile<TCustomer>& f) : file(f) {
        if (file.open(FileServices::kRead) > 0) numbers.emplace(kCustomerIndexes[1]);
    }
    bool ok() const { return numbers.has_value(); }
    ~OpenCustomers() {
        // The index is ended by hand because members are destroyed after this body, which would be
        // after the file was closed.
        numbers.reset();
        file.close();
    }
};

}  // namespace

// order_ serves as the comparison alone and holds none of the items.
CustomerList::CustomerList(int16_t orderId) : order_(1, 1, orderId, 1) {}

bool CustomerList::before(const TCustSummaryItem* key, const TCustSummaryItem* element) const {
    return order_.compare(key, element) < 0;
}

bool CustomerList::add(PoolPtr<TCustSummaryItem> item) {
    if (!item) return false;
    // upper_bound puts the new item behind those that compare equal, so they stay in the order
    // they were added.
    const auto at = std::upper_bound(
        items_.begin(), items_.end(), item.get(),
        [this](const TCustSummaryItem* key, const PoolPtr<TCustSummaryItem>& element) {
            return before(key, element.get());
        });
    items_.insert(at, std::move(item));
    return true;
}

TCustSummaryItem* CustomerList::find(const TCustSummaryItem& key) {
    // lower_bound gives the first element not before the key, which may be a later one, so
    // equality is tested afterwards. This works only while items_ is sorted by order_, which add
    // and setOrder see to.
    const auto at = std::lower_bound(
        items_.begin(), items_.end(), &key,
        [this](const PoolPtr<TCustSummaryItem>& element, const TCustSummaryItem* wanted) {
            return before(element.get(), wanted);
        });
    if (at == items_.end() || order_.compare(&key, at->get()) != 0) return nullptr;
    return at->get();
}

void CustomerList::takeFrom(CSummaryDCollection& items) {
    while (items.count() > 0) {
        // The item leaves the collection before the PoolPtr takes it, so that it has one owner.
        TCustSummaryItem* item = *items.at(0);
        items.atRemove(0);
        add(PoolPtr<TCustSummaryItem>(item));
    }
}

void CustomerList::setOrder(int16_t orderId) {
    order_.setOrder(orderId);
    // The items must be sorted again at once: the binary searches in add and find go wrong on a
    // list in the old order.
    std::stable_sort(
        items_.begin(), items_.end(),
        [this](const PoolPtr<TCustSummaryItem>& a, const PoolPtr<TCustSummaryItem>& b) {
            return before(a.get(), b.get());
        });
}

// One line of the export: 17 quoted fields parted by commas, an empty field as "", ended by CR LF.
// writeExport puts no heading line before them, so the order of the fields is all that tells them
// apart.
std::string exportLine(const TCustomer& c) {
    std::string line;
    const std::string_view fields[] = {
        fieldText(c.lastName),    fieldText(c.firstName),   fieldText(c.shipStreet1),
        fieldText(c.shipStreet2), fieldText(c.shipCity),    fieldText(c.shipState),
        fieldText(c.shipZip),     fieldText(c.mailStreet1), fieldText(c.mailStreet2),
        fieldText(c.mailCity),    fieldText(c.mailState),   fieldText(c.mailZip),
        fieldText(c.contact),     fieldText(c.phone),       fieldText(c.extension),
        fieldText(c.fax),         fieldText(c.salesperson)};
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        if (i > 0) line += ',';
        line += '"';
        line += fields[i];
        line += '"';
    }
    return line + "\r\n";
}

// Gives three lines, or four with a second street; an empty one is left out to close the gap.
// Without a first name the comma goes too.
std::vector<std::string> labelLines(const TCustomer& c) {
    std::vector<std::string> lines;
    lines.push_back(c.firstName[0] == '\0' ? text(c.lastName)
                                           : text(c.lastName) + ", " + text(c.firstName));
    lines.push_back(text(c.shipStreet1));
    if (c.shipStreet2[0] != '\0') lines.push_back(text(c.shipStreet2));
    lines.push_back(text(c.shipCity) + ", " + text(c.shipState) + " " + text(c.shipZip));
    return lines;
}

namespace {

// Gives five lines even when the second street is empty, because the two columns share their rows
// and kEntryRows counts on this height.
std::vector<std::string> listEntry(const TCustomer& c) {
    std::string name = text(c.lastName);
    if (c.firstName[0] != '\0') name += ", " + text(c.firstName);
    name += "  (" + std::to_string(c.number) + ")";
    return {name, text(c.shipStreet1), text(c.shipStreet2),
            text(c.shipCity) + ", " + text(c.shipState) + " " + text(c.shipZip),
            "Phone: " + text(c.phone)};
}

}  // namespace

CustReports::CustReports(Window* owner) : OrderFunc(owner), criteria(owner) {}

int16_t CustReports::askCustomerCriteria() {
    CustCriteriaDlg dialog(owner(), DLG_CUST_CRITERIA);
    if (dialog.result() != IdOk) return -1;
    CriteriaFunc::setBound(criteria.customerBegin, trimmed(dialog.customerBegin));
    CriteriaFunc::setBound(criteria.customerEnd, trimmed(dialog.customerEnd));
    CriteriaFunc::setBound(criteria.zipBegin, trimmed(dialog.zipBegin));
    CriteriaFunc::setBound(criteria.zipEnd, trimmed(dialog.zipEnd));
    criteria.sortOrder = dialog.sort;
    return 1;
}

// Keeps number, name and zip of the customers within the bounds; the rest is read again for the
// output. A file that will not open, a cancel or a lack of memory gives -1, and the callers then
// leave the partial list unused.
int16_t CustReports::gatherCustomers(CustomerList& gathered) {
    RecordFile<TCustomer>& file = customers().file();
    if (file.open(FileServices::kRead) <= 0) return -1;
    int16_t result = 1;
    {
        KeyIndex names(kCustomerIndexes[0]);
        const std::unique_ptr<ProgressUi> progress =
            recordFileUi().openProgress("Processing Report");
        KeyEntry entry;
        for (int16_t at = names.first(entry); at == KeyIndex::kFound; at = names.next(entry)) {
            if (progress->checkCancel() == 1) {
                result = -1;
                break;
            }
            if (file.readEntry(kCustomerIndexes[0], entry) != 1) continue;
            const TCustomer& c = file.record();
            if (criteria.inCustomerRange(text(c.lastName).c_str()) != 1 ||
                criteria.inZipRange(text(c.shipZip).c_str()) != 1)
                continue;
            PoolPtr<TCustSummaryItem> item = takeCustSummaryItem();
            // A list short of a customer must never pass for the whole list.
            if (!item) {
                result = -1;
                break;
            }
            item->number = c.number;
            // The last name is padded to 30, so "Lee" is followed by 27 blanks before the first
            // name and a sort by this text compares last names first.
            setFieldFull(item->name, custkeys::storedName(c));
            setFieldFull(item->zip, fieldText(c.shipZip));
            gathered.add(std::move(item));
        }
    }
    file.close();
    return result;
}

// Finds the customer by number and loads it into the file's record buffer, where the caller takes
// it from. On false the callers pass the customer over.
bool CustReports::readListed(const TCustSummaryItem& item, KeyIndex& numbers) {
    return customers().file().find(kCustomerIndexes[1], numbers, custkeys::numberKey(item.number)) >
           0;
}

void CustReports::zipCodeCount() {
    std::unique_ptr<zAbstractPrinterDisplay> output = chooseOutput(owner());
    if (!output) return;
    output->startDoc("Zip Code Report");
    printZipCounts(*output);
    output->endDoc();
}

int16_t CustReports::printZipHeader(zAbstractPrinterDisplay& output, int16_t page) {
    if (page > 1) output.newPage();
    const std::string rule(80, '-');
    output.printLine(1, text(configRecord->companyName).c_str(), 0);
    output.printLine(2, "Customer Zip Code Count", 4);
    output.printLine(2, today().c_str(), 2);
    output.printAt(0, 3, reportText("Page: %d", page).c_str());
    output.printAt(0, 5, rule.c_str());
    output.printAt(0, 6, "Number   Percent    Zip Code       City                     State");
    output.printAt(0, 7, rule.c_str());
    return 8;
}

// Counts the customers by shipping zip, then closes CUST.DAT before printing. Customers without a
// zip are left out of the total as well, so the percentages refer to those that have one.
int16_t CustReports::printZipCounts(zAbstractPrinterDisplay& output) {
    CustomerList zips(kOrderByZip);
    int32_t total = 0;
    {
        OpenCustomers open(customers().file());
        if (!open.ok()) return -1;
        RecordFile<TCustomer>& file = open.file;
        const std::unique_ptr<ProgressUi> progress =
            recordFileUi().openProgress("Processing Report");
        KeyEntry entry;
        for (int16_t at = open.numbers->first(entry); at == KeyIndex::kFound;
             at = open.numbers->next(entry)) {
            // A count cut short would give wrong percentages: leave the zips out.
            if (progress->checkCancel() == 1) {
                zips.clear();
                break;
            }
            if (file.readEntry(kCustomerIndexes[1], entry) != 1) continue;
            const TCustomer& c = file.record();
            if (c.shipZip[0] == '\0') continue;
            TCustSummaryItem key{};
            setFieldFull(key.zip, fieldText(c.shipZip));
            TCustSummaryItem* item = zips.find(key);
            if (item == nullptr) {
                PoolPtr<TCustSummaryItem> added = takeCustSummaryItem();
                if (!added) {
                    zips.clear();
                    break;
                }
                setFieldFull(added->zip, fieldText(c.shipZip));
                // The pointer stays good after the move: the list moves the PoolPtrs, not the
                // items they own.
                item = added.get();
                zips.add(std::move(added));
            }
            // City and state are taken separately, from the first customer of the zip that has one
            // filled in.
            if (item->name[0] == '\0') setFieldFull(item->name, fieldText(c.shipCity));
            if (item->secondText[0] == '\0') setFieldFull(item->secondText, fieldText(c.shipState));
            ++item->number;
            ++total;
        }
    }
    const std::unique_ptr<ProgressUi> progress = recordFileUi().openProgress("Printing Report");
    auto percent = [total](int32_t count) {
        // With nothing counted the Other line is still printed, so a total of 0 must not be
        // divided by.
        return total == 0 ? 0.0 : double(float(count) / float(total) * 100.0f);
    };
    int16_t page = 1;
    int16_t row = printZipHeader(output, page);
    int32_t other = 0;
    for (std::size_t i = 0; i < zips.size(); ++i) {
        if (progress->checkCancel() == 1) break;
        const TCustSummaryItem& item = zips[i];
        // Zips with three customers or fewer are put together in the last line. With zips of 12, 3
        // and 1 customers the total is 16: the first prints 75.00, and Other prints 4 and 25.00.
        if (item.number <= 3) {
            other += item.number;
            continue;
        }
        output.printAt(0, row++,
                       reportText("%-6ld     %5.2f    %-*s    %-*s    %-*s", long(item.number),
                                  percent(item.number), 11, text(item.zip).c_str(), 21,
                                  text(item.name).c_str(), 21, text(item.secondText).c_str())
                           .c_str());
        if (row >= kZipLastRow) row = printZipHeader(output, ++page);
    }
    output.printAt(
        0, row,
        reportText("%-6ld           %5.2f           Other", long(other), percent(other)).c_str());
    output.newPage();
    return 1;
}

void CustReports::customerList() {
    if (askCustomerCriteria() != 1) return;
    std::unique_ptr<zAbstractPrinterDisplay> output = chooseOutput(owner());
    if (!output) return;
    output->startDoc("Customer Report");
    CustomerList gathered(criteria.sortOrder);
    // A failed or cancelled gathering prints no list, but the document is still ended.
    if (gatherCustomers(gathered) == 1) printCustomerList(*output, gathered);
    output->endDoc();
}

// Returns the first free row: 5, or 6 when a zip bound adds its line.
int16_t CustReports::printListHeader(zAbstractPrinterDisplay& output, int16_t page) {
    if (page > 1) output.newPage();
    output.printLine(1, text(configRecord->companyName).c_str(), 4);
    output.printLine(1, today().c_str(), 2);
    output.printLine(
        2,
        reportText("Customers from '%s' to '%s', sorted by %s", criteria.customerBegin,
                   criteria.customerEnd, criteria.sortOrder == kOrderByName ? "Name" : "Zip Code")
            .c_str(),
        4);
    int16_t row = 3;
    if (criteria.zipBegin[0] != '\0' || criteria.zipEnd[0] != '\0')
        output.printLine(
            row++,
            reportText("Zip Codes from '%s' to '%s'", criteria.zipBegin, criteria.zipEnd).c_str(),
            4);
    output.printAt(0, row++, reportText("Page: %d", page).c_str());
    output.printAt(0, row++, std::string(132, '-').c_str());
    return row;
}

int16_t CustReports::printCustomerList(zAbstractPrinterDisplay& output,
                                       const CustomerList& gathered) {
    OpenCustomers open(customers().file());
    if (!open.ok()) return -1;
    // The printing runs to its end: it offers no Cancel.
    const std::unique_ptr<ProgressUi> progress =
        recordFileUi().openProgressWithoutCancel("Printing Report");
    output.setCompressedFont();
    int16_t page = 1;
    int16_t row = printListHeader(output, page);
    bool right = false;
    for (std::size_t i = 0; i < gathered.size(); ++i) {
        progress->checkCancel();
        if (!readListed(gathered[i], *open.numbers)) continue;
        // Tested only before a left entry, so that a pair is not split between pages.
        if (!right && row >= kListLastRow) row = printListHeader(output, ++page);
        const int16_t column = right ? kRightColumn : 0;
        int16_t at = row;
        for (const std::string& line : listEntry(open.file.record()))
            output.printAt(column, at++, line.c_str());
        // The row moves on after the right entry, as both of a pair share it. A customer that
        // could not be read changes neither row nor side.
        if (right) row = int16_t(row + kEntryRows);
        right = !right;
    }
    output.newPage();
    return 1;
}

void CustReports::mailingLabels() {
    if (askCustomerCriteria() != 1) return;
    int16_t layout;
    {
        SelectLabelDlg dialog(owner(), DLG_SELECT_LABEL);
        if (dialog.result() != IdOk) return;
        layout = dialog.layout;
    }
    labelsOf(layout == SelectLabelDlg::oneAcross ? 1 : 3, criteria.sortOrder,
             [this](CustomerList& gathered) { return gatherCustomers(gathered); });
}

void CustReports::salesBasedLabels() {
    SalesReports sales(owner());
    if (sales.extractCriteria() != 1) return;
    // The gathering holds a reference to sales, so labelsOf must call it before returning, as it
    // does, and not keep it.
    labelsOf(1, sales.criteria.sortOrder,
             [&sales](CustomerList& gathered) { return salesExtract(sales, gathered); });
}

int16_t CustReports::salesExtract(SalesReports& sales, CustomerList& gathered) {
    SummaryCustCollection extract(100, 100, sales.criteria.sortOrder, 1);
    if (sales.customerSalesExtract(extract) != 1) return -1;
    // takeFrom empties the extract, so its items pass to gathered and are not freed along with it.
    gathered.takeFrom(extract);
    return 1;
}

// The printer is chosen before anything is gathered, so declining it costs no walk through the
// file. The label size and the rows a page takes are set before startDoc, and the document is
// ended even when the gathering fails.
void CustReports::labelsOf(int16_t across, int16_t sortOrder, const Gathering& gather) {
    zLabelDisplay labels;
    if (!labels.printerSetup(owner())) return;
    labels.setLabelGeometry(kLabelWidth, kLabelHeight, across, 0);
    // Twelve rows of these labels are taller than the printable height of a page: the sheet
    // takes the rows that print whole.
    labels.keepRowsOnPage(kLabelHeight);
    labels.startDoc("Mailing Labels");
    CustomerList gathered(sortOrder);
    if (gather(gathered) == 1) printLabels(labels, gathered);
    labels.endDoc();
}

int16_t CustReports::printLabels(zLabelDisplay& labels, const CustomerList& gathered) {
    OpenCustomers open(customers().file());
    if (!open.ok()) return -1;
    const std::unique_ptr<ProgressUi> progress = recordFileUi().openProgress("Printing Labels");
    labels.setLabelFont(80, 120, "Helv");
    for (std::size_t i = 0; i < gathered.size(); ++i) {
        // A cancel keeps the labels already set, and a page begun with them is still ended below.
        if (progress->checkCancel() == 1) break;
        if (!readListed(gathered[i], *open.numbers)) continue;
        for (const std::string& line : labelLines(open.file.record()))
            labels.printLabelLine(line.c_str());
        labels.nextLabel();
    }
    // A sheet that just filled its page has ended it already: no blank page after it.
    if (labels.pageDevice().currentPageHasInk()) labels.newPage();
    return 1;
}

void CustReports::reportExportFailure() {
    MessageBox::show(owner(), "The export file could not be written.", "Error",
                     MsgIcon::Exclamation, MsgButtons::Ok);
}

void CustReports::customerExport() {
    if (askCustomerCriteria() != 1) return;
    exportTo(criteria.sortOrder,
             [this](CustomerList& gathered) { return gatherCustomers(gathered); });
}

void CustReports::salesBasedExport() {
    SalesReports sales(owner());
    if (sales.extractCriteria() != 1) return;
    exportTo(sales.criteria.sortOrder,
             [&sales](CustomerList& gathered) { return salesExtract(sales, gathered); });
}

void CustReports::exportTo(int16_t sortOrder, const Gathering& gather) {
    const std::optional<std::string> path =
        saveFileDialog(owner(), "Save Export As", {{"All Files (*.*)", "*.*"}});
    if (!path) return;
    // The file is created before the gathering, so that a path that cannot be used is reported
    // before the long walk.
    const int handle = FileServices::openFile(*path, FileServices::kCreate);
    if (handle <= 0) {
        reportExportFailure();
        return;
    }
    CustomerList gathered(sortOrder);
    // Kept apart from the result of writeExport, because a cancel is not a write failure and must
    // not bring up the error box.
    bool writeFailed = false;
    if (gather(gathered) == 1) writeExport(handle, gathered, writeFailed);
    // close can report a write error that write did not, so its result counts as well.
    if (::close(handle) != 0) writeFailed = true;
    if (writeFailed) reportExportFailure();
}

int16_t CustReports::writeExport(int handle, const CustomerList& gathered, bool& writeFailed) {
    OpenCustomers open(customers().file());
    if (!open.ok()) return -1;
    const std::unique_ptr<ProgressUi> progress = recordFileUi().openProgress("Exporting Customers");
    // The loop stops at the first failed write. After a cancel the lines written so far stay in
    // the file.
    for (std::size_t i = 0; i < gathered.size() && !writeFailed; ++i) {
        if (progress->checkCancel() == 1) break;
        if (!readListed(gathered[i], *open.numbers)) continue;
        if (!writeAll(handle, exportLine(open.file.record()))) writeFailed = true;
    }
    return 1;
}
