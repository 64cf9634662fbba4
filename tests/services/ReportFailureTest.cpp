/*
 * Prints a short report to places that cannot take it and follows the complaint from the device to
 * the message box. A test queues the expected message and its answer, prints two pages through the
 * device, compares what endDoc returned and then ends the script. The script has to run before
 * printing starts, because the message is answered while the report is being finished.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "services/zAbstractPrinterDisplay.h"
#include "tests/support/ScriptedProgram.h"

namespace {

// A report or document that does not reach its file, folder or queue says so, naming it, and
// endDoc answers -1.
class ReportFailure : public ::testing::Test {
  protected:
    // The print folder is set through a static call and outlives the test, so it is cleared here
    // for the tests that follow.
    ~ReportFailure() override { zPrinterDisplay::setPrintFolder(""); }

    void start(std::vector<std::string> script) {
        scripted_.start(std::move(script), programResources());
    }
    static int16_t printTwoPages(zAbstractPrinterDisplay& device) {
        device.startDoc("Vendor List");
        device.printAt(0, 0, "ACME");
        device.newPage();
        device.printAt(0, 0, "BOLT");
        device.newPage();
        return device.endDoc();
    }
    void expectPlayed() {
        EXPECT_EQ(scripted_.finish(), ScriptDisplay::Passed) << scripted_.transcript();
    }

    // Members are destroyed in reverse order, so the scripted program goes before the temporary
    // folder and the program state.
    ProgramState state_;
    TempDir dir;
    ScriptedApp scripted_;
};

TEST_F(ReportFailure, AReportFileThatFillsUpIsReportedOnce) {
    start({"expect message The report could not be written completely to /dev/full.", "answer OK"});
    const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GT(fd, 0);
    // The device is destroyed before the transcript is read, so a second message from its
    // destructor would be counted too.
    int16_t result = 0;
    {
        zAbstractPrinterDisplay device;
        device.outputToFile(nullptr, fd, "/dev/full");
        result = printTwoPages(device);
    }
    EXPECT_EQ(result, -1);
    expectPlayed();
    const std::string transcript = scripted_.transcript();
    // Equal first and last positions mean at most one message; the script's own expectation proves
    // there is at least one.
    EXPECT_EQ(transcript.find("open message"), transcript.rfind("open message")) << transcript;
}

TEST_F(ReportFailure, APrintJobThatCannotBeWrittenNamesItsFolder) {
    // A plain file stands where a parent folder is needed, so creating print/jobs fails whatever
    // rights the user running the test has.
    dir.write("print", "a file where the folder would be");
    const std::string folder = dir.file("print") + "/jobs";
    zPrinterDisplay::setPrintFolder(folder);
    start({"expect message The print job could not be written to the folder " + folder + ".",
           "answer OK"});
    zAbstractPrinterDisplay device;
    EXPECT_EQ(printTwoPages(device), -1);
    expectPlayed();
}

TEST_F(ReportFailure, AQueueThatRefusesTheJobIsNamedAndThePdfKept) {
    zPrinterDisplay::setPrintFolder(dir.path());
    const std::string kept = dir.file("Vendor-List-1.pdf");
    start({"expect message The print queue kv-no-such-queue did not take the job; it is kept in " +
               kept + ".",
           "answer OK"});
    // The device is given the address of this destination, which is declared first and so outlives
    // it.
    PrintDestination destination{"kv-no-such-queue"};
    zAbstractPrinterDisplay device(&destination);
    EXPECT_EQ(printTwoPages(device), -1);
    expectPlayed();
    EXPECT_TRUE(dir.exists("Vendor-List-1.pdf"));
}

TEST_F(ReportFailure, AWholeReportIsNoFailure) {
    start({});
    zAbstractPrinterDisplay device;
    const int fd = ::open(dir.file("R.RPT").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    device.outputToFile(nullptr, fd, dir.file("R.RPT").c_str());
    EXPECT_EQ(printTwoPages(device), 1);
    expectPlayed();
}

}  // namespace
