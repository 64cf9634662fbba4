// Verify Order Indexes, as every start-up batch runs it: 200,000 orders and 1,000,000 items with
// every key present (the indexes built by a first verification, which is not timed).
//
//   order_verify [--orders N] [--items M] [--dir DIR]

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchRecords.h"
#include "sales/OrderFunc.h"
#include "storage/TDataPaths.h"
#include "storage/TOrder.h"
#include "storage/TextField.h"

namespace {

using Clock = std::chrono::steady_clock;

// Every third order completed; the items spread evenly over the orders.
void writeOrders(const std::filesystem::path& dir, int orders, int items) {
    std::vector<TOrderHeader> headers(std::size_t(orders) + 1);
    bench::putVersion(headers[0]);
    for (int n = 1; n <= orders; ++n) {
        TOrderHeader& h = headers[std::size_t(n)];
        h.number = n;
        setFieldText(h.date, "19950301");
        h.customerNumber = n % 5000 + 1;
        h.completed = n % 3 == 0 ? 1 : 0;
    }
    bench::writeFile(dir / "ORDER.DAT", headers);

    std::vector<TOrderItem> lines(std::size_t(items) + 1);
    bench::putVersion(lines[0]);
    for (int n = 1; n <= items; ++n) {
        TOrderItem& i = lines[std::size_t(n)];
        i.number = int32_t((long long)(n - 1) * orders / items) + 1;
        char code[16];
        std::snprintf(code, sizeof code, "CODE%05d", n % 20000);
        setFieldText(i.stockCode, code);
        i.ordered = 2;
    }
    bench::writeFile(dir / "OE_ITEMS.DAT", lines);
}

}  // namespace

int main(int argc, char** argv) {
    int orders = 200000;
    int items = 1000000;
    std::string base = std::filesystem::temp_directory_path().string();
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--orders") == 0) orders = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--items") == 0) items = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--dir") == 0) base = argv[i + 1];
    }
    std::string pattern = base + "/kvorder-XXXXXX";
    if (orders <= 0 || items <= 0 || !mkdtemp(pattern.data())) {
        std::fprintf(stderr, "order_verify: cannot make a directory in %s\n", base.c_str());
        return 1;
    }
    const std::filesystem::path dir = pattern;
    setFieldText(pathRecord->dataDirectory, dir.string());
    writeOrders(dir, orders, items);

    if (OrderFunc(nullptr).verifyIndexes() != 1) {  // builds the indexes
        std::filesystem::remove_all(dir);
        std::fprintf(stderr, "order_verify: the order files could not be opened\n");
        return 1;
    }

    const Clock::time_point start = Clock::now();
    const int16_t verified = OrderFunc(nullptr).verifyIndexes();
    const long ms =
        long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());

    std::filesystem::remove_all(dir);
    if (verified != 1) return 1;
    std::printf("order-verify orders=%d items=%d ms=%ld\n", orders, items, ms);
    return 0;
}
