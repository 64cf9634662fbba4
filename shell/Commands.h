#pragma once

#include <cstdint>

class mainWindow;

// The command handlers of the menu table. Each makes the object that owns the command with
// the main window as owner, runs one operation and deletes the object; returns 1.
namespace commands {

int16_t exitProgram(mainWindow& window, int16_t id);
int16_t help(mainWindow& window, int16_t id);
int16_t logoff(mainWindow& window, int16_t id);
int16_t about(mainWindow& window, int16_t id);
int16_t notYetFunctional(mainWindow& window, int16_t id);
// 232 Backup/Restore and 127 File Viewer, on the shared services object.
int16_t backupRestore(mainWindow& window, int16_t id);
int16_t fileViewer(mainWindow& window, int16_t id);
// Users: 183 New User, 184 Edit User, 185 Delete User, 186 Reset Password, 187 Change Your
// Password, 233 Verify Indexes > Users.
int16_t users(mainWindow& window, int16_t id);
// Customization: 103, 104, 105, 203, 217 and 180 Data Location.
int16_t customization(mainWindow& window, int16_t id);

}  // namespace commands
