/*
 * Drives the output choice dialog by script and follows a report to the screen, a file or the
 * printer. chooseOutput answers a device set up for the choice, or none after a cancel; the test
 * prints through it, destroys it and then looks at the transcript and the disk. TMP, the
 * remembered browse folder and the print folder are shared by the whole process, so the fixture
 * points them at temporary folders and puts them back. The file viewer command is run in the same
 * surroundings.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ReportTestSupport.h"
#include "platform/FileBrowser.h"
#include "platform/ScriptDisplay.h"
#include "platform/zApp.h"
#include "resources/Resources.h"
#include "services/GlobalFunc.h"
#include "services/SetOutputDlg.h"
#include "tests/support/ScriptedProgram.h"

namespace {
class OutputChoice : public ::testing::Test {
  protected:
    void SetUp() override {
        // An optional tells an unset TMP from an empty one, so that TearDown can unset it again.
        if (const char* old = std::getenv("TMP")) savedTmp_ = old;
        setenv("TMP", tmp.path().c_str(), 1);
        // File names typed in the scripts have no folder; they resolve against this one.
        FileBrowser::rememberDirectory(saved.path());
        zPrinterDisplay::setPrintFolder(tmp.path() + "/print");
    }
    // The program is stopped before the folders are reset, as closing a viewer may still delete
    // its report. A test may have stopped it already, so this can be the second stop.
    void TearDown() override {
        scripted_.stop();
        if (savedTmp_)
            setenv("TMP", savedTmp_->c_str(), 1);
        else
            unsetenv("TMP");
        FileBrowser::rememberDirectory("");
        zPrinterDisplay::setPrintFolder("");
    }
    void start(std::vector<std::string> script) {
        scripted_.start(std::move(script), programResources());
    }
    std::string transcript() const { return scripted_.transcript(); }
    void expectPlayed() { EXPECT_EQ(ScriptDisplay::Passed, scripted_.finish()) << transcript(); }
    // Row 1 is never printed and comes out blank. The title has 11 characters, so centring on 80
    // columns starts it at (80 - 11) / 2 = 34, rounded down. Without newPage the page would be
    // lost.
    static void printReport(zAbstractPrinterDisplay& device) {
        device.startDoc("Vendor List");
        device.printLine(0, "Vendor List", 4);
        device.printAt(0, 2, "ACME");
        device.newPage();
        device.endDoc();
    }

    ProgramState state_;
    TempDir tmp, saved;
    ScriptedApp scripted_;

  private:
    std::optional<std::string> savedTmp_;
};

TEST_F(OutputChoice, ScreenWritesATemporaryReportAndShowsIt) {
    start({"expect dialog 1026", "radio 102", "click 1"});
    std::unique_ptr<zAbstractPrinterDisplay> device = chooseOutput(nullptr);
    ASSERT_TRUE(device);
    EXPECT_TRUE(device->inFileMode());
    EXPECT_EQ(tmp.file("TMP0.$$$"), device->reportFileName());
    printReport(*device);
    // Destroying the device completes the report, so this comes before the transcript and the file
    // are examined.
    device.reset();
    expectPlayed();
    // The viewer, named after the report, shows the file until it is closed, then deletes it.
    EXPECT_NE(std::string::npos, transcript().find("open viewer \"Vendor List\"\n"))
        << transcript();
    EXPECT_TRUE(std::filesystem::exists(tmp.file("TMP0.$$$")));
    scripted_.stop();
    EXPECT_FALSE(std::filesystem::exists(tmp.file("TMP0.$$$")));
    // The transcript puts a bar and a blank before each report line; that blank and the 34 of the
    // centring make 35.
    EXPECT_NE(std::string::npos,
              transcript().find("report \"Vendor List\"\n|" + std::string(35, ' ') +
                                "Vendor List\n| \n| ACME\n"))
        << transcript();
}

TEST_F(OutputChoice, FileSavesTheReportWhereTheUserSaid) {
    // 103 chooses a file, and the name then goes into control 101 of the save dialog.
    start({"radio 103", "click 1", "expect dialog 9211", "set 101 LIST.$$$", "click 1"});
    std::unique_ptr<zAbstractPrinterDisplay> device = chooseOutput(nullptr);
    ASSERT_TRUE(device);
    printReport(*device);
    device.reset();
    expectPlayed();
    // A saved name ending in '$' is still the user's file: kept and not shown.
    EXPECT_EQ(std::string(34, ' ') + "Vendor List\r\n\r\nACME\r\n",
              readReportFile(saved.file("LIST.$$$")));
    EXPECT_EQ(std::string::npos, transcript().find("report \""));
    EXPECT_FALSE(std::filesystem::exists(tmp.file("TMP0.$$$")));
}

TEST_F(OutputChoice, PrinterRunsThePrintDialog) {
    // No radio button is clicked: the printer is the choice the dialog opens with.
    start({"click 1", "expect dialog 9200", "click 1"});
    std::unique_ptr<zAbstractPrinterDisplay> device = chooseOutput(nullptr);
    ASSERT_TRUE(device);
    EXPECT_FALSE(device->inFileMode());
    printReport(*device);
    device.reset();
    expectPlayed();
    // The blank in the title becomes a hyphen in the file name, and the job gets number 1.
    EXPECT_NE(std::string::npos, transcript().find("print \"Vendor List\" 1 page -> " + tmp.path() +
                                                   "/print/Vendor-List-1.pdf"));
}

TEST_F(OutputChoice, CancelAnywhereGivesNoDevice) {
    // The cancels fall in the choice itself, in the file dialog and in the print dialog.
    const std::vector<std::vector<std::string>> scripts = {
        {"click 2"},
        {"radio 103", "click 1", "click 2"},
        {"click 1", "expect dialog 9200", "click 2"},
    };
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        const auto& script = scripts[i];
        SCOPED_TRACE(i);
        start(script);
        EXPECT_FALSE(chooseOutput(nullptr));
        expectPlayed();
        // Each script needs a program of its own, so this one is stopped before the next start.
        scripted_.stop();
    }
}
}  // namespace

namespace {
TEST_F(OutputChoice, FileViewerCommandShowsAChosenFileAndKeepsIt) {
    saved.write("NOTES.TXT", "first line\r\nsecond line\r\n");
    start({"expect dialog 9210", "set 101 NOTES.TXT", "click 1"});
    globalFunc->selectAndViewFile(nullptr);
    expectPlayed();
    EXPECT_NE(std::string::npos, transcript().find("open dialog 9210 \"Select File\"\n"))
        << transcript();
    // The caption begins with the full path although the script typed a bare name. The closing
    // quote is left out, so text after the name would not matter.
    EXPECT_NE(std::string::npos, transcript().find("open viewer \"" + saved.file("NOTES.TXT")))
        << transcript();
    // Stopping closes the viewer. Unlike a temporary screen report, a file the user picked must
    // survive that.
    scripted_.stop();
    EXPECT_TRUE(std::filesystem::exists(saved.file("NOTES.TXT")));
}

TEST_F(OutputChoice, FileViewerCommandCancelledOpensNothing) {
    start({"click 2"});
    globalFunc->selectAndViewFile(nullptr);
    expectPlayed();
    EXPECT_EQ(std::string::npos, transcript().find("open viewer"));
}
}  // namespace
