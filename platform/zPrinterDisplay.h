#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/PageDevice.h"

class Window;

// Where a job goes: an empty queue is "Browser (PDF)", the job is only announced to the
// display, which offers the file to the browser; otherwise the system print queue of that name.
struct PrintDestination {
    std::string queue;
};

// A finished job as the display announces it.
struct PrintedJob {
    std::string title;
    int pages = 0;
    std::string path;      // the PDF in the print folder
    std::string queue;     // empty: the browser
    std::string document;  // the document printed ("Invoice 1042"); empty for a report
};

// The one place a finished job is announced; the display installs its listener.
using PrintJobListener = std::function<void(const PrintedJob&)>;
void setPrintJobListener(PrintJobListener listener);
void announcePrintJob(const PrintedJob& job);

// The printer device context of the reports: the page device of the chosen destination.
// Every job is written as a PDF file into the print folder, whatever its destination.
class zPrinterDisplay {
  public:
    explicit zPrinterDisplay(const PrintDestination* destination = nullptr);
    virtual ~zPrinterDisplay();
    zPrinterDisplay(const zPrinterDisplay&) = delete;
    zPrinterDisplay& operator=(const zPrinterDisplay&) = delete;

    // The Print dialog for the current destination; false when the user cancelled, and the
    // destination is then unchanged.
    bool printerSetup(Window* owner);
    const PrintDestination& destination() const { return destination_; }

    // Device measurements of the printable area.
    int horizontalResolution() const { return page_.width(); }
    int verticalResolution() const { return page_.height(); }
    int pixelsPerInchX() const { return page_.pixelsPerInchX(); }
    int pixelsPerInchY() const { return page_.pixelsPerInchY(); }

    void pushFont(const FontRequest& request) { page_.pushFont(request); }
    bool popFont() { return page_.popFont(); }
    TextMetrics textMetrics() const { return page_.metrics(); }

    // The device is the program's own: locking only brackets drawing, as callers expect.
    void lock() {}
    void unlock() {}

    void textOut(int x, int y, std::string_view text) { page_.drawText(x, y, text); }

    // Job control; each answers a positive value on success and -1 on failure.
    // document names what a document job prints ("Invoice 1042"), for the notice of the job.
    int startDocument(std::string_view title, std::string_view document = {});
    int newFrame();
    // Writes the PDF, hands it to the queue (if any) and announces it. On -1, failure() says
    // what went wrong, naming the file, folder or queue.
    int endDocument();
    const std::string& failure() const { return failure_; }

    const PageDevice& pageDevice() const { return page_; }
    // The PDF of the last ended job; empty before.
    const std::string& jobPath() const { return jobPath_; }

    // The folder print jobs are written to (created when missing). The program sets it to
    // <program dir>/print; until then $TMPDIR/korvane-print.
    static void setPrintFolder(std::string folder);
    static std::string printFolder();

  private:
    PrintDestination destination_;
    PageDevice page_;
    std::string title_;
    std::string document_;
    bool started_ = false;
    std::string jobPath_;
    std::string failure_;
};
