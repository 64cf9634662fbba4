// The order reports over orders written with their keys. After a meant change, write the golden
// files again with
//   KV_UPDATE_GOLDEN=1 ctest --test-dir build -R OrderReportsTest
#include "sales/OrderReports.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "sales/SalesResources.h"
#include "services/zAbstractPrinterDisplay.h"
#include "storage/Collections.h"
#include "storage/TConfig.h"
#include "storage/TStockCode.h"
#include "tests/sales/ReportTestSupport.h"
#include "tests/support/GoldenSupport.h"
#include "tests/support/ReportFiles.h"

namespace {

// One stock line of a test order. The trailing defaults let a test write just what matters to it:
// {"A", 1} is one ordered, none shipped, at price 0.
struct LineSpec {
    const char* code;
    float ordered;
    float shipped = 0;
    float price = 0;
};

// Input of addOrder, filled by position in braces, so a new field belongs at the end or the
// existing tests shift their values.
struct OrderSpec {
    int32_t number;
    const char* date;
    int32_t customer = 0;
    std::vector<LineSpec> lines;
    // Decides alone whether the order gets an outstanding key; the shipped quantities of its lines
    // are not consulted.
    bool open = true;
    const char* salesperson = "";
    uint8_t purged = 0;
};

class OrderReportsTest : public SalesReportTest {
  protected:
    // Stores one order through OrderFunc the way the reports will read it: each record is written
    // first, and the position the write returns is what its key points to. The ASSERT macros need
    // a void function, and a failed one leaves only this helper, not the calling test.
    static void addOrder(const OrderSpec& spec) {
        OrderFunc f(nullptr);
        const int headers = f.openHeaderFile(FileServices::kReadWrite);
        const int items = f.openItemFile(FileServices::kReadWrite);
        ASSERT_GT(items, 0);
        f.openIndexes();
        f.openOutstandingIndex();
        f.clearHeader();
        TOrderHeader& h = f.header();
        h.number = spec.number;
        setFieldText(h.date, spec.date);
        h.customerNumber = spec.customer;
        setFieldText(h.salesperson, spec.salesperson);
        h.purged = spec.purged;
        const int32_t at = f.writeHeader(headers, 0);
        ASSERT_GT(at, 0);
        f.addHeaderKey(spec.number, at);
        // An order without this key stays out of the outstanding report but still counts in the
        // histories, which the summary test relies on for order 2.
        if (spec.open) f.addOutstandingKey(spec.number, at);
        for (const LineSpec& l : spec.lines) {
            // The item record is one buffer reused for every line, so it is cleared before the few
            // fields set here are filled in.
            f.clearItem();
            TOrderItem& item = f.item();
            item.number = spec.number;
            setFieldText(item.stockCode, l.code);
            item.ordered = l.ordered;
            item.shipped = l.shipped;
            item.unitPrice = l.price;
            const int32_t itemAt = f.writeItem(items, 0);
            ASSERT_GT(itemAt, 0);
            // All lines of an order share its number as key, so the key does not tell them apart.
            // Do not assume they come back as added: the detailed history test expects AB2 before
            // AB1 for order 1.
            f.addItemKey(spec.number, itemAt);
        }
        f.closeOutstandingIndex();
        f.closeIndexes();
        f.closeItemFile();
        f.closeHeaderFile();
    }

    std::string outstanding() {
        return report([](zAbstractPrinterDisplay& o) {
            OrderReports r(nullptr);
            EXPECT_EQ(1, r.printOutstanding(o));
        });
    }
    // Runs a history over the whole of 1995, sorted by code. The setup callback runs after these
    // defaults and before printing, so it can narrow the criteria or replace the sort order.
    template <class Setup>
    std::string history(int16_t command, Setup setup) {
        return report([&](zAbstractPrinterDisplay& o) {
            OrderReports r(nullptr);
            setFieldText(r.criteria.dateBegin, "19950101");
            setFieldText(r.criteria.dateEnd, "19951231");
            r.criteria.sortOrder = kOrderByCode;
            setup(r);
            // Always built with code order, even when setup picks another; the summary test
            // changes only the criteria and still expects manufacturer order.
            SummaryCodeCollection codes(50, 50, kOrderByCode, 0);
            EXPECT_EQ(1, r.printHistory(o, codes, command));
        });
    }
    std::string history(int16_t command) {
        return history(command, [](OrderReports&) {});
    }
    // The data rows: lines that begin with one of the codes.
    static std::vector<std::string> rows(const std::string& text) {
        // A line counts as data when it starts with a capital letter and not with a heading word,
        // so test codes must start with a capital and avoid Stock, Page and Totals.
        std::vector<std::string> out;
        for (const std::string& l : lines(text))
            if (!l.empty() && l[0] >= 'A' && l[0] <= 'Z' && l.rfind("Stock", 0) != 0 &&
                l.rfind("Page", 0) != 0 && l.rfind("Totals", 0) != 0)
                out.push_back(l);
        return out;
    }
};

// CD200 is fully shipped (1 of 1) and drops out, while EF300 stays with 1 of 3 shipped. That
// leaves two rows for order 12 and one each for 13 and 14.
TEST_F(OrderReportsTest, GoldenOutstandingListsLinesStillToShip) {
    addCode("AB100", "Amplifier", "SOUNDCO");
    addCode("CD200", "Compact disc player", "SOUNDCO");
    addCode("EF300", "Earphones", "HEARCO");
    const int32_t smith = addCustomer("SMITH", "ANN");
    addOrder({12,
              "19950301",
              smith,
              {{"AB100", 2, 0, 199.95f}, {"CD200", 1, 1, 89}, {"EF300", 3, 1, 9.5f}}});
    addOrder({13, "19950302", smith, {{"AB100", 1, 0, 199.95f}}});
    // A customer number without a customer: an empty name, never the previous one.
    addOrder({14, "19950303", 99, {{"EF300", 1, 0, 9.5f}}});
    const std::string text = outstanding();
    const std::vector<std::string> r = rows(text);
    ASSERT_EQ(4u, r.size()) << text;
    EXPECT_EQ(
        "AB100           12      SMITH                  03/01/1995 Amplifier              "
        "SOUNDCO                     2.00      0.00   199.95",
        r[0]);
    EXPECT_EQ(0u, r[1].rfind("EF300           12 ", 0)) << r[1];
    EXPECT_EQ(0u, r[2].rfind("AB100           13 ", 0)) << r[2];
    // The blank name keeps its full width, so the date stays in its column.
    EXPECT_EQ(0u, r[3].rfind("EF300           14      " + std::string(22, ' ') + " 03/03/1995", 0))
        << r[3];
    invtest::expectGolden("orders_outstanding.txt", text, "tests/sales/golden");
}

// The report still returns 1 with nothing to list; only blanks, line ends and form feeds may
// appear.
TEST_F(OrderReportsTest, EmptyOutstandingIndexPrintsNothing) {
    addCode("A", "", "");
    addOrder({1, "19950301", 0, {{"A", 1, 1}}, false});
    EXPECT_EQ(std::string::npos, outstanding().find_first_not_of(" \r\n\f"));
}

TEST_F(OrderReportsTest, SixtyEightRowsFillAPage) {
    addCode("A", "", "");
    for (int32_t n = 1; n <= 69; ++n) addOrder({n, "19950301", 0, {{"A", 1}}});
    const std::vector<std::string> all = lines(outstanding());
    ASSERT_GT(all.size(), 80u);
    EXPECT_EQ("Page: 1", all[3]);
    // Seven heading lines put order 1 at index 7 and order n at 6 + n, so order 68 ends the page
    // at 74. Page 2 starts at 75 and repeats the heading, which puts order 69 at 82.
    EXPECT_EQ(0u, all[74].rfind("A               68 ", 0)) << all[74];
    EXPECT_EQ("Page: 2", all[75 + 3]);
    EXPECT_EQ(0u, all[75 + 7].rfind("A               69 ", 0)) << all[75 + 7];
}

// Code A sums to 4 + 5 = 9 ordered and 1 + 1 = 2 shipped over two orders. ACME's B and C precede
// ZETA's A, the reverse of what code order would give A.
TEST_F(OrderReportsTest, SummaryHistorySumsPerCodeAndSortsByManufacturer) {
    addCode("B", "Belt", "ACME");
    addCode("A", "Fuse", "ZETA");
    addCode("C", "Cord", "ACME");
    addOrder({1, "19950301", 0, {{"A", 4, 1}, {"B", 1}}});
    addOrder({2, "19950302", 0, {{"A", 5, 1}, {"C", 2, 2}}, false});
    // Purged, and dated outside the range: left out.
    addOrder({3, "19950303", 0, {{"A", 100}}, false, "", 1});
    addOrder({4, "19960101", 0, {{"A", 100}}});
    const std::string text = history(CM_REPORTS_ORDER_SUMMARY_HISTORY, [](OrderReports& r) {
        r.criteria.sortOrder = kOrderByManufacturer;
    });
    const std::vector<std::string> r = rows(text);
    ASSERT_EQ(3u, r.size()) << text;
    EXPECT_EQ(0u, r[0].rfind("B ", 0));
    EXPECT_EQ(0u, r[1].rfind("C ", 0));
    EXPECT_EQ(
        "A                Fuse                            ZETA                                 "
        "                               9.00       2.00",
        r[2]);
    // B adds 1 ordered and C adds 2 ordered and 2 shipped, giving 12 and 4. The whole text is
    // searched because rows drops the Totals line.
    EXPECT_NE(std::string::npos, text.find("Totals:  Ordered: 12.00   Shipped: 4.00")) << text;
    invtest::expectGolden("orders_summary.txt", text, "tests/sales/golden");
}

// Each criterion has a line that it alone rejects: AC1 fails the code range, order 2 the customer
// range and order 3 the salesperson.
TEST_F(OrderReportsTest, DetailedHistoryTestsCodesSalespersonAndCustomers) {
    addCode("AB1", "", "");
    addCode("AB2", "", "");
    addCode("ABC", "", "");
    addCode("AC1", "", "");
    const int32_t baker = addCustomer("BAKER", "");
    const int32_t young = addCustomer("YOUNG", "");
    addOrder({1, "19950301", baker, {{"AB1", 1}, {"AC1", 1}, {"AB2", 2}}, true, "TOM"});
    addOrder({2, "19950301", young, {{"ABC", 1}}, true, "TOM"});
    addOrder({3, "19950301", baker, {{"AB1", 7}}, true, "SUE"});
    // A missing customer passes.
    addOrder({4, "19950301", 55, {{"AB1", 3}}, true, "TOM"});
    const std::string text = history(CM_REPORTS_ORDER_DETAILED_HISTORY, [](OrderReports& r) {
        // The question mark is not compared as a plain character: '1' and '2' sort before '?', so
        // AB1 and AB2 would then fall below the start of the range.
        setFieldText(r.criteria.codeBegin, "AB?");
        setFieldText(r.criteria.codeEnd, "AB?");
        setFieldText(r.criteria.customerBegin, "A");
        setFieldText(r.criteria.customerEnd, "M");
        setFieldText(r.criteria.salespersonBegin, "TOM");
        setFieldText(r.criteria.salespersonEnd, "TOM");
    });
    std::vector<std::string> got;
    // The first 19 characters hold the stock code and the order number, enough to tell which AB1
    // was printed.
    for (const std::string& l : rows(text)) got.push_back(l.substr(0, 19));
    // Items in OE_ITEMS.IDX order.
    EXPECT_EQ((std::vector<std::string>{"AB2             1  ", "AB1             1  ",
                                        "AB1             4  "}),
              got)
        << text;
    EXPECT_NE(std::string::npos, text.find("Detailed Order History"));
    EXPECT_NE(std::string::npos, text.find("\r\nStock Codes from AB? to AB?\r\n")) << text;
}

}  // namespace
