/*
 * Plays scripted input against the program's own file, print and printer setup dialogs and checks
 * both the answer to the caller and what the display recorded. A test first calls start() with the
 * input lines, then the dialog function, which consumes them while it runs, and then
 * expectScriptPlayed() to see that the script passed. The fixture supplies a temporary directory
 * with a few files and makes it the place where the file dialogs open.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/FileDialog.h"
#include "platform/PrintDialog.h"
#include "platform/ScriptDisplay.h"
#include "platform/zApp.h"
#include "resources/Resources.h"
#include "tests/support/ScriptedProgram.h"
#include "tests/support/ToolOutput.h"

namespace {
// The layer with the program's own templates on the headless display.
class ProgramDialogs : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"A.RPT", "notes.txt"})
            std::ofstream(dir.path() + "/" + name) << "x";
        std::filesystem::create_directory(dir.path() + "/Sub");
        std::ofstream(dir.path() + "/Sub/inner.RPT") << "x";
        // The remembered directory is shared by all browsers, so it is set here to open the
        // dialogs in the temporary directory and cleared in TearDown().
        FileBrowser::rememberDirectory(dir.path());
    }
    void TearDown() override {
        scripted_.stop();
        FileBrowser::rememberDirectory("");
    }
    void start(std::vector<std::string> script) {
        scripted_.start(std::move(script), programResources());
    }
    std::string transcript() const { return scripted_.transcript(); }
    void expectScriptPlayed() {
        // The transcript is added to the failure message, since it shows how far the script came.
        EXPECT_EQ(ScriptDisplay::Passed, scripted_.finish()) << transcript();
    }
    static std::vector<FileFilter> filters() {
        return {{"Report Files (*.RPT)", "*.RPT"},
                {"Text Files (*.TXT)", "*.TXT"},
                {"All Files (*.*)", "*.*"}};
    }

    ProgramState state_;
    TempDir dir;
    ScriptedApp scripted_;
};

TEST_F(ProgramDialogs, SaveDialogAnswersTheTypedNameInItsDirectory) {
    // In the file dialogs 101 is the file name, 102 the current directory, 1 accepts and 2
    // cancels.
    start({"expect dialog 9211", "expect text 102 " + dir.path(), "set 101 new.rpt", "click 1"});
    std::optional<std::string> path = saveFileDialog(nullptr, "Save Report As", filters());
    expectScriptPlayed();
    // A cancelled dialog gives an empty optional; value_or turns that into a readable mismatch
    // instead of reading a value that is not there.
    EXPECT_EQ(dir.path() + "/new.rpt", path.value_or("cancelled"));
    EXPECT_NE(std::string::npos, transcript().find("open dialog 9211 \"Save Report As\""));
}

TEST_F(ProgramDialogs, SaveDialogAsksBeforeReplacingAFile) {
    // Answering No leads back to the same dialog, so the script types the name again. Only the Yes
    // in the second round lets the dialog return the path.
    start({"set 101 A.RPT", "click 1", "expect message already exists", "answer No",
           "expect dialog 9211", "set 101 A.RPT", "click 1", "answer Yes"});
    std::optional<std::string> path = saveFileDialog(nullptr, "Save Report As", filters());
    expectScriptPlayed();
    EXPECT_EQ(dir.path() + "/A.RPT", path.value_or("cancelled"));
}

TEST_F(ProgramDialogs, OpenDialogWantsAnExistingFileAndEntersDirectories) {
    // The missing name brings up a message and the dialog stays open. A double click on [Sub] then
    // changes the directory, and selecting a file copies its name into field 101, from where it is
    // accepted.
    start({"expect dialog 9210", "set 101 missing.txt", "click 1", "expect message not found",
           "answer OK", "select 104 [Sub]", "dblclick 104", "expect text 102 /Sub",
           "select 103 inner.RPT", "expect text 101 inner.RPT", "click 1"});
    std::optional<std::string> path = openFileDialog(nullptr, "Select File", filters());
    expectScriptPlayed();
    EXPECT_EQ(dir.path() + "/Sub/inner.RPT", path.value_or("cancelled"));
    // The next file dialog starts in the directory of the chosen file, not in the one where this
    // dialog opened.
    EXPECT_EQ(dir.path() + "/Sub", FileBrowser::startDirectory());
}

TEST_F(ProgramDialogs, TypingADirectoryOrPatternStaysInTheDialog) {
    // The first three clicks on 1 do not close the dialog: "Sub" enters the directory, ".." goes
    // back up and "*.TXT" changes the list of files. The pattern matches notes.txt in spite of its
    // case, and only the last click chooses a file.
    start({"set 101 Sub", "click 1", "expect dialog 9210", "expect text 102 /Sub", "set 101 ..",
           "click 1", "set 101 *.TXT", "click 1", "select 103 notes", "click 1"});
    std::optional<std::string> path = openFileDialog(nullptr, "Select File", filters());
    expectScriptPlayed();
    EXPECT_EQ(dir.path() + "/notes.txt", path.value_or("cancelled"));
}

TEST_F(ProgramDialogs, CancelAnswersNoFile) {
    start({"set 101 A.RPT", "click 2"});
    EXPECT_FALSE(openFileDialog(nullptr, "Select File", filters()));
    expectScriptPlayed();
}

TEST_F(ProgramDialogs, PrintDialogOffersTheBrowserFirst) {
    // One script serves both dialogs below: "click 1" accepts the first and "click 2" cancels the
    // second.
    start({"expect dialog 9200", "expect text 101 Browser (PDF)", "click 1", "expect dialog 9200",
           "click 2"});
    PrintDestination destination{"old-queue"};
    EXPECT_TRUE(runPrintDialog(nullptr, destination));
    // The browser entry is expressed as an empty queue name, so accepting it replaces "old-queue".
    EXPECT_EQ("", destination.queue);
    destination.queue = "kept";
    EXPECT_FALSE(runPrintDialog(nullptr, destination));
    EXPECT_EQ("kept", destination.queue);
    expectScriptPlayed();
}

TEST_F(ProgramDialogs, PrinterSetupCancelledKeepsTheDestination) {
    start({"click 2"});
    PrintDestination destination{"queue-a"};
    // The printer starts with the queue of the given destination, so a cancelled setup has
    // something to preserve.
    zPrinterDisplay printer(&destination);
    EXPECT_FALSE(printer.printerSetup(nullptr));
    EXPECT_EQ("queue-a", printer.destination().queue);
    expectScriptPlayed();
}
}  // namespace

namespace {
TEST_F(ProgramDialogs, FinishedJobIsAnnouncedToTheDisplay) {
    // No input is needed; starting the layer provides the display whose transcript records the
    // finished job.
    start({});
    zPrinterDisplay::setPrintFolder(dir.path() + "/print");
    {
        zPrinterDisplay printer;
        printer.startDocument("Stock Report");
        printer.textOut(0, 0, "line");
        printer.newFrame();
        printer.endDocument();
    }
    // This fixture's TearDown() does not reset the print folder, so the test does it before the
    // temporary directory goes away.
    zPrinterDisplay::setPrintFolder("");
    // One newFrame() and nothing drawn after it count as a single page; ending the document adds
    // no blank one.
    EXPECT_NE(std::string::npos, transcript().find("print \"Stock Report\" 1 page -> " +
                                                   dir.path() + "/print/Stock-Report-1.pdf"))
        << transcript();
}
}  // namespace
