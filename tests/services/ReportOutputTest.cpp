/*
 * Pins down how the report device places text, both as positions on a printer page and as lines in
 * a report file. In file mode, texts collect in rows of the current page, newPage writes the rows
 * up to the highest one used, and deleting the device closes the file; fileOutput wraps that
 * sequence for the tests. Printer mode is checked through the positions of the texts on the
 * current page. printWrapped is tested on top of the device, with its row count compared to what
 * it prints.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ReportTestSupport.h"
#include "services/zAbstractPrinterDisplay.h"

namespace {
using Device = zAbstractPrinterDisplay;

std::string blanks(std::size_t n) {
    return std::string(n, ' ');
}

// Runs steps on a device in file mode and answers what the report file holds once the device
// is deleted.
std::string fileOutput(const std::function<void(Device&)>& steps) {
    // The folder is removed on return, after the file's contents have been read into the result.
    TempDir dir;
    std::string path = dir.file("OUT.RPT");
    {
        auto device = std::make_unique<Device>();
        // The device takes over an already opened descriptor; the path goes along as the report's
        // name.
        device->outputToFile(nullptr, createReportFile(path), path.c_str());
        steps(*device);
    }
    return readReportFile(path);
}

TEST(ReportDevice, FontsGiveTheReportColumnCounts) {
    Device device;
    EXPECT_EQ(80, device.columns());
    EXPECT_GT(device.lineHeightUnits(), 0);
    int normalHeight = device.lineHeightUnits();
    device.setCompressedFont();
    EXPECT_EQ(132, device.columns());
    EXPECT_LT(device.lineHeightUnits(), normalHeight);
    // Dropping the compressed font brings back the one before it, both its 80 columns and its line
    // height.
    device.dropFont();
    EXPECT_EQ(80, device.columns());
    EXPECT_EQ(normalHeight, device.lineHeightUnits());
    // Six rows per inch on 10.5 printable inches, less the five rows the device keeps free.
    EXPECT_EQ(58, device.linesPerPage());
}

// Where each row's text lands on the printer page: the rows of a page keep the height of the
// font its first row was printed in, whatever font prints them later; only a taller font moves
// the rows after the last one printed to its own height. A new page starts again.
TEST(ReportDevice, RowsKeepThePagesGridWhateverFontPrintsThem) {
    Device device;
    const int normal = device.lineHeightUnits();
    device.setCompressedFont();
    const int compressed = device.lineHeightUnits();
    device.setNormalFont();
    // If the two heights were equal, the positions below could not show which font set the grid.
    ASSERT_GT(normal, compressed);
    // Reads the text printed last on the current page, so it must be called after a print and
    // before the next newPage.
    const auto lastY = [&device] { return device.pageDevice().currentPage().texts.back().y; };

    device.printAt(0, 3, "normal");
    EXPECT_EQ(lastY(), 3 * normal);
    device.setCompressedFont();
    device.printAt(0, 4, "compressed");
    EXPECT_EQ(lastY(), 4 * normal);
    // The row follows the last one printed, here row 5, and still uses the height of the page's
    // first font.
    device.printNextLine("next", 0);
    EXPECT_EQ(lastY(), 5 * normal);
    EXPECT_EQ(device.rowsOnPage(), device.verticalResolution() / normal);

    device.newPage();
    device.printAt(0, 2, "compressed");
    EXPECT_EQ(lastY(), 2 * compressed);
    device.setNormalFont();
    device.printAt(0, 4, "normal");
    // Rows 0 to 2 keep the compressed height, so row 3 starts at 3 * compressed. The taller font
    // applies from there on, which puts row 4 one normal height further down.
    EXPECT_EQ(lastY(), 3 * compressed + normal);
    device.printAt(0, 5, "normal");
    EXPECT_EQ(lastY(), 3 * compressed + 2 * normal);
}

// The steps run on a fresh device in file mode; expected is the whole file, with CR LF line ends.
struct FileCase {
    const char* name;
    std::function<void(Device&)> steps;
    std::string expected;
};

TEST(ReportDevice, FileModeWritesRowsAsText) {
    const std::vector<FileCase> cases = {
        {"rows never written give empty lines, nothing after the highest row",
         [](Device& d) {
             // Rows 0, 1, 3 and 4 become empty lines. The second page follows directly after row
             // 5, with no page mark between them.
             d.printAt(0, 2, "two");
             d.printAt(3, 5, "five");
             d.newPage();
             d.printAt(0, 0, "next");
             d.newPage();
         },
         "\r\n\r\ntwo\r\n\r\n\r\n   five\r\nnext\r\n"},
        {"texts on one row combine",
         [](Device& d) {
             d.printAt(0, 0, "Left");
             d.printAt(40, 0, "Right");
             d.newPage();
         },
         "Left" + blanks(36) + "Right\r\n"},
        {"a later text replaces only the characters it covers",
         [](Device& d) {
             d.printAt(0, 0, "ABCDEFGHIJKLMNOP");
             d.printAt(10, 0, "xyz");
             d.newPage();
         },
         "ABCDEFGHIJxyzNOP\r\n"},
        {"trailing blanks are cut, leading blanks kept",
         [](Device& d) {
             // The text starts in column 2 and keeps its own two leading blanks, which makes four.
             d.printAt(2, 0, "  text   ");
             d.newPage();
         },
         "    text\r\n"},
        {"right alignment ends at the last column",
         [](Device& d) {
             // On 80 columns a text of 10 characters starts at 80 - 10 = 70.
             d.printLine(0, "0123456789", 2);
             d.newPage();
         },
         blanks(70) + "0123456789\r\n"},
        {"centred, rounded down",
         [](Device& d) {
             d.printLine(0, "0123456789", 4);
             // Eleven characters leave 69 blanks; half of that, rounded down, is 34 on the left.
             d.printLine(1, "01234567890", 4);
             d.newPage();
         },
         blanks(35) + "0123456789\r\n" + blanks(34) + "01234567890\r\n"},
        {"alignment 0 keeps leading blanks, 2 and 4 trim the text first",
         [](Device& d) {
             d.printLine(0, "   left", 0);
             d.printLine(1, "  right  ", 2);
             // Alignment 7 trims the text as well, but the result starts in column 0.
             d.printLine(2, " mid ", 7);
             d.newPage();
         },
         "   left\r\n" + blanks(75) + "right\r\nmid\r\n"},
        {"the next line follows the last one printed",
         [](Device& d) {
             d.printAt(5, 3, "three");
             // Just the row carries over from the last print: the text starts in column 0, not in
             // column 5.
             d.printNextLine("four", 0);
             d.printNextLine("five", 2);
             d.newPage();
         },
         "\r\n\r\n\r\n     three\r\nfour\r\n" + blanks(76) + "five\r\n"},
        {"the last page is lost without newPage",
         [](Device& d) {
             // Rows reach the file when newPage is called; deleting the device does not write the
             // page still being filled.
             d.printAt(0, 0, "kept");
             d.newPage();
             d.printAt(0, 0, "lost");
         },
         "kept\r\n"},
        {"an empty page writes nothing",
         [](Device& d) {
             d.newPage();
             // An empty text still counts as using its row, so rows 0 and 1 are written as empty
             // lines. The page before it had no print at all and adds nothing.
             d.printAt(0, 1, "");
             d.newPage();
         },
         "\r\n\r\n"},
        {"texts are cut at the ends of the 199-character row",
         [](Device& d) {
             // Column 195 leaves room for four characters up to 199. The right-aligned text has
             // 88, so it would start at -8 and loses its first 8. The centred one has 90, starts
             // at -5 and loses 5. The text at column 250 vanishes, yet its row is still written as
             // an empty line.
             d.printAt(195, 0, "ABCDEFG");
             d.printLine(1, std::string(85, 'x').append("END").c_str(), 2);
             d.printLine(2, std::string(90, 'y').c_str(), 4);
             d.printAt(250, 3, "gone");
             d.newPage();
         },
         blanks(195) + "ABCD\r\n" + std::string(77, 'x') + "END\r\n" + std::string(85, 'y') +
             "\r\n\r\n"},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, fileOutput(c.steps));
    }
}

// With alignment 4 the blanks are cut in the caller's own array, not in a copy. Code that needs
// the original text afterwards has to keep one; alignment 0 leaves the array alone.
TEST(ReportDevice, AlignedPrintTrimsTheCallersOwnText) {
    char text[] = "  Total  ";
    fileOutput([&](Device& d) { d.printLine(0, text, 4); });
    EXPECT_STREQ("Total", text);
    char kept[] = "  Total  ";
    fileOutput([&](Device& d) { d.printLine(0, kept, 0); });
    EXPECT_STREQ("  Total  ", kept);
}

TEST(ReportDevice, MaxRowPrintedIsTheHighestRowSinceReset) {
    fileOutput([](Device& d) {
        // printAt answers the highest row so far, so printing on row 2 after row 4 still gives 4.
        EXPECT_EQ(4, d.printAt(0, 4, "a"));
        EXPECT_EQ(4, d.printAt(0, 2, "b"));
        // The field is open to callers; after setting it to 0 the count starts again from the next
        // print.
        d.maxRowPrinted = 0;
        EXPECT_EQ(1, d.printAt(0, 1, "c"));
    });
}

TEST(ReportDevice, FileModeDocumentCallsSucceedWithoutAJob) {
    fileOutput([](Device& d) {
        EXPECT_EQ(1, d.startDoc("Report"));
        EXPECT_EQ(1, d.endDoc());
    });
}

// The ending $$$ alone does not make a report temporary: without setScreenPreview the file stays
// after the device is gone.
TEST(ReportDevice, FileNamedLikeAScreenReportIsKept) {
    TempDir dir;
    std::string path = dir.file("REPORT.$$$");
    {
        Device device;
        device.outputToFile(nullptr, createReportFile(path), path.c_str());
        device.printAt(0, 0, "saved");
        device.newPage();
    }
    EXPECT_EQ("saved\r\n", readReportFile(path));
}

// rows is what printWrapped answers and includes the blank row after the text; printed is the
// file's contents.
struct WrapCase {
    const char* name;
    std::string text;
    int width;
    int rows;
    std::string printed;
};

TEST(ReportDevice, PrintWrappedBreaksAtBlanks) {
    std::string sixty(60, 'a');
    // 40 + 1 + 20 = 61 characters, one more than the width, so the text has to break at its blank.
    std::string at40 = std::string(40, 'b') + " " + std::string(20, 'c');
    std::string word = std::string(130, 'w');
    // In the case of width 9, "three four" would need 10 characters, so each word gets a row; with
    // "one two" and the closing blank row that makes 4. The 130-letter word splits as 60 + 60 +
    // 10, and after "a " as 59 + 60 + 11.
    const std::vector<WrapCase> cases = {
        {"empty text prints nothing", "", 60, 0, ""},
        {"a text that fits takes one row and the blank row", sixty, 60, 2, sixty + "\r\n\r\n"},
        {"the break falls on the last blank", at40, 60, 3,
         std::string(40, 'b') + "\r\n" + std::string(20, 'c') + "\r\n\r\n"},
        {"pieces are trimmed", "  one two three four  ", 9, 4, "one two\r\nthree\r\nfour\r\n\r\n"},
        {"a word longer than the width is broken at the width", word, 60, 4,
         std::string(60, 'w') + "\r\n" + std::string(60, 'w') + "\r\n" + std::string(10, 'w') +
             "\r\n\r\n"},
        {"a long word after a blank", "a " + word, 60, 5,
         "a\r\n" + std::string(59, 'w') + "\r\n" + std::string(60, 'w') + "\r\n" +
             std::string(11, 'w') + "\r\n\r\n"},
    };
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a device nothing is printed and the rows are just counted, so a caller can
        // measure a text first. The count must agree with the printing call below.
        EXPECT_EQ(c.rows, printWrapped(c.text.c_str(), c.width, nullptr, 0, 0));
        // No call answers -1 here, so a printing step that never ran would be noticed.
        int printedRows = -1;
        std::string out = fileOutput([&](Device& d) {
            printedRows = printWrapped(c.text.c_str(), c.width, &d, 0, 0);
            d.newPage();
        });
        EXPECT_EQ(c.rows, printedRows);
        EXPECT_EQ(c.printed, out);
    }
}

TEST(ReportDevice, PrintWrappedStartsAtColumnAndRow) {
    std::string out = fileOutput([](Device& d) {
        // "note one" is exactly 8 wide and fits. Two text rows and the blank one take rows 1 to 3,
        // which is why the count and the highest row are both 3.
        EXPECT_EQ(3, printWrapped("note one two", 8, &d, 10, 1));
        EXPECT_EQ(3, d.maxRowPrinted);
        d.newPage();
    });
    EXPECT_EQ("\r\n" + blanks(10) + "note one\r\n" + blanks(10) + "two\r\n\r\n", out);
}
}  // namespace
