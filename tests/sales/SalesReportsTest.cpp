// The sales reports and the customer sales extract over invoices written with their keys. After
// a meant change, write the golden files again with
//   KV_UPDATE_GOLDEN=1 ctest --test-dir build -R SalesReportsTest.Golden
#include "sales/SalesReports.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "sales/SalesResources.h"
#include "services/zAbstractPrinterDisplay.h"
#include "storage/Collections.h"
#include "storage/SummaryItems.h"
#include "storage/TConfig.h"
#include "storage/TSerialStruct.h"
#include "storage/TStockCode.h"
#include "tests/sales/SalesFixture.h"
#include "tests/support/GoldenSupport.h"
#include "tests/support/ReportFiles.h"

namespace {

struct ItemSpec {
    const char* code;
    float quantity;
    float price;
    float cost = 0;
    uint8_t taxFlags = 0;
    uint8_t serialized = 0;
    float actualCost = 0;
};

struct InvoiceSpec {
    int32_t number;
    const char* date;
    int32_t customer = 0;
    const char* salesperson = "";
    std::vector<ItemSpec> items;
    float taxRate = 8;
    float gstRate = 7;
    uint8_t taxExempt = 0;
    uint8_t noGst = 0;
    uint8_t taxOnGst = 1;
};

class SalesReportsTest : public SalesTest {
  protected:
    SalesReportsTest() {
        setFieldText(configRecord->companyName, "Corner Radio");
        Env::install(&day_);
    }

    // Writes the invoice and its items with their keys, as a saved invoice has them.
    static void addInvoice(const InvoiceSpec& spec) {
        InvoiceFunc f(nullptr);
        const int headers = f.openHeaderFile(FileServices::kReadWrite);
        const int items = f.openItemFile(FileServices::kReadWrite);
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
            f.addItemKey(spec.number, itemAt);
        }
        f.closeIndexes();
        f.closeItemFile();
        f.closeHeaderFile();
    }

    static void addCode(const char* code, const char* description = "",
                        const char* manufacturer = "", const char* category = "",
                        uint8_t serialized = 0) {
        CodeFunc f(nullptr);
        const int h = f.openDataFile(FileServices::kReadWrite);
        f.openIndex();
        f.clearRecord();
        setFieldText(f.record().code, code);
        setFieldText(f.record().description, description);
        setFieldText(f.record().manufacturer, manufacturer);
        setFieldText(f.record().category, category);
        f.record().serialized = serialized;
        f.addKey(code, f.writeRecord(h, 0));
        f.closeIndex();
        f.closeDataFile();
    }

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

    static void dates(SalesReports& r, const char* begin, const char* end) {
        setFieldText(r.criteria.dateBegin, begin);
        setFieldText(r.criteria.dateEnd, end);
    }

    // The extract's elements as "number name|zip", in collection order.
    static std::vector<std::string> extract(SalesReports& r, int16_t sort, int16_t expected = 1) {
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

  private:
    invtest::FixedDay day_;
};

std::string named(const char* last, const char* first) {
    std::string name = last;
    name.resize(30, ' ');
    return name + first;
}

TEST(SalesCustomerBounds, EachBoundComparesOverItsOwnLengthWithoutCase) {
    const struct {
        const char* name;
        bool in;
    } cases[] = {{"adams", true}, {"Baker", true},  {"charles", true},
                 {"Cole", true},  {"Davis", false}, {"", false}};
    for (const auto& c : cases) EXPECT_EQ(c.in, lastNameInBounds(c.name, "A", "C")) << c.name;
    EXPECT_TRUE(lastNameInBounds("SMITHERS", "smith", "smith"));
    EXPECT_FALSE(lastNameInBounds("SMIT", "smith", "smith"));
}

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
    EXPECT_EQ(2u, extract(r, kOrderByName).size());
}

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

}  // namespace
