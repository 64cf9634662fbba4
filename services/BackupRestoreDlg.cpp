/*
 * Lets the user choose backup or restore and one of two drives, then starts the archiver for that
 * choice. The dialog runs inside its constructor, so GlobalFunc::backupRestore reads the result
 * and both radio choices from the finished object. It then checks or creates the drive's folder
 * and passes the command to startArchiver. Problems found up to the launch are shown through
 * reportFailure.
 */
#include "services/BackupRestoreDlg.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/MessageBox.h"
#include "platform/Spawn.h"
#include "services/ArchiveCommand.h"
#include "services/GlobalFunc.h"
#include "services/ServicesResources.h"
#include "storage/TDataPaths.h"

BackupRestoreDlg::BackupRestoreDlg(Window* parent, int templateId)
    : kzFormDialog(parent, templateId, helpContextId) {
    bindRadio({backup, restore}, function);
    bindRadio({driveA, driveB}, drive);
    setFocus(function);
    globalFunc->showDialog(this, 1);
}

namespace {
void reportFailure(Window* owner, const std::string& text) {
    MessageBox::show(owner, text, "Error", MsgIcon::Stop, MsgButtons::Ok);
}

// Starts the archiver without waiting for it. What stops it from starting is told to the
// user: otherwise a backup that never ran would look like one that did.
void startArchiver(Window* owner, const ArchiveCommand& command) {
    // The program name is passed to spawnProgram separately, so the copy starts at the second
    // element. The command must therefore hold at least the program name.
    const std::vector<std::string> arguments(command.arguments.begin() + 1,
                                             command.arguments.end());
    const SpawnResult started = spawnProgram(command.arguments.front(), arguments);
    if (!started.started) {
        // The spawner's own message comes first, and the system text for the error code is used
        // when that message is empty.
        reportFailure(owner, !started.message.empty()
                                 ? started.message
                                 : "Unable to start " + command.arguments.front() + ": " +
                                       std::strerror(started.error));
    }
}
}  // namespace

void GlobalFunc::backupRestore(Window* owner) {
    const BackupRestoreDlg dialog(owner, DLG_BACKUP_RESTORE);
    if (dialog.result() != IdOk) return;

    const char drive = dialog.drive == BackupRestoreDlg::driveB ? 'B' : 'A';
    // The length is bounded by the field, so a path that fills it without a terminator is not read
    // past its end.
    const std::string dataDirectory(
        pathRecord->dataDirectory,
        strnlen(pathRecord->dataDirectory, sizeof pathRecord->dataDirectory));
    if (dialog.function == BackupRestoreDlg::restore) {
        // Checked here because the archiver is not waited for, so its own complaint about a
        // missing archive would not come back.
        if (!std::filesystem::is_regular_file(backupArchivePath(drive))) {
            reportFailure(owner,
                          "There is no backup to restore in " + backupDriveDirectory(drive) + ".");
            return;
        }
        startArchiver(owner, restoreCommand(drive, dataDirectory));
        return;
    }
    std::error_code error;
    // A folder that already exists is not an error, so later backups pass through here too.
    std::filesystem::create_directories(backupDriveDirectory(drive), error);
    if (error) {
        reportFailure(owner,
                      "Unable to create " + backupDriveDirectory(drive) + ": " + error.message());
        return;
    }
    startArchiver(owner, backupCommand(drive, dataDirectory));
}
