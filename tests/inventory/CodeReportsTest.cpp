// The inventory and serialized-stock reports written to report files over small data
// directories, compared with the golden files in tests/inventory/golden/. After a meant change
// of a report, KV_UPDATE_GOLDEN=1 rewrites the golden files from the reports produced.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "inventory/CodeReports.h"
#include "inventory/InventoryResources.h"
#include "inventory/SerialReports.h"
#include "services/ReportResources.h"
#include "services/zAbstractPrinterDisplay.h"
#include "storage/Env.h"
#include "storage/TConfig.h"
#include "storage/TextField.h"
#include "tests/inventory/CodeFixture.h"
#include "tests/inventory/InventoryTestSupport.h"
#include "tests/support/ScriptedProgram.h"

using namespace invtest;

namespace {

// March 5, 2026, noon.
struct FixedDay : Env {
    // The month counts from 0 and the year from 1900. Noon leaves room on both sides, so an hour's
    // shift for daylight saving can't move the printed date.
    std::time_t now() override {
        std::tm day{};
        day.tm_year = 126;
        day.tm_mon = 2;
        day.tm_mday = 5;
        day.tm_hour = 12;
        return std::mktime(&day);
    }
};

// Filled by position in the tests, so the order of the members matters: makeCode({"B-LOW", 10, 20,
// 4, 0, 0, 3}) has minimum 10, maximum 20, 4 on hand and cost 3. Members left off at the end keep
// their defaults, and a new member belongs at the end.
struct Stock {
    const char* code;
    float minimum = 0, maximum = 0, onHand = 0, allocated = 0, onOrder = 0;
    float cost = 0, listPrice = 0, salePrice = 0;
    const char* category = "";
    const char* manufacturer = "";
};

// The description is made from the code, while model, location and subcategory are the same for
// all records. That keeps the golden files steady; a test that needs another value overwrites the
// field afterwards.
TStockCode makeCode(const Stock& s) {
    TStockCode r = stockCode(s.code, s.onHand, s.allocated, s.onOrder);
    r.minimum = s.minimum;
    r.maximum = s.maximum;
    r.cost = s.cost;
    r.listPrice = s.listPrice;
    r.salePrice = s.salePrice;
    setFieldText(r.category, s.category);
    setFieldText(r.manufacturer, s.manufacturer);
    setFieldText(r.description, std::string("Item ") + s.code);
    setFieldText(r.model, "M1");
    setFieldText(r.location, "SHELF 1");
    setFieldText(r.subCategory, "SUB");
    return r;
}

// Splits at CR LF. Text behind the last line end is dropped, so a report that ends its last line
// properly yields no empty row at the end, and an empty report yields no rows.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        out.push_back(text.substr(start, end - start));
    return out;
}

// Prints reports through a real printer display into a file and hands back the text. The clock is
// fixed, and company name and price precision are set here, because headings and amounts depend on
// them and must match the golden files byte for byte. Tests seed the records first, then call one
// of the report helpers, then compare the text as a whole or row by row.
class CodeReportsTest : public ScriptedProgramTest {
  protected:
    CodeReportsTest() : env_(day_), ui_(scriptedUi) {
        start({});
        setFieldText(configRecord->companyName, "Harbor Street Hardware");
        configRecord->pricePrecision = 2;
    }

    static void seed(const std::vector<TStockCode>& records) { writeStockCodes(records); }
    void seedUnits(const std::vector<TSerialStruct>& units) {
        SerialFunc f(nullptr);
        const int h = f.openDataFile(FileServices::kReadWrite);
        f.openIndexes();
        for (TSerialStruct u : units) {
            // The unit is written first because its keys have to carry the offset that writeUnit()
            // returns. Both the data file and the indexes are closed again before a report opens
            // them.
            const int32_t at = f.writeUnit(h, 0, u);
            f.addKeys(fieldText(u.stockCode), fieldText(u.serialNumber), u.stockNumber, at);
        }
        f.closeIndexes();
        f.closeDataFile();
    }

    // The report printed into a report file, as the commands print it.
    template <class Print>
    std::string report(Print print) {
        // Each call uses the same file name and returns the contents, so a test can print several
        // reports one after the other and keep their texts.
        const std::string path = dir.file("REPORT.RPT");
        {
            // The inner block ends the device's life before the file is read back, so the report
            // is complete by then.
            zAbstractPrinterDisplay device;
            device.outputToFile(nullptr, FileServices::openFile(path, FileServices::kCreate),
                                path.c_str());
            device.startDoc("Stock Report");
            print(device);
            device.endDoc();
        }
        // Binary, so that the CR LF line ends reach the comparison unchanged.
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The result must be 1, and that includes a report cancelled part way, which still prints its
    // totals.
    std::string stockReport(int16_t command) {
        return report([&](zAbstractPrinterDisplay& d) {
            CodeReports reports(nullptr);
            EXPECT_EQ(1, reports.printStockReport(d, command));
        });
    }
    // The result is left unchecked here, as a test also uses this helper for a report that is
    // cancelled while it gathers its codes.
    std::string selectiveReport(int16_t command, int16_t sortOrder) {
        return report([&](zAbstractPrinterDisplay& d) {
            CodeReports reports(nullptr);
            reports.criteria.sortOrder = sortOrder;
            reports.printSelectiveReport(d, command);
        });
    }
    // The bounds go through setBound(), as the criteria do elsewhere, and the result must be 1
    // even when no unit lies in the range.
    std::string serializedReport(const char* codeBegin, const char* codeEnd = "") {
        return report([&](zAbstractPrinterDisplay& d) {
            SerialReports reports(nullptr);
            CriteriaFunc::setBound(reports.criteria.codeBegin, codeBegin);
            CriteriaFunc::setBound(reports.criteria.codeEnd, codeEnd);
            EXPECT_EQ(1, reports.printSerializedReport(d));
        });
    }

    // Needs KV_SOURCE_DIR in the environment to find the golden directory. A golden file that
    // doesn't exist reads as empty text, so the comparison fails and shows the report produced.
    void expectGolden(const char* name, const std::string& produced) {
        const std::filesystem::path path =
            std::filesystem::path(std::getenv("KV_SOURCE_DIR")) / "tests/inventory/golden" / name;
        // The temporary stream is closed at the end of the statement, so the file is complete when
        // it is read below. In an update run the report is therefore compared with itself and
        // passes; the changed golden files have to be looked over by hand.
        if (std::getenv("KV_UPDATE_GOLDEN")) std::ofstream(path, std::ios::binary) << produced;
        std::ifstream in(path, std::ios::binary);
        std::stringstream golden;
        golden << in.rdbuf();
        EXPECT_EQ(golden.str(), produced) << name;
    }

    // Tests set its progress hook to cancel a report and read the progress titles it has
    // collected.
    ScriptedUi scriptedUi;

  private:
    // The order matters: env_ refers to day_ and ui_ to scriptedUi, so both targets are declared,
    // and thus built, before them and outlive them.
    FixedDay day_;
    ScopedEnv env_;
    ScopedRecordFileUi ui_;
};

// At the bounds: a code at its minimum or maximum is on neither list; a non-depleting code
// only on Stock by Code.
std::vector<TStockCode> boundsCodes() {
    // The projected quantity is what meets the bounds: D-ATMIN has 12 - 4 + 2 = 10, exactly its
    // minimum, and E-ATMAX has 18 - 3 + 5 = 20, exactly its maximum. F-NONDEP with 100 against a
    // maximum of 20 would be overstock if it were not non-depleting.
    TStockCode nonDepleting = makeCode({"F-NONDEP", 10, 20, 100, 0, 0, 1.5f});
    nonDepleting.nonDepleting = 1;
    return {
        makeCode({"A-MID", 10, 20, 15, 0, 0, 2.25f}), makeCode({"B-LOW", 10, 20, 4, 0, 0, 3}),
        makeCode({"C-HIGH", 10, 20, 25, 0, 0, 1}),    makeCode({"D-ATMIN", 10, 20, 12, 4, 2, 10}),
        makeCode({"E-ATMAX", 10, 20, 18, 3, 5, 4}),   nonDepleting};
}

TEST_F(CodeReportsTest, StockByCodeOverstockAndReorderAtTheBounds) {
    seed(boundsCodes());
    expectGolden("stock-by-code.txt", stockReport(CM_REPORTS_INVENTORY_STOCK_BY_CODE));
    const std::string over = stockReport(CM_REPORTS_INVENTORY_OVERSTOCK);
    expectGolden("overstock.txt", over);
    // Both amounts lead back to the middle of the range, (10 + 20) / 2 = 15: C-HIGH has 25 - 15 =
    // 10 too many, and B-LOW below lacks 15 - 4 = 11.
    EXPECT_NE(std::string::npos, over.find("      10\r\n")) << over;
    const std::string reorder = stockReport(CM_REPORTS_INVENTORY_REORDER);
    expectGolden("reorder.txt", reorder);
    EXPECT_NE(std::string::npos, reorder.find("      11\r\n")) << reorder;
}

TEST_F(CodeReportsTest, StockValueCountsUnitsOnRMA) {
    TStockCode returned = makeCode({"RMA-1", 0, 0, 3, 0, 0, 2.5f});
    returned.onRMA = 2;
    seed({returned, makeCode({"PLAIN", 0, 0, 4, 0, 0, 1.25f})});
    const std::string value = stockReport(CM_REPORTS_INVENTORY_STOCK_VALUE);
    expectGolden("stock-value.txt", value);
    // Units on RMA count in the value but not in the number of items. The items are 3 + 4 = 7; the
    // value is (3 + 2) * 2.50 + 4 * 1.25 = 17.50.
    EXPECT_NE(std::string::npos, value.find("Total Number of Items: 7.00\r\n")) << value;
    EXPECT_NE(std::string::npos, value.find("Total Stock Value: 17.50\r\n")) << value;
}

// Pins down the layout that other tests rely on: six heading rows (0 to 5), then the codes, then
// an empty row and three rows of totals. The page is 132 columns wide; name and title are
// centered, 55 + 22 + 55 and 48 + 36 + 48, and the date ends at the right edge, 84 + 38 + 10.
TEST_F(CodeReportsTest, EmptyCodeFileGivesTheHeadingAndZeroTotals) {
    seed({});
    const std::vector<std::string> rows = lines(stockReport(CM_REPORTS_INVENTORY_STOCK_BY_CODE));
    ASSERT_EQ(10u, rows.size());
    EXPECT_EQ(std::string(55, ' ') + "Harbor Street Hardware", rows[0]);
    EXPECT_EQ(std::string(48, ' ') + "Inventory Stock Report by Stock Code" + std::string(38, ' ') +
                  "03/05/2026",
              rows[1]);
    EXPECT_EQ("Page: 1", rows[2]);
    EXPECT_EQ(std::string(132, '-'), rows[3]);
    EXPECT_EQ(0u, rows[4].find("Stock Code      Description           Manufacturer"));
    EXPECT_EQ("", rows[6]);
    EXPECT_EQ("0 Line items", rows[7]);
    EXPECT_EQ("Total Number of Items: 0.00", rows[8]);
    EXPECT_EQ("Total Stock Value: 0.00", rows[9]);
}

TEST_F(CodeReportsTest, SixtySevenLinesAPage) {
    std::vector<TStockCode> many;
    for (int i = 0; i < 70; ++i) {
        char code[16];
        std::snprintf(code, sizeof code, "C%03d", i);
        many.push_back(makeCode({code, 0, 0, 1, 0, 0, 1}));
    }
    seed(many);
    const std::string text = stockReport(CM_REPORTS_INVENTORY_STOCK_BY_CODE);
    // Pages in a report file follow each other without a form feed; the repeated heading alone
    // marks the break.
    EXPECT_EQ(std::string::npos, text.find('\f'));
    const std::vector<std::string> rows = lines(text);
    // The first page has 6 heading rows and 67 codes, 73 rows in all, so C066 is row 72. The
    // second has 6 heading rows, the 3 codes left over, and 4 rows for the empty line and the
    // totals.
    ASSERT_EQ(73u + 6 + 3 + 4, rows.size());
    EXPECT_EQ(0u, rows[72].find("C066 ")) << rows[72];
    EXPECT_EQ(std::string(55, ' ') + "Harbor Street Hardware", rows[73]);
    EXPECT_EQ("Page: 2", rows[75]);
    EXPECT_EQ(0u, rows[79].find("C067 ")) << rows[79];
    EXPECT_EQ("70 Line items", rows[83]);
}

TEST_F(CodeReportsTest, CancelStopsAfterTheCurrentCodeAndPrintsTheTotals) {
    seed(boundsCodes());
    scriptedUi.onProgressStep = cancelAtStep(2);
    const std::vector<std::string> rows = lines(stockReport(CM_REPORTS_INVENTORY_STOCK_BY_CODE));
    // Six heading rows, two codes and four rows of totals. The totals cover the codes printed up
    // to then: 15 + 4 = 19 items, worth 15 * 2.25 + 4 * 3 = 45.75.
    ASSERT_EQ(12u, rows.size());
    EXPECT_EQ(0u, rows[7].find("B-LOW "));
    EXPECT_EQ("2 Line items", rows[9]);
    EXPECT_EQ("Total Number of Items: 19.00", rows[10]);
    EXPECT_EQ("Total Stock Value: 45.75", rows[11]);
    EXPECT_EQ((std::vector<std::string>{"Processing Report"}), scriptedUi.progressTitles);
}

// Made so that the three sort orders give three different sequences, with a tie in each of the
// other fields: BB and CC share PAINT, BB and DD share ACME.
std::vector<TStockCode> sortCodes() {
    return {makeCode({"AA", 0, 0, 0, 0, 0, 1, 2, 2, "TOOLS", "ZENITH"}),
            makeCode({"BB", 0, 0, 0, 0, 0, 1, 2, 2, "PAINT", "ACME"}),
            makeCode({"CC", 0, 0, 0, 0, 0, 1, 2, 2, "PAINT", "MERIDIAN"}),
            makeCode({"DD", 0, 0, 0, 0, 0, 1, 2, 2, "GARDEN", "ACME"})};
}

// Takes every row after the six heading rows as a code, so it suits only two-letter codes on a
// single page. A selective report has no totals; were one to print any, they would turn up here as
// extra codes.
std::vector<std::string> codesListed(const std::string& text) {
    std::vector<std::string> codes;
    const std::vector<std::string> rows = lines(text);
    for (std::size_t i = 6; i < rows.size(); ++i) codes.push_back(rows[i].substr(0, 2));
    return codes;
}

TEST_F(CodeReportsTest, SelectiveReportsInTheThreeSortOrders) {
    seed(sortCodes());
    const std::string byCode = selectiveReport(CM_REPORTS_INVENTORY_PRICE_LIST, ID_SORT_STOCK_CODE);
    expectGolden("price-list.txt", byCode);
    using Codes = std::vector<std::string>;
    EXPECT_EQ((Codes{"AA", "BB", "CC", "DD"}), codesListed(byCode));
    // Equal categories or manufacturers fall back to the order of the codes: BB stands before CC
    // within PAINT, and in the next check BB before DD within ACME.
    EXPECT_EQ((Codes{"DD", "BB", "CC", "AA"}),
              codesListed(selectiveReport(CM_REPORTS_INVENTORY_PRICE_LIST, ID_SORT_CATEGORY)));
    EXPECT_EQ((Codes{"BB", "DD", "CC", "AA"}),
              codesListed(selectiveReport(CM_REPORTS_INVENTORY_PRICE_LIST, ID_SORT_MANUFACTURER)));
}

TEST_F(CodeReportsTest, SelectiveReportKeepsToTheRanges) {
    seed(sortCodes());
    const std::string text = report([&](zAbstractPrinterDisplay& d) {
        CodeReports reports(nullptr);
        // Both limits include their own value: BB is listed as the first code, and BB and CC as
        // PAINT. AA is out on both counts, as it comes before BB and TOOLS sorts after PAINT. With
        // no sort order set, the codes come in code order.
        CriteriaFunc::setBound(reports.criteria.codeBegin, "BB");
        CriteriaFunc::setBound(reports.criteria.categoryEnd, "PAINT");
        reports.printSelectiveReport(d, CM_REPORTS_INVENTORY_SELECTIVE);
    });
    EXPECT_EQ((std::vector<std::string>{"BB", "CC", "DD"}), codesListed(text));
}

// The margin is (price - cost) / price in percent, and 0.0 where price or cost is zero, which also
// avoids a division by zero. LOSS, at cost 10, shows (8 - 10) / 8 = -25.0 and (12.5 - 10) / 12.5 =
// 20.0; P-ZERO, at cost 5, shows (8 - 5) / 8 = 37.5 for its first discount price.
TEST_F(CodeReportsTest, MarginLineWithPriceZeroCostZeroAndPriceBelowCost) {
    TStockCode priceZero = makeCode({"P-ZERO", 0, 0, 0, 0, 0, 5, 0, 10});
    priceZero.discount1 = 8;
    TStockCode costZero = makeCode({"C-ZERO", 0, 0, 0, 0, 0, 0, 10, 9});
    costZero.discount1 = 8;
    TStockCode below = makeCode({"LOSS", 0, 0, 0, 0, 0, 10, 8, 12.5f});
    below.discount1 = 11;
    below.discount2 = 9.5f;
    below.discount3 = 20;
    seed({priceZero, costZero, below});
    const std::string text = selectiveReport(CM_REPORTS_INVENTORY_MARGIN_LIST, ID_SORT_STOCK_CODE);
    expectGolden("margin-list.txt", text);
    const std::vector<std::string> rows = lines(text);
    ASSERT_EQ(9u, rows.size());
    // The rows follow the code and not the order of seeding: C-ZERO is row 6, LOSS row 7 and
    // P-ZERO row 8.
    EXPECT_NE(std::string::npos, rows[6].find("   0.00   10.00( 0.0)    9.00( 0.0)    8.00( 0.0)"))
        << rows[6];
    EXPECT_NE(std::string::npos, rows[7].find("  10.00    8.00(-25.0)   12.50(20.0)")) << rows[7];
    EXPECT_NE(std::string::npos, rows[8].find("   5.00    0.00( 0.0)   10.00(50.0)    8.00(37.5)"))
        << rows[8];
}

TEST_F(CodeReportsTest, DiscountListAtEachPricePrecision) {
    // The prices put the precisions to the test: 12.3456 and 0.0005 need all four decimals, and
    // 9.9999 gains a digit before the point when it is rounded to two.
    TStockCode r = makeCode({"PREC", 0, 0, 0, 0, 0, 1, 12.3456f, 11.5f});
    r.discount1 = 10.125f;
    r.discount2 = 9.9999f;
    r.discount3 = 0.0005f;
    seed({r});
    std::string all;
    for (uint8_t precision : {2, 3, 4}) {
        configRecord->pricePrecision = precision;
        const std::vector<std::string> rows =
            lines(selectiveReport(CM_REPORTS_INVENTORY_DISCOUNT_LIST, ID_SORT_STOCK_CODE));
        ASSERT_EQ(7u, rows.size());
        // Only the code's own row goes into the golden file, one per precision, so a change of the
        // heading doesn't affect it.
        all += rows[6] + "\n";
    }
    expectGolden("discount-list-precisions.txt", all);
}

// Here the output stays empty and the result is -1, with no heading at all, whereas a stock report
// over an empty file still prints its heading and zero totals.
TEST_F(CodeReportsTest, SelectiveReportOfAnEmptyIndexPrintsNothing) {
    seed({});
    std::string text = "not run";
    text = report([&](zAbstractPrinterDisplay& d) {
        CodeReports reports(nullptr);
        EXPECT_EQ(-1, reports.printSelectiveReport(d, CM_REPORTS_INVENTORY_PRICE_LIST));
    });
    EXPECT_EQ("", text);
}

TEST_F(CodeReportsTest, SelectiveReportCancelledWhileGatheringPrintsTheHeadingOnly) {
    seed(sortCodes());
    // The codes are gathered and sorted before the first one is printed, so a cancel in that phase
    // leaves just the six heading rows. A stock report prints as it reads and would show the codes
    // reached so far.
    scriptedUi.onProgressStep = cancelAtStep(2);
    EXPECT_EQ(6u,
              lines(selectiveReport(CM_REPORTS_INVENTORY_PRICE_LIST, ID_SORT_STOCK_CODE)).size());
}

class SerialReportsTest : public CodeReportsTest {
  protected:
    // ABC lies before the SER codes and serves as the one outside the range. SER-1 differs from
    // SER1 only by the hyphen, which sorts before the digits, so it checks how prefix bounds
    // compare.
    void seedStock() {
        TStockCode tv = makeCode({"SER1", 0, 0, 0, 0, 0, 0, 0, 0, "VIDEO", "LUMEN"});
        setFieldText(tv.subCategory, "TV");
        TStockCode radio = makeCode({"SER2", 0, 0, 0, 0, 0, 0, 0, 0, "AUDIO", "TONEWORKS"});
        seed({makeCode({"ABC", 0, 0, 0, 0, 0, 0, 0, 0, "MISC"}), tv, radio,
              makeCode({"SER-1", 0, 0, 0, 0, 0, 0, 0, 0, "MISC"})});
    }
    // Works on its own copy and returns it, so that it can wrap unit() directly in a list. The
    // date is year, month and day without separators.
    static TSerialStruct received(TSerialStruct u, float cost) {
        u.cost = cost;
        setFieldText(u.dateReceived, "20260214");
        return u;
    }
};

TEST_F(SerialReportsTest, UnitsInStockByCodeWithGroupAndReportTotals) {
    seedStock();
    // In range and in stock are S100 and S101 of SER1, whose costs add up to 490.50, and R1 of
    // SER2 with 99.99, together 590.49. A unit that is invoiced or on a service order is left out,
    // but one on an RMA still belongs to the stock.
    seedUnits({received(unit("ABC", "A-1", 1), 5), received(unit("SER1", "S100", 2), 250.5f),
               received(unit("SER1", "S101", 3, 0, 0, 0, 77), 240),  // on an RMA: listed
               received(unit("SER1", "S102", 4, 1001), 230),         // invoiced
               received(unit("SER1", "S103", 5, 0, 2002), 220),      // on a service order
               received(unit("SER2", "R1", 6), 99.99f)});
    const std::string text = serializedReport("ser");
    expectGolden("serialized.txt", text);
    EXPECT_EQ(std::string::npos, text.find("S102"));
    EXPECT_EQ(std::string::npos, text.find("S103"));
    EXPECT_EQ(std::string::npos, text.find("A-1"));
}

TEST_F(SerialReportsTest, NoUnitInRangeGivesEmptyTotals) {
    seedStock();
    // Both codes of the range exist, but the only unit belongs to ABC. The report is still printed
    // in full, with its heading, one group total and the report total, all at zero.
    seedUnits({received(unit("ABC", "A-1", 1), 5)});
    const std::vector<std::string> rows = lines(serializedReport("SER1", "SER2"));
    ASSERT_EQ(11u, rows.size());
    EXPECT_EQ("", rows[0]);
    EXPECT_EQ("Page:   1", rows[4]);
    EXPECT_EQ("  0 Units" + std::string(82, ' ') + "Total Value of Stock Code        0.00",
              rows[8]);
    EXPECT_EQ("  0 Total Items" + std::string(69, ' ') +
                  "Total Value of Stock in this Report        0.00",
              rows[10]);
}

// A prefix bound finds codes whose next character sorts below '?'.
TEST_F(SerialReportsTest, PrefixBeginFindsCodesSortingBelowTheQuestionMark) {
    seedStock();
    seedUnits({received(unit("SER-1", "D1", 1), 12)});
    // The question mark stands for any rest of the code. Compared as a plain character it is 63
    // and the hyphen is 45, so SER-1 would sort before SER? and be missed.
    const std::string text = serializedReport("SER?");
    EXPECT_NE(std::string::npos, text.find("SER-1            D1")) << text;
}

// The commands: the criteria dialog, then the output choice; a Screen report shows its text.
class ReportCommandTest : public SerialReportsTest {
  protected:
    void SetUp() override {
        // The old value is copied into a string at once, as the pointer from getenv() may not stay
        // valid after setenv().
        if (const char* old = std::getenv("TMP")) savedTmp_ = old;
        setenv("TMP", dir.path().c_str(), 1);
    }
    void TearDown() override {
        // An empty saved value means that TMP was not set before, so it is removed again and later
        // tests don't see the directory of this one.
        if (savedTmp_.empty())
            unsetenv("TMP");
        else
            setenv("TMP", savedTmp_.c_str(), 1);
    }

  private:
    std::string savedTmp_;
};

TEST_F(ReportCommandTest, SerializedReportFromTheCriteriaToTheScreen) {
    seedStock();
    seedUnits({received(unit("SER2", "R1", 6), 99.99f)});
    // The script is in place before the command starts, since the command's dialogs take their
    // answers from it. The bound is typed in lower case and must still find SER2, although
    // capitals sort before small letters in plain character order.
    start({"expect dialog 1066", "set 105 ser", "click 1", "expect dialog 1026", "radio 102",
           "click 1"});
    SerialReports(nullptr).serializedReport();
    EXPECT_EQ(ScriptDisplay::Passed, finish()) << transcript();
    EXPECT_TRUE(transcriptHas("report \"Serialized Report\"")) << transcript();
    EXPECT_TRUE(transcriptHas("SER2             R1                    6    Item SER2"))
        << transcript();
}

TEST_F(ReportCommandTest, SelectiveReportSortedAsChosen) {
    seed(sortCodes());
    start({"expect dialog 1046", "radio 152", "click 1", "expect dialog 1026", "radio 102",
           "click 1"});
    CodeReports(nullptr).selectiveStockReport(CM_REPORTS_INVENTORY_PRICE_LIST);
    EXPECT_EQ(ScriptDisplay::Passed, finish()) << transcript();
    const std::string shown = transcript();
    // This is the order by manufacturer: BB and DD are both ACME, and AA with ZENITH comes last.
    // By category DD would stand before BB.
    const std::size_t bb = shown.find("| BB "), dd = shown.find("| DD "), aa = shown.find("| AA ");
    // Checking aa is enough: npos is the largest value there is, so a missing BB or DD would fail
    // one of the comparisons below.
    ASSERT_NE(std::string::npos, aa) << shown;
    EXPECT_LT(bb, dd);
    EXPECT_LT(dd, aa);
}

TEST_F(ReportCommandTest, CancelInTheCriteriaOrTheOutputChoicePrintsNothing) {
    seed(sortCodes());
    start({"expect dialog 1046", "click 2"});
    CodeReports(nullptr).selectiveStockReport(CM_REPORTS_INVENTORY_MARGIN_LIST);
    EXPECT_EQ(ScriptDisplay::Passed, finish()) << transcript();
    // A stock report has no criteria dialog and begins with the output choice, so this script
    // expects that dialog first.
    start({"expect dialog 1026", "click 2"});
    CodeReports(nullptr).stockReport(CM_REPORTS_INVENTORY_STOCK_BY_CODE);
    EXPECT_EQ(ScriptDisplay::Passed, finish()) << transcript();
    EXPECT_FALSE(transcriptHas("report \"")) << transcript();
    // No progress was shown either, so both commands stopped before they began to read any codes.
    EXPECT_TRUE(scriptedUi.progressTitles.empty());
}

}  // namespace
