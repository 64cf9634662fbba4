// Verify Invoice Indexes with every key present, over N invoices of 5 items (default 1,000,000)
// all dated the same day, then over as many spread 200 a day: one date key for all of them must
// cost about what one for each day does. The last line:
//
//   invoice-verify invoices=N same_day_ms=N spread_ms=N
//
//   invoice_verify [--invoices N] [--dir DIR]

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/BenchInvoices.h"
#include "sales/InvoiceFunc.h"
#include "storage/TDataPaths.h"
#include "storage/TextField.h"

namespace {

using benchinvoices::fail;

constexpr int kLines = 5;

// Builds the invoices in a new directory under base and times their verification.
double verifyMilliseconds(const std::string& base, int32_t invoices, int32_t perDay) {
    std::string pattern = base + "/invoice-verify-XXXXXX";
    if (!::mkdtemp(pattern.data())) fail("cannot make a directory");
    const std::string dir = pattern;
    if (dir.size() >= sizeof pathRecord->dataDirectory) fail("directory name too long");
    setFieldText(pathRecord->dataDirectory, dir);
    benchinvoices::buildInvoices(
        dir, invoices, kLines, [](int l) { return "CODE" + std::to_string(l); }, perDay);
    const auto start = std::chrono::steady_clock::now();
    if (InvoiceFunc(nullptr).verifyIndexes() != 1) fail("the verification failed");
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::filesystem::remove_all(dir);
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    int32_t invoices = 1000000;
    std::string base = std::filesystem::temp_directory_path().string();
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--invoices")
            invoices = std::atoi(argv[i + 1]);
        else if (option == "--dir")
            base = argv[i + 1];
        else
            fail("unknown option");
    }
    if (invoices < 1) fail("counts must be positive");
    const double sameDay = verifyMilliseconds(base, invoices, 0);
    const double spread = verifyMilliseconds(base, invoices, 200);
    std::printf("invoice-verify invoices=%d same_day_ms=%.0f spread_ms=%.0f\n", invoices, sameDay,
                spread);
    return 0;
}
