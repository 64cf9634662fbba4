// Receiving against a PO and direct receiving played on the script display; the stock, PO and
// serial files are read back afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "inventory/POFunc.h"
#include "inventory/POReceivingDialogs.h"
#include "inventory/SerialFunc.h"
#include "services/zAbstractPrinterDisplay.h"
#include "storage/Collections.h"
#include "storage/TSerialStruct.h"
#include "tests/inventory/POFixture.h"

using namespace invtest;

namespace {

// The tests seed stock and a PO, play a script through receive and then compare the files. Seeded
// records are read back from index 1, so A, B and C are codes()[1] to codes()[3].
class POReceivingTest : public POFixture {
  protected:
    // Codes A and B (on hand 5, cost 1.50, A with five prices); C serialized.
    void seedStock() {
        // The vendor is seeded as well, since direct receiving asks for one by its code. C starts
        // at 0 on hand, so its stock afterwards is exactly the number of serial units received.
        CodeFunc f(nullptr);
        const int h = f.openDataFile(FileServices::kReadWrite);
        f.openIndex();
        for (const char* code : {"A", "B", "C"}) {
            TStockCode r = stockCode(code, code[0] == 'C' ? 0 : 5);
            setFieldText(r.description, std::string("Item ") + code);
            setFieldText(r.manufacturer, "Maker");
            setFieldText(r.location, "Shelf 2");
            r.cost = 1.5f;
            r.serialized = code[0] == 'C' ? 1 : 0;
            if (code[0] == 'A') {
                r.listPrice = 10;
                r.salePrice = 9;
                r.discount1 = 1.5f;
                r.discount2 = 0;
                r.discount3 = 2.5f;
            }
            f.record() = r;
            f.addKey(code, f.writeRecord(h, 0));
        }
        f.closeIndex();
        f.closeDataFile();
        seedVendor();
    }
    std::vector<TSerialStruct> units() const {
        return readRecords<TSerialStruct>(dir.file("SERIAL.DAT"));
    }
    // Reads the file unchanged in binary mode, so that two states can be compared byte by byte. A
    // file that cannot be opened gives an empty string.
    std::string bytes(const char* name) const {
        std::ifstream in(dir.file(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // The questions after OK, each answered No; with the pricing one when asked.
    static std::vector<std::string> noFollowUps(bool pricing = false) {
        // The order is fixed: the printed list, then pricing, then labels. The pricing question
        // has to be put between the other two, because the script expects the messages in turn.
        std::vector<std::string> s = {
            "expect message Do you wish to print a list of the items just received?", "answer No"};
        if (pricing)
            s.insert(s.end(),
                     {"expect message Do you wish to update pricing information?", "answer No"});
        s.insert(s.end(),
                 {"expect message Do you wish to print labels for the items just received?",
                  "answer No"});
        return s;
    }
    // OK without a selection takes the first PO of the list. The steps end on the receiving
    // dialog, 1018, where the scripts carry on.
    static std::vector<std::string> pickFirst() {
        return {"expect dialog 1017", "click 1", "expect dialog 1018"};
    }
    int receive(const std::vector<std::string>& script) {
        return run(script, [](POFunc& po) { po.receivePO(); });
    }
};

// A has 4 of 10 received and B all 5 of 5. B can therefore no longer be edited, and receiving all
// takes only the 6 still due for A.
TEST_F(POReceivingTest, ReceiveAllCompletesThePOAndPostsWhatWasStillDue) {
    seedStock();
    seedPO({{"A", 10, 4}, {"B", 5, 5}});
    // Read after the PO is seeded and before receiving, so the checks below measure only what
    // receiving changed.
    const TStockCode a = codes()[1];
    ASSERT_EQ(
        ScriptDisplay::Passed,
        receive(join({pickFirst(),
                      {"expect text 101 ACME", "expect text 102 A", "select 102 B", "click 90",
                       "expect message The item selected has already been completed.  "
                       "Further modification is not possible.",
                       "answer OK", "expect dialog 1018", "click 10", "expect text 102 B",
                       "select 102 A", "expect text 102    10.00    10.00", "click 94"},
                      noFollowUps()})))
        << transcript();
    EXPECT_EQ(a.onHand + 6, codes()[1].onHand);
    EXPECT_EQ(a.onOrder - 6, codes()[1].onOrder);
    // The 4 received earlier and the 6 received now add up on the PO line.
    EXPECT_EQ(10.0f, items()[1].quantityReceived);
    EXPECT_EQ(1, headers()[1].completed);
    // The mark for a PO being edited has to be off again once receiving ends.
    EXPECT_EQ(0, headers()[1].beingEdited);
    // This index holds the outstanding POs, so completing the only one leaves it empty.
    EXPECT_TRUE(keys("PO_OUT.IDX").empty());
}

// The excess goes into stock and onto the PO line but not into on order: 12 received against 10
// ordered raise on hand by 12 and lower on order by 10, to 0 and not to -2.
TEST_F(POReceivingTest, MoreThanOrderedIsTakenAsEntered) {
    seedStock();
    seedPO({{"A", 10}});
    const TStockCode a = codes()[1];
    ASSERT_EQ(ScriptDisplay::Passed,
              receive(join({pickFirst(),
                            {"click 90", "expect dialog 1019", "set 105 12", "set 106 1.75",
                             "click 1", "expect dialog 1018", "click 94"},
                            noFollowUps()})))
        << transcript();
    EXPECT_EQ(a.onHand + 12, codes()[1].onHand);
    // Only the 10 still to come leave on order.
    EXPECT_EQ(10.0f, a.onOrder);
    EXPECT_EQ(0.0f, codes()[1].onOrder);
    EXPECT_EQ(12.0f, items()[1].quantityReceived);
    // The cost entered while receiving replaces the cost on the PO line.
    EXPECT_EQ(1.75f, items()[1].cost);
    EXPECT_EQ(1, headers()[1].completed);
}

// Quantities entered in the dialog stay in memory until OK. Cancel must leave the stock, line and
// header files exactly as they were, including any mark set while the PO was open.
TEST_F(POReceivingTest, CancelAfterEnteringQuantitiesChangesNoByte) {
    seedStock();
    seedPO({{"A", 10}, {"B", 3}});
    // Taken after seeding, so the files already hold the PO.
    const std::string count = bytes("COUNT.DAT"), poItems = bytes("POITEMS.DAT"),
                      poInfo = bytes("POINFO.DAT");
    ASSERT_EQ(ScriptDisplay::Passed,
              receive(join(
                  {pickFirst(),
                   {"click 10", "click 2", "expect message Cancel this function?", "answer Yes"}})))
        << transcript();
    EXPECT_EQ(count, bytes("COUNT.DAT"));
    EXPECT_EQ(poItems, bytes("POITEMS.DAT"));
    EXPECT_EQ(poInfo, bytes("POINFO.DAT"));
    // Equal bytes show only that the mark is as it was before, so its value is checked as well.
    EXPECT_EQ(0, headers()[1].beingEdited);
}

// Receiving all leaves a serialized line at 0.00, because its quantity comes from the units
// entered. Editing it opens dialog 1020 instead of 1019, and the range SN001 to SN003 makes three
// units, which set the received quantity to 3.00.
TEST_F(POReceivingTest, SerialUnitsCarryThePOTheLineCostAndToday) {
    seedStock();
    seedPO({{"C", 3}});
    ASSERT_EQ(ScriptDisplay::Passed,
              receive(join({pickFirst(),
                            {"click 10", "expect text 102     3.00     0.00", "click 90",
                             "expect dialog 1020", "set 106 20.00", "click 1", "expect dialog 1023",
                             "click 91", "expect dialog 1021", "set 101 SN001", "set 102 SN003",
                             "click 1", "expect dialog 1023", "click 94", "expect dialog 1018",
                             "expect text 102     3.00     3.00", "click 94"},
                            noFollowUps()})))
        << transcript();
    const std::vector<TSerialStruct> got = units();
    // Record 0 is not a unit, so three units make four records.
    ASSERT_EQ(4u, got.size()) << transcript();
    for (int n = 1; n <= 3; ++n) {
        const TSerialStruct& u = got[n];
        EXPECT_EQ("SN00" + std::to_string(n), fieldText(u.serialNumber));
        EXPECT_EQ(1, u.poNumber);
        EXPECT_EQ(20.0f, u.cost);
        // The expected date is a constant, so the test depends on the day being fixed in its
        // environment.
        EXPECT_EQ("20260603", fieldText(u.dateReceived));
        // Stock numbers run on without a gap in the order of the serial numbers. They are compared
        // with the first unit, so the test does not depend on where the numbering starts.
        EXPECT_EQ(got[1].stockNumber + n - 1, u.stockNumber);
    }
    EXPECT_EQ(3.0f, codes()[3].onHand);
    EXPECT_EQ(3.0f, items()[1].quantityReceived);
}

// With no line still due, OK completes the PO at once and takes it off the outstanding index,
// although nothing was received.
TEST_F(POReceivingTest, APOWithoutLinesIsCompletedByReceiving) {
    seedStock();
    seedPO({});
    ASSERT_EQ(ScriptDisplay::Passed, receive(join({pickFirst(), {"click 94"}, noFollowUps()})))
        << transcript();
    EXPECT_EQ(1, headers()[1].completed);
    EXPECT_TRUE(keys("PO_OUT.IDX").empty());
}

TEST_F(POReceivingTest, ThePricingQuestionComesOnlyWhenTheSettingAllowsIt) {
    seedStock();
    seedPO({{"A", 2}});
    // Without this setting the pricing question is not asked, as the scripts of the other tests
    // show.
    configRecord->priceAdjustWhileReceiving = 1;
    // The cost changed (1.50 to 3.00): A takes the suggested prices, written alone.
    const TStockCode before = codes()[1];
    // Button 16 of dialog 1116 takes the suggested prices, and OK there leads back to the list,
    // 1117. The OK of the list is what accepts them, before the question about labels.
    ASSERT_EQ(ScriptDisplay::Passed,
              receive(join({pickFirst(),
                            {"click 90",
                             "expect dialog 1019",
                             "set 105 2",
                             "set 106 3.00",
                             "click 1",
                             "expect dialog 1018",
                             "click 94",
                             "expect message Do you wish to print a list of the items just "
                             "received?",
                             "answer No",
                             "expect message Do you wish to update pricing information?",
                             "answer Yes",
                             "expect dialog 1117",
                             "click 90",
                             "expect dialog 1116",
                             "click 16",
                             "click 1",
                             "expect dialog 1117",
                             "click 1",
                             "expect message Do you wish to print labels for the items just "
                             "received?",
                             "answer No"}})))
        << transcript();
    TStockCode want = codes()[1];
    // Goes through the text the dialog shows, so the expected price has the same rounding to
    // cents. At a cost going from 1.50 to 3.00, a list price of 10 becomes 20.00.
    const auto suggested = [&](float p) {
        return std::stof(priceLevelText(before.cost, 3.0f, p).suggested);
    };
    EXPECT_EQ(suggested(before.listPrice), want.listPrice);
    EXPECT_EQ(suggested(before.salePrice), want.salePrice);
    EXPECT_EQ(suggested(before.discount3), want.discount3);
    // Nothing but the five prices changed after the posting.
    want.listPrice = before.listPrice;
    want.salePrice = before.salePrice;
    want.discount1 = before.discount1;
    want.discount2 = before.discount2;
    want.discount3 = before.discount3;
    want.onHand -= 2;
    want.onOrder += 2;
    want.cost = before.cost;
    EXPECT_EQ(0, std::memcmp(&want, &before, sizeof want));
}

// A line received without a PO shows -1.00 where the ordered quantity would stand. Entering A a
// second time leads straight back to the list without the quantity dialog, so a code has one line
// and its 2 pieces are posted once.
TEST_F(POReceivingTest, DirectReceivingPostsWithoutAnyPOFile) {
    seedStock();
    const TStockCode a = codes()[1];
    ASSERT_EQ(ScriptDisplay::Passed, run(join({{"expect dialog 1011",
                                                "set 101 ACME",
                                                "click 1",
                                                "expect dialog 1027",
                                                "click 91",
                                                "expect dialog 1000",
                                                "set 103 A",
                                                "click 1",
                                                "expect dialog 1019",
                                                "set 105 2",
                                                "set 106 1.75",
                                                "click 1",
                                                "expect dialog 1027",
                                                "expect text 102    -1.00     2.00",
                                                "click 91",
                                                "expect dialog 1000",
                                                "set 103 A",
                                                "click 1",
                                                "expect dialog 1027",
                                                "click 94"},
                                               noFollowUps()}),
                                         [](POFunc& po) { po.directReceiving(); }))
        << transcript();
    EXPECT_EQ(a.onHand + 2, codes()[1].onHand);
    // Nothing was ordered, so on order must not go down.
    EXPECT_EQ(a.onOrder, codes()[1].onOrder);
    // The vendor chosen at the start is recorded as the first in the vendor history of the code.
    EXPECT_EQ("ACME", fieldText(codes()[1].vendorHistory[0].vendorCode));
    EXPECT_FALSE(std::filesystem::exists(dir.file("POINFO.DAT")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("POITEMS.DAT")));
}

// The margin is the part of the price above cost: 10.00 at a cost of 6.00 gives 40%. The suggested
// price keeps that part at the new cost, 7.50 / 0.60 = 12.50. A price below cost gives a negative
// margin and stays below cost, so 8.00 at 10.00 becomes 6.00.
TEST(PriceLevelText, KeepsTheMarginAtTheNewCost) {
    struct Case {
        float current, next, price;
        const char* margin;
        const char* suggested;
    };
    // Two rows avoid a division by zero. A price of 0 has no margin and suggests the new cost
    // itself. A current cost of 0 means a margin of 100%, which no price can keep at a cost above
    // 0, so the old price of 10.00 stays.
    const Case cases[] = {
        {6.00f, 7.50f, 10.00f, "40.00%", "12.50"},  {6.00f, 7.50f, 0.00f, "0.00%", "7.50"},
        {0.00f, 7.50f, 10.00f, "100.00%", "10.00"}, {10.00f, 7.50f, 8.00f, "-25.00%", "6.00"},
        {6.00f, 7.50f, 6.00f, "0.00%", "7.50"},
    };
    for (const Case& c : cases) {
        const PriceLevelText got = priceLevelText(c.current, c.next, c.price);
        EXPECT_EQ(c.margin, got.margin) << c.current << " " << c.price;
        EXPECT_EQ(c.suggested, got.suggested) << c.current << " " << c.price;
    }
}

}  // namespace

namespace {

// A serialized line of three units and a line received only before (not listed).
TEST_F(POReceivingTest, TheReceivingListShowsTheLinesReceivedNowWithTheirUnits) {
    // The PO exists only in memory: the list is printed from its lines, without any PO or stock
    // file.
    POFunc po(nullptr);
    po.header().poNumber = 7;
    const auto add = [&](const char* code, float ordered, float before, float now) {
        auto* line = new TLineItem;
        setFieldText(line->code, code);
        setFieldText(line->description, std::string("Part ") + code);
        setFieldText(line->manufacturer, "Maker");
        setFieldText(line->location, "Shelf 2");
        line->ordered = ordered;
        line->before = before;
        line->now = now;
        line->cost = 12.5f;
        po.lines().insert(line);
        // Returned so that the caller can still add serial units to the line after it was
        // inserted.
        return line;
    };
    // The 4 pieces came in earlier and none now, so this line must be missing from the golden
    // file.
    add("A", 10, 4, 0);
    TLineItem* radio = add("R", 5, 1, 3);
    radio->serialized = 1;
    auto units = std::make_unique<SortedSerialItems>(50, 50);
    for (int n = 1; n <= 3; ++n) {
        auto* unit = new TSerialStruct("R", ("SN00" + std::to_string(n)).c_str());
        unit->stockNumber = 1000 + n;
        units->insert(unit);
    }
    // The line takes over the units, and the local pointer is empty from here on.
    radio->serials = std::move(units);
    const std::string path = dir.file("OUT.RPT");
    {
        // Destroyed at the end of the block, before the report is read back.
        auto device = std::make_unique<zAbstractPrinterDisplay>();
        device->outputToFile(nullptr, createReportFile(path), path.c_str());
        device->startDoc("Receiving List");
        po.printReceivingList(*device);
        device->endDoc();
    }
    expectGolden("receiving_list.txt", readReportFile(path));
}

// Only the lines received now at a changed cost are offered: Discount 3's margin shows in 118.
TEST_F(POReceivingTest, PriceModificationOffersChangedCostsReceivedNow) {
    POFunc po(nullptr);
    const auto add = [&](const char* code, float cost, float now) {
        auto* line = new TLineItem;
        setFieldText(line->code, code);
        // The stock cost is the same for every line, so the line cost alone decides whether the
        // cost counts as changed.
        line->stockCost = 6;
        line->cost = cost;
        line->now = now;
        // The fifth price is Discount 3. With 10 at a cost of 6 its margin is 40%, and at 7.50 the
        // suggestion is 12.50, as in the table of PriceLevelText.
        line->prices[4] = 10;
        po.lines().insert(line);
    };
    add("A", 6, 2);    // unchanged cost
    add("B", 7.5, 0);  // nothing received now
    // A negative quantity, goods going back, counts as received now. The test is for a quantity
    // other than 0, not for one above it.
    add("C", 7.5, -2);
    start({"expect dialog 1117",
           "expect text 101 C                      -2.00         6.00         7.50", "click 90",
           "expect dialog 1116", "expect text 118 40.00%", "expect text 111 12.50", "click 2",
           "expect dialog 1117", "click 2"});
    // Leaving the list with Cancel returns -1.
    EXPECT_EQ(-1, po.modifyPrices());
    EXPECT_EQ(ScriptDisplay::Passed, finish()) << transcript();
    // Button 90 opened C without a selection, and here the dialog output is searched for a line
    // that starts with A.
    EXPECT_EQ(std::string::npos, transcript().find("\"A ")) << transcript();
}

}  // namespace
