// Opens an arbitrary byte string as an index file, walks it both ways, looks up keys it found
// and changes it a little. Only the fatal read/write error is an acceptable way out; it is
// routed to an exception here so that the run goes on.

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "storage/IndexEngine.h"

namespace {

struct Fatal {};

void throwFatal(int16_t, long) {
    throw Fatal{};
}

const std::string& scratchPath() {
    static const std::string path = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "kvfuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        setIndexErrorHandler(throwFatal);
        return pattern + "/FUZZ.IDX";
    }();
    return path;
}

constexpr int kSteps = 400;

void exercise(IndexDescriptor& d, int16_t dups) {
    std::vector<IndexEntry> seen;
    IndexEntry e{};
    int steps = 0;
    for (int r = indexFirst(e, d); r == 1 && steps < kSteps; r = indexNext(e, d), ++steps)
        if (seen.size() < 16) seen.push_back(e);
    steps = 0;
    for (int r = indexLast(e, d); r == 1 && steps < kSteps; r = indexPrev(e, d), ++steps) {
    }
    for (IndexEntry s : seen) {
        IndexEntry probe = s;
        indexFind(probe, d);
        probe = s;
        indexLocate(probe, d);
        indexNext(probe, d);
        probe = s;
        indexFindExact(probe, d);
        indexPrev(probe, d);
    }
    // Changes: delete half of what was seen, add keys around it; splits and merges run on
    // whatever tree the bytes describe.
    for (size_t i = 0; i < seen.size(); i += 2) {
        IndexEntry victim = seen[i];
        indexDelete(victim, d);
    }
    for (int i = 0; i < 40; ++i) {
        IndexEntry add{};
        const std::string key =
            std::string(static_cast<size_t>(i % 7) * 11, 'M') + std::to_string(i * 37 % 101);
        setIndexKey(add, key);
        add.recordOffset = i;
        indexAdd(add, d);
        if (dups) indexAdd(add, d);
    }
    for (int r = indexFirst(e, d), n = 0; r == 1 && n < kSteps; r = indexNext(e, d), ++n) {
        if (n % 3 == 0) indexDelete(e, d);
    }
    indexFlush(d);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = scratchPath();
    if (size < 1) return 0;
    // The first byte chooses whether equal keys are allowed; the rest is the file.
    const int16_t dups = data[0] & 1;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data + 1, 1, size - 1, f);
        std::fclose(f);
    } else {
        return 0;
    }
    IndexDescriptor d{};
    try {
        indexOpen(path, d, dups);
        exercise(d, dups);
        indexClose(d);
    } catch (const Fatal&) {
        indexAbandon(d);
    }
    return 0;
}
