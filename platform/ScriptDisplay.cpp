/*
 * Plays a text script as the user of the program and writes what happens to a transcript. The
 * program asks nextEvent for input; nextAction finds the next usable script line, and parseAction
 * looks its verb up in a table whose handler returns an event, checks an expectation or dumps the
 * active window. Events that must follow the first one wait in queued_ and go out before another
 * line is read. The first failure sets result_ and stopped_, after which waiting calls get only
 * EndOfInput. finish gives the verdict and must come after the program has ended, since it counts
 * unplayed lines as a failure.
 */
#include "platform/ScriptDisplay.h"

#include <sys/stat.h>
#include <algorithm>

#include <cctype>
#include <charconv>
#include <fstream>
#include <ostream>

namespace {

// The result still points into the characters of s. nextAction and parseAction depend on that when
// they work out positions by subtracting data pointers.
std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Splits off the first word.
std::string_view word(std::string_view& rest) {
    rest = trim(rest);
    // With no blank left, find_first_of gives npos, and min turns that into the whole length, so
    // the last word takes everything and rest becomes empty.
    const auto end = std::min(rest.find_first_of(" \t"), rest.size());
    const std::string_view w = rest.substr(0, end);
    // This drops the blanks at both ends of what remains, which is why the set action takes its
    // text from Action::afterId and not from rest.
    rest = trim(rest.substr(end));
    return w;
}

std::optional<int> number(std::string_view s) {
    int v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be the number: "12" and "-1" pass, while "12x", "+5", an empty text and
    // a value too large for int give nullopt.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A control character as \xNN, so that a transcript shows it instead of acting on it.
std::string visible(char c) {
    const auto b = static_cast<unsigned char>(c);
    // The test is on the unsigned value, so bytes from 0x80 up pass unchanged and UTF-8 text stays
    // readable.
    if (b >= 0x20 && b != 0x7F) return std::string(1, c);
    static const char* hex = "0123456789abcdef";
    // The two halves of the byte pick the digits: 0x1b gives 1 and b, shown as \x1b.
    return std::string("\\x") + hex[b >> 4] + hex[b & 15];
}

std::string visible(std::string_view s) {
    std::string out;
    // A line break becomes the two characters \n, so a failure message stays on one transcript
    // line.
    for (const char c : s) out += c == '\n' ? std::string("\\n") : visible(c);
    return out;
}

std::string quoted(std::string_view s) {
    std::string out = "\"";
    for (const char c : s) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            // Carriage returns are left out, so "\r\n" and "\n" look the same in the transcript.
            continue;
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '"') {
            out += "\\\"";
        } else {
            out += visible(c);
        }
    }
    return out + "\"";
}

// "\n" in a script's text stands for a line break, "\\" for a backslash, "\"" for a quote.
std::string unescape(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char next = i + 1 < s.size() ? s[i + 1] : '\0';
        // A backslash before any other character, or at the end, is kept. C:\temp stays as it is,
        // but C:\new would turn into a line break and has to be written C:\\new, where the pair
        // yields one backslash and the n is then ordinary.
        if (s[i] == '\\' && (next == 'n' || next == '\\' || next == '"')) {
            out += next == 'n' ? '\n' : next;
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The text of a set action as typed: everything after the one blank that follows the control
// id, blanks included; a text in double quotes is what lies between them, so that blanks at
// either end survive an editor that strips them.
std::string typedText(std::string_view afterId) {
    // Only one blank separates the id from the text: in "set 101  AB" the remainder is "  AB", and
    // the typed text is " AB" with its leading blank.
    if (!afterId.empty() && (afterId.front() == ' ' || afterId.front() == '\t'))
        afterId.remove_prefix(1);
    const std::string_view inner = trim(afterId);
    // The opening quote must come right after the separating blank; with a further blank before
    // it, the quotes are typed as part of the text. A bare pair of quotes gives an empty text,
    // which is how a script can clear a control.
    if (inner.size() >= 2 && inner.front() == '"' && inner.back() == '"' && afterId.front() == '"')
        return unescape(inner.substr(1, inner.size() - 2));
    return unescape(afterId);
}

bool contains(std::string_view haystack, std::string_view needle) {
    // An empty needle is found in any text. So "expect message" with nothing after it accepts any
    // message box, and "select" with only an id takes the first line of the list.
    return haystack.find(needle) != std::string_view::npos;
}

const ControlState* findControl(const WindowState& w, int id) {
    for (const auto& c : w.controls) {
        if (c.id == id) return &c;
    }
    return nullptr;
}

const WindowState* mainFrame(const ScreenState& s) {
    for (const auto& w : s.windows) {
        if (w.kind == WindowKind::MainFrame) return &w;
    }
    return nullptr;
}

const MenuItemState* findItem(const std::vector<MenuItemState>& items, int id) {
    for (const auto& item : items) {
        // Entries that hold items of their own are popups and cannot be chosen, so they are passed
        // over and their items searched depth first.
        if (!item.separator && item.id == id && item.items.empty()) return &item;
        if (const MenuItemState* found = findItem(item.items, id)) return found;
    }
    return nullptr;
}

}  // namespace

// One action line as its verb's handler sees it.
struct ScriptDisplay::Action {
    std::string_view rest;     // what follows the verb, or the control id when there is one
    std::string_view afterId;  // the line after the control id, blanks kept
    // window and control point into this snapshot, so it has to live until the handler has
    // returned.
    const ScreenState& state;
    const WindowState* window;    // the active window
    const ControlState* control;  // the control named, for Shape::Control
    std::string label;            // "<kind> <id>" of that control
    // parseAction fills in the window, and for Shape::Control the control as well; the handler
    // adds the type and its data. Shape::Free handlers run before either is set.
    InputEvent event;
};

// The transcript stream is not copied and must outlive this object.
ScriptDisplay::ScriptDisplay(std::vector<std::string> lines, std::ostream& transcript)
    : lines_(std::move(lines)), out_(transcript) {}

std::optional<std::vector<std::string>> ScriptDisplay::readScript(const std::string& path,
                                                                  std::string* error) {
    // A directory would read as an empty script and pass.
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file is accepted, while pipes and
    // devices are turned down along with directories.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        if (error) *error = "the script " + path + " is not a file that can be read";
        return std::nullopt;
    }
    std::ifstream in(path);
    if (!in) {
        if (error) *error = "cannot read the script " + path;
        return std::nullopt;
    }
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        // getline removes only the "\n", so a script with "\r\n" line ends would otherwise keep
        // the "\r".
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Blank lines and comments are stored too, so that an index plus one is the line number
        // shown by fail.
        lines.push_back(line);
    }
    return lines;
}

std::string ScriptDisplay::describeOpen(const WindowState& w) const {
    switch (w.kind) {
        case WindowKind::MainFrame:
            return "main " + quoted(w.caption);
        case WindowKind::Dialog:
            return "dialog " + std::to_string(w.templateId) + " " + quoted(w.caption);
        case WindowKind::Message: {
            std::string buttons;
            for (const auto& c : w.controls) {
                // Only push buttons are listed, in control order and without their markers, as in:
                // message "Save?" [Yes No].
                if (c.kind != ControlKind::PushButton) continue;
                buttons += (buttons.empty() ? "" : " ") + plainText(c.text);
            }
            return "message " + quoted(w.text) + " [" + buttons + "]";
        }
        case WindowKind::Progress: {
            std::string text;
            for (const auto& c : w.controls) {
                // The first static control with a text describes the window; the caption stands in
                // when there is none.
                if (c.kind == ControlKind::Static && !c.text.empty()) {
                    text = c.text;
                    break;
                }
            }
            return "progress " + quoted(text.empty() ? w.caption : text);
        }
        case WindowKind::Viewer:
            return "viewer " + quoted(w.caption);
        case WindowKind::Help:
            return "help " + std::to_string(w.templateId) + " " + quoted(w.caption);
    }
    return "window " + quoted(w.caption);
}

void ScriptDisplay::windowOpened(const WindowState& window) {
    out_ << "open " << describeOpen(window) << "\n";
}

void ScriptDisplay::windowClosed(const WindowState& window) {
    out_ << "close " << describeOpen(window) << "\n";
}

void ScriptDisplay::printJobFinished(const PrintJob& job) {
    out_ << "print " << quoted(job.title) << " " << job.pages
         << (job.pages == 1 ? " page" : " pages") << " -> " << job.pdfPath << "\n";
}

void ScriptDisplay::reportShown(std::string_view title, std::istream& text) {
    out_ << "report " << quoted(title) << "\n";
    std::string line;
    while (std::getline(text, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The bar in front keeps a report's own lines from being taken for transcript entries such
        // as "open" or "close".
        out_ << "| " << line << "\n";
    }
}

void ScriptDisplay::inputRefused(const InputEvent& event, std::string_view reason) {
    (void)event;
    if (stopped_) return;
    // The line blamed is current_, the one parsed last. That is also right for its queued events,
    // because no further line is parsed until they have gone out.
    fail(BadScript, "refused: " + std::string(reason));
}

// Records the first failure only; later calls change nothing, so the transcript names the line
// where things first went wrong. It does not leave the caller, which has to return by itself
// without producing an event.
void ScriptDisplay::fail(Result result, const std::string& message) {
    if (stopped_) return;
    out_ << (result == BadScript ? "ERROR" : "FAIL") << " line " << current_ << ": "
         << visible(message) << "\n";
    result_ = result;
    stopped_ = true;
    // Events still waiting belong to the failed action or the one before it and must not reach the
    // program any more.
    queued_.clear();
}

// Ends the playing without touching result_, so reaching the end of the script is not a failure.
// Calling it again gives another EndOfInput, which lets nested loops that wait for input each
// receive one.
InputEvent ScriptDisplay::stop() {
    stopped_ = true;
    queued_.clear();
    InputEvent e;
    e.type = InputEvent::Type::EndOfInput;
    return e;
}

const WindowState* ScriptDisplay::active(const ScreenState& state) const {
    // The last window of the state is taken as the active one; the pointer is valid only as long
    // as the caller's snapshot.
    return state.windows.empty() ? nullptr : &state.windows.back();
}

std::optional<InputEvent> ScriptDisplay::nextEvent(bool wait) {
    // Queued events come first even when polling, and leave pollTaken_ alone, so a KeyUp follows
    // its KeyDown before any other scripted action.
    if (!queued_.empty()) {
        InputEvent e = queued_.front();
        queued_.pop_front();
        return e;
    }
    if (stopped_) {
        if (!wait) return std::nullopt;
        return stop();
    }
    if (!wait) {
        // One scripted action per pump, so each step of a loop sees at most one.
        if (pollTaken_) {
            pollTaken_ = false;
            return std::nullopt;
        }
        // After a poll that returned an action, the next poll that finds the queue empty returns
        // nothing and clears the flag; the one after that may take an action again.
        auto event = nextAction(true);
        pollTaken_ = event.has_value();
        return event;
    }
    return nextAction(false);
}

// With pumping set, the caller is only polling: a line that does not suit a progress window is
// left in place, as next_ has not moved, and a later waiting call plays it.
std::optional<InputEvent> ScriptDisplay::nextAction(bool pumping) {
    while (next_ < lines_.size()) {
        const std::string_view line = trim(lines_[next_]);
        if (line.empty() || line.front() == '#') {
            ++next_;
            continue;
        }
        if (pumping) {
            // Between the steps of a progress window only its own clicks and keys are taken.
            const ScreenState state = currentState();
            const WindowState* w = active(state);
            if (!w || w->kind != WindowKind::Progress) return std::nullopt;
            std::string_view rest = line;
            const std::string verb = lower(word(rest));
            // Expectations and dumps are held back as well, so they are run by a call that waits
            // for input and not between the steps of a progress window.
            if (verb != "click" && verb != "key") return std::nullopt;
            if (verb == "click") {
                const auto id = number(trim(rest));
                // A click on an id the progress window lacks is taken as meant for a window that
                // opens later, so it waits instead of failing.
                if (!id || !findControl(*w, *id)) return std::nullopt;
            }
        }
        // Stepping next_ first makes current_ the one-based number of this line, ready for any
        // message that parsing it may cause.
        current_ = ++next_;
        // The line as written (a set types its blanks), without its indentation and line end.
        std::string_view written = lines_[next_ - 1];
        // line is a part of the same string, so the distance between the two starts is the
        // indentation: 2 for "  set 5 x".
        written.remove_prefix(static_cast<std::size_t>(line.data() - written.data()));
        while (!written.empty() && (written.back() == '\r' || written.back() == '\n'))
            written.remove_suffix(1);
        auto event = parseAction(written);
        // A failed line yields no event, and a poll must not return EndOfInput; the next waiting
        // call will, as stopped_ stays set.
        if (stopped_) return pumping ? std::nullopt : std::optional<InputEvent>(stop());
        // Lines that yield no event, such as expect and dump, let the loop go on to the next line
        // within the same call.
        if (event) return event;
    }
    if (pumping) return std::nullopt;
    return stop();  // the script is played to its end
}

// Reports a bad or unknown id through fail itself, so callers only need to return when they get
// nullptr.
const ControlState* ScriptDisplay::controlOf(const WindowState& window, std::string_view idText) {
    const auto id = number(idText);
    if (!id) {
        fail(BadScript, "'" + std::string(idText) + "' is not a control id");
        return nullptr;
    }
    const ControlState* c = findControl(window, *id);
    if (!c) {
        fail(BadScript, "the active window " + describeOpen(window) + " has no control " +
                            std::string(idText));
        return nullptr;
    }
    return c;
}

// An empty result means either that the line needs no event or that it failed; the caller tells
// the two apart by stopped_.
std::optional<InputEvent> ScriptDisplay::parseAction(std::string_view line) {
    using T = InputEvent::Type;
    using MaybeEvent = std::optional<InputEvent>;
    // Each verb, what it needs, and what it does. A handler receives the active window and
    // the control only when its shape asks for them (checked first, with the messages below).
    static const Verb kVerbs[] = {
        {"expect", Shape::Free,
         [](ScriptDisplay& self, Action& a) -> MaybeEvent {
             const std::string what = lower(word(a.rest));
             // The returned bool can be ignored because a failed expectation has already been
             // recorded by fail.
             self.runExpectation(what, a.rest);
             return std::nullopt;
         }},
        {"dump", Shape::Free,
         [](ScriptDisplay& self, Action& a) -> MaybeEvent {
             if (a.window) {
                 self.dump(*a.window);
             } else {
                 self.out_ << "dump: no window is open\n";
             }
             return std::nullopt;
         }},
        {"menu", Shape::Free,
         [](ScriptDisplay& self, Action& a) -> MaybeEvent {
             const auto id = number(trim(a.rest));
             if (!id) {
                 self.fail(BadScript, "menu needs a command id");
                 return std::nullopt;
             }
             // Items are looked up in the main frame's menu whichever window is active, and the
             // events carry the frame's handle.
             const WindowState* frame = mainFrame(a.state);
             const MenuItemState* item = frame ? findItem(frame->menu, *id) : nullptr;
             if (!item) {
                 self.fail(BadScript, "there is no menu item " + std::to_string(*id));
                 return std::nullopt;
             }
             if (!item->enabled) {
                 self.fail(BadScript, "menu item " + std::to_string(*id) + " " +
                                          quoted(plainText(item->text)) + " is gray");
                 return std::nullopt;
             }
             InputEvent e;
             e.window = frame->handle;
             e.type = InputEvent::Type::MenuSelect;
             e.command = *id;
             InputEvent choose = e;
             choose.type = InputEvent::Type::MenuCommand;
             InputEvent closed = e;
             closed.command = 0;
             // As a menu closes before its command runs: the command's dialogs then find the
             // main window with its menu already shut.
             self.queued_.push_back(closed);
             // For "menu 101" the program thus receives MenuSelect 101, MenuSelect 0 and
             // MenuCommand 101, in that order.
             self.queued_.push_back(choose);
             return e;
         }},
        {"key", Shape::Window,
         [](ScriptDisplay& self, Action& a) -> MaybeEvent {
             const std::string_view keyText = word(a.rest);
             const auto stroke = parseKeyStroke(keyText);
             if (!stroke) {
                 self.fail(BadScript, "unknown key '" + std::string(keyText) + "'");
                 return std::nullopt;
             }
             // The control id after the key is optional; without it, the event's control field
             // keeps its initial value.
             if (!a.rest.empty()) {
                 const ControlState* c = self.controlOf(*a.window, a.rest);
                 if (!c) return std::nullopt;
                 a.event.control = c->id;
             }
             a.event.type = T::KeyDown;
             a.event.key = *stroke;
             InputEvent up = a.event;
             up.type = T::KeyUp;
             // The release is a copy of the press, made after control and key are set, so both
             // name the same target.
             self.queued_.push_back(up);
             return a.event;
         }},
        {"answer", Shape::Window,
         [](ScriptDisplay& self, Action& a) -> MaybeEvent {
             const WindowState& w = *a.window;
             if (w.kind != WindowKind::Message) {
                 self.fail(BadScript, "answer, but the active window is " + self.describeOpen(w));
                 return std::nullopt;
             }
             const std::string want = lower(trim(a.rest));
             for (const auto& c : w.controls) {
                 // Case and accelerator markers are ignored: "answer yes" finds a button whose
                 // caption is "&Yes".
                 if (c.kind == ControlKind::PushButton && lower(plainText(c.text)) == want) {
                     a.event.type = T::Click;
                     a.event.control = c.id;
                     return a.event;
                 }
             }
             self.fail(BadScript,
                       "the message box has no button '" + std::string(trim(a.rest)) + "'");
             return std::nullopt;
         }},
        {"set",
         Shape::Control,
         [](ScriptDisplay&, Action& a) -> MaybeEvent {
             a.event.type = T::SetText;
             a.event.text = typedText(a.afterId);
             return a.event;
         },
         {ControlKind::Edit, ControlKind::ComboBox},
         "an edit"},
        {"check",
         Shape::Control,
         [](ScriptDisplay& self, Action& a) -> MaybeEvent {
             const std::string on = lower(a.rest);
             if (on != "on" && on != "off") {
                 self.fail(BadScript, "check needs on or off");
                 return std::nullopt;
             }
             a.event.type = T::Check;
             a.event.on = on == "on";
             return a.event;
         },
         {ControlKind::CheckBox},
         "a check box"},
        {"radio",
         Shape::Control,
         [](ScriptDisplay&, Action& a) -> MaybeEvent {
             a.event.type = T::Click;
             return a.event;
         },
         {ControlKind::RadioButton},
         "a radio button"},
        {"select",
         Shape::Control,
         [](ScriptDisplay& self, Action& a) -> MaybeEvent {
             const ControlState& c = *a.control;
             const auto it =
                 std::find_if(c.lines.begin(), c.lines.end(),
                              [&](const std::string& l) { return contains(l, a.rest); });
             if (it == c.lines.end()) {
                 // This counts as Failed and not BadScript: the line is well formed, but the list
                 // does not show what it asks for.
                 self.fail(Failed, a.label + " has no line containing " + quoted(a.rest));
                 return std::nullopt;
             }
             const int index = static_cast<int>(it - c.lines.begin());
             std::vector<int>& selection = a.event.selection;
             a.event.type = T::Select;
             selection = c.multipleSelection ? c.selection : std::vector<int>{};
             // A line that is already selected is not added twice, and selecting it again does not
             // deselect it.
             if (std::find(selection.begin(), selection.end(), index) == selection.end())
                 selection.push_back(index);
             std::sort(selection.begin(), selection.end());
             return a.event;
         },
         {ControlKind::ListBox, ControlKind::ComboBox},
         "a list"},
        {"dblclick",
         Shape::Control,
         [](ScriptDisplay& self, Action& a) -> MaybeEvent {
             if (a.control->selection.empty()) {
                 self.fail(BadScript, a.label + " has no selected line to double-click");
                 return std::nullopt;
             }
             a.event.type = T::DoubleClick;
             // The double-click goes to the first selected line, so a script normally uses select
             // before it.
             a.event.selection = std::vector<int>{a.control->selection.front()};
             return a.event;
         },
         {ControlKind::ListBox, ControlKind::ComboBox},
         "a list"},
        {"click",
         Shape::Control,
         [](ScriptDisplay&, Action& a) -> MaybeEvent {
             a.event.type = T::Click;
             return a.event;
         },
         {ControlKind::PushButton, ControlKind::CheckBox, ControlKind::RadioButton},
         "a button, check box or radio button"},
    };

    std::string_view rest = line;
    const std::string verb = lower(word(rest));
    const ScreenState state = currentState();
    Action a{rest, {}, state, active(state), nullptr, {}, {}};
    const auto entry = std::find_if(std::begin(kVerbs), std::end(kVerbs),
                                    [&](const Verb& v) { return v.name == verb; });
    if (entry == std::end(kVerbs)) {
        fail(BadScript, "unknown action '" + verb + "'");
        return std::nullopt;
    }
    // These verbs run before the check for an open window, since expect, dump and menu deal with
    // its absence in their own words.
    if (entry->shape == Shape::Free) return entry->run(*this, a);
    if (!a.window) {
        fail(BadScript, "no window is open for '" + verb + "'");
        return std::nullopt;
    }
    a.event.window = a.window->handle;
    if (entry->shape == Shape::Window) return entry->run(*this, a);

    const std::string_view idText = word(a.rest);
    // word only narrows views, so idText still lies inside line and its end marks where the
    // untrimmed remainder begins. For "set 101  AB" that is "  AB".
    a.afterId = line.substr(static_cast<std::size_t>(idText.data() + idText.size() - line.data()));
    a.control = controlOf(*a.window, idText);
    if (!a.control) return std::nullopt;
    const ControlState& c = *a.control;
    a.event.control = c.id;
    a.label = std::string(controlKindName(c.kind)) + " " + std::to_string(c.id);
    if (!c.enabled || !c.visible) {
        // A control that is both disabled and hidden is reported as disabled.
        fail(BadScript, a.label + " is " + (c.enabled ? "hidden" : "disabled"));
        return std::nullopt;
    }
    if (std::find(entry->kinds.begin(), entry->kinds.end(), c.kind) == entry->kinds.end()) {
        fail(BadScript,
             verb + " wants " + std::string(entry->kindsName) + ", but " + a.label + " is not one");
        return std::nullopt;
    }
    return entry->run(*this, a);
}

// Looks only at the active window, so a dialog covered by a message box does not satisfy "expect
// dialog". Failures go through fail: BadScript when the line itself is wrong, Failed when the
// program shows something else.
bool ScriptDisplay::runExpectation(std::string_view what, std::string_view rest) {
    const ScreenState state = currentState();
    const WindowState* w = active(state);
    const std::string activeText = w ? describeOpen(*w) : std::string("none");
    if (what == "dialog") {
        const auto id = number(trim(rest));
        if (!id) {
            fail(BadScript, "expect dialog needs a template id");
            return false;
        }
        // Progress windows are accepted here too, provided their template id matches.
        if (!w || (w->kind != WindowKind::Dialog && w->kind != WindowKind::Progress) ||
            w->templateId != *id) {
            fail(Failed,
                 "expected dialog " + std::to_string(*id) + ", the active window is " + activeText);
            return false;
        }
        return true;
    }
    if (what == "message") {
        // The expected part is compared as written in the script, with case kept; quotes and
        // backslash sequences in it are not interpreted.
        if (!w || w->kind != WindowKind::Message || !contains(w->text, rest)) {
            fail(Failed, "expected a message containing " + quoted(rest) +
                             ", the active window is " + activeText);
            return false;
        }
        return true;
    }
    if (what == "text") {
        if (!w) {
            fail(Failed, "expected a text, but no window is open");
            return false;
        }
        const std::string_view idText = word(rest);
        const ControlState* c = controlOf(*w, idText);
        if (!c) return false;
        // With nothing after the id the control must be empty. This needs its own test, because
        // contains would accept any text for an empty needle.
        const bool ok = rest.empty() ? c->text.empty() : contains(c->text, rest);
        if (!ok) {
            fail(Failed, std::string(controlKindName(c->kind)) + " " + std::to_string(c->id) +
                             " holds " + quoted(c->text) + ", expected " +
                             (rest.empty() ? std::string("an empty text") : quoted(rest)));
            return false;
        }
        return true;
    }
    fail(BadScript, "unknown expectation '" + std::string(what) + "'");
    return false;
}

void ScriptDisplay::dump(const WindowState& w) {
    out_ << "dump " << describeOpen(w) << (w.enabled ? "" : " disabled") << "\n";
    if (w.kind == WindowKind::Message) out_ << "  text " << quoted(w.text) << "\n";
    for (const auto& c : w.controls) {
        out_ << "  " << controlKindName(c.kind) << " " << c.id << " " << quoted(c.text);
        if (!c.enabled) out_ << " disabled";
        if (!c.visible) out_ << " hidden";
        if (c.checked) out_ << " checked";
        if (c.focused) out_ << " focused";
        if (c.defaultButton) out_ << " default";
        // A limit of 0 is not printed.
        if (c.filter.maxLength > 0) out_ << " max " << c.filter.maxLength;
        if (c.filter.upperCase) out_ << " upper";
        if (!c.filter.picture.empty()) out_ << " picture " << quoted(c.filter.picture);
        out_ << "\n";
        if (c.kind == ControlKind::ListBox || c.kind == ControlKind::ComboBox) {
            for (std::size_t i = 0; i < c.lines.size(); ++i) {
                const bool sel = std::find(c.selection.begin(), c.selection.end(),
                                           static_cast<int>(i)) != c.selection.end();
                out_ << "    " << (sel ? "* " : "  ") << quoted(c.lines[i]) << "\n";
            }
        }
    }
    // The texts a pane shows now: those drawn since its last clear.
    for (const auto& pane : w.panes) {
        // Searching backwards finds the last Clear, and base() turns that into the command right
        // after it. For Text A, Clear, Text B, Text C the loop starts at B; without a Clear,
        // base() is the beginning and the whole drawing is listed.
        auto from = std::find_if(pane.drawing.rbegin(), pane.drawing.rend(), [](const auto& d) {
                        return d.type == DrawCommand::Type::Clear;
                    }).base();
        for (; from != pane.drawing.end(); ++from)
            if (from->type == DrawCommand::Type::Text)
                out_ << "  pane " << pane.id << " text " << quoted(from->text) << "\n";
    }
}

// If the script ended or failed earlier, the result already stands. Otherwise the first line still
// to be played becomes the failure.
ScriptDisplay::Result ScriptDisplay::finish() {
    if (!stopped_) {
        // The program ended on its own: whatever the script still asks for did not happen.
        while (next_ < lines_.size()) {
            const std::string_view line = trim(lines_[next_]);
            ++next_;
            // Blank lines and comments do not count as unplayed, so a script may end with them and
            // still pass.
            if (line.empty() || line.front() == '#') continue;
            current_ = next_;
            fail(Failed, "the program ended before this line");
            break;
        }
        // Set even when nothing was left, so a second call returns the same result without looking
        // at the lines again.
        stopped_ = true;
    }
    return result_;
}
