// The stock code pick list over 300,000 codes: the lines of a prefix that 2,000 codes share,
// and of "??" with a manufacturer criterion, which reads every record.
//
//   code_select [--records N] [--dir DIR]

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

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

// Codes "Pnnn-mmmm": each three-digit group nnn is shared by 2,000 codes once there are
// 300,000 of them. Every tenth code comes from the manufacturer BOLTON.
void writeCodes(const std::string& path, int count) {
    FILE* f = std::fopen(path.c_str(), "wb");
    TStockCode record{};
    const float version = 4.0f;
    std::memcpy(record.reserved, &version, sizeof version);
    std::fwrite(&record, sizeof record, 1, f);
    record = TStockCode{};
    for (int n = 0; n < count; ++n) {
        char code[16];
        std::snprintf(code, sizeof code, "P%03d-%04d", n % 150, n / 150);
        setFieldText(record.code, code);
        setFieldText(record.description, "Stock item");
        setFieldText(record.manufacturer, n % 10 == 0 ? "BOLTON" : "ACME");
        record.salePrice = float(n % 500);
        std::fwrite(&record, sizeof record, 1, f);
    }
    std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
    int count = 300000;
    std::string base = std::filesystem::temp_directory_path().string();
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--records") == 0) count = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--dir") == 0) base = argv[i + 1];
    }
    std::string pattern = base + "/kvselect-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "code_select: cannot make a directory in %s\n", base.c_str());
        return 1;
    }
    const std::filesystem::path dir = pattern;
    setFieldText(pathRecord->dataDirectory, dir.string());
    writeCodes((dir / "COUNT.DAT").string(), count);

    CodeFunc codes(nullptr);
    codes.verifyIndex();  // builds the index

    std::vector<std::string> lines;
    Clock::time_point start = Clock::now();
    codes.listCodes("P042?", lines);
    const long prefix = millisecondsSince(start);
    const std::size_t prefixLines = lines.size();

    lines.clear();
    codes.selectionCriteria[0] = "bol";
    start = Clock::now();
    codes.listCodes("??", lines);
    const long criteria = millisecondsSince(start);

    std::filesystem::remove_all(dir);
    std::printf("prefix lines=%zu criteria lines=%zu\n", prefixLines, lines.size());
    std::printf("code-select codes=%d prefix_ms=%ld criteria_ms=%ld\n", count, prefix, criteria);
    return 0;
}
