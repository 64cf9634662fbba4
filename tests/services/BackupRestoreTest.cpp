/*
 * Plays the backup and restore dialog on a scripted display and checks what the user is told when
 * no archiver runs. Each test queues its clicks first and then calls backupRestore, which consumes
 * them as windows come up. The path record and the PATH variable are shared by the whole process,
 * so both are saved and put back around a test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "services/ArchiveCommand.h"
#include "services/BackupRestoreDlg.h"
#include "services/GlobalFunc.h"
#include "storage/TDataPaths.h"
#include "tests/support/StepDisplay.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {
// Leaves the last of the 80 bytes zero, so the text is ended even when the path is cut.
void setDirectory(char (&field)[80], const std::string& path) {
    std::memset(field, 0, sizeof field);
    std::strncpy(field, path.c_str(), sizeof field - 1);
}

// PATH for the length of a test.
class ScopedPath {
  public:
    explicit ScopedPath(const std::string& path) {
        // getenv points into the environment, which setenv may change, so the old value is copied
        // first.
        if (const char* old = std::getenv("PATH")) saved_ = old;
        ::setenv("PATH", path.c_str(), 1);
    }
    ~ScopedPath() {
        if (saved_) {
            ::setenv("PATH", saved_->c_str(), 1);
        } else {
            ::unsetenv("PATH");
        }
    }

  private:
    // Without a value PATH was not set at all and is unset again; a PATH that was set but empty is
    // restored as empty.
    std::optional<std::string> saved_;
};

// The constructor saves the path record before overwriting it, and the destructor restores it even
// after a failed assertion. COUNT.DAT gives a backup something to archive.
class BackupRestoreTest : public HeadlessTest {
  protected:
    BackupRestoreTest() {
        saved_ = *pathRecord;
        setDirectory(pathRecord->programDirectory, (temp_ / "program").string());
        setDirectory(pathRecord->dataDirectory, (temp_ / "data").string());
        fs::create_directories(temp_ / "program");
        fs::create_directories(temp_ / "data");
        std::ofstream(temp_ / "data" / "COUNT.DAT") << "records";
    }
    ~BackupRestoreTest() override { *pathRecord = saved_; }

    // Fills the dialog, presses OK and notes the message box that follows, if any.
    std::optional<WindowState> run(int function, int drive) {
        // The steps must be queued before backupRestore is called, in the order function, drive,
        // OK, message box. The last step writes to the local box by reference, which holds because
        // the call ends before run() returns. If that step is not reached, the result stays empty.
        display_.then([function](const ScreenState&) { return clickEvent(function); });
        display_.then([drive](const ScreenState&) { return clickEvent(drive); });
        display_.then([](const ScreenState&) { return clickEvent(IdOk); });
        std::optional<WindowState> box;
        display_.then([&box](const ScreenState& screen) {
            box = activeWindow(screen);
            return clickEvent(IdOk);
        });
        globalFunc->backupRestore(nullptr);
        return box;
    }

    TempDir temp_;
    TDataPaths saved_{};
};

TEST_F(BackupRestoreTest, ArchiverThatCannotStartIsReported) {
    // This folder is not created, so a search of the PATH finds no zip.
    ScopedPath path((temp_ / "no-programs-here").string());
    const auto box = run(BackupRestoreDlg::backup, BackupRestoreDlg::driveB);
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(WindowKind::Message, box->kind);
    EXPECT_EQ("Error", box->caption);
    EXPECT_NE(std::string::npos, box->text.find("Unable to start zip")) << box->text;
    // The drive's folder is ready for the next try.
    EXPECT_TRUE(fs::is_directory(backupDriveDirectory('B')));
}

// The temporary program directory holds no archive for drive A. The user has to be told which
// folder was looked in, and the existing data file must still be there.
TEST_F(BackupRestoreTest, RestoreWithoutABackupSaysSo) {
    const auto box = run(BackupRestoreDlg::restore, BackupRestoreDlg::driveA);
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(WindowKind::Message, box->kind);
    EXPECT_EQ("There is no backup to restore in " + backupDriveDirectory('A') + ".", box->text);
    EXPECT_TRUE(fs::exists(temp_ / "data" / "COUNT.DAT"));
}

TEST_F(BackupRestoreTest, CancelStartsNothing) {
    // With no archiver to be found, an attempt to start one would show up as an error message. The
    // absence of a message box therefore proves that Cancel started nothing.
    ScopedPath path((temp_ / "no-programs-here").string());
    display_.then([](const ScreenState&) { return clickEvent(IdCancel); });
    globalFunc->backupRestore(nullptr);
    for (const WindowState& opened : display_.opened) {
        EXPECT_NE(WindowKind::Message, opened.kind);
    }
    // The drive folder is not made either, unlike after a failed backup.
    EXPECT_FALSE(fs::exists(backupDriveDirectory('A')));
}
}  // namespace
