#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Display.h"
#include "platform/ResourceScript.h"

class Window;
class zAppFrame;

// The help context that F1 in a dialog opens: set by each dialog when it is constructed
// and when it gains the focus, reset to 0 by the main window's focus.
extern std::int16_t currentHelpContext;

// The application object: owns the display link, the resources and the window stack, and
// runs the one message loop (nested by every modal window).
class zApp : public Display::Source {
  public:
    zApp(Display& display, ResourceSet resources);
    ~zApp() override;
    zApp(const zApp&) = delete;
    zApp& operator=(const zApp&) = delete;

    // The application object of the process. Only valid while one exists.
    static zApp& instance();
    static bool exists();

    Display& display() const { return display_; }
    const ResourceSet& resources() const { return resources_; }
    Size screenSize() const { return screen_; }
    // The screen changed size (the browser window): the main window follows it. Sides are kept
    // to at least kMinScreen, so every dialog still fits.
    void resizeScreen(Size size);
    static constexpr Size kMinScreen{640, 400};

    // The program directory (where DATA.DAT and temporary files live).
    void setProgramDirectory(std::string dir) { programDir_ = std::move(dir); }
    const std::string& programDirectory() const { return programDir_; }

    void setMainWindow(zAppFrame* frame) { main_ = frame; }
    zAppFrame* mainWindow() const { return main_; }
    // Loads an accelerator table; the loop translates with it while no dialog is active.
    bool loadAccelerators(int tableId);

    // Runs until quit; answers the exit code.
    int runMessageLoop();
    // Ends every loop; the outermost answers code.
    void postQuit(int code);
    bool quitting() const { return quit_; }
    int exitCode() const { return exitCode_; }

    // Runs window modally: disables its owner and the main window, nests the loop until
    // ended() answers true (or quit), then enables them again and gives the focus back to
    // the owner (the main window when there is none).
    void runModal(Window& window, const std::function<bool()>& ended);
    // Handles every input event already waiting, without blocking (progress steps).
    void pumpPending();
    // Delivers one event as the loop does (accelerators, F1, the checks of rights).
    void dispatch(const InputEvent& event);

    // Modeless windows the layer owns from now on (viewers, help); destroyed on close.
    Window& adopt(std::unique_ptr<Window> window);
    void destroyLater(Window& window);

    // The window stack, bottom to top.
    const std::vector<Window*>& windows() const { return stack_; }
    Window* activeWindow() const;
    Window* findWindow(int handle) const;
    // The active window when it is a dialog (form, message box or progress), else null.
    Window* activeDialog() const;
    void activate(Window& window);

    // Wait cursor, counted: each on needs its off.
    void setWaitCursor(bool on);
    bool waitCursor() const { return waitCount_ > 0; }

    // String table lookup, cut to maxLength; empty when there is no such string.
    std::string loadString(int id, std::size_t maxLength = 200) const;

    // Opens the help window at a context id (the topic resources/help/<id>.txt).
    void help(Window* owner, int contextId);

    ScreenState describe() const override;

    // Window bookkeeping (called by Window).
    int newHandle() { return ++lastHandle_; }
    void windowCreated(Window& window);
    void windowShown(Window& window);
    bool isAlive(const Window* window) const;
    void windowHidden(Window& window);
    void windowDestroyed(Window& window);
    void changed();

  private:
    bool translateAccelerator(const InputEvent& event);
    void collectGarbage();

    Display& display_;
    ResourceSet resources_;
    Size screen_;
    std::string programDir_;
    zAppFrame* main_ = nullptr;
    const AcceleratorTable* accelerators_ = nullptr;
    std::vector<Window*> stack_;
    std::vector<std::unique_ptr<Window>> owned_;
    std::vector<Window*> doomed_;
    std::vector<Window*> known_;  // every window alive
    bool quit_ = false;
    int exitCode_ = 0;
    int waitCount_ = 0;
    int lastHandle_ = 0;
    int loopDepth_ = 0;
};
