#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "inventory/CodeFunc.h"
#include "inventory/SerialKeys.h"
#include "storage/Env.h"
#include "storage/FileServices.h"
#include "storage/IndexEngine.h"
#include "storage/TConfig.h"
#include "storage/TextField.h"
#include "tests/support/ScriptedProgram.h"

namespace sotest {

using Entries = std::vector<std::pair<std::string, int32_t>>;

inline TStockCode stockCode(const char* code, float onHand) {
    TStockCode r{};
    setFieldText(r.code, code);
    r.onHand = onHand;
    return r;
}

inline TSerialStruct unit(const char* code, const char* serial, int32_t so, int16_t job) {
    TSerialStruct u(code, serial);
    u.soNumber = so;
    u.soJob = job;
    return u;
}

// A data directory of its own (the program's too), with stock codes and serial units as the
// inventory writes them and the files read back as they are on disk.
class ServiceTest : public ScriptedProgramTest {
  protected:
    ServiceTest() : savedConfig_(*configRecord), savedShared_(sharedMode) {}
    ~ServiceTest() override {
        Env::install(nullptr);
        sharedMode = savedShared_;
        *configRecord = savedConfig_;
    }

    // Every lock is taken, and a refused one is tried again at once.
    void shareDataDirectory() {
        sharedMode = true;
        Env::install(&noWait_);
    }

    // Every entry of an index file in key order.
    Entries keys(const char* index, int16_t duplicates = 1) const {
        Entries entries;
        if (!dir.exists(index)) return entries;
        IndexDescriptor d{};
        indexOpen(dir.file(index), d, duplicates);
        IndexEntry e{};
        for (int16_t r = indexFirst(e, d); r == 1; r = indexNext(e, d))
            entries.emplace_back(e.key, e.recordOffset);
        indexClose(d);
        return entries;
    }

    // The whole records of a file, the header record first.
    template <class T>
    std::vector<T> records(const char* file) const {
        const std::string bytes = dir.read(file);
        std::vector<T> all(bytes.size() / sizeof(T));
        std::memcpy(static_cast<void*>(all.data()), bytes.data(), all.size() * sizeof(T));
        return all;
    }
    template <class T>
    T recordAt(const char* file, int32_t offset) const {
        return records<T>(file).at(std::size_t(offset) / sizeof(T));
    }

    // Appends the codes with their keys: the offsets.
    std::vector<int32_t> seedCodes(const std::vector<TStockCode>& codes) {
        std::vector<int32_t> offsets;
        CodeFunc f(nullptr);
        const int h = f.openDataFile(FileServices::kReadWrite);
        f.openIndex();
        for (const TStockCode& c : codes) {
            f.record() = c;
            offsets.push_back(f.writeRecord(h, 0));
            f.addKey(fieldText(c.code), offsets.back());
        }
        f.closeIndex();
        f.closeDataFile();
        return offsets;
    }

    // Appends the units with their serial and SERSO.IDX keys: the offsets.
    std::vector<int32_t> seedUnits(std::vector<TSerialStruct> units) {
        std::vector<int32_t> offsets;
        SerialFunc f(nullptr);
        const int h = f.openDataFile(FileServices::kReadWrite);
        f.openIndexes();
        f.openSOIndex();
        for (TSerialStruct& u : units) {
            const int32_t at = f.writeUnit(h, 0, u);
            offsets.push_back(at);
            const std::string code(fieldText(u.stockCode));
            f.addKeys(code, fieldText(u.serialNumber), u.stockNumber, at);
            if (u.soNumber) f.addSOKey(code, u.soNumber, u.soJob, at);
        }
        f.closeSOIndex();
        f.closeIndexes();
        f.closeDataFile();
        return offsets;
    }

  private:
    struct NoWait : Env {
        void delayMilliseconds(int) override {}
    };
    NoWait noWait_;
    TConfig savedConfig_;
    bool savedShared_;
};

}  // namespace sotest
