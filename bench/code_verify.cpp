// Index verification of the stock code file: 1,000,000 stock records, first on the sound
// index, then with COUNT.IDX removed.
//
//   code_verify [--records N] [--dir DIR]

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/BenchCodes.h"
#include "inventory/CodeFunc.h"

int main(int argc, char** argv) {
    int count = 1000000;
    std::string base = std::filesystem::temp_directory_path().string();
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--records") == 0) count = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--dir") == 0) base = argv[i + 1];
    }
    const std::filesystem::path dir = bench::scratchDataDirectory(base, "kvcode");
    if (dir.empty()) return 1;
    bench::writeCodeFile(dir / "COUNT.DAT", count, [](int n, TStockCode& record) {
        char code[16];
        // Codes in a shuffled order, so that the index is not built from sorted input.
        std::snprintf(code, sizeof code, "K%07d", int((int64_t(n) * 7919) % 1000003));
        setFieldText(record.code, code);
        setFieldText(record.description, "Stock item");
        record.onHand = float(n % 17);
    });

    CodeFunc codes(nullptr);
    codes.verifyIndex();  // builds the index

    bench::Clock::time_point start = bench::Clock::now();
    codes.verifyIndex();
    const long check = bench::millisecondsSince(start);

    std::filesystem::remove(dir / "COUNT.IDX");
    start = bench::Clock::now();
    codes.verifyIndex();
    const long rebuild = bench::millisecondsSince(start);

    std::filesystem::remove_all(dir);
    std::printf("code-verify records=%d check_ms=%ld rebuild_ms=%ld\n", count, check, rebuild);
    return 0;
}
