/*
 * Builds the backup paths and the argument lists for zip and unzip, but runs neither. Both
 * commands take the archive path from backupArchivePath, so a restore reads the file that a backup
 * to the same drive wrote. dataFiles supplies the names that backupCommand appends after the fixed
 * options.
 */
#include "services/ArchiveCommand.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "storage/TDataPaths.h"

namespace fs = std::filesystem;

namespace {
bool isDataFile(const fs::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return extension == ".DAT" || extension == ".IDX";
}

std::vector<std::string> dataFiles(const std::string& dataDirectory) {
    std::vector<std::string> files;
    std::error_code error;
    for (fs::directory_iterator it(dataDirectory, error), end; !error && it != end;
         it.increment(error)) {
        // A separate error code, because the loop stops on the outer one: an entry whose status
        // cannot be read is skipped and the walk goes on.
        std::error_code statError;
        if (it->is_regular_file(statError) && isDataFile(it->path())) {
            files.push_back(it->path().string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}
}  // namespace

std::string backupDriveDirectory(char drive) {
    // Drive 'a' or 'A' gives "backup/A". The closing '\0' is needed because the array is passed on
    // as a C string.
    const char name[] = {
        'b', 'a', 'c', 'k',
        'u', 'p', '/', static_cast<char>(std::toupper(static_cast<unsigned char>(drive))),
        '\0'};
    return programPath(name);
}

std::string backupArchivePath(char drive) {
    return backupDriveDirectory(drive) + "/" + kArchiveName;
}

ArchiveCommand backupCommand(char drive, const std::string& dataDirectory) {
    ArchiveCommand command;
    // -j keeps only the file names, so a restore into another data directory works; -nw and
    // "--" make zip read every name literally.
    command.arguments = {"zip", "-q", "-9", "-j", "-nw", backupArchivePath(drive), "--"};
    for (std::string& file : dataFiles(dataDirectory)) command.arguments.push_back(std::move(file));
    return command;
}

ArchiveCommand restoreCommand(char drive, const std::string& dataDirectory) {
    ArchiveCommand command;
    // With -o unzip replaces existing files without stopping to ask.
    command.arguments = {"unzip", "-q", "-o", backupArchivePath(drive), "-d", dataDirectory};
    return command;
}
