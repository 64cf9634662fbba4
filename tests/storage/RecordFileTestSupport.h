#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "storage/RecordCheck.h"
#include "storage/RecordFile.h"
#include "storage/RecordFileUi.h"
#include "storage/TDataPaths.h"
#include "storage/TextField.h"
#include "tests/support/ScriptedRecordFileUi.h"
#include "tests/support/TempDir.h"

namespace recordtest {

#pragma pack(push, 1)
// A record shaped like the owners' ones: a code key, a group that several records share, the
// two marks and a running quantity.
struct TItem {
    char code[16];
    char group[11];
    uint8_t beingEdited;
    float quantity;
    char name[31];
    uint8_t open;  // listed in the outstanding index while 1
    uint8_t deleted;
    char filler[3];
};
#pragma pack(pop)
static_assert(sizeof(TItem) == 68);
static_assert(offsetof(TItem, code) == 0 && offsetof(TItem, beingEdited) == 27 &&
              offsetof(TItem, deleted) == 64);

// A quantity beyond any store's, or a code with control bytes, is no record of the file.
inline bool possibleRecord(const TItem& r) {
    return recordcheck::amount(r.quantity) && recordcheck::text(r.code);
}

inline const RecordFileSpec<TItem> kItemFile{"ITEMS.DAT", offsetof(TItem, beingEdited),
                                             offsetof(TItem, deleted)};

// The code index (one key per live record) and the outstanding index (records whose open flag
// is set, keyed by group, equal keys allowed), as owners declare theirs.
inline const IndexSpec<TItem> kItemIndexes[] = {
    {"ITEMS.IDX", KeyIndex::kUniqueKeys,
     [](const TItem& r, int32_t) { return std::string(fieldText(r.code)); }},
    {"ITEMOPEN.IDX", KeyIndex::kEqualKeys,
     [](const TItem& r, int32_t) { return std::string(fieldText(r.group)); },
     [](const TItem& r) { return r.open == 1; }},
};

// A record's key in an index whose keys do not depend on the offset.
inline std::string keyOf(const IndexSpec<TItem>& spec, const TItem& record) {
    return spec.key(record, 0);
}

inline TItem item(const char* code, const char* group = "", float quantity = 0, uint8_t deleted = 0,
                  uint8_t open = 0) {
    TItem record{};
    setFieldText(record.code, code);
    setFieldText(record.group, group);
    record.quantity = quantity;
    record.deleted = deleted;
    record.open = open;
    return record;
}

// The raw records of a file, header included.
inline std::vector<TItem> readAll(const std::string& path) {
    std::vector<TItem> records;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return records;
    TItem record;
    while (std::fread(&record, sizeof record, 1, f) == 1) records.push_back(record);
    std::fclose(f);
    return records;
}

inline void writeAll(const std::string& path, const std::vector<TItem>& records) {
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(records.data(), sizeof(TItem), records.size(), f);
    std::fclose(f);
}

inline TItem header() {
    TItem record{};
    const float version = 4.0f;
    std::memcpy(&record, &version, sizeof version);
    return record;
}

}  // namespace recordtest
