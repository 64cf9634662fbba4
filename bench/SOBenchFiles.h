#pragma once

// The service-order files the service-order benchmarks time their commands over.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "bench/BenchRecords.h"
#include "service/SORecords.h"
#include "storage/SOJobStructure.h"
#include "storage/TextField.h"

namespace bench {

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
