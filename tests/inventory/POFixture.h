/*
 * Runs purchase-order commands against seeded files and hands back what they wrote. A test seeds
 * codes and a vendor before the POs that refer to them, builds a script from addLine, toFile and
 * join, and passes it to run with the command to play. The fixed day, the configuration and the
 * dialogs are set up in the constructor, so reports come out the same on each run. The readers
 * return slot 0 as well, which puts the first seeded record at index 1.
 */
#pragma once
// A purchase-order program over a temporary data directory: codes, a vendor and POs seeded, the
// files read back, commands played on the script display.
#include <string>
#include <vector>

#include "inventory/POFunc.h"
#include "platform/FileBrowser.h"
#include "services/RecordFileUiImpl.h"
#include "storage/Env.h"
#include "storage/TLineItem.h"
#include "tests/inventory/InventoryTestSupport.h"
#include "tests/inventory/POTestSupport.h"
#include "tests/support/GoldenSupport.h"
#include "tests/support/ScriptedProgram.h"

namespace invtest {

class POFixture : public ScriptedProgramTest {
  protected:
    // config is declared ahead of these members, so the configuration is saved before the body
    // changes it.
    POFixture() : scopedEnv_(day_), scopedUi_(ui_) {
        // The file dialog starts in the data directory, which lets toFile give a bare name. The
        // destructor clears it again.
        FileBrowser::rememberDirectory(dir.path());
        setFieldText(configRecord->companyName, "Corner Radio");
        configRecord->pricePrecision = 2;
        pricePicture = price2Picture;
    }
    ~POFixture() override { FileBrowser::rememberDirectory(""); }

    // Code n lands in slot n + 1, on hand 5 and at cost 1.5, so codes()[1] is A.
    void seedCodes(int count) {
        CodeFunc f(nullptr);
        const int h = f.openDataFile(FileServices::kReadWrite);
        f.openIndex();
        for (int n = 0; n < count; ++n) {
            TStockCode r = stockCode(codeName(n).c_str(), 5);
            setFieldText(r.description, "Item " + std::to_string(n));
            setFieldText(r.manufacturer, "Maker");
            setFieldText(r.model, "M" + std::to_string(n));
            r.cost = 1.5f;
            f.record() = r;
            // The record is written first, because its offset is what the key stores.
            f.addKey(fieldText(r.code), f.writeRecord(h, 0));
        }
        f.closeIndex();
        f.closeDataFile();
    }
    static std::string codeName(int n) {
        // Codes stay unique past the alphabet: 25 gives Z and 26 gives Z26.
        return n < 26 ? std::string(1, char('A' + n)) : "Z" + std::to_string(n);
    }
    void seedVendor(const char* code = "ACME") {
        RecordFile<TVendor> file(VendorFunc::kFile);
        file.open(FileServices::kReadWrite);
        file.clear();
        setFieldText(file.record().code, code);
        setFieldText(file.record().name, "Acme Supply");
        setFieldText(file.record().shipStreet1, "1 Dock Rd");
        setFieldText(file.record().shipCity, "Portsmouth");
        setFieldText(file.record().mailCity, "Boston");
        setFieldText(file.record().phone, "555-010-0000");
        file.append(VendorFunc::kIndexes);
        file.close();
    }
    // Saves a PO of the lines (at cost 2) with what was received of them.
    void seedPO(const std::vector<POLine>& lines) { ASSERT_EQ(1, saveNewPO(lines, "ACME", 2)); }
    std::vector<TPOHeader> headers() const {
        return readRecords<TPOHeader>(dir.file("POINFO.DAT"));
    }
    std::vector<TPOItem> items() const { return readRecords<TPOItem>(dir.file("POITEMS.DAT")); }
    std::vector<TStockCode> codes() const { return readRecords<TStockCode>(dir.file("COUNT.DAT")); }
    Entries keys(const char* index) const {
        // The lines of one PO share its number as key in POITEM.IDX; the other indexes are opened
        // as unique.
        return indexEntries(dir.file(index), std::string(index) == "POITEM.IDX" ? 1 : 0);
    }
    template <class Command>
    int run(std::vector<std::string> script, Command command) {
        // The script must be in place before the command opens its first dialog. The inner scope
        // then destroys the POFunc before finish() gives the verdict and the test reads the files.
        start(std::move(script));
        {
            POFunc po(nullptr);
            command(po);
        }
        return finish();
    }
    // The steps that send the printed order to a file of the data directory.
    static std::vector<std::string> toFile(const char* name) {
        return {"expect dialog 1026",           "radio 103", "click 1", "expect dialog 9211",
                std::string("set 101 ") + name, "click 1"};
    }
    std::vector<std::string> addLine(const char* code, const char* quantity, const char* cost) {
        // Starts and ends at the PO dialog 1014, so several of these can follow one another in
        // join.
        return {"click 91",
                "expect dialog 1000",
                std::string("set 103 ") + code,
                "click 1",
                "expect dialog 1015",
                std::string("set 105 ") + quantity,
                std::string("set 106 ") + cost,
                "click 1",
                "expect dialog 1014"};
    }
    static std::vector<std::string> join(std::vector<std::vector<std::string>> parts) {
        std::vector<std::string> all;
        for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    }

    ConfigGuard config;

  private:
    // Order matters: day_ and ui_ are built before the scoped objects that install them, and
    // destroyed after them.
    FixedDay day_;
    ScopedEnv scopedEnv_;
    RecordFileUiImpl ui_;
    ScopedRecordFileUi scopedUi_;
};

}  // namespace invtest
