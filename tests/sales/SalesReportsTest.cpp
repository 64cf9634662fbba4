// The sales reports and the customer sales extract over invoices written with their keys. After
// a meant change, write the golden files again with
//   KV_UPDATE_GOLDEN=1 ctest --test-dir build -R SalesReportsTest
#include "sales/SalesReports.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "inventory/SerialFunc.h"
#include "sales/InvoiceFunc.h"
#include "sales/SalesResources.h"
#include "services/zAbstractPrinterDisplay.h"
#include "storage/Collections.h"
#include "storage/RecordFile.h"
#include "storage/SummaryItems.h"
#include "storage/TConfig.h"
#include "storage/TSerialStruct.h"
#include "storage/TStockCode.h"
#include "tests/sales/ReportTestSupport.h"
#include "tests/support/GoldenSupport.h"
#include "tests/support/ReportFiles.h"
#include "tests/support/ScriptedRecordFileUi.h"

namespace {

// One invoice line, filled by position: {"TV", 2, 100, 0, 1, 1, 130} is two units at 100, cost 0,
// tax flags 1, serialized, actual cost 130. Fields left off the end keep the defaults below, so a
// new field belongs at the end or the lists in the tests shift.
struct ItemSpec {
    const char* code;
    float quantity;
    float price;
    float cost = 0;
    // In the figures tested below, 3 brings both sales tax and GST, 1 brings sales tax alone and 0
    // neither.
    uint8_t taxFlags = 0;
    uint8_t serialized = 0;
    // The cost of the whole line, not of one unit: a serialized line of two units with 130 here
    // costs 130, and cost x quantity is not used.
    float actualCost = 0;
};

// One invoice, also filled by position: number, date as YYYYMMDD, customer, salesperson, items.
// The tests stop there and take the rates and exemptions from the defaults.
struct InvoiceSpec {
    int32_t number;
    const char* date;
    int32_t customer = 0;
    const char* salesperson = "";
    std::vector<ItemSpec> items;
    // Both rates are percentages: GST on 20.00 is 1.40, and sales tax on 21.40 is 1.71.
    float taxRate = 8;
    float gstRate = 7;
    uint8_t taxExempt = 0;
    uint8_t noGst = 0;
    // With 1, sales tax is worked on the amount plus GST (8% of 21.40 = 1.71); with 0, on the
    // amount alone (8% of 20.00 = 1.60).
    uint8_t taxOnGst = 1;
};

// Builds the files the reports read and wraps the two ways of running them. Codes, customers,
// invoices and sold units must be on file before a walk starts, and the criteria are set on the
// SalesReports object before byCode or extract is called.
class SalesReportsTest : public SalesReportTest {
  protected:
    // Units of the code sold on the invoice, with their SERINV.IDX keys.
    static void addSoldUnits(const char* code, int32_t invoice,
                             std::vector<std::pair<int32_t, float>> units) {
        SerialFunc f(nullptr);
        const int h = f.openDataFile(FileServices::kReadWrite);
        f.openIndexes();
        for (auto [stockNumber, cost] : units) {
            TSerialStruct u(code, ("SN" + std::to_string(stockNumber)).c_str());
            u.stockNumber = stockNumber;
            u.cost = cost;
            u.invoiceNumber = invoice;
            // The offset returned by the write goes into both key calls, so the unit has to be
            // written before it can be keyed.
            const int32_t at = f.writeUnit(h, 0, u);
            f.addKeys(code, fieldText(u.serialNumber), stockNumber, at);
            f.addInvoiceKey(code, invoice, at);
        }
        f.closeIndexes();
        f.closeDataFile();
    }

    // The summary lines of the walk: 1 and the collection printed.
    std::string byCode(SalesReports& r, int16_t command) {
        // The walk runs without a printer and only fills the collection. A percentage needs the
        // net of the whole walk, so the shares are computed after it and before the lines are
        // printed. The walk collects by code whatever sort order the criteria ask for.
        return report([&](zAbstractPrinterDisplay& o) {
            SummaryCodeCollection codes(50, 50, kOrderByCode, 0);
            EXPECT_EQ(1, r.runSalesReport(nullptr, command, &codes));
            if (command == CM_REPORTS_SALES_SALES_ANALYSIS) r.computeProfitPercentages(codes);
            r.printSummaryLines(o, command, codes);
        });
    }

    // Writes the invoice and its items with their keys, as a saved invoice has them.
    static void addInvoice(const InvoiceSpec& spec) {
        InvoiceFunc f(nullptr);
        const int headers = f.openHeaderFile(FileServices::kReadWrite);
        const int items = f.openItemFile(FileServices::kReadWrite);
        // ASSERT returns from this helper alone, so a failure here is recorded but does not stop
        // the test that called it.
        ASSERT_GT(items, 0);
        f.openIndexes();
        f.clearHeader();
        TInvoiceHeader& h = f.header();
        h.number = spec.number;
        setFieldText(h.date, spec.date);
        h.customerNumber = spec.customer;
        setFieldText(h.salesperson, spec.salesperson);
        h.taxRate = spec.taxRate;
        h.gstRate = spec.gstRate;
        h.taxExempt = spec.taxExempt;
        h.noGst = spec.noGst;
        h.taxOnGst = spec.taxOnGst;
        const int32_t at = f.writeHeader(headers, 0);
        ASSERT_GT(at, 0);
        f.addHeaderKeys(spec.number, spec.date, at);
        for (const ItemSpec& i : spec.items) {
            // The same item buffer serves each line of the invoice. Clearing it keeps fields that
            // ItemSpec does not set from carrying over from the line before.
            f.clearItem();
            TInvoiceItem& item = f.item();
            item.number = spec.number;
            setFieldText(item.stockCode, i.code);
            item.quantity = i.quantity;
            item.unitPrice = i.price;
            item.cost = i.cost;
            item.taxFlags = i.taxFlags;
            item.serialized = i.serialized;
            item.actualCost = i.actualCost;
            const int32_t itemAt = f.writeItem(items, 0);
            ASSERT_GT(itemAt, 0);
            // Each line is keyed under its invoice's number with its own offset, so an invoice
            // with two items gets two entries.
            f.addItemKey(spec.number, itemAt);
        }
        f.closeIndexes();
        f.closeItemFile();
        f.closeHeaderFile();
    }

    // addCustomer takes no zip, so the record is found again by its number, changed and written
    // back at the same offset. The name and number stay as they were, and no key is written a
    // second time.
    static int32_t addBuyer(const char* last, const char* first, const char* zip) {
        const int32_t number = addCustomer(last, first);
        CustFunc cust(nullptr);
        EXPECT_GT(cust.file().open(FileServices::kReadWrite), 0);
        const int32_t at = cust.findByNumber(number);
        setFieldText(cust.record().shipZip, zip);
        EXPECT_GT(cust.file().write(at), 0);
        cust.file().close();
        return number;
    }

    // Both dates are YYYYMMDD text and both ends belong to the range: the same day twice selects
    // that one day.
    static void dates(SalesReports& r, const char* begin, const char* end) {
        setFieldText(r.criteria.dateBegin, begin);
        setFieldText(r.criteria.dateEnd, end);
    }

    // The extract's elements as "number name|zip", in collection order.
    static std::vector<std::string> extract(SalesReports& r, int16_t sort, int16_t expected = 1) {
        // The sort order goes to the criteria and to the collection alike, so that both work to
        // the same order.
        r.criteria.sortOrder = sort;
        SummaryCustCollection customers(100, 100, sort, 0);
        EXPECT_EQ(expected, r.customerSalesExtract(customers));
        std::vector<std::string> out;
        for (uint16_t i = 0; i < customers.count(); ++i) {
            const TCustSummaryItem& c = **customers.at(i);
            out.push_back(std::to_string(c.number) + " " + std::string(fieldText(c.name)) + "|" +
                          std::string(fieldText(c.zip)));
        }
        return out;
    }
};

// The name as the extract holds it: the last name padded with spaces to 30 characters, then the
// first name. "JONES" and "BOB" give JONES, 25 spaces, BOB; an empty first name leaves the padding
// in place.
std::string named(const char* last, const char* first) {
    std::string name = last;
    name.resize(30, ' ');
    return name + first;
}

// Only as many characters as the bound has are compared. "charles" against the end "C" compares
// one letter and is in, while "Davis" is past it and an empty name falls below "A".
TEST(SalesCustomerBounds, EachBoundComparesOverItsOwnLengthWithoutCase) {
    const struct {
        const char* name;
        bool in;
    } cases[] = {{"adams", true}, {"Baker", true},  {"charles", true},
                 {"Cole", true},  {"Davis", false}, {"", false}};
    for (const auto& c : cases) EXPECT_EQ(c.in, lastNameInBounds(c.name, "A", "C")) << c.name;
    // The first five letters equal the bound, so the longer name is in. "SMIT" runs out before the
    // fifth letter and sorts below it.
    EXPECT_TRUE(lastNameInBounds("SMITHERS", "smith", "smith"));
    EXPECT_FALSE(lastNameInBounds("SMIT", "smith", "smith"));
}

// The first ANN SMITH buys on three invoices, one of them with two items, and must appear once.
// She shares her name with one buyer and her zip with another, and all three must stay, so neither
// the name nor the zip can be what decides that a buyer is already there.
TEST_F(SalesReportsTest, ExtractKeepsEachBuyerOnceAndCustomersSharingNameOrZip) {
    addCode("A");
    addCode("B");
    const int32_t ann = addBuyer("SMITH", "ANN", "12345");
    const int32_t bob = addBuyer("JONES", "BOB", "12345");
    const int32_t ann2 = addBuyer("SMITH", "ANN", "99999");
    const int32_t cal = addBuyer("ADAMS", "CAL", "55555");
    addInvoice({10, "19950301", ann2, "", {{"A", 1, 10}}});
    addInvoice({11, "19950301", ann, "", {{"A", 1, 10}, {"B", 2, 5}}});
    addInvoice({12, "19950302", ann, "", {{"A", 1, 10}}});
    addInvoice({13, "19950303", ann, "", {{"B", 1, 10}}});
    addInvoice({14, "19950303", bob, "", {{"B", 1, 10}}});
    // Out of the date range.
    addInvoice({15, "19950401", cal, "", {{"A", 1, 10}}});

    SalesReports r(nullptr);
    dates(r, "19950301", "19950331");
    // Where names are equal the customer added first comes first, although the other one's invoice
    // 10 is walked earlier. The list by zip below settles ANN and BOB, who share 12345, the same
    // way.
    const std::vector<std::string> byName = {
        std::to_string(bob) + " " + named("JONES", "BOB") + "|12345",
        std::to_string(ann) + " " + named("SMITH", "ANN") + "|12345",
        std::to_string(ann2) + " " + named("SMITH", "ANN") + "|99999"};
    EXPECT_EQ(byName, extract(r, kOrderByName));
    const std::vector<std::string> byZip = {
        std::to_string(ann) + " " + named("SMITH", "ANN") + "|12345",
        std::to_string(bob) + " " + named("JONES", "BOB") + "|12345",
        std::to_string(ann2) + " " + named("SMITH", "ANN") + "|99999"};
    EXPECT_EQ(byZip, extract(r, kOrderByZip));
}

// Each invoice but the first fails one test: Baker bought only TOYS, Davis lies past "C", and Cole
// was served by SUE. The first invoice has a TOYS line before its TOOLS line, so one matching item
// anywhere on the invoice is enough.
TEST_F(SalesReportsTest, ExtractTestsItemsSalespersonAndCustomerBounds) {
    addCode("A", "", "", "TOOLS");
    addCode("B", "", "", "TOYS");
    const int32_t adams = addBuyer("adams", "", "1");
    const int32_t baker = addBuyer("Baker", "", "2");
    const int32_t davis = addBuyer("Davis", "", "3");
    const int32_t cole = addBuyer("Cole", "", "4");
    addInvoice({10, "19950301", adams, "TOM", {{"B", 1, 1}, {"A", 1, 1}}});
    addInvoice({11, "19950301", baker, "TOM", {{"B", 1, 1}}});
    addInvoice({12, "19950301", davis, "TOM", {{"A", 1, 1}}});
    addInvoice({13, "19950301", cole, "SUE", {{"A", 1, 1}}});
    // A customer number without a customer adds nobody.
    addInvoice({14, "19950301", 77, "TOM", {{"A", 1, 1}}});

    SalesReports r(nullptr);
    dates(r, "19950301", "19950301");
    setFieldText(r.criteria.categoryBegin, "TOOLS");
    setFieldText(r.criteria.categoryEnd, "TOOLS");
    setFieldText(r.criteria.customerBegin, "A");
    setFieldText(r.criteria.customerEnd, "C");
    setFieldText(r.criteria.salespersonBegin, "TOM");
    setFieldText(r.criteria.salespersonEnd, "TOM");
    EXPECT_EQ(std::vector<std::string>{std::to_string(adams) + " " + named("adams", "") + "|1"},
              extract(r, kOrderByName));
    // One bound alone tests no customer.
    r.criteria.customerEnd[0] = 0;
    // Without the customer test Davis joins adams. Baker is still out by category and Cole by
    // salesperson.
    EXPECT_EQ(2u, extract(r, kOrderByName).size());
}

// The collection has room for two and a growth step of 0, so the third buyer has no place. The
// extract must then answer -1 and not pass off a short list as complete. The extract helper is not
// used here, because its collection starts with room for 100.
TEST_F(SalesReportsTest, ExtractThatCannotHoldEveryBuyerFails) {
    addCode("A");
    for (int32_t n = 0; n < 3; ++n) {
        const int32_t c = addBuyer(("C" + std::to_string(n)).c_str(), "", "");
        addInvoice({10 + n, "19950301", c, "", {{"A", 1, 1}}});
    }
    SalesReports r(nullptr);
    dates(r, "19950301", "19950301");
    r.criteria.sortOrder = kOrderByName;
    SummaryCustCollection customers(2, 0, kOrderByName, 0);
    EXPECT_EQ(-1, r.customerSalesExtract(customers));
}

// Each row gives the invoice's switches, the item and the figures expected. Amounts are rounded to
// cents at each stage: 3 x 1.005 = 3.015 becomes 3.02, and the cost 3 x 0.333 = 0.999 becomes
// 1.00, so the net is 2.02. A return keeps its sign throughout: -10 extended, -0.80 tax, -6 cost,
// -4 net. A tax-exempt invoice still bears GST of 1.40.
TEST(SalesItemFigures, TaxGstCostAndNetPerItemInFourByteFloats) {
    const struct {
        const char* what;
        uint8_t taxExempt, noGst, taxOnGst, taxFlags, serialized;
        float quantity, price, cost, actualCost;
        float extended, gst, tax, itemCost, net;
        bool taxable;
    } cases[] = {
        {"tax on E + GST", 0, 0, 1, 3, 0, 2, 10, 6, 0, 20, 1.40f, 1.71f, 12, 8, true},
        {"tax on E alone", 0, 0, 0, 3, 0, 2, 10, 6, 0, 20, 1.40f, 1.60f, 12, 8, true},
        {"tax-exempt invoice", 1, 0, 1, 3, 0, 2, 10, 6, 0, 20, 1.40f, 0, 12, 8, false},
        {"GST-exempt invoice", 0, 1, 1, 3, 0, 2, 10, 6, 0, 20, 0, 1.60f, 12, 8, true},
        {"neither flag", 0, 0, 1, 0, 0, 3, 1.005f, 0.333f, 0, 3.02f, 0, 0, 1.00f, 2.02f, false},
        {"return", 0, 0, 0, 1, 0, -1, 10, 6, 0, -10, 0, -0.80f, -6, -4, true},
        {"serialized", 0, 0, 0, 1, 1, 2, 100.005f, 0, 130, 200.01f, 0, 16.00f, 130, 70.01f, true},
    };
    for (const auto& c : cases) {
        TInvoiceHeader h{};
        h.taxRate = 8;
        h.gstRate = 7;
        h.taxExempt = c.taxExempt;
        h.noGst = c.noGst;
        h.taxOnGst = c.taxOnGst;
        TInvoiceItem i{};
        i.quantity = c.quantity;
        i.unitPrice = c.price;
        i.cost = c.cost;
        i.actualCost = c.actualCost;
        i.taxFlags = c.taxFlags;
        i.serialized = c.serialized;
        const SalesItemFigures f = salesItemFigures(h, i);
        EXPECT_FLOAT_EQ(c.extended, f.extended) << c.what;
        EXPECT_FLOAT_EQ(c.gst, f.gst) << c.what;
        EXPECT_FLOAT_EQ(c.tax, f.tax) << c.what;
        EXPECT_FLOAT_EQ(c.itemCost, f.cost) << c.what;
        EXPECT_EQ(c.taxable, f.taxable) << c.what;
        // A serialized item's net is p x q - K unrounded; any other E - K.
        const float net = c.serialized ? c.price * c.quantity - c.actualCost : f.extended - f.cost;
        // Equality is exact, since both sides do the same arithmetic in four-byte floats. The
        // table's net is a two-decimal figure, so it is compared with a tolerance.
        EXPECT_EQ(net, f.net) << c.what;
        EXPECT_NEAR(c.net, f.net, 0.006) << c.what;
    }
}

// Covers an ordinary item, an item without tax flags, a serialized item with its units on file and
// one without them, all on one day. The lines that are easiest to break are checked by themselves
// first, so that a failure says more than a difference from the golden file.
TEST_F(SalesReportsTest, GoldenDailyReportWithSerialUnitsAndTotals) {
    addCode("ABC", "Widget", "ACME");
    addCode("NT", "Gift card", "STORE");
    addCode("TV", "Portable TV", "VIEWCO", "", 1);
    addCode("VCR", "Video recorder", "VIEWCO", "", 1);
    addInvoice({1001, "19950301", 0, "", {{"ABC", 2, 10, 6, 3}, {"NT", 1, 25, 25, 0}}});
    addInvoice(
        {1002, "19950301", 0, "", {{"TV", 2, 100, 0, 1, 1, 130}, {"VCR", 1, 80, 0, 1, 1, 50}}});
    // Only the TV gets units; their costs, 60 + 70, make up the 130 given as its actual cost. The
    // VCR is left without units on purpose.
    addSoldUnits("TV", 1002, {{7, 60}, {8, 70}});
    // Another day: left out.
    addInvoice({1003, "19950302", 0, "", {{"ABC", 5, 10, 6, 3}}});

    SalesReports r(nullptr);
    dates(r, "19950301", "19950301");
    const std::string text = report([&](zAbstractPrinterDisplay& o) {
        EXPECT_EQ(1, r.runSalesReport(&o, CM_REPORTS_SALES_DAILY_SALES, nullptr));
    });
    // After the invoice number come the price, quantity, sales tax, GST, cost and net: 2 x 10 = 20
    // with GST 1.40, tax 1.71 on 21.40, cost 12 and net 8.
    EXPECT_TRUE(hasLine(text,
                        "ABC             Widget                ACME                    1001       "
                        "10.00      2.00      1.71      1.40       12.00        8.00"))
        << text;
    // A unit's line shows its own cost and net: the price 100 less its cost of 60 leaves 40.
    EXPECT_TRUE(hasLine(text, std::string(30, ' ') + "Stock #:        7" + std::string(12, ' ') +
                                  "Serial #: SN7       " + std::string(33, ' ') +
                                  "   60.00       40.00"))
        << text;
    // The serialized item without units on file counts its quantity and gross all the same.
    EXPECT_NE(std::string::npos, text.find("Serialized Totals:              280.00      3.00"))
        << text;
    invtest::expectGolden("sales_daily.txt", text, "tests/sales/golden");
}

// Rows count from 0. The heading takes rows 0 to 5 and the 71 lines take rows 6 to 76, so page 2
// starts at row 77 and its page number, two rows into the heading, stands on row 79. A change to
// the heading's height moves all these numbers.
TEST_F(SalesReportsTest, SeventyOneLinesFillAPageAndThePageTwoHeaderFollowsAtOnce) {
    addCode("A", "Fuse");
    for (int n = 0; n < 71; ++n) addInvoice({100 + n, "19950301", 0, "", {{"A", 1, 1}}});
    SalesReports r(nullptr);
    dates(r, "19950301", "19950331");
    const std::string text = report([&](zAbstractPrinterDisplay& o) {
        EXPECT_EQ(1, r.runSalesReport(&o, CM_REPORTS_SALES_MTD_SALES, nullptr));
    });
    const std::vector<std::string> all = lines(text);
    // Stops the test before the fixed row numbers below could index past the end of a short
    // report.
    ASSERT_GT(all.size(), 80u);
    EXPECT_NE(std::string::npos, all[1].find("MTD Sales Report for 03/1995")) << text;
    EXPECT_EQ("Page: 1", all[2]);
    EXPECT_EQ(0u, all[76].rfind("A ", 0)) << "the 71st line on row 76";
    // The page ends after row 76: page 2 begins with its header.
    EXPECT_NE(std::string::npos, all[77].find("Corner Radio")) << text;
    EXPECT_EQ("Page: 2", all[79]) << text;
}

TEST_F(SalesReportsTest, TitlesAndEmptiedEndDate) {
    addCode("A");
    addInvoice({10, "19950301", 0, "", {{"A", 1, 1}}});
    SalesReports r(nullptr);
    dates(r, "19950301", "19950301");
    const std::string daily = report([&](zAbstractPrinterDisplay& o) {
        r.runSalesReport(&o, CM_REPORTS_SALES_DAILY_SALES, nullptr);
    });
    EXPECT_NE(std::string::npos, daily.find("Daily Sales Report for 03/01/1995")) << daily;
    // An empty end date is still compared, unlike an empty end of the customer range, which
    // switches that test off. The walk therefore finds nothing, yet still answers 1.
    r.criteria.dateEnd[0] = 0;
    SummaryCodeCollection codes(50, 50, kOrderByCode, 0);
    EXPECT_EQ(1, r.runSalesReport(nullptr, CM_REPORTS_SALES_CUSTOM_SUMMARY, &codes));
    EXPECT_EQ(0, codes.count()) << "every key is above an empty end";
}

// Code A is sold on two invoices and must come out as one line of 1 + 3 = 4, which with the two of
// B makes the total of 6.00. The manufacturers run against the codes, PARTCO for B before ZETA for
// A, so the order asked for differs from the order by code.
TEST_F(SalesReportsTest, CustomSummaryPrintsOneLinePerCodeAndTheTotal) {
    addCode("B", "Belt", "PARTCO", "DRIVE");
    addCode("A", "Fuse", "ZETA", "ELEC");
    addInvoice({10, "19950301", 0, "", {{"B", 2, 4, 1}, {"A", 1, 1.5f, 0.5f}}});
    addInvoice({11, "19950302", 0, "", {{"A", 3, 1.5f, 0.5f}}});
    SalesReports r(nullptr);
    dates(r, "19950301", "19950331");
    r.criteria.sortOrder = kOrderByManufacturer;
    const std::string text = byCode(r, CM_REPORTS_SALES_CUSTOM_SUMMARY);
    EXPECT_NE(std::string::npos,
              text.find("Custom Summary Sales Report for 03/01/1995 to 03/31/1995"));
    EXPECT_TRUE(hasLine(text, std::string(111, ' ') + "Totals:          6.00")) << text;
    invtest::expectGolden("sales_custom_summary.txt", text, "tests/sales/golden");
}

TEST_F(SalesReportsTest, SalesAnalysisSharesAddUpToAHundredAndAreZeroWithoutNet) {
    addCode("A");
    addCode("B");
    addCode("C");
    addInvoice({10, "19950301", 0, "", {{"A", 1, 10, 7}, {"B", 2, 10, 5}, {"C", 1, 10, 11}}});
    SalesReports r(nullptr);
    dates(r, "19950301", "19950301");
    r.criteria.sortOrder = kOrderByPercentage;
    const std::string text = byCode(r, CM_REPORTS_SALES_SALES_ANALYSIS);
    // Net 3 + 10 - 1 = 12: 25, 83.33 and -8.33 percent, by percentage.
    std::vector<std::string> rows;
    // A summary line is known by its one-letter code and the space after it. Its last six
    // characters are the percentage, so " -8.33" behind the code gives "C -8.33".
    for (const std::string& l : lines(text))
        if (l.size() > 6 && l[1] == ' ' && (l[0] == 'A' || l[0] == 'B' || l[0] == 'C'))
            rows.push_back(l.substr(0, 1) + l.substr(l.size() - 6));
    EXPECT_EQ((std::vector<std::string>{"C -8.33", "A 25.00", "B 83.33"}), rows) << text;
    invtest::expectGolden("sales_analysis.txt", text, "tests/sales/golden");

    // The only sale in the new range has price and cost both 10, so the total net is 0 and cannot
    // be divided by. The share must print as 0.00.
    addInvoice({11, "19950302", 0, "", {{"A", 1, 10, 10}}});
    dates(r, "19950302", "19950302");
    const std::string flat = byCode(r, CM_REPORTS_SALES_SALES_ANALYSIS);
    bool found = false;
    for (const std::string& l : lines(flat))
        if (l.rfind("A ", 0) == 0) found = l.substr(l.size() - 6) == "  0.00";
    EXPECT_TRUE(found) << flat;
}

}  // namespace

namespace {

// A cancel is not an error: the run still answers 1 and keeps what it has added up. The item's
// quantity of 2 is counted before its first unit is reached, so it stays in the totals although no
// unit line is printed; invoice 11 would have made it 7.
TEST_F(SalesReportsTest, CancelAtASerialUnitEndsTheWalkWithThePartWalked) {
    addCode("TV", "", "", "", 1);
    addCode("A");
    addInvoice({10, "19950301", 0, "", {{"TV", 2, 100, 0, 0, 1, 130}}});
    addInvoice({11, "19950302", 0, "", {{"A", 5, 1}}});
    addSoldUnits("TV", 10, {{7, 60}, {8, 70}});
    recordtest::ScriptedUi ui;
    // Puts the scripted answers in place for as long as scoped lives. It is declared after ui and
    // so is destroyed before it.
    ScopedRecordFileUi scoped(ui);
    // Steps: invoice 10, its item, its first unit.
    int steps = 0;
    ui.onProgressStep = [&] { return int16_t(++steps == 3 ? 1 : 0); };
    SalesReports r(nullptr);
    dates(r, "19950301", "19950331");
    const std::string text = report([&](zAbstractPrinterDisplay& o) {
        EXPECT_EQ(1, r.runSalesReport(&o, CM_REPORTS_SALES_MTD_SALES, nullptr));
    });
    // No step is asked for after the one that cancelled.
    EXPECT_EQ(3, steps);
    EXPECT_EQ(std::string::npos, text.find("Stock #:")) << text;
    EXPECT_FLOAT_EQ(2, r.totals.quantity) << "invoice 11 is not walked";
}

// Another workstation changes invoice 11's line while the report is at invoice 10, after the
// read of invoice 10's line took its neighbours too: invoice 11's line is read as it is when
// the report reaches invoice 11.
TEST_F(SalesReportsTest, ALineChangedWhileAnEarlierInvoiceIsWalkedIsReadAsItIsNow) {
    addCode("A");
    addInvoice({10, "19950301", 0, "", {{"A", 1, 1}}});
    addInvoice({11, "19950302", 0, "", {{"A", 2, 1}}});
    // Opens the item file through a RecordFile of its own, so the change reaches the disk without
    // passing through the report. The lambda returns nothing because ASSERT needs a void function.
    const auto setSecondQuantity = [](float quantity) {
        RecordFile<TInvoiceItem> items(kInvoiceItemFile);
        ASSERT_GT(items.open(FileServices::kReadWrite), 0);
        // Items lie in the order they were added, so the second record is invoice 11's line. The
        // check of its number below guards that before anything is written.
        const int32_t at = items.offsetOf(2);
        ASSERT_EQ(1, items.read(at));
        ASSERT_EQ(11, items.record().number);
        items.record().quantity = quantity;
        ASSERT_EQ(at, items.write(at));
        items.close();
    };
    recordtest::ScriptedUi ui;
    ScopedRecordFileUi scoped(ui);
    // Steps: invoice 10, its item, invoice 11.
    int steps = 0;
    ui.onProgressStep = [&] {
        // The third step announces invoice 11 before its line is taken, the last moment at which a
        // change must still count.
        if (++steps == 3) setSecondQuantity(5);
        return int16_t(0);
    };
    SalesReports r(nullptr);
    dates(r, "19950301", "19950331");
    report([&](zAbstractPrinterDisplay& o) {
        EXPECT_EQ(1, r.runSalesReport(&o, CM_REPORTS_SALES_MTD_SALES, nullptr));
    });
    // Shows that the change was really made. The walk goes on to invoice 11's item, so the exact
    // number of steps does not matter.
    EXPECT_GE(steps, 3);
    // 1 from invoice 10 and the new 5 from invoice 11; a line kept from the earlier read would
    // give 1 + 2 = 3.
    EXPECT_FLOAT_EQ(6, r.totals.quantity);
}

}  // namespace
