/*
 * Checks printing from the drawing calls to the finished PDF, and the font mapping and text
 * conversion beneath it. The job tests draw on a zPrinterDisplay, end the document and look at
 * what the print job listener collected, and the first also reads the PDF back with pdftotext and
 * pdfinfo. The print folder and the listener are set through calls that are not tied to one
 * printer, so the fixture sets them before a test and clears them after it.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Fonts.h"
#include "platform/PrintDialog.h"
#include "platform/zPrinterDisplay.h"
#include "tests/support/ToolOutput.h"

namespace {
// The value of one "Name:   value" line of pdfinfo's output.
std::string infoField(std::string info, const std::string& name) {
    // The added newline lets the search demand a line start even for the first line, so a name
    // inside another line does not match.
    info.insert(0, "\n");
    std::size_t at = info.find("\n" + name);
    if (at == std::string::npos) return {};
    // For "\nPages:   2\n" the search starts at 7, just past the colon, finds the value at 10 and
    // the line end at 11, giving "2". An empty value gives an empty string, because the newline
    // itself is the first character that is not a blank.
    std::size_t begin = info.find_first_not_of(' ', at + 1 + name.size());
    std::size_t end = info.find('\n', begin);
    return info.substr(begin, end - begin);
}

class PrintJobs : public ::testing::Test {
  protected:
    void SetUp() override {
        zPrinterDisplay::setPrintFolder(dir.path() + "/print");
        setPrintJobListener([this](const PrintedJob& job) { jobs.push_back(job); });
    }
    void TearDown() override {
        // The listener captures this fixture, so it must be gone before the fixture is destroyed.
        setPrintJobListener(nullptr);
        zPrinterDisplay::setPrintFolder("");
    }
    TempDir dir;
    std::vector<PrintedJob> jobs;
};

TEST_F(PrintJobs, JobIsWrittenAsPdfAndAnnounced) {
    {
        zPrinterDisplay printer;
        ASSERT_EQ(1, printer.startDocument("Stock Report"));
        printer.pushFont({"Courier", 72, 120});
        printer.textOut(0, 0, "Page one heading");
        // The text goes in as Latin-1, where 0xe9 is é; the check on the extracted text below
        // expects the same letter in UTF-8.
        printer.textOut(300, 50, "Caf\xe9 line");
        printer.newFrame();
        printer.textOut(0, 0, "Page two heading");
        printer.newFrame();
        ASSERT_EQ(1, printer.endDocument());
    }
    ASSERT_EQ(1u, jobs.size());
    EXPECT_EQ("Stock Report", jobs[0].title);
    EXPECT_EQ(2, jobs[0].pages);
    // The blank in the title becomes a dash and a running number follows it.
    EXPECT_EQ(dir.path() + "/print/Stock-Report-1.pdf", jobs[0].path);
    EXPECT_TRUE(jobs[0].queue.empty());
    // The checks above need no tool and have already run when the test is skipped here.
    if (!haveTool("pdftotext")) GTEST_SKIP() << "pdftotext not installed";
    std::string text = commandOutput("pdftotext -layout '" + jobs[0].path + "' -");
    EXPECT_NE(std::string::npos, text.find("Page one heading"));
    EXPECT_NE(std::string::npos, text.find("Café line"));
    EXPECT_NE(std::string::npos, text.find("Page two heading"));
    // pdftotext marks the page break with a form feed.
    EXPECT_NE(std::string::npos, text.find('\f'));
    std::string info = commandOutput("pdfinfo '" + jobs[0].path + "'");
    EXPECT_EQ("2", infoField(info, "Pages:"));
    EXPECT_EQ("Stock Report", infoField(info, "Title:"));
}

TEST_F(PrintJobs, EachJobGetsItsOwnFileAndAnUnendedPageStillPrints) {
    for (int i = 0; i < 2; ++i) {
        zPrinterDisplay printer;
        printer.startDocument("Same/Title");
        // No newFrame() follows, so endDocument() has to finish the open page; the page count of 1
        // below shows that it does.
        printer.textOut(0, 0, "text");
        printer.endDocument();
    }
    ASSERT_EQ(2u, jobs.size());
    // The slash is replaced as well; left in, it would name a subdirectory "Same". The second job
    // with this title gets number 2 instead of overwriting the first.
    EXPECT_EQ(dir.path() + "/print/Same-Title-1.pdf", jobs[0].path);
    EXPECT_EQ(dir.path() + "/print/Same-Title-2.pdf", jobs[1].path);
    EXPECT_EQ(1, jobs[1].pages);
    EXPECT_TRUE(std::filesystem::exists(jobs[1].path));
}

TEST_F(PrintJobs, JobNeverEndedPrintsNothing) {
    {
        // The inner block destroys the printer while its document is still open, which must
        // neither announce a job nor leave a PDF.
        zPrinterDisplay printer;
        printer.startDocument("Abandoned");
        printer.textOut(0, 0, "text");
    }
    EXPECT_TRUE(jobs.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/print/Abandoned-1.pdf"));
    zPrinterDisplay notStarted;
    EXPECT_EQ(-1, notStarted.endDocument());
}

TEST_F(PrintJobs, QueueThatCannotPrintFailsTheJobButKeepsThePdf) {
    // No print system answers for this queue here (lp missing or the queue unknown).
    PrintDestination destination{"kv-no-such-queue"};
    zPrinterDisplay printer(&destination);
    printer.startDocument("Queued");
    printer.textOut(0, 0, "text");
    // The failure is reported only through the return value: the listener still receives the job,
    // with its queue and the path of the PDF.
    EXPECT_EQ(-1, printer.endDocument());
    ASSERT_EQ(1u, jobs.size());
    EXPECT_EQ("kv-no-such-queue", jobs[0].queue);
    EXPECT_TRUE(std::filesystem::exists(jobs[0].path));
}

TEST(PrintDestinations, BrowserIsAlwaysFirst) {
    std::vector<std::string> destinations = printDestinations();
    ASSERT_FALSE(destinations.empty());
    EXPECT_EQ("Browser (PDF)", destinations[0]);
}

TEST(PrintFonts, FaceNamesMapToInstalledFaces) {
    struct Case {
        const char* face;
        bool fixed;
        const char* family;
        FaceKind kind;
    };
    // The two "Unknown Face" rows differ only in the fixed flag, which picks the fallback family.
    // The barcode faces map to the mono family although the flag is false, and their kind sets
    // them apart from plain text.
    const Case cases[] = {
        {"Courier", true, "Liberation Mono", FaceKind::Text},
        {"COURIER NEW", true, "Liberation Mono", FaceKind::Text},
        {"Times", false, "Liberation Serif", FaceKind::Text},
        {"New Times Roman", false, "Liberation Serif", FaceKind::Text},
        {"Helv", false, "Liberation Sans", FaceKind::Text},
        {"Unknown Face", true, "Liberation Mono", FaceKind::Text},
        {"Unknown Face", false, "Liberation Sans", FaceKind::Text},
        {"3 of 9 Barcode", false, "Liberation Mono", FaceKind::Code39},
        {"codabar", false, "Liberation Mono", FaceKind::Codabar},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        MappedFace face = mapFace(c.face, c.fixed);
        EXPECT_EQ(c.family, face.family);
        EXPECT_EQ(c.kind, face.kind);
    }
}

TEST(PrintFonts, DeviceMetricsFollowTheRequestedSize) {
    PageDevice device;
    device.pushFont({"Courier New", 72, 120});
    EXPECT_EQ(50, device.metrics().height);  // 1/6 inch at 300 dots per inch
    // 30 dots are 1/10 inch at 300 dots per inch. Both sizes fit a scale of 720 units to the inch:
    // 72 * 300 / 720 = 30 and 120 * 300 / 720 = 50.
    EXPECT_EQ(30, device.metrics().averageWidth);
    EXPECT_TRUE(device.metrics().fixedPitch);
    device.pushFont({"Helv", 0, 120, 400, false});
    EXPECT_FALSE(device.metrics().fixedPitch);
    // Two fonts were pushed, so two pops succeed and the third reports an empty stack instead of
    // going below zero.
    EXPECT_TRUE(device.popFont());
    EXPECT_TRUE(device.popFont());
    EXPECT_FALSE(device.popFont());
    EXPECT_EQ(0u, device.fontDepth());
}
}  // namespace

namespace {
TEST(PrintFonts, PageTextIsLatin1WithoutControlCharacters) {
    // CR and LF each turn into one blank, so two blanks stand between a and b. The bytes 0xe9 and
    // 0xff become two UTF-8 bytes each.
    EXPECT_EQ("a  b\xc3\xa9\xc3\xbf", latin1ToUtf8("a\r\nb\xe9\xff"));
    // The length 8 is given so that the view really contains the NUL and the text after it;
    // without it the view would end at "cut" and the test would prove nothing.
    EXPECT_EQ("cut", latin1ToUtf8(std::string_view("cut\0more", 8)));
}
}  // namespace
