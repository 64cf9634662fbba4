// Damaged document files, one at a time: a file of 0 bytes, one shorter than its header record,
// one cut inside its last record, one of zeros and one of random bytes. The verification names
// the file (and the record), nothing on file is overwritten, and the next document takes a
// number above every number the store held.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "inventory/CodeFunc.h"
#include "inventory/POFunc.h"
#include "sales/InvoiceFunc.h"
#include "sales/OrderFunc.h"
#include "service/SOFunc.h"
#include "service/SORecords.h"
#include "storage/Collections.h"
#include "storage/FileServices.h"
#include "storage/SOJobStructure.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"
#include "tests/support/ProgramState.h"
#include "tests/support/ScriptedRecordFileUi.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// The caller passes the new line straight to a collection's insert; nothing in these tests deletes
// it. Invoices and service orders put their quantity in now, orders and purchase orders in
// ordered.
TLineItem* lineOf(const char* code, float now, float ordered) {
    auto* line = new TLineItem;
    setFieldText(line->code, code);
    line->now = now;
    line->ordered = ordered;
    line->price = 5;
    return line;
}

// Each saves a new document of one line of code A through its owner: its number, or -1.
int32_t newInvoice() {
    InvoiceFunc f(nullptr);
    f.clearHeader();
    f.header().customerNumber = 7;
    f.lines().insert(lineOf("A", 1, 0));
    // The number is read from the header after the save has succeeded, because the save is what
    // assigns it.
    return f.saveNewInvoice(kInvoiceMode) == 1 ? f.header().number : -1;
}

int32_t newOrder() {
    OrderFunc f(nullptr);
    f.clearHeader();
    f.header().customerNumber = 7;
    f.lines().insert(lineOf("A", 0, 1));
    return f.saveNewOrder() == 1 ? f.header().number : -1;
}

int32_t newPO() {
    POFunc po(nullptr);
    setFieldText(po.header().vendorCode, "ACME");
    po.lines().insert(lineOf("A", 0, 1));
    return po.savePO() == 1 ? po.header().poNumber : -1;
}

int32_t newSO() {
    SOFunc so(nullptr);
    so.clearHeader();
    so.header().customerNumber = 7;
    auto* job = new SOJobStructure();
    auto parts = std::make_unique<SortedLineItems>(10, 10, 150);
    parts->insert(lineOf("A", 1, 0));
    job->setParts(std::move(parts));
    so.jobs().insert(job);
    // A service order can get its number while its jobs fail to be stored, so the save reports the
    // two separately. Either failure gives -1 here, which matters when SOJOB.DAT or SOITEMS.DAT is
    // the damaged file.
    bool jobsSaved = false;
    const int32_t number = so.saveNewSO(jobsSaved);
    return number > 0 && jobsSaved ? number : -1;
}

// Ties a file to the operations that use it. An item file has the same save and verify as the
// header file of its kind, so damage to INVITEMS.DAT is tested by saving a whole invoice.
struct DocumentFile {
    const char* name;
    // Size of one record, the header record included; it decides where the file is cut and which
    // record number the report must name.
    std::size_t recordSize;
    std::function<int32_t()> save;  // a new document of the kind the file belongs to
    std::function<int16_t()> verify;
    // A number given out after the damage must be greater than this, even when the damaged file
    // can no longer tell what it held.
    int32_t highest;  // the highest number of that kind the store holds
};

const DocumentFile kFiles[] = {
    {"INVOICE.DAT", sizeof(TInvoiceHeader), newInvoice,
     [] { return InvoiceFunc(nullptr).verifyIndexes(); }, 3},
    {"INVITEMS.DAT", sizeof(TInvoiceItem), newInvoice,
     [] { return InvoiceFunc(nullptr).verifyIndexes(); }, 3},
    {"ORDER.DAT", sizeof(TOrderHeader), newOrder, [] { return OrderFunc(nullptr).verifyIndexes(); },
     2},
    {"OE_ITEMS.DAT", sizeof(TOrderItem), newOrder,
     [] { return OrderFunc(nullptr).verifyIndexes(); }, 2},
    {"POINFO.DAT", sizeof(TPOHeader), newPO, [] { return POFunc(nullptr).verifyIndexes(); }, 2},
    {"POITEMS.DAT", sizeof(TPOItem), newPO, [] { return POFunc(nullptr).verifyIndexes(); }, 2},
    {"SOINFO.DAT", sizeof(TSOHeader), newSO, [] { return SOFunc(nullptr).verifyIndexes(); }, 2},
    {"SOJOB.DAT", sizeof(SOJobStructure), newSO, [] { return SOFunc(nullptr).verifyIndexes(); }, 2},
    {"SOITEMS.DAT", sizeof(TSOItem), newSO, [] { return SOFunc(nullptr).verifyIndexes(); }, 2},
};

enum class Damage { Empty, ShortHeader, CutInsideARecord, Zeros, RandomBytes };

struct DamageCase {
    const char* what;
    Damage damage;
};

const DamageCase kDamages[] = {
    {"0 bytes", Damage::Empty},
    {"shorter than its header record", Damage::ShortHeader},
    {"cut inside its last record", Damage::CutInsideARecord},
    {"zero-filled", Damage::Zeros},
    {"random bytes", Damage::RandomBytes},
};

class DamagedFilesTest : public testing::Test {
  protected:
    // Builds one intact store: a stock code A for the document lines to use, then two documents of
    // each kind. The members are constructed before this body runs, so the scripted user interface
    // is already in place for these saves.
    DamagedFilesTest() {
        usePaths(dir.path(), dir.path());
        CodeFunc codes(nullptr);
        const int handle = codes.openDataFile(FileServices::kReadWrite);
        codes.openIndex();
        codes.clearRecord();
        setFieldText(codes.record().code, "A");
        codes.record().onHand = 100;
        // The record is written first, because the key needs the result of that write to point to
        // it.
        codes.addKey("A", codes.writeRecord(handle, 0));
        codes.closeIndex();
        codes.closeDataFile();
        for (int i = 0; i < 2; ++i) {
            EXPECT_GT(newInvoice(), 0);
            EXPECT_GT(newOrder(), 0);
            EXPECT_GT(newPO(), 0);
            EXPECT_GT(newSO(), 0);
        }
        // Keeps the bytes of every file in the directory, indexes included, so restore can return
        // to this state without building the documents again.
        for (const auto& entry : fs::directory_iterator(dir.path()))
            store_[entry.path().filename().string()] = dir.read(entry.path().filename().string());
    }

    void restore() {
        // Clears the directory before writing, so a file that a previous case created does not
        // stay behind.
        for (const auto& entry : fs::directory_iterator(dir.path())) fs::remove(entry.path());
        for (const auto& [name, bytes] : store_) dir.write(name, bytes);
        // A report left from the previous case could otherwise satisfy the check of this one.
        ui.damageReports.clear();
    }

    // Damages the file on disk and returns the damaged bytes, which the test later compares with
    // what the save left.
    std::string damage(const DocumentFile& file, Damage damage) {
        std::string bytes = dir.read(file.name);
        // A fixed seed: each run and each file gets the same sequence, so a failure can be
        // repeated.
        std::mt19937 random(7);
        switch (damage) {
            case Damage::Empty:
                bytes.clear();
                break;
            case Damage::ShortHeader:
                // Ten bytes have to be fewer than one record of each file listed in kFiles.
                bytes.resize(10);
                break;
            case Damage::CutInsideARecord:
                // Takes off half a record. With records of 100 bytes, a file of 300 becomes 250:
                // two whole records and a torn one.
                bytes.resize(bytes.size() - file.recordSize / 2);
                break;
            case Damage::Zeros:
                // Zeros and random bytes keep the length, so the file still divides into whole
                // records and just their contents are wrong.
                bytes.assign(bytes.size(), '\0');
                break;
            case Damage::RandomBytes:
                for (char& byte : bytes) byte = char(random());
                break;
        }
        dir.write(file.name, bytes);
        return bytes;
    }

    ProgramState state;
    TempDir dir;
    recordtest::ScriptedUi ui;
    // Refers to ui, so it must be declared after it; it is then also destroyed first.
    ScopedRecordFileUi uiGuard{ui};
    std::map<std::string, std::string> store_;
};

// A report may hold several lines, so the text counts at the very start or right after a line end,
// but not in the middle of a sentence.
bool anyReportStartsWith(const std::vector<std::string>& reports, const std::string& text) {
    for (const std::string& report : reports)
        if (report.rfind(text, 0) == 0 || report.find("\n" + text) != std::string::npos)
            return true;
    return false;
}

TEST_F(DamagedFilesTest, NamedNothingOverwrittenNumberingAbove) {
    for (const DocumentFile& file : kFiles) {
        for (const DamageCase& c : kDamages) {
            SCOPED_TRACE(std::string(file.name) + ", " + c.what);
            // The order matters: the intact store, then the damage, then the verification, and the
            // save last, on whatever the verification left.
            restore();
            const std::string damaged = damage(file, c.damage);
            const int16_t verified = file.verify();
            const int32_t number = file.save();
            const std::string now = dir.read(file.name);
            const std::string name = file.name;
            // Whole records before the cut. Counting starts with the header as record 0, so this
            // is also the number of the torn one: 250 bytes of 100-byte records give 2.
            const int32_t records = int32_t(damaged.size() / file.recordSize);
            switch (c.damage) {
                case Damage::Empty:
                    // The file took its header record before the document.
                    EXPECT_EQ(1, verified);
                    EXPECT_EQ(now.size(), 2 * file.recordSize);
                    // The length is passed because the text starts with zero bytes, at which a
                    // plain C string would end.
                    EXPECT_EQ(now.substr(0, 4), std::string("\0\0\x80\x40", 4));
                    break;
                case Damage::ShortHeader:
                    EXPECT_EQ(-1, verified);
                    EXPECT_EQ(-1, number);
                    EXPECT_EQ(now, damaged);
                    EXPECT_TRUE(anyReportStartsWith(
                        ui.damageReports,
                        name + " is shorter than its header record: it cannot be used."));
                    // Goes on with the next damage and skips the checks after the switch: no
                    // document was saved here, so there is no number to compare.
                    continue;
                case Damage::CutInsideARecord:
                    EXPECT_TRUE(anyReportStartsWith(
                        ui.damageReports,
                        name + " ends inside record " + std::to_string(records) + ":"))
                        << testing::PrintToString(ui.damageReports);
                    break;
                case Damage::Zeros:
                case Damage::RandomBytes:
                    EXPECT_TRUE(anyReportStartsWith(ui.damageReports, name + " record"))
                        << testing::PrintToString(ui.damageReports);
                    break;
            }
            // New records may follow the damaged bytes but not replace them, so the old content
            // must still be there as the beginning of the file. For the empty file this holds by
            // itself.
            EXPECT_EQ(now.substr(0, damaged.size()), damaged);
            EXPECT_GT(number, file.highest);
        }
    }
}

// A stock code file of zeros holds no code: the verification says so instead of letting every
// code vanish without a word.
TEST_F(DamagedFilesTest, AZeroFilledStockFileIsNamed) {
    restore();
    // The length stays the same, so the verification finds a record to judge and not an empty
    // file.
    dir.write("COUNT.DAT", std::string(dir.read("COUNT.DAT").size(), '\0'));
    // The result is still 1: a record that cannot be used is reported and left out, but does not
    // make the verification fail.
    EXPECT_EQ(1, CodeFunc(nullptr).verifyIndex());
    EXPECT_EQ(std::vector<std::string>{"COUNT.DAT record 1 holds values that no record can hold; "
                                       "it was left out of the indexes."},
              ui.damageReports);
    CodeFunc codes(nullptr);
    codes.openIndex();
    // The index can be opened and used, it just no longer has the code.
    EXPECT_EQ(-1, codes.findCode("A"));
    codes.closeIndex();
}

}  // namespace
