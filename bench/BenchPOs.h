#pragma once

// Purchase orders written straight into POINFO.DAT and POITEMS.DAT for the benchmarks.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "storage/TPurchaseOrder.h"
#include "storage/TextField.h"

namespace bench {

// count POs of five lines each, every fifth outstanding, over 20,000 stock codes "C00000".
constexpr int kLinesPerPO = 5;

template <class T>
inline void writeFile(const std::filesystem::path& path, const std::vector<T>& records) {
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(static_cast<const void*>(records.data()), sizeof(T), records.size(), f);
    std::fclose(f);
}

template <class T>
inline void putVersion(T& header) {
    const float version = 4.0f;
    std::memcpy(header.reserved, &version, sizeof version);
}

inline void writePOs(const std::filesystem::path& dir, int count) {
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

// The options of the PO benchmarks: --pos N (the POs, 100,000) and --dir DIR (where the
// scratch directory goes).
struct POOptions {
    int count = 100000;
    std::string base = std::filesystem::temp_directory_path().string();
};
inline POOptions parsePOOptions(int argc, char** argv) {
    POOptions o;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--pos") == 0) o.count = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--dir") == 0) o.base = argv[i + 1];
    }
    return o;
}

}  // namespace bench
