// Summary and Detailed PO History to report files over 100,000 POs with 500,000 items and
// 20,000 stock codes, with criteria covering everything.
//
//   po_history [--pos N] [--dir DIR]

#include <fcntl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/BenchCodes.h"
#include "bench/BenchPOs.h"
#include "inventory/CodeFunc.h"
#include "inventory/POReports.h"
#include "services/ReportResources.h"
#include "services/zAbstractPrinterDisplay.h"
#include "storage/Collections.h"
#include "storage/TConfig.h"

namespace {

// One history report to a file of the directory: its milliseconds.
long timeReport(const std::filesystem::path& dir, int16_t command) {
    const std::string path = (dir / "HISTORY.RPT").string();
    const bench::Clock::time_point start = bench::Clock::now();
    {
        auto output = std::make_unique<zAbstractPrinterDisplay>();
        output->outputToFile(nullptr, ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644),
                             path.c_str());
        POReports reports(nullptr);
        CriteriaFunc::setBound(reports.criteria.dateBegin, "00000000");
        CriteriaFunc::setBound(reports.criteria.dateEnd, "99999999");
        reports.criteria.sortOrder = ID_SORT_STOCK_CODE;
        output->startDoc("PO History Report");
        SummaryCodeCollection summary(50, 50, kOrderByCode, 0);
        reports.printHistory(*output, summary, command);
        output->endDoc();
    }
    return bench::millisecondsSince(start);
}

}  // namespace

int main(int argc, char** argv) {
    const bench::POOptions options = bench::parsePOOptions(argc, argv);
    const int count = options.count;
    const std::filesystem::path dir = bench::scratchDataDirectory(options.base, "po_history");
    if (dir.empty()) return 1;
    setFieldText(configRecord->companyName, "Benchmark");
    configRecord->pricePrecision = 2;
    bench::writeCodeFile(dir / "COUNT.DAT", 20000, [](int n, TStockCode& record) {
        char code[16];
        std::snprintf(code, sizeof code, "C%05d", n - 1);
        setFieldText(record.code, code);
        setFieldText(record.description, "Stock item");
        setFieldText(record.manufacturer, "ACME");
    });
    CodeFunc(nullptr).verifyIndex();
    bench::writePOs(dir, count);
    POFunc(nullptr).verifyIndexes();

    const long summary = timeReport(dir, POReports::kSummary);
    const long detailed = timeReport(dir, POReports::kDetailed);
    std::filesystem::remove_all(dir);
    std::printf("po-history pos=%d items=%d summary_ms=%ld detailed_ms=%ld\n", count,
                count * bench::kLinesPerPO, summary, detailed);
    return 0;
}
