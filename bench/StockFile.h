#pragma once

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "storage/TStockCode.h"

// Writes COUNT.DAT with its header record and count stock records, each filled by fill (record
// number from 1, the record zeroed before).
inline void writeStockFile(const std::string& path, int count,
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
