/*
 * Encodes the screen state as a JSON message for the page and decodes the page's event messages.
 * Encoding goes down from windows to controls, panes and menus, each helper appending one complete
 * JSON value to the writer it is given. encodeState first puts each window into a text of its own
 * and compares it with the one kept in SentScreen, which works because equal states give equal
 * text. Decoding uses defaults for absent plain fields but refuses the whole message on a bad
 * type, sequence number, key or selection.
 */
#include "platform/WebProtocol.h"

#include <algorithm>
#include <array>

#include "platform/WebJson.h"

namespace {

// Read in both directions: eventTypeName goes from type to name, decodeEvent from name to type. A
// type left out of the table is named "?" and its messages are refused. The array's size is
// written out and has to grow with the entries.
constexpr std::array<std::pair<InputEvent::Type, std::string_view>, 18> kEventTypes{{
    {InputEvent::Type::KeyDown, "KeyDown"},
    {InputEvent::Type::KeyUp, "KeyUp"},
    {InputEvent::Type::Char, "Char"},
    {InputEvent::Type::SetText, "SetText"},
    {InputEvent::Type::Click, "Click"},
    {InputEvent::Type::DoubleClick, "DoubleClick"},
    {InputEvent::Type::Select, "Select"},
    {InputEvent::Type::Check, "Check"},
    {InputEvent::Type::MenuSelect, "MenuSelect"},
    {InputEvent::Type::MenuCommand, "MenuCommand"},
    {InputEvent::Type::Focus, "Focus"},
    {InputEvent::Type::Scroll, "Scroll"},
    {InputEvent::Type::Close, "Close"},
    {InputEvent::Type::Resize, "Resize"},
    {InputEvent::Type::EndOfInput, "EndOfInput"},
    {InputEvent::Type::Caret, "Caret"},
    {InputEvent::Type::Move, "Move"},
    {InputEvent::Type::Maximize, "Maximize"},
}};

// Longest text an event may carry, and most lines a selection may name.
constexpr std::size_t kMaxText = 32 * 1024;
// Bounds how many entries the selection array may have; the value of each entry has its own limit
// in decodeEvent.
constexpr std::size_t kMaxSelection = 10000;
// Largest screen side a page may report.
constexpr long long kMaxScreen = 16384;

// The enumerator's number is the index, so the order of the names must follow WindowKind. A kind
// beyond the table goes out as a dialog.
std::string_view kindName(WindowKind kind) {
    static constexpr std::array<std::string_view, 6> names{"main",     "dialog", "message",
                                                           "progress", "viewer", "help"};
    const auto i = static_cast<std::size_t>(kind);
    return i < names.size() ? names[i] : "dialog";
}

// A system colour goes out by name and any other as a hash sign and six hex digits, so the two
// forms can be told apart by the first character. The names are indexed by the enumerator's number
// and must keep its order.
void color(JsonWriter& w, const Color& c) {
    if (c.system) {
        static constexpr std::array<std::string_view, 7> names{
            "btnface", "btnshadow", "btnhighlight", "btntext", "window", "windowtext", "graytext"};
        const auto i = static_cast<std::size_t>(c.sys);
        w.str(i < names.size() ? names[i] : "windowtext");
        return;
    }
    static const char* hex = "0123456789abcdef";
    std::string s = "#";
    // Takes four bits at a time from the top: 0xff8000 gives ff8000 after the hash sign. Bits
    // above the lowest 24 are ignored.
    for (int shift = 20; shift >= 0; shift -= 4) s += hex[(c.rgb >> shift) & 15];
    w.str(s);
}

void rect(JsonWriter& w, const Rect& r) {
    w.raw("[").num(r.x).raw(",").num(r.y).raw(",").num(r.w).raw(",").num(r.h).raw("]");
}

void font(JsonWriter& w, const Font& f) {
    w.raw("{").key("face").str(f.face).key("height").num(f.height).key("weight").num(f.weight);
    w.key("cw").num(f.averageCharWidth()).raw("}");
}

// Calls itself for submenus, so the output nests as deep as the menu does. The checked and items
// members are left out when there is nothing to tell, and a separator carries only its id and its
// mark.
void menu(JsonWriter& w, const std::vector<MenuItemState>& items) {
    w.raw("[");
    for (const auto& item : items) {
        w.comma().raw("{").key("id").num(item.id);
        if (item.separator) {
            w.key("sep").boolean(true);
        } else {
            w.key("text").str(item.text).key("enabled").boolean(item.enabled);
            if (item.checked) w.key("checked").boolean(true);
            if (!item.items.empty()) {
                w.key("items");
                menu(w, item.items);
            }
        }
        w.raw("}");
    }
    w.raw("]");
}

// Members that only some kinds need are written for those kinds alone. A combo box is both a list
// and an edit field, so it gets the lines and selection as well as the filter and caret.
void control(JsonWriter& w, const ControlState& c) {
    w.raw("{").key("id").num(c.id).key("kind").str(controlKindName(c.kind)).key("text").str(c.text);
    w.key("rect");
    rect(w, c.rect);
    w.key("style").num(c.style).key("enabled").boolean(c.enabled).key("visible").boolean(c.visible);
    w.key("focused").boolean(c.focused).key("checked").boolean(c.checked);
    w.key("def").boolean(c.defaultButton);
    if (c.kind == ControlKind::ListBox || c.kind == ControlKind::ComboBox) {
        w.key("lines").raw("[");
        for (const auto& l : c.lines) w.comma().str(l);
        w.raw("]").key("sel").raw("[");
        for (const int i : c.selection) w.comma().num(i);
        w.raw("]").key("multi").boolean(c.multipleSelection);
    }
    if (c.kind == ControlKind::Edit || c.kind == ControlKind::ComboBox) {
        w.key("filter").raw("{").key("max").num(c.filter.maxLength);
        w.key("upper").boolean(c.filter.upperCase).key("allowed").str(c.filter.allowedChars);
        w.key("picture").str(c.filter.picture).key("plain").boolean(c.filter.plain).raw("}");
        w.key("caret").raw("[").num(static_cast<long long>(c.selectionStart)).raw(",");
        w.num(static_cast<long long>(c.selectionEnd)).raw("]");
        // A second start and end pair in the same form as caret, taken from the focus selection
        // fields.
        w.key("tabcaret").raw("[").num(static_cast<long long>(c.focusSelectionStart)).raw(",");
        w.num(static_cast<long long>(c.focusSelectionEnd)).raw("]");
    }
    w.raw("}");
}

void pane(JsonWriter& w, const PaneState& p) {
    w.raw("{").key("id").num(p.id).key("rect");
    rect(w, p.rect);
    w.key("bg");
    color(w, p.background);
    w.key("focused").boolean(p.focused);
    w.key("vs").raw("[").num(p.vScrollPos).raw(",").num(p.vScrollMax).raw("]");
    w.key("hs").raw("[").num(p.hScrollPos).raw(",").num(p.hScrollMax).raw("]");
    // Only what follows the last Clear is on the pane.
    auto from = p.drawing.begin();
    // Runs to the end to find the last Clear, not the first. With line, clear, fill, text, from
    // ends up at the fill and only fill and text are sent; without a Clear everything is.
    for (auto it = p.drawing.begin(); it != p.drawing.end(); ++it) {
        if (it->type == DrawCommand::Type::Clear) from = it + 1;
    }
    w.key("draw").raw("[");
    for (auto it = from; it != p.drawing.end(); ++it) {
        const DrawCommand& d = *it;
        static constexpr std::array<std::string_view, 4> types{"line", "fill", "text", "clear"};
        // The command type indexes the table without a bounds check, so a new DrawCommand type
        // needs a name here in the enumerator's order.
        w.comma().raw("[").str(types[static_cast<std::size_t>(d.type)]);
        w.raw(",").num(d.x1).raw(",").num(d.y1).raw(",").num(d.x2).raw(",").num(d.y2).raw(",");
        color(w, d.color);
        // Each command is an array read by place: type, four coordinates and colour, with
        // background, font and text following for text commands alone. Changing the order changes
        // the message format.
        if (d.type == DrawCommand::Type::Text) {
            w.raw(",");
            color(w, d.background);
            w.raw(",");
            font(w, d.font);
            w.raw(",").str(d.text);
        }
        w.raw("]");
    }
    w.raw("]}");
}

// The result is compared as text with the last one sent, so whatever the page should see change
// must be written here; a field left out cannot cause a window to be sent again.
void window(JsonWriter& w, const WindowState& s) {
    w.raw("{").key("h").num(s.handle).key("kind").str(kindName(s.kind));
    w.key("tpl").num(s.templateId).key("caption").str(s.caption).key("rect");
    rect(w, s.rect);
    w.key("enabled").boolean(s.enabled).key("active").boolean(s.active).key("owner").num(s.owner);
    // maximized is written only for sizable windows.
    if (s.sizable) w.key("sizable").boolean(true).key("maximized").boolean(s.maximized);
    w.key("font");
    font(w, s.font);
    w.key("focus").num(s.focusControl);
    if (s.kind == WindowKind::Message) {
        static constexpr std::array<std::string_view, 5> icons{"none", "information", "exclamation",
                                                               "question", "stop"};
        w.key("text").str(s.text).key("icon").str(icons[static_cast<std::size_t>(s.icon)]);
    }
    w.key("controls").raw("[");
    for (const auto& c : s.controls) {
        // control and pane open with a raw brace and add no comma of their own, so the separator
        // has to come from this loop.
        w.comma();
        control(w, c);
    }
    w.raw("]").key("panes").raw("[");
    for (const auto& p : s.panes) {
        w.comma();
        pane(w, p);
    }
    w.raw("]");
    if (!s.menu.empty()) {
        w.key("menu");
        menu(w, s.menu);
    }
    w.raw("}");
}

}  // namespace

std::string_view eventTypeName(InputEvent::Type type) {
    for (const auto& [t, name] : kEventTypes) {
        if (t == type) return name;
    }
    return "?";
}

// Each window is encoded on its own, compared with the kept text, and sent in full or as a mark.
// An empty sent matches nothing, so every window goes in full. sent is updated at once, before
// delivery: a message with changes must reach the page, or later marks would name windows it does
// not have.
std::string encodeState(const ScreenState& state, long long ack, SentScreen* sent, bool* changed) {
    JsonWriter head;
    head.key("screen").raw("{").key("w").num(state.screen.w).key("h").num(state.screen.h);
    head.raw("}").key("wait").boolean(state.waitCursor).key("active").num(state.activeWindow);
    head.key("windows").raw("[");
    std::string frame = head.take();
    JsonWriter w;
    w.out().reserve(4096);
    // head begins without a comma because its writer was empty, so one is added by hand. The frame
    // is copied in now, while it is still plain JSON; the handles appended in the loop serve only
    // the comparison. ack stays out of the frame, so a new ack alone does not count as a change.
    w.raw("{").key("t").str("state").key("ack").num(ack).raw(",").raw(frame);
    bool anyWindow = false;
    std::map<int, std::string> now;
    for (const auto& win : state.windows) {
        JsonWriter one;
        window(one, win);
        std::string text = one.take();
        // Records which windows there are and in what order. If handles 3 and 7 swap places,
        // "3,7," becomes "7,3," and the message counts as changed though both windows go as marks.
        frame += std::to_string(win.handle) + ",";
        w.comma();
        // Without sent, now.end() only gives the variable a value of the right type; the test
        // below checks sent before it looks at it.
        const auto before = sent ? sent->windows.find(win.handle) : now.end();
        if (sent && before != sent->windows.end() && before->second == text) {
            w.raw("{").key("h").num(win.handle).key("same").boolean(true).raw("}");
        } else {
            w.raw(text);
            anyWindow = true;
        }
        // The text is moved away here, so this must stay after it has been compared and written.
        if (sent) now.emplace(win.handle, std::move(text));
    }
    w.raw("]}");
    // Without sent there is nothing to compare with, so the message always counts as needed.
    if (changed) *changed = !sent || anyWindow || frame != sent->frame;
    if (sent) {
        // Replacing the whole map also drops windows that have closed, so a handle used again
        // later is not matched against an old window.
        sent->windows = std::move(now);
        sent->frame = std::move(frame);
    }
    return w.take();
}

std::optional<BrowserEvent> decodeEvent(std::string_view text) {
    const auto doc = JsonValue::parse(text);
    if (!doc || !doc->isObject() || doc->string("t") != "event") return std::nullopt;
    const std::string type = doc->string("type");
    const auto it = std::find_if(kEventTypes.begin(), kEventTypes.end(),
                                 [&](const auto& p) { return p.second == type; });
    // The page never ends the program's input.
    if (it == kEventTypes.end() || it->first == InputEvent::Type::EndOfInput) return std::nullopt;
    BrowserEvent b;
    // An absent, mistyped or out-of-range number falls back to -1 and is refused by the next line;
    // 0 is accepted.
    b.seq = doc->integer("seq", -1);
    if (b.seq < 0) return std::nullopt;
    InputEvent& e = b.event;
    e.type = it->first;
    // integer answers only values that fit 32 bits, so these casts lose nothing. An absent id
    // becomes 0, and whether the window or control exists is not checked here.
    e.window = static_cast<int>(doc->integer("window"));
    e.control = static_cast<int>(doc->integer("control"));
    e.command = static_cast<int>(doc->integer("command"));
    e.position = static_cast<int>(doc->integer("position"));
    e.on = doc->boolean("on");
    e.text = doc->string("text");
    // Clamps where other fields refuse: a width of 20000 becomes 16384, and a negative one 0.
    // Positions may go as far below zero as above, since a window can lie partly off the screen.
    auto side = [&](const char* name, long long low) {
        return static_cast<int>(std::clamp<long long>(doc->integer(name), low, kMaxScreen));
    };
    e.size = Size{side("w", 0), side("h", 0)};
    e.rect = Rect{side("x", -kMaxScreen), side("y", -kMaxScreen), e.size.w, e.size.h};
    // Counts UTF-8 bytes, not characters.
    if (e.text.size() > kMaxText) return std::nullopt;
    // A key that is present must be a string parseKeyStroke accepts, whatever the event type; only
    // KeyDown and KeyUp cannot do without one.
    if (const JsonValue* key = doc->get("key")) {
        if (key->type() != JsonValue::Type::String) return std::nullopt;
        const auto stroke = parseKeyStroke(key->asString());
        if (!stroke) return std::nullopt;
        e.key = *stroke;
    } else if (e.type == InputEvent::Type::KeyDown || e.type == InputEvent::Type::KeyUp) {
        return std::nullopt;
    }
    if (const JsonValue* sel = doc->get("selection")) {
        if (!sel->isArray() || sel->items().size() > kMaxSelection) return std::nullopt;
        for (const auto& item : sel->items()) {
            if (item.type() != JsonValue::Type::Number) return std::nullopt;
            const double d = item.asNumber();
            // The range test comes first because casting a double too large for int is undefined.
            // The round trip then refuses fractions: 2.5 becomes 2, which differs. Order and
            // duplicates are kept as sent.
            if (!(d >= 0 && d < 1e9) || d != static_cast<double>(static_cast<int>(d)))
                return std::nullopt;
            e.selection.push_back(static_cast<int>(d));
        }
    }
    return b;
}
