#pragma once

#include <string>
#include <vector>

// Backup and restore hand the data files to the outside archiver (zip and unzip). The two
// "drives" of the Backup/Restore dialog are two folders of this workstation:
// <program directory>/backup/A and <program directory>/backup/B, each holding KORVNDAT.ZIP.
// Either may be a link to a removable disk or a network share.

inline constexpr const char* kArchiveName = "KORVNDAT.ZIP";

// The folder that stands for drive 'A' or 'B'.
std::string backupDriveDirectory(char drive);
// The archive on that drive.
std::string backupArchivePath(char drive);

// The argument vector of one archiver run; arguments[0] is the program, looked up on PATH.
// Each argument is passed as it is: no shell ever reads it.
struct ArchiveCommand {
    std::vector<std::string> arguments;
};

// zip of every *.DAT and *.IDX file (any case) directly in dataDirectory, names stored without
// their folder, into the archive of the drive. Sorted by name; no file gives no file arguments.
ArchiveCommand backupCommand(char drive, const std::string& dataDirectory);
// unzip of the drive's archive into dataDirectory, replacing the files there.
ArchiveCommand restoreCommand(char drive, const std::string& dataDirectory);
