#pragma once

// Writes a built receivable ledger straight to the files, as the program would have left it.

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "sales/ARLedger.h"
#include "storage/IndexEngine.h"
#include "storage/TARTransaction.h"

namespace bench {

// ACCOUNT.DAT of records (record 0 the all-zero header) and its three indexes. false when a
// file could not be written.
inline bool writeAccountFiles(const std::string& dir, const std::vector<TARTransaction>& records) {
    using namespace arledger;
    std::vector<std::pair<std::string, int32_t>> keys[3];
    for (auto& k : keys) k.reserve(records.size());
    for (std::size_t r = 1; r < records.size(); ++r) {
        const TARTransaction& t = records[r];
        const int32_t offset = int32_t(r) * kRecordSize;
        keys[0].emplace_back(accountKey(t, offset), offset);
        keys[1].emplace_back(dateKey(t), offset);
        keys[2].emplace_back(transactionKey(t), offset);
    }
    FILE* file = std::fopen((dir + "/ACCOUNT.DAT").c_str(), "wb");
    if (!file) return false;
    const bool written =
        std::fwrite(records.data(), sizeof(TARTransaction), records.size(), file) == records.size();
    std::fclose(file);
    if (!written) return false;
    const char* names[] = {"CUSTACCT.IDX", "ACCTDATE.IDX", "TRNSACT.IDX"};
    for (int n = 0; n < 3; ++n) {
        std::sort(keys[n].begin(), keys[n].end());
        IndexDescriptor index{};
        indexCreate(dir + "/" + names[n], index, 1);
        IndexEntry entry{};
        for (const auto& [key, offset] : keys[n]) {
            setIndexKey(entry, key);
            entry.recordOffset = offset;
            indexAdd(entry, index);
        }
        indexClose(index);
    }
    return true;
}

}  // namespace bench
