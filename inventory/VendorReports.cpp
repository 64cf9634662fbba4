/*
 * Prints the vendor list, sorted by code or by name, to an output the user chooses.
 * printVendorList has loadVendors copy the live vendors into a sorted collection, then
 * printVendors lays them out two to a band and calls printHeader for each new page. The command
 * number passes through all the printing steps and decides the sort order, the heading and the
 * title of each block.
 */
#include "inventory/VendorReports.h"

#include <cstdio>
#include <memory>
#include <string>

#include "services/ReportText.h"
#include "services/SetOutputDlg.h"
#include "services/zAbstractPrinterDisplay.h"
#include "storage/FileServices.h"
#include "storage/Pools.h"
#include "storage/RecordFileUi.h"
#include "storage/TConfig.h"
#include "storage/TextField.h"

namespace {

constexpr int16_t kFirstRow = 4;
constexpr int16_t kBand = 8;
// Limits the row where a band may start, not where it ends. Bands start at 4, 12 and so on up to
// 68, and the last one fills rows 68 to 74; the next would start at 76 and goes to a new page.
// That makes nine bands, or 18 vendors, a page.
constexpr int16_t kLastRow = 70;
constexpr int16_t kRightColumn = 65;

// The seven rows of one vendor's block.
void printBlock(zAbstractPrinterDisplay& output, int16_t column, int16_t row, const TVendor& v,
                int16_t command) {
    const std::string code(fieldText(v.code)), name(fieldText(v.name));
    // The sort key comes first in the title, so the eye can follow the order of the list.
    const std::string title = command == VendorReports::kByName
                                  ? reportText("%s (%s)", name.c_str(), code.c_str())
                                  : reportText("%s (%s)", code.c_str(), name.c_str());
    const std::string rows[7] = {
        title,
        std::string(fieldText(v.shipStreet1)),
        std::string(fieldText(v.shipStreet2)),
        reportText("  %s, %s %s", std::string(fieldText(v.shipCity)).c_str(),
                   std::string(fieldText(v.shipState)).c_str(),
                   std::string(fieldText(v.shipZip)).c_str()),
        reportText("  Sales: %s  %s", std::string(fieldText(v.phone)).c_str(),
                   std::string(fieldText(v.extension)).c_str()),
        reportText("  Customer Service: %s",
                   std::string(fieldText(v.customerServicePhone)).c_str()),
        reportText("  Tech Support: %s", std::string(fieldText(v.techSupportPhone)).c_str()),
    };
    for (int16_t n = 0; n < 7; ++n) output.printAt(column, int16_t(row + n), rows[n].c_str());
}

}  // namespace

int16_t VendorReports::printVendorList(int16_t command) {
    SortedVendorCollection vendors(100, 100, command == kByName ? 153 : kOrderByCode);
    // Chosen before the vendors are loaded, so backing out here costs no reading.
    std::unique_ptr<zAbstractPrinterDisplay> output = chooseOutput(owner());
    if (!output) return 1;
    // The document is started only after the file could be read; otherwise nothing is sent to the
    // output.
    if (loadVendors(vendors) == 1) {
        output->startDoc("Vendor List Printing");
        printVendors(*output, vendors, command);
        output->endDoc();
    }
    return 1;
}

int16_t VendorReports::loadVendors(VIDCollection& vendors) {
    // A file object of its own, so the record buffer inherited from VendorFunc is left untouched.
    RecordFile<TVendor> file(kFile);
    if (file.open(FileServices::kRead) <= 0) return -1;
    {
        KeyIndex codes(kIndexes[0]);
        const auto progress = recordFileUi().openProgress("Processing Report");
        KeyEntry entry;
        for (int16_t rc = codes.first(entry); rc == KeyIndex::kFound; rc = codes.next(entry)) {
            if (progress->checkCancel() == 1) break;
            if (file.readEntry(kIndexes[0], entry) != 1) continue;
            // The file has a single buffer that the next read overwrites, so each vendor needs its
            // own copy. When none can be had, reading stops and the list holds what was loaded so
            // far.
            PoolPtr<TVendor> copy = takeVendorRecord();
            if (!copy) break;
            *copy = file.record();
            // The collection takes over the copy only if the insert succeeds; otherwise the pool
            // pointer still owns it and gives it back.
            if (vendors.insert(copy.get()) >= 0) copy.release();
        }
    }
    file.close();
    return 1;
}

int16_t VendorReports::printHeader(zAbstractPrinterDisplay& output, int16_t page, int16_t command) {
    // Page 1 needs no eject, since nothing has been printed yet.
    if (page > 1) output.newPage();
    output.printLine(0, std::string(fieldText(configRecord->companyName)).c_str(), 4);
    output.printLine(1, command == kByName ? "Vendor Report By Name" : "Vendor Report By Code", 4);
    char today[16];
    FileServices::todayText(today);
    output.printLine(1, today, 2);
    output.printAt(0, 2, reportText("Page: %d", page).c_str());
    output.printAt(0, 3, std::string(132, '-').c_str());
    return kFirstRow;
}

int16_t VendorReports::printVendors(zAbstractPrinterDisplay& output, VIDCollection& vendors,
                                    int16_t command) {
    const auto progress = recordFileUi().openProgress("Printing Report");
    output.setCompressedFont();
    int16_t page = 1;
    int16_t row = printHeader(output, page, command);
    bool right = false;
    for (uint16_t n = 0; n < vendors.count(); ++n) {
        if (progress->checkCancel() == 1) break;
        // Can only be true for a left block, because the row moves on after the right one. A band
        // is therefore never split over two pages.
        if (row >= kLastRow) row = printHeader(output, ++page, command);
        printBlock(output, right ? kRightColumn : 0, row, **vendors.at(n), command);
        if (right) row = int16_t(row + kBand);
        right = !right;
    }
    // Ends the last page, which printHeader would do only if another page followed. It also runs
    // after Cancel and for an empty list, where page 1 holds just the heading.
    output.newPage();
    return 1;
}
