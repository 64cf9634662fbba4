// Stock by Code (command 126) written to a report file over 200,000 stock codes.
//
//   stock_report [--codes N] [--dir DIR]

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "inventory/CodeReports.h"
#include "inventory/InventoryResources.h"
#include "services/zAbstractPrinterDisplay.h"
#include "storage/FileServices.h"
#include "storage/TDataPaths.h"
#include "storage/TStockCode.h"
#include "storage/TextField.h"

namespace {

using Clock = std::chrono::steady_clock;

void writeCodes(const std::string& path, int count) {
    FILE* f = std::fopen(path.c_str(), "wb");
    TStockCode record{};
    const float version = 4.0f;
    std::memcpy(record.reserved, &version, sizeof version);
    std::fwrite(&record, sizeof record, 1, f);
    record = TStockCode{};
    for (int n = 1; n <= count; ++n) {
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
        std::fwrite(&record, sizeof record, 1, f);
    }
    std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
    int count = 200000;
    std::string base = std::filesystem::temp_directory_path().string();
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--codes") == 0) count = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--dir") == 0) base = argv[i + 1];
    }
    std::string pattern = base + "/kvreport-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "stock_report: cannot make a directory in %s\n", base.c_str());
        return 1;
    }
    const std::filesystem::path dir = pattern;
    setFieldText(pathRecord->dataDirectory, dir.string());
    writeCodes((dir / "COUNT.DAT").string(), count);
    CodeReports reports(nullptr);
    reports.verifyIndex();  // builds the index

    const std::string path = (dir / "STOCK.RPT").string();
    const Clock::time_point start = Clock::now();
    {
        zAbstractPrinterDisplay output;
        output.outputToFile(nullptr, FileServices::openFile(path, FileServices::kCreate),
                            path.c_str());
        output.startDoc("Stock Report");
        reports.printStockReport(output, CM_REPORTS_INVENTORY_STOCK_BY_CODE);
        output.endDoc();
    }
    const long ms =
        long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());

    std::filesystem::remove_all(dir);
    std::printf("stock-report codes=%d ms=%ld\n", count, ms);
    return 0;
}
