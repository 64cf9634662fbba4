// Service-order reports over 100,000 SOs, of which 5,000 were completed in March 1995 and 2,000
// are open: the MTD sales report (211) and the parts allocated (199), each to a file.
//
//   so_reports [--sos N] [--dir DIR]

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/SOBenchFiles.h"
#include "service/SOReports.h"
#include "service/ServiceResources.h"
#include "services/zAbstractPrinterDisplay.h"
#include "storage/SOJobStructure.h"
#include "storage/TDataPaths.h"
#include "storage/TextField.h"
#include "tests/support/ReportFiles.h"

namespace {

using Clock = std::chrono::steady_clock;

// Runs one report to its own file and returns the milliseconds it took. The caller's body fills in
// the criteria and prints, between the startDoc and endDoc made here. Device and report object are
// destroyed at the end of the inner block, before the clock is read, so their closing work is part
// of the time.
template <class Body>
long timedReport(const std::filesystem::path& file, Body body) {
    const Clock::time_point start = Clock::now();
    {
        auto device = std::make_unique<zAbstractPrinterDisplay>();
        device->outputToFile(nullptr, createReportFile(file.string()), file.c_str());
        SOReports reports(nullptr);
        device->startDoc("SO Report");
        body(reports, *device);
        device->endDoc();
    }
    return long(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

}  // namespace

int main(int argc, char** argv) {
    int count = 100000;
    std::string base = std::filesystem::temp_directory_path().string();
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--sos") == 0) count = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--dir") == 0) base = argv[i + 1];
    }
    std::string pattern = base + "/kvsorep-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "so_reports: cannot make a directory in %s\n", base.c_str());
        return 1;
    }
    const std::filesystem::path dir = pattern;
    setFieldText(pathRecord->dataDirectory, dir.string());
    // One SO in 20 completed in the month, one in 50 open, the rest completed a year before.
    bench::writeSOs(
        dir, count,
        [](TSOHeader& h, int n) {
            h.localTaxRate = 8;
            h.gstRate = 5;
            // Open orders are multiples of 50 and the month's are those with n % 20 == 1, such as
            // 1, 21 and 41. The first are even and the second odd, so no order falls in both
            // groups and the month keeps its full 5,000. Open orders get no completion date here.
            h.status = n % 50 == 0 ? 0 : 1;
            if (h.status == 1)
                setFieldText(h.completionDate, n % 20 == 1 ? "19950315" : "19940315");
        },
        [](TSOItem& item, int p) {
            item.unitPrice = 12.5f;
            item.unitCost = 7;
            // Parts cycle through the flag values 0 to 3, so a report meets taxed and untaxed
            // combinations.
            item.taxFlags = int16_t(p % 4);
        });
    // Done before the first timedReport call so that building indexes does not count in its time.
    SOFunc(nullptr).verifyIndexes();  // builds the indexes

    const long mtd = timedReport(dir / "MTD.RPT", [](SOReports& r, zAbstractPrinterDisplay& o) {
        // The range takes in the 15 March orders and leaves out those of March 1994, so the report
        // has to pick one order in twenty.
        setFieldText(r.criteria.dateBegin, "19950301");
        setFieldText(r.criteria.dateEnd, "19950331");
        r.salesEngine(&o, CM_REPORTS_SERVICE_MTD_SALES);
    });
    const long parts = timedReport(
        dir / "PARTS.RPT", [](SOReports& r, zAbstractPrinterDisplay& o) { r.printParts(o); });

    std::filesystem::remove_all(dir);
    std::printf("so-reports mtd_ms=%ld parts_ms=%ld\n", mtd, parts);
    return 0;
}
