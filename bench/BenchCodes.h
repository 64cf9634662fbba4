#pragma once

// What the stock code benchmarks share: the clock, a scratch data directory and the writing
// of a COUNT.DAT of generated records.

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "storage/TDataPaths.h"
#include "storage/TStockCode.h"
#include "storage/TextField.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline long millisecondsSince(Clock::time_point start) {
    return long(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// A new directory under base, made the data directory; empty (with a message) on failure.
inline std::filesystem::path scratchDataDirectory(const std::string& base, const char* program) {
    std::string pattern = base + "/" + program + "-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "%s: cannot make a directory in %s\n", program, base.c_str());
        return {};
    }
    setFieldText(pathRecord->dataDirectory, pattern);
    return pattern;
}

// COUNT.DAT with its header and count records, each filled by fill(n, record) from zero for
// n = 1 .. count.
inline void writeCodeFile(const std::filesystem::path& path, int count,
                          const std::function<void(int n, TStockCode& record)>& fill) {
    FILE* f = std::fopen(path.c_str(), "wb");
    TStockCode record{};
    const float version = 4.0f;
    std::memcpy(record.reserved, &version, sizeof version);
    std::fwrite(&record, sizeof record, 1, f);
    for (int n = 1; n <= count; ++n) {
        record = TStockCode{};
        fill(n, record);
        std::fwrite(&record, sizeof record, 1, f);
    }
    std::fclose(f);
}

}  // namespace bench
