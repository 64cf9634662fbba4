// Index verification of the stock code file: 1,000,000 stock records, first on the sound
// index, then with COUNT.IDX removed.
//
//   code_verify [--records N] [--dir DIR]

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/StockFile.h"
#include "inventory/CodeFunc.h"
#include "storage/TDataPaths.h"
#include "storage/TStockCode.h"
#include "storage/TextField.h"

namespace {

using Clock = std::chrono::steady_clock;

long millisecondsSince(Clock::time_point start) {
    return long(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

void writeCodes(const std::string& path, int count) {
    writeStockFile(path, count, [](int n, TStockCode& record) {
        char code[16];
        // Codes in a shuffled order, so that the index is not built from sorted input.
        std::snprintf(code, sizeof code, "K%07d", int((int64_t(n) * 7919) % 1000003));
        setFieldText(record.code, code);
        setFieldText(record.description, "Stock item");
        record.onHand = float(n % 17);
    });
}

}  // namespace

int main(int argc, char** argv) {
    int count = 1000000;
    std::string base = std::filesystem::temp_directory_path().string();
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--records") == 0) count = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--dir") == 0) base = argv[i + 1];
    }
    std::string pattern = base + "/kvcode-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "code_verify: cannot make a directory in %s\n", base.c_str());
        return 1;
    }
    const std::filesystem::path dir = pattern;
    setFieldText(pathRecord->dataDirectory, dir.string());
    writeCodes((dir / "COUNT.DAT").string(), count);

    CodeFunc codes(nullptr);
    codes.verifyIndex();  // builds the index

    Clock::time_point start = Clock::now();
    codes.verifyIndex();
    const long check = millisecondsSince(start);

    std::filesystem::remove(dir / "COUNT.IDX");
    start = Clock::now();
    codes.verifyIndex();
    const long rebuild = millisecondsSince(start);

    std::filesystem::remove_all(dir);
    std::printf("code-verify records=%d check_ms=%ld rebuild_ms=%ld\n", count, check, rebuild);
    return 0;
}
