/*
 * Checks how labels are laid out on a sheet and what ends up in the printed PDF. setLabelGeometry
 * turns a label size into cells and rows, nextLabel moves the current cell across, down and on to
 * a new page, and printLabelLine puts text relative to that cell. Most checks read the positions
 * recorded by the page device; the last one prints a job and reads its text back with pdftotext.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ReportTestSupport.h"
#include "services/zLabelDisplay.h"

namespace {
// Top left corner of a label, with the number of pages already finished when it was reached.
struct Cell {
    int x, y;
    std::size_t pages;
};

TEST(LabelSheet, GeometryFollowsTheLabelSize) {
    struct Case {
        float width, height;
        int16_t across, fit;
        int16_t cellWidth, cellHeight, rows;
    };
    // The last two cases differ in fit alone: the cell stays 1087 by 300, but the page holds 11
    // rows with fit 1 and 12 with fit 0.
    const Case cases[] = {
        {2.5f, 1.0f, 3, 1, 787, 318, 10},
        {3.5f, 0.9375f, 1, 1, 1087, 300, 11},
        {3.5f, 0.9375f, 1, 0, 1087, 300, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        zLabelDisplay labels;
        labels.setLabelGeometry(c.width, c.height, c.across, c.fit);
        EXPECT_EQ(c.cellWidth, labels.cellWidth);
        EXPECT_EQ(c.cellHeight, labels.cellHeight);
        EXPECT_EQ(c.across, labels.labelsAcross);
        EXPECT_EQ(c.rows, labels.rowsPerPage);
    }
}

TEST(LabelSheet, LabelsFillRowsThenPages) {
    zLabelDisplay labels;
    labels.setLabelGeometry(2.5f, 1.0f, 3, 1);  // 10 rows of 3 on a page
    // The first cell is read before any nextLabel, so cells[i] is the position after i moves.
    // Thirty labels fill the page, which makes cells[30] the first one on the next.
    std::vector<Cell> cells{{labels.labelX(), labels.labelY(), 0}};
    for (int i = 1; i < 31; ++i) {
        labels.nextLabel();
        cells.push_back({labels.labelX(), labels.labelY(), labels.pageDevice().pages().size()});
    }
    // Columns 787 apart, rows cellHeight + 4 apart.
    EXPECT_EQ(787, cells[1].x);
    EXPECT_EQ(1574, cells[2].x);
    EXPECT_EQ(0, cells[3].x);
    EXPECT_EQ(322, cells[3].y);
    // Index 29 is row 29 / 3 = 9, column 2: the last cell of the page, whose top is 9 * 322 =
    // 2898.
    EXPECT_EQ(9 * 322, cells[29].y);
    EXPECT_EQ(0u, cells[29].pages);
    // The 31st label begins a new page at the top left.
    EXPECT_EQ(0, cells[30].x);
    EXPECT_EQ(0, cells[30].y);
    EXPECT_EQ(1u, cells[30].pages);
}

TEST(LabelSheet, LinesOfALabelGoDownByTheLineHeight) {
    zLabelDisplay labels;
    labels.setLabelGeometry(2.5f, 1.0f, 3, 1);
    labels.setLabelFont(0, 100, "New Times Roman");
    // Moving to the second label first gives a left edge of 787, so a text placed from the page
    // edge instead of the label would be noticed.
    labels.nextLabel();
    labels.printLabelLine("first");
    labels.printLabelLine("second");
    const auto& texts = labels.pageDevice().currentPage().texts;
    ASSERT_EQ(2u, texts.size());
    EXPECT_EQ(787, texts[0].x);
    EXPECT_EQ(0, texts[0].y);
    EXPECT_EQ(labels.lineHeightUnits(), texts[1].y);
    EXPECT_EQ("Liberation Serif", labels.pageDevice().font(texts[0].font).face.family);
}

TEST(LabelSheet, PrintedSheetHoldsTheLabelTexts) {
    TempDir dir;
    zPrinterDisplay::setPrintFolder(dir.path());
    std::string path;
    // The listener is the way to learn the job's path. It holds a reference to the local string,
    // so it is removed before the test can return early at an assertion.
    setPrintJobListener([&](const PrintedJob& job) { path = job.path; });
    {
        zLabelDisplay labels;
        labels.startDoc("Stock Labels");
        labels.setLabelGeometry(2.5f, 1.0f, 3, 1);
        for (const char* code : {"WIDGET-1", "GADGET-22"}) {
            labels.setLabelFont(0, 100, "New Times Roman");
            labels.printLabelLine(code);
            labels.printLabelLine("Blue widget, large");
            labels.dropFont();
            labels.setLabelFont(0, 288, "3 of 9 Barcode");
            // The asterisks are the start and stop characters of the 3 of 9 code.
            labels.printLabelLine((std::string("*") + code + "*").c_str());
            labels.dropFont();
            labels.nextLabel();
        }
        // Two labels leave the sheet partly filled, so the page is ended by hand before the
        // document.
        labels.newPage();
        labels.endDoc();
    }
    setPrintJobListener(nullptr);
    zPrinterDisplay::setPrintFolder("");
    ASSERT_FALSE(path.empty());
    // The closing dash sends the text to standard output. If pdftotext cannot run, popen still
    // succeeds and the text stays empty, which fails the searches below.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(
        popen(("pdftotext '" + path + "' - 2>/dev/null").c_str(), "r"), pclose);
    ASSERT_TRUE(pipe);
    std::string text;
    char buffer[1024];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) text.append(buffer, n);
    for (const char* expected : {"WIDGET-1", "GADGET-22", "Blue widget, large"}) {
        SCOPED_TRACE(expected);
        EXPECT_NE(std::string::npos, text.find(expected));
    }
    // The bar code face draws bars, not the text.
    EXPECT_EQ(std::string::npos, text.find("*WIDGET-1*"));
}
}  // namespace
