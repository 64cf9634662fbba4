// The purchase-order file: numbering, lines with the completion rule, on-order postings and the
// questions of the stock-code and vendor commands, checked in the files written.
#include <gtest/gtest.h>
#include <filesystem>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "inventory/POFunc.h"
#include "storage/TLineItem.h"
#include "tests/inventory/CodeFixture.h"
#include "tests/inventory/POTestSupport.h"

using namespace invtest;

namespace {

using Line = POLine;

class POFuncTest : public CodeFixture {
  protected:
    // Saves a new PO of the vendor with the lines; savePO's result.
    int16_t newPO(const std::vector<Line>& lines, const char* vendor = "ACME") {
        return saveNewPO(lines, vendor, 2.5f);
    }
    static void addLine(POFunc& po, const Line& l) { addPOLine(po, l, 2.5f); }
    // Loads the PO, lets change alter its lines, saves and posts them as an edit does.
    int16_t editPO(int32_t number, const std::function<void(POFunc&)>& change) {
        POFunc po(nullptr);
        const int32_t at = po.findPO(number);
        if (at <= 0 || po.loadItems(number) != 1) return -1;
        change(po);
        po.itemFile().open(FileServices::kReadWrite);
        po.saveItems();
        po.itemFile().close();
        po.headerFile().open(FileServices::kReadWrite);
        po.headerFile().write(at);
        po.headerFile().close();
        return po.postToStock(POFunc::kEntry);
    }
    std::vector<TPOHeader> headers() const {
        return readRecords<TPOHeader>(dir.file("POINFO.DAT"));
    }
    std::vector<TPOItem> items() const { return readRecords<TPOItem>(dir.file("POITEMS.DAT")); }
    float onOrder(int32_t offset) const { return codeAt(offset).onOrder; }
};

TEST_F(POFuncTest, TheFirstPOIsNumberOneAfterTheHeaderRecord) {
    seedCodes({stockCode("A")});
    ASSERT_EQ(1, newPO({{"A", 10}}));
    const std::vector<TPOHeader> h = headers();
    ASSERT_EQ(2u, h.size());
    EXPECT_EQ(1, h[1].poNumber);
    EXPECT_EQ("ACME", fieldText(h[1].vendorCode));
    EXPECT_EQ(0, h[1].completed);
    EXPECT_EQ((Entries{{"00000001", 318}}), indexEntries(dir.file("POINFO.IDX"), 0));
    EXPECT_EQ((Entries{{"00000001", 318}}), indexEntries(dir.file("PO_OUT.IDX"), 0));
    EXPECT_EQ((Entries{{"00000001", 111}}), indexEntries(dir.file("POITEM.IDX")));

    // The header's bytes: number 1 at 4, the vendor at 8, today at 55, outstanding at 64.
    const std::vector<unsigned char> info = fileBytes(dir.file("POINFO.DAT"));
    ASSERT_EQ(636u, info.size());
    const unsigned char* h1 = info.data() + 318;
    EXPECT_EQ((std::vector<unsigned char>{0, 0, 0, 0, 1, 0, 0, 0, 'A', 'C', 'M', 'E', 0}),
              std::vector<unsigned char>(h1, h1 + 13));
    char today[9];
    FileServices::todayKey(today);
    EXPECT_EQ(std::string(today, 8), std::string(reinterpret_cast<const char*>(h1 + 55), 8));
    EXPECT_EQ(0, h1[63]);
    EXPECT_EQ((std::vector<unsigned char>{0, 0, 0, 0}),
              std::vector<unsigned char>(h1 + 64, h1 + 68));

    // The item's bytes: number 1, the code, 10.0 ordered at bytes 24-27.
    const std::vector<unsigned char> bytes = fileBytes(dir.file("POITEMS.DAT"));
    ASSERT_EQ(222u, bytes.size());
    const std::vector<unsigned char> header(bytes.begin(), bytes.begin() + 4);
    EXPECT_EQ((std::vector<unsigned char>{0x00, 0x00, 0x80, 0x40}), header);
    const unsigned char* item = bytes.data() + 111;
    EXPECT_EQ((std::vector<unsigned char>{1, 0, 0, 0, 'A', 0}),
              std::vector<unsigned char>(item + 4, item + 10));
    EXPECT_EQ((std::vector<unsigned char>{0x00, 0x00, 0x20, 0x41}),
              std::vector<unsigned char>(item + 24, item + 28));
    EXPECT_EQ((std::vector<unsigned char>{0x00, 0x00, 0x20, 0x40}),  // cost 2.5
              std::vector<unsigned char>(item + 32, item + 36));
}

// The next-number placeholder (499 at offset 0) is no PO, and the next one is 500.
TEST_F(POFuncTest, ThePlaceholderGivesTheNextNumberButIsNoPO) {
    {
        KeyIndex numbers(POFunc::kHeaderIndexes[0]);
        numbers.add(numberKey(499), 0);
    }
    POFunc po(nullptr);
    EXPECT_EQ(500, po.nextPONumber());
    EXPECT_EQ(-1, po.findPO(499));
    ASSERT_EQ(1, newPO({}));
    EXPECT_EQ(500, headers().at(1).poNumber);
    EXPECT_EQ(318, POFunc(nullptr).findPO(500));
    EXPECT_EQ(2u, headers().size());  // nothing appended for the placeholder
}

TEST_F(POFuncTest, CompletionOfTheLines) {
    struct Case {
        const char* name;
        std::vector<Line> lines;
        std::vector<uint8_t> removed;
        uint8_t completed;
    };
    const Case cases[] = {
        {"all received", {{"A", 10, 10}, {"B", 5, 5}}, {0, 0}, 1},
        {"one short", {{"A", 10, 10}, {"B", 5, 4}}, {0, 0}, 0},
        {"the short line removed", {{"A", 10, 10}, {"B", 5, 4}}, {0, 1}, 1},
        {"ordered 0", {{"A", 0, 0}}, {0}, 1},
        {"no lines", {}, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        POFunc po(nullptr);
        for (std::size_t n = 0; n < c.lines.size(); ++n) {
            addLine(po, c.lines[n]);
            (*po.lines().at(uint16_t(n)))->removed = c.removed[n];
        }
        po.header().poNumber = 7;
        ASSERT_GT(po.itemFile().open(FileServices::kReadWrite), 0);
        po.saveItems();
        po.itemFile().close();
        EXPECT_EQ(c.completed, po.header().completed);
    }
}

// A removed line and a voided one take what was still on order off; a line of a code that is
// gone keeps its code.
TEST_F(POFuncTest, OnOrderFollowsEntryEditAndVoid) {
    const std::vector<int32_t> at = seedCodes({stockCode("A"), stockCode("B")});
    ASSERT_EQ(1, newPO({{"A", 12}, {"B", 3}}));
    EXPECT_EQ(12, onOrder(at[0]));
    EXPECT_EQ(3, onOrder(at[1]));
    EXPECT_EQ("ACME", fieldText(codeAt(at[0]).vendorHistory[0].vendorCode));

    ASSERT_EQ(1, editPO(1, [](POFunc& po) { (*po.lines().at(0))->ordered = 8; }));
    EXPECT_EQ(8, onOrder(at[0]));
    EXPECT_EQ(8.0f, items().at(1).quantityOrdered);

    ASSERT_EQ(1, editPO(1, [](POFunc& po) { (*po.lines().at(1))->removed = 1; }));
    EXPECT_EQ(0, onOrder(at[1]));
    EXPECT_EQ(1, items().at(2).removed);
    EXPECT_EQ((Entries{{"00000001", 111}}), indexEntries(dir.file("POITEM.IDX")));

    ASSERT_EQ(1, editPO(1, [](POFunc& po) {
                  TLineItem& a = **po.lines().at(0);
                  a.ordered = 0;
                  a.removed = 1;
              }));
    EXPECT_EQ(0, onOrder(at[0]));
    EXPECT_TRUE(indexEntries(dir.file("POITEM.IDX")).empty());
}

// Lines added in an edit are written after the stored ones with their keys; one removed before
// it was ever saved is written removed and keeps no key.
TEST_F(POFuncTest, LinesAddedInAnEditAreKeyedUnlessRemoved) {
    seedCodes({stockCode("A"), stockCode("B"), stockCode("C")});
    ASSERT_EQ(1, newPO({{"A", 1}}));
    ASSERT_EQ(1, editPO(1, [](POFunc& po) {
                  addLine(po, {"B", 2});
                  addLine(po, {"C", 3});
                  for (uint16_t n = 0; n < po.lines().count(); ++n) {
                      TLineItem& line = **po.lines().at(n);
                      if (fieldText(line.code) == "C") line.removed = 1;
                  }
              }));
    const std::vector<TPOItem> written = items();
    ASSERT_EQ(4u, written.size());
    std::vector<int32_t> live;
    for (std::size_t n = 1; n < written.size(); ++n) {
        SCOPED_TRACE(n);
        const bool removed = fieldText(written[n].stockCode) == "C";
        EXPECT_EQ(removed ? 1 : 0, written[n].removed);
        if (!removed) live.push_back(int32_t(n * sizeof(TPOItem)));
    }
    Entries entries = indexEntries(dir.file("POITEM.IDX"));
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ((Entries{{"00000001", live[0]}, {"00000001", live[1]}}), entries);
}

TEST_F(POFuncTest, ALoadedLineKeepsTheCodeOfAPurgedStockCode) {
    seedCodes({stockCode("A")});
    ASSERT_EQ(1, newPO({{"A", 1}, {"GONE", 4}}));
    POFunc po(nullptr);
    ASSERT_EQ(1, po.loadItems(1));
    ASSERT_EQ(2u, po.lines().count());
    EXPECT_EQ("GONE", fieldText((*po.lines().at(1))->code));
    EXPECT_EQ(4.0f, (*po.lines().at(1))->ordered);
    POFunc none(nullptr);
    EXPECT_EQ(1, none.loadItems(2));
    EXPECT_EQ(0u, none.lines().count());
}

TEST_F(POFuncTest, ReceivingPostsOnHandAndDirectReceivingLeavesOnOrder) {
    const std::vector<int32_t> at = seedCodes({stockCode("A", 0, 0, 12)});
    POFunc po(nullptr);
    addLine(po, {"A", 12});
    TLineItem& line = **po.lines().at(0);
    line.savedQuantity = 12;
    line.now = 3;
    ASSERT_EQ(1, po.postToStock(POFunc::kReceiving));
    EXPECT_EQ(3, codeAt(at[0]).onHand);
    EXPECT_EQ(9, onOrder(at[0]));
    EXPECT_EQ("", fieldText(codeAt(at[0]).vendorHistory[0].vendorCode));

    line.now = 5;
    setFieldText(po.header().vendorCode, "DIRECT");
    ASSERT_EQ(1, po.postToStock(POFunc::kDirectReceiving));
    EXPECT_EQ(8, codeAt(at[0]).onHand);
    EXPECT_EQ(9, onOrder(at[0]));
    EXPECT_EQ("DIRECT", fieldText(codeAt(at[0]).vendorHistory[0].vendorCode));
}

// Average cost: an entry posting (nothing received) leaves the cost, also with units on RMA; a
// non-depleting code changes no quantity.
TEST_F(POFuncTest, EntryPostingsKeepAverageCostAndNonDepletingQuantities) {
    configRecord->costMethod = kAverageCost;
    TStockCode rma = stockCode("R", 5, 0, 0);
    rma.cost = 4.0f;
    rma.onRMA = 2;
    TStockCode nd = stockCode("N", 1, 0, 0);
    nd.nonDepleting = 1;
    const std::vector<int32_t> at = seedCodes({rma, nd});
    ASSERT_EQ(1, newPO({{"R", 6}, {"N", 9}}));
    EXPECT_EQ(4.0f, codeAt(at[0]).cost);
    EXPECT_EQ(6, onOrder(at[0]));
    EXPECT_EQ(2.5f, codeAt(at[0]).vendorHistory[0].lastCost);
    EXPECT_EQ(0, onOrder(at[1]));
    EXPECT_EQ(1, codeAt(at[1]).onHand);
    EXPECT_EQ("ACME", fieldText(codeAt(at[1]).vendorHistory[0].vendorCode));
}

TEST_F(POFuncTest, StampedUnitsCarryThePONumberCostAndToday) {
    POFunc po(nullptr);
    addLine(po, {"S", 3});
    TLineItem& line = **po.lines().at(0);
    line.serialized = 1;
    line.serials = SerialFixture::line({unit("S", "42"), unit("S", "43"), unit("S", "44")});
    po.header().poNumber = 9;
    po.stampSerials();
    char today[9];
    FileServices::todayKey(today);
    for (uint16_t n = 0; n < 3; ++n) {
        const TSerialStruct& u = **line.serials->at(n);
        EXPECT_EQ(9, u.poNumber);
        EXPECT_EQ(2.5f, u.cost);
        EXPECT_EQ(std::string(today), fieldText(u.dateReceived));
    }
}

TEST_F(POFuncTest, ASecondLineOfOneCodeIsRefused) {
    POFunc po(nullptr);
    addLine(po, {"A", 1});
    addLine(po, {"A", 2});
    EXPECT_EQ(1u, po.lines().count());
}

// Without COUNT.DAT the save writes nothing: no file, no key, no number used.
TEST_F(POFuncTest, NothingIsWrittenWhenTheStockFileCannotBeOpened) {
    seedCodes({stockCode("A")});
    ASSERT_EQ(1, newPO({{"A", 1}}));
    const std::vector<unsigned char> before = fileBytes(dir.file("POINFO.DAT"));
    const std::vector<unsigned char> itemsBefore = fileBytes(dir.file("POITEMS.DAT"));
    // A directory in its place: it exists, and no open for writing succeeds.
    std::filesystem::remove(dir.file("COUNT.DAT"));
    std::filesystem::create_directory(dir.file("COUNT.DAT"));
    EXPECT_EQ(-1, newPO({{"A", 1}}));
    EXPECT_EQ(before, fileBytes(dir.file("POINFO.DAT")));
    EXPECT_EQ(itemsBefore, fileBytes(dir.file("POITEMS.DAT")));
    EXPECT_EQ((Entries{{"00000001", 318}}), indexEntries(dir.file("POINFO.IDX"), 0));
}

TEST_F(POFuncTest, QuestionsOfTheStockCodeAndVendorCommands) {
    seedCodes({stockCode("A"), stockCode("B"), stockCode("C")});
    ASSERT_EQ(1, newPO({{"A", 1}, {"B", 2}}, "ACME"));
    ASSERT_EQ(1, newPO({{"C", 1}}, "BOLT"));
    // The second PO voided: no key, its line removed.
    ASSERT_EQ(1, editPO(2, [](POFunc& po) { (*po.lines().at(0))->removed = 1; }));
    KeyIndex(POFunc::kHeaderIndexes[0]).remove(numberKey(2), 636);

    POFunc po(nullptr);
    EXPECT_EQ(1, po.vendorHasPOs("ACME"));
    EXPECT_EQ(0, po.vendorHasPOs("BOLT"));
    EXPECT_EQ(1, po.stockCodeHasPOs("B"));
    EXPECT_EQ(0, po.stockCodeHasPOs("C"));
    EXPECT_EQ(1, po.stockCodeRenameAllowed("A"));

    // A blocked line keeps its code and refuses the rename.
    std::vector<TPOItem> all = items();
    all.at(1).renameBlocked = 1;
    {
        FILE* f = std::fopen(dir.file("POITEMS.DAT").c_str(), "r+b");
        std::fseek(f, 111, SEEK_SET);
        std::fwrite(&all.at(1), sizeof(TPOItem), 1, f);
        std::fclose(f);
    }
    EXPECT_EQ(0, po.stockCodeRenameAllowed("A"));
    EXPECT_EQ(0, po.renameStockCode("A", "Z"));
    EXPECT_EQ(1, po.renameStockCode("B", "Y"));
    EXPECT_EQ("A", fieldText(items().at(1).stockCode));
    EXPECT_EQ("Y", fieldText(items().at(2).stockCode));
    EXPECT_EQ("C", fieldText(items().at(3).stockCode));  // removed lines are left alone
}

// A scan stopped by Cancel is no answer: the code counts as in use.
TEST_F(POFuncTest, ACancelledScanAnswersInUse) {
    seedCodes({stockCode("A")});
    ASSERT_EQ(1, newPO({{"A", 1}}));
    ui.onProgressStep = cancelAtStep(1);
    EXPECT_EQ(1, POFunc(nullptr).stockCodeHasPOs("B"));
    EXPECT_EQ(1, POFunc(nullptr).vendorHasPOs("BOLT"));
}

}  // namespace

namespace {

TEST_F(POFuncTest, TheStockCodeCommandsReachTheAnswersOnceRegistered) {
    seedCodes({stockCode("A")});
    ASSERT_EQ(1, newPO({{"A", 1}}));
    const auto po = usage::CodeHolder::purchaseOrders;
    EXPECT_EQ(usage::kCodeNotChecked, usage::codeInUse(po, nullptr, "A"));
    registerPurchaseOrderAnswers();
    EXPECT_EQ(usage::kCodeInUse, usage::codeInUse(po, nullptr, "A"));
    EXPECT_EQ(usage::kCodeUnused, usage::codeInUse(po, nullptr, "B"));
    EXPECT_EQ(1, usage::canRenameCode(po, nullptr, "A"));
    EXPECT_EQ(1, usage::renameCode(po, nullptr, "A", "B"));
    EXPECT_EQ("B", fieldText(items().at(1).stockCode));
}

// A PO with lines of both codes holds both, whether open or completed; two POs of one code each,
// or a line taken off the PO, do not.
TEST_F(POFuncTest, APOWithLinesOfBothCodesHoldsBoth) {
    seedCodes({stockCode("HAMMER"), stockCode("NAILS"), stockCode("SAW")});
    registerPurchaseOrderAnswers();
    const auto po = usage::CodeHolder::purchaseOrders;
    ASSERT_EQ(1, newPO({{"HAMMER", 1}}));
    ASSERT_EQ(1, newPO({{"NAILS", 2}, {"SAW", 1}}));
    EXPECT_EQ(usage::kCodeUnused, usage::documentHoldsBoth(po, nullptr, "NAILS", "HAMMER"));
    EXPECT_EQ(usage::kCodeInUse, usage::documentHoldsBoth(po, nullptr, "NAILS", "SAW"));
    EXPECT_EQ(usage::kCodeInUse, usage::documentHoldsBoth(po, nullptr, "SAW", "NAILS"));
    ASSERT_EQ(1, newPO({{"HAMMER", 3}, {"NAILS", 4}}));
    EXPECT_EQ(usage::kCodeInUse, usage::documentHoldsBoth(po, nullptr, "NAILS", "HAMMER"));
    // PO 3's NAILS line taken off: its key goes, and it is loaded no more.
    {
        const std::vector<TPOItem> all = items();
        KeyIndex lines(POFunc::kItemIndexes[0]);
        for (std::size_t n = 1; n < all.size(); ++n) {
            if (all[n].poNumber == 3 && fieldText(all[n].stockCode) == "NAILS") {
                ASSERT_EQ(KeyIndex::kFound, lines.remove("00000003", int32_t(n * 111)));
            }
        }
    }
    EXPECT_EQ(usage::kCodeUnused, usage::documentHoldsBoth(po, nullptr, "NAILS", "HAMMER"));
}

}  // namespace

namespace {

// The purge deletes the vendors no PO names, the lowest code included, and keeps one being
// edited.
TEST_F(POFuncTest, VendorPurgeKeepsVendorsOnPOsAndBeingEdited) {
    {
        RecordFile<TVendor> file(VendorFunc::kFile);
        ASSERT_GT(file.open(FileServices::kReadWrite), 0);
        for (const char* code : {"AAA", "ACME", "BOLT", "ZED"}) {
            file.clear();
            setFieldText(file.record().code, code);
            file.record().beingEdited = std::string(code) == "BOLT";
            ASSERT_GT(file.append(VendorFunc::kIndexes), 0);
        }
        file.close();
        POFunc po(nullptr);
        setFieldText(po.header().vendorCode, "ACME");
        ASSERT_EQ(1, po.savePO());
    }
    VendorFunc(nullptr).purge();
    const std::vector<TVendor> vendors = readRecords<TVendor>(dir.file("VENDOR.DAT"));
    ASSERT_EQ(5u, vendors.size());
    EXPECT_EQ((std::vector<int>{1, 0, 0, 1}),
              (std::vector<int>{vendors[1].deleted, vendors[2].deleted, vendors[3].deleted,
                                vendors[4].deleted}));
    EXPECT_EQ((Entries{{"ACME", 1226}, {"BOLT", 1839}}), indexEntries(dir.file("VENDOR.IDX"), 0));
}

}  // namespace
