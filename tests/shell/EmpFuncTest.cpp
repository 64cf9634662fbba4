// The user file and its commands: decisions tested directly, dialog flows played by scripts on
// the program's own dialogs, and the bytes of ID.DAT and ID.IDX read back.

#include "shell/EmpFunc.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

#include "services/RecordFileUiImpl.h"
#include "shell/InitialPassword.h"
#include "shell/Password.h"
#include "storage/Env.h"
#include "storage/FileServices.h"
#include "storage/IndexEngine.h"
#include "storage/KeyIndex.h"
#include "storage/RegionLock.h"
#include "storage/TextField.h"
#include "tests/support/HeldLock.h"
#include "tests/support/ScriptedProgram.h"

namespace {

// The header and a user record both take this many bytes, so the header fills 0 to 197 and user n
// starts at n * 198. The tests below rely on that: 198 is the first user, 396 the second, and a
// file of 2 * 198 bytes holds one user.
constexpr int32_t kSize = 198;
using Script = std::vector<std::string>;

// The lines of the User Information dialog of a new user, up to its OK.
Script userDialog(const std::string& id, const std::string& name, Script rights = {}) {
    // The rights lines are played between the name and the OK, while dialog 1061 is open. A
    // permission dialog opened by them must therefore be closed by them too, or the final "click
    // 1" would land in the wrong dialog.
    Script lines = {"expect dialog 1061", "set 101 " + id, "set 102 " + name};
    lines.insert(lines.end(), rights.begin(), rights.end());
    lines.push_back("click 1");
    return lines;
}

// A permission box of one area dialog checked: the button, the dialog, the box.
Script grant(int button, int templateId, int box) {
    // The "click 1" here closes the area dialog alone; the user dialog underneath stays open for
    // further grants and its own OK.
    return {"click " + std::to_string(button), "expect dialog " + std::to_string(templateId),
            "check " + std::to_string(box) + " on", "click 1"};
}

// Edit, Delete and Reset share dialog 1063, so the prompt in field 102 is what proves that the
// right command asked.
Script idEntry(const char* prompt, const std::string& id) {
    return {"expect dialog 1063", std::string("expect text 102 ") + prompt, "set 101 " + id,
            "click 1"};
}

// The current, new and confirming questions share dialog 1060 and differ in the prompt of field
// 102. An empty text sends no "set" line: the field stays untouched and OK enters an empty
// password.
Script password(const char* prompt, const std::string& text) {
    Script lines = {"expect dialog 1060", std::string("expect text 102 ") + prompt};
    if (!text.empty()) lines.push_back("set 103 " + text);
    lines.push_back("click 1");
    return lines;
}

// Joins two scripts into the order they are played. The left one is taken by value, so appending
// to it leaves a named script such as cancel or incorrect unchanged for its next use.
Script operator+(Script a, const Script& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Fixture for the user file: commands run through scripts on a fresh EmpFunc, while the results
// are read from ID.DAT and ID.IDX by other means. Because no EmpFunc is kept between calls, what
// one step leaves for the next is in the files or in globals such as currentUser.
class EmpFuncTest : public ScriptedProgramTest {
  protected:
    // Shared mode is on for these tests, since several of them play a second workstation through
    // held locks, a child process or another EmpFunc.
    EmpFuncTest() { sharedMode = true; }

    // Plays script while command runs on a new EmpFunc; every line must be played.
    void run(const Script& script, const std::function<void(EmpFunc&)>& command) {
        start(script);
        EmpFunc emp(nullptr);
        command(emp);
        EXPECT_EQ(ScriptDisplay::Passed, finish()) << transcript();
    }

    // Goes through the New User dialog itself, so the user gets the initial password, QWVN7X
    // unless the settings file names another, and the record lands at the end of ID.DAT.
    void addUser(const std::string& id, const std::string& name = "Someone",
                 const Script& rights = {}) {
        run(userDialog(id, name, rights), [](EmpFunc& emp) { emp.newUser(); });
    }

    // Gives 1 when the ID and password match a live user and -1 in the refusals tested here. It
    // shows no dialog and does not need a script.
    int16_t check(const std::string& id, const std::string& password) {
        return EmpFunc(nullptr).checkPassword(id, password);
    }

    // Gives the byte offset of the user's record in ID.DAT, not its number, and -1 when the ID is
    // not found.
    int32_t keyOf(const std::string& id) { return EmpFunc(nullptr).findKey(id); }

    // The record at offset as the file holds it.
    TUser recordAt(int32_t offset) {
        // Starts zeroed and stays so when the file ends before offset + 198, so a missing record
        // shows as a user with an empty ID instead of a read past the end.
        TUser user{};
        const std::string bytes = dir.read("ID.DAT");
        if (bytes.size() >= static_cast<std::size_t>(offset + kSize))
            std::memcpy(&user, bytes.data() + offset, kSize);
        return user;
    }
    // Overwrites a record in place behind the program's back. The record must already be in the
    // file, since the copy goes into the existing bytes, and ID.IDX is left alone, which lets a
    // test make a record and its key disagree.
    void writeAt(int32_t offset, const TUser& user) {
        std::string bytes = dir.read("ID.DAT");
        std::memcpy(bytes.data() + offset, &user, kSize);
        dir.write("ID.DAT", bytes);
    }

    // Throws when ID.DAT does not exist, so tests that may have created nothing ask dir.exists
    // first.
    std::size_t fileSize() { return std::filesystem::file_size(dir.file("ID.DAT")); }

    // The order of these two members matters: the questions object is built before the guard that
    // installs it and destroyed after it, so the installed object outlives its installation.
    RecordFileUiImpl questions;
    ScopedRecordFileUi installQuestions{questions};
};

// The last character alone decides: "A1B2C" passes with digits inside, "ABC1" does not. An empty
// password has no last character and passes, and so does one ending in a space, because digits are
// refused rather than letters required.
TEST(EmpFuncDecisions, NewPasswordMayNotEndInADigit) {
    struct Case {
        const char* text;
        bool allowed;
    };
    for (const Case c : {Case{"", true}, Case{"ABC", true}, Case{"A1B2C", true},
                         Case{"ABC1", false}, Case{"9", false}, Case{"A B ", true}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.allowed, EmpFunc::newPasswordAllowed(c.text));
    }
}

// The ID is padded to 16 columns and one more space follows, so the name starts at position 17:
// ALICE gets 12 spaces, a full ID of 15 characters gets 2. The line keeps that padding when the
// name is empty.
TEST(EmpFuncDecisions, PickLineHasTheIdInSixteenColumns) {
    TUser user{};
    setFieldText(user.userId, "ALICE");
    setFieldText(user.userName, "Alice Smith");
    EXPECT_EQ("ALICE            Alice Smith", EmpFunc::pickLine(user));
    setFieldText(user.userId, "ABCDEFGHIJKLMNO");
    setFieldText(user.userName, "");
    EXPECT_EQ("ABCDEFGHIJKLMNO  ", EmpFunc::pickLine(user));
}

// Looking up an ID is enough to create both files. The header is as long as a user record, which
// keeps the records behind it on multiples of 198.
TEST_F(EmpFuncTest, NewFileHoldsOnlyItsHeader) {
    EXPECT_EQ(-1, keyOf("ANYONE"));
    const std::string bytes = dir.read("ID.DAT");
    ASSERT_EQ(bytes.size(), 198u);
    // The explicit length of 4 is needed because the literal begins with zero bytes; without it
    // the string would end before its first character.
    EXPECT_EQ(std::string("\0\0\x80\x40", 4), bytes.substr(0, 4));
    EXPECT_EQ(bytes.find_first_not_of('\0', 4), std::string::npos);
    EXPECT_TRUE(dir.exists("ID.IDX"));
}

TEST_F(EmpFuncTest, NewUserLogsInWithTheInitialPasswordInAnyCase) {
    addUser("clerk", "Pat Clerk");  // the ID is upper-cased as typed
    EXPECT_EQ(keyOf("CLERK"), 198);
    const TUser stored = recordAt(198);
    EXPECT_STREQ(stored.userId, "CLERK");
    EXPECT_STREQ(stored.userName, "Pat Clerk");
    EXPECT_EQ(stored.passwordForm, 1);
    // The unary plus hands the macro a copy of the value. The word lies at the odd offset 69 of
    // the packed record, and the macro takes its arguments by reference.
    EXPECT_EQ(+stored.manager, 0);
    for (const char* typed : {"QWVN7X", "qwvn7x", "QwVn7X"}) EXPECT_EQ(check("CLERK", typed), 1);
    EXPECT_EQ(check("CLERK", "QWVN7"), -1);
    EXPECT_EQ(check("CLERK ", "QWVN7X"), -1);  // the login takes the ID as entered
}

TEST_F(EmpFuncTest, InitialPasswordFollowsTheSetting) {
    // The setting is in place before the user is added, because the password is made and stored at
    // that moment. Case does not count here either: "Harbour" is matched by HARBOUR.
    dir.write(kSettingsFile, "initialPassword=Harbour\n");
    addUser("CLERK");
    EXPECT_EQ(check("CLERK", "HARBOUR"), 1);
    EXPECT_EQ(check("CLERK", "QWVN7X"), -1);
}

// Box numbers repeat between dialogs: 109 exists in 1098 and in 1104, so a grant names its dialog
// as well. Here 212 in 1097 gives voidInvoices and 109 in 1104 gives serviceReports, while the
// untouched createInvoices stays 0.
TEST_F(EmpFuncTest, ManagerAndPermissionsAreStored) {
    addUser("BOSS", "Boss", Script{"check 103 on"} + grant(104, 1097, 212) + grant(113, 1104, 109));
    const TUser stored = recordAt(198);
    EXPECT_EQ(+stored.manager, 1);
    EXPECT_EQ(+stored.voidInvoices, 1);
    EXPECT_EQ(+stored.serviceReports, 1);
    EXPECT_EQ(+stored.createInvoices, 0);
}

// Seventeen letters are entered and P and Q are dropped. The key is made from the cut ID as well,
// so the record and its key still agree.
TEST_F(EmpFuncTest, LongIdIsCutToFifteen) {
    addUser("ABCDEFGHIJKLMNOPQ");
    EXPECT_STREQ(recordAt(198).userId, "ABCDEFGHIJKLMNO");
    EXPECT_EQ(keyOf("ABCDEFGHIJKLMNO"), 198);
}

// The refused dialog comes back with the ID, the name and the permission granted before. The
// "dump" puts the reopened area dialog into the transcript, where the checked box can be seen. Of
// the two final "click 2" lines, the first closes that dialog and the second the user dialog.
TEST_F(EmpFuncTest, ExistingIdShowsTheDialogAgainWithWhatWasEntered) {
    addUser("CLERK");
    run(userDialog("CLERK", "Second", grant(104, 1097, 129)) +
            Script{"expect message The User ID entered already exists.", "answer OK",
                   "expect dialog 1061", "expect text 101 CLERK", "expect text 102 Second",
                   "click 104", "expect dialog 1097", "dump", "click 2", "click 2"},
        [](EmpFunc& emp) { emp.newUser(); });
    EXPECT_TRUE(transcriptHas("check 129 \"Create &Invoices\" checked")) << transcript();
    EXPECT_EQ(fileSize(), 2u * 198);
}

// Another workstation holding ID.IDX past every retry is no taken ID: the lock question comes,
// and Cancel writes nothing.
TEST_F(EmpFuncTest, HeldIndexAsksForTheLockInsteadOfSayingTheIdExists) {
    addUser("CLERK");
    // Takes the waiting out of the lock retries, so running through them twice costs no time.
    struct NoWaits : Env {
        void delayMilliseconds(int) override {}
    } noWaits;
    ScopedEnv env(noWaits);
    // Index locks are routed through the same regionlock calls that the second descriptor below
    // uses, so the two collide although both belong to this process.
    const IndexLockCalls calls{
        [](int fd, off_t start, off_t length, bool shared) {
            return regionlock::tryLock(
                fd, start, length, shared ? regionlock::Kind::Shared : regionlock::Kind::Exclusive);
        },
        [](int fd, off_t start, off_t length) { return regionlock::unlock(fd, start, length); }};
    setIndexLockCalls(&calls);
    // A second descriptor on ID.IDX plays the other workstation. Its lock covers the first
    // 1,048,576 bytes, far more than this small index has, so whatever part the program wants is
    // taken.
    const int other = ::open(dir.file("ID.IDX").c_str(), O_RDWR);
    ASSERT_TRUE(regionlock::tryLock(other, 0, 1 << 20));
    // Cancel says what was not saved and keeps what was entered.
    run(userDialog("NEWBIE", "New") +
            Script{"expect message Unable to obtain required file lock.", "answer Retry",
                   "expect message Unable to obtain required file lock.", "answer Cancel",
                   "expect message User NEWBIE was not saved.", "answer OK", "expect dialog 1061",
                   "expect text 101 NEWBIE", "expect text 102 New", "click 2"},
        [](EmpFunc& emp) { emp.newUser(); });
    ::close(other);
    // The table of calls is a local variable, so its pointer must be withdrawn before the test
    // returns.
    setIndexLockCalls(nullptr);
    EXPECT_FALSE(transcriptHas("already exists")) << transcript();
    EXPECT_EQ(fileSize(), 2u * 198);
}

// The end of ID.DAT held past the lock's attempts: Retry saves the user as entered.
TEST_F(EmpFuncTest, HeldAppendPlaceAsksAndRetrySavesTheUser) {
    addUser("CLERK");
    {
        // The header and CLERK fill 396 bytes, so the locked range from 396 to 593 is exactly
        // where the next record would go.
        LockHeldForOneRound other(dir.file("ID.DAT"), 2 * 198, 198);
        ASSERT_TRUE(other.held());
        run(userDialog("NEWBIE", "New") +
                Script{"expect message Unable to obtain required file lock.", "answer Retry"},
            [](EmpFunc& emp) { emp.newUser(); });
    }
    EXPECT_EQ(fileSize(), 3u * 198);
    EmpFunc emp(nullptr);
    EXPECT_EQ(emp.findKey("NEWBIE"), 2 * 198);
}

TEST_F(EmpFuncTest, CancelledNewUserWritesNothing) {
    run(Script{"expect dialog 1061", "check 103 on"} + grant(104, 1097, 129) + Script{"click 2"},
        [](EmpFunc& emp) { emp.newUser(); });
    // Both outcomes are right for a cancelled dialog: the file was never made, or it was created
    // with its 198-byte header and no user.
    EXPECT_TRUE(!dir.exists("ID.DAT") || fileSize() == 198u);
}

TEST_F(EmpFuncTest, SimultaneousAddOfOneIdLeavesNoOrphan) {
    // The other workstation adds CLERK while this one's dialog is open: both passed the
    // existence test; only one record and its key may come of it.
    EmpFunc here(nullptr);
    start(userDialog("CLERK", "Here"));
    // The dialog returns 1 with the entries in the object's record and nothing written yet, which
    // leaves room for the other workstation to act before appendUser.
    ASSERT_EQ(here.editUserDialog(), 1);
    ASSERT_EQ(ScriptDisplay::Passed, finish()) << transcript();
    addUser("CLERK", "There");
    // The append tests the ID again and answers 0 for one that was taken meanwhile. That is
    // distinct from -1, which the child process below gets when the write fails.
    EXPECT_EQ(here.appendUser(), 0);
    EXPECT_EQ(fileSize(), 2u * 198);
    EXPECT_EQ(keyOf("CLERK"), 198);
    EXPECT_STREQ(recordAt(198).userName, "There");
}

// Lets ID.DAT grow no further: the next write beyond it fails, and with the signal's default
// action the process dies there, as a workstation switched off.
void limitFileSize(const std::string& path, bool dieThere) {
    // With the signal ignored, a write beyond the limit returns an error to the program, so
    // appendUser lives on to report it.
    if (!dieThere) ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    // The limit holds for all files the process writes, not for this one alone. The index can thus
    // still be written only while it is shorter than ID.DAT.
    limit.rlim_cur = std::filesystem::file_size(path);
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

// Appends a user named id in another process that is limited as limitFileSize says.
int appendInChild(const std::string& path, const char* id, bool dieThere) {
    // The limit and a possible death by signal must stay out of the test process, so the append
    // runs in a forked child. The child leaves through _exit, which skips the exit handlers it
    // inherited from the test program.
    const pid_t pid = ::fork();
    if (pid == 0) {
        EmpFunc other(nullptr);
        setFieldText(other.record().userId, id);
        // Exit code 3 keeps a failed password apart from the append's own outcome: 0 when
        // appendUser reports -1 as expected, 1 for any other answer.
        if (!other.encodePassword("QWVN7X")) ::_exit(3);
        limitFileSize(path, dieThere);
        ::_exit(other.appendUser() == -1 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // This is the raw wait status, so callers must ask WIFEXITED or WIFSIGNALED before they take a
    // code or a signal from it.
    return status;
}

TEST_F(EmpFuncTest, FailedRecordWriteLeavesNoKey) {
    // Enough users that ID.DAT outgrows ID.IDX: a size limit at ID.DAT's length then stops the
    // append of the record while the index still takes its writes.
    for (const char* id : {"U1", "U2", "U3", "U4", "U5", "U6", "U7", "U8"}) addUser(id);
    // Nine blocks make 9 * 198 = 1782 bytes. If the index were as long as that, the limit could
    // stop its writes too and the test would fail for another reason.
    ASSERT_GT(fileSize(), std::filesystem::file_size(dir.file("ID.IDX")));
    const int status = appendInChild(dir.file("ID.DAT"), "SECOND", false);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
    // The key goes into the index before the record is written, so a failed record write has to
    // take the key back.
    EXPECT_EQ(keyOf("SECOND"), -1);
    EXPECT_EQ(fileSize(), 9u * 198);
}

// A workstation switched off between the key and the record of a new user left the key past the
// end of ID.DAT. The next new user's record lands there: it must not be reached under the dead
// ID, nor deleted through it.
TEST_F(EmpFuncTest, KeyOfAUserNeverWrittenReachesNobody) {
    for (const char* id : {"U1", "U2", "U3", "U4", "U5", "U6"}) addUser(id);
    const int status = appendInChild(dir.file("ID.DAT"), "DEAD", true);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(SIGXFSZ, WTERMSIG(status));
    KeyEntry dead;
    // The index is asked directly to prove that the dead key is really there and points to 7 * 198
    // = 1386, the length of ID.DAT with its header and six users.
    ASSERT_EQ(KeyIndex::kFound, KeyIndex("ID.IDX", KeyIndex::kUniqueKeys).find("DEAD", dead));
    EXPECT_EQ(7 * 198, dead.offset);

    addUser("LIVE");
    EXPECT_STREQ("LIVE", recordAt(7 * 198).userId);
    EXPECT_EQ(-1, check("DEAD", "QWVN7X"));
    run(idEntry("ID to Delete:", "DEAD") + Script{"expect message The item entered does not exist.",
                                                  "answer OK", "expect dialog 1063", "click 2"},
        [](EmpFunc& emp) { emp.deleteUser(); });
    EXPECT_EQ(0, recordAt(7 * 198).deleted);
    EXPECT_EQ(1, check("LIVE", "QWVN7X"));
    // The ID is free again.
    addUser("DEAD");
    // LIVE took the place at 1386, so DEAD gets the next one at 8 * 198 = 1584 and its key now
    // leads there instead of to LIVE.
    EXPECT_EQ(8 * 198, keyOf("DEAD"));
    EXPECT_EQ(1, check("DEAD", "QWVN7X"));
}

// An ID.DAT cut short inside a record: new users still land on whole records, and the torn
// remainder is never anybody's record.
TEST_F(EmpFuncTest, TornIdFileKeepsLaterUsersWhole) {
    addUser("FIRST");
    // The file grows from 396 to 496 bytes, half a record too many. The next user goes to the
    // following multiple, 3 * 198 = 594, and the stretch from 396 to 593 becomes a record marked
    // deleted.
    dir.write("ID.DAT", dir.read("ID.DAT") + std::string(100, '\0'));
    addUser("SECOND");
    EXPECT_EQ(4u * 198, fileSize());
    EXPECT_EQ(3 * 198, keyOf("SECOND"));
    EXPECT_EQ(1, check("SECOND", "QWVN7X"));
    EXPECT_EQ(-1, check("SECOND", "0"));
    EXPECT_EQ(1, recordAt(2 * 198).deleted);
    EXPECT_EQ(EmpFunc(nullptr).verifyIndex(), 1);
    // Zero bytes read as a record would have an empty ID and the old password value 0, which the
    // entry "0" matches in the old form. Such a record must not let an empty ID log in.
    EXPECT_EQ(-1, check("", "0"));
}

// A key alone is not enough for a login: the record it leads to must be undeleted and must carry
// the ID that was entered.
TEST_F(EmpFuncTest, DeletedOrMismatchedRecordNeverLogsIn) {
    addUser("CLERK");
    addUser("OTHER");
    // A key left behind by a delete whose key removal failed.
    TUser deleted = recordAt(198);
    deleted.deleted = 1;
    writeAt(198, deleted);
    EXPECT_EQ(check("CLERK", "QWVN7X"), -1);
    // A key pointing at another user's record.
    ASSERT_EQ(KeyIndex::kFound, KeyIndex("ID.IDX", KeyIndex::kUniqueKeys).add("GHOST", 396));
    // Offset 396 is the record of OTHER, whose password is also QWVN7X, so just the comparison of
    // the IDs can refuse this login.
    EXPECT_EQ(check("GHOST", "QWVN7X"), -1);
    EXPECT_EQ(check("OTHER", "QWVN7X"), 1);
}

// The shown ID is checked before the new one is entered: it is empty when the dialog first opens
// and holds the previous entry after a refusal.
Script login(const std::string& shownId, const std::string& id, const std::string& typed) {
    return {"expect dialog 1095", "expect text 101 " + shownId, "set 101 " + id, "set 103 " + typed,
            "click 1"};
}

TEST_F(EmpFuncTest, LegacyPasswordIsUpgradedAtLogin) {
    struct Case {
        uint32_t value;
        const char* typed;
    };
    // The old form is a number in base 36 with A as 10 and the first character as the lowest
    // digit. For "abc" that is 10 + 11 * 36 + 12 * 1296 = 15958, and case does not count.
    const Case cases[] = {{0, "0"}, {12u * 36 * 36 + 11 * 36 + 10, "abc"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        addUser("OLD");
        const int32_t offset = keyOf("OLD");
        TUser legacy = recordAt(offset);
        std::memset(&legacy.passwordForm, 0, 50);  // as files written before the salted form
        legacy.password = c.value;
        writeAt(offset, legacy);

        // The refused attempt comes first, then the right password in the same login, which is the
        // one that converts the record.
        run(login("", "OLD", "wrong") +
                Script{"expect message The ID or password entered are invalid, please try again.",
                       "answer OK"} +
                login("OLD", "OLD", c.typed),
            [](EmpFunc& emp) { ASSERT_EQ(emp.login(), 1); });
        // A successful login rewrites the record in the salted form and clears the old number. The
        // user now logged in carries the new form too, and the same password still works
        // afterwards.
        const TUser upgraded = recordAt(offset);
        EXPECT_EQ(upgraded.passwordForm, 1);
        EXPECT_EQ(+upgraded.password, 0u);
        EXPECT_EQ(currentUser->passwordForm, 1);
        EXPECT_STREQ(currentUser->userId, "OLD");
        EXPECT_EQ(check("OLD", c.typed), 1);

        // Deleting the user frees the ID for the next case. The deleted record keeps its place, so
        // the second OLD lies at 396, which is why the offset is looked up in each round.
        run(idEntry("ID to Delete:", "OLD") +
                Script{"expect message Confirm deletion of Employee: OLD", "answer OK"},
            [](EmpFunc& emp) { emp.deleteUser(); });
    }
}

TEST_F(EmpFuncTest, CancelledLoginLeavesNobodyLoggedIn) {
    addUser("CLERK");
    run({"expect dialog 1095", "set 101 CLERK", "click 2"},
        [](EmpFunc& emp) { EXPECT_EQ(emp.login(), -1); });
    EXPECT_EQ(currentUser->userId[0], 0);
}

// Adds CLERK at 198 and makes it the logged-in user by setting the ID alone, which is enough for
// changePassword to find the record.
class ChangePasswordTest : public EmpFuncTest {
  protected:
    ChangePasswordTest() {
        addUser("CLERK");
        std::strcpy(currentUser->userId, "CLERK");
    }
    void change(const Script& script) {
        run(script, [](EmpFunc& emp) { emp.changePassword(); });
    }
};

// The three scripts cancel at the current, the new and the confirming question. After each one the
// old password must still work and the mark set for editing must be gone from the record.
TEST_F(ChangePasswordTest, CancelAtAnyQuestionKeepsThePassword) {
    const Script cancel = {"expect dialog 1060", "click 2"};
    const Script scripts[] = {
        cancel,
        password("Current Password:", "qwvn7x") + cancel,
        password("Current Password:", "qwvn7x") + password("New Password:", "NEWONE") + cancel,
    };
    for (const Script& script : scripts) {
        SCOPED_TRACE(script.size());
        change(script);
        EXPECT_EQ(check("CLERK", "QWVN7X"), 1);
        EXPECT_EQ(recordAt(198).beingEdited, 0);
    }
}

TEST_F(ChangePasswordTest, ChangedPasswordReplacesTheOldOne) {
    const Script incorrect = {"expect message The password entered is incorrect, cannot continue.",
                              "answer OK"};
    // A refusal goes back to a different question each time. A wrong current password is asked for
    // again, "abc1" repeats the new password because it ends in a digit, and the differing
    // confirmation "a1b2d" starts over at the current password.
    change(password("Current Password:", "wrong") + incorrect +
           password("Current Password:", "qwvn7x") + password("New Password:", "abc1") +
           Script{"expect message Last character in the password must be an alpha character.",
                  "answer OK"} +
           password("New Password:", "a1b2c") + password("Confirm Password:", "a1b2d") + incorrect +
           password("Current Password:", "QWVN7X") + password("New Password:", "a1b2c") +
           password("Confirm Password:", "a1b2c"));
    EXPECT_EQ(check("CLERK", "A1B2C"), 1);
    EXPECT_EQ(check("CLERK", "QWVN7X"), -1);
    EXPECT_EQ(recordAt(198).beingEdited, 0);
}

TEST_F(ChangePasswordTest, EmptyPasswordIsAllowed) {
    change(password("Current Password:", "QWVN7X") + password("New Password:", "") +
           password("Confirm Password:", ""));
    EXPECT_EQ(check("CLERK", ""), 1);
}

// The mark is put there as if by another workstation. After the answer No it must remain, because
// it does not belong to this command.
TEST_F(ChangePasswordTest, RecordBeingEditedAsksFirst) {
    TUser marked = recordAt(198);
    marked.beingEdited = 1;
    writeAt(198, marked);
    change({"expect message currently being edited", "answer No"});
    EXPECT_FALSE(transcriptHas("dialog 1060")) << transcript();
    EXPECT_EQ(recordAt(198).beingEdited, 1);
}

// Undoes the login made by the fixture. The script is empty, so the command has to return without
// asking anything.
TEST_F(ChangePasswordTest, NobodyLoggedInDoesNothing) {
    std::memset(currentUser, 0, sizeof *currentUser);
    change({});
    EXPECT_FALSE(transcriptHas("dialog 1060")) << transcript();
}

TEST_F(EmpFuncTest, PickListByPrefix) {
    for (const char* id : {"BETTY", "ALICE", "ANNE", "CARL"}) addUser(id, std::string(id) + " X");
    struct Case {
        std::string typed;
        std::vector<std::string> lines;
        std::string chosen;
    };
    // "BA?" matches nobody, yet the dialog opens with an empty list, because BETTY sorts after BA.
    // After "Z?" below no ID follows at all, so a message comes instead and pickUser gives 0.
    const Case cases[] = {
        {"?",
         {"ALICE            ALICE X", "ANNE             ANNE X", "BETTY            BETTY X",
          "CARL             CARL X"},
         "CARL"},
        {"A?", {"ALICE            ALICE X", "ANNE             ANNE X"}, "ANNE"},
        {"BA?", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Script script = {"expect dialog 1062", "dump"};
        if (!c.chosen.empty()) script.push_back("select 101 " + c.chosen);
        script.push_back("click 1");
        std::string text = c.typed;
        run(script, [&](EmpFunc& emp) { EXPECT_EQ(emp.pickUser(text), 1); });
        EXPECT_EQ(text, c.chosen);
        const std::string shown = transcript();
        std::size_t listed = 0;
        for (const std::string& line : c.lines) {
            EXPECT_NE(std::string::npos, shown.find("\"" + line + "\"")) << line;
            listed += shown.find("\"" + line + "\"") != std::string::npos;
        }
        EXPECT_EQ(c.lines.size(), listed);
        // The loop above looks for the expected lines and would not notice an additional one, so
        // the user outside the prefix is searched for by name.
        if (c.typed == "A?") {
            EXPECT_EQ(std::string::npos, shown.find("BETTY X"));
        }
    }
    std::string beyond = "Z?";
    run({"expect message There are no matches for the criteria entered.", "answer OK"},
        [&](EmpFunc& emp) { EXPECT_EQ(emp.pickUser(beyond), 0); });
}

// The 0 passed to selectUser goes with the prompt "ID to Edit:". The result is the record's
// offset, and the text comes back without the blanks typed around it.
TEST_F(EmpFuncTest, SelectAsksAgainUntilTheIdExists) {
    addUser("CLERK");
    std::string text;
    run(idEntry("ID to Edit:", "NOBODY") +
            Script{"expect message The item entered does not exist.", "answer OK"} +
            Script{"expect dialog 1063", "expect text 101 NOBODY", "set 101  CLERK ", "click 1"},
        [&](EmpFunc& emp) { EXPECT_EQ(emp.selectUser(0, text), 198); });
    EXPECT_EQ(text, "CLERK");
}

TEST_F(EmpFuncTest, EditUserCancelRestoresTheRecordAndClearsTheMark) {
    addUser("CLERK", "Pat");
    run(idEntry("ID to Edit:", "CLERK") +
            Script{"expect dialog 1061", "expect text 102 Pat", "check 103 on"} +
            grant(104, 1097, 129) + Script{"click 2"},
        [](EmpFunc& emp) { emp.editUser(); });
    // The manager box was checked and a permission was confirmed in its own dialog, but cancelling
    // the user dialog discards both.
    const TUser after = recordAt(198);
    EXPECT_EQ(+after.manager, 0);
    EXPECT_EQ(+after.createInvoices, 0);
    EXPECT_EQ(after.beingEdited, 0);
}

// A taken ID brings the dialog back without any message. The accepted rename keeps the record at
// 198 and moves the key to it, and the password goes on working under the new ID.
TEST_F(EmpFuncTest, EditUserMovesTheKeyOfAChangedId) {
    addUser("CLERK", "Pat");
    addUser("TAKEN");
    run(idEntry("ID to Edit:", "CLERK") +
            Script{"expect dialog 1061", "set 101 TAKEN", "click 1", "expect dialog 1061",
                   "set 101 CASHIER", "set 102 Pat Cash"} +
            grant(104, 1097, 132) + Script{"click 1"},
        [](EmpFunc& emp) { emp.editUser(); });
    EXPECT_FALSE(transcriptHas("open message")) << transcript();
    EXPECT_EQ(keyOf("CLERK"), -1);
    EXPECT_EQ(keyOf("CASHIER"), 198);
    EXPECT_EQ(keyOf("TAKEN"), 396);
    const TUser after = recordAt(198);
    EXPECT_STREQ(after.userId, "CASHIER");
    EXPECT_STREQ(after.userName, "Pat Cash");
    EXPECT_EQ(+after.shipOrders, 1);
    EXPECT_EQ(after.beingEdited, 0);
    EXPECT_EQ(check("CASHIER", "QWVN7X"), 1);
}

// A key left by a user never written does not keep a renamed user from its new ID.
TEST_F(EmpFuncTest, EditUserTakesAnIdWhoseKeyIsDead) {
    addUser("CLERK", "Pat");
    // The file is 396 bytes long here, so a key to 5 * 198 = 990 leads past its end and stands for
    // a user whose record was never written.
    ASSERT_EQ(KeyIndex::kFound, KeyIndex("ID.IDX", KeyIndex::kUniqueKeys).add("CASHIER", 5 * 198));
    run(idEntry("ID to Edit:", "CLERK") +
            Script{"expect dialog 1061", "set 101 CASHIER", "click 1"},
        [](EmpFunc& emp) { emp.editUser(); });
    EXPECT_EQ(keyOf("CASHIER"), 198);
    EXPECT_EQ(keyOf("CLERK"), -1);
    EXPECT_EQ(check("CASHIER", "QWVN7X"), 1);
}

TEST_F(EmpFuncTest, DeleteFreesTheIdAtOnce) {
    addUser("CLERK");
    run(idEntry("ID to Delete:", "CLERK") +
            Script{"expect message Confirm deletion of Employee: CLERK", "answer OK"},
        [](EmpFunc& emp) { emp.deleteUser(); });
    EXPECT_EQ(keyOf("CLERK"), -1);
    EXPECT_EQ(recordAt(198).deleted, 1);
    EXPECT_EQ(check("CLERK", "QWVN7X"), -1);
    addUser("CLERK");
    // The deleted record at 198 is not used again: the new CLERK is appended behind it at 396.
    EXPECT_EQ(keyOf("CLERK"), 396);
}

TEST_F(EmpFuncTest, DeleteCancelledKeepsTheUser) {
    addUser("CLERK");
    run(idEntry("ID to Delete:", "CLERK") +
            Script{"expect message Confirm deletion of Employee: CLERK", "answer Cancel"},
        [](EmpFunc& emp) { emp.deleteUser(); });
    EXPECT_EQ(keyOf("CLERK"), 198);
    EXPECT_EQ(recordAt(198).deleted, 0);
}

TEST_F(EmpFuncTest, ResetGivesTheInitialPasswordAgain) {
    addUser("CLERK");
    std::strcpy(currentUser->userId, "CLERK");
    run(password("Current Password:", "QWVN7X") + password("New Password:", "mine") +
            password("Confirm Password:", "mine"),
        [](EmpFunc& emp) { emp.changePassword(); });
    ASSERT_EQ(check("CLERK", "MINE"), 1);
    // The second round resets a password that is already the initial one, which must work just the
    // same.
    for (int round = 0; round < 2; ++round) {
        run(idEntry("ID to Reset:", "CLERK"), [](EmpFunc& emp) { emp.resetPassword(); });
        EXPECT_EQ(check("CLERK", "qwvn7x"), 1);
        EXPECT_EQ(check("CLERK", "MINE"), -1);
    }
}

TEST_F(EmpFuncTest, VerifyIndexAddsMissingAndDropsStaleKeys) {
    addUser("ALICE");
    addUser("BOB");
    addUser("CAROL");
    {
        // The block closes this KeyIndex before verifyIndex opens the index for itself.
        KeyIndex ids("ID.IDX", KeyIndex::kUniqueKeys);
        ASSERT_EQ(KeyIndex::kFound, ids.remove("ALICE", 198));  // a missing key
        ASSERT_EQ(KeyIndex::kFound, ids.add("ZED", 396));       // its record carries another ID
    }
    TUser carol = recordAt(594);
    carol.deleted = 1;
    writeAt(594, carol);  // deleted, its key still there
    run({}, [](EmpFunc& emp) { EXPECT_EQ(emp.verifyIndex(), 1); });
    EXPECT_TRUE(transcriptHas("open progress \"Verifying ID Index\"")) << transcript();
    EXPECT_EQ(keyOf("ALICE"), 198);
    EXPECT_EQ(keyOf("BOB"), 396);
    KeyEntry at;
    // The index is asked directly here, so that a key still present would show even if it reached
    // no live user.
    KeyIndex ids("ID.IDX", KeyIndex::kUniqueKeys);
    EXPECT_EQ(KeyIndex::kNotFound, ids.find("ZED", at));
    EXPECT_EQ(KeyIndex::kNotFound, ids.find("CAROL", at));
}

TEST_F(EmpFuncTest, PackDropsDeletedUsersAndMovesTheKeys) {
    for (const char* id : {"ALICE", "BOB", "CAROL"}) addUser(id);
    run(idEntry("ID to Delete:", "ALICE") +
            Script{"expect message Confirm deletion of Employee: ALICE", "answer OK"},
        [](EmpFunc& emp) { emp.deleteUser(); });
    // ALICE's record at 198 is dropped and the others move up: BOB from 396 to 198, CAROL from 594
    // to 396. The keys have to follow, or each would lead to a neighbour's record.
    run({}, [](EmpFunc& emp) { EXPECT_EQ(emp.pack(), 1); });
    EXPECT_EQ(fileSize(), 3u * 198);
    EXPECT_EQ(keyOf("BOB"), 198);
    EXPECT_EQ(keyOf("CAROL"), 396);
    EXPECT_STREQ(recordAt(198).userId, "BOB");
    EXPECT_EQ(check("CAROL", "QWVN7X"), 1);
}

}  // namespace

namespace {

// The words of a user record by their byte offsets: the manager word at 69, the permission
// words from 71 to 145.
std::vector<int> wordsSet(const std::string& record) {
    // Gives the offsets of the words that are not zero among the 39 from 69 to 145. They lie at
    // odd offsets, hence the copy instead of a direct read, and the record must have at least 147
    // bytes.
    std::vector<int> set;
    for (int offset = 69; offset <= 145; offset += 2) {
        int16_t word = 0;
        std::memcpy(&word, record.data() + offset, 2);
        if (word != 0) set.push_back(offset);
    }
    return set;
}

// Every box of the User Information dialog and of the permission dialogs it opens: the button
// (0 for the dialog's own manager box), the dialog, the box and the word's offset.
struct Box {
    int button;
    int templateId;
    int box;
    int offset;
};
// The boxes of one button stand next to each other and the manager box stands first; the cancel
// test depends on both when it picks a neighbour. The words at 97, 109, 111 and 135 have no box,
// but wordsSet still reports them if something is stored there.
const Box kBoxes[] = {
    {0, 1061, 103, 69},  // "&Manager"
    {104, 1097, 129, 71},  {104, 1097, 130, 73},  {104, 1097, 212, 75},  {104, 1097, 133, 77},
    {104, 1097, 128, 79},  {104, 1097, 131, 81},  {104, 1097, 213, 83},  {104, 1097, 132, 85},
    {105, 1098, 101, 87},  {105, 1098, 102, 89},  {105, 1098, 109, 91},  {106, 1099, 121, 93},
    {106, 1099, 123, 95},  {108, 1100, 120, 99},  {108, 1100, 117, 101}, {109, 1101, 173, 103},
    {109, 1101, 182, 105}, {109, 1101, 181, 107}, {112, 1103, 191, 113}, {112, 1103, 192, 115},
    {112, 1103, 193, 117}, {113, 1104, 101, 119}, {113, 1104, 102, 121}, {113, 1104, 103, 123},
    {113, 1104, 104, 125}, {113, 1104, 105, 127}, {113, 1104, 106, 129}, {113, 1104, 107, 131},
    {113, 1104, 109, 133}, {114, 1105, 194, 141}, {114, 1105, 103, 137}, {114, 1105, 101, 139},
    {114, 1105, 102, 143}, {110, 1106, 183, 145},
};

// The close line ends the permission dialog, "click 1" keeping the change and "click 2" dropping
// it. The manager box sits in the user dialog itself, so it gets no close line, which would end
// that dialog too early.
Script checkAlone(const Box& b, bool on, const char* close) {
    const std::string check = "check " + std::to_string(b.box) + (on ? " on" : " off");
    if (b.button == 0) return {check};
    return {"click " + std::to_string(b.button), "expect dialog " + std::to_string(b.templateId),
            check, close};
}

TEST_F(EmpFuncTest, EachBoxAloneStoresExactlyItsWord) {
    // Each box gets a user of its own, appended behind the last, so the offset grows by 198 per
    // round and the number in the ID, offset / 198, stays unique.
    int32_t offset = 198;
    for (const Box& b : kBoxes) {
        SCOPED_TRACE(b.box);
        SCOPED_TRACE(b.templateId);
        const std::string id = "U" + std::to_string(offset / 198);
        addUser(id, "Someone", checkAlone(b, true, "click 1"));
        const std::string record = dir.read("ID.DAT").substr(offset, 198);
        EXPECT_EQ(wordsSet(record), std::vector<int>{b.offset});
        offset += 198;
    }
}

// Cancel in a permission dialog stores none of its boxes, neither a box checked nor one cleared.
TEST_F(EmpFuncTest, CancelledPermissionDialogStoresNothing) {
    int32_t offset = 198;
    // Starts at 1 because the manager box has no dialog of its own to cancel; this also keeps the
    // index i - 1 valid.
    for (std::size_t i = 1; i < std::size(kBoxes); ++i) {
        const Box& b = kBoxes[i];
        SCOPED_TRACE(b.box);
        SCOPED_TRACE(b.templateId);
        // Granted, then cleared in the dialog again but cancelled; and a neighbour box checked
        // and cancelled.
        const Box& other =
            kBoxes[i + 1 < std::size(kBoxes) && kBoxes[i + 1].button == b.button ? i + 1 : i - 1];
        Script rights = checkAlone(b, true, "click 1") + checkAlone(b, false, "click 2");
        // Box 183 is alone in dialog 1106, so the entry before it belongs to another button and
        // the neighbour step is left out.
        if (other.button == b.button) rights = rights + checkAlone(other, true, "click 2");
        addUser("C" + std::to_string(offset / 198), "Someone", rights);
        EXPECT_EQ(wordsSet(dir.read("ID.DAT").substr(offset, 198)), std::vector<int>{b.offset});
        offset += 198;
    }
}

TEST_F(EmpFuncTest, ABlankIdIsRefusedAndTheDialogKeepsItsEntries) {
    for (const char* blank : {"set 101", "set 101 \"   \""}) {
        SCOPED_TRACE(blank);
        run(Script{"expect dialog 1061", blank, "set 102 Nobody", "click 1",
                   "expect message A User ID must be entered.", "answer OK", "expect dialog 1061",
                   "expect text 102 Nobody", "click 2"},
            [](EmpFunc& emp) { emp.newUser(); });
        // In the first round the file may not exist yet. The lookup of the empty ID below creates
        // it, so the second round finds the bare header.
        EXPECT_TRUE(!dir.exists("ID.DAT") || fileSize() == 198u);
        EXPECT_EQ(keyOf(""), -1);
    }
    addUser("CLERK", "Pat");
    run(idEntry("ID to Edit:", "CLERK") + Script{"expect dialog 1061", "set 101 \" \"", "click 1",
                                                 "expect message A User ID must be entered.",
                                                 "answer OK", "expect dialog 1061",
                                                 "set 101 CASHIER", "click 1"},
        [](EmpFunc& emp) { emp.editUser(); });
    EXPECT_EQ(keyOf("CASHIER"), 198);
    EXPECT_STREQ(recordAt(198).userId, "CASHIER");
}

// The new ID was taken by another workstation after the dialog's check: nothing changes, the
// record keeps its ID and key, the other user keeps theirs.
TEST_F(EmpFuncTest, ARenameToAnIdTakenMeanwhileChangesNothing) {
    addUser("CLERK", "Pat");
    EmpFunc here(nullptr);
    // Puts the object into the state in which an accepted edit dialog leaves it: the new ID and
    // name in memory, with the file and the index still holding the old ones.
    here.record() = recordAt(198);
    setFieldText(here.record().userId, "CASHIER");
    setFieldText(here.record().userName, "Pat Renamed");
    addUser("CASHIER", "There");
    const std::string before = dir.read("ID.DAT");
    EXPECT_EQ(here.saveEditedUser(198, "CLERK"), 0);
    EXPECT_EQ(dir.read("ID.DAT"), before);
    EXPECT_EQ(keyOf("CLERK"), 198);
    EXPECT_EQ(keyOf("CASHIER"), 396);
    // Free again: the rename goes through, the old key last.
    run(idEntry("ID to Delete:", "CASHIER") +
            Script{"expect message Confirm deletion of Employee: CASHIER", "answer OK"},
        [](EmpFunc& emp) { emp.deleteUser(); });
    // The refused save left the entries in the object, so the same call can be repeated without a
    // dialog once CASHIER is free.
    EXPECT_EQ(here.saveEditedUser(198, "CLERK"), 1);
    EXPECT_EQ(keyOf("CLERK"), -1);
    EXPECT_EQ(keyOf("CASHIER"), 198);
    EXPECT_STREQ(recordAt(198).userName, "Pat Renamed");
}

bool noRandomBytes(std::span<uint8_t>) {
    return false;
}

// The random source gives nothing while the guard lives.
struct NoRandomSource {
    NoRandomSource() { password::setRandomSource(noRandomBytes); }
    // Passing null puts the normal source back, so a test that fails early does not take the
    // random bytes away from later ones.
    ~NoRandomSource() { password::setRandomSource(nullptr); }
};

TEST_F(EmpFuncTest, NoRandomBytesSaysSoAndWritesNothing) {
    addUser("CLERK");
    const std::string before = dir.read("ID.DAT");
    // Created after CLERK, whose password needed random bytes, and held by pointer so that it can
    // be ended before the end of the test.
    auto noRandom = std::make_unique<NoRandomSource>();
    run(userDialog("CASHIER", "Someone") +
            Script{"expect message Unable to create the password.", "answer OK"},
        [](EmpFunc& emp) { emp.newUser(); });
    run(idEntry("ID to Reset:", "CLERK") +
            Script{"expect message Unable to create the password.", "answer OK"},
        [](EmpFunc& emp) { emp.resetPassword(); });
    noRandom.reset();
    EXPECT_TRUE(transcriptHas("open message \"Unable to create the password.\"")) << transcript();
    // The comparison covers the reset as well: CLERK's record must be the same byte for byte, not
    // merely keep a password that works.
    EXPECT_EQ(dir.read("ID.DAT"), before);
    EXPECT_EQ(keyOf("CASHIER"), -1);
}

}  // namespace
