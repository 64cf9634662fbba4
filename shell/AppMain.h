#pragma once

class zApp;
class Window;

// The program's version and the data version it writes and expects.
inline constexpr float programVersion = 4.0f;

// Exit status of a start that a check stopped (too few file handles, older data).
inline constexpr int kStartStopped = 3;

// The start routine: main window, configuration, the start-up checks, About box, login,
// message loop. Returns 0 after a normal end, kStartStopped when a check ended the start.
int appMain(zApp& app);

// The About box, modal.
void showAbout(Window& owner);
