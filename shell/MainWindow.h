#pragma once

#include <memory>
#include <string>

#include "platform/zAppFrame.h"
#include "shell/PaneDisplay.h"
#include "shell/StatusLine.h"

// The program's one top-level window: menu 75, the status line along its bottom and the
// command handler that runs each menu command.
class mainWindow : public zAppFrame {
  public:
    explicit mainWindow(std::string title);
    ~mainWindow() override;

    // Runs the command of a menu item or accelerator: true when the id is one this program
    // handles (after the command ended).
    bool command(int commandId) override;

    StatusLine& status() { return *status_; }

  private:
    std::unique_ptr<PaneDisplay> statusDisplay_;
    std::unique_ptr<StatusLine> status_;
};

// The main window's status line while the window exists.
extern StatusLine* statusLine;

// on: enables the item; off: disables and grays it. Only items of the main menu are touched.
void enableMenuItem(zMenu& menu, int commandId, bool on);
// Grays every command that the rights of currentUser deny.
void enableMenuByRights(mainWindow& window);
// Grays Logoff and Change Your Password (security off).
void disableSecurityItems(mainWindow& window);
// After a change of data directory: nobody is logged in any more. With the directory's security
// on, every rights-controlled command is gray until its login succeeds (1); a cancelled login
// ends the program (-1). With it off, every command but those two is enabled (1).
int16_t startDataDirectorySession(mainWindow& window);
// Logoff's part: clears currentUser, grays the rights-controlled commands and runs the login;
// 1 regrays the menu for the user, anything else posts the quit message.
int16_t loginAgain(mainWindow& window);
