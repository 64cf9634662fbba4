/*
 * Collects a report's pages in a page device and turns them into a PDF file when the job ends.
 * startDocument() notes the titles, drawing and newFrame() go to the page device, and
 * endDocument() writes the file, announces it and then offers it to the chosen queue. The listener
 * and the print folder are shared by all instances.
 */
#include "platform/zPrinterDisplay.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "platform/PrintDialog.h"
#include "platform/PrintQueues.h"
#include "platform/UniqueFile.h"
#include "platform/zApp.h"

namespace {
// Built on first use, so a listener can be installed even during static initialisation.
PrintJobListener& listener() {
    static PrintJobListener instance;
    return instance;
}

std::string& folderSetting() {
    static std::string folder;
    return folder;
}

// The title as a file name: letters and digits kept, runs of anything else one '-'.
std::string fileStem(std::string_view title) {
    // "Invoice #1042 (copy)" becomes "Invoice-1042-copy": the space gives the '-', the '#' adds no
    // second one, and the trailing '-' is trimmed.
    std::string stem;
    for (char c : title) {
        // The cast keeps negative char values out of std::isalnum, where they are undefined; the
        // 0x80 test drops non-ASCII letters a locale might accept.
        if (std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80)
            stem += c;
        else if (!stem.empty() && stem.back() != '-')
            stem += '-';
        if (stem.size() >= 40) break;
    }
    while (!stem.empty() && stem.back() == '-') stem.pop_back();
    return stem.empty() ? "job" : stem;
}

// Creates a new file <folder>/<stem>-<n>.pdf with the lowest free n; -1 when none.
int createJobFile(const std::string& folder, const std::string& stem, std::string& path) {
    // A folder that cannot be created shows up as a failure to create the file.
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return createFirstFreeFile(
        [&](int n) { return folder + "/" + stem + "-" + std::to_string(n) + ".pdf"; }, 1, 99999,
        path);
}
}  // namespace

void setPrintJobListener(PrintJobListener newListener) {
    listener() = std::move(newListener);
}

void announcePrintJob(const PrintedJob& job) {
    if (listener()) listener()(job);
    if (zApp::exists())
        zApp::instance().display().printJobFinished(
            {job.title, job.pages, job.path, job.document, job.queue});
}

void zPrinterDisplay::setPrintFolder(std::string folder) {
    folderSetting() = std::move(folder);
}

std::string zPrinterDisplay::printFolder() {
    if (!folderSetting().empty()) return folderSetting();
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/korvane-print";
}

zPrinterDisplay::zPrinterDisplay(const PrintDestination* destination) {
    if (destination) destination_ = *destination;
}

// A job that was started and never ended prints nothing, like a device deleted mid-job.
zPrinterDisplay::~zPrinterDisplay() = default;

bool zPrinterDisplay::printerSetup(Window* owner) {
    PrintDestination chosen = destination_;
    if (!runPrintDialog(owner, chosen)) return false;
    destination_ = std::move(chosen);
    return true;
}

int zPrinterDisplay::startDocument(std::string_view title, std::string_view document) {
    if (started_) return -1;
    started_ = true;
    title_ = std::string(title);
    document_ = std::string(document);
    return 1;
}

int zPrinterDisplay::newFrame() {
    page_.endPage();
    return 1;
}

int zPrinterDisplay::endDocument() {
    failure_.clear();
    if (!started_) return -1;
    // Cleared before anything can fail, so a new job can start after a failed one.
    started_ = false;
    std::string path;
    const std::string folder = printFolder();
    int fd = createJobFile(folder, fileStem(title_), path);
    if (fd < 0) {
        failure_ = "The print job could not be written to the folder " + folder + ".";
        return -1;
    }
    bool written = page_.writePdf(fd, title_);
    // A write error may surface only at close, so its result counts too; an incomplete file is
    // then removed.
    if (::close(fd) != 0) written = false;
    if (!written) {
        ::unlink(path.c_str());
        failure_ = "The print job could not be written to " + path + ".";
        return -1;
    }
    // Set only once the file is complete; a failed write leaves the previous job's path.
    jobPath_ = path;
    PrintedJob job{title_, static_cast<int>(page_.jobPageCount()), path, destination_.queue,
                   document_};
    // Announced whatever the queue does: the file is there for the browser either way.
    announcePrintJob(job);
    // A refused job still returns -1, although its file exists and has been announced.
    if (!destination_.queue.empty() && !sendToQueue(destination_.queue, title_, path)) {
        failure_ = "The print queue " + destination_.queue +
                   " did not take the job; it is kept in " + path + ".";
        return -1;
    }
    return 1;
}
