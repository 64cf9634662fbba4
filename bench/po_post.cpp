// A purchase order of 100 lines saved with its on-order postings, then received in full, over a
// stock file of 100,000 codes in shared mode; medians of several runs.
//
//   po_post [--codes N] [--runs R] [--dir DIR]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchCodes.h"
#include "inventory/POFunc.h"
#include "storage/FileServices.h"
#include "storage/TDataPaths.h"
#include "storage/TLineItem.h"
#include "storage/TStockCode.h"
#include "storage/TextField.h"

namespace {

using bench::Clock;
constexpr int kLines = 100;

// Milliseconds with their fraction: a save takes about one.
double elapsedMs(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string codeOf(int n) {
    char code[16];
    std::snprintf(code, sizeof code, "K%07d", int((int64_t(n) * 7919) % 1000003));
    return code;
}

void addLines(POFunc& po, int count, int step) {
    for (int n = 0; n < kLines; ++n) {
        auto* line = new TLineItem;
        setFieldText(line->code, codeOf(1 + n * step % count));
        line->ordered = 5;
        line->cost = 3.25f;
        po.lines().insert(line);
    }
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int count = 100000;
    int runs = 7;
    std::string base = std::filesystem::temp_directory_path().string();
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--codes") == 0) count = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--dir") == 0) base = argv[i + 1];
    }
    const std::filesystem::path dir = bench::scratchDataDirectory(base, "kvpo");
    if (dir.empty()) return 1;
    sharedMode = true;
    bench::writeCodeFile(dir / "COUNT.DAT", count, [](int n, TStockCode& record) {
        setFieldText(record.code, codeOf(n));
        setFieldText(record.description, "Stock item");
    });
    CodeFunc(nullptr).verifyIndex();  // builds COUNT.IDX

    std::vector<double> saves, receipts;
    for (int run = 0; run < runs; ++run) {
        POFunc po(nullptr);
        setFieldText(po.header().vendorCode, "ACME");
        addLines(po, count, 997);
        Clock::time_point start = Clock::now();
        if (po.savePO() != 1) {
            std::fprintf(stderr, "po_post: the save failed\n");
            return 1;
        }
        saves.push_back(elapsedMs(start));

        const int32_t number = po.header().poNumber;
        POFunc receiving(nullptr);
        start = Clock::now();
        const int32_t at = receiving.findPO(number);
        receiving.loadItems(number);
        for (uint16_t n = 0; n < receiving.lines().count(); ++n) {
            TLineItem& line = **receiving.lines().at(n);
            line.now = line.ordered - line.before;
        }
        receiving.postToStock(POFunc::kReceiving);
        receiving.itemFile().open(FileServices::kReadWrite);
        receiving.saveItems();
        receiving.itemFile().close();
        receiving.headerFile().open(FileServices::kReadWrite);
        receiving.headerFile().write(at);
        receiving.headerFile().close();
        receipts.push_back(elapsedMs(start));
        if (receiving.header().completed != 1) {
            std::fprintf(stderr, "po_post: the PO did not complete\n");
            return 1;
        }
    }
    std::filesystem::remove_all(dir);
    std::printf("po-post lines=%d save_ms=%.1f receive_ms=%.1f\n", kLines, median(saves),
                median(receipts));
    return 0;
}
