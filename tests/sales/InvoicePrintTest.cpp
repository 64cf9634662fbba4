// Invoice and shipper printing. The golden files under tests/sales/golden/ are the report files
// of file mode, compared byte for byte. To regenerate them after a deliberate change:
//
//   KV_UPDATE_GOLDEN=1 ctest --test-dir build -R 'InvoicePrint'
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

#include "platform/DisplayState.h"
#include "sales/InvoiceFunc.h"
#include "services/zAbstractPrinterDisplay.h"
#include "storage/TConfig.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"
#include "tests/sales/PrintFixture.h"
#include "tests/sales/SalesFixture.h"
#include "tests/support/PdfWords.h"
#include "tests/support/ReportFiles.h"

namespace {

// Bits of TLineItem::taxFlags, joined with |: 3 is a line under both taxes, 1 a line under the
// first tax alone, 0 a line under neither.
constexpr uint8_t kTaxable = 1;
constexpr uint8_t kGst = 2;

using printfixture::expectGolden;
using printfixture::rowsOf;

// Builds invoices in memory and prints them through InvoiceFunc::printInvoice() in two ways:
// print() returns the text written in file mode, for golden files and single rows, and printed()
// returns the words of the PDF with their positions, for checks of where rows stand. sample()
// gives a fully filled invoice; tests of one rule build a smaller one with addLine(). A test that
// wants layout files calls writeLayouts() and then layout.loadVariables() on its InvoiceFunc
// before printing; the others get the built-in form.
class InvoicePrintTest : public SalesTest {
  protected:
    // GoogleTest builds a new fixture for each test, so these texts are set again each time. The
    // PDF tests find the disclaimer rows by their first words, "All" and "Thank".
    InvoicePrintTest() {
        printfixture::setCompany(*configRecord);
        setFieldText(configRecord->disclaimer1, "All returns within 30 days with receipt.");
        setFieldText(configRecord->disclaimer2, "Thank you for your business.");
    }

    // The invoice of the golden files: a taxable line, a non-taxable one and a serialized line
    // with three units, 120 characters of notes, terms "2%10 Net 30".
    std::unique_ptr<InvoiceFunc> sample(uint8_t gst = 0, int units = 3) {
        auto f = std::make_unique<InvoiceFunc>(nullptr);
        printfixture::setCustomer(f->customers().record());

        TInvoiceHeader& h = f->header();
        h.number = 42;
        h.customerNumber = 7;
        // Dates are stored as yyyymmdd and printed as mm/dd/yyyy, here 03/01/1995.
        setFieldText(h.date, "19950301");
        setFieldText(h.terms, "2%10 Net 30");
        setFieldText(h.customerPo, "PO-881");
        setFieldText(h.reference, "Counter");
        setFieldText(h.salesperson, "ANN");
        setFieldText(h.shipVia, "UPS Ground");
        h.taxRate = 8;
        h.gstRate = 7;
        // The header holds the switch the other way round: sample() sets noGst to 1 and leaves GST
        // out although gstRate is 7, while sample(1) sets it to 0.
        h.noGst = gst ? 0 : 1;
        h.shipping = 12.5f;
        h.orderNumber = 15;
        // The literal has 130 characters; the cut to 120 makes it end in "open the gat".
        setFieldText(h.notes, std::string("Deliver to the loading dock at the back of the "
                                          "building. Call ahead one hour before arrival so "
                                          "the crew can open the gate. Thanks!")
                                  .substr(0, 120));

        // Before tax the lines come to 2 x 5 = 10, 1 x 10 = 10 and, with the default three units,
        // 3 x 100 = 300. The second has no tax flags, so there is a taxable and a non-taxable
        // amount.
        addLine(*f, "CABLE-6", "Patch cable 6 ft", 2, 5, kTaxable | kGst, 6, 5);
        addLine(*f, "MANUAL", "Owner manual", 1, 10, 0, 12, 10);
        // The quantity comes from units, which keeps it equal to the number of serials inserted
        // below.
        TLineItem& tv = addLine(*f, "TV-32", "32 inch colour television", float(units), 100,
                                kTaxable | kGst, 120, 100);
        tv.serialized = 1;
        tv.serials = std::make_unique<SortedSerialItems>(50, 50);
        for (int u = 1; u <= units; ++u) {
            // Serials count up from SN-1001, so unit 36 is SN-1036. The unit is allocated here and
            // handed to the collection; nothing in this function deletes it.
            auto* unit = new TSerialStruct("TV-32", ("SN-" + std::to_string(1000 + u)).c_str());
            unit->stockNumber = u;
            tv.serials->insert(unit);
        }
        // Has to follow the last addLine(), since it totals the lines that are there. The results
        // land in members of f and are then copied into the header.
        f->computeTotals(h.taxExempt, h.taxRate, h.noGst, h.gstRate, h.taxOnGst, 0);
        h.subtotal = f->subtotal;
        h.tax = f->tax;
        h.gst = f->gst;
        h.cash = 50;
        h.check = 25;
        h.charge = 10;
        h.account = 5;
        // The tenders taken off are 50 + 25 + 10 = 85; the account amount of 5 is not subtracted.
        // This needs f->total, so it comes after computeTotals().
        h.balance = f->total + h.shipping - (h.cash + h.check + h.charge);
        return f;
    }

    // Adds a line and returns the invoice's own entry for it, so that the caller can go on filling
    // it in, as sample() does with the serials. The code is set before the insert because the
    // lines are kept in code order.
    static TLineItem& addLine(InvoiceFunc& f, const char* code, const char* description, float now,
                              float price, uint8_t flags, float list, float sale) {
        auto* line = new TLineItem;
        setFieldText(line->code, code);
        setFieldText(line->description, description);
        setFieldText(line->manufacturer, "Acme");
        setFieldText(line->model, "M-1");
        line->now = now;
        line->ordered = now + 1;
        line->before = 0;
        line->price = price;
        line->taxFlags = flags;
        // Index 0 is the list price and index 1 the sale price, both apart from the price charged.
        // ItemVariables depends on this order.
        line->prices[0] = list;
        line->prices[1] = sale;
        f.lines().insert(line);
        return **f.lines().find(line);
    }

    // The document as file mode writes it.
    std::string print(InvoiceFunc& f, int16_t type) {
        // Each call uses the same file name, and some tests print twice. O_TRUNC empties the file,
        // so a shorter second document keeps no tail of the first.
        const std::string path = dir.file("PRINT.TXT");
        {
            // The inner block destroys the device before the file is read back, so whatever it
            // still does at its end is done by then.
            zAbstractPrinterDisplay device;
            device.outputToFile(nullptr, ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644),
                                path.c_str());
            device.startDoc("Invoice Printing");
            EXPECT_EQ(1, f.printInvoice(&device, type));
            device.endDoc();
        }
        return dir.read("PRINT.TXT");
    }

    // The document as the printer gets it: the words of its PDF where they stand.
    std::vector<PdfWord> printed(InvoiceFunc& f, int16_t type) {
        std::string pdf;
        {
            // Without outputToFile() the device produces a print job. Its path is taken after
            // endDoc() and copied to the outer string, because the device is gone when the PDF is
            // read.
            zAbstractPrinterDisplay device;
            device.startDoc("Invoice Printing");
            EXPECT_EQ(1, f.printInvoice(&device, type));
            device.endDoc();
            pdf = device.jobPath();
        }
        EXPECT_FALSE(pdf.empty());
        return pdfWords(pdf);
    }

    // The last of each text on the page stands a row of the normal font (12 points) or more
    // below the one before it.
    static void expectDownThePage(const std::vector<PdfWord>& words, int page,
                                  const std::vector<const char*>& texts) {
        const PdfWord* above = nullptr;
        for (const char* text : texts) {
            SCOPED_TRACE(text);
            const PdfWord* word = lastPdfWord(words, page, text);
            // A missing word ends this helper but not the calling test; the texts after it go
            // unchecked.
            ASSERT_NE(word, nullptr);
            if (above != nullptr) {
                // yMin grows down the page. The half point of slack accepts 11.5, while a step of
                // 7.2 points, the compressed font's own row, fails.
                EXPECT_GE(word->yMin - above->yMin, kRowPoints - 0.5);
            }
            above = word;
        }
    }
    static constexpr double kRowPoints = 12;
    // How far below the first word of page 1 that is above the first that is below stands.
    static double gap(const std::vector<PdfWord>& words, const char* above, const char* below) {
        const PdfWord* top = pdfWord(words, 1, above);
        const PdfWord* bottom = pdfWord(words, 1, below);
        // -1 stands for a missing word. The callers want about 7.2 or 12, or at least 12, so a
        // missing word fails their checks.
        return top && bottom ? bottom->yMin - top->yMin : -1;
    }

    // FORMAT.DEF gives each variable number its printf format and value type; INVOICE.DEF and
    // SHIPPER.DEF lay out the rows that use the numbers. Each number used in a row here has its
    // entry in FORMAT.DEF, which a new row must keep up.
    void writeLayouts() {
        // Every variable the invoice printer fills, by type.
        dir.write("FORMAT.DEF",
                  "/ invoice variables\r\n"
                  "9,%-s,VString\r\n10,%s,VString\r\n11,%s,VString\r\n12,%ld,VLong\r\n"
                  "13,%s,VString\r\n14,%s,VString\r\n15,%s,VString\r\n16,%s,VString\r\n"
                  "17,%s,VString\r\n18,%s,VString\r\n19,%s,VString\r\n22,%s,VString\r\n"
                  "23,%s,VString\r\n24,%s,VString\r\n25,%s,VString\r\n26,%s,VString\r\n"
                  "27,%s,VString\r\n28,%s,VString\r\n29,%s,VString\r\n30,%s,VString\r\n"
                  "31,%s,VString\r\n32,%s,VString\r\n33,%s,VString\r\n34,%s,VString\r\n"
                  "35,%ld,VLong\r\n36,%ld,VLong\r\n37,%d,VInt\r\n38,%5.2f,VFloat\r\n"
                  "41,%6.2f,VFloat\r\n42,%-15s,VString\r\n43,%-20.20s,VString\r\n44,%c,VChar\r\n"
                  "46,%7.2f,VFloat\r\n47,%7.2f,VFloat\r\n48,%7.2f,VFloat\r\n49,%7.2f,VFloat\r\n"
                  "50,%6.2f,VFloat\r\n51,%5.2f,VFloat\r\n52,%s,VString\r\n53,%s,VString\r\n"
                  "56,%s,VString\r\n57,%ld,VLong\r\n58,%8.2f,VFloat\r\n59,%8.2f,VFloat\r\n"
                  "60,%8.2f,VFloat\r\n61,%8.2f,VFloat\r\n62,%8.2f,VFloat\r\n63,%8.2f,VFloat\r\n"
                  "64,%8.2f,VFloat\r\n65,%8.2f,VFloat\r\n66,%8.2f,VFloat\r\n67,%8.2f,VFloat\r\n"
                  "68,%d,VInt\r\n70,%8.2f,VFloat\r\n71,%s,VString\r\n72,%s,VString\r\n"
                  "73,%6.2f,VFloat\r\n81,%8.2f,VFloat\r\n82,%8.2f,VFloat\r\n");
        // Each ^ in a quoted row takes the next number of the list behind that row: in the first
        // one 35, 36 and 37 go to the places after INVOICE, Order and Page. The # lines open
        // sections and the & lines switch the font. The last footer row names 18, 28 and 29 again,
        // which the header also uses, to show what is left of them at the end.
        dir.write(
            "INVOICE.DEF",
            "#LENGTH 40\r\n"
            "#HEADER\r\n"
            "\"INVOICE ^         Order ^         Page ^     \",35,36,37\r\n"
            "\"Date ^          Customer ^                              (^         )\",29,9,12\r\n"
            "&COMPRESSED\r\n"
            "\"Ship: ^                              ^                              \",10,11\r\n"
            "\"      ^                         ^                         \",13,14\r\n"
            "\"      ^                    ^                    ^          \",15,16,17\r\n"
            "\"      [^                                                  ]\",18\r\n"
            "&RELEASE\r\n"
            "\"Mail: ^                         ^                         \",23,24\r\n"
            "\"      ^                    ^                    ^          \",25,26,27\r\n"
            "\"      [^                                                  ]\",28\r\n"
            "\"Phone ^             Fax ^             \",19,22\r\n"
            "\"PO ^               Ref ^               \",30,31\r\n"
            "\"Terms ^               Via ^               By ^               \",32,33,34\r\n"
            "\"Rate ^      Start tax ^         GST ^         Total ^         \",38,61,81,62\r\n"
            "#ITEM\r\n"
            "\"^   ^               ^                    ^ ^       ^       \",68,42,43,44,41,73\r\n"
            "\"    ^                              ^           list ^       sale ^       "
            "\",52,53,46,47\r\n"
            "\"    ext ^       /^       saved ^       off ^     %\",48,49,50,51\r\n"
            "#SERIAL\r\n"
            "\"      unit ^                               stock no ^         \",56,57\r\n"
            "#FOOTER\r\n"
            "\"Sub ^         Non-tax ^         Taxable ^         \",58,59,60\r\n"
            "\"Tax+GST ^         Ship ^         Total ^         \",61,82,62\r\n"
            "&17CPI\r\n"
            "\"Cash ^         Check ^         Charge ^         Account ^         \",63,64,65,66\r\n"
            "\"Paid ^         Balance ^         \",70,67\r\n"
            "&10CPI\r\n"
            "\"^                                                                      \",71\r\n"
            "\"^                                                                      \",72\r\n"
            "\"Header only:[^][^][^]\",18,28,29\r\n");
        dir.write("SHIPPER.DEF",
                  "#HEADER\r\n"
                  "\"SHIPPER for invoice ^         page ^     to ^                              "
                  "\",35,37,9\r\n"
                  "#ITEM\r\n"
                  "\"^   ^               shipped ^         backordered ^         \",68,42,41,73\r\n"
                  "#SERIAL\r\n"
                  "\"  ^                               \",56\r\n"
                  "#FOOTER\r\n"
                  "\"Lines end\"\r\n");
    }
};

TEST_F(InvoicePrintTest, BuiltInInvoice) {
    auto f = sample();
    expectGolden("invoice.txt", print(*f, kPrintInvoice));
}

TEST_F(InvoicePrintTest, BuiltInInvoiceWithGstAndPaymentBreakdown) {
    // With this set the payment row begins with Cash: where Paid: stands otherwise.
    configRecord->printAllPaymentTypes = 1;
    auto f = sample(1);
    expectGolden("invoice-gst.txt", print(*f, kPrintInvoice));
}

TEST_F(InvoicePrintTest, BuiltInShipper) {
    auto f = sample();
    const std::string text = print(*f, kPrintShipper);
    expectGolden("shipper.txt", text);
    // Checked apart from the golden file, so that regenerating it cannot let the amounts owed slip
    // onto the shipper.
    EXPECT_EQ(text.find("Balance:"), std::string::npos);
    EXPECT_EQ(text.find("Paid:"), std::string::npos);
}

// 36 units: the page fills after the 33rd unit; the rest follow the full header of page 2.
TEST_F(InvoicePrintTest, APageBreakBetweenSerialLines) {
    // In code order the lines are CABLE-6, MANUAL and TV-32, so indexes 0 and 1 are the two
    // without serials. Marked removed, they stay in the list but are not printed.
    auto f = sample(0, 36);
    (**f->lines().at(0)).removed = 1;
    (**f->lines().at(1)).removed = 1;
    const std::string text = print(*f, kPrintInvoice);
    expectGolden("invoice-two-pages.txt", text);
    const std::vector<std::string> rows = reportLines(text);
    ASSERT_GT(rows.size(), 60u);
    // A page has 54 rows, so index 53 is the last row of page 1 and index 54 the first of page 2.
    // At one row a unit, SN-1001 to SN-1033 take rows 21 to 53.
    EXPECT_NE(rows[53].find("SN-1033"), std::string::npos) << rows[53];
    EXPECT_NE(rows[54 + 4].find("Page:        2"), std::string::npos) << rows[58];
    // Page 2 goes on with the very next unit at its row 20, below the repeated header.
    EXPECT_NE(rows[54 + 20].find("SN-1034"), std::string::npos) << rows[74];
}

TEST_F(InvoicePrintTest, LayoutFiles) {
    writeLayouts();
    auto f = sample(1);
    f->layout.loadVariables();
    const std::string invoice = print(*f, kPrintInvoice);
    expectGolden("invoice-def.txt", invoice);
    // The texts of the page header are gone by the footer.
    const std::vector<std::string> rows = reportLines(invoice);
    // The header row prints variable 29, the date. The last row of the footer names 29 again and
    // must come out without it.
    EXPECT_NE(invoice.find("Date 03/01/1995"), std::string::npos);
    EXPECT_EQ(rows.back().find("03/01/1995"), std::string::npos) << rows.back();
    EXPECT_EQ(rows.back().find("Portland"), std::string::npos) << rows.back();
    expectGolden("shipper-def.txt", print(*f, kPrintShipper));
}

// On paper a row stands where the page's rows put it, whatever font prints it: the disclaimers
// of the compressed font come below the balance, on one page and on the second page of a long
// invoice, and a layout's footer rows after "&17CPI" and "&10CPI" go on down the page.
TEST_F(InvoicePrintTest, RowsOfTheCompressedFontKeepTheirPlaceOnThePage) {
    // Without the pdftotext program the test fails here instead of being skipped, as the positions
    // cannot be read.
    ASSERT_TRUE(haveTool("pdftotext"));
    {
        SCOPED_TRACE("one page");
        auto f = sample();
        const std::vector<PdfWord> words = printed(*f, kPrintInvoice);
        expectDownThePage(words, 1, {"SN-1003", "Total:", "Paid:", "Balance:", "All", "Thank"});
        // The disclaimers use the compressed font, yet their rows are the full 12 points apart; on
        // a page that begins in that font the step is 7.2, as checked further down.
        EXPECT_NEAR(gap(words, "All", "Thank"), kRowPoints, 0.1);
    }
    {
        SCOPED_TRACE("two pages");
        auto f = sample(0, 36);
        (**f->lines().at(0)).removed = 1;
        (**f->lines().at(1)).removed = 1;
        const std::vector<PdfWord> words = printed(*f, kPrintInvoice);
        // The totals belong to the end of the document, so page 1 must not show a balance.
        EXPECT_EQ(pdfWord(words, 1, "Balance:"), nullptr);
        expectDownThePage(words, 2, {"SN-1036", "Total:", "Balance:", "All", "Thank"});
    }
    {
        SCOPED_TRACE("layout");
        writeLayouts();
        auto f = sample(1);
        f->layout.loadVariables();
        const std::vector<PdfWord> words = printed(*f, kPrintInvoice);
        expectDownThePage(words, 1, {"Tax+GST", "Cash", "Paid", "All", "Thank", "only:[^][^][^]"});
        // Tax+GST is the last row before &17CPI and Cash the first after it. Type of different
        // sizes need not have its tops exactly a row apart, which the wider tolerance of 1.5
        // allows for.
        EXPECT_NEAR(gap(words, "Tax+GST", "Cash"), kRowPoints, 1.5);
    }
    {
        // A page that begins in the compressed font has its rows; the normal font after it
        // takes rows of its own height, never printing over itself.
        SCOPED_TRACE("compressed first");
        writeLayouts();
        // Replaces the INVOICE.DEF just written but keeps FORMAT.DEF, whose variable 42 the item
        // row needs. The header has two compressed rows, then two normal ones.
        dir.write("INVOICE.DEF",
                  "#HEADER\r\n&COMPRESSED\r\n\"Alpha\"\r\n\"Beta\"\r\n&RELEASE\r\n"
                  "\"Gamma\"\r\n\"Delta\"\r\n#ITEM\r\n\"^\",42\r\n#FOOTER\r\n\"Ends\"\r\n");
        auto f = sample();
        f->layout.loadVariables();
        const std::vector<PdfWord> words = printed(*f, kPrintInvoice);
        EXPECT_NEAR(gap(words, "Alpha", "Beta"), 7.2, 0.1);
        EXPECT_NEAR(gap(words, "Gamma", "Delta"), kRowPoints, 0.1);
        // The font changes between these two words, and the first normal row needs its full height
        // below the compressed one.
        EXPECT_GE(gap(words, "Beta", "Gamma"), kRowPoints);
        expectDownThePage(words, 1, {"Delta", "CABLE-6", "MANUAL", "Ends"});
    }
}

TEST_F(InvoicePrintTest, ItemVariables) {
    struct Case {
        float list, sale, quantity;
        float v48, v49, v50, v51;
    };
    // 48 is list x quantity, 49 sale x quantity, 50 the difference and 51 the difference in
    // percent of 48: 10 x 2 = 20, 8 x 2 = 16, 4 saved, 20 percent. With a list price of 0 the
    // saving is -16 and the percentage stays 0 instead of dividing by zero.
    const Case cases[] = {{10, 8, 2, 20, 16, 4, 20}, {0, 8, 2, 0, 16, -16, 0}};
    for (const Case& c : cases) {
        InvoiceFunc f(nullptr);
        addLine(f, "A", "a", c.quantity, 1, 0, c.list, c.sale);
        print(f, kPrintInvoice);
        // The variables keep their values after printing, and with a single line on the invoice
        // they are that line's. They are filled for the built-in form too, as no layout file is
        // written here.
        EXPECT_FLOAT_EQ(f.layout.variable(48).value.real, c.v48);
        EXPECT_FLOAT_EQ(f.layout.variable(49).value.real, c.v49);
        EXPECT_FLOAT_EQ(f.layout.variable(50).value.real, c.v50);
        EXPECT_FLOAT_EQ(f.layout.variable(51).value.real, c.v51);
    }
}

TEST_F(InvoicePrintTest, TermsWithAnEarlyPaymentDiscount) {
    struct Case {
        const char* terms;
        std::string expected;
    };
    // The discount is taken on the subtotal of 100, not on the 108 with tax: 2% is 2.00 and 10% is
    // 10.00. The rate 1.5 with its decimal point yields no offer. The balance starts after 61
    // characters either way, 20 blanks and 41 of offer or 61 blanks.
    const Case cases[] = {
        {"2%10 Net 30", std::string(20, ' ') + "Deduct 2.00 if paid within 10 days       " +
                            "Balance:     108.00"},
        {"10%15", std::string(20, ' ') + "Deduct 10.00 if paid within 15 days      " +
                      "Balance:     108.00"},
        {"1.5%10", std::string(61, ' ') + "Balance:     108.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.terms);
        InvoiceFunc f(nullptr);
        addLine(f, "A", "a", 1, 100, kTaxable, 0, 0);
        f.header().taxRate = 8;
        f.header().noGst = 1;
        setFieldText(f.header().terms, c.terms);
        f.computeTotals(0, 8, 1, 0, 0, 0);
        f.header().subtotal = f.subtotal;
        f.header().tax = f.tax;
        // Printing rounds the header's balance to cents in place: 108.004 has become 108.0 when
        // the end of the loop reads it back.
        f.header().balance = 108.004f;
        const std::vector<std::string> rows = reportLines(print(f, kPrintInvoice));
        ASSERT_GE(rows.size(), 5u);
        EXPECT_EQ(rows[rows.size() - 4], c.expected);
        EXPECT_FLOAT_EQ(f.header().balance, 108.0f);
    }
}

// The invoice of a shipped order owes its total less the tenders and the order's deposit: the
// deposit stands at the start of the balance row, so the printout adds up, with the payment
// breakdown or without.
TEST_F(InvoicePrintTest, AShippedOrdersDepositStandsOnTheBalanceRow) {
    for (const uint8_t breakdown : {0, 1}) {
        SCOPED_TRACE(int(breakdown));
        configRecord->printAllPaymentTypes = breakdown;
        InvoiceFunc f(nullptr);
        addLine(f, "A", "a", 1, 60, kTaxable, 0, 0);
        TInvoiceHeader& h = f.header();
        // 10.1% of 60 is 6.06, so the total is 66.06 and, less the deposit of 20, the balance is
        // 46.06. Nothing is tendered, so the payment row shows 0.00.
        h.taxRate = 10.1f;
        h.noGst = 1;
        setFieldText(h.terms, "Net 30");
        f.computeTotals(0, h.taxRate, 1, 0, 0, 0);
        h.subtotal = f.subtotal;
        h.tax = f.tax;
        h.depositApplied = 20;
        h.balance = h.subtotal + h.tax - h.depositApplied;
        const std::vector<std::string> rows = reportLines(print(f, kPrintInvoice));
        ASSERT_GE(rows.size(), 6u);
        EXPECT_NE(rows[rows.size() - 6].find("Total:      66.06"), std::string::npos)
            << rows[rows.size() - 6];
        EXPECT_NE(rows[rows.size() - 5].find(breakdown ? "Cash:      0.00" : "Paid:       0.00"),
                  std::string::npos)
            << rows[rows.size() - 5];
        // The deposit text is 19 characters wide; with 42 blanks the balance starts after 61, the
        // same place as on an invoice without a deposit.
        EXPECT_EQ(rows[rows.size() - 4],
                  "Deposit:      20.00" + std::string(42, ' ') + "Balance:      46.06");
    }
}

TEST_F(InvoicePrintTest, AddressBlocks) {
    configRecord->printCompanyInfo = 0;
    auto f = sample();
    TCustomer& c = f->customers().record();
    // Without a city the state and zip stand with no comma before them, and without a first name
    // the last name stands alone.
    setFieldText(c.mailCity, "");
    setFieldText(c.firstName, "");
    setFieldText(c.phone, "(555) 1234");
    TInvoiceHeader& h = f->header();
    // The alternate address takes the Ship To side; the customer's mailing address stays under
    // Bill To.
    setFieldText(h.altName, "Dock Office");
    setFieldText(h.altStreet1, "Pier 4");
    setFieldText(h.altCity, "Astoria");
    setFieldText(h.altState, "OR");
    setFieldText(h.altZip, "97103");
    const std::vector<std::string> rows = reportLines(print(*f, kPrintInvoice));
    ASSERT_GT(rows.size(), 20u);
    // Without the company block the right-aligned rows stand alone.
    EXPECT_EQ(rows[0], "");
    EXPECT_EQ(rows[1], "");
    // Rows 2 to 4 all end at column 80: 70 + 10, 63 + 17 and 66 + 14.
    EXPECT_EQ(rows[2], std::string(70, ' ') + "03/01/1995");
    EXPECT_EQ(rows[3], std::string(63, ' ') + "Invoice:       42");
    EXPECT_EQ(rows[4], std::string(66, ' ') + "Page:        1");
    EXPECT_EQ(rows[8], "Ship To:" + std::string(32, ' ') + "Bill To:");
    EXPECT_EQ(rows[9], "Dock Office" + std::string(29, ' ') + "Smith");
    EXPECT_EQ(rows[10], "Pier 4" + std::string(34, ' ') + "PO Box 77");
    // The Bill To side starts after 40 characters. Ship To has a single street row, so its city
    // moves up beside "Dock 3".
    EXPECT_EQ(rows[11], "Astoria, OR  97103" + std::string(22, ' ') + "Dock 3");
    EXPECT_EQ(rows[12], std::string(40, ' ') + "OR  97208");
    EXPECT_EQ(rows[13], "");  // a phone not starting with a digit
}

// Each document counts its own lines, so a shipper printed after the invoice starts again.
TEST_F(InvoicePrintTest, EachDocumentCountsItsLinesFromOne) {
    auto f = sample();
    (**f->lines().at(1)).removed = 1;
    // Three lines less the removed one make 2, the last value of variable 68. A count carried over
    // from the invoice would stand at 4 after the shipper.
    print(*f, kPrintInvoice);
    EXPECT_EQ(f->layout.variable(68).value.integer, 2);
    print(*f, kPrintShipper);
    EXPECT_EQ(f->layout.variable(68).value.integer, 2);
}

TEST_F(InvoicePrintTest, AskPrintShipper) {
    // The answers are used in order, so the first call meets Yes and the second No. Both results
    // are non-zero, so a caller has to compare with 1 and not test for truth.
    start({"expect message Do you wish to print a Shipper?", "answer Yes",
           "expect message Do you wish to print a Shipper?", "answer No"});
    EXPECT_EQ(InvoiceFunc::askPrintShipper(nullptr), 1);
    EXPECT_EQ(InvoiceFunc::askPrintShipper(nullptr), -1);
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
}

}  // namespace
