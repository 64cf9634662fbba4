// What each customization dialog stores: every control typed into, then KVINFO.DAT compared
// byte for byte with the record expected, built from the offsets of the record's layout.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "shell/ConfigFiles.h"
#include "shell/KvInfoFunc.h"
#include "storage/Env.h"
#include "storage/FileServices.h"
#include "storage/RegionLock.h"
#include "storage/TConfig.h"
#include "storage/UnixFile.h"
#include "tests/support/ScriptedProgram.h"

namespace {

using Bytes = std::string;

// Text must be shorter than its field, so one byte is left for the terminator. The rest of the
// field is filled with zeros, which means remains of a longer old text count as a difference: "NH"
// in the 21 bytes at 136 is expected with 19 zero bytes behind it.
void putText(Bytes& record, std::size_t offset, std::size_t size, const std::string& text) {
    ASSERT_LT(text.size(), size);
    record.replace(offset, size, text + std::string(size - text.size(), '\0'));
}
// Copies the float as it lies in memory, so the expected bytes follow the byte order of the
// machine running the test, as the memcmp with configRecord needs.
void putFloat(Bytes& record, std::size_t offset, float value) {
    char bytes[4];
    std::memcpy(bytes, &value, 4);
    record.replace(offset, 4, bytes, 4);
}
void putByte(Bytes& record, std::size_t offset, uint8_t value) {
    record[offset] = static_cast<char>(value);
}
// Bytes 485 to 492: cost method, GST applies, local tax taxes GST, print company info, price
// precision, print all payment types, the reserved byte 491, price adjustments.
void putSwitches(Bytes& record, const std::array<uint8_t, 8>& switches) {
    // The index is the distance from byte 485: index 4, the price precision, lands on 489 and
    // index 6, the reserved byte, on 491.
    for (std::size_t i = 0; i < switches.size(); ++i) putByte(record, 485 + i, switches[i]);
}

// The record another workstation left in KVINFO.DAT: every field set, the reserved bytes too,
// so that a dialog writing a field that is not its own shows.
Bytes otherRecord() {
    Bytes r(916, '\0');
    putFloat(r, 0, 4.0f);
    putText(r, 4, 37, "OLD COMPANY");
    putText(r, 41, 37, "1 OLD STREET");
    putText(r, 78, 37, "SUITE 9");
    putText(r, 115, 21, "Oldtown");
    putText(r, 136, 21, "OS");
    putText(r, 157, 11, "99999");
    putText(r, 168, 13, "111-111-1111");
    putText(r, 181, 13, "222-222-2222");
    putText(r, 194, 133, "Old line one");
    putText(r, 327, 133, "Old line two");
    putFloat(r, 460, 1.25f);
    putFloat(r, 464, 2.5f);
    putText(r, 468, 17, "Old Via");
    putSwitches(r, {0, 1, 0, 1, 2, 0, 0x5A, 1});
    // 493 + 181 = 674, so this filler ends just before the float written next.
    r.replace(493, 181, std::string(181, '\x11'));
    putFloat(r, 674, 30.0f);
    putFloat(r, 678, 1.5f);
    putByte(r, 682, 1);
    putText(r, 684, 181, "Old service terms");
    putByte(r, 865, 0);
    // 866 + 50 = 916 closes the record. The fillers 0x5A, 0x11 and 0x22 are not zero, so a save
    // that clears reserved bytes is noticed.
    r.replace(866, 50, std::string(50, '\x22'));
    return r;
}

// Each test runs one dialog by script through run, then builds the expected record from the one
// the dialog started with, changing just the fields the dialog owns, and hands it to expectStored.
// A byte the dialog should have left alone therefore fails the test as surely as a wrong value
// does.
class ConfigDialogsTest : public ScriptedProgramTest {
  protected:
    // KVINFO.DAT as another workstation wrote it, read as at start-up.
    void SetUp() override {
        dir.write("KVINFO.DAT", otherRecord());
        configfiles::readConfig();
    }
    Bytes file() const { return dir.read("KVINFO.DAT"); }
    // A new KvInfoFunc serves each call, so nothing carries over between two runs but the globals
    // and the file. The transcript is printed when the script did not pass.
    void run(std::vector<std::string> script, void (KvInfoFunc::*command)()) {
        start(std::move(script));
        (KvInfoFunc(nullptr).*command)();
        EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    }
    // The file and the record in memory both hold expected.
    void expectStored(const Bytes& expected) {
        const Bytes stored = file();
        // Must stop here on another size: the loop and the memcmp below both count on 916 bytes.
        ASSERT_EQ(stored.size(), 916u);
        // Collects all differences instead of stopping at the first. A security byte left at 0
        // where 1 is expected reads " 865:0/1".
        std::string differ;
        for (std::size_t i = 0; i < stored.size(); ++i)
            if (stored[i] != expected[i])
                differ += " " + std::to_string(i) + ":" + std::to_string(uint8_t(stored[i])) + "/" +
                          std::to_string(uint8_t(expected[i]));
        EXPECT_EQ(differ, "") << "offset:stored/expected";
        // A save that reaches the file but leaves the running program with old values fails here.
        EXPECT_EQ(0, std::memcmp(configRecord, expected.data(), 916));
    }
};

// Blanks around each text are dropped, and the city keeps its case while the name and address do
// not. The ten digits of a phone number gain two dashes: 12 characters, which fill the 13-byte
// field with their terminator.
TEST_F(ConfigDialogsTest, CompanyInformation) {
    run({"expect dialog 1002", "set 101   Acme Stores  ", "set 102 \"  12 Main St  \"",
         "set 103 \" Unit 4 \"", "set 104   Portsmouth  ", "set 105  NH ", "set 106  03801 ",
         "set 107 6035551234", "set 108 6035559876", "click 1"},
        &KvInfoFunc::companyInformation);
    Bytes expected = otherRecord();
    putText(expected, 4, 37, "ACME STORES");  // their picture types upper case
    putText(expected, 41, 37, "12 MAIN ST");
    putText(expected, 78, 37, "UNIT 4");
    putText(expected, 115, 21, "Portsmouth");
    putText(expected, 136, 21, "NH");
    putText(expected, 157, 11, "03801");
    putText(expected, 168, 13, "603-555-1234");
    putText(expected, 181, 13, "603-555-9876");
    expectStored(expected);
}

TEST_F(ConfigDialogsTest, DisclaimerLines) {
    run({"expect dialog 1004", "set 102   All sales final  ", "set 104 \" Thank you \"", "click 1"},
        &KvInfoFunc::disclaimerLines);
    Bytes expected = otherRecord();
    putText(expected, 194, 133, "All sales final");
    putText(expected, 327, 133, "Thank you");
    expectStored(expected);
}

// The numbers typed here (6.125, 7.75, 2.375) are exact in binary floating point, so comparing the
// bytes does not depend on how the text is rounded.
TEST_F(ConfigDialogsTest, DefaultValues) {
    run({"expect dialog 1006", "set 107 6.125", "set 108 7.75", "set 119   UPS Ground  ",
         "check 109 off", "check 121 on", "check 110 off", "check 111 on", "check 113 off",
         "radio 115", "radio 118", "set 120 2.375", "click 1"},
        &KvInfoFunc::defaultValues);
    Bytes expected = otherRecord();
    putFloat(expected, 460, 6.125f);
    putFloat(expected, 464, 7.75f);
    putText(expected, 468, 17, "UPS Ground");
    // Against the starting {0, 1, 0, 1, 2, 0, 0x5A, 1}, each on/off switch is reversed and the
    // precision goes from 2 to 4; the reserved 0x5A has to come through unchanged.
    putSwitches(expected, {1, 0, 1, 0, 4, 1, 0x5A, 0});
    putFloat(expected, 678, 2.375f);
    expectStored(expected);
    // The new precision takes effect with the save, without another start of the program.
    EXPECT_EQ(pricePicture, price4Picture);
}

TEST_F(ConfigDialogsTest, DefaultValuesTheOtherWay) {
    // Every box and radio the other way round from the test above.
    Bytes before = otherRecord();
    putSwitches(before, {1, 0, 1, 0, 4, 1, 0x5A, 0});
    dir.write("KVINFO.DAT", before);
    // The record in memory has to be read again after the file is replaced, or the dialog would
    // open on the values from SetUp.
    configfiles::readConfig();
    run({"expect dialog 1006", "check 109 on", "check 121 off", "check 110 on", "check 111 off",
         "check 113 on", "radio 114", "radio 117", "click 1"},
        &KvInfoFunc::defaultValues);
    Bytes expected = before;
    // The precision ends at 3, not back at the 2 of otherRecord, so the two tests together cover
    // both changes of picture. No number or text is typed, so those fields must keep their bytes.
    putSwitches(expected, {0, 1, 0, 1, 3, 0, 0x5A, 1});
    expectStored(expected);
    EXPECT_EQ(pricePicture, price3Picture);
}

// The two boxes share byte 682: switching 102 off takes away 1 and switching 103 on adds 2, so the
// byte goes from 1 to 2.
TEST_F(ConfigDialogsTest, ServiceOrderDefaults) {
    run({"expect dialog 1093", "set 101 45.5", "check 102 off", "check 103 on",
         "set 104 \"  Parts 90 days\\nLabor 30  \"", "click 1"},
        &KvInfoFunc::serviceOrderDefaults);
    Bytes expected = otherRecord();
    putFloat(expected, 674, 45.5f);
    putByte(expected, 682, 2);
    // Unlike the company texts, the terms keep their outer blanks, and the \n of the script
    // arrives as a real line end.
    putText(expected, 684, 181, "  Parts 90 days\nLabor 30  ");  // as entered
    expectStored(expected);
}

TEST_F(ConfigDialogsTest, Security) {
    run({"expect dialog 1096", "radio 102", "click 1"}, &KvInfoFunc::security);
    Bytes expected = otherRecord();
    putByte(expected, 865, 1);
    expectStored(expected);
}

TEST_F(ConfigDialogsTest, CancelWritesNothing) {
    // Each script changes a control before it clicks 2, so a dialog that stored its controls on
    // cancel would be caught. As nothing may change, the cases need no reset between them.
    const std::vector<std::pair<std::vector<std::string>, void (KvInfoFunc::*)()>> dialogs = {
        {{"expect dialog 1002", "set 101 X", "click 2"}, &KvInfoFunc::companyInformation},
        {{"expect dialog 1004", "set 102 X", "click 2"}, &KvInfoFunc::disclaimerLines},
        {{"expect dialog 1006", "radio 115", "click 2"}, &KvInfoFunc::defaultValues},
        {{"expect dialog 1093", "check 103 on", "click 2"}, &KvInfoFunc::serviceOrderDefaults},
        {{"expect dialog 1096", "radio 102", "click 2"}, &KvInfoFunc::security},
    };
    for (const auto& [script, command] : dialogs) {
        SCOPED_TRACE(script.front());
        run(script, command);
        expectStored(otherRecord());
    }
}

// Another workstation changed other fields after this one read the record: a save keeps them.
TEST_F(ConfigDialogsTest, AnotherWorkstationsChangeToOtherFieldsSurvives) {
    Bytes theirs = otherRecord();
    putText(theirs, 4, 37, "THEIR COMPANY");
    putByte(theirs, 865, 1);
    // There is deliberately no readConfig after this: memory still says OLD COMPANY while the file
    // says THEIR COMPANY. expectStored then also demands that the save brings their changes into
    // memory.
    dir.write("KVINFO.DAT", theirs);
    run({"expect dialog 1004", "set 102 Ours", "set 104 Ours too", "click 1"},
        &KvInfoFunc::disclaimerLines);
    Bytes expected = theirs;
    putText(expected, 194, 133, "Ours");
    putText(expected, 327, 133, "Ours too");
    expectStored(expected);
}

// The other workstation's save waits for the lock; as soon as it has it, the file is read.
class OtherWorkstationSaves : public Env {
  public:
    OtherWorkstationSaves(const std::string& path, Bytes theirs)
        : path_(path), theirs_(std::move(theirs)), file_(path, O_RDWR) {
        // Locks the whole record through a separate open of the file. The dialog's save runs in
        // this same process, so the test depends on two opens of one file being able to refuse
        // each other the lock.
        EXPECT_TRUE(regionlock::tryLock(file_.fd(), 0, 916));
    }
    // Stands in for the pause between two attempts at the lock, so the other save finishes at an
    // exact point and no real time passes. Later calls are just counted.
    void delayMilliseconds(int) override {
        if (++delays == 1) {
            // The bytes must be written before the lock is released; the other way round, the
            // waiting save could read the old record.
            EXPECT_TRUE(file_.writeAll(theirs_.data(), theirs_.size(), 0));
            regionlock::unlock(file_.fd(), 0, 916);
        }
    }
    int delays = 0;

  private:
    std::string path_;
    Bytes theirs_;
    UnixFile file_;
};

TEST_F(ConfigDialogsTest, ASaveWaitsForTheLockAndReadsTheRecordUnderIt) {
    sharedMode = true;
    Bytes theirs = otherRecord();
    putText(theirs, 4, 37, "THEIR COMPANY");
    OtherWorkstationSaves other(dir.path() + "/KVINFO.DAT", theirs);
    ScopedEnv env(other);
    run({"expect dialog 1096", "radio 102", "click 1"}, &KvInfoFunc::security);
    // One wait means that the first attempt was refused and the second one got the lock.
    EXPECT_EQ(other.delays, 1);
    // Built on their record: a save that had read the file before it held the lock would put OLD
    // COMPANY back.
    Bytes expected = theirs;
    putByte(expected, 865, 1);
    expectStored(expected);
}

// Two workstations save different dialogs over and over at the same time: the last save of each
// is in the file, whatever the order of their writes.
TEST_F(ConfigDialogsTest, TwoProcessesSavingTheirOwnFieldsLoseNothing) {
    // Set before the fork, so that both processes have it.
    sharedMode = true;
    constexpr int kRounds = 200;
    const configfiles::ConfigField company[] = {{4, 37}};
    const configfiles::ConfigField disclaimer[] = {{194, 133}};
    // Each round copies the whole record in memory, edits one field and names that field to
    // saveConfigFields. The copy may hold an old value of the other process's field, which must
    // not reach the file.
    auto saveRounds = [&](const char* prefix, std::span<const configfiles::ConfigField> field) {
        bool ok = true;
        for (int round = 0; round < kRounds; ++round) {
            TConfig edited = *configRecord;
            const std::string text = prefix + std::to_string(round);
            // Copies the terminator but does not clear what follows it: "US 0" leaves the end of
            // "OLD COMPANY" behind. The final checks compare C strings, so these remains do not
            // count.
            std::memcpy(reinterpret_cast<char*>(&edited) + field[0].offset, text.c_str(),
                        text.size() + 1);
            // The save comes before "&& ok", so one failure does not make the later rounds skip
            // theirs.
            ok = configfiles::saveConfigFields(edited, field) && ok;
        }
        return ok;
    };
    const pid_t child = ::fork();
    // The child leaves by _exit, so it runs no destructors or exit handlers of the test program,
    // and its exit status carries the result of its rounds.
    if (child == 0) ::_exit(saveRounds("THEM ", disclaimer) ? 0 : 1);
    EXPECT_TRUE(saveRounds("US ", company));
    // The child must have ended before the file is read, or its last round might still be missing.
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const Bytes stored = file();
    // Rounds count from 0, so the last of the 200 writes 199.
    EXPECT_STREQ(stored.c_str() + 4, "US 199");
    EXPECT_STREQ(stored.c_str() + 194, "THEM 199");
}

// A lock that never comes: the save gives up, reports it and changes nothing.
class LockNeverFreed : public Env {
  public:
    // Counts the waits without sleeping or freeing anything, so running out of attempts takes no
    // time.
    void delayMilliseconds(int) override { ++delays; }
    int delays = 0;
};

TEST_F(ConfigDialogsTest, ALockNeverHadWritesNothing) {
    sharedMode = true;
    // Stays open to the end of the test, which keeps the lock held through the whole save.
    UnixFile holder(dir.path() + "/KVINFO.DAT", O_RDWR);
    ASSERT_TRUE(regionlock::tryLock(holder.fd(), 0, 916));
    LockNeverFreed waits;
    ScopedEnv env(waits);
    run({"expect dialog 1096", "radio 102", "click 1",
         "expect message Unable to write the configuration file.", "answer OK"},
        &KvInfoFunc::security);
    // There is a wait between two attempts but none after the last: n attempts make n - 1 waits.
    EXPECT_EQ(waits.delays, configfiles::kConfigLockAttempts - 1);
    expectStored(otherRecord());
}

// A file gone or cut short since start-up: the first save starts from the record in memory.
TEST_F(ConfigDialogsTest, ASaveWithoutAWholeFileStartsFromTheRecordInMemory) {
    for (const bool gone : {true, false}) {
        SCOPED_TRACE(gone ? "gone" : "short");
        if (gone) {
            ::unlink((dir.path() + "/KVINFO.DAT").c_str());
        } else {
            // 500 of the 916 bytes still include both disclaimer lines, yet the file must come out
            // whole again, with its tail taken from memory.
            dir.write("KVINFO.DAT", otherRecord().substr(0, 500));
        }
        run({"expect dialog 1004", "set 102 Only this", "set 104 Old line two", "click 1"},
            &KvInfoFunc::disclaimerLines);
        Bytes expected = otherRecord();
        putText(expected, 194, 133, "Only this");
        expectStored(expected);
        // Puts the file and the record in memory back to otherRecord, so the second pass starts
        // like the first.
        putText(expected, 194, 133, "Old line one");
        dir.write("KVINFO.DAT", expected);
        configfiles::readConfig();
    }
}

}  // namespace
