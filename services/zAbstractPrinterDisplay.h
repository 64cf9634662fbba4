#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/zPrinterDisplay.h"

class Window;

// The report device: a grid of rows and columns of a fixed-pitch font on the printer page, or,
// in file mode, rows of text written to a report file one page at a time.
//
// Report files: each row of a page is written without its trailing blanks and ends in CR LF;
// a page contributes rows 0 to the highest row written on it; no mark between pages.
class zAbstractPrinterDisplay : public zPrinterDisplay {
  public:
    static constexpr int kRowLength = 199;

    explicit zAbstractPrinterDisplay(const PrintDestination* destination = nullptr);
    ~zAbstractPrinterDisplay() override;

    void setNormalFont();
    void setCompressedFont();
    void setHelvFont();
    void dropFont();
    void updateMetrics();

    // Prints text with its first character at column, row; returns maxRowPrinted.
    int16_t printAt(int16_t column, int16_t row, const char* text);
    // Alignment 0 left as given, 2 right, 4 centred; with a non-zero alignment the text is
    // first trimmed of leading and trailing blanks, in place for a writable text.
    void printLine(int16_t row, char* text, int16_t alignment);
    void printLine(int16_t row, const char* text, int16_t alignment);
    // printLine on the row after the last one printed.
    void printNextLine(const char* text, int16_t alignment);
    int16_t newPage();
    int16_t startDoc(const char* title);
    // -1 when the document did not reach its file, folder or queue; the user has been told,
    // by a message naming it.
    int16_t endDoc();
    int16_t linesPerPage();
    // The rows of the current page's grid that the printable area holds (also in file mode,
    // which keeps the printer's measures).
    int16_t rowsOnPage() const;

    // Switches to file mode: pages go to the open report file fileHandle, named fileName.
    // The device owns the handle from now on.
    void outputToFile(Window* owner, int fileHandle, const char* fileName);
    // Marks the report file as the temporary file of a Screen report: shown in the viewer and
    // deleted by it when the device ends. Only such a file is ever previewed or deleted.
    void setScreenPreview(bool preview) { screenPreview = preview; }

    int16_t maxRowPrinted = 0;

    int16_t columns() const { return columnCount; }
    int16_t lineHeightUnits() const { return lineHeight; }
    int16_t charWidthUnits() const { return charWidth; }
    bool inFileMode() const { return fileMode != 0; }
    const std::string& reportFileName() const { return fileName; }

  protected:
    void selectFont(const char* face, double width, double height, bool fixedPitch);
    void bufferText(int16_t column, int16_t row, const char* text);
    void writePageBuffer();
    void reportWriteFailure();

    Window* owner = nullptr;
    int fileHandle = 0;
    std::string fileName;
    std::vector<std::string> pageBuffer;
    int16_t lineHeight = 0;
    // The rows of the current page: each rowPitch high from row anchorRow at anchorY. The
    // pitch is the line height of the font the page's first row was printed in (0 until then):
    // a row lies where the page's rows put it, whatever font it is printed in, so a footer that
    // switches to the compressed font stays below the rows above it. Only a taller font than
    // the rows' moves the rows after the last one printed to its own height, so that its lines
    // never print over one another.
    int16_t rowPitch = 0;
    int16_t anchorRow = 0;
    int anchorY = 0;
    int16_t nextRow = 0;  // the row after the last one printed
    int16_t charWidth = 0;
    int16_t columnCount = 0;
    int currentX = 0;
    int currentY = 0;
    int16_t fileMode = 0;
    bool screenPreview = false;
    bool writeFailed = false;
    std::string documentTitle;
};

// Prints text broken into lines of at most width characters at column from row on; returns the
// rows used including the blank row after them (0 for an empty text). With no device it prints
// nothing and returns the same count.
int16_t printWrapped(const char* text, int16_t width, zAbstractPrinterDisplay* device,
                     int16_t column, int16_t row);

// Shows a finished Screen report: its text goes to the display and the text file viewer opens
// on the file, which it deletes when closed.
void showScreenReport(Window* owner, const std::string& path, const std::string& title);
