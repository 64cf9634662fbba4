#pragma once

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "storage/TDataPaths.h"
#include "storage/TStockCode.h"
#include "storage/TextField.h"

// What the benchmarks over a data directory share: their arguments, a fresh directory, the
// stock code file they fill and the clock.
namespace bench {

using Clock = std::chrono::steady_clock;

inline long millisecondsSince(Clock::time_point start) {
    return long(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

struct Run {
    int count;
    std::filesystem::path dir;
};

// Reads `countOption N` and `--dir DIR` and makes a new data directory under DIR (the system's
// temporary directory by default) that the path record names. Empty after a failure, reported.
inline std::optional<Run> start(int argc, char** argv, const char* name, const char* countOption,
                                int count) {
    std::string base = std::filesystem::temp_directory_path().string();
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], countOption) == 0) count = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--dir") == 0) base = argv[i + 1];
    }
    std::string pattern = base + "/kv" + name + "-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "%s: cannot make a directory in %s\n", name, base.c_str());
        return std::nullopt;
    }
    setFieldText(pathRecord->dataDirectory, pattern);
    return Run{count, pattern};
}

// COUNT.DAT with its header record and count stock codes, record n filled by fill.
inline void writeCodeFile(const std::filesystem::path& path, int count,
                          const std::function<void(TStockCode&, int)>& fill) {
    FILE* f = std::fopen(path.c_str(), "wb");
    TStockCode record{};
    const float version = 4.0f;
    std::memcpy(record.reserved, &version, sizeof version);
    std::fwrite(&record, sizeof record, 1, f);
    for (int n = 1; n <= count; ++n) {
        record = TStockCode{};
        fill(record, n);
        std::fwrite(&record, sizeof record, 1, f);
    }
    std::fclose(f);
}

}  // namespace bench
