/*
 * Checks the command lines built for backup and restore, first as plain argument lists and then by
 * running them. The fixture points the global path record at a temporary program and data
 * directory, from which the drive folders and archive paths are derived. The list tests compare
 * arguments exactly, order included. The last test spawns the archivers and compares file contents
 * after a round trip, so it needs zip and unzip on the PATH.
 */
#include "services/ArchiveCommand.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "storage/TDataPaths.h"
#include "tests/support/TempDir.h"

// POSIX leaves the declaration of environ to the program; run() hands it on so that the archiver
// gets the same environment.
extern char** environ;

namespace fs = std::filesystem;

namespace {
// Copies at most 79 characters, so the zeroed last byte always ends the text. A longer path is cut
// without notice.
void setDirectory(char (&field)[80], const std::string& path) {
    std::memset(field, 0, sizeof field);
    std::strncpy(field, path.c_str(), sizeof field - 1);
}

// Replaces the content of an existing file, which the round trip uses to change COUNT.DAT after
// the backup.
void touch(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// A file that cannot be opened reads as empty text.
std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs an archiver command to its end; its exit status.
int run(const ArchiveCommand& command) {
    // The pointers borrow the strings of the command, which must therefore outlive the spawn. The
    // list has to end with a null pointer.
    std::vector<char*> argv;
    for (const std::string& argument : command.arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    // Looks the program up on the PATH and passes each argument as it stands, with no shell to
    // split or expand it. A failed start gives -1, as does an end by signal below.
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ArchiveCommandTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(temp_.path().empty());
        saved_ = *pathRecord;
        program_ = temp_ / "program";
        // The blank in the name shows that a path with spaces stays one argument.
        data_ = temp_ / "store data";
        fs::create_directories(program_);
        fs::create_directories(data_);
        setDirectory(pathRecord->programDirectory, program_.string());
        setDirectory(pathRecord->dataDirectory, data_.string());
    }
    void TearDown() override { *pathRecord = saved_; }

    TempDir temp_;
    TDataPaths saved_{};
    fs::path program_;
    fs::path data_;
};

TEST_F(ArchiveCommandTest, DrivesAreTwoFoldersOfTheProgramDirectory) {
    EXPECT_EQ((program_ / "backup/A").string(), backupDriveDirectory('A'));
    EXPECT_EQ((program_ / "backup/B").string(), backupDriveDirectory('b'));
    EXPECT_EQ((program_ / "backup/B/KORVNDAT.ZIP").string(), backupArchivePath('B'));
}

TEST_F(ArchiveCommandTest, BackupNamesEveryDataAndIndexFileAndNothingElse) {
    // The extension decides, in either letter case: invoice.dat and Serial.Idx are taken, while
    // DATA.DAT.bak and a bare DAT are not.
    for (const char* name : {"COUNT.DAT", "COUNT.IDX", "invoice.dat", "Serial.Idx", "FORMAT.DEF",
                             "DATA.DAT.bak", "notes.txt", "DAT", "with blank.DAT"}) {
        touch(data_ / name, name);
    }
    fs::create_directories(data_ / "OLD.DAT");  // a folder is not a data file
    fs::create_directories(data_ / "sub");
    touch(data_ / "sub" / "CUST.DAT", "x");

    const ArchiveCommand command = backupCommand('B', data_.string());
    // Names come in byte order, capitals first, so Serial.Idx precedes invoice.dat. With -j the
    // archive holds bare names without folders, -nw turns off zip's own wildcards, and -- ends the
    // options before the file names.
    const std::vector<std::string> expected = {
        "zip",
        "-q",
        "-9",
        "-j",
        "-nw",
        backupArchivePath('B'),
        "--",
        (data_ / "COUNT.DAT").string(),
        (data_ / "COUNT.IDX").string(),
        (data_ / "Serial.Idx").string(),
        (data_ / "invoice.dat").string(),
        (data_ / "with blank.DAT").string(),
    };
    EXPECT_EQ(expected, command.arguments);
}

TEST_F(ArchiveCommandTest, RestoreUnpacksTheDriveArchiveIntoTheDataDirectory) {
    // With -o unzip overwrites existing files without asking, since nobody could answer a question
    // on a console.
    const std::vector<std::string> expected = {
        "unzip", "-q", "-o", backupArchivePath('A'), "-d", data_.string(),
    };
    EXPECT_EQ(expected, restoreCommand('A', data_.string()).arguments);
}

TEST_F(ArchiveCommandTest, BackupThenRestoreBringsBackTheDataFiles) {
    touch(data_ / "COUNT.DAT", "stock records");
    touch(data_ / "COUNT.IDX", "stock keys");
    // Read as a pattern this name would not match itself, so it survives the round trip only if
    // zip takes it literally.
    touch(data_ / "[odd]*.dat", "literal name");
    touch(data_ / "FORMAT.DEF", "layout");
    // The folder must exist first, because zip does not create the directory of its archive.
    fs::create_directories(backupDriveDirectory('A'));

    ASSERT_EQ(0, run(backupCommand('A', data_.string())));
    ASSERT_TRUE(fs::exists(backupArchivePath('A')));

    // One file is changed and others are removed, so the restore has to both overwrite and
    // recreate.
    touch(data_ / "COUNT.DAT", "changed since");
    fs::remove(data_ / "COUNT.IDX");
    fs::remove(data_ / "[odd]*.dat");
    fs::remove(data_ / "FORMAT.DEF");
    ASSERT_EQ(0, run(restoreCommand('A', data_.string())));

    EXPECT_EQ("stock records", read(data_ / "COUNT.DAT"));
    EXPECT_EQ("stock keys", read(data_ / "COUNT.IDX"));
    EXPECT_EQ("literal name", read(data_ / "[odd]*.dat"));
    // FORMAT.DEF was left out of the archive, so once deleted it stays gone.
    EXPECT_FALSE(fs::exists(data_ / "FORMAT.DEF"));
}
}  // namespace
