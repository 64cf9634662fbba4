// Data Location on real directories: the settings, the locking and the rights of the new data
// directory take over, through the main window's command as a clerk would run it.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "shell/ConfigFiles.h"
#include "shell/EmpFunc.h"
#include "shell/MainWindow.h"
#include "shell/ShellResources.h"
#include "storage/FileServices.h"
#include "storage/TConfig.h"
#include "storage/TDataPaths.h"
#include "storage/TextField.h"
#include "tests/support/ScriptedProgram.h"

namespace {

using Script = std::vector<std::string>;

class DataLocationTest : public ScriptedProgramTest {
  protected:
    DataLocationTest() {
        std::filesystem::create_directory(shopA);
        std::filesystem::create_directory(shopB);
    }

    // KVINFO.DAT of a data directory, as its own workstations saved it.
    void configure(const std::string& data, const std::string& company, bool security) {
        usePaths(dir.path(), data);
        configfiles::setDefaults();
        setFieldText(configRecord->companyName, company);
        configRecord->securityEnabled = security ? 1 : 0;
        ASSERT_TRUE(configfiles::writeConfig());
    }
    void addUser(const std::string& data, const char* id, bool manager) {
        usePaths(dir.path(), data);
        EmpFunc emp(nullptr);
        setFieldText(emp.record().userId, id);
        emp.record().manager = manager ? 1 : 0;
        ASSERT_TRUE(emp.encodePassword("QWVN7X"));
        ASSERT_EQ(emp.appendUser(), 1);
    }
    // Starts in data directory data as start-up leaves it, the window made.
    void startIn(const std::string& data) {
        usePaths(dir.path(), data);
        sharedMode = false;
        configfiles::readConfig();
    }
    void runCommand(mainWindow& window, int id, Script script) {
        start(std::move(script));
        window.command(id);
        EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    }
    static Script moveTo(const std::string& data) {
        return {"expect dialog 1057", "set 101 " + data, "click 1"};
    }
    static Script login(const char* id) {
        return {"expect dialog 1095", std::string("set 101 ") + id, "set 103 QWVN7X", "click 1"};
    }

    const std::string shopA = dir.path() + "/A";
    const std::string shopB = dir.path() + "/B";
};

Script operator+(Script a, const Script& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The new directory names another company with security on: its login runs, and a
// customization saved there keeps its company and its security.
TEST_F(DataLocationTest, TheNewDirectorysSettingsTakeOver) {
    configure(shopA, "OLD COMPANY", false);
    configure(shopB, "NEW COMPANY", true);
    addUser(shopB, "BOSS", true);
    const std::string oldSettings = dir.read("A/KVINFO.DAT");
    startIn(shopA);
    start({});
    mainWindow window("Korvane 4.00");
    disableSecurityItems(window);

    runCommand(window, CM_OPTIONS_DATA_LOCATION, moveTo(shopB) + login("BOSS"));
    EXPECT_EQ(std::string(pathRecord->dataDirectory), shopB);
    EXPECT_EQ(dir.read("DATA.DAT"), shopB);
    EXPECT_TRUE(sharedMode);  // probed again there
    EXPECT_STREQ(configRecord->companyName, "NEW COMPANY");
    EXPECT_STREQ(currentUser->userId, "BOSS");
    EXPECT_TRUE(window.menu().isEnabled(CM_USER_LOGOFF));

    runCommand(window, CM_OPTIONS_CUSTOMIZATION_DISCLAIMER_LINES,
               {"expect dialog 1004", "set 102 Thank you", "click 1"});
    const std::string saved = dir.read("B/KVINFO.DAT");
    ASSERT_EQ(saved.size(), 916u);
    EXPECT_EQ(saved.substr(4, 12), std::string("NEW COMPANY") + '\0');
    EXPECT_EQ(saved[865], 1);
    EXPECT_EQ(saved.substr(194, 10), std::string("Thank you") + '\0');
    EXPECT_EQ(dir.read("A/KVINFO.DAT"), oldSettings);
}

// Rights belong to a data directory: a clerk who points Data Location at an empty directory
// and back finds the real data's login again, with his own rights.
TEST_F(DataLocationTest, RightsDoNotTravelBetweenDirectories) {
    configure(shopA, "SHOP", true);
    addUser(shopA, "BOSS", true);
    addUser(shopA, "CLERK", false);
    startIn(shopA);
    start(login("CLERK"));
    mainWindow window("Korvane 4.00");
    ASSERT_EQ(EmpFunc(&window).login(), 1);
    ASSERT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    enableMenuByRights(window);
    EXPECT_FALSE(window.menu().isEnabled(CM_USER_NEW_USER));

    // No settings there: no security, every command open but the two that need a login.
    runCommand(window, CM_OPTIONS_DATA_LOCATION, moveTo(shopB));
    EXPECT_EQ(currentUser->userId[0], '\0');
    EXPECT_EQ(configRecord->securityEnabled, 0);
    EXPECT_TRUE(window.menu().isEnabled(CM_USER_NEW_USER));
    EXPECT_TRUE(window.menu().isEnabled(CM_OPTIONS_CUSTOMIZATION_SECURITY));
    EXPECT_FALSE(window.menu().isEnabled(CM_USER_LOGOFF));
    EXPECT_FALSE(window.menu().isEnabled(CM_USER_CHANGE_YOUR_PASSWORD));

    // Back to the real data: its login comes first, and the clerk has his rights only.
    runCommand(window, CM_OPTIONS_DATA_LOCATION, moveTo(shopA) + login("CLERK"));
    EXPECT_STREQ(currentUser->userId, "CLERK");
    EXPECT_EQ(configRecord->securityEnabled, 1);
    EXPECT_FALSE(window.menu().isEnabled(CM_USER_NEW_USER));
    EXPECT_FALSE(window.menu().isEnabled(CM_OPTIONS_CUSTOMIZATION_SECURITY));
    EXPECT_TRUE(window.menu().isEnabled(CM_USER_LOGOFF));
    EXPECT_FALSE(app().quitting());

    // A login cancelled there ends the program, nobody logged in.
    runCommand(window, CM_OPTIONS_DATA_LOCATION, moveTo(shopB));
    runCommand(window, CM_OPTIONS_DATA_LOCATION, moveTo(shopA) + Script{"click 2"});
    EXPECT_EQ(currentUser->userId[0], '\0');
    EXPECT_FALSE(window.menu().isEnabled(CM_USER_NEW_USER));
    EXPECT_TRUE(app().quitting());
}

// A file of that name is no place for the data: refused, and the program keeps its directory.
TEST_F(DataLocationTest, AFileIsRefused) {
    dir.write("A/NOTES.TXT", "notes");
    startIn(shopA);
    start({});
    mainWindow window("Korvane 4.00");
    runCommand(window, CM_OPTIONS_DATA_LOCATION,
               moveTo(shopA + "/NOTES.TXT") + Script{"expect message The path entered is invalid.",
                                                     "answer OK", "expect dialog 1057", "click 2"});
    EXPECT_EQ(std::string(pathRecord->dataDirectory), shopA);
    EXPECT_FALSE(dir.exists("DATA.DAT"));
}

}  // namespace
