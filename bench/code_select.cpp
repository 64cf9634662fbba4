// The stock code pick list over 300,000 codes: the lines of a prefix that 2,000 codes share,
// and of "??" with a manufacturer criterion, which reads every record.
//
//   code_select [--records N] [--dir DIR]

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchCodes.h"
#include "inventory/CodeFunc.h"

int main(int argc, char** argv) {
    int count = 300000;
    std::string base = std::filesystem::temp_directory_path().string();
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--records") == 0) count = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--dir") == 0) base = argv[i + 1];
    }
    const std::filesystem::path dir = bench::scratchDataDirectory(base, "code_select");
    if (dir.empty()) return 1;
    // Codes "Pnnn-mmmm": each group nnn is shared by 2,000 of 300,000 codes; every tenth code
    // comes from the manufacturer BOLTON.
    bench::writeCodeFile(dir / "COUNT.DAT", count, [](int n, TStockCode& record) {
        char code[16];
        std::snprintf(code, sizeof code, "P%03d-%04d", (n - 1) % 150, (n - 1) / 150);
        setFieldText(record.code, code);
        setFieldText(record.description, "Stock item");
        setFieldText(record.manufacturer, n % 10 == 1 ? "BOLTON" : "ACME");
        record.salePrice = float(n % 500);
    });

    CodeFunc codes(nullptr);
    codes.verifyIndex();  // builds the index

    std::vector<std::string> lines;
    bench::Clock::time_point start = bench::Clock::now();
    codes.listCodes("P042?", lines);
    const long prefix = bench::millisecondsSince(start);
    const std::size_t prefixLines = lines.size();

    lines.clear();
    codes.selectionCriteria[0] = "bol";
    start = bench::Clock::now();
    codes.listCodes("??", lines);
    const long criteria = bench::millisecondsSince(start);

    std::filesystem::remove_all(dir);
    std::printf("prefix lines=%zu criteria lines=%zu\n", prefixLines, lines.size());
    std::printf("code-select codes=%d prefix_ms=%ld criteria_ms=%ld\n", count, prefix, criteria);
    return 0;
}
