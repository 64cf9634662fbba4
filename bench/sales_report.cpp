// The month-to-date detailed sales report (148) to a file over a month of 100,000 invoices with
// 10 items each, one item in ten serialized with its unit on file.
//
//   sales_report [--invoices N] [--dir DIR]

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchCodes.h"
#include "bench/BenchInvoices.h"
#include "inventory/SerialKeys.h"
#include "sales/SalesReports.h"
#include "sales/SalesResources.h"
#include "services/zAbstractPrinterDisplay.h"
#include "storage/TSerialStruct.h"
#include "tests/support/ReportFiles.h"

namespace {

constexpr int kItemsPerInvoice = 10;
constexpr int kCodes = 1000;

std::string codeOf(int n) {
    char code[16];
    std::snprintf(code, sizeof code, "C%05d", n % kCodes);
    return code;
}

void buildStore(const std::filesystem::path& dir, int32_t invoices) {
    using benchinvoices::writeIndex;
    using benchinvoices::writeRecords;
    std::vector<std::pair<std::string, int32_t>> codeKeys;
    bench::writeCodeFile(dir / "COUNT.DAT", kCodes, [&](int n, TStockCode& r) {
        const std::string code = codeOf(n - 1);
        setFieldText(r.code, code);
        setFieldText(r.description, "Bench item " + code);
        setFieldText(r.manufacturer, "BENCHCO");
        r.serialized = (n - 1) % 10 == 0 ? 1 : 0;
        codeKeys.emplace_back(code, n * int32_t(sizeof(TStockCode)));
    });
    writeIndex((dir / "COUNT.IDX").string(), 0, codeKeys);

    std::vector<TInvoiceHeader> headers(std::size_t(invoices) + 1);
    std::vector<TInvoiceItem> items(std::size_t(invoices) * kItemsPerInvoice + 1);
    RecordFile<TInvoiceHeader>::putDataVersion(headers[0]);
    RecordFile<TInvoiceItem>::putDataVersion(items[0]);
    std::vector<std::pair<std::string, int32_t>> numbers, dates, itemKeys, unitKeys;
    FILE* units = std::fopen((dir / "SERIAL.DAT").c_str(), "wb");
    TSerialStruct unit;
    RecordFile<TSerialStruct>::putDataVersion(unit);
    std::fwrite(&unit, sizeof unit, 1, units);
    int32_t unitCount = 0;
    for (int32_t i = 1; i <= invoices; ++i) {
        TInvoiceHeader& h = headers[std::size_t(i)];
        h.number = i + 1;
        char date[16];
        std::snprintf(date, sizeof date, "199503%02d", 1 + int((int64_t(i - 1) * 31) / invoices));
        setFieldText(h.date, date);
        h.taxRate = 8;
        h.gstRate = 7;
        h.taxOnGst = 1;
        numbers.emplace_back(numberKey(h.number), i * int32_t(sizeof(TInvoiceHeader)));
        dates.emplace_back(date, i * int32_t(sizeof(TInvoiceHeader)));
        for (int l = 0; l < kItemsPerInvoice; ++l) {
            const std::size_t at = std::size_t(i - 1) * kItemsPerInvoice + std::size_t(l) + 1;
            TInvoiceItem& item = items[at];
            item.number = h.number;
            // Codes whose number ends in 0 are the serialized ones: one item in ten.
            const std::string code = l == 0 ? codeOf(i * 10) : codeOf(i * 100 + l * 10 + 1 + i % 9);
            setFieldText(item.stockCode, code);
            item.quantity = 1;
            item.unitPrice = 19.99f;
            item.cost = 11.5f;
            item.taxFlags = uint8_t(l % 4);
            itemKeys.emplace_back(numberKey(h.number), int32_t(at * sizeof(TInvoiceItem)));
            if (l != 0) continue;
            item.serialized = 1;
            item.actualCost = 12.25f;
            unit = TSerialStruct(code.c_str(), ("SN" + std::to_string(i)).c_str());
            unit.stockNumber = ++unitCount;
            unit.cost = 12.25f;
            unit.invoiceNumber = h.number;
            std::fwrite(&unit, sizeof unit, 1, units);
            unitKeys.emplace_back(serialkeys::codeDocument(code, h.number),
                                  unitCount * int32_t(sizeof(TSerialStruct)));
        }
    }
    std::fclose(units);
    writeRecords((dir / "INVOICE.DAT").string(), headers);
    writeRecords((dir / "INVITEMS.DAT").string(), items);
    writeIndex((dir / "INVOICE.IDX").string(), 0, numbers);
    writeIndex((dir / "INVDATE.IDX").string(), 1, dates);
    writeIndex((dir / "INVITEMS.IDX").string(), 1, itemKeys);
    writeIndex((dir / "SERINV.IDX").string(), 1, unitKeys);
}

}  // namespace

int main(int argc, char** argv) {
    int32_t invoices = 100000;
    std::string base = std::filesystem::temp_directory_path().string();
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--invoices") == 0) invoices = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--dir") == 0) base = argv[i + 1];
    }
    const std::filesystem::path dir = bench::scratchDataDirectory(base, "kvsalesrep");
    if (dir.empty()) return 1;
    buildStore(dir, invoices);

    const bench::Clock::time_point start = bench::Clock::now();
    {
        const std::string file = (dir / "MTD.RPT").string();
        auto device = std::make_unique<zAbstractPrinterDisplay>();
        device->outputToFile(nullptr, createReportFile(file), file.c_str());
        SalesReports reports(nullptr);
        setFieldText(reports.criteria.dateBegin, "19950301");
        setFieldText(reports.criteria.dateEnd, "19950331");
        reports.batchSalesReport(device.get());
    }
    const long ms = bench::millisecondsSince(start);
    std::filesystem::remove_all(dir);
    std::printf("sales-report items=%ld ms=%ld\n", long(invoices) * kItemsPerInvoice, ms);
    return 0;
}
