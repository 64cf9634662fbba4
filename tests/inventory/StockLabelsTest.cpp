// Stock labels: the label list dialog with its buttons, the layout and Print dialogs played on
// the script display, and the sheet read back from the PDF of the print folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "inventory/CodeFunc.h"
#include "inventory/StockLabels.h"
#include "platform/PageDevice.h"
#include "services/zLabelDisplay.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"
#include "tests/inventory/CodeFixture.h"
#include "tests/inventory/InventoryTestSupport.h"
#include "tests/support/ScriptedProgram.h"
#include "tests/support/ToolOutput.h"

using namespace invtest;

namespace {

// Checks stock labels from the dialogs down to the printed sheet. Most dialog tests build a script
// from small pieces and play it over the Labels command; the path of the PDF is then taken from
// the transcript, and its text and bar codes are read back with command line tools. Other tests
// call the label text functions directly or draw a sheet on a label device and inspect its pages.
// The scripts rely on the three codes the fixture writes first, and tests that must read a PDF
// skip or stop early when a tool is absent.
bool haveTools() {
    return haveTool("pdftotext") && haveTool("pdftoppm") && haveTool("zbarimg");
}

// Overlapping matches count too, because the search resumes one character after the last hit: "aa"
// is found twice in "aaa".
std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The caller takes over the new line, either in a unique_ptr or by inserting it into a list. The
// quantity goes into now, which sets the number of labels.
TLineItem* labelLine(const char* code, float quantity, float list = 2, float sale = 2) {
    auto* line = new TLineItem;
    setFieldText(line->code, code);
    setFieldText(line->description, std::string("Item ") + code);
    line->now = quantity;
    line->prices[0] = list;
    line->prices[1] = sale;
    return line;
}

class StockLabelsTest : public ScriptedProgramTest {
  protected:
    StockLabelsTest() : ui_(scriptedUi) {
        zPrinterDisplay::setPrintFolder(dir.file("print"));
        TStockCode widget = stockCode("WIDGET-42");
        setFieldText(widget.description, "Corner widget");
        // List and sale price differ here but are equal for BOLT-7, so both forms of the price
        // text get printed.
        widget.listPrice = 20;
        widget.salePrice = 15;
        TStockCode bolt = stockCode("BOLT-7");
        setFieldText(bolt.description, "Hex bolt");
        bolt.listPrice = 1.25f;
        bolt.salePrice = 1.25f;
        TStockCode numeric = stockCode("40156");
        setFieldText(numeric.description, "Numbered part");
        numeric.salePrice = 3;
        seed({widget, bolt, numeric});
    }
    // The print folder is static and would otherwise still point into this test's directory when
    // the next test runs.
    ~StockLabelsTest() override { zPrinterDisplay::setPrintFolder(""); }

    static void seed(const std::vector<TStockCode>& records) { writeStockCodes(records); }

    // The script lines that insert a code with its number of labels.
    static std::vector<std::string> insert(const char* code, const char* quantity) {
        // Starts and ends on the list dialog 1111, so several inserts can be chained. Dialog 1000
        // takes the code and dialog 1112 the number of labels.
        return {"click 91", "expect dialog 1000", std::string("set 103 ") + code,
                "click 1",  "expect dialog 1112", std::string("set 137 ") + quantity,
                "click 1",  "expect dialog 1111"};
    }
    // Plays the script over the Labels command; the PDF printed, or empty.
    std::string playLabels(std::vector<std::string> script) {
        // The script has to be loaded before the command opens its first dialog; finish then tells
        // whether it was played as written. Cancelled scripts return an empty path.
        start(std::move(script));
        CodeFunc(nullptr).stockLabelsCommand();
        EXPECT_EQ(ScriptDisplay::Passed, finish()) << transcript();
        return printedPdf();
    }
    std::string printedPdf() const {
        std::smatch match;
        // The match keeps iterators into the searched text, so the transcript needs a named string
        // that outlives it.
        const std::string shown = transcript();
        // Matches a one-page job only; the group captures the path up to the end of the line.
        if (!std::regex_search(shown, match, std::regex("print \"Stock Labels\" 1 page -> (.*)\n")))
            return "";
        return match[1];
    }
    static std::string pdfText(const std::string& pdf) {
        return commandOutput("pdftotext -layout '" + pdf + "' -");
    }
    std::string scanned(const std::string& pdf) const {
        // With -singlefile, pdftoppm writes one page and adds just .png to this name, which is the
        // file zbarimg then opens. Codabar is switched on explicitly for the scan.
        const std::string png = dir.file("labels");
        commandOutput("pdftoppm -r 200 -gray -png -singlefile '" + pdf + "' '" + png + "'");
        return commandOutput("zbarimg -q -Scodabar.enable '" + png + ".png' 2>/dev/null");
    }

    // Declared before ui_, which is built from it and must be destroyed first.
    ScriptedUi scriptedUi;

  private:
    ScopedRecordFileUi ui_;
};

// Joins script pieces in playing order. The first operand at a call must be spelled as a vector,
// since a bare braced list cannot stand beside +.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Continues from the list dialog 1111: through the layout dialog 1113 with radio 102, then the
// Print dialog 9200.
const std::vector<std::string> kPrintThreeAcross = {"click 1", "expect dialog 1113", "radio 102",
                                                    "click 1", "expect dialog 9200", "click 1"};

TEST_F(StockLabelsTest, TwoCodesThreeAcrossInThreeOfNine) {
    if (!haveTools()) GTEST_SKIP() << "poppler or zbar missing";
    // The second code is typed in lower case, and the list is expected to show it as BOLT-7.
    const std::string pdf =
        playLabels(std::vector<std::string>{"expect dialog 1111"} + insert("WIDGET-42", "2") +
                   insert("bolt-7", "1") +
                   std::vector<std::string>{"expect text 101 BOLT-7", "select 102 3 of 9 Barcode"} +
                   kPrintThreeAcross);
    ASSERT_FALSE(pdf.empty()) << transcript();
    const std::string text = pdfText(pdf);
    EXPECT_EQ(2u, occurrences(text, "WIDGET-42")) << text;
    EXPECT_EQ(2u, occurrences(text, "List: 20.00 Price: 15.00")) << text;
    EXPECT_EQ(1u, occurrences(text, "Hex bolt")) << text;
    EXPECT_EQ(1u, occurrences(text, "Price: 1.25")) << text;
    const std::string symbols = scanned(pdf);
    // The scanner reports equal symbols once.
    EXPECT_EQ(1u, occurrences(symbols, "CODE-39:WIDGET-42")) << symbols;
    EXPECT_EQ(1u, occurrences(symbols, "CODE-39:BOLT-7")) << symbols;
}

TEST_F(StockLabelsTest, CodabarDrawsOnlyWhatItCanEncode) {
    if (!haveTools()) GTEST_SKIP() << "poppler or zbar missing";
    const std::string pdf = playLabels(
        std::vector<std::string>{"expect dialog 1111"} + insert("40156", "1") +
        insert("BOLT-7", "1") + std::vector<std::string>{"select 102 Codabar"} + kPrintThreeAcross);
    ASSERT_FALSE(pdf.empty()) << transcript();
    EXPECT_NE(std::string::npos, pdfText(pdf).find("BOLT-7"));
    const std::string symbols = scanned(pdf);
    // Only 40156 gets a symbol, framed by the start and stop letters A and B. BOLT-7 has letters
    // Codabar cannot carry, so its label has text alone.
    EXPECT_EQ(1u, occurrences(symbols, "Codabar:A40156B")) << symbols;
    // The scanner writes each symbol as type:data, so one colon means one symbol on the sheet.
    EXPECT_EQ(1u, occurrences(symbols, ":")) << symbols;
}

TEST_F(StockLabelsTest, NoneDrawsNoSymbol) {
    if (!haveTools()) GTEST_SKIP() << "poppler or zbar missing";
    // No bar code type is selected, so the sheet follows the dialog's initial choice.
    const std::string pdf = playLabels(std::vector<std::string>{"expect dialog 1111"} +
                                       insert("40156", "3") + kPrintThreeAcross);
    ASSERT_FALSE(pdf.empty()) << transcript();
    EXPECT_EQ(3u, occurrences(pdfText(pdf), "Numbered part"));
    EXPECT_EQ("", scanned(pdf));
}

TEST_F(StockLabelsTest, ACodeAlreadyListedIsRefusedAndTheListKept) {
    playLabels(std::vector<std::string>{"expect dialog 1111"} + insert("BOLT-7", "4") +
               std::vector<std::string>{"click 91", "expect dialog 1000", "set 103 BOLT-7",
                                        "click 1",
                                        "expect message The code entered already exists.",
                                        "answer OK", "expect dialog 1111", "dump", "click 2",
                                        "expect message Cancel this function?", "answer Yes"});
    // The dump shows the list's selected text and its one line.
    EXPECT_EQ(2u, occurrences(transcript(), "BOLT-7            Hex bolt")) << transcript();
    EXPECT_FALSE(transcriptHas("print ")) << transcript();
}

TEST_F(StockLabelsTest, EditAndDeleteChangeTheList) {
    // The edit must leave WIDGET-42 selected for the first delete, which then moves the selection
    // to BOLT-7. The list is empty at the last click 2, so no cancel question is expected, unlike
    // in the test above.
    playLabels(std::vector<std::string>{"expect dialog 1111"} + insert("BOLT-7", "4") +
               insert("WIDGET-42", "1") +
               std::vector<std::string>{
                   "select 101 WIDGET-42", "click 90", "expect dialog 1112", "set 137 7", "click 1",
                   "expect text 101 WIDGET-42", "expect text 101 7", "click 92",
                   "expect message Confirm deletion of Item: WIDGET-42", "answer OK",
                   "expect text 101 BOLT-7", "click 92", "answer OK", "dump", "click 2"});
    EXPECT_FALSE(transcriptHas("print ")) << transcript();
}

TEST_F(StockLabelsTest, CancelInEachDialogPrintsNothing) {
    const std::vector<std::vector<std::string>> scripts = {
        std::vector<std::string>{"expect dialog 1111", "click 2"},
        std::vector<std::string>{"expect dialog 1111"} + insert("BOLT-7", "1") +
            std::vector<std::string>{"click 1", "expect dialog 1113", "click 2"},
        std::vector<std::string>{"expect dialog 1111"} + insert("BOLT-7", "1") +
            std::vector<std::string>{"click 1", "expect dialog 1113", "click 1",
                                     "expect dialog 9200", "click 2"},
    };
    for (const auto& script : scripts) {
        // The script lengths 2, 12 and 14 differ, so the trace tells which dialog was being
        // cancelled.
        SCOPED_TRACE(script.size());
        playLabels(script);
        EXPECT_FALSE(transcriptHas("print ")) << transcript();
    }
}

// Receiving passes its lines: a negative receipt starts the quantity at 0 and prints nothing;
// 2.5 prints three labels.
TEST_F(StockLabelsTest, ReceivedQuantitiesAreHeldToWhatTheDialogShows) {
    SortedLineItems lines(50, 50, kOrderByCode);
    lines.insert(labelLine("BOLT-7", -3));
    lines.insert(labelLine("WIDGET-42", 2.5f));
    // Click 2 leaves the quantity dialog without a change, and printing goes on from the list with
    // BOLT-7 still at 0.
    start(std::vector<std::string>{"expect dialog 1111", "select 101 BOLT-7", "click 90",
                                   "expect dialog 1112", "expect text 137 0", "click 2"} +
          kPrintThreeAcross);
    CodeFunc(nullptr).printStockLabels(lines);
    EXPECT_EQ(ScriptDisplay::Passed, finish()) << transcript();
    // Code order puts BOLT-7 at index 0. The received line keeps its -3 although the dialog showed
    // 0.
    EXPECT_EQ(-3.0f, (*lines.at(0))->now);
    const std::string pdf = printedPdf();
    ASSERT_FALSE(pdf.empty()) << transcript();
    // The dialog and PDF checks above need no tools, so the test ends here instead of being
    // skipped.
    if (!haveTools()) return;
    const std::string text = pdfText(pdf);
    EXPECT_EQ(0u, occurrences(text, "Item BOLT-7")) << text;
    EXPECT_EQ(3u, occurrences(text, "Item WIDGET-42")) << text;
}

TEST(StockLabelTexts, CountsBarCodesAndPrices) {
    struct Case {
        float quantity;
        int32_t labels;
    };
    // Negative quantities give 0, 2.5 goes up to 3, and 70000 is held to 65535, the largest
    // unsigned 16-bit value.
    for (const Case c : {Case{-3, 0}, Case{0, 0}, Case{2.5f, 3}, Case{70000, 65535}}) {
        std::unique_ptr<TLineItem> line(labelLine("ABC", c.quantity));
        EXPECT_EQ(c.labels, labelCount(*line)) << c.quantity;
    }
    std::unique_ptr<TLineItem> line(labelLine("ABC", 1, 20, 15));
    EXPECT_EQ("*ABC*", barcodeText("3 of 9 Barcode", *line));
    EXPECT_EQ("AABCB", barcodeText("Codabar", *line));
    EXPECT_EQ("", barcodeText("None", *line));
    EXPECT_EQ("List: 20.00  Price: 15.00", labelPriceText(*line));
    // With both prices at 20 the list price is dropped and a single price remains.
    line->prices[1] = 20;
    EXPECT_EQ("Price: 20.00", labelPriceText(*line));
    EXPECT_EQ("ABC               Item ABC                                1",
              formatLabelListEntry(*line));
}

// The stock sheet on the Letter page: every label whole on its page, the 37th on page 2.
TEST_F(StockLabelsTest, EveryLabelPrintsWholeOnItsPage) {
    SortedLineItems lines(50, 50, kOrderByCode);
    for (int i = 0; i < 37; ++i) {
        char code[16];
        // The zero padding makes code order equal number order: L02 sorts before L10.
        std::snprintf(code, sizeof code, "L%02d", i + 1);
        lines.insert(labelLine(code, 1));
    }
    zLabelDisplay device;
    device.setLabelGeometry(2.5f, 0.9375f, 3, 0);
    device.keepRowsOnPage(0.9375f);
    device.startDoc("Stock Labels");
    CodeFunc(nullptr).printLabelSheet(device, lines, "3 of 9 Barcode");
    const std::vector<Page>& pages = device.pageDevice().pages();
    ASSERT_EQ(2u, pages.size());
    for (std::size_t p = 0; p < pages.size(); ++p) {
        for (const PageText& t : pages[p].texts) {
            SCOPED_TRACE(t.text);
            // The text's y plus its font height gives its lower edge, which may touch the page end
            // but not pass it.
            EXPECT_LE(t.y + device.pageDevice().font(t.font).height, PageDevice::kHeight);
        }
    }
    // Pages count from 1, and 0 means not found, so a lost label fails either expectation. The
    // comparison is exact, so a bar code text such as *L30* does not match.
    auto onPage = [&](const char* code) {
        for (std::size_t p = 0; p < pages.size(); ++p) {
            for (const PageText& t : pages[p].texts)
                if (t.text == code) return int(p) + 1;
        }
        return 0;
    };
    // Ten rows of three fill page 1, so L30 is its last label and L31 opens page 2.
    EXPECT_EQ(1, onPage("L30"));
    EXPECT_EQ(2, onPage("L31"));
    EXPECT_EQ(2, onPage("L37"));
}

TEST_F(StockLabelsTest, CancelStopsAfterTheCurrentLabel) {
    SortedLineItems lines(50, 50, kOrderByCode);
    lines.insert(labelLine("ABC", 5));
    // Five labels are asked for and the cancel comes at step 2; the label of that step is still
    // printed, which makes two.
    scriptedUi.onProgressStep = cancelAtStep(2);
    zLabelDisplay device;
    device.setLabelGeometry(2.5f, 0.9375f, 1, 0);
    CodeFunc(nullptr).printLabelSheet(device, lines, "None");
    std::size_t codes = 0;
    for (const Page& page : device.pageDevice().pages())
        codes += std::count_if(page.texts.begin(), page.texts.end(),
                               [](const PageText& t) { return t.text == "ABC"; });
    EXPECT_EQ(2u, codes);
    EXPECT_EQ((std::vector<std::string>{"Printing Labels"}), scriptedUi.progressTitles);
}

}  // namespace
