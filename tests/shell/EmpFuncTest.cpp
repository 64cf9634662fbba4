#include "shell/EmpFunc.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstring>
#include <filesystem>

#include "shell/InitialPassword.h"
#include "shell/Password.h"
#include "storage/FileServices.h"
#include "storage/TextField.h"
#include "tests/shell/ScriptedEmpUi.h"
#include "tests/support/ProgramState.h"
#include "tests/support/TempDir.h"

namespace {

constexpr int32_t kSize = 198;

class EmpFuncTest : public ::testing::Test {
  protected:
    void SetUp() override {
        usePaths(dir.path(), dir.path());
        std::memset(currentUser, 0, sizeof *currentUser);
        sharedMode = true;
    }
    void TearDown() override {
        sharedMode = false;
        std::memset(currentUser, 0, sizeof *currentUser);
    }

    // Adds a user through New User with the rights given.
    void addUser(const std::string& id, const std::string& name = "Someone",
                 std::function<void(TUser&)> rights = nullptr) {
        ScriptedEmpUi ui;
        ui.users.push_back({true, id, name, std::move(rights)});
        EmpFunc(ui).newUser();
        ASSERT_TRUE(ui.shown.empty()) << ui.shown.front();
    }

    int16_t check(const std::string& id, const std::string& password) {
        ScriptedEmpUi ui;
        return EmpFunc(ui).checkPassword(id, password);
    }

    // The record at offset as the file holds it.
    TUser recordAt(int32_t offset) {
        TUser user{};
        const std::string bytes = dir.read("ID.DAT");
        if (bytes.size() >= static_cast<std::size_t>(offset + kSize))
            std::memcpy(&user, bytes.data() + offset, kSize);
        return user;
    }

    int32_t keyOf(const std::string& id) {
        ScriptedEmpUi ui;
        return EmpFunc(ui).findKey(id);
    }

    std::size_t fileSize() { return std::filesystem::file_size(dir.file("ID.DAT")); }

    TempDir dir;
    ScriptedFileUi files;
    ScopedRecordFileUi installFiles{files};
};

TEST_F(EmpFuncTest, NewFileHoldsOnlyItsHeader) {
    ScriptedEmpUi ui;
    EmpFunc emp(ui);
    const int handle = emp.openFile(FileServices::kRead);
    ASSERT_GT(handle, 0);
    emp.closeFile();
    const std::string bytes = dir.read("ID.DAT");
    ASSERT_EQ(bytes.size(), 198u);
    float version;
    std::memcpy(&version, bytes.data(), 4);
    EXPECT_EQ(version, 4.0f);
    EXPECT_EQ(bytes.find_first_not_of('\0', 4), std::string::npos);
    EXPECT_EQ(emp.findKey("ANYONE"), -1);
    EXPECT_TRUE(dir.exists("ID.IDX"));
}

TEST_F(EmpFuncTest, NewUserLogsInWithTheInitialPasswordInAnyCase) {
    addUser("  CLERK ", "Pat Clerk");
    EXPECT_EQ(keyOf("CLERK"), 198);
    const TUser stored = recordAt(198);
    EXPECT_STREQ(stored.userId, "CLERK");
    EXPECT_STREQ(stored.userName, "Pat Clerk");
    EXPECT_EQ(stored.passwordForm, 1);
    EXPECT_EQ(+stored.manager, 0);
    for (const char* typed : {"QWVN7X", "qwvn7x", "QwVn7X"}) EXPECT_EQ(check("CLERK", typed), 1);
    EXPECT_EQ(check("CLERK", "QWVN7"), -1);
    EXPECT_EQ(check("CLERK ", "QWVN7X"), -1);  // the login takes the ID as entered
}

TEST_F(EmpFuncTest, InitialPasswordFollowsTheSetting) {
    dir.write(kSettingsFile, "initialPassword=Harbour\n");
    addUser("CLERK");
    EXPECT_EQ(check("CLERK", "HARBOUR"), 1);
    EXPECT_EQ(check("CLERK", "QWVN7X"), -1);
}

TEST_F(EmpFuncTest, LongIdIsCutToFifteen) {
    addUser("ABCDEFGHIJKLMNOPQ");
    EXPECT_STREQ(recordAt(198).userId, "ABCDEFGHIJKLMNO");
    EXPECT_EQ(keyOf("ABCDEFGHIJKLMNO"), 198);
}

TEST_F(EmpFuncTest, ExistingIdShowsTheDialogAgainWithWhatWasEntered) {
    addUser("CLERK");
    ScriptedEmpUi ui;
    ui.users.push_back({true, "CLERK", "Second", [](TUser& u) { u.createInvoices = 1; }});
    ui.users.push_back({false, "", "", [](TUser& u) { EXPECT_EQ(+u.createInvoices, 1); }});
    EmpFunc(ui).newUser();
    EXPECT_EQ(ui.shown, std::vector<std::string>{"The User ID entered already exists."});
    EXPECT_EQ(fileSize(), 2u * 198);
}

TEST_F(EmpFuncTest, CancelledNewUserWritesNothing) {
    ScriptedEmpUi ui;
    ui.users.push_back({false, "", "", [](TUser& u) { u.manager = 1; }});
    EmpFunc(ui).newUser();
    EXPECT_TRUE(!dir.exists("ID.DAT") || fileSize() == 198u);
}

TEST_F(EmpFuncTest, SimultaneousAddOfOneIdLeavesNoOrphan) {
    // The other workstation adds CLERK while this one's dialog is open: both passed the
    // existence test; only one record and its key may come of it.
    ScriptedEmpUi ui;
    ui.users.push_back({true, "CLERK", "Here", nullptr});
    EmpFunc here(ui);
    here.clearRecord();
    ASSERT_EQ(here.editUserDialog(), 1);
    addUser("CLERK", "There");
    EXPECT_EQ(here.appendUser(), 0);
    EXPECT_EQ(fileSize(), 2u * 198);
    EXPECT_EQ(keyOf("CLERK"), 198);
    EXPECT_STREQ(recordAt(198).userName, "There");
}

TEST_F(EmpFuncTest, FailedRecordWriteLeavesNoKey) {
    // Enough users that ID.DAT outgrows ID.IDX: a size limit at ID.DAT's length then stops the
    // append of the record while the index still takes its writes.
    for (const char* id : {"U1", "U2", "U3", "U4", "U5", "U6", "U7", "U8"}) addUser(id);
    ASSERT_GT(fileSize(), std::filesystem::file_size(dir.file("ID.IDX")));
    ScriptedEmpUi ui;
    ui.users.push_back({true, "SECOND", "", nullptr});
    EmpFunc emp(ui);
    emp.clearRecord();
    ASSERT_EQ(emp.editUserDialog(), 1);
    struct sigaction ignore {
    }, saved{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &saved);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit limit = old;
    limit.rlim_cur = fileSize();
    setrlimit(RLIMIT_FSIZE, &limit);
    const int16_t result = emp.appendUser();
    setrlimit(RLIMIT_FSIZE, &old);
    sigaction(SIGXFSZ, &saved, nullptr);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(keyOf("SECOND"), -1);
    EXPECT_EQ(fileSize(), 9u * 198);
}

TEST_F(EmpFuncTest, DeletedOrMismatchedRecordNeverLogsIn) {
    addUser("CLERK");
    addUser("OTHER");
    // A key left behind by a delete whose key removal failed.
    TUser deleted = recordAt(198);
    deleted.deleted = 1;
    {
        std::string bytes = dir.read("ID.DAT");
        std::memcpy(bytes.data() + 198, &deleted, kSize);
        dir.write("ID.DAT", bytes);
    }
    EXPECT_EQ(keyOf("CLERK"), 198);
    EXPECT_EQ(check("CLERK", "QWVN7X"), -1);
    // A key pointing at another user's record.
    ScriptedEmpUi ui;
    EmpFunc emp(ui);
    ASSERT_EQ(emp.addKey("GHOST", 396), 1);
    emp.closeIndex();
    EXPECT_EQ(check("GHOST", "QWVN7X"), -1);
    EXPECT_EQ(check("OTHER", "QWVN7X"), 1);
}

TEST_F(EmpFuncTest, LegacyPasswordIsUpgradedAtLogin) {
    struct Case {
        uint32_t value;
        const char* typed;
    };
    const Case cases[] = {{0, "0"}, {12u * 36 * 36 + 11 * 36 + 10, "abc"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        addUser("OLD");
        const int32_t offset = keyOf("OLD");
        TUser legacy = recordAt(offset);
        std::memset(&legacy.passwordForm, 0, 50);  // as files written before the salted form
        legacy.password = c.value;
        std::string bytes = dir.read("ID.DAT");
        std::memcpy(bytes.data() + offset, &legacy, kSize);
        dir.write("ID.DAT", bytes);

        ScriptedEmpUi ui;
        ui.logins.push_back({true, "OLD", "wrong"});
        ui.logins.push_back({true, "OLD", c.typed});
        ASSERT_EQ(EmpFunc(ui).login(), 1);
        EXPECT_EQ(ui.shown, std::vector<std::string>{
                                "The ID or password entered are invalid, please try again."});
        EXPECT_EQ(ui.loginPresets, (std::vector<std::string>{"", "OLD"}));
        const TUser upgraded = recordAt(offset);
        EXPECT_EQ(upgraded.passwordForm, 1);
        EXPECT_EQ(+upgraded.password, 0u);
        EXPECT_EQ(currentUser->passwordForm, 1);
        EXPECT_STREQ(currentUser->userId, "OLD");
        EXPECT_EQ(check("OLD", c.typed), 1);

        ScriptedEmpUi remove;
        remove.ids.push_back({true, "OLD"});
        remove.deletions.push_back(true);
        EmpFunc(remove).deleteUser();
    }
}

TEST_F(EmpFuncTest, CancelledLoginLeavesNobodyLoggedIn) {
    addUser("CLERK");
    ScriptedEmpUi ui;
    EXPECT_EQ(EmpFunc(ui).login(), -1);
    EXPECT_EQ(currentUser->userId[0], 0);
}

class ChangePasswordTest : public EmpFuncTest {
  protected:
    void SetUp() override {
        EmpFuncTest::SetUp();
        addUser("CLERK");
        std::strcpy(currentUser->userId, "CLERK");
    }
    std::vector<std::string> change(std::deque<ScriptedEmpUi::Reply> replies) {
        ScriptedEmpUi ui;
        ui.passwords = std::move(replies);
        EmpFunc(ui).changePassword();
        return ui.shown;
    }
};

TEST_F(ChangePasswordTest, CancelAtAnyQuestionKeepsThePassword) {
    const std::deque<ScriptedEmpUi::Reply> scripts[] = {
        {},
        {{true, "qwvn7x"}},
        {{true, "qwvn7x"}, {true, "NEWONE"}},
    };
    for (const auto& script : scripts) {
        SCOPED_TRACE(script.size());
        EXPECT_TRUE(change(script).empty());
        EXPECT_EQ(check("CLERK", "QWVN7X"), 1);
        EXPECT_EQ(recordAt(198).beingEdited, 0);
    }
}

TEST_F(ChangePasswordTest, ChangedPasswordReplacesTheOldOne) {
    const auto shown = change({{true, "wrong"},
                               {true, "qwvn7x"},
                               {true, "abc1"},
                               {true, "a1b2c"},
                               {true, "A1B2C"},
                               {true, "QWVN7X"},
                               {true, "a1b2c"},
                               {true, "a1b2c"}});
    const std::vector<std::string> expected = {
        "The password entered is incorrect, cannot continue.",
        "Last character in the password must be an alpha character.",
        "The password entered is incorrect, cannot continue.",
    };
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(check("CLERK", "A1B2C"), 1);
    EXPECT_EQ(check("CLERK", "QWVN7X"), -1);
    EXPECT_EQ(recordAt(198).beingEdited, 0);
}

TEST_F(ChangePasswordTest, EmptyPasswordIsAllowed) {
    EXPECT_TRUE(change({{true, "QWVN7X"}, {true, ""}, {true, ""}}).empty());
    EXPECT_EQ(check("CLERK", ""), 1);
}

TEST_F(ChangePasswordTest, RecordBeingEditedAsksFirst) {
    std::string bytes = dir.read("ID.DAT");
    bytes[198 + 64] = 1;
    dir.write("ID.DAT", bytes);
    files.continueEditing = false;
    ScriptedEmpUi ui;
    ui.passwords.push_back({true, "QWVN7X"});
    EmpFunc(ui).changePassword();
    EXPECT_EQ(files.editQuestions, 1);
    EXPECT_TRUE(ui.passwordKinds.empty());
    EXPECT_EQ(recordAt(198).beingEdited, 1);
}

TEST_F(ChangePasswordTest, NobodyLoggedInDoesNothing) {
    std::memset(currentUser, 0, sizeof *currentUser);
    ScriptedEmpUi ui;
    EmpFunc(ui).changePassword();
    EXPECT_TRUE(ui.passwordKinds.empty());
}

TEST_F(EmpFuncTest, PickListByPrefix) {
    for (const char* id : {"BETTY", "ALICE", "ANNE", "CARL"}) addUser(id, std::string(id) + " X");
    struct Case {
        std::string typed;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"?",
         {"ALICE            ALICE X", "ANNE             ANNE X", "BETTY            BETTY X",
          "CARL             CARL X"}},
        {"A?", {"ALICE            ALICE X", "ANNE             ANNE X"}},
        {"BA?", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ScriptedEmpUi ui;
        ui.choices.push_back({true, c.lines.empty() ? "" : c.lines.back()});
        std::string text = c.typed;
        const int16_t result = EmpFunc(ui).pickUser(text);
        ASSERT_EQ(ui.lists.size(), 1u);
        EXPECT_EQ(ui.lists[0], c.lines);
        EXPECT_EQ(result, 1);
        if (!c.lines.empty()) {
            EXPECT_EQ(text, c.lines.back().substr(0, c.lines.back().find(' ')));
        }
    }
    ScriptedEmpUi none;
    std::string beyond = "Z?";
    EXPECT_EQ(EmpFunc(none).pickUser(beyond), 0);
    EXPECT_EQ(none.shown,
              std::vector<std::string>{"There are no matches for the criteria entered."});
}

TEST_F(EmpFuncTest, SelectAsksAgainUntilTheIdExists) {
    addUser("CLERK");
    ScriptedEmpUi ui;
    ui.ids.push_back({true, "NOBODY"});
    ui.ids.push_back({true, " CLERK "});
    std::string text;
    EXPECT_EQ(EmpFunc(ui).selectUser(0, text), 198);
    EXPECT_EQ(text, "CLERK");
    EXPECT_EQ(ui.shown, std::vector<std::string>{"The item entered does not exist."});
}

TEST_F(EmpFuncTest, EditUserCancelRestoresTheRecordAndClearsTheMark) {
    addUser("CLERK", "Pat");
    ScriptedEmpUi ui;
    ui.ids.push_back({true, "CLERK"});
    ui.users.push_back({false, "", "", [](TUser& u) { u.manager = 1; }});
    EmpFunc(ui).editUser();
    const TUser after = recordAt(198);
    EXPECT_EQ(+after.manager, 0);
    EXPECT_EQ(after.beingEdited, 0);
    EXPECT_EQ(ui.idKinds, std::vector<int>{0});
}

TEST_F(EmpFuncTest, EditUserMovesTheKeyOfAChangedId) {
    addUser("CLERK", "Pat");
    addUser("TAKEN");
    ScriptedEmpUi ui;
    ui.ids.push_back({true, "CLERK"});
    ui.users.push_back({true, "TAKEN", "Pat", nullptr});
    ui.users.push_back({true, "CASHIER", "Pat Cash", [](TUser& u) { u.shipOrders = 1; }});
    EmpFunc(ui).editUser();
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_EQ(keyOf("CLERK"), -1);
    EXPECT_EQ(keyOf("CASHIER"), 198);
    EXPECT_EQ(keyOf("TAKEN"), 396);
    const TUser after = recordAt(198);
    EXPECT_STREQ(after.userId, "CASHIER");
    EXPECT_EQ(+after.shipOrders, 1);
    EXPECT_EQ(after.beingEdited, 0);
    EXPECT_EQ(check("CASHIER", "QWVN7X"), 1);
}

TEST_F(EmpFuncTest, DeleteFreesTheIdAtOnce) {
    addUser("CLERK");
    ScriptedEmpUi ui;
    ui.ids.push_back({true, "CLERK"});
    ui.deletions.push_back(true);
    EmpFunc(ui).deleteUser();
    EXPECT_EQ(ui.shown, std::vector<std::string>{"Confirm deletion of Employee: CLERK"});
    EXPECT_EQ(keyOf("CLERK"), -1);
    EXPECT_EQ(recordAt(198).deleted, 1);
    EXPECT_EQ(check("CLERK", "QWVN7X"), -1);
    addUser("CLERK");
    EXPECT_EQ(keyOf("CLERK"), 396);
}

TEST_F(EmpFuncTest, ResetGivesTheInitialPasswordAgain) {
    addUser("CLERK");
    std::strcpy(currentUser->userId, "CLERK");
    {
        ScriptedEmpUi ui;
        ui.passwords = {{true, "QWVN7X"}, {true, "mine"}, {true, "mine"}};
        EmpFunc(ui).changePassword();
    }
    ASSERT_EQ(check("CLERK", "MINE"), 1);
    for (int round = 0; round < 2; ++round) {
        ScriptedEmpUi ui;
        ui.ids.push_back({true, "CLERK"});
        EmpFunc(ui).resetPassword();
        EXPECT_EQ(ui.idKinds, std::vector<int>{3});
        EXPECT_EQ(check("CLERK", "qwvn7x"), 1);
        EXPECT_EQ(check("CLERK", "MINE"), -1);
    }
}

TEST_F(EmpFuncTest, VerifyIndexAddsMissingAndDropsStaleKeys) {
    addUser("ALICE");
    addUser("BOB");
    addUser("CAROL");
    ScriptedEmpUi ui;
    {
        EmpFunc emp(ui);
        emp.deleteKey("ALICE", 198);  // a missing key
        emp.addKey("ZED", 396);       // a key whose record carries another ID
        emp.closeIndex();
    }
    TUser carol = recordAt(594);
    carol.deleted = 1;
    std::string bytes = dir.read("ID.DAT");
    std::memcpy(bytes.data() + 594, &carol, kSize);
    dir.write("ID.DAT", bytes);
    {
        EmpFunc emp(ui);
        emp.deleteKey("CAROL", 594);
        emp.closeIndex();
    }
    EXPECT_EQ(EmpFunc(ui).verifyIndex(), 1);
    EXPECT_EQ(keyOf("ALICE"), 198);
    EXPECT_EQ(keyOf("BOB"), 396);
    EXPECT_EQ(keyOf("ZED"), -1);
    EXPECT_EQ(keyOf("CAROL"), -1);
}

}  // namespace

namespace {

TEST_F(EmpFuncTest, PackDropsDeletedUsersAndMovesTheKeys) {
    for (const char* id : {"ALICE", "BOB", "CAROL"}) addUser(id);
    ScriptedEmpUi ui;
    ui.ids.push_back({true, "ALICE"});
    ui.deletions.push_back(true);
    EmpFunc(ui).deleteUser();
    EXPECT_EQ(EmpFunc(ui).pack(), 1);
    EXPECT_EQ(fileSize(), 3u * 198);
    EXPECT_EQ(keyOf("BOB"), 198);
    EXPECT_EQ(keyOf("CAROL"), 396);
    EXPECT_STREQ(recordAt(198).userId, "BOB");
    EXPECT_EQ(check("CAROL", "QWVN7X"), 1);
}

}  // namespace
