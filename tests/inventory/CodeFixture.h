#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "inventory/CodeFunc.h"
#include "tests/inventory/SerialFixture.h"

namespace invtest {

// Appends the records to the data directory's stock code file, keying the live ones; the
// offsets.
inline std::vector<int32_t> writeStockCodes(const std::vector<TStockCode>& records) {
    std::vector<int32_t> offsets;
    CodeFunc f(nullptr);
    const int h = f.openDataFile(FileServices::kReadWrite);
    f.openIndex();
    for (const TStockCode& r : records) {
        f.record() = r;
        const int32_t at = f.writeRecord(h, 0);
        offsets.push_back(at);
        if (!r.deleted) f.addKey(fieldText(r.code), at);
    }
    f.closeIndex();
    f.closeDataFile();
    return offsets;
}

// A stock code file in a data directory of its own (beside the serial unit file).
class CodeFixture : public SerialFixture {
  protected:
    // Appends the records, keying the live ones; the offsets.
    std::vector<int32_t> seedCodes(const std::vector<TStockCode>& records) {
        return writeStockCodes(records);
    }

    std::vector<TStockCode> codes() const { return readRecords<TStockCode>(dir.file("COUNT.DAT")); }
    TStockCode codeAt(int32_t offset) const { return codes().at(std::size_t(offset / 577)); }
    std::vector<unsigned char> countBytes() const { return fileBytes(dir.file("COUNT.DAT")); }

    // Runs one posting on the files opened as a document save opens them.
    template <class Posting>
    int16_t post(Posting posting) {
        CodeFunc f(nullptr);
        const int h = f.openDataFile(FileServices::kReadWrite);
        f.openIndex();
        const int16_t result = posting(f, h);
        f.closeIndex();
        f.closeDataFile();
        return result;
    }
};

}  // namespace invtest
