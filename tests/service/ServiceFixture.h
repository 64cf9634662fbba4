#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "inventory/CodeFunc.h"
#include "inventory/SerialKeys.h"
#include "sales/CustFunc.h"
#include "sales/CustKeys.h"
#include "service/SOFunc.h"
#include "storage/Env.h"
#include "storage/FileServices.h"
#include "storage/IndexEngine.h"
#include "storage/TConfig.h"
#include "storage/TLineItem.h"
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

// A part line as the job dialogs make it.
inline std::unique_ptr<TLineItem> part(const char* code, float quantity, int16_t serialized = 0) {
    std::unique_ptr<TLineItem> line(new TLineItem());
    setFieldText(line->code, code);
    line->now = quantity;
    line->serialized = uint8_t(serialized);
    if (serialized) line->serials = std::make_unique<SortedSerialItems>(50, 50);
    return line;
}

// Plain part lines of codes and quantities.
inline std::vector<std::unique_ptr<TLineItem>> parts(
    std::initializer_list<std::pair<const char*, float>> lines) {
    std::vector<std::unique_ptr<TLineItem>> all;
    for (auto [code, quantity] : lines) all.push_back(part(code, quantity));
    return all;
}

// An SOFunc with the three files and the indexes open, as the service-order commands hold them.
struct Session {
    SOFunc so{nullptr};
    int info = so.openInfoFile(FileServices::kReadWrite);
    int jobs = so.openJobFile(FileServices::kReadWrite);
    int items = so.openItemFile(FileServices::kReadWrite);
    Session() {
        so.openIndexes();
        so.openOutstandingIndex();
    }
    ~Session() {
        so.closeOutstandingIndex();
        so.closeIndexes();
        so.closeItemFile();
        so.closeJobFile();
        so.closeInfoFile();
    }
    // Loads the jobs of the SO at the header offset, as Edit SO does.
    void load(int32_t headerOffset) {
        so.readInfo(info, headerOffset);
        so.loadJobs(jobs, so.header().soNumber, items);
    }
    SOJobStructure& job(uint16_t i) { return **so.jobs().at(i); }
    TLineItem& line(uint16_t job, uint16_t i) { return **this->job(job).parts()->at(i); }
    TLineItem* lineOf(uint16_t job, const char* code) {
        LIDCollection& parts = *this->job(job).parts();
        for (uint16_t i = 0; i < parts.count(); ++i)
            if (fieldText((*parts.at(i))->code) == code) return *parts.at(i);
        return nullptr;
    }
};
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

    // Appends a customer with its keys: its number.
    static int32_t addCustomer(const char* last, const char* first = "") {
        CustFunc cust(nullptr);
        TCustomer& c = cust.record();
        setFieldFull(c.lastName, last);
        setFieldFull(c.firstName, first);
        EXPECT_GT(cust.file().open(FileServices::kReadWrite), 0);
        c.number = cust.nextNumber();
        EXPECT_GT(cust.file().append(kCustomerIndexes), 0);
        cust.file().close();
        return c.number;
    }

    std::vector<TSOItem> items() const { return records<TSOItem>("SOITEMS.DAT"); }

    // Writes a new SO with one job of the given parts and saves it: the header offset.
    // A completed SO (status 1) gets the completion date and no SO_OUT.IDX key.
    int32_t newSO(int32_t number, std::vector<std::unique_ptr<TLineItem>> lines,
                  int16_t jobNumber = 0, uint8_t status = 0, int32_t customer = 0,
                  const char* completed = "") {
        Session s;
        s.so.clearHeader();
        s.so.header().soNumber = number;
        s.so.header().status = status;
        s.so.header().customerNumber = customer;
        setFieldText(s.so.header().completionDate, completed);
        const int32_t at = s.so.writeInfo(s.info, 0);
        s.so.addInfoKey(number, at);
        if (status == 0) s.so.addOutstandingKey(number, at);
        addJob(s, jobNumber, std::move(lines));
        EXPECT_EQ(1, s.so.saveJobs(s.jobs, s.items));
        return at;
    }
    static void addJob(Session& s, int16_t jobNumber,
                       std::vector<std::unique_ptr<TLineItem>> lines) {
        auto* job = new SOJobStructure();
        job->jobNumber = jobNumber;
        auto parts = std::make_unique<SortedLineItems>(10, 10, 150);
        for (auto& line : lines) parts->insert(line.release());
        job->setParts(std::move(parts));
        s.so.jobs().insert(job);
    }
    // Sets the status now and saves, as Edit SO and Complete SO do.
    static int16_t save(Session& s, uint8_t status) {
        s.so.header().status = status;
        s.so.writeInfo(s.info, s.so.findSO(s.so.header().soNumber));
        return s.so.saveJobs(s.jobs, s.items);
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
