#pragma once

// What a crash test reads back of the small store: live records, stock codes and their keys,
// and the serial indexes' entries of a set of units.
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "inventory/CodeFunc.h"
#include "inventory/SerialFunc.h"
#include "storage/FileServices.h"
#include "storage/Journal.h"
#include "storage/KeyIndex.h"
#include "storage/RecordFile.h"
#include "storage/TSerialStruct.h"
#include "storage/TStockCode.h"
#include "tests/ledger/SmallStore.h"
#include "tests/support/TempDir.h"

namespace smallstore {

// Every record of the file that reads, as the ledger check reads them.
template <class T>
std::vector<T> records(const RecordFileSpec<T>& spec) {
    std::vector<T> all;
    RecordFile<T> file(spec);
    if (file.open(FileServices::kRead) <= 0) return all;
    for (int32_t n = 1; n < file.recordCount(); ++n)
        if (file.read(file.offsetOf(n)) == 1) all.push_back(file.record());
    file.close();
    return all;
}

// The code's COUNT.IDX entry, 0 when it has none.
inline int32_t keyedCode(const std::string& name) {
    CodeFunc codes(nullptr);
    codes.openIndex();
    const int32_t at = codes.findCode(name);
    codes.closeIndex();
    return at > 0 ? at : 0;
}

inline TStockCode storedCode(int32_t at) {
    RecordFile<TStockCode> file(kCodes);
    file.open(FileServices::kRead);
    file.read(at);
    const TStockCode c = file.record();
    file.close();
    return c;
}

// Every entry of the serial indexes that points at one of the offsets.
inline int serialKeysAt(const std::set<int32_t>& offsets) {
    int count = 0;
    for (const char* name :
         {"SERIAL.IDX", "CDSERIAL.IDX", "STOCKNUM.IDX", "SERINV.IDX", "SERRMA.IDX", "SERSO.IDX"}) {
        KeyIndex keys(name, KeyIndex::kEqualKeys);
        KeyEntry e;
        for (int16_t rc = keys.first(e); rc == KeyIndex::kFound; rc = keys.next(e))
            count += offsets.count(e.offset) > 0 ? 1 : 0;
    }
    return count;
}

// Two units of the code, SN3 in stock and SN4 out on RMA 5, keyed with the stock codes: their
// offsets.
inline std::set<int32_t> putUnits(const char* code) {
    std::set<int32_t> units;
    TSerialStruct unit(code, "SN3");
    unit.stockNumber = 3;
    units.insert(put(kSerials, unit));
    unit = TSerialStruct(code, "SN4");
    unit.stockNumber = 4;
    unit.rmaNumber = 5;
    unit.onRMA = 1;
    units.insert(put(kSerials, unit));
    EXPECT_EQ(1, CodeFunc(nullptr).verifyIndex());
    EXPECT_EQ(1, SerialFunc(nullptr).verifyIndexes());
    SerialFunc serials(nullptr);
    serials.openRMAIndex();
    EXPECT_EQ(1, serials.addRMAKey(code, 5, *units.rbegin()));
    serials.closeRMAIndex();
    EXPECT_EQ(7, serialKeysAt(units));
    return units;
}

// The directory's files as they stand, put back before each round (the journal stays).
class Snapshot {
  public:
    explicit Snapshot(const TempDir& dir) : dir_(dir) {
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            files_[entry.path().filename().string()] = dir.read(entry.path().filename().string());
    }
    int restore() const {
        for (const auto& [name, bytes] : files_)
            if (name != journal::kFileName) dir_.write(name, bytes);
        return 1;
    }
    // The names of the files that differ from the snapshot now (or came or went), the journal
    // aside.
    std::vector<std::string> changed() const {
        const Snapshot now(dir_);
        std::vector<std::string> names;
        for (const auto& [name, bytes] : now.files_) {
            const auto was = files_.find(name);
            if (name != journal::kFileName && (was == files_.end() || was->second != bytes))
                names.push_back(name);
        }
        for (const auto& [name, bytes] : files_)
            if (name != journal::kFileName && !now.files_.count(name)) names.push_back(name);
        return names;
    }

  private:
    const TempDir& dir_;
    std::map<std::string, std::string> files_;
};

// The code at its offset is whole (live, keyed, its units live with liveKeys keys) or gone
// (deleted, unkeyed, its units deleted with no key left).
inline void expectWholeOrGone(int32_t at, const std::string& code, const std::set<int32_t>& units,
                              int liveKeys) {
    const bool deleted = storedCode(at).deleted != 0;
    EXPECT_EQ(deleted ? 0 : at, keyedCode(code)) << code;
    for (const int32_t offset : units) {
        RecordFile<TSerialStruct> file(kSerials);
        file.open(FileServices::kRead);
        EXPECT_EQ(1, file.read(offset));
        EXPECT_EQ(deleted, file.record().deleted != 0) << code << " unit at " << offset;
        file.close();
    }
    EXPECT_EQ(deleted ? 0 : liveKeys, serialKeysAt(units)) << code;
}

}  // namespace smallstore
