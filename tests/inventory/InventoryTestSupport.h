/*
 * Gives inventory tests a private data directory, readers for the files left on disk, and builders
 * for records to seed. DataDir and ConfigGuard change or save process-wide state and put it back
 * when they go out of scope, so tests can run one after another in one process. A test seeds
 * records with the builders, runs the program code, then checks the files through readRecords,
 * fileBytes and indexEntries.
 */
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "inventory/UsageReferences.h"
#include "storage/FileServices.h"
#include "storage/IndexEngine.h"
#include "storage/RecordFileUi.h"
#include "storage/TConfig.h"
#include "storage/TDataPaths.h"
#include "storage/TSerialStruct.h"
#include "storage/TStockCode.h"
#include "storage/TextField.h"
#include "tests/support/ProgressFaults.h"
#include "tests/support/ScriptedRecordFileUi.h"
#include "tests/support/TempDir.h"

namespace invtest {

// A data directory of its own for each test; the path record points at it meanwhile, and no
// usage scan is registered.
class DataDir {
  public:
    DataDir() {
        // The old path has to be saved before the next line overwrites it.
        std::memcpy(saved_, pathRecord->dataDirectory, sizeof saved_);
        setFieldText(pathRecord->dataDirectory, dir_.path());
        usage::clearScans();
    }
    ~DataDir() {
        usage::clearScans();
        // dir_ is destroyed after this body, so the path record has stopped naming the directory
        // by then.
        std::memcpy(pathRecord->dataDirectory, saved_, sizeof saved_);
    }
    // A copy would restore the path record a second time.
    DataDir(const DataDir&) = delete;
    DataDir& operator=(const DataDir&) = delete;
    std::string file(const char* name) const { return dir_.file(name); }
    std::filesystem::path path() const { return dir_.path(); }

  private:
    TempDir dir_;
    char saved_[sizeof pathRecord->dataDirectory];
};

using recordtest::ScriptedUi;

using recordtest::cancelAtStep;
using recordtest::openHandleOf;
using recordtest::stopAtStep;

// T must have the exact on-disk layout of a record. A missing file gives an empty vector, and a
// partial record at the end is dropped.
template <class T>
std::vector<T> readRecords(const std::string& path) {
    std::vector<T> records;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return records;
    T record;
    while (std::fread(static_cast<void*>(&record), sizeof record, 1, f) == 1) {
        records.push_back(record);
    }
    std::fclose(f);
    return records;
}

inline std::vector<unsigned char> fileBytes(const std::string& path) {
    std::vector<unsigned char> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    // An int keeps a 0xFF byte distinct from EOF.
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<unsigned char>(c));
    std::fclose(f);
    return bytes;
}

// Every entry of an index file in key order: key and record offset.
using Entries = std::vector<std::pair<std::string, int32_t>>;
inline Entries indexEntries(const std::string& path, int16_t duplicatesAllowed = 1) {
    Entries entries;
    // A missing index and an empty one both give no entries; a test that cares must check for the
    // file itself.
    if (!std::filesystem::exists(path)) return entries;
    IndexDescriptor d{};
    indexOpen(path, d, duplicatesAllowed);
    IndexEntry e{};
    for (int16_t r = indexFirst(e, d); r == 1; r = indexNext(e, d)) {
        entries.emplace_back(e.key, e.recordOffset);
    }
    indexClose(d);
    return entries;
}

inline TSerialStruct unit(const char* code, const char* serial, int32_t stockNumber = 0,
                          int32_t invoice = 0, int32_t so = 0, int16_t job = 0, int32_t rma = 0) {
    TSerialStruct u(code, serial);
    u.stockNumber = stockNumber;
    u.invoiceNumber = invoice;
    u.soNumber = so;
    u.soJob = job;
    u.rmaNumber = rma;
    return u;
}

// Fields not given here stay zero.
inline TStockCode stockCode(const char* code, float onHand = 0, float allocated = 0,
                            float onOrder = 0) {
    TStockCode r{};
    setFieldText(r.code, code);
    r.onHand = onHand;
    r.allocated = allocated;
    r.onOrder = onOrder;
    return r;
}

// Restores the configuration's cost method and precision and the shared mode.
class ConfigGuard {
  public:
    // The whole configuration record is copied, so a test may change other fields too.
    ConfigGuard() : saved_(*configRecord), sharedMode_(sharedMode) {}
    ~ConfigGuard() {
        *configRecord = saved_;
        sharedMode = sharedMode_;
    }

  private:
    TConfig saved_;
    bool sharedMode_;
};

}  // namespace invtest
