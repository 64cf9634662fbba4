#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DisplayState.h"
#include "platform/Picture.h"
#include "platform/ResourceScript.h"

class Window;

// One control of a window, attached by id. A single class serves every kind; what does
// not apply to a kind is ignored (a list's check state, a button's lines).
class Control {
  public:
    Control(Window& window, const ControlTemplate& templ, Rect pixels);
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    Window& window() const { return window_; }
    int id() const { return templ_.id; }
    ControlKind kind() const { return templ_.kind; }
    const ControlTemplate& templ() const { return templ_; }
    bool isMultiLine() const { return templ_.has(EsMultiLine); }

    // Text: statics, buttons, edits; for lists the selected line (read only).
    std::string text() const;
    // Sets the text as the program does: no picture filtering, but the length limit holds.
    // A list (or a combo without typing) selects the line equal to text, or none.
    void setText(std::string_view text);
    // Puts text in as if the user typed it: the picture and the upper-case style apply.
    // Returns the text the field then holds.
    std::string typeText(std::string_view text, bool replace);

    bool enabled() const { return enabled_; }
    void enable(bool on = true);
    void disable() { enable(false); }
    bool visible() const { return visible_; }
    void show(bool on = true);

    bool checked() const { return checked_; }
    void setCheck(bool on);

    // Edits.
    void setPicture(const Picture& picture);
    const Picture& picture() const { return picture_; }
    // At most n characters may be typed or set; 0 lifts the limit.
    void limitText(std::size_t n);
    std::size_t textLimit() const;
    bool upperCase() const;
    EditFilter filter() const;

    // Lists and combos. Lines of a sorted list stay in case-sensitive order.
    void clear();
    // Adds a line with a caller's value; returns its index.
    int addLine(std::string_view text, long data = 0);
    void deleteLine(int index);
    int count() const { return static_cast<int>(lines_.size()); }
    const std::string& line(int index) const;
    long lineData(int index) const;
    const std::vector<std::string>& lines() const { return lines_; }
    // The first line that starts with prefix (from `from` on); -1 when none.
    int findLine(std::string_view prefix, int from = 0) const;
    // Single selection: the index, or -1.
    int selectedIndex() const;
    // Selects one line (clearing others); -1 clears the selection.
    void select(int index);
    // Multiple-selection lists.
    void setSelected(int index, bool on);
    bool isSelected(int index) const;
    std::vector<int> selectedIndexes() const;
    bool multipleSelection() const;

    void setFocus();
    bool focused() const;

    ControlState describe() const;

  private:
    void changed() const;
    Window& window_;
    ControlTemplate templ_;
    Rect pixels_;
    std::string text_;
    bool enabled_ = true;
    bool visible_ = true;
    bool checked_ = false;
    Picture picture_;
    std::size_t limit_ = 0;
    std::vector<std::string> lines_;
    std::vector<long> data_;
    std::vector<bool> selected_;
};

// A drawing surface inside a window: keeps the drawing commands of its current picture.
// The status band of the main window and the page of a text window are panes.
class zPane {
  public:
    zPane(Window& window, int id, Rect rect);
    zPane(const zPane&) = delete;
    zPane& operator=(const zPane&) = delete;

    int id() const { return id_; }
    Window& window() const { return window_; }
    Rect rect() const { return rect_; }
    void setRect(Rect rect);
    Size clientSize() const { return {rect_.w, rect_.h}; }

    void setBackground(Color color);
    Color background() const { return background_; }

    // Called to paint the pane anew (after invalidate, a size change, or when the picture
    // grew long); the handler draws with the functions below.
    void onPaint(std::function<void(zPane&)> handler);
    // Drops the picture and paints it anew through the paint handler.
    void invalidate();

    // Drawing: lines (end point not drawn), filled rectangles (right and bottom
    // exclusive), texts drawn opaque with the font and colours given.
    void line(int x1, int y1, int x2, int y2, Color pen);
    void fillRect(int left, int top, int right, int bottom, Color brush);
    void text(int x, int y, std::string_view text, const Font& font, Color fore, Color back);
    const std::vector<DrawCommand>& drawing() const { return drawing_; }

    // Scrolling as the owner defines it.
    void setScroll(bool vertical, int position, int maximum);
    int scrollPos(bool vertical) const { return vertical ? vPos_ : hPos_; }
    int scrollMax(bool vertical) const { return vertical ? vMax_ : hMax_; }
    // Called when the display moves a scroll bar (position already clamped and stored).
    void onScroll(std::function<void(bool vertical, int position)> handler);
    void scrolled(bool vertical, int position);

    PaneState describe() const;

  private:
    void push(DrawCommand command);
    Window& window_;
    int id_;
    Rect rect_;
    Color background_ = Color::of(SysColor::ButtonFace);
    std::vector<DrawCommand> drawing_;
    std::function<void(zPane&)> paint_;
    std::function<void(bool, int)> scroll_;
    int vPos_ = 0, vMax_ = 0, hPos_ = 0, hMax_ = 0;
    bool painting_ = false;
};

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
    const std::string& caption() const { return caption_; }
    void setCaption(std::string_view caption);
    Rect rect() const { return rect_; }
    void move(Rect rect);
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
    bool clickControl(Control& c);
    void focusNext(bool backwards);

    int handle_;
    WindowKind kind_;
    Window* owner_;
    std::string caption_;
    Rect rect_;
    bool shown_ = false;
    bool enabled_ = true;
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
