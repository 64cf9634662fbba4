#pragma once

// The service-order files the service-order benchmarks time their commands over.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "service/SORecords.h"
#include "storage/SOJobStructure.h"
#include "storage/TextField.h"

namespace bench {

template <class T>
void writeFile(const std::filesystem::path& path, const std::vector<T>& records) {
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(static_cast<const void*>(records.data()), sizeof(T), records.size(), f);
    std::fclose(f);
}

template <class T>
void putVersion(T& header) {
    const float version = 4.0f;
    std::memcpy(static_cast<void*>(&header), &version, sizeof version);
}

// count SOs of two jobs each, three parts of quantity 1 on the first job and two on the second
// (codes C0000 to C0899); fillHeader and fillItem add what a benchmark needs.
template <class FillHeader, class FillItem>
void writeSOs(const std::filesystem::path& dir, int count, FillHeader fillHeader,
              FillItem fillItem) {
    std::vector<TSOHeader> headers(std::size_t(count) + 1, TSOHeader{});
    std::vector<SOJobStructure> jobs(std::size_t(count) * 2 + 1);
    std::vector<TSOItem> items(std::size_t(count) * 5 + 1, TSOItem{});
    putVersion(headers[0]);
    putVersion(jobs[0]);
    putVersion(items[0]);
    for (int n = 1; n <= count; ++n) {
        TSOHeader& h = headers[std::size_t(n)];
        h.soNumber = n;
        fillHeader(h, n);
        for (int j = 0; j < 2; ++j) {
            SOJobStructure& job = jobs[std::size_t((n - 1) * 2 + j + 1)];
            job.soNumber = n;
            job.jobNumber = int16_t(j);
        }
        for (int p = 0; p < 5; ++p) {
            TSOItem& item = items[std::size_t((n - 1) * 5 + p + 1)];
            item.soNumber = n;
            item.jobNumber = int16_t(p < 3 ? 0 : 1);
            char code[16];
            std::snprintf(code, sizeof code, "C%04d", (n + p) % 900);
            setFieldText(item.stockCode, code);
            item.quantity = 1;
            fillItem(item, p);
        }
    }
    writeFile(dir / "SOINFO.DAT", headers);
    writeFile(dir / "SOJOB.DAT", jobs);
    writeFile(dir / "SOITEMS.DAT", items);
}

}  // namespace bench
