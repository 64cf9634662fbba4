/*
 * Places labels in the cells of a sheet and prints lines of text into the current cell.
 * setLabelGeometry comes first, since keepRowsOnPage only lowers the row count it set and
 * nextLabel depends on its cell sizes. nextLabel moves currentX and currentY to a cell, and
 * printLabelLine prints there and steps down by the font's line height.
 */
#include "services/zLabelDisplay.h"

void zLabelDisplay::setLabelGeometry(float width, float height, int16_t across, int16_t fit) {
    cellWidth = static_cast<int16_t>(pixelsPerInchX() * (width + 0.125f));
    cellHeight = static_cast<int16_t>(pixelsPerInchY() * (height + 0.0625f));
    labelsAcross = across;
    // A label height that gives no cell leaves the default count rather than dividing by 0.
    rowsPerPage = (fit != 0 && cellHeight > 0)
                      ? static_cast<int16_t>((pixelsPerInchY() * 11) / cellHeight)
                      : int16_t{12};
}

void zLabelDisplay::keepRowsOnPage(float labelHeight) {
    // At 300 units an inch, a 1 inch label gives cellHeight 318 and 10 rows. The tenth would end
    // at 9 * 322 + 300 = 3198, so a printable height of 3150 leaves 9.
    const int label = static_cast<int>(pixelsPerInchY() * labelHeight);
    while (rowsPerPage > 1 && (rowsPerPage - 1) * (cellHeight + 4) + label > verticalResolution())
        --rowsPerPage;
}

void zLabelDisplay::setLabelFont(int16_t width, int16_t height, const char* face) {
    pushFont(
        {face ? face : "", static_cast<double>(width), static_cast<double>(height), 400, false});
    updateMetrics();
}

// Advances before it places: called on a fresh sheet, it skips the first cell.
void zLabelDisplay::nextLabel() {
    ++cellColumn;
    if (cellColumn >= labelsAcross) {
        ++cellRow;
        cellColumn = 0;
        if (cellRow >= rowsPerPage) {
            newPage();
            cellRow = 0;
        }
    }
    currentX = cellColumn * cellWidth;
    currentY = cellRow * (cellHeight + 4);
}

void zLabelDisplay::printLabelLine(const char* text) {
    lock();
    textOut(currentX, currentY, text ? text : "");
    unlock();
    currentY += lineHeight;
}
