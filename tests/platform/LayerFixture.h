/*
 * Gives tests of the window layer a small resource script, a main window that logs its commands,
 * and a fixture that plays scripted input on a headless display. The fixture's start() parses the
 * script and a help text into resources and passes them on with the input lines. The test then
 * reads the outcome from the transcript or from the frame's list of commands.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ScriptDisplay.h"
#include "platform/zApp.h"
#include "platform/zAppFrame.h"
#include "platform/zFormDialog.h"
#include "tests/platform/TestResources.h"
#include "tests/support/ScriptedProgram.h"

// Command 50 can come from the Exit item or Alt+X. Command 11 is grayed in the menu but also bound
// to ^G, so a grayed command can be tried from the keyboard.
inline const char* kLayerScript = R"rc(
200 DIALOG 0, 0, 200, 100
CAPTION "Entry"
FONT 10, "Courier New"
BEGIN
    EDITTEXT 101, 5, 5, 80, 12
    EDITTEXT 102, 5, 20, 80, 12
    EDITTEXT 103, 5, 35, 80, 12
    EDITTEXT 104, 5, 50, 80, 12
    CHECKBOX "&Flag", 105, 100, 5, 40, 10
    AUTORADIOBUTTON "&One", 106, 100, 20, 40, 10, WS_GROUP
    AUTORADIOBUTTON "&Two", 107, 100, 35, 40, 10
    LISTBOX 108, 5, 65, 60, 30, LBS_SORT
    LISTBOX 109, 70, 65, 60, 30, LBS_MULTIPLESEL
    PUSHBUTTON "&Nested", 110, 150, 50, 40, 14
    PUSHBUTTON "O&ff", 111, 150, 65, 40, 14, WS_DISABLED
    DEFPUSHBUTTON "OK", 1, 150, 5, 40, 14
    PUSHBUTTON "Cancel", 2, 150, 20, 40, 14
    EDITTEXT 112, 5, 80, 40, 12, ES_PASSWORD
END

300 DIALOG 0, 0, 100, 40
CAPTION "Nested"
BEGIN
    DEFPUSHBUTTON "OK", 1, 30, 20, 40, 14
END

400 DIALOG 0, 0, 120, 40
CAPTION "Status Window"
BEGIN
    LTEXT "", 101, 5, 5, 110, 10
    PUSHBUTTON "Cancel", 2, 40, 20, 40, 14
END

75 MENU
BEGIN
    POPUP "&File"
    BEGIN
        MENUITEM "&Open", 10
        MENUITEM "&Secret", 11, GRAYED
        MENUITEM "E&xit", 50
    END
END

75 ACCELERATORS
BEGIN
    VK_F1, 99, VIRTKEY
    "X", 50, VIRTKEY, ALT
    "^G", 11
END
)rc";

// A main window that records the commands it receives.
class RecordingFrame : public zAppFrame {
  public:
    // 75 is the id of both the menu and the accelerator table in kLayerScript.
    RecordingFrame() : zAppFrame("Main", 75) {}
    bool command(int id) override {
        commands.push_back(id);
        if (id == 50) zApp::instance().postQuit(0);
        return true;
    }
    std::vector<int> commands;
};

// The layer on the headless display, with a script and the test resources.
class LayerTest : public ::testing::Test {
  protected:
    void start(std::vector<std::string> script) {
        scripted_.start(std::move(script), files_.parse());
    }
    zApp& app() { return scripted_.app(); }
    ResourceSet testResources() const { return files_.parse(); }
    ScriptDisplay& display() { return scripted_.display(); }
    std::string transcript() const { return scripted_.transcript(); }
    bool transcriptHas(const std::string& text) const { return scripted_.transcriptHas(text); }

  private:
    // Members are destroyed in reverse order, so state_ and files_ outlive scripted_; keep this
    // order when adding members.
    ProgramState state_;
    TestFiles files_{{"korvane.rc", kLayerScript},
                     {"help/200.txt", "Entry help\nWhat it is for.\n"}};
    ScriptedApp scripted_;
};
