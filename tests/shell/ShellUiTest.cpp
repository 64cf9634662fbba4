/*
 * Plays scripts against the configuration dialogs, the main window and its menu, and checks the
 * outcome in the global records, in the bytes written to the data directory and in the transcript.
 * The script is handed to start before the code under test runs, and finish then tells whether it
 * was played as expected. The menu tests set rights in the current user's record, have the menu
 * grayed from them and compare which commands are left enabled.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>

#include "platform/ResourceUses.h"
#include "shell/KvInfoFunc.h"
#include "shell/MainWindow.h"
#include "shell/MenuTable.h"
#include "shell/ShellResources.h"
#include "storage/TConfig.h"
#include "storage/TDataPaths.h"
#include "tests/support/ScriptedProgram.h"

namespace {

class ShellUiTest : public ScriptedProgramTest {};

TEST_F(ShellUiTest, EveryResourceTheShellUsesExists) {
    start({});
    EXPECT_EQ(findMissingResources(app().resources(), kShellResourceUses),
              std::vector<std::string>{});
    EXPECT_EQ(findRepeatedControlIds(app().resources()), std::vector<std::string>{});
}

TEST_F(ShellUiTest, CompanyTextsAreTrimmedAndKeepTheirTerminators) {
    // Each box tests one rule: outer spaces go, 26 letters are cut to 20, and 15 digits are cut to
    // 10.
    start({"expect dialog 1002", "set 104   Portsmouth  ", "set 105 ABCDEFGHIJKLMNOPQRSTUVWXYZ",
           "set 106 123456789012345", "click 1"});
    KvInfoFunc(nullptr).companyInformation();
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    EXPECT_STREQ(configRecord->companyCity, "Portsmouth");
    EXPECT_STREQ(configRecord->companyState, "ABCDEFGHIJKLMNOPQRST");
    EXPECT_STREQ(configRecord->companyZip, "1234567890");
    const std::string bytes = dir.read("KVINFO.DAT");
    ASSERT_EQ(bytes.size(), 916u);
    // The state field takes bytes 136 to 156 and the zip 157 to 167, so each holds its longest
    // text plus the zero byte; without the cut, a longer text would run into the next field.
    EXPECT_EQ(bytes.substr(136, 21), std::string("ABCDEFGHIJKLMNOPQRST") + '\0');
    EXPECT_EQ(bytes.substr(157, 11), std::string("1234567890") + '\0');
}

TEST_F(ShellUiTest, CancelChangesNothing) {
    // Text is typed before Cancel, so both the record and the file must show that it was dropped.
    start({"expect dialog 1004", "set 102 Returns within 30 days", "click 2"});
    KvInfoFunc(nullptr).disclaimerLines();
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    EXPECT_EQ(configRecord->disclaimer1[0], 0);
    EXPECT_FALSE(dir.exists("KVINFO.DAT"));
}

TEST_F(ShellUiTest, LabourFlagsFollowTheirBoxes) {
    // Starts with the bit of value 1 set. Box 102 off clears it and box 103 on sets the bit of
    // value 2, so 1 becomes 2.
    configRecord->soLaborFlags = 1;
    start({"expect dialog 1093", "check 102 off", "check 103 on", "click 1"});
    KvInfoFunc(nullptr).serviceOrderDefaults();
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    EXPECT_EQ(+configRecord->soLaborFlags, 2);
    EXPECT_EQ(dir.read("KVINFO.DAT")[682], 2);
}

TEST_F(ShellUiTest, SecuritySwitchIsWritten) {
    start({"expect dialog 1096", "radio 102", "click 1"});
    KvInfoFunc(nullptr).security();
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    EXPECT_EQ(configRecord->securityEnabled, 1);
    // Reads the byte at the field's place in the file, so a shift in the record layout fails here
    // too.
    EXPECT_EQ(dir.read("KVINFO.DAT")[865], 1);
}

TEST_F(ShellUiTest, FailedConfigurationWriteIsReported) {
    std::strcpy(pathRecord->dataDirectory, "/nonexistent/kv/data");
    start({"expect dialog 1096", "radio 102", "click 1",
           "expect message Unable to write the configuration file.", "answer OK"});
    KvInfoFunc(nullptr).security();
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
}

TEST_F(ShellUiTest, DataLocationRefusesBadPathsAndCreatesANewOne) {
    const std::string fresh = dir.path() + "/shop";
    // The first three entries fail and bring dialog 1057 back: the root, a name with a space, and
    // a/b, whose parent a is missing, so that creation fails even after Yes. The fourth adds one
    // new level to an existing directory and is created.
    start({"expect dialog 1057",
           "expect text 101 " + dir.path(),
           "set 101 /",
           "click 1",
           "expect message The path entered is invalid.",
           "answer OK",
           "expect dialog 1057",
           "set 101 " + dir.path() + "/my shop",
           "click 1",
           "expect message The path entered is invalid.",
           "answer OK",
           "expect dialog 1057",
           "set 101 " + dir.path() + "/a/b",
           "click 1",
           "expect message The path entered does not exist.  Do you wish to create it?",
           "answer Yes",
           "expect message Unable to create directory",
           "answer OK",
           "expect dialog 1057",
           "set 101 " + fresh,
           "click 1",
           "expect message Do you wish to create it?",
           "answer Yes"});
    KvInfoFunc(nullptr).dataLocation();
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    EXPECT_TRUE(std::filesystem::is_directory(fresh));
    EXPECT_EQ(std::string(pathRecord->dataDirectory), fresh);
    // The file holds the bare path, with no newline or zero byte after it.
    EXPECT_EQ(dir.read("DATA.DAT"), fresh);
}

TEST_F(ShellUiTest, DataLocationCancelKeepsTheOldPlace) {
    start({"expect dialog 1057", "set 101 /srv/elsewhere", "click 2"});
    KvInfoFunc(nullptr).dataLocation();
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    EXPECT_EQ(std::string(pathRecord->dataDirectory), dir.path());
    EXPECT_FALSE(dir.exists("DATA.DAT"));
}

TEST_F(ShellUiTest, StatusLineShowsTheHintOfTheHighlightedItem) {
    start({});
    mainWindow window("Korvane 4.00");
    ASSERT_EQ(statusLine, &window.status());
    EXPECT_EQ(statusLine->height(), 16 + 7);
    window.menuSelected(129, false);
    EXPECT_EQ(statusLine->item().text(), "Creat a new customer invoice");
    // Id 0 stands for no item: the hint is overwritten with 52 spaces rather than replaced by an
    // empty text.
    window.menuSelected(0, false);
    EXPECT_EQ(statusLine->item().text(), std::string(52, ' '));
    window.menuSelected(173, false);
    EXPECT_EQ(statusLine->item().text(), "Create statements for customers with non-zero balances");
    window.menuSelected(0, true);
    EXPECT_EQ(statusLine->item().text(), std::string(52, ' '));
}

TEST_F(ShellUiTest, DispatchRunsOnlyTheCommandsItKnows) {
    start({"expect message This selection is not yet functional.", "answer OK"});
    mainWindow window("Korvane 4.00");
    // 188 counts as run although it only shows the message.
    EXPECT_TRUE(window.command(188));
    EXPECT_FALSE(window.command(224));   // a hint without a command
    EXPECT_FALSE(window.command(9999));  // unknown
    // A row whose component is not built yet.
    for (const CommandRow& row : menuCommands()) {
        // Takes the first row without a handler; when every row has one, nothing is checked here.
        if (row.run != nullptr) continue;
        EXPECT_FALSE(window.command(row.id)) << row.id;
        break;
    }
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
}

TEST_F(ShellUiTest, MenuGraysByTheRightsOfTheLoggedInUser) {
    start({});
    mainWindow window("Korvane 4.00");
    // One right is set. It enables 130 but not 133 or 183, which hang on other words, while 230,
    // 112 and 234 are open to every user.
    currentUser->processReturns = 1;
    enableMenuByRights(window);
    EXPECT_TRUE(window.menu().isEnabled(130));
    EXPECT_FALSE(window.menu().isEnabled(133));
    EXPECT_FALSE(window.menu().isEnabled(183));
    EXPECT_TRUE(window.menu().isEnabled(230));
    EXPECT_TRUE(window.menu().isEnabled(112));
    EXPECT_TRUE(window.menu().isEnabled(234));
    currentUser->manager = 1;
    enableMenuByRights(window);
    for (const CommandRow& c : menuCommands()) {
        // Some rows stand in no menu, and those have no state to ask for.
        if (window.menu().has(c.id)) {
            EXPECT_TRUE(window.menu().isEnabled(c.id)) << c.id;
        }
    }
}

TEST_F(ShellUiTest, WithoutSecurityOnlyLogoffAndChangePasswordAreGray) {
    start({});
    mainWindow window("Korvane 4.00");
    disableSecurityItems(window);
    for (const CommandRow& c : menuCommands()) {
        if (!window.menu().has(c.id)) continue;
        SCOPED_TRACE(c.id);
        // The comparison works both ways: 234 and 187 must be gray and the rest enabled.
        EXPECT_EQ(window.menu().isEnabled(c.id), c.id != 234 && c.id != 187);
    }
}

}  // namespace

namespace {

TEST_F(ShellUiTest, CancelledLoginAfterLogoffEndsTheProgramWithEverythingGray) {
    configRecord->securityEnabled = 1;
    start({"expect dialog 1095", "expect text 101", "click 2"});
    mainWindow window("Korvane 4.00");
    // A manager is set up first, so that the items are enabled and their graying after the logoff
    // is a real change.
    currentUser->manager = 1;
    std::strcpy(currentUser->userId, "BOSS");
    enableMenuByRights(window);
    // The logoff clears the user and asks for a login, and Cancel there makes the application
    // quit; the command still counts as run.
    ASSERT_TRUE(window.command(234));
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    EXPECT_TRUE(app().quitting());
    EXPECT_EQ(currentUser->userId[0], 0);
    for (int id : {129, 133, 183, 187, 103, 126}) EXPECT_FALSE(window.menu().isEnabled(id)) << id;
    EXPECT_TRUE(window.menu().isEnabled(234));
    EXPECT_TRUE(window.menu().isEnabled(50));
}

TEST_F(ShellUiTest, LogoffWithoutSecurityDoesNothing) {
    start({});
    mainWindow window("Korvane 4.00");
    // With no login to follow, the user must stay in place; clearing it would leave the running
    // program without one.
    std::strcpy(currentUser->userId, "BOSS");
    ASSERT_TRUE(window.command(234));
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    EXPECT_FALSE(app().quitting());
    EXPECT_STREQ(currentUser->userId, "BOSS");
}

}  // namespace

namespace {

InputEvent menuEvent(const Window& window, InputEvent::Type type, int command) {
    InputEvent e;
    e.type = type;
    e.window = window.handle();
    e.command = command;
    return e;
}

TEST_F(ShellUiTest, ACommandChosenInAnOpenMenuRunsOnceTheMenuCloses) {
    using T = InputEvent::Type;
    struct Case {
        const char* name;
        std::vector<T> order;
    };
    // The menu closing is a MenuSelect with id 0. It can arrive on either side of the command, and
    // dialog 1061 must open in both orders.
    const Case cases[] = {
        {"closed after the choice", {T::MenuSelect, T::MenuCommand, T::MenuSelect}},
        {"closed before the choice", {T::MenuSelect, T::MenuSelect, T::MenuCommand}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start({"expect dialog 1061", "click 2"});
        mainWindow window("Korvane 4.00");
        window.show();
        bool highlighted = false;
        for (T type : c.order) {
            // The first MenuSelect highlights 183, and a later one is the closing and sends 0, so
            // the second case dispatches 183, 0, 183.
            const bool closing = type == T::MenuSelect && highlighted;
            highlighted = highlighted || type == T::MenuSelect;
            app().dispatch(menuEvent(window, type, closing ? 0 : 183));
        }
        EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
        EXPECT_TRUE(transcriptHas("close dialog 1061")) << transcript();
    }
}

TEST_F(ShellUiTest, AGrayItemIsNeverRunEvenWhenHighlighted) {
    start({});
    mainWindow window("Korvane 4.00");
    window.show();
    disableSecurityItems(window);
    app().dispatch(menuEvent(window, InputEvent::Type::MenuSelect, 187));
    app().dispatch(menuEvent(window, InputEvent::Type::MenuCommand, 187));
    app().dispatch(menuEvent(window, InputEvent::Type::MenuSelect, 0));
    // The script is empty, yet the result is BadScript: choosing a gray item is itself held
    // against the script.
    EXPECT_EQ(finish(), ScriptDisplay::BadScript);
    EXPECT_FALSE(transcriptHas("open dialog 1060")) << transcript();
}

}  // namespace

namespace {

// Each permission word by its byte offset in the user record, with the menu commands that it
// alone enables.
struct WordGrant {
    int offset;
    std::set<int> commands;
};
// The words are two bytes each and run without a gap from 71 to 145. Rows with an empty set are
// kept, since such a word must enable nothing beyond the uncontrolled commands.
const WordGrant kGrants[] = {
    {71, {129}},
    {73, {130}},
    {75, {212}},
    {77, {133}},
    {79, {128}},
    {81, {131}},
    {83, {213}},
    {85, {132}},
    {87, {101}},
    {89, {97, 111, 102, 134, 107, 106, 110}},
    {91, {109}},
    {93, {122, 121, 144, 214}},
    {95, {124, 123}},
    {97, {}},
    {99, {120}},
    {101, {117, 118}},
    {103, {173}},
    {105, {182, 196}},
    {107, {181}},
    {109, {}},  // 188 and 189 stand in no menu
    {111, {}},  // 190 likewise
    {113, {191}},
    {115, {192}},
    {117, {193}},
    {119, {172, 218}},
    {121, {166, 167, 168, 169, 170, 171}},
    {123, {126, 138, 139, 140, 141, 142}},
    {125, {154, 174, 175, 176}},
    {127, {136, 177, 178, 179}},
    {129, {163, 164}},
    {131, {137, 145, 146, 147, 148, 149, 206, 227}},
    {133, {197, 198, 199, 207, 208, 209, 210, 211}},
    {135, {}},
    {137, {103, 104, 105, 203, 217}},
    {139, {225, 220, 221, 222, 223}},
    {141, {194}},
    {143, {150, 151, 152, 153, 219}},
    {145, {183, 186, 184, 187, 185}},
};
// Enabled for every user: no permission word controls them.
const std::set<int> kUncontrolled = {50,  99,  112, 113, 114, 115, 116, 127, 155,
                                     156, 157, 158, 159, 160, 161, 162, 205, 233,
                                     180, 226, 229, 230, 231, 232, 234, 236, 237};

// Walks the menu tree depth first. An item with id 0 is left out of both sets, but its children
// are still visited, so commands at any depth are found.
void collectEnabled(const std::vector<MenuItemState>& items, std::set<int>& enabled,
                    std::set<int>& all) {
    for (const MenuItemState& item : items) {
        if (item.id != 0) {
            all.insert(item.id);
            if (item.enabled) enabled.insert(item.id);
        }
        collectEnabled(item.items, enabled, all);
    }
}

TEST_F(ShellUiTest, EachWordAloneEnablesExactlyItsCommands) {
    start({});
    mainWindow window("Korvane 4.00");
    for (const WordGrant& g : kGrants) {
        SCOPED_TRACE(g.offset);
        // Wiped for each word, or the rights from earlier rounds would add up.
        std::memset(currentUser, 0, sizeof *currentUser);
        const int16_t one = 1;
        // Copied as bytes because the offsets are odd, where writing through an int16_t pointer
        // would be misaligned.
        std::memcpy(reinterpret_cast<char*>(currentUser) + g.offset, &one, 2);
        enableMenuByRights(window);
        std::set<int> enabled, all;
        collectEnabled(window.menu().items(), enabled, all);
        // For offset 73 this becomes kUncontrolled plus 130. Comparing whole sets catches a
        // command too many as well as one too few.
        std::set<int> expected = kUncontrolled;
        expected.insert(g.commands.begin(), g.commands.end());
        EXPECT_EQ(enabled, expected);
        // Tells a command that is gray from one that is not in the menu at all.
        for (int id : expected) EXPECT_EQ(all.count(id), 1u) << id << " is in the menu";
    }
    // A manager has every command, whatever the words hold.
    std::memset(currentUser, 0, sizeof *currentUser);
    currentUser->manager = 1;
    enableMenuByRights(window);
    std::set<int> enabled, all;
    collectEnabled(window.menu().items(), enabled, all);
    EXPECT_EQ(enabled, all);
}

}  // namespace
