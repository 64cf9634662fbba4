#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Control.h"
#include "platform/DisplayState.h"
#include "platform/zPane.h"

enum class KeyPhase { Down, Up };

// A top-level window on the layer's window stack: the base of frames, dialogs, message
// boxes and text windows. It owns its controls and panes.
class Window {
  public:
    Window(WindowKind kind, Window* owner, std::string caption, Rect rect);
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    int handle() const { return handle_; }
    WindowKind kind() const { return kind_; }
    Window* owner() const { return owner_; }
    // The layer hands the windows of an owner that goes away to that owner's own owner.
    void setOwner(Window* owner);
    const std::string& caption() const { return caption_; }
    void setCaption(std::string_view caption);
    Rect rect() const { return rect_; }
    void move(Rect rect);
    // Text viewers: the user may size them and maximize them.
    bool sizable() const { return sizable_; }
    bool maximized() const { return maximized_; }
    // Moves the window to the middle of the screen, keeping its size (halves rounded
    // toward zero).
    void centre();

    // Puts the window on the stack (on top, active) or takes it off.
    void show();
    void hide();
    bool isShown() const { return shown_; }

    bool enabled() const { return enabled_; }
    void enable(bool on = true);
    void disable() { enable(false); }

    // Controls by id. control() answers a detached stand-in for an unknown id (and says so
    // on standard error), so a wrong id in business code cannot crash; the resource tests
    // catch such ids.
    Control* find(int id) const;
    Control& control(int id);
    const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }
    Control& addControl(const ControlTemplate& templ, Rect pixels);

    zPane& addPane(int id, Rect rect);
    zPane* pane(int id) const;

    int focusId() const { return focus_; }
    void setFocus(int controlId);
    // The focus as the dialog itself moves it (Tab, Shift+Tab, a mnemonic, a new dialog's
    // first control): an edit that gets it has its whole text selected, so typing replaces it.
    void setDialogFocus(int controlId);

    // Handlers. Control id 0 in onKey means any control of the window and the window.
    void onClick(int id, std::function<void()> handler);
    void onDoubleClick(int id, std::function<void()> handler);
    void onEditChange(int id, std::function<void()> handler);
    void onSelectionChange(int id, std::function<void()> handler);
    void onFocus(int id, std::function<void()> handler);
    // The handler answers true when it took the key.
    void onKey(int id, Key key, KeyPhase phase, std::function<bool()> handler);
    void onKey(int id, KeyStroke key, KeyPhase phase, std::function<bool()> handler);
    void removeHandlers(int id);

    // Delivers one input event addressed to this window (the layer has checked that the
    // window is enabled). Answers false, with a reason, when it refuses the event.
    virtual bool handleInput(const InputEvent& event, std::string* reason);

    virtual WindowState describe() const;

    // The window gained the focus (activation).
    virtual void focusGained();
    // The close box; the default hides the window.
    virtual void closeRequested();
    // A click that no handler took (push buttons of dialogs end the dialog).
    virtual void defaultClick(int id);

    void notifyChanged() const;

  protected:
    // Runs the click handler of id; false when there is none.
    bool runClickHandler(int id);
    void setSizable(bool on) { sizable_ = on; }
    // The window's size changed (the user sized or maximized it).
    virtual void sizeChanged() {}
    Font font_;

  private:
    struct KeyHandler {
        int id;
        KeyStroke key;
        KeyPhase phase;
        std::function<bool()> handler;
    };
    struct Handler {
        int id;
        int type;
        std::function<void()> handler;
    };
    void fire(int type, int id);
    bool hasHandler(int type, int id) const;
    bool handleKey(const InputEvent& event);
    bool editKey(Control& c, Key key);
    bool listKey(Control& c, Key key);
    bool radioKey(Control& c, Key key);
    std::vector<Control*> radioGroup(const Control& c) const;
    // Printable text typed while c (or no control) has the focus.
    bool typeInto(Control* c, std::string_view text, std::string* reason);
    // A control's underlined letter, pressed with Alt or, where the focus takes no typing,
    // alone: the next control that has it after the focus.
    bool mnemonic(char letter);
    bool placed(const InputEvent& event);
    bool clickControl(Control& c);
    void focusNext(bool backwards);

    int handle_;
    WindowKind kind_;
    Window* owner_;
    std::string caption_;
    Rect rect_;
    bool shown_ = false;
    bool enabled_ = true;
    bool sizable_ = false;
    bool maximized_ = false;
    Rect restored_;  // the rect before maximizing
    int focus_ = 0;
    std::vector<std::unique_ptr<Control>> controls_;
    std::vector<std::unique_ptr<zPane>> panes_;
    std::vector<Handler> handlers_;
    std::vector<KeyHandler> keyHandlers_;
    std::unique_ptr<Control> standIn_;
};

// Disables a window for its own lifetime and enables it again only when it was the one that
// disabled it, so nested progress windows leave their owner as they found it.
class ScopedDisable {
  public:
    explicit ScopedDisable(Window* window);
    ~ScopedDisable();
    ScopedDisable(const ScopedDisable&) = delete;
    ScopedDisable& operator=(const ScopedDisable&) = delete;

  private:
    Window* window_ = nullptr;
};
