// Invoice housekeeping at size: files holding N invoices (default 200,000) of L items each
// (default 5, so 1,000,000 items), D a day (default 200; 0 puts all on one day), with every key
// present; Verify Indexes, then the recalculation (which posts every invoice to the empty
// ledger). The last line:
//
//   invoice-maint verify_ms=N recalc_ms=N
//
//   invoice_maint [--invoices N] [--lines L] [--per-day D] [--dir DIR]

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/BenchInvoices.h"
#include "sales/InvoiceFunc.h"
#include "storage/FileServices.h"
#include "storage/TDataPaths.h"
#include "storage/TextField.h"

namespace {

using Clock = std::chrono::steady_clock;
using benchinvoices::fail;

std::string codeName(int n) {
    return "CODE" + std::to_string(n);
}

void buildStock(int lines) {
    CodeFunc codes(nullptr);
    const int h = codes.openDataFile(FileServices::kReadWrite);
    codes.openIndex();
    for (int n = 0; n < lines; ++n) {
        codes.clearRecord();
        setFieldText(codes.record().code, codeName(n));
        codes.addKey(codeName(n), codes.writeRecord(h, 0));
    }
    codes.closeIndex();
    codes.closeDataFile();
}

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    int32_t invoices = 200000;
    int lines = 5;
    int32_t perDay = 200;
    std::string dir;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--invoices")
            invoices = std::atoi(argv[i + 1]);
        else if (option == "--lines")
            lines = std::atoi(argv[i + 1]);
        else if (option == "--per-day")
            perDay = std::atoi(argv[i + 1]);
        else if (option == "--dir")
            dir = argv[i + 1];
        else
            fail("unknown option");
    }
    if (invoices < 1 || lines < 1 || perDay < 0) fail("counts must be positive");
    const bool ownDir = dir.empty();
    if (ownDir) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "invoice-maint-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) fail("cannot make a directory");
        dir = pattern;
    }
    if (dir.size() >= sizeof pathRecord->dataDirectory) fail("directory name too long");
    std::memset(pathRecord, 0, sizeof *pathRecord);
    std::strncpy(pathRecord->dataDirectory, dir.c_str(), sizeof pathRecord->dataDirectory - 1);

    benchinvoices::buildInvoices(dir, invoices, lines, codeName, perDay);
    buildStock(lines);
    std::printf("built %d invoices of %d items in %s\n", invoices, lines, dir.c_str());

    auto start = Clock::now();
    if (InvoiceFunc(nullptr).verifyIndexes() != 1) fail("the verification failed");
    const double verifyMs = millisecondsSince(start);

    start = Clock::now();
    if (InvoiceFunc(nullptr).recalculate() != 1) fail("the recalculation failed");
    const double recalcMs = millisecondsSince(start);

    if (ownDir) std::filesystem::remove_all(dir);
    std::printf("invoice-maint verify_ms=%.0f recalc_ms=%.0f\n", verifyMs, recalcMs);
    return 0;
}
