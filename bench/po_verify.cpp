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

#include "inventory/POFunc.h"
#include "storage/TDataPaths.h"
#include "storage/TPurchaseOrder.h"
#include "storage/TextField.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kLinesPerPO = 5;

template <class T>
void writeFile(const std::filesystem::path& path, const std::vector<T>& records) {
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(static_cast<const void*>(records.data()), sizeof(T), records.size(), f);
    std::fclose(f);
}

template <class T>
void putVersion(T& header) {
    const float version = 4.0f;
    std::memcpy(header.reserved, &version, sizeof version);
}

void writePOs(const std::filesystem::path& dir, int count) {
    std::vector<TPOHeader> headers(std::size_t(count) + 1);
    std::vector<TPOItem> items(std::size_t(count) * kLinesPerPO + 1);
    putVersion(headers[0]);
    putVersion(items[0]);
    for (int n = 1; n <= count; ++n) {
        TPOHeader& h = headers[std::size_t(n)];
        h.poNumber = n;
        char text[32];
        std::snprintf(text, sizeof text, "V%03d", n % 300);
        setFieldText(h.vendorCode, text);
        setFieldText(h.dateCreated, "20261217");
        h.completed = n % 5 == 0 ? 0 : 1;
        for (int l = 0; l < kLinesPerPO; ++l) {
            TPOItem& i = items[std::size_t((n - 1) * kLinesPerPO + l + 1)];
            i.poNumber = n;
            std::snprintf(text, sizeof text, "C%05d", (n * 7 + l * 13) % 20000);
            setFieldText(i.stockCode, text);
            i.quantityOrdered = 10;
            i.quantityReceived = h.completed ? 10 : 4;
            i.cost = 2.5f;
        }
    }
    writeFile(dir / "POINFO.DAT", headers);
    writeFile(dir / "POITEMS.DAT", items);
}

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
    writePOs(dir, count);

    POFunc pos(nullptr);
    pos.verifyIndexes();  // builds the indexes

    const Clock::time_point start = Clock::now();
    pos.verifyIndexes();
    const long ms =
        long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());

    std::filesystem::remove_all(dir);
    std::printf("po-verify pos=%d items=%d ms=%ld\n", count, count * kLinesPerPO, ms);
    return 0;
}
