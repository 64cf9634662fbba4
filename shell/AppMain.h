#pragma once

#include "storage/ProgramVersion.h"

class zApp;
class Window;

// Exit status of a start that a check stopped (too few file handles, older data).
inline constexpr int kStartStopped = 3;

// The start routine: main window, configuration, the start-up checks, About box, login,
// message loop. Returns 0 after a normal end, kStartStopped when a check ended the start.
int appMain(zApp& app);

// The About box, modal.
void showAbout(Window& owner);
