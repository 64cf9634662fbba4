// The PO Backorder, Summary and Detailed PO History reports on the report device in file mode,
// compared with golden files. Run with KV_UPDATE_GOLDEN=1 to write them again after a meant
// change.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "inventory/POReports.h"
#include "services/ReportResources.h"
#include "services/zAbstractPrinterDisplay.h"
#include "storage/Env.h"
#include "tests/inventory/CodeFixture.h"
#include "tests/inventory/POTestSupport.h"
#include "tests/support/GoldenSupport.h"

using namespace invtest;

namespace {

// Only the description and the category vary. The other texts are the same for each code, so a
// difference between two codes in a golden file comes from these two arguments or the code itself.
TStockCode described(const char* code, const char* description, const char* category) {
    TStockCode r = stockCode(code);
    setFieldText(r.description, description);
    setFieldText(r.manufacturer, "Maker");
    setFieldText(r.model, "M1");
    setFieldText(r.category, category);
    setFieldText(r.subCategory, "SUB");
    return r;
}

class POReportsTest : public CodeFixture {
  protected:
    // The scoped environment is built from day_, which is declared before it and so exists first
    // and is destroyed last. Keep the two members in that order.
    POReportsTest() : scopedEnv_(day_) {
        setFieldText(configRecord->companyName, "Corner Radio");
        configRecord->pricePrecision = 2;
    }
    // Runs body on a report file; the text written.
    std::string report(const std::function<void(POReports&, zAbstractPrinterDisplay&)>& body,
                       const std::function<void(POReports&)>& setUp = {}) {
        const std::string path = dir.file("OUT.RPT");
        {
            // The inner block destroys the reports and the device before the file is read back, so
            // whatever they still hold is gone by then.
            auto device = std::make_unique<zAbstractPrinterDisplay>();
            device->outputToFile(nullptr, createReportFile(path), path.c_str());
            POReports reports(nullptr);
            // The criteria are set before the document starts. An empty setUp is skipped, because
            // calling an empty std::function throws.
            if (setUp) setUp(reports);
            device->startDoc("Report");
            body(reports, *device);
            device->endDoc();
        }
        return readReportFile(path);
    }
    std::string backorders() {
        return report([](POReports& r, zAbstractPrinterDisplay& d) { r.printBackorders(d); });
    }
    std::string history(int16_t command, const std::function<void(POReports&)>& setUp = {}) {
        return report(
            [command](POReports& r, zAbstractPrinterDisplay& d) {
                // Each print gets a new summary collection, so totals from one history print can't
                // carry into the next.
                SummaryCodeCollection summary(50, 50, kOrderByCode, 0);
                r.printHistory(d, summary, command);
            },
            setUp);
    }

    ConfigGuard config;

  private:
    FixedDay day_;
    ScopedEnv scopedEnv_;
};

// PO 1: A 10 received 4, B 10 received 10; PO 2 (vendor ZED): A 3; PO 3: B 2, all received
// (completed); PO 4: A 2.
void fourPOs() {
    ASSERT_EQ(1, savePO({{"A", 10, 4}, {"B", 10, 10}}, "ACME", 1.25f));
    ASSERT_EQ(2, savePO({{"A", 3}}, "ZED", 1.5f));
    ASSERT_EQ(3, savePO({{"B", 2, 2}}, "BETA", 0.125f));
    // Sets completed in the header of PO 3 and takes its key out of the second header index. The
    // header and item records stay on file, so a report can still reach the PO another way.
    completePO(3);
    ASSERT_EQ(4, savePO({{"A", 2}}, "ACME", 1.25f));
}

// The whole year to today.
void thisYear(POReports& r) {
    CriteriaFunc::setBound(r.criteria.dateBegin, "20260101");
    CriteriaFunc::setBound(r.criteria.dateEnd, "20260603");
}

TEST_F(POReportsTest, BackorderListsWhatIsStillToComeUnderEachPO) {
    seedCodes({described("A", "Antenna", "RADIO"), described("B", "Battery", "POWER")});
    fourPOs();
    expectGolden("po_backorder.txt", backorders());
}

TEST_F(POReportsTest, BackorderCostsFollowThePricePrecision) {
    seedCodes({described("A", "Antenna", "RADIO")});
    ASSERT_EQ(1, savePO({{"A", 10, 4}}, "ACME", 1.125f));
    for (int precision : {2, 3, 4}) {
        // Each pass changes the shared config record and prints the whole report again to the same
        // path.
        configRecord->pricePrecision = uint8_t(precision);
        // 1.125 is exact in binary, so at two places it is a true tie, and the expected digit is
        // the even one: 1.12, not 1.13. Each text is nine columns wide and ends its line.
        const std::string cost = precision == 2   ? "     1.12\r\n"
                                 : precision == 3 ? "    1.125\r\n"
                                                  : "   1.1250\r\n";
        // The text begins with the 10 ordered and 4 received of the one line, so the cost is
        // matched on that line and not elsewhere in the report.
        EXPECT_NE(std::string::npos, backorders().find("    10.00      4.00 " + cost)) << precision;
    }
}

TEST_F(POReportsTest, AnEmptyBackorderIndexGivesAnEmptyDocument) {
    // No PO is saved here, so startDoc and endDoc run around a report with nothing to print, and
    // even the company name must not appear.
    EXPECT_EQ("", backorders());
}

TEST_F(POReportsTest, SummaryAddsEachCodeOverThePOs) {
    seedCodes({described("A", "Antenna", "RADIO"), described("B", "Battery", "POWER")});
    // A is ordered 5 and 3 over the two POs, 8 in all, with 4 received on the first. B is on one
    // PO only, so the summary has both a code that is added up and one that is not.
    ASSERT_EQ(1, savePO({{"A", 5, 4}, {"B", 1}}));
    ASSERT_EQ(2, savePO({{"A", 3}}));
    expectGolden("po_summary_history.txt", history(POReports::kSummary, thisYear));
}

TEST_F(POReportsTest, DetailedWithVendorBoundsInBothOrders) {
    seedCodes({described("A", "Antenna", "RADIO"), described("B", "Battery", "POWER")});
    fourPOs();
    for (int16_t sort : {ID_SORT_STOCK_CODE, ID_SORT_PO_NUMBER}) {
        // ACME and BETA lie between A and M and ZED does not, so PO 2 is left out while POs 1, 3
        // and 4 are within the bounds.
        const std::string text = history(POReports::kDetailed, [sort](POReports& r) {
            thisYear(r);
            CriteriaFunc::setBound(r.criteria.vendorBegin, "A");
            CriteriaFunc::setBound(r.criteria.vendorEnd, "M");
            r.criteria.sortOrder = sort;
        });
        expectGolden(
            sort == ID_SORT_STOCK_CODE ? "po_detailed_by_code.txt" : "po_detailed_by_number.txt",
            text);
    }
}

// An item whose code has no entry prints with an empty stock record, not the one before.
TEST_F(POReportsTest, AnItemOfAPurgedCodePrintsWithoutTexts) {
    seedCodes({described("A", "Antenna", "RADIO")});
    // Q is never seeded, so its item is saved without a stock code record to go with it.
    ASSERT_EQ(1, savePO({{"A", 1}, {"Q", 2}}));
    // By code: A, then Q.
    const std::string text = history(POReports::kDetailed, [](POReports& r) {
        thisYear(r);
        r.criteria.sortOrder = ID_SORT_STOCK_CODE;
    });
    EXPECT_NE(std::string::npos, text.find("Antenna")) << text;
    // The line break before Q finds the item line that starts with the code. Searching on from
    // there passes over the line of A, where Antenna is expected.
    const std::size_t q = text.find("\nQ ");
    ASSERT_NE(std::string::npos, q) << text;
    EXPECT_EQ(std::string::npos, text.find("Antenna", q)) << text;
}

}  // namespace
