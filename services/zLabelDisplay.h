#pragma once

#include <cstdint>

#include "services/zAbstractPrinterDisplay.h"

// A sheet of labels in cells, on the printer only. Label rows are placed cellHeight + 4 device
// units apart while rowsPerPage counts them by cellHeight alone.
class zLabelDisplay : public zAbstractPrinterDisplay {
  public:
    explicit zLabelDisplay(const PrintDestination* destination = nullptr)
        : zAbstractPrinterDisplay(destination) {}
    ~zLabelDisplay() override = default;

    // Label size in inches; fit non-zero: as many rows as fit on 11 inches, else 12.
    void setLabelGeometry(float width, float height, int16_t across, int16_t fit);
    // Fewer rows a page when the last rows' labels (height in inches) would not print whole
    // within the page's printable height; a sheet keeps at least one row.
    void keepRowsOnPage(float labelHeight);
    // Sizes in 1/720 inch; "3 of 9 Barcode" and "Codabar" draw bar codes.
    void setLabelFont(int16_t width, int16_t height, const char* face);
    void nextLabel();
    void printLabelLine(const char* text);

    int16_t cellHeight = 0;
    int16_t cellWidth = 0;
    int16_t cellColumn = 0;
    int16_t cellRow = 0;
    int16_t labelsAcross = 0;
    int16_t rowsPerPage = 0;

    int labelX() const { return currentX; }
    int labelY() const { return currentY; }
};
