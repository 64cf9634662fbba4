/*
 * Places report text by character row and column and sends it to the printer or, after
 * outputToFile, to a text file. Both ways pass through printAt, which turns rows into vertical
 * positions; in file mode the rows collect in pageBuffer until newPage writes them. A caller runs
 * startDoc, prints, ends each page with newPage and finishes with endDoc; the destructor closes
 * the file and opens any preview. Alignment and row positions rest on the metrics of the current
 * font, so updateMetrics must follow a font change.
 */
#include "services/zAbstractPrinterDisplay.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "platform/MessageBox.h"
#include "storage/TDataPaths.h"
#include "storage/TextField.h"

namespace {
constexpr std::array<const char*, 10> kCompressedFaces{
    "Lineprinter", "Courier",     "Roman",      "Prestige", "Tms Rmn",
    "Helv",        "Courier New", "Univers Md", "CG Times", "Letter Gothic"};

}  // namespace

zAbstractPrinterDisplay::zAbstractPrinterDisplay(const PrintDestination* destination)
    : zPrinterDisplay(destination) {
    if (pathRecord && pathRecord->programDirectory[0]) setPrintFolder(programPath("print"));
    setNormalFont();
}

zAbstractPrinterDisplay::~zAbstractPrinterDisplay() {
    if (!fileMode) return;
    // Rows of a page that was not ended with newPage are not written.
    pageBuffer.clear();
    // Closing can report a write error that the writes themselves did not, so its result counts
    // too.
    if (fileHandle > 0 && ::close(fileHandle) != 0) reportWriteFailure();
    fileHandle = 0;
    if (screenPreview && !fileName.empty()) showScreenReport(owner, fileName, documentTitle);
}

void zAbstractPrinterDisplay::selectFont(const char* face, double width, double height,
                                         bool fixedPitch) {
    pushFont({face, width, height, 400, fixedPitch});
}

void zAbstractPrinterDisplay::updateMetrics() {
    TextMetrics metrics = textMetrics();
    lineHeight = static_cast<int16_t>(metrics.height);
    charWidth = static_cast<int16_t>(metrics.averageWidth);
    lock();
    // A zero character width keeps the previous column count instead of dividing by zero.
    if (charWidth != 0) columnCount = static_cast<int16_t>(horizontalResolution() / charWidth);
    unlock();
    if (columnCount > 132) columnCount = 132;
}

// Looks for a character width that gives 80 columns: widens in steps of 2.5 while too many fit,
// then narrows if too few do.
void zAbstractPrinterDisplay::setNormalFont() {
    double width = 80;
    selectFont("Courier", width, 120, true);
    updateMetrics();
    if (columnCount > 80) {
        do {
            width += 2.5;
            selectFont("Courier New", width, 120, true);
            updateMetrics();
            if (columnCount <= 80) break;
        } while (width <= 100);
    }
    if (columnCount < 80) {
        do {
            width -= 2.5;
            selectFont("Courier New", width, 120, true);
            updateMetrics();
            if (columnCount >= 80) break;
        } while (width >= 60);
    }
    // The last step can overshoot: if 82.5 gives 79 columns and 80 gives 81, the page still counts
    // as 80.
    if (columnCount > 80) columnCount = 80;
}

// Keeps the first face in the list that is of fixed pitch and fits 132 columns.
void zAbstractPrinterDisplay::setCompressedFont() {
    bool kept = false;
    for (const char* face : kCompressedFaces) {
        selectFont(face, 0, 72, true);
        updateMetrics();
        if ((columnCount == 132 || columnCount == 133) && textMetrics().fixedPitch) {
            kept = true;
            break;
        }
        dropFont();
    }
    // Rejected faces were popped, so columnCount again describes the font in use before the call.
    if (!kept && columnCount == 80) selectFont("Courier", 0, 70, true);
    updateMetrics();
}

void zAbstractPrinterDisplay::setHelvFont() {
    selectFont("Helv", 60, 120, false);
    updateMetrics();
}

void zAbstractPrinterDisplay::dropFont() {
    popFont();
    updateMetrics();
}

int16_t zAbstractPrinterDisplay::printAt(int16_t column, int16_t row, const char* text) {
    if (!text) text = "";
    // First text of a page: newPage and startDoc reset rowPitch to 0, which puts row 0 at the top.
    if (rowPitch == 0) {
        rowPitch = lineHeight;
        anchorRow = 0;
        anchorY = 0;
    } else if (lineHeight > rowPitch) {
        // A taller font starts a new anchor at the next free row, so rows already printed keep
        // their place. With pitch 10, nextRow 5 and a line height of 12, the anchor is row 5 at
        // 50, and row 6 lands at 62. A smaller font keeps the larger pitch.
        anchorY += (nextRow - anchorRow) * rowPitch;
        anchorRow = nextRow;
        rowPitch = lineHeight;
    }
    currentY = anchorY + (row - anchorRow) * rowPitch;
    currentX = column * charWidth;
    if (fileMode)
        bufferText(column, row, text);
    else
        textOut(currentX, currentY, text);
    currentX = 0;
    currentY += rowPitch;
    nextRow = static_cast<int16_t>(row + 1);
    if (row > maxRowPrinted) maxRowPrinted = row;
    // The highest row so far, not the last one: row 10 followed by row 3 still answers 10.
    return maxRowPrinted;
}

void zAbstractPrinterDisplay::printLine(int16_t row, char* text, int16_t alignment) {
    if (text && alignment != 0) {
        std::string clean = trimmed(text);
        // The caller's own buffer is changed, so it must be writable.
        std::memcpy(text, clean.c_str(), clean.size() + 1);
    }
    // The cast selects the const overload; without it this method would call itself endlessly.
    printLine(row, static_cast<const char*>(text), alignment);
}

void zAbstractPrinterDisplay::printLine(int16_t row, const char* text, int16_t alignment) {
    std::string line = text ? text : "";
    if (alignment != 0) line = trimmed(line);
    // Texts wider than the page get a negative column; bufferText cuts them at the row's ends.
    int length = static_cast<int>(line.size());
    int column = 0;
    // 2 aligns right, 4 centres, others start at column 0. Twenty characters on 80 columns start
    // at 60 or 30.
    if (alignment == 2)
        column = columnCount - length;
    else if (alignment == 4)
        column = (columnCount - length) / 2;
    // Keeps the column from wrapping in the cast to int16_t.
    column = std::clamp(column, -kRowLength, static_cast<int>(INT16_MAX));
    lock();
    printAt(static_cast<int16_t>(column), row, line.c_str());
    unlock();
}

void zAbstractPrinterDisplay::printNextLine(const char* text, int16_t alignment) {
    int16_t row = 0;
    // Reverses the sum in printAt: with anchor row 5 at 50 and pitch 12, row 6 leaves currentY at
    // 74, which gives row 7.
    if (rowPitch != 0)
        row = static_cast<int16_t>(anchorRow + (currentY - anchorY) / rowPitch);
    else if (lineHeight != 0)
        row = static_cast<int16_t>(currentY / lineHeight);
    printLine(row, text, alignment);
}

void zAbstractPrinterDisplay::bufferText(int16_t column, int16_t row, const char* text) {
    if (row < 0) return;
    if (pageBuffer.size() <= static_cast<std::size_t>(row)) pageBuffer.resize(row + 1);
    std::string line(kRowLength, ' ');
    const std::string& present = pageBuffer[row];
    // The row's earlier text is kept, and the new text overwrites just the columns it covers.
    line.replace(0, std::min(present.size(), line.size()), present, 0, kRowLength);
    std::string_view add(text);
    int start = column;
    if (start < 0) {
        std::size_t skip = static_cast<std::size_t>(-start);
        // Drops what lies left of column 0: "ABCDEFG" at column -5 leaves "FG" at 0.
        add = skip < add.size() ? add.substr(skip) : std::string_view{};
        start = 0;
    }
    if (start < kRowLength) {
        std::size_t room = static_cast<std::size_t>(kRowLength - start);
        add = add.substr(0, std::min(room, add.size()));
        line.replace(static_cast<std::size_t>(start), add.size(), add);
    }
    pageBuffer[row] = std::move(line);
}

void zAbstractPrinterDisplay::writePageBuffer() {
    std::string out;
    for (const std::string& row : pageBuffer) {
        // Trailing blanks are dropped, but an empty row still writes its line end, which keeps the
        // row spacing.
        std::size_t end = row.find_last_not_of(' ');
        if (end != std::string::npos) out.append(row, 0, end + 1);
        out += "\r\n";
    }
    if (fileHandle <= 0 || writeFailed) return;
    std::size_t done = 0;
    // A write may take part of the data, so the loop goes on from where it stopped.
    while (done < out.size()) {
        const ssize_t n = ::write(fileHandle, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    if (done < out.size()) reportWriteFailure();
}

// A full disk or a lost network drive: the user learns that the file is incomplete, once.
void zAbstractPrinterDisplay::reportWriteFailure() {
    if (writeFailed) return;
    // Set before the message appears, so a further failure opens no second box; writePageBuffer
    // then skips later pages.
    writeFailed = true;
    MessageBox::show(owner, "The report could not be written completely to " + fileName + ".",
                     "Error", MsgIcon::Stop, MsgButtons::Ok);
}

int16_t zAbstractPrinterDisplay::newPage() {
    rowPitch = 0;
    if (fileMode) {
        writePageBuffer();
        pageBuffer.clear();
    } else {
        newFrame();
    }
    return 1;
}

int16_t zAbstractPrinterDisplay::startDoc(const char* title) {
    rowPitch = 0;
    if (fileMode) {
        documentTitle = title ? title : "";
        return 1;
    }
    return static_cast<int16_t>(startDocument(title ? title : ""));
}

int16_t zAbstractPrinterDisplay::endDoc() {
    // Writes nothing: the last page must already have been ended with newPage.
    if (fileMode) return writeFailed ? -1 : 1;
    const int result = endDocument();
    if (result < 0 && !failure().empty())
        MessageBox::show(owner, failure(), "Error", MsgIcon::Stop, MsgButtons::Ok);
    return static_cast<int16_t>(result);
}

int16_t zAbstractPrinterDisplay::linesPerPage() {
    if (lineHeight == 0) return 0;
    // Leaves five rows free: 66 lines of height give 61.
    return static_cast<int16_t>(verticalResolution() / lineHeight - 5);
}

int16_t zAbstractPrinterDisplay::rowsOnPage() const {
    if (rowPitch == 0)
        return lineHeight != 0 ? static_cast<int16_t>(verticalResolution() / lineHeight) : 0;
    // Rows above the anchor plus those that fit below it: anchor row 5 at 50, pitch 12 and height
    // 650 give 55.
    return static_cast<int16_t>(anchorRow + (verticalResolution() - anchorY) / rowPitch);
}

void zAbstractPrinterDisplay::outputToFile(Window* newOwner, int handle, const char* name) {
    fileMode = 1;
    owner = newOwner;
    // The device now owns the handle and closes it in its destructor.
    fileHandle = handle;
    fileName = name ? name : "";
    pageBuffer.clear();
}

// Returns the rows used, including one blank row after the text; a null device only counts them.
// "one two three" at width 8 gives "one two" and "three", so 3.
int16_t printWrapped(const char* text, int16_t width, zAbstractPrinterDisplay* device,
                     int16_t column, int16_t row) {
    if (!text || !*text) return 0;
    // A width of 0 would cut nothing from rest, and the loop would not end.
    if (width < 1) width = 1;
    std::string rest = text;
    int16_t rows = 1;
    for (;;) {
        if (rest.size() <= static_cast<std::size_t>(width)) {
            if (device) device->printAt(column, row++, trimmed(rest).c_str());
            break;
        }
        // The last blank at or before position width; a blank at 0 is the one that ended the
        // previous piece and a word longer than the width is broken hard at the width.
        std::size_t blank = rest.find_last_of(' ', static_cast<std::size_t>(width));
        std::size_t cut = (blank == std::string::npos || blank == 0) ? width : blank;
        std::string piece = rest.substr(0, cut);
        rest.erase(0, cut);
        if (device) device->printAt(column, row++, trimmed(piece).c_str());
        ++rows;
    }
    if (device) device->printAt(0, row, "");
    return static_cast<int16_t>(rows + 1);
}
