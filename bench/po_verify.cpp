// Index verification of the purchase-order files: 100,000 POs (a fifth outstanding) with five
// lines each, timed on sound indexes as start-up's recalculation meets them.
//
//   po_verify [--pos N] [--dir DIR]

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchCodes.h"
#include "bench/BenchPOs.h"
#include "inventory/POFunc.h"
#include "storage/TDataPaths.h"
#include "storage/TPurchaseOrder.h"
#include "storage/TextField.h"

int main(int argc, char** argv) {
    const bench::POOptions options = bench::parsePOOptions(argc, argv);
    const int count = options.count;
    const std::filesystem::path dir = bench::scratchDataDirectory(options.base, "po_verify");
    if (dir.empty()) return 1;
    bench::writePOs(dir, count);

    POFunc pos(nullptr);
    pos.verifyIndexes();  // builds the indexes

    const bench::Clock::time_point start = bench::Clock::now();
    pos.verifyIndexes();
    const long ms = bench::millisecondsSince(start);

    std::filesystem::remove_all(dir);
    std::printf("po-verify pos=%d items=%d ms=%ld\n", count, count * bench::kLinesPerPO, ms);
    return 0;
}
