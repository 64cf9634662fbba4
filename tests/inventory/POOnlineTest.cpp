// On-line purchase-order creation played over a temporary data directory: the proposals, the
// list actions, and the POs written per vendor, read back from the files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "inventory/POFunc.h"
#include "tests/inventory/POFixture.h"

using namespace invtest;

namespace {

// One stock record for seed. The tests fill it by position, so the order of the fields matters,
// and a row may leave off the vendor and the nonDepleting flag, which then stay empty and 0.
struct Code {
    const char* code;
    float onHand, allocated, onOrder, minimum, maximum;
    const char* vendor = "";
    uint8_t nonDepleting = 0;
};

class POOnlineTest : public POFixture {
  protected:
    // Writes the stock file and its index in list order, so the first code of the list is read
    // back as codes()[1], the second as codes()[2]. An empty list still opens and closes the file,
    // which leaves a stock file without codes.
    void seed(const std::vector<Code>& list) {
        CodeFunc f(nullptr);
        const int h = f.openDataFile(FileServices::kReadWrite);
        f.openIndex();
        // The cost of 2 differs from the vendor's last cost of 1.75 so that a test can tell which
        // of the two a dialog shows.
        for (const Code& c : list) {
            TStockCode r = stockCode(c.code, c.onHand, c.allocated, c.onOrder);
            setFieldText(r.description, std::string("Item ") + c.code);
            r.minimum = c.minimum;
            r.maximum = c.maximum;
            r.cost = 2;
            r.nonDepleting = c.nonDepleting;
            setFieldText(r.vendorHistory[0].vendorCode, c.vendor);
            r.vendorHistory[0].lastCost = 1.75f;
            f.record() = r;
            // The key is stored with the position writeRecord returns, so the record has to be
            // written first.
            f.addKey(fieldText(r.code), f.writeRecord(h, 0));
        }
        f.closeIndex();
        f.closeDataFile();
    }
    // Edits the line of the code: the quantity, then OK.
    static std::vector<std::string> edit(const char* code, const char* quantity) {
        // The steps have to start on the list, dialog 1064, and end there again, so several edits
        // can be joined. The line is found by its description, which seed builds from the code.
        return {std::string("select 102 Item ") + code, "click 90", "expect dialog 1065",
                std::string("set 105 ") + quantity,     "click 1",  "expect dialog 1064"};
    }
    int runOnline(std::vector<std::string> script) {
        return run(std::move(script), [](POFunc& po) { po.onlineCreation(); });
    }
    // Looks at the PO header file alone: a run that saves no PO does not even create it.
    bool wroteNothing() const { return !std::filesystem::exists(dir.file("POINFO.DAT")); }
};

// The projected stock is on hand less allocated plus on order. Below the minimum, the suggestion
// lifts it to the middle between minimum and maximum: with 3 projected, a minimum of 4 and a
// maximum of 10, the middle is 7 and 4 are suggested. The same sum gives 1 in the last row, where
// the middle of 6 and 2 is 4.
TEST(POReorderRuleTest, ProposesBelowTheMinimumHalfWayToTheMaximum) {
    struct Case {
        float onHand, allocated, onOrder, minimum, maximum;
        bool proposed;
        float suggested;
    } cases[] = {
        {5, 2, 0, 4, 10, true, 4.0f},  // projected 3
        {5, 2, 1, 4, 10, false, 0},    // projected 4: not below the minimum
        {2, 0, 0, 5, 10, true, 5.5f},  // not rounded
        {0, 0, 0, 0, 10, false, 0},    // a minimum of 0 only below 0
        {0, 1, 0, 0, 10, true, 6.0f},  // projected -1
        {3, 0, 0, 6, 2, true, 1.0f},   // a maximum below the minimum: below the shortfall
    };
    for (const Case& c : cases) {
        TStockCode code = stockCode("A", c.onHand, c.allocated, c.onOrder);
        code.minimum = c.minimum;
        code.maximum = c.maximum;
        // A value no row expects, so a proposal that leaves the quantity unset fails. For a code
        // that is not proposed the quantity is not looked at.
        float suggested = -99;
        EXPECT_EQ(c.proposed, POFunc::needsReorder(code, suggested))
            << c.onHand << " " << c.minimum;
        if (c.proposed) {
            EXPECT_FLOAT_EQ(c.suggested, suggested);
        }
    }
}

// A projects 3 against a minimum of 4 and is listed. B projects exactly 4 and C is non-depleting,
// so both stay out, C even with no stock at all.
TEST_F(POOnlineTest, ProposesOnlyDepletingCodesBelowTheirMinimum) {
    seed({{"A", 5, 2, 0, 4, 10, "ACME"},
          {"B", 5, 2, 1, 4, 10, "ACME"},
          {"C", 0, 0, 0, 4, 10, "ACME", 1}});
    // The suggestion of 4.00 appears only in the edit dialog, field 110. The line itself starts at
    // 0.00, so the total is 0.00 until the user enters a quantity. Cancelling a list that has
    // lines asks first, and No leads back to the list.
    ASSERT_EQ(
        ScriptDisplay::Passed,
        runOnline({"expect dialog 1064",
                   "expect text 103 Total: 0.00",
                   "expect text 102 A               Item A                   0.00     2.00  ACME",
                   "dump",
                   "click 90",
                   "expect dialog 1065",
                   "expect text 110 4.00",
                   "expect text 104 5.00",
                   "expect text 108 2.00",
                   "expect text 109 0.00",
                   "expect text 119 ACME",
                   "expect text 114 ACME                1.75",
                   "expect text 115",
                   "click 2",
                   "expect dialog 1064",
                   "click 2",
                   "expect message Cancel this function?",
                   "answer No",
                   "expect dialog 1064",
                   "click 2",
                   "expect message Cancel this function?",
                   "answer Yes"}))
        << transcript();
    // The dump puts list lines in quotes, so a quote followed by the code and a blank finds a line
    // that starts with that code.
    const std::string t = transcript();
    EXPECT_EQ(std::string::npos, t.find("\"B ")) << t;
    EXPECT_EQ(std::string::npos, t.find("\"C ")) << t;
    EXPECT_TRUE(wroteNothing());
}

// With 9 on hand against a minimum of 4 nothing is short. The list still opens, but Cancel ends it
// without the question, since there is no line to lose.
TEST_F(POOnlineTest, NothingProposedOpensAnEmptyListThatCancelsAtOnce) {
    seed({{"A", 9, 0, 0, 4, 10, "ACME"}});
    ASSERT_EQ(ScriptDisplay::Passed, runOnline({"expect dialog 1064", "dump", "click 2"}))
        << transcript();
    const std::string t = transcript();
    // Edit and delete need a line to work on, so both are disabled on an empty list.
    EXPECT_NE(std::string::npos, t.find("button 90 \"&E\" disabled")) << t;
    EXPECT_NE(std::string::npos, t.find("button 92 \"&D\" disabled")) << t;
}

// Unlike a stock file with nothing to reorder, one without codes ends the function before the list
// opens, so the script has no steps.
TEST_F(POOnlineTest, AnEmptyStockFileShowsNoDialog) {
    seed({});
    ASSERT_EQ(ScriptDisplay::Passed, runOnline({})) << transcript();
}

// A and C make up the PO for ACME and B the one for BOLT. D has no quantity, E no vendor, and F a
// vendor that starts with "@", so these three are ordered nowhere.
TEST_F(POOnlineTest, OnePOPerVendorWithTheLinesThatHaveAQuantityAndAVendor) {
    seedVendor("ACME");
    seedVendor("BOLT");
    seed({{"A", 0, 0, 0, 4, 10, "ACME"},
          {"B", 0, 0, 0, 4, 10, "BOLT"},
          {"C", 0, 0, 0, 4, 10, "ACME"},
          {"D", 0, 0, 0, 4, 10, "ACME"},
          {"E", 0, 0, 0, 4, 10, ""},
          {"F", 0, 0, 0, 4, 10, "@OLD"}});
    // C is edited before A to show that the order of entry does not decide the order on the PO.
    // The total counts lines without a vendor too: 3 + 2 + 5 + 6 + 7 is 23 pieces, at 2.00 each
    // 46.00.
    const auto script =
        join({{"expect dialog 1064"},
              edit("C", "3"),
              edit("A", "2"),
              edit("B", "5"),
              edit("E", "6"),  // no vendor
              edit("F", "7"),  // "@" empties the vendor
              {"expect text 102 F               Item F                   7.00     2.00  ",
               "expect text 103 Total: 46.00", "click 94"},
              toFile("ONLINE.TXT")});
    ASSERT_EQ(ScriptDisplay::Passed, runOnline(script)) << transcript();
    const std::vector<TPOHeader> h = headers();
    // Record 0 is not a PO, so two POs make three records and the first one is at index 1.
    ASSERT_EQ(3u, h.size());
    EXPECT_EQ(1, h[1].poNumber);
    EXPECT_EQ("ACME", fieldText(h[1].vendorCode));
    EXPECT_EQ(2, h[2].poNumber);
    EXPECT_EQ("BOLT", fieldText(h[2].vendorCode));
    // The lines are saved PO by PO and by code within each: A and C for PO 1, then B for PO 2.
    const std::vector<TPOItem> i = items();
    ASSERT_EQ(4u, i.size());
    EXPECT_EQ("A", fieldText(i[1].stockCode));
    EXPECT_EQ(1, i[1].poNumber);
    EXPECT_EQ("C", fieldText(i[2].stockCode));
    EXPECT_EQ(1, i[2].poNumber);
    EXPECT_EQ("B", fieldText(i[3].stockCode));
    EXPECT_EQ(2, i[3].poNumber);
    // On order rises only for lines that were saved. Indexes 4 to 6 are D, E and F, which stay at
    // 0 although E and F had quantities.
    const std::vector<TStockCode> c = codes();
    EXPECT_EQ(2.0f, c[1].onOrder);
    EXPECT_EQ(5.0f, c[2].onOrder);
    EXPECT_EQ(3.0f, c[3].onOrder);
    EXPECT_EQ(0.0f, c[4].onOrder);
    EXPECT_EQ(0.0f, c[5].onOrder);
    EXPECT_EQ(0.0f, c[6].onOrder);
    const std::string printed = readReportFile(dir.file("ONLINE.TXT"));
    EXPECT_NE(std::string::npos, printed.find("Item C")) << printed;
    EXPECT_NE(std::string::npos, printed.find("Item B")) << printed;
    EXPECT_EQ(std::string::npos, printed.find("Item E")) << printed;
}

// The quantity is entered before the vendor dialog opens. Since a line without a quantity makes no
// PO, the saved PO also shows that the quantity survives the change of vendor.
TEST_F(POOnlineTest, TheVendorButtonChoosesTheVendor) {
    seedVendor("ACME");
    seedVendor("BOLT");
    seed({{"A", 0, 0, 0, 4, 10, "ACME"}});
    const auto script =
        join({{"click 90", "expect dialog 1065", "set 105 4", "click 8", "expect dialog 1011",
               "set 101 BOLT", "click 1", "expect dialog 1065", "expect text 119 BOLT", "click 1",
               "expect dialog 1064", "click 94"},
              toFile("ONLINE.TXT")});
    ASSERT_EQ(ScriptDisplay::Passed, runOnline(script)) << transcript();
    ASSERT_EQ(2u, headers().size());
    EXPECT_EQ("BOLT", fieldText(headers()[1].vendorCode));
}

// The output is asked for even when no line has a quantity, and the report file is created but
// stays empty.
TEST_F(POOnlineTest, OKWithoutQuantitiesPrintsAnEmptyDocumentAndSavesNoPO) {
    seedVendor("ACME");
    seed({{"A", 0, 0, 0, 4, 10, "ACME"}});
    ASSERT_EQ(ScriptDisplay::Passed, runOnline(join({{"click 94"}, toFile("ONLINE.TXT")})))
        << transcript();
    EXPECT_TRUE(wroteNothing());
    EXPECT_EQ("", readReportFile(dir.file("ONLINE.TXT")));
}

// A quantity is entered here, so only the cancelled output dialog, 1026, keeps the PO from being
// made. The output must be settled before anything is saved or put on order.
TEST_F(POOnlineTest, NoOutputChosenSaysNothingWasCreated) {
    seedVendor("ACME");
    seed({{"A", 0, 0, 0, 4, 10, "ACME"}});
    ASSERT_EQ(ScriptDisplay::Passed,
              runOnline(join({edit("A", "3"),
                              {"click 94", "expect dialog 1026", "click 2",
                               "expect message No purchase orders were created.", "answer OK"}})))
        << transcript();
    EXPECT_TRUE(wroteNothing());
    EXPECT_EQ(0.0f, codes()[1].onOrder);
}

// B has 9 on hand and is not proposed, so it can be inserted by hand: 2 at 1.25 make 2.50.
// Inserting it again with 8 leaves the total at 2.50. Both the key and the button delete, and once
// the last line is gone Cancel no longer asks.
TEST_F(POOnlineTest, InsertTakesANewCodeOnceAndDeleteTakesALineOff) {
    seed({{"A", 0, 0, 0, 4, 10, "ACME"}, {"B", 9, 0, 0, 4, 10, "ACME"}});
    const auto script = std::vector<std::string>{
        "expect dialog 1064",
        "click 91",
        "expect dialog 1000",
        "set 103 B",
        "click 1",
        "expect dialog 1015",
        "set 105 2",
        "set 106 1.25",
        "click 1",
        "expect dialog 1064",
        "expect text 102 B               Item B                   2.00     1.25  ACME",
        "expect text 103 Total: 2.50",
        "key Insert",
        "expect dialog 1000",
        "set 103 B",
        "click 1",
        "expect dialog 1015",
        "set 105 8",
        "click 1",
        "expect dialog 1064",
        "expect text 103 Total: 2.50",
        "select 102 Item A",
        "key Delete",
        "expect message Confirm deletion of Item: A",
        "answer OK",
        "expect dialog 1064",
        "click 92",
        "expect message Confirm deletion of Item: B",
        "answer OK",
        "expect dialog 1064",
        "expect text 103 Total: 0.00",
        "dump",
        "click 2"};
    ASSERT_EQ(ScriptDisplay::Passed, runOnline(script)) << transcript();
    const std::string t = transcript();
    EXPECT_NE(std::string::npos, t.find("button 90 \"&E\" disabled")) << t;
    EXPECT_TRUE(wroteNothing());
}

// A vendor without a key gets its PO, printed without a vendor block of its own.
TEST_F(POOnlineTest, AVendorNotOnFileGetsItsPOWithAnEmptyVendorBlock) {
    seedVendor("ACME");
    seed({{"A", 0, 0, 0, 4, 10, "ACME"}, {"B", 0, 0, 0, 4, 10, "GONE"}});
    ASSERT_EQ(ScriptDisplay::Passed,
              runOnline(join({edit("A", "1"), edit("B", "1"), {"click 94"}, toFile("ONLINE.TXT")})))
        << transcript();
    // Record 0 and two POs: the unknown vendor does not stop its PO from being saved.
    ASSERT_EQ(3u, headers().size());
    EXPECT_EQ("GONE", fieldText(headers()[2].vendorCode));
    const std::string printed = readReportFile(dir.file("ONLINE.TXT"));
    // The PO for GONE is printed after the one for ACME, so a second match would mean that the
    // block of the previous vendor was carried over.
    const std::size_t first = printed.find("Acme Supply");
    ASSERT_NE(std::string::npos, first) << printed;
    EXPECT_EQ(std::string::npos, printed.find("Acme Supply", first + 1)) << printed;
}

TEST_F(POOnlineTest, APOThatCannotBeSavedIsNamed) {
    seedVendor("ACME");
    seed({{"A", 0, 0, 0, 4, 10, "ACME"}});
    // A directory under the file's name makes opening it for writing fail, whatever rights the
    // user running the test has.
    std::filesystem::create_directory(dir.file("POINFO.DAT"));
    ASSERT_EQ(ScriptDisplay::Passed,
              runOnline(join(
                  {edit("A", "1"),
                   {"click 94"},
                   toFile("ONLINE.TXT"),
                   {"expect message Unable to open required file.", "answer Cancel",
                    "expect message No purchase order could be saved for: ACME", "answer OK"}})))
        << transcript();
    // The quantity of a PO that was not saved must not be put on order. wroteNothing cannot be
    // used here, since the directory itself exists under that name.
    EXPECT_EQ(0.0f, codes()[1].onOrder);
}

}  // namespace
