#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "inventory/SerialFunc.h"
#include "tests/inventory/InventoryTestSupport.h"

namespace invtest {

// Appends the units to the data directory's serial file with every entry a live unit of their
// numbers has; the offsets.
inline std::vector<int32_t> writeUnits(std::vector<TSerialStruct> units) {
    std::vector<int32_t> offsets;
    SerialFunc f(nullptr);
    const int h = f.openDataFile(FileServices::kReadWrite);
    f.openIndexes();
    f.openRMAIndex();
    f.openSOIndex();
    for (TSerialStruct& u : units) {
        const int32_t at = f.writeUnit(h, 0, u);
        offsets.push_back(at);
        if (u.deleted) continue;
        const std::string code(fieldText(u.stockCode));
        f.addKeys(code, fieldText(u.serialNumber), u.stockNumber, at);
        if (u.invoiceNumber) f.addInvoiceKey(code, u.invoiceNumber, at);
        if (u.soNumber) f.addSOKey(code, u.soNumber, u.soJob, at);
        if (u.rmaNumber) f.addRMAKey(code, u.rmaNumber, at);
    }
    f.closeSOIndex();
    f.closeRMAIndex();
    f.closeIndexes();
    f.closeDataFile();
    return offsets;
}

// A serial unit file in a data directory of its own, with helpers that write units and read
// back what the files hold.
class SerialFixture : public ::testing::Test {
  protected:
    SerialFixture() : scopedUi_(ui) {}

    // Appends the units with every entry a live unit of their numbers has; the offsets.
    std::vector<int32_t> seed(std::vector<TSerialStruct> units) { return writeUnits(units); }

    // Adds a STOCKNUM.IDX placeholder, as the stock-number sequence does.
    void placeholder(int32_t number) {
        SerialFunc f(nullptr);
        f.openIndexes();
        IndexDescriptor d{};
        indexOpen(dir.file("STOCKNUM.IDX"), d, 0);
        IndexEntry e{};
        setIndexKey(e, numberKey(number));
        e.recordOffset = 0;
        indexAdd(e, d);
        indexClose(d);
        f.closeIndexes();
    }

    std::vector<TSerialStruct> units() const {
        return readRecords<TSerialStruct>(dir.file("SERIAL.DAT"));
    }
    TSerialStruct unitAt(int32_t offset) const { return units().at(std::size_t(offset / 98)); }
    Entries entries(const char* index) const {
        return indexEntries(dir.file(index), std::string(index) == "STOCKNUM.IDX" ? 0 : 1);
    }

    // A collection of copies of the units, as a document line holds them.
    static std::unique_ptr<SortedSerialItems> line(const std::vector<TSerialStruct>& units) {
        auto collection = std::make_unique<SortedSerialItems>(50, 50);
        for (const TSerialStruct& u : units) collection->insert(new TSerialStruct(u));
        return collection;
    }

    DataDir dir;
    ScriptedUi ui;
    ConfigGuard config;

  private:
    ScopedRecordFileUi scopedUi_;
};

}  // namespace invtest
