// Index verification of the purchase-order files: 100,000 POs (a fifth outstanding) with five
// lines each, timed on sound indexes as start-up's recalculation meets them.
//
//   po_verify [--pos N] [--dir DIR]

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchPOs.h"
#include "inventory/POFunc.h"
#include "storage/TDataPaths.h"
#include "storage/TPurchaseOrder.h"
#include "storage/TextField.h"

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

int main(int argc, char** argv) {
    int count = 100000;
    std::string base = std::filesystem::temp_directory_path().string();
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--pos") == 0) count = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--dir") == 0) base = argv[i + 1];
    }
    std::string pattern = base + "/kvpo-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "po_verify: cannot make a directory in %s\n", base.c_str());
        return 1;
    }
    const std::filesystem::path dir = pattern;
    setFieldText(pathRecord->dataDirectory, dir.string());
    bench::writePOs(dir, count);

    POFunc pos(nullptr);
    pos.verifyIndexes();  // builds the indexes

    const Clock::time_point start = Clock::now();
    pos.verifyIndexes();
    const long ms =
        long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());

    std::filesystem::remove_all(dir);
    std::printf("po-verify pos=%d items=%d ms=%ld\n", count, count * bench::kLinesPerPO, ms);
    return 0;
}
