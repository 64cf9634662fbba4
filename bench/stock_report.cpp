// Stock by Code (command 126) written to a report file over 200,000 stock codes.
//
//   stock_report [--codes N] [--dir DIR]

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/BenchCodes.h"
#include "inventory/CodeReports.h"
#include "inventory/InventoryResources.h"
#include "services/zAbstractPrinterDisplay.h"
#include "storage/FileServices.h"

// Fills a scratch COUNT.DAT with generated stock codes, has CodeReports build the index over it,
// then times one Stock by Code report printed to a file in the same directory. The options settle
// the record count and the base directory before anything is written. The index is built ahead of
// the clock, so the time covers opening the report file and printing the report. The scratch
// directory is removed before the result line is printed.
int main(int argc, char** argv) {
    int count = 200000;
    std::string base = std::filesystem::temp_directory_path().string();
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--codes") == 0) count = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--dir") == 0) base = argv[i + 1];
    }
    const std::filesystem::path dir = bench::scratchDataDirectory(base, "kvreport");
    if (dir.empty()) return 1;
    bench::writeCodeFile(dir / "COUNT.DAT", count, [](int n, TStockCode& record) {
        // The step 7919 modulo the prime 1000003 keeps up to 1000003 consecutive n distinct: 1
        // gives S0007919 and 127 gives S0005710. From n = 271182 on the product needs its 64 bits.
        char code[16];
        // Shuffled, so that the report's reads jump about the file as the index orders them.
        std::snprintf(code, sizeof code, "S%07d", int((int64_t(n) * 7919) % 1000003));
        setFieldText(record.code, code);
        setFieldText(record.description, "Stock item");
        setFieldText(record.manufacturer, "Maker");
        setFieldText(record.category, "GENERAL");
        setFieldText(record.location, "AISLE 4");
        record.onHand = float(n % 17);
        record.minimum = 2;
        record.maximum = 12;
        record.cost = float(n % 500) / 4;
    });
    CodeReports reports(nullptr);
    reports.verifyIndex();  // builds the index

    const std::string path = (dir / "STOCK.RPT").string();
    const bench::Clock::time_point start = bench::Clock::now();
    {
        // The block destroys the device before the clock is read, so its destructor counts in the
        // time.
        zAbstractPrinterDisplay output;
        output.outputToFile(nullptr, FileServices::openFile(path, FileServices::kCreate),
                            path.c_str());
        output.startDoc("Stock Report");
        reports.printStockReport(output, CM_REPORTS_INVENTORY_STOCK_BY_CODE);
        output.endDoc();
    }
    const long ms = bench::millisecondsSince(start);

    std::filesystem::remove_all(dir);
    std::printf("stock-report codes=%d ms=%ld\n", count, ms);
    return 0;
}
