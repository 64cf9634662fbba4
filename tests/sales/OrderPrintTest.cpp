// Order and pick list printing. The golden files under tests/sales/golden/ are the report files
// of file mode, compared byte for byte. To regenerate them after a deliberate change:
//
//   KV_UPDATE_GOLDEN=1 ctest --test-dir build -R 'OrderPrint'
//
// then review the diff of tests/sales/golden/ before committing it.

#include <fcntl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "sales/OrderFunc.h"
#include "services/zAbstractPrinterDisplay.h"
#include "storage/TConfig.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"
#include "tests/sales/PrintFixture.h"
#include "tests/sales/SalesFixture.h"
#include "tests/support/PdfWords.h"

namespace {

constexpr uint8_t kTaxable = 1;
constexpr uint8_t kGst = 2;

using printfixture::expectGolden;
using printfixture::rowsOf;

// The row of the first line holding text, -1 when none does.
int rowOf(const std::vector<std::string>& rows, const std::string& text) {
    for (std::size_t n = 0; n < rows.size(); ++n)
        if (rows[n].find(text) != std::string::npos) return int(n);
    return -1;
}

class OrderPrintTest : public SalesTest {
  protected:
    OrderPrintTest() { printfixture::setCompany(*configRecord); }

    // Order 15 of Jane Smith: a taxable line with GST, a line without either and a line with a
    // 30-character description; tax 8 %, GST 7 %.
    std::unique_ptr<OrderFunc> sample(uint8_t noGst = 0, const char* notes = "") {
        auto f = std::make_unique<OrderFunc>(nullptr);
        printfixture::setCustomer(f->customers().record());

        TOrderHeader& h = f->header();
        h.number = 15;
        h.customerNumber = 7;
        setFieldText(h.date, "19950301");
        setFieldText(h.terms, "Net 30");
        setFieldText(h.customerPo, "PO-881");
        setFieldText(h.reference, "Phone");
        setFieldText(h.salesperson, "ANN");
        setFieldText(h.shipVia, "UPS Ground");
        h.taxRate = 8;
        h.gstRate = 7;
        h.noGst = noGst;
        h.shipping = 12.5f;
        setFieldText(h.notes, notes);

        addLine(*f, "CABLE-6", "Patch cable 6 ft", 2, 5, kTaxable | kGst, 6, 5);
        addLine(*f, "MANUAL", "Owner manual", 1, 10, 0, 12, 10);
        addLine(*f, "TV-32", "32 inch colour television, wide", 3, 100, kTaxable | kGst, 120, 100);
        total(*f);
        return f;
    }

    static void total(OrderFunc& f) {
        TOrderHeader& h = f.header();
        f.computeOrderTotals();
        h.subtotal = f.subtotal;
        h.tax = f.tax;
        h.gst = f.gst;
        h.cash = 50;
        h.check = 25;
        h.charge = 10;
        h.account = 5;
        h.balance = h.subtotal + h.tax + h.gst + h.shipping - (h.cash + h.check + h.charge);
    }

    static TLineItem& addLine(OrderFunc& f, const std::string& code, const char* description,
                              float ordered, float price, uint8_t flags, float list, float sale) {
        auto* line = new TLineItem;
        setFieldText(line->code, code);
        setFieldText(line->description, description);
        setFieldText(line->manufacturer, "Acme");
        setFieldText(line->model, "M-1");
        setFieldText(line->location, "Aisle 4");
        line->ordered = ordered;
        line->price = price;
        line->taxFlags = flags;
        line->prices[0] = list;
        line->prices[1] = sale;
        f.lines().insert(line);
        return **f.lines().find(line);
    }

    // The document as file mode writes it, through print.
    template <class Print>
    std::string printed(Print print) {
        const std::string path = dir.file("PRINT.TXT");
        {
            zAbstractPrinterDisplay device;
            device.outputToFile(nullptr, ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644),
                                path.c_str());
            device.startDoc("Order Printing");
            print(device);
            device.endDoc();
        }
        return dir.read("PRINT.TXT");
    }
    // The same on the printer: the words of the PDF where they stand.
    template <class Print>
    std::vector<PdfWord> printedOnPaper(Print print) {
        std::string pdf;
        {
            zAbstractPrinterDisplay device;
            device.startDoc("Pick List Printing");
            print(device);
            device.endDoc();
            pdf = device.jobPath();
        }
        return pdfWords(pdf);
    }
    std::string print(OrderFunc& f) {
        return printed([&f](zAbstractPrinterDisplay& d) { EXPECT_EQ(1, f.printOrder(&d)); });
    }
};

TEST_F(OrderPrintTest, BuiltInOrder) {
    auto f = sample();
    const std::string text = print(*f);
    expectGolden("order.txt", text);
    const std::vector<std::string> rows = rowsOf(text);
    ASSERT_EQ(rows.size(), 57u);
    EXPECT_EQ(rows[54].find("           Sub-Total: 320.00"), 0u) << rows[54];
    EXPECT_EQ(rows[55], std::string(64, ' ') + "Paid:      85.00");
    EXPECT_EQ(rowOf(rows, "Balance:"), 56);
    // A long description is cut so that the extended amount stays on the line.
    EXPECT_EQ(rows[22].size(), 80u) << rows[22];
    EXPECT_NE(rows[22].find("32 inch colour telev "), std::string::npos) << rows[22];
}

// Notes of n lines take rows 54 to 53 + n; the totals follow an empty row.
TEST_F(OrderPrintTest, BuiltInOrderWithNotes) {
    configRecord->printAllPaymentTypes = 1;
    auto f = sample(0,
                    "Deliver to the loading dock at the back of the building. Call ahead one "
                    "hour before arrival so the crew can open the gate.");
    const std::string text = print(*f);
    expectGolden("order-notes.txt", text);
    const std::vector<std::string> rows = rowsOf(text);
    EXPECT_EQ(rowOf(rows, "Deliver to the loading"), 54);
    EXPECT_EQ(rowOf(rows, "Call ahead one hour"), 55);
    EXPECT_EQ(rowOf(rows, "          gate."), 56);
    EXPECT_EQ(rows[57], "");
    EXPECT_EQ(rowOf(rows, "Sub-Total:"), 58);
    EXPECT_EQ(rowOf(rows, "     Cash:     50.00   Check:     25.00"), 59);
}

TEST_F(OrderPrintTest, GstExemptOrder) {
    auto f = sample(1);
    const std::string text = print(*f);
    expectGolden("order-no-gst.txt", text);
    EXPECT_EQ(text.find("GST:"), std::string::npos);
    EXPECT_NE(text.find(std::string(26, ' ') + "Sub-Total: "), std::string::npos);
}

TEST_F(OrderPrintTest, EveryLineRemoved) {
    auto f = sample();
    for (uint16_t n = 0; n < f->lines().count(); ++n) (**f->lines().at(n)).removed = 1;
    const std::string text = print(*f);
    expectGolden("order-removed.txt", text);
    const std::vector<std::string> rows = rowsOf(text);
    EXPECT_EQ(rowOf(rows, "CABLE-6"), -1);
    EXPECT_EQ(rowOf(rows, "Sub-Total:"), 54);
}

// 34 lines fill rows 20 to 53: the next page's header follows at once and the closing block is
// on page 2.
TEST_F(OrderPrintTest, ALineEndingAtTheLastRow) {
    OrderFunc f(nullptr);
    setFieldText(f.customers().record().lastName, "Smith");
    f.header().number = 16;
    setFieldText(f.header().date, "19950301");
    f.header().noGst = 1;
    for (int n = 0; n < 34; ++n) {
        char code[16];
        std::snprintf(code, sizeof code, "C%02d", n);
        addLine(f, code, "Part", 1, 1, 0, 1, 1);
    }
    total(f);
    const std::string text = print(f);
    expectGolden("order-two-pages.txt", text);
    const std::vector<std::string> rows = rowsOf(text);
    EXPECT_EQ(rowOf(rows, "C33"), 53);
    EXPECT_EQ(rowOf(rows, "Page:        2"), 54 + 4);
    EXPECT_EQ(rowOf(rows, "Sub-Total:"), 54 + 54);
}

TEST_F(OrderPrintTest, LayoutFile) {
    dir.write("FORMAT.DEF",
              "9,%-s,VString\r\n12,%ld,VLong\r\n29,%s,VString\r\n35,%ld,VLong\r\n37,%d,VInt\r\n"
              "41,%6.2f,VFloat\r\n42,%-15s,VString\r\n44,%c,VChar\r\n48,%7.2f,VFloat\r\n"
              "58,%8.2f,VFloat\r\n61,%8.2f,VFloat\r\n62,%8.2f,VFloat\r\n67,%8.2f,VFloat\r\n"
              "68,%d,VInt\r\n70,%8.2f,VFloat\r\n81,%8.2f,VFloat\r\n82,%8.2f,VFloat\r\n");
    dir.write("ORDER.DEF",
              "#LENGTH 30\r\n"
              "#HEADER\r\n"
              "\"ORDER ^         Page ^     Date ^          Customer ^         \",35,37,29,12\r\n"
              "\"For ^                              start total ^         \",9,62\r\n"
              "#ITEM\r\n"
              "\"^   ^               ^ ^       ^       \",68,42,44,41,48\r\n"
              "#FOOTER\r\n"
              "\"Sub ^         Tax ^         Total ^         Ship ^         \",58,61,62,82\r\n"
              "\"Paid ^         Balance ^         \",70,67\r\n");
    auto f = sample();
    f->layout.loadVariables();
    const std::string text = print(*f);
    expectGolden("order-def.txt", text);
    const std::vector<std::string> rows = rowsOf(text);
    // The footer lines end the page: 30 rows less their 2.
    EXPECT_EQ(rowOf(rows, "Sub "), 28);
    EXPECT_EQ(rowOf(rows, "Paid "), 29);
    EXPECT_EQ(rowOf(rows, "1   CABLE-6"), 2);
}

TEST_F(OrderPrintTest, ItemVariables) {
    struct Case {
        float list, sale, ordered;
        float v48, v49, v50, v51;
    };
    const Case cases[] = {{10, 8, 2, 20, 16, 4, 20}, {0, 8, 2, 0, 16, -16, 0}};
    for (const Case& c : cases) {
        OrderFunc f(nullptr);
        addLine(f, "A", "a", c.ordered, 1, 0, c.list, c.sale);
        print(f);
        EXPECT_FLOAT_EQ(f.layout.variable(48).value.real, c.v48);
        EXPECT_FLOAT_EQ(f.layout.variable(49).value.real, c.v49);
        EXPECT_FLOAT_EQ(f.layout.variable(50).value.real, c.v50);
        EXPECT_FLOAT_EQ(f.layout.variable(51).value.real, c.v51);
    }
}

// The running line number counts on through every print of one command.
TEST_F(OrderPrintTest, LineNumbersCountWithinTheCommand) {
    auto f = sample();
    print(*f);
    EXPECT_EQ(f->layout.variable(68).value.integer, 3);
    print(*f);
    EXPECT_EQ(f->layout.variable(68).value.integer, 6);
}

// 63 lines fill rows 9 to 71 of the first page; the 64th starts page 2.
TEST_F(OrderPrintTest, PickList) {
    OrderFunc f(nullptr);
    f.header().number = 15;
    setFieldText(f.header().date, "19950301");
    for (int n = 0; n < 64; ++n) {
        char code[16];
        std::snprintf(code, sizeof code, "P%02d", n);
        TLineItem& line = addLine(f, code, "Shelf part", 3, 1, 0, 1, 1);
        line.onHand = float(n % 3 == 0 ? 1 : n % 3 == 1 ? 10 : -4);
        line.before = n == 1 ? 3.0f : 0.0f;
    }
    const std::string text = printed([&f](zAbstractPrinterDisplay& d) { f.printPickLines(&d); });
    expectGolden("picklist.txt", text);
    const std::vector<std::string> rows = rowsOf(text);
    EXPECT_EQ(rowOf(rows, "P00"), 9);
    EXPECT_EQ(rowOf(rows, "P62"), 71);
    EXPECT_EQ(rowOf(rows, "Page:        2"), 72 + 5);
    EXPECT_EQ(rowOf(rows, "P63"), 72 + 9);
    // Pick: the lesser of on hand and outstanding.
    EXPECT_NE(rows[9].find("    3.00     1.00     1.00"), std::string::npos) << rows[9];
    EXPECT_NE(rows[10].find("    0.00    10.00     0.00"), std::string::npos) << rows[10];
    EXPECT_NE(rows[11].find("    3.00    -4.00    -4.00"), std::string::npos) << rows[11];

    // A page printed in the compressed font from its first row has rows of that font: the 72
    // of the first page fit on the paper, ten to the inch.
    ASSERT_TRUE(haveTool("pdftotext"));
    const std::vector<PdfWord> words =
        printedOnPaper([&f](zAbstractPrinterDisplay& d) { f.printPickLines(&d); });
    const PdfWord* first = pdfWord(words, 1, "P00");
    const PdfWord* second = pdfWord(words, 1, "P01");
    const PdfWord* last = pdfWord(words, 1, "P62");
    ASSERT_TRUE(first && second && last);
    EXPECT_NEAR(second->yMin - first->yMin, 7.2, 0.1);
    EXPECT_LT(last->yMax, 792 - 18);
    EXPECT_NE(pdfWord(words, 2, "P63"), nullptr);
}

}  // namespace
