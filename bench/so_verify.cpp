// Index verification of the service-order files: 100,000 SOs with 200,000 jobs and 500,000
// parts, timed after a tenth of the keys of each index were removed.
//
//   so_verify [--sos N] [--dir DIR]

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/SOBenchFiles.h"
#include "service/SOFunc.h"
#include "storage/KeyIndex.h"
#include "storage/SOJobStructure.h"
#include "storage/TDataPaths.h"
#include "storage/TextField.h"

namespace {

using Clock = std::chrono::steady_clock;

// Collects the entries on a first pass and removes them on a second, because removing during the
// walk would change the index under next. Of 25 keys, the 10th and 20th go. The offset is kept
// with the key because in an index with equal keys the key alone does not say which entry is
// meant.
void dropEveryTenthKey(const char* file, int16_t duplicates) {
    KeyIndex index(file, duplicates);
    std::vector<KeyEntry> dropped;
    KeyEntry entry;
    int n = 0;
    for (int16_t r = index.first(entry); r == KeyIndex::kFound; r = index.next(entry))
        if (++n % 10 == 0) dropped.push_back(entry);
    for (const KeyEntry& e : dropped) index.remove(e.key, e.offset);
}

}  // namespace

int main(int argc, char** argv) {
    int count = 100000;
    std::string base = std::filesystem::temp_directory_path().string();
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--sos") == 0) count = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--dir") == 0) base = argv[i + 1];
    }
    std::string pattern = base + "/kvso-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "so_verify: cannot make a directory in %s\n", base.c_str());
        return 1;
    }
    const std::filesystem::path dir = pattern;
    setFieldText(pathRecord->dataDirectory, dir.string());
    // One SO in four open.
    bench::writeSOs(
        dir, count,
        [](TSOHeader& h, int n) {
            // The remainder spreads the orders over customer numbers 0 to 699.
            h.customerNumber = n % 700;
            h.status = n % 4 == 0 ? 0 : 1;
        },
        [](TSOItem&, int) {});

    SOFunc(nullptr).verifyIndexes();  // builds the indexes
    // The indexes must be complete before this, so that the damage is exactly one key in ten. The
    // order indexes hold each key once, while jobs and parts use equal keys, as one order has
    // several of each.
    dropEveryTenthKey("SOINFO.IDX", KeyIndex::kUniqueKeys);
    dropEveryTenthKey("SO_OUT.IDX", KeyIndex::kUniqueKeys);
    dropEveryTenthKey("SOJOB.IDX", KeyIndex::kEqualKeys);
    dropEveryTenthKey("SOITEM.IDX", KeyIndex::kEqualKeys);

    const Clock::time_point start = Clock::now();
    // A new object is made for the timed run. It is a temporary, destroyed at the end of this
    // statement, so its closing work falls inside the measured time.
    SOFunc(nullptr).verifyIndexes();
    const long ms =
        long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());

    std::filesystem::remove_all(dir);
    std::printf("so-verify sos=%d ms=%ld\n", count, ms);
    return 0;
}
