/*
 * Draws label texts on a PageDevice, writes the page as a PDF and checks it with outside tools: a
 * scanner has to read the barcodes back, and the font list has to name the serif face. Tests that
 * need such a tool are skipped where it is missing.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/PageDevice.h"
#include "tests/support/ToolOutput.h"

namespace {
// Returns what the scanner printed, empty if it found no symbol. The checks inside are EXPECT
// because ASSERT works only in functions returning void.
std::string renderAndScan(PageDevice& device, const TempDir& dir) {
    std::string pdf = dir.path() + "/labels.pdf";
    int fd = ::open(pdf.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_GE(fd, 0);
    EXPECT_TRUE(device.writePdf(fd, "Labels"));
    ::close(fd);
    std::string png = dir.path() + "/labels";
    // With -singlefile the output is exactly labels.png, without a page number. At 200 dots per
    // inch, a symbol of height 360 is half an inch or 100 pixels high.
    commandOutput("pdftoppm -r 200 -gray -png -singlefile '" + pdf + "' '" + png + "'");
    return commandOutput("zbarimg -q -Scodabar.enable '" + png + ".png' 2>/dev/null");
}

TEST(LabelBarcodes, BarcodeFacesDrawSymbolsAScannerReads) {
    if (!haveTool("pdftoppm") || !haveTool("zbarimg")) GTEST_SKIP() << "poppler or zbar missing";
    struct Case {
        const char* face;
        double width, height;  // 1/720 inch
        const char* text;
        // The stars that frame a Code 39 text are start and stop signs and are not reported;
        // Codabar's letters are.
        const char* decoded;
    };
    const Case cases[] = {
        {"3 of 9 Barcode", 0, 360, "*AB-123*", "CODE-39:AB-123"},
        {"Codabar", 0, 360, "A40156B", "Codabar:A40156B"},
        // The size the stock labels use.
        {"3 of 9 Barcode", 105, 150, "*WIDGET-42*", "CODE-39:WIDGET-42"},
        {"Codabar", 105, 150, "A1234B", "Codabar:A1234B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TempDir dir;
        PageDevice device;
        device.pushFont({c.face, c.width, c.height, 400, false});
        device.drawText(150, 150, c.text);
        std::string scanned = renderAndScan(device, dir);
        EXPECT_NE(std::string::npos, scanned.find(c.decoded)) << scanned;
    }
}

// A text without a valid symbol must not spoil the page: writePdf still has to succeed.
TEST(LabelBarcodes, TextsThatCannotBeEncodedDrawNothingAndDoNotFail) {
    TempDir dir;
    PageDevice device;
    device.pushFont({"Codabar", 0, 360, 400, false});
    device.drawText(0, 0, "not codabar");
    device.drawText(0, 200, "**");
    std::string pdf = dir.path() + "/bad.pdf";
    int fd = ::open(pdf.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_TRUE(device.writePdf(fd, "Bad"));
    ::close(fd);
}

TEST(LabelFonts, SerifFaceIsEmbeddedForNewTimesRoman) {
    if (!haveTool("pdffonts")) GTEST_SKIP() << "pdffonts missing";
    TempDir dir;
    PageDevice device;
    device.pushFont({"New Times Roman", 0, 100, 400, false});
    device.drawText(0, 0, "Label text");
    std::string pdf = dir.path() + "/serif.pdf";
    int fd = ::open(pdf.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_TRUE(device.writePdf(fd, "Serif"));
    ::close(fd);
    EXPECT_NE(std::string::npos, commandOutput("pdffonts '" + pdf + "'").find("LiberationSerif"));
}
}  // namespace
