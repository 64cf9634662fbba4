/*
 * Covers the temporary files behind screen reports, from choosing a name to showing the text.
 * createScreenReportFile takes the first free number in the TMP folder, or in the program
 * directory when TMP is no use, and hands back an open descriptor with the path. The later tests
 * pass such a file to a device and read the transcript to see whether the report was shown. TMP
 * and the program directory belong to the whole process, so ScreenFileEnv changes them for one
 * scope.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "ReportTestSupport.h"
#include "services/ScreenReportFile.h"
#include "storage/TDataPaths.h"

namespace {
// Sets or clears TMP and the program directory for one test.
class ScreenFileEnv {
  public:
    ScreenFileEnv(const char* tmp, const std::string& programDir) {
        if (const char* old = std::getenv("TMP")) savedTmp_ = old;
        if (tmp)
            setenv("TMP", tmp, 1);
        else
            unsetenv("TMP");
        std::memcpy(savedProgram_, pathRecord->programDirectory, sizeof savedProgram_);
        // A path longer than the field is cut and still ends in a zero byte.
        std::snprintf(pathRecord->programDirectory, sizeof pathRecord->programDirectory, "%s",
                      programDir.c_str());
    }
    ~ScreenFileEnv() {
        if (savedTmp_)
            setenv("TMP", savedTmp_->c_str(), 1);
        else
            unsetenv("TMP");
        std::memcpy(pathRecord->programDirectory, savedProgram_, sizeof savedProgram_);
    }

  private:
    std::optional<std::string> savedTmp_;
    // Both copies use the size of this array, so it has to stay as large as the program directory
    // field it saves.
    char savedProgram_[80];
};

TEST(ReportScreenFile, NamesAreNumberedFromZeroAndNeverShared) {
    TempDir tmp, program;
    ScreenFileEnv env(tmp.path().c_str(), program.path());
    // A name already taken is skipped and its file left untouched, so the three calls get numbers
    // 0, 2 and 3.
    tmp.write("TMP1.$$$", "someone else's");
    std::string first, second, third;
    int a = createScreenReportFile(first);
    int b = createScreenReportFile(second);
    int c = createScreenReportFile(third);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ASSERT_GE(c, 0);
    close(a), close(b), close(c);
    EXPECT_EQ(tmp.file("TMP0.$$$"), first);
    EXPECT_EQ(tmp.file("TMP2.$$$"), second);
    EXPECT_EQ(tmp.file("TMP3.$$$"), third);
    EXPECT_EQ("someone else's", readReportFile(tmp.file("TMP1.$$$")));
}

// A report may show costs and customers' accounts: only its owner reads the file.
TEST(ReportScreenFile, OnlyTheOwnerMayReadIt) {
    TempDir tmp;
    ScreenFileEnv env(tmp.path().c_str(), tmp.path());
    // With the mask cleared, the mode seen below is the one the function itself asked for. The old
    // mask returns right after the call, before an assertion can end the test.
    const mode_t before = ::umask(0);
    std::string path;
    const int fd = createScreenReportFile(path);
    ::umask(before);
    ASSERT_GE(fd, 0);
    close(fd);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits and keeps the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(ReportScreenFile, ProgramDirectoryWhenTmpIsUnsetOrMissing) {
    TempDir program;
    // The cast gives both entries the same type, without which the list in the loop would not
    // compile.
    for (const char* tmp : {static_cast<const char*>(nullptr), "/nonexistent/kv-tmp"}) {
        SCOPED_TRACE(tmp ? tmp : "unset");
        ScreenFileEnv env(tmp, program.path());
        std::string path;
        int fd = createScreenReportFile(path);
        ASSERT_GE(fd, 0);
        close(fd);
        EXPECT_EQ(program.file("TMP0.$$$"), path);
        // The file is removed so that the second round finds number 0 free again.
        unlink(path.c_str());
    }
}

TEST(ReportScreenFile, UnwritableDirectoryGivesNoFile) {
    ScreenFileEnv env(nullptr, "/nonexistent/kv-program");
    // On failure the caller's string must keep its value, so it starts with one that can be
    // recognised.
    std::string path = "unchanged";
    EXPECT_EQ(-1, createScreenReportFile(path));
    EXPECT_EQ("unchanged", path);
}
}  // namespace

#include <sstream>

#include "platform/ScriptDisplay.h"
#include "platform/zApp.h"
#include "services/zAbstractPrinterDisplay.h"

namespace {
TEST(ReportScreenFile, ScreenReportTextReachesTheDisplay) {
    TempDir tmp;
    std::ostringstream transcript;
    // The display writes into the transcript, which is declared first so that it outlives the
    // display.
    ScriptDisplay display({}, transcript);
    zApp app(display, ResourceSet{});
    std::string path = tmp.file("TMP0.$$$");
    {
        zAbstractPrinterDisplay device;
        device.outputToFile(nullptr, createReportFile(path), path.c_str());
        // This call makes the device show the report, whatever the file is called.
        device.setScreenPreview(true);
        device.startDoc("Stock Status");
        device.printAt(0, 0, "Code      Qty");
        device.printAt(0, 2, "AB-1        4");
        device.newPage();
        device.endDoc();
    }
    EXPECT_NE(
        std::string::npos,
        transcript.str().find("report \"Stock Status\"\n| Code      Qty\n| \n| AB-1        4\n"))
        << transcript.str();
}

TEST(ReportScreenFile, SavedReportIsNotShown) {
    TempDir tmp;
    std::ostringstream transcript;
    ScriptDisplay display({}, transcript);
    zApp app(display, ResourceSet{});
    std::string path = tmp.file("SAVED.$$$");
    {
        zAbstractPrinterDisplay device;
        device.outputToFile(nullptr, createReportFile(path), path.c_str());
        device.startDoc("Stock Status");
        device.printAt(0, 0, "kept");
        device.newPage();
    }
    // No preview was asked for, so the word must not appear in the transcript at all, even though
    // the name ends in $$$.
    EXPECT_EQ(std::string::npos, transcript.str().find("report"));
    EXPECT_EQ("kept\r\n", readReportFile(path));
}
}  // namespace
