#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Geometry.h"
#include "platform/Keys.h"
#include "platform/ResourceScript.h"

// A plain description of what is on the screen, for the displays: the window stack with
// every control's state. It is a snapshot; the windows themselves live in the layer.

enum class WindowKind : std::uint8_t {
    MainFrame,  // the application frame with its menu and status band
    Dialog,     // a form dialog built from a template
    Message,    // a message box
    Progress,   // a modeless progress dialog
    Viewer,     // a modeless text window (file viewer)
    Help,       // the help window
};

std::string_view windowKindName(WindowKind kind);

enum class MsgIcon : std::uint8_t { None, Information, Exclamation, Question, Stop };

// How the browser may check typing at once; the layer decides in the end.
struct EditFilter {
    int maxLength = 0;         // 0: no limit
    bool upperCase = false;    // letters turn upper case as typed
    std::string allowedChars;  // empty: any character
    std::string picture;       // the picture string, when there is one
    bool plain = true;         // typing is a plain insertion at the caret (Picture::isPlain)
};

struct ControlState {
    int id = 0;
    ControlKind kind = ControlKind::Static;
    // Statics, buttons (with '&' markers), edits (a password edit: one '*' per character); the
    // selected line of a list.
    std::string text;
    Rect rect;  // pixels, relative to the window's client area
    std::uint32_t style = StyleNone;
    bool enabled = true;
    bool visible = true;
    bool focused = false;
    bool checked = false;            // check boxes and radio buttons
    bool defaultButton = false;      // the button Enter presses
    std::vector<std::string> lines;  // list and combo lines, in the order shown
    std::vector<int> selection;      // selected line indexes, ascending
    bool multipleSelection = false;
    EditFilter filter;  // edits and combos that take typing
    // Their selection, in bytes of text: start == end is the caret; and the one they take when
    // the dialog gives them the focus.
    std::size_t selectionStart = 0, selectionEnd = 0;
    std::size_t focusSelectionStart = 0, focusSelectionEnd = 0;
};

// A drawing command of a pane (the status band of the main window, a text window's page).
struct DrawCommand {
    enum class Type : std::uint8_t { Line, FillRect, Text, Clear };
    Type type = Type::Line;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // line ends, or rectangle left, top, right, bottom
    Color color;                         // pen, brush or text colour
    Color background;                    // text background (drawn opaque)
    Font font;                           // Text
    std::string text;                    // Text, drawn with its top-left at (x1, y1)
};

struct PaneState {
    int id = 0;
    Rect rect;  // pixels, relative to the window's client area
    Color background = Color::of(SysColor::ButtonFace);
    std::vector<DrawCommand> drawing;  // in order; a Clear command starts a fresh picture
    // Scrolling (text windows): positions and ranges as the pane's owner defines them.
    int vScrollPos = 0, vScrollMax = 0, hScrollPos = 0, hScrollMax = 0;
    bool focused = false;
};

struct MenuItemState {
    int id = 0;  // 0 for popups and separators
    std::string text;
    bool separator = false;
    bool enabled = true;  // false: gray, never delivered
    bool checked = false;
    std::vector<MenuItemState> items;  // a popup's items
};

struct WindowState {
    int handle = 0;  // unique for the life of the process; events name windows by it
    WindowKind kind = WindowKind::Dialog;
    int templateId = 0;  // the template of a dialog, the context id of the help window
    std::string caption;
    Rect rect;  // pixels on the screen
    bool enabled = true;
    bool active = false;     // the window that takes input
    bool sizable = false;    // the user may size and maximize it (text viewers)
    bool maximized = false;  // it fills the room the display gave it
    int owner = 0;           // handle of the owner window, 0 for none
    Font font;
    std::vector<ControlState> controls;  // in tab order
    std::vector<PaneState> panes;
    std::vector<MenuItemState> menu;  // the main frame's menu bar
    // Message boxes: the text and icon; the buttons are controls with their result ids.
    std::string text;
    MsgIcon icon = MsgIcon::None;
    int focusControl = 0;  // id of the focused control, 0 when none
};

struct ScreenState {
    Size screen;
    std::vector<WindowState> windows;  // bottom to top; the active one is last
    bool waitCursor = false;
    int activeWindow = 0;  // handle
};

// Input, as the display reports it. Window 0 means the active window; control 0 the
// window itself.
struct InputEvent {
    enum class Type : std::uint8_t {
        KeyDown,  // key with modifiers, in window/control
        KeyUp,
        Char,         // text typed into an edit (filtered by its picture)
        SetText,      // replace an edit's text (filtered by its picture, as typed)
        Click,        // a button, check box, radio button; message box answers are clicks
        DoubleClick,  // a list line (selection first, when given)
        Select,       // list or combo selection: `selection` indexes (one for single lists)
        Check,        // set a check box to `on`
        MenuSelect,   // a menu item highlighted (command), or the menu closed (command 0)
        MenuCommand,  // a menu item chosen
        Focus,        // the focus moves to control (0: the window gains the focus)
        Scroll,       // a pane's scroll position: control = pane id, vertical `on`, position
        Close,        // the window's close box
        Resize,       // the room the screen has for the main window's client area: `size`
        EndOfInput,   // the input source is finished: the program ends
        Caret,        // an edit's selection: `selection` holds its start and end (bytes)
        Move,         // the window dragged to `rect` (its size changes only when sizable)
        Maximize,     // `on`: fill `rect`; off: back to the size it had before
    };
    Type type = Type::Click;
    int window = 0;
    int control = 0;
    KeyStroke key;
    std::string text;
    std::vector<int> selection;
    bool on = false;
    int command = 0;
    int position = 0;
    Size size;
    Rect rect;
};

// What each button of a message box answers.
enum DialogResult : int {
    IdNone = 0,
    IdOk = 1,
    IdCancel = 2,
    IdAbort = 3,
    IdRetry = 4,
    IdIgnore = 5,
    IdYes = 6,
    IdNo = 7,
};

// A finished print job: the PDF written into the print folder.
struct PrintJob {
    std::string title;
    int pages = 0;
    std::string pdfPath;
    std::string document;  // the document printed ("Invoice 1042"); empty for a report
    std::string queue;     // the print queue it went to; empty: the browser
};
