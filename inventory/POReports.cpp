#include "inventory/POReports.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "services/CriteriaDialogs.h"
#include "services/ReportResources.h"
#include "services/SetOutputDlg.h"
#include "services/zAbstractPrinterDisplay.h"
#include "storage/FileServices.h"
#include "storage/Pools.h"
#include "storage/RecordFileUi.h"
#include "storage/SummaryItems.h"
#include "storage/TConfig.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"

namespace {

constexpr int16_t kLastRow = 75;
constexpr int16_t kLastSummaryRow = 76;
constexpr const char* kLineFormat = "%-15s %8ld %-15s %-10.10s %-24s %-25s %9.2f %9.2f %9.*f";
constexpr const char* kDetailFormat = "%-15s %-8ld %-15s %-10.10s %-24s %-25s %9.2f %9.2f %9.*f";

template <std::size_t N>
std::string text(const char (&field)[N]) {
    return std::string(fieldText(field));
}

template <class... Args>
std::string format(const char* pattern, Args... args) {
    char line[300];
    std::snprintf(line, sizeof line, pattern, args...);
    return line;
}

std::string displayDate(const char (&key)[9]) {
    char date[11];
    FileServices::formatDate(date, text(key).c_str());
    return date;
}

// One item line of the backorder and detailed reports.
std::string itemLine(const char* pattern, const std::string& code, const TPOHeader& h,
                     const std::string& description, const std::string& manufacturer, float ordered,
                     float received, float cost) {
    return format(pattern, code.c_str(), long(h.poNumber), text(h.vendorCode).c_str(),
                  displayDate(h.dateCreated).c_str(), description.c_str(), manufacturer.c_str(),
                  double(ordered), double(received), int(configRecord->pricePrecision),
                  double(cost));
}

}  // namespace

int16_t POReports::printReportHeader(zAbstractPrinterDisplay& output, int16_t page,
                                     int16_t command) {
    if (page > 1) output.newPage();
    output.printLine(1, text(configRecord->companyName).c_str(), 4);
    output.printLine(2,
                     command == kBackorder ? "PO Backorder Report"
                     : command == kSummary ? "Summary PO History"
                                           : "Detailed PO History",
                     4);
    char today[16];
    FileServices::todayText(today);
    output.printLine(2, today, 2);
    int16_t row = 3;
    if (command != kBackorder) {
        if (criteria.vendorBegin[0] != '\0' || criteria.vendorEnd[0] != '\0') {
            output.printAt(
                0, row++,
                format("Vendors from %s to %s", criteria.vendorBegin, criteria.vendorEnd).c_str());
        }
        if (criteria.codeBegin[0] != '\0' || criteria.codeEnd[0] != '\0') {
            output.printAt(
                0, row++,
                format("Stock Codes from %s to %s", criteria.codeBegin, criteria.codeEnd).c_str());
        }
    }
    output.printAt(0, row++, format("Page: %d", page).c_str());
    const std::string rule(132, '-');
    output.printAt(0, row++, rule.c_str());
    output.printAt(0, row++,
                   command == kSummary
                       ? "Stock Code       Description                     Manufacturer        "
                         "       Model       Category    Sub           Ordered   Received"
                       : "Stock Code     PO Number Vendor          Date       Description      "
                         "                                    Ordered     Rec'd      Cost");
    output.printAt(0, row++, rule.c_str());
    return row;
}

void POReports::backorderReport() {
    std::unique_ptr<zAbstractPrinterDisplay> output = chooseOutput(owner());
    if (!output) return;
    output->startDoc("Backorder Report");
    printBackorders(*output);
    output->endDoc();
}

int16_t POReports::printBackorders(zAbstractPrinterDisplay& output) {
    if (headerFile().open(FileServices::kRead) <= 0) return -1;
    if (itemFile().open(FileServices::kRead) <= 0) {
        headerFile().close();
        return -1;
    }
    {
        const auto progress = recordFileUi().openProgress("Processing Report");
        KeyIndex outstanding(kHeaderIndexes[1]);
        KeyEntry entry;
        int16_t rc = outstanding.first(entry);
        if (rc == KeyIndex::kFound) {
            output.setCompressedFont();
            int16_t page = 1;
            int16_t row = printReportHeader(output, page, kBackorder);
            for (; rc == KeyIndex::kFound; rc = outstanding.next(entry)) {
                if (progress->checkCancel() == 1) break;
                if (headerFile().readEntry(kHeaderIndexes[1], entry) != 1) continue;
                lines().freeAll();
                if (loadItems(header().poNumber) != 1) continue;
                for (uint16_t n = 0; n < lines().count(); ++n) {
                    const TLineItem& line = **lines().at(n);
                    if (!(line.before < line.ordered)) continue;
                    output.printAt(
                        0, row,
                        itemLine(kLineFormat, text(line.code), header(), text(line.description),
                                 text(line.manufacturer), line.ordered, line.before, line.cost)
                            .c_str());
                    if (++row >= kLastRow) row = printReportHeader(output, ++page, kBackorder);
                }
            }
            output.newPage();
        }
    }
    itemFile().close();
    headerFile().close();
    return 1;
}

void POReports::historyReport(int16_t command) {
    {
        POCriteriaDlg dialog(owner(), DLG_PO_CRITERIA);
        if (dialog.result() != IdOk) return;
        CriteriaFunc::setBound(criteria.codeBegin, dialog.codeBegin);
        CriteriaFunc::setBound(criteria.codeEnd, dialog.codeEnd);
        CriteriaFunc::setBound(criteria.categoryBegin, dialog.categoryBegin);
        CriteriaFunc::setBound(criteria.categoryEnd, dialog.categoryEnd);
        CriteriaFunc::setBound(criteria.subCategoryBegin, dialog.subCategoryBegin);
        CriteriaFunc::setBound(criteria.subCategoryEnd, dialog.subCategoryEnd);
        CriteriaFunc::setBound(criteria.vendorBegin, dialog.vendorBegin);
        CriteriaFunc::setBound(criteria.vendorEnd, dialog.vendorEnd);
        FileServices::dateToKeyCopy(criteria.dateBegin, dialog.dateBegin.c_str());
        FileServices::dateToKeyCopy(criteria.dateEnd, dialog.dateEnd.c_str());
        criteria.sortOrder = dialog.sort;
    }
    std::unique_ptr<zAbstractPrinterDisplay> output = chooseOutput(owner());
    if (!output) return;
    output->startDoc("PO History Report");
    SummaryCodeCollection summary(50, 50, kOrderByCode, 0);
    printHistory(*output, summary, command);
    output->endDoc();
}

bool POReports::itemInRanges(int countHandle) {
    if (codeFunc().readByCode(countHandle, fieldText(item().stockCode)) != 1)
        codeFunc().clearRecord();
    const TStockCode& code = codeFunc().record();
    return criteria.inStockCodeRange(item().stockCode) == 1 &&
           criteria.inCategoryRange(code.category) == 1 &&
           criteria.inSubCategoryRange(code.subCategory) == 1;
}

void POReports::addToSummary(SummaryByCode& sums) {
    const std::string code(fieldText(item().stockCode));
    auto [at, added] = sums.try_emplace(code);
    TCodeSummaryItem& sum = at->second;
    if (added) {
        const TStockCode& record = codeFunc().record();
        setFieldText(sum.code, code);
        setFieldText(sum.manufacturer, fieldText(record.manufacturer));
        setFieldText(sum.description, fieldText(record.description));
        setFieldText(sum.model, fieldText(record.model));
        setFieldText(sum.category, fieldText(record.category));
        setFieldText(sum.subCategory, fieldText(record.subCategory));
    }
    sum.quantity += item().quantityOrdered;
    sum.secondQuantity += item().quantityReceived;
}

namespace {

// A detailed line kept for the stock-code order: code, PO number, item order.
struct DetailLine {
    std::string code;
    int32_t number;
    std::size_t order;
    std::string printed;
};

}  // namespace

int16_t POReports::printHistory(zAbstractPrinterDisplay& output, CDSummaryDCollection& summary,
                                int16_t command) {
    if (headerFile().open(FileServices::kRead) <= 0) return -1;
    if (itemFile().open(FileServices::kRead) <= 0) {
        headerFile().close();
        return -1;
    }
    const int countHandle = codeFunc().openDataFile(FileServices::kRead);
    if (countHandle <= 0) {
        itemFile().close();
        headerFile().close();
        return -1;
    }
    codeFunc().openIndex();
    const bool byCode = command == kDetailed && criteria.sortOrder != ID_SORT_PO_NUMBER;
    std::vector<DetailLine> kept;
    // Summed by code first, then handed to the list in its order: one insert per code.
    SummaryByCode sums;
    {
        const auto progress = recordFileUi().openProgress("Processing Report");
        output.setCompressedFont();
        int16_t page = 1;
        int16_t row = command == kDetailed ? printReportHeader(output, page, command) : 0;
        const auto print = [&](const std::string& line) {
            output.printAt(0, row, line.c_str());
            if (++row >= kLastRow) row = printReportHeader(output, ++page, command);
        };
        KeyIndex numbers(kHeaderIndexes[0]);
        KeyIndex itemKeys(kItemIndexes[0]);
        KeyEntry entry;
        for (int16_t rc = numbers.first(entry); rc == KeyIndex::kFound; rc = numbers.next(entry)) {
            if (progress->checkCancel() == 1) break;
            if (headerFile().readEntry(kHeaderIndexes[0], entry) != 1) continue;
            const TPOHeader po = header();
            if (criteria.inDateRange(po.dateCreated) != 1 ||
                criteria.inVendorRange(po.vendorCode) != 1)
                continue;
            const std::string key = numberKey(po.poNumber);
            KeyEntry line;
            for (int16_t r = itemKeys.locate(key, line); r == KeyIndex::kFound && line.key == key;
                 r = itemKeys.next(line)) {
                if (itemFile().readEntry(kItemIndexes[0], line) != 1) continue;
                if (!itemInRanges(countHandle)) continue;
                if (command == kSummary) {
                    addToSummary(sums);
                    continue;
                }
                const TStockCode& code = codeFunc().record();
                const std::string printed =
                    itemLine(kDetailFormat, text(item().stockCode), po, text(code.description),
                             text(code.manufacturer), item().quantityOrdered,
                             item().quantityReceived, item().cost);
                if (byCode) {
                    kept.push_back({text(item().stockCode), po.poNumber, kept.size(), printed});
                } else {
                    print(printed);
                }
            }
        }
        if (byCode) {
            std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
                return a.code != b.code ? a.code < b.code : a.number < b.number;
            });
            for (const DetailLine& line : kept) print(line.printed);
        }
        if (command == kDetailed) output.newPage();
    }
    codeFunc().closeIndex();
    codeFunc().closeDataFile();
    itemFile().close();
    headerFile().close();
    if (command != kSummary) return 1;
    for (const auto& [code, sum] : sums) {
        TCodeSummaryItem* copy = allocCodeSummaryItem();
        if (copy == nullptr) break;
        *copy = sum;
        summary.atInsert(copy, summary.count());
    }
    printSummary(output, summary);
    return 1;
}

int16_t POReports::printSummary(zAbstractPrinterDisplay& output, CDSummaryDCollection& summary) {
    // A second window over the walk's while the lines print.
    const auto progress = recordFileUi().openProgress("Processing Report");
    int16_t page = 1;
    int16_t row = printReportHeader(output, page, kSummary);
    float ordered = 0, received = 0;
    for (uint16_t n = 0; n < summary.count(); ++n) {
        if (progress->checkCancel() == 1) break;
        const TCodeSummaryItem& sum = **summary.at(n);
        ordered += sum.quantity;
        received += sum.secondQuantity;
        output.printAt(
            0, row,
            format("%-15s  %-30s  %-25s  %-10s  %-10s  %-10s  %9.2f  %9.2f", text(sum.code).c_str(),
                   text(sum.description).c_str(), text(sum.manufacturer).c_str(),
                   text(sum.model).c_str(), text(sum.category).c_str(),
                   text(sum.subCategory).c_str(), double(sum.quantity), double(sum.secondQuantity))
                .c_str());
        if (++row > kLastSummaryRow) row = printReportHeader(output, ++page, kSummary);
    }
    output.printAt(
        0, int16_t(row + 1),
        format("Totals:  Ordered: %12.2f   Received: %12.2f", double(ordered), double(received))
            .c_str());
    output.newPage();
    return 1;
}
