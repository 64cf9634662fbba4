/*
 * Prints the units still in stock, one line each, with a total per stock code and one for the
 * whole report. serializedReport gets the ranges and the output from the user;
 * printSerializedReport then walks the code-and-serial index, lets unitListed filter each unit and
 * load its stock record, and calls printSerializedHeader when a page is full. The totals rely on
 * the index order, since a group ends where the code changes. Each unit line draws on two shared
 * records: the current unit and its stock record.
 */
#include "inventory/SerialReports.h"

#include <cctype>
#include <cstdio>
#include <memory>
#include <string>

#include "inventory/SerialKeys.h"
#include "services/CriteriaDialogs.h"
#include "services/SetOutputDlg.h"
#include "services/zAbstractPrinterDisplay.h"
#include "storage/FileServices.h"
#include "storage/RecordFileUi.h"
#include "storage/TConfig.h"
#include "storage/TextField.h"

namespace {

// Tested before a unit line only, so units stop at row 72 while totals may go lower: a group
// ending there puts its total on row 73, and the next group's first unit, now due on row 75,
// starts a new page.
constexpr int16_t kPageEndRow = 73;

template <class... Args>
std::string format(const char* pattern, Args... args) {
    char line[512];
    std::snprintf(line, sizeof line, pattern, args...);
    return line;
}

template <std::size_t N>
std::string text(const char (&field)[N]) {
    return std::string(fieldText(field));
}

std::string groupLine(int units, double value) {
    return format("  %d Units%82cTotal Value of Stock Code  %10.2f", units, ' ', value);
}

// The CDSERIAL.IDX key the walk starts from: the begin bound in upper case, without the '?'
// that makes it a prefix, so no code that the range test accepts lies before it.
std::string walkStart(char* codeBegin) {
    // The caller's buffer is changed too, so the criteria hold the upper-case bound from here on:
    // "ab?" becomes "AB?" there and the walk starts at "AB". An empty bound gives an empty start
    // key.
    for (char* c = codeBegin; *c; ++c) {
        *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    }
    std::string start = codeBegin;
    if (!start.empty() && start.back() == '?') start.pop_back();
    return start;
}

}  // namespace

SerialReports::SerialReports(Window* owner) : CodeFunc(owner), criteria(owner) {}

void SerialReports::serializedReport() {
    {
        SerialCriteriaDlg dialog(owner(), DLG_SERIAL_CRITERIA);
        if (dialog.result() != IdOk) return;
        criteria.setStockRanges(dialog);
    }
    std::unique_ptr<zAbstractPrinterDisplay> output = chooseOutput(owner());
    if (!output) return;
    output->startDoc("Serialized Report");
    printSerializedReport(*output);
    output->endDoc();
}

int16_t SerialReports::printSerializedHeader(zAbstractPrinterDisplay& output, int16_t page) {
    char today[11];
    FileServices::todayText(today);
    if (page > 1) output.newPage();
    output.printLine(1, text(configRecord->companyName).c_str(), 4);
    output.printLine(2, "Serialized Stock Report", 4);
    output.printLine(3, today, 2);
    // The first line written through row shares row 3 with the date. Without ranges that is the
    // page number, the heading ends on row 6 and 7 is returned; three range lines make it 10.
    int16_t row = 3;
    auto rangeLine = [&](const char* pattern, const char* begin, const char* end) {
        if (*begin == 0 && *end == 0) return;
        output.printLine(row++, format(pattern, begin, end).c_str(), 4);
    };
    rangeLine("Stock codes from %s to %s", criteria.codeBegin, criteria.codeEnd);
    rangeLine("Categories from %s to %s", criteria.categoryBegin, criteria.categoryEnd);
    rangeLine("Sub-Categories from %s to %s", criteria.subCategoryBegin, criteria.subCategoryEnd);
    const std::string rule(132, '-');
    output.printLine(row++, format("Page: %3d", page).c_str(), 0);
    output.printLine(row++, rule.c_str(), 0);
    output.printLine(row++,
                     "Stock Code       Serial Number    Stock #   Description            "
                     "Manufacturer          Category    Sub      Received          Cost",
                     0);
    output.printLine(row++, rule.c_str(), 0);
    return row;
}

bool SerialReports::unitListed(int codeHandle) {
    const TSerialStruct& unit = currentUnit();
    // Units on an RMA are still in stock.
    if (unit.deleted != 0 || unit.invoiceNumber != 0 || unit.soNumber != 0) return false;
    if (!criteria.inStockCodeRange(text(unit.stockCode).c_str())) return false;
    // The stock record is read last, only for units that passed the tests above, and stays in
    // record() for the caller's print line. A unit whose code has no readable stock record is left
    // out.
    const int32_t offset = findCode(fieldText(unit.stockCode));
    if (offset < 0 || readRecord(codeHandle, offset) != 1) return false;
    return criteria.inCategoryRange(text(record().category).c_str()) &&
           criteria.inSubCategoryRange(text(record().subCategory).c_str());
}

int16_t SerialReports::printSerializedReport(zAbstractPrinterDisplay& output) {
    const int serialHandle = SerialFunc::openDataFile(FileServices::kRead);
    if (serialHandle <= 0) return -1;
    const int codeHandle = CodeFunc::openDataFile(FileServices::kRead);
    if (codeHandle <= 0) {
        SerialFunc::closeDataFile();
        return -1;
    }
    openIndexes();
    openIndex();
    {
        const std::unique_ptr<ProgressUi> progress = recordFileUi().openProgress("Printing Report");
        output.setCompressedFont();
        int16_t page = 1;
        int16_t row = printSerializedHeader(output, page);
        std::string groupCode;
        int groupUnits = 0, totalUnits = 0;
        double groupValue = 0, totalValue = 0;
        KeyIndex& units = *codeSerialIndex_.keys;
        KeyEntry at;
        int16_t walk = units.locate(walkStart(criteria.codeBegin), at);
        // kNotFound still leaves an entry to start from when the bound itself is no key. The walk
        // goes on to the end of the index; units past the end bound are dropped by unitListed.
        for (; walk == KeyIndex::kFound || walk == KeyIndex::kNotFound; walk = units.next(at)) {
            int16_t cancelled = progress->checkCancel();
            if (SerialFunc::readRecord(serialHandle, at.offset) == 1 && unitListed(codeHandle)) {
                const TSerialStruct& unit = currentUnit();
                if (groupCode.empty()) {
                    groupCode = text(unit.stockCode);
                } else if (groupCode != fieldText(unit.stockCode)) {
                    output.printLine(row, groupLine(groupUnits, groupValue).c_str(), 0);
                    groupCode = text(unit.stockCode);
                    groupUnits = 0;
                    groupValue = 0;
                    row += 2;
                }
                ++groupUnits;
                ++totalUnits;
                groupValue += unit.cost;
                totalValue += unit.cost;
                if (row >= kPageEndRow) row = printSerializedHeader(output, ++page);
                if (progress->checkCancel() == 1) cancelled = 1;
                // Ten characters and the terminator. With a ten-character date the columns below
                // add up to 132, the width of the heading's rule.
                char received[11];
                FileServices::formatDate(received, text(unit.dateReceived).c_str());
                output.printLine(
                    row++,
                    format("%-15s  %-10s   %10ld    %-20s   %-20s   %-7s    %-3s     %s    %9.*f",
                           text(unit.stockCode).c_str(), text(unit.serialNumber).c_str(),
                           long(unit.stockNumber), text(record().description).c_str(),
                           text(record().manufacturer).c_str(), text(record().category).c_str(),
                           text(record().subCategory).c_str(), received,
                           int(configRecord->pricePrecision), double(unit.cost))
                        .c_str(),
                    0);
            }
            // A cancel takes effect after the current unit is handled; the totals below then cover
            // the units so far, and the result is still 1.
            if (cancelled == 1) break;
        }
        // The loop prints a group's total only when another code follows, so the last group's is
        // due here. With no unit listed, both totals show zero.
        output.printLine(row, groupLine(groupUnits, groupValue).c_str(), 0);
        row += 2;
        output.printLine(row,
                         format("  %d Total Items%69cTotal Value of Stock in this Report  %10.2f",
                                totalUnits, ' ', totalValue)
                             .c_str(),
                         0);
        SerialFunc::closeDataFile();
        CodeFunc::closeDataFile();
        closeIndexes();
        closeIndex();
        // printSerializedHeader ends a page only when it starts the next one, so the last page is
        // ended here.
        output.newPage();
    }
    return 1;
}
