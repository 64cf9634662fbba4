/*
 * Keeps one window's state (place, focus, controls, panes, handlers) and turns input events into
 * changes of it. handleInput() resolves and checks the addressed control, then branches by event
 * type: keys pass the registered key handlers before the built-in editing, list, radio and dialog
 * keys, and typed text goes through typeInto(). Click events, keys and mnemonics meet in
 * clickControl(), and fire() runs the handler registered for the outcome. Changes to a shown
 * window reach zApp through notifyChanged(). Calls to zApp are guarded by exists(), so a window
 * can also be built and used without one.
 */
#include "platform/Window.h"

#include <algorithm>
#include <iostream>

#include "platform/zApp.h"

namespace {

// Window::Handler stores these as a plain int, so the header does not need the enum. Key handlers
// are kept in a list of their own, because they also match on stroke and phase and answer a bool.
enum HandlerType { kClick, kDoubleClick, kEditChange, kSelection, kFocus };

// The smallest a sized window gets, and how much of a moved one stays on the screen.
constexpr Size kMinSize{160, 80};
constexpr int kKeepInSight = 40;

ControlTemplate standInTemplate(int id) {
    ControlTemplate t;
    t.id = id;
    t.kind = ControlKind::Static;
    return t;
}

}  // namespace

// The switch has no default label, so a compiler can warn when a new kind is left out; the return
// after it covers values outside the enum.
std::string_view windowKindName(WindowKind kind) {
    switch (kind) {
        case WindowKind::MainFrame:
            return "main";
        case WindowKind::Dialog:
            return "dialog";
        case WindowKind::Message:
            return "message";
        case WindowKind::Progress:
            return "progress";
        case WindowKind::Viewer:
            return "viewer";
        case WindowKind::Help:
            return "help";
    }
    return "window";
}

// Without a zApp the handle is 0. windowCreated() runs while only the Window part exists, so a
// virtual call made on the window from there reaches Window's own version and not that of a
// derived class.
Window::Window(WindowKind kind, Window* owner, std::string caption, Rect rect)
    : handle_(zApp::exists() ? zApp::instance().newHandle() : 0),
      kind_(kind),
      owner_(owner),
      caption_(std::move(caption)),
      rect_(rect) {
    if (zApp::exists()) zApp::instance().windowCreated(*this);
}

// The members are still alive while windowDestroyed() runs, since they are destroyed after this
// body. The derived part is already gone by then.
Window::~Window() {
    if (zApp::exists()) zApp::instance().windowDestroyed(*this);
}

void Window::setCaption(std::string_view caption) {
    caption_ = std::string(caption);
    notifyChanged();
}

void Window::setOwner(Window* owner) {
    owner_ = owner;
    notifyChanged();
}

// rect_ is stored before sizeChanged(), so an override that reads rect() sees the new size. A move
// that keeps width and height skips that hook but still notifies.
void Window::move(Rect rect) {
    const bool sized = rect.w != rect_.w || rect.h != rect_.h;
    rect_ = rect;
    if (sized) sizeChanged();
    notifyChanged();
}

void Window::centre() {
    const Size screen = zApp::exists() ? zApp::instance().screenSize() : Size{1024, 768};
    Rect r = rect_;
    // A window larger than the screen gets a negative corner: 1101 wide on a 1024 screen gives -77
    // / 2 = -38.
    r.x = (screen.w - r.w) / 2;
    r.y = (screen.h - r.h) / 2;
    move(r);
}

// A second show() does nothing, so it does not report the window to zApp again. Without a zApp the
// window stays unshown, and a later call can still show it. shown_ is set first, so that a
// notifyChanged() made during windowShown() already passes on.
void Window::show() {
    if (shown_ || !zApp::exists()) return;
    shown_ = true;
    zApp::instance().windowShown(*this);
}

void Window::hide() {
    if (!shown_) return;
    shown_ = false;
    if (zApp::exists()) zApp::instance().windowHidden(*this);
}

void Window::enable(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    notifyChanged();
}

// With duplicate ids the control added first wins. The window keeps ownership of what is returned.
Control* Window::find(int id) const {
    for (const auto& c : controls_) {
        if (c->id() == id) return c.get();
    }
    return nullptr;
}

Control& Window::control(int id) {
    if (Control* c = find(id)) return *c;
    std::cerr << "window \"" << caption_ << "\" has no control " << id << "\n";
    standIn_ = std::make_unique<Control>(*this, standInTemplate(id), Rect{});
    return *standIn_;
}

// The vector holds pointers, so references handed out earlier stay valid when it grows. The order
// of adding matters: it is the Tab order, it forms the radio groups, and it ties a label to the
// control after it.
Control& Window::addControl(const ControlTemplate& templ, Rect pixels) {
    controls_.push_back(std::make_unique<Control>(*this, templ, pixels));
    notifyChanged();
    return *controls_.back();
}

zPane& Window::addPane(int id, Rect rect) {
    panes_.push_back(std::make_unique<zPane>(*this, id, rect));
    notifyChanged();
    return *panes_.back();
}

// Panes are searched apart from the controls, so a pane and a control may share an id.
zPane* Window::pane(int id) const {
    for (const auto& p : panes_) {
        if (p->id() == id) return p.get();
    }
    return nullptr;
}

// The id is not checked against controls_. focus_ changes before the handler runs, so a handler
// that sets the same focus again returns at once instead of recursing.
void Window::setFocus(int controlId) {
    if (focus_ == controlId) return;
    focus_ = controlId;
    notifyChanged();
    fire(kFocus, controlId);
}

// The selection is applied after setFocus(), and also when the focus was already there. Controls
// that take no typing get the focus alone.
void Window::setDialogFocus(int controlId) {
    setFocus(controlId);
    if (Control* c = find(controlId); c && c->takesTyping()) {
        const auto [start, end] = c->dialogFocusSelection();
        c->setSelection(start, end);
    }
}

void Window::onClick(int id, std::function<void()> handler) {
    handlers_.push_back({id, kClick, std::move(handler)});
}
void Window::onDoubleClick(int id, std::function<void()> handler) {
    handlers_.push_back({id, kDoubleClick, std::move(handler)});
}
void Window::onEditChange(int id, std::function<void()> handler) {
    handlers_.push_back({id, kEditChange, std::move(handler)});
}
void Window::onSelectionChange(int id, std::function<void()> handler) {
    handlers_.push_back({id, kSelection, std::move(handler)});
}
void Window::onFocus(int id, std::function<void()> handler) {
    handlers_.push_back({id, kFocus, std::move(handler)});
}
// The plain form registers the key with ModNone, for a stroke pressed without modifiers.
void Window::onKey(int id, Key key, KeyPhase phase, std::function<bool()> handler) {
    onKey(id, KeyStroke{key, ModNone}, phase, std::move(handler));
}
void Window::onKey(int id, KeyStroke key, KeyPhase phase, std::function<bool()> handler) {
    keyHandlers_.push_back({id, key, phase, std::move(handler)});
}

// Clears both lists for this id, key handlers included. Id 0 removes those registered for the
// window as a whole.
void Window::removeHandlers(int id) {
    std::erase_if(handlers_, [id](const Handler& h) { return h.id == id; });
    std::erase_if(keyHandlers_, [id](const KeyHandler& h) { return h.id == id; });
}

bool Window::hasHandler(int type, int id) const {
    return std::any_of(handlers_.begin(), handlers_.end(),
                       [&](const Handler& h) { return h.type == type && h.id == id; });
}

void Window::fire(int type, int id) {
    // The most recent handler of an id wins; a copy survives the handler removing itself.
    for (auto it = handlers_.rbegin(); it != handlers_.rend(); ++it) {
        if (it->type == type && it->id == id) {
            auto handler = it->handler;
            handler();
            return;
        }
    }
}

// Reports whether a handler was registered, not what it did; clickControl() uses the answer to
// choose between the handler and defaultClick().
bool Window::runClickHandler(int id) {
    if (!hasHandler(kClick, id)) return false;
    fire(kClick, id);
    return true;
}

void Window::focusGained() {
    fire(kFocus, 0);
}

void Window::closeRequested() {
    hide();
}

void Window::defaultClick(int id) {
    (void)id;
}

// A hidden window stays silent; its changes are picked up by describe() whenever that is next
// called.
void Window::notifyChanged() const {
    if (shown_ && zApp::exists()) zApp::instance().changed();
}

// Performs a click without looking at enabled() or visible(), which is left to the callers. The
// check state changes before the handler fires, so the handler reads the new state. Clicking a
// radio button that is already checked still fires. Kinds without a click answer false, which
// handleInput() turns into a refusal.
bool Window::clickControl(Control& c) {
    switch (c.kind()) {
        case ControlKind::CheckBox:
            c.setCheck(!c.checked());
            fire(kClick, c.id());
            return true;
        case ControlKind::RadioButton:
            for (Control* r : radioGroup(c)) r->setCheck(r == &c);
            fire(kClick, c.id());
            return true;
        case ControlKind::PushButton:
            setFocus(c.id());
            if (!runClickHandler(c.id())) defaultClick(c.id());
            return true;
        default:
            return false;
    }
}

// Moves the focus through the tab stops in the order the controls were added, wrapping at both
// ends.
void Window::focusNext(bool backwards) {
    std::vector<Control*> stops;
    for (const auto& c : controls_) {
        // A checked control is a stop even without WsTabStop, so Tab can enter a radio group at
        // its chosen button.
        if (c->enabled() && c->visible() && (c->templ().has(WsTabStop) || c->checked()))
            stops.push_back(c.get());
    }
    if (stops.empty()) return;
    auto it =
        std::find_if(stops.begin(), stops.end(), [&](Control* c) { return c->id() == focus_; });
    // -1 means the focus is on none of the stops: forward then starts at 0 and backward at n - 1.
    // With three stops, going back from 0 gives 2 and going forward from 2 gives (2 + 1) % 3 = 0.
    long i = it == stops.end() ? -1 : it - stops.begin();
    const long n = static_cast<long>(stops.size());
    i = backwards ? (i <= 0 ? n - 1 : i - 1) : (i + 1) % n;
    setDialogFocus(stops[static_cast<std::size_t>(i)]->id());
}

// The registered handlers come first, the newest before older ones, and one that answers false
// passes the key on to the next. After them come mnemonics and Shift+Tab, then the keys of the
// target control, and last the keys of the dialog. The built-in keys act on Down alone.
bool Window::handleKey(const InputEvent& event) {
    const KeyPhase phase = event.type == InputEvent::Type::KeyDown ? KeyPhase::Down : KeyPhase::Up;
    // The control named by the event goes before the remembered focus.
    const int where = event.control != 0 ? event.control : focus_;
    for (auto it = keyHandlers_.rbegin(); it != keyHandlers_.rend(); ++it) {
        if (it->phase != phase || !(it->key == event.key)) continue;
        if (it->id != 0 && it->id != where) continue;
        auto handler = it->handler;
        if (handler()) return true;
    }
    if (phase != KeyPhase::Down) return false;
    const Key key = event.key.key;
    const bool letter = (key >= Key::LetterA && key <= Key::LetterZ) ||
                        (key >= Key::Digit0 && key <= static_cast<Key>('9'));
    if (event.key.modifiers == ModAlt && letter) return mnemonic(static_cast<char>(key));
    if (event.key == KeyStroke{Key::Tab, ModShift}) {
        focusNext(true);
        return true;
    }
    // From here on the keys are plain ones; a stroke with modifiers that got this far is left
    // untaken.
    if (event.key.modifiers != ModNone) return false;
    Control* target = find(where);
    if (target && target->enabled() && target->visible()) {
        // Editing is tried before the list, so in a combo that takes typing Backspace edits the
        // text while Up and Down, which editKey() declines, go on to listKey().
        if (target->takesTyping() && editKey(*target, key)) return true;
        if ((target->kind() == ControlKind::ListBox || target->kind() == ControlKind::ComboBox) &&
            listKey(*target, key))
            return true;
        if (target->kind() == ControlKind::RadioButton && radioKey(*target, key)) return true;
    }
    switch (key) {
        case Key::Tab:
            focusNext(false);
            return true;
        case Key::Enter: {
            // A push button that is the target takes Enter itself. Otherwise the button with
            // BsDefPushButton is used, the last one if there are several, and failing that the
            // control IdOk. Enter counts as taken even when the button found is disabled or
            // hidden.
            if (!target || target->kind() != ControlKind::PushButton) {
                target = nullptr;
                for (const auto& c : controls_) {
                    if (c->kind() == ControlKind::PushButton && c->templ().has(BsDefPushButton))
                        target = c.get();
                }
                if (!target) target = find(IdOk);
            }
            if (target && target->enabled() && target->visible()) clickControl(*target);
            return true;
        }
        case Key::Escape: {
            if (kind_ == WindowKind::MainFrame) return false;
            Control* cancel = find(IdCancel);
            // A Cancel button that is disabled or hidden blocks Escape: the key is taken but the
            // window stays. A window with no Cancel at all can still be closed this way.
            if (cancel && (!cancel->enabled() || !cancel->visible())) return true;
            closeRequested();
            return true;
        }
        case Key::Space:
            if (target && target->enabled() && target->kind() != ControlKind::Edit)
                clickControl(*target);
            return true;
        default:
            return false;
    }
}

// False hands the key back to handleKey(), which goes on with its other meanings. True means the
// key was used up, even if nothing changed, as the edit handler fires only for a real change of
// the text.
bool Window::editKey(Control& c, Key key) {
    const bool readOnly = c.templ().has(EsReadOnly);
    bool changedText = false;
    switch (key) {
        case Key::Backspace:
            if (readOnly) return false;
            changedText = c.deleteBackward();
            break;
        case Key::Delete:
            if (readOnly) return false;
            changedText = c.deleteForward();
            break;
        case Key::Enter:
            // A multi-line edit breaks the line at the caret; a single line leaves Enter to the
            // default button.
            if (!c.isMultiLine() || readOnly) return false;
            changedText = c.replaceSelection("\n");
            break;
        default:
            return false;
    }
    if (changedText) fire(kEditChange, c.id());
    return true;
}

bool Window::listKey(Control& c, Key key) {
    const int n = c.count();
    const std::vector<int> selected = c.selectedIndexes();
    // The last selected index serves as the current line, and -1 stands for no selection.
    const int current = selected.empty() ? -1 : selected.back();
    // A page is the number of rows that fit, less one so that a line stays in view, and at least
    // 1. With a height of 100 and a character height of 18 that is 100 / 20 - 1 = 4 lines.
    const int page = std::max(1, c.rect().h / (font_.charHeight() + 2) - 1);
    // A combo that takes typing keeps Home and End for its edit.
    const bool typing = c.takesTyping();
    int to = 0;
    switch (key) {
        case Key::Down:
            // The move stops at the last line instead of wrapping. With nothing selected, current
            // + 1 is 0, so Down picks the first line.
            to = std::min(n - 1, current + 1);
            break;
        case Key::Up:
            to = std::max(0, current - 1);
            break;
        case Key::PageDown:
            to = std::min(n - 1, current + page);
            break;
        case Key::PageUp:
            to = std::max(0, current - page);
            break;
        case Key::Home:
            if (typing) return false;
            to = 0;
            break;
        case Key::End:
            if (typing) return false;
            to = n - 1;
            break;
        default:
            return false;
    }
    // An empty list still takes the key, so it does not fall through to the dialog keys; n - 1
    // would be -1 here.
    if (n == 0 || to < 0) return true;
    // Several selected lines collapse to one even if the target is the current line. Otherwise
    // pressing a key at the end of the list fires nothing.
    if (to != current || selected.size() != 1) {
        c.select(to);
        fire(kSelection, c.id());
    }
    return true;
}

// c has to be one of controls_, as the walk starts at its place there. For radio buttons A, B, C,
// D with WsGroup on A and C, asking for B goes back to A, stops before C and gives A and B.
std::vector<Control*> Window::radioGroup(const Control& c) const {
    // The run of radio buttons around c, split where WS_GROUP starts one.
    auto first = std::find_if(controls_.begin(), controls_.end(),
                              [&](const auto& p) { return p.get() == &c; });
    while (first != controls_.begin() && !(*first)->templ().has(WsGroup) &&
           (*(first - 1))->kind() == ControlKind::RadioButton)
        --first;
    std::vector<Control*> group;
    for (auto j = first; j != controls_.end(); ++j) {
        if ((*j)->kind() != ControlKind::RadioButton) break;
        if (j != first && (*j)->templ().has(WsGroup)) break;
        group.push_back(j->get());
    }
    return group;
}

bool Window::radioKey(Control& c, Key key) {
    int step = 0;
    if (key == Key::Up || key == Key::Left) step = -1;
    if (key == Key::Down || key == Key::Right) step = 1;
    if (step == 0) return false;
    std::vector<Control*> group = radioGroup(c);
    // Disabled and hidden buttons are dropped before stepping, so the arrows jump over them.
    std::erase_if(group, [](const Control* r) { return !r->enabled() || !r->visible(); });
    const auto at = std::find(group.begin(), group.end(), &c);
    if (at == group.end()) return true;
    const long size = static_cast<long>(group.size());
    // Adding size keeps the remainder from going negative: in a group of three, Up from the first
    // gives (0 - 1 + 3) % 3 = 2.
    Control* next = group[static_cast<std::size_t>(((at - group.begin()) + step + size) % size)];
    setFocus(next->id());
    // The click checks the new button, clears the others and runs its click handler, so an arrow
    // key has the same effect as choosing the button directly.
    clickControl(*next);
    return true;
}

// Collects the controls that answer to the letter, then focuses the first. With several candidates
// the focus moves without a click, so a shared letter cannot set off a button by itself. False
// means that no control took the letter.
bool Window::mnemonic(char letter) {
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    const long n = static_cast<long>(controls_.size());
    // Edits, lists and combos are left out because their text is content, not a caption; they are
    // reached through the label before them.
    auto has = [&](const Control& c) {
        return c.visible() && c.kind() != ControlKind::Edit && c.kind() != ControlKind::ListBox &&
               c.kind() != ControlKind::ComboBox && mnemonicOf(c.text()) == letter;
    };
    // A label passes its letter on to the control after it.
    auto targetOf = [&](long i) -> Control* {
        Control& c = *controls_[static_cast<std::size_t>(i)];
        if (c.kind() != ControlKind::Static && c.kind() != ControlKind::GroupBox)
            return c.enabled() ? &c : nullptr;
        // Disabled, hidden and further label controls are skipped, so a label may lead to a
        // control well after it.
        for (long j = i + 1; j < n; ++j) {
            Control& d = *controls_[static_cast<std::size_t>(j)];
            if (d.enabled() && d.visible() && d.kind() != ControlKind::Static &&
                d.kind() != ControlKind::GroupBox)
                return &d;
        }
        return nullptr;
    };
    std::vector<Control*> targets;
    long start = 0;
    for (long i = 0; i < n; ++i) {
        // Id 0 means no focus, so controls with that id do not shift the start. With four controls
        // and the focus on index 1 the search visits 2, 3, 0, 1; the focused control comes last
        // and is still found when it is the sole match.
        if (controls_[static_cast<std::size_t>(i)]->id() == focus_ && focus_ != 0) start = i + 1;
    }
    // From the control after the focus on, so that pressing a shared letter again moves on.
    for (long k = 0; k < n; ++k) {
        const long i = (start + k) % n;
        if (!has(*controls_[static_cast<std::size_t>(i)])) continue;
        // A control can be reached both by its own letter and through a label. It is counted once,
        // or it would look like a shared letter and not be clicked.
        if (Control* t = targetOf(i);
            t && std::find(targets.begin(), targets.end(), t) == targets.end())
            targets.push_back(t);
    }
    if (targets.empty()) return false;
    Control& t = *targets.front();
    const bool acts = targets.size() == 1 &&
                      (t.kind() == ControlKind::PushButton || t.kind() == ControlKind::CheckBox ||
                       t.kind() == ControlKind::RadioButton);
    setDialogFocus(t.id());
    if (acts) clickControl(t);
    return true;
}

// False is a refusal and comes with a reason. Text that finds nothing to act on still counts as
// delivered.
bool Window::typeInto(Control* c, std::string_view text, std::string* reason) {
    if (!c) return true;  // nothing here takes typing
    if (c->takesTyping()) {
        if (c->templ().has(EsReadOnly)) {
            *reason = "control " + std::to_string(c->id()) + " takes no typing";
            return false;
        }
        if (c->replaceSelection(text)) fire(kEditChange, c->id());
        return true;
    }
    // The empty case has to leave before front() is called. The cast to unsigned char is needed
    // because toupper() is undefined for negative values other than EOF.
    if (text.empty()) return true;
    const char first = static_cast<char>(std::toupper(static_cast<unsigned char>(text.front())));
    if (c->kind() == ControlKind::ListBox || c->kind() == ControlKind::ComboBox) {
        const std::vector<int> selected = c->selectedIndexes();
        const int current = selected.empty() ? -1 : selected.back();
        if (first == ' ') {
            // Space toggles the current line of a multiple-selection list; in a single-selection
            // list it is taken without effect.
            if (c->multipleSelection() && current >= 0) {
                c->setSelected(current, !c->isSelected(current));
                fire(kSelection, c->id());
            }
            return true;
        }
        // Type-ahead: the next line that starts with the letter.
        const int n = c->count();
        for (int k = 1; k <= n; ++k) {
            // The search starts after the current line and ends on it. With 5 lines and current 2
            // it visits 3, 4, 0, 1, 2; with no selection it starts at (-1 + 1 + 5) % 5 = 0.
            const int j = (current + k + n) % n;
            const std::string& line = c->line(j);
            const auto at = line.find_first_not_of(' ');
            if (at != std::string::npos &&
                std::toupper(static_cast<unsigned char>(line[at])) == first) {
                if (j != current || selected.size() != 1) {
                    c->select(j);
                    fire(kSelection, c->id());
                }
                break;
            }
        }
        return true;
    }
    if (first == ' ') {
        if (c->enabled()) clickControl(*c);
        return true;
    }
    mnemonic(first);
    return true;
}

// Applies a move, a sizing or a maximize request from the user. False means the window does not
// allow it: main frames refuse both kinds of event, and windows that are not sizable refuse
// Maximize but can be moved.
bool Window::placed(const InputEvent& event) {
    if (kind_ == WindowKind::MainFrame) return false;
    const Size screen = zApp::exists() ? zApp::instance().screenSize() : Size{1024, 768};
    if (event.type == InputEvent::Type::Maximize) {
        // Asking for the state the window already has succeeds without a change. This also keeps a
        // repeated maximize from overwriting restored_ with the maximized rect.
        if (!sizable_ || event.on == maximized_) return sizable_;
        if (event.on) {
            restored_ = rect_;
            maximized_ = true;
            Rect area = event.rect;
            area.w = std::clamp(area.w, 1, std::max(screen.w, 1));
            area.h = std::clamp(area.h, 1, std::max(screen.h, 1));
            move(area);
        } else {
            // The flag changes before move(), so sizeChanged() and the notification see the new
            // state.
            maximized_ = false;
            move(restored_);
        }
        return true;
    }
    if (maximized_) {
        // Maximized: a new room for it (the page changed size) keeps it maximized.
        if (event.rect.w > 0 && event.rect.h > 0) move(event.rect);
        return true;
    }
    Rect r = rect_;
    if (sizable_ && event.rect.w > 0 && event.rect.h > 0) {
        // The upper bound is raised to the minimum because std::clamp needs low <= high, even on a
        // tiny screen. On a screen 1024 wide, a request for 50 becomes 160 and one for 2000
        // becomes 1024.
        r.w = std::clamp(event.rect.w, kMinSize.w, std::max(screen.w, kMinSize.w));
        r.h = std::clamp(event.rect.h, kMinSize.h, std::max(screen.h, kMinSize.h));
    }
    // Some of the window stays on the screen, where it can be taken again.
    r.x = std::clamp(event.rect.x, kKeepInSight - r.w, std::max(screen.w - kKeepInSight, 0));
    r.y = std::clamp(event.rect.y, 0, std::max(screen.h - kKeepInSight, 0));
    move(r);
    return true;
}

bool Window::handleInput(const InputEvent& event, std::string* reason) {
    using T = InputEvent::Type;
    Control* c = nullptr;
    const bool paneEvent = event.type == T::Scroll;
    // Scroll events carry a pane id, and menu events are refused below whatever their id, so
    // neither is looked up as a control. For the rest, a control that is unknown, hidden or
    // disabled refuses the event before anything changes.
    if (event.control != 0 && !paneEvent && event.type != T::MenuCommand &&
        event.type != T::MenuSelect) {
        c = find(event.control);
        if (!c) {
            *reason = "there is no control " + std::to_string(event.control);
            return false;
        }
        if (!c->visible()) {
            *reason = "control " + std::to_string(event.control) + " is hidden";
            return false;
        }
        if (!c->enabled()) {
            *reason = "control " + std::to_string(event.control) + " is disabled";
            return false;
        }
    }
    auto needControl = [&](const char* what) {
        if (c) return true;
        *reason = std::string(what) + " needs a control";
        return false;
    };
    switch (event.type) {
        case T::KeyDown:
        case T::KeyUp:
            // A key press moves the focus to its control first; a release leaves the focus alone.
            // The answer of handleKey() is dropped, since a key that nobody uses is not a refused
            // event.
            if (c && event.type == T::KeyDown && c->id() != focus_) setFocus(c->id());
            handleKey(event);
            return true;
        case T::Char:
            // Typed keys go where the focus is when they arrive, as the page sent them in order.
            if (c && c->id() != focus_) setFocus(c->id());
            return typeInto(c ? c : find(focus_), event.text, reason);
        case T::SetText: {
            if (!needControl("typing")) return false;
            if (!c->takesTyping() || c->templ().has(EsReadOnly)) {
                *reason = "control " + std::to_string(c->id()) + " takes no typing";
                return false;
            }
            if (c->id() != focus_) setFocus(c->id());
            const std::string before = c->text();
            c->typeText(event.text, true);
            // The texts are compared so that setting the same text again does not fire the edit
            // handler.
            if (c->text() != before) fire(kEditChange, c->id());
            return true;
        }
        case T::Caret: {
            Control* edit = c ? c : find(focus_);
            if (!edit || !edit->takesTyping() || event.selection.size() != 2) {
                *reason = "a caret needs an edit and its start and end";
                return false;
            }
            edit->setSelection(static_cast<std::size_t>(event.selection[0]),
                               static_cast<std::size_t>(event.selection[1]));
            return true;
        }
        case T::Move:
        case T::Maximize:
            if (!placed(event)) {
                *reason = "this window stays where it is";
                return false;
            }
            return true;
        case T::Click:
            if (!needControl("a click")) return false;
            if (!clickControl(*c)) {
                *reason = "control " + std::to_string(c->id()) + " cannot be clicked";
                return false;
            }
            return true;
        case T::Check:
            if (!needControl("check")) return false;
            if (c->kind() != ControlKind::CheckBox && c->kind() != ControlKind::RadioButton) {
                *reason = "control " + std::to_string(c->id()) + " is not a check box";
                return false;
            }
            // Clicking a check box toggles it, so comparing with the wanted state keeps a repeated
            // Check event from undoing the first.
            if (c->checked() != event.on) clickControl(*c);
            return true;
        case T::Select:
        case T::DoubleClick: {
            if (!needControl("a selection")) return false;
            if (c->kind() != ControlKind::ListBox && c->kind() != ControlKind::ComboBox) {
                *reason = "control " + std::to_string(c->id()) + " is not a list";
                return false;
            }
            // The whole selection is checked before the focus or the list is touched, so a refused
            // event leaves both as they were.
            for (const int i : event.selection) {
                if (i < 0 || i >= c->count()) {
                    *reason =
                        "list " + std::to_string(c->id()) + " has no line " + std::to_string(i);
                    return false;
                }
            }
            if (c->id() != focus_) setFocus(c->id());
            // A double click without a selection keeps the lines as they are; an empty Select is a
            // real request and clears them.
            if (event.type == T::Select || !event.selection.empty()) {
                const auto before = c->selectedIndexes();
                if (c->multipleSelection() && event.type == T::Select) {
                    for (int i = 0; i < c->count(); ++i)
                        c->setSelected(i, std::find(event.selection.begin(), event.selection.end(),
                                                    i) != event.selection.end());
                } else {
                    c->select(event.selection.empty() ? -1 : event.selection.front());
                }
                // The selection handler fires for a real change only, and before the double-click
                // handler, which therefore finds the list already updated.
                if (c->selectedIndexes() != before) fire(kSelection, c->id());
            }
            if (event.type == T::DoubleClick) fire(kDoubleClick, c->id());
            return true;
        }
        case T::Focus:
            if (event.control == 0) {
                focusGained();
            } else {
                setFocus(event.control);
            }
            return true;
        case T::Scroll: {
            zPane* p = pane(event.control);
            if (!p) {
                *reason = "there is no pane " + std::to_string(event.control);
                return false;
            }
            p->scrolled(event.on, event.position);
            return true;
        }
        case T::Close:
            closeRequested();
            return true;
        case T::MenuSelect:
        case T::MenuCommand:
            *reason = "this window has no menu";
            return false;
        case T::Resize:
        case T::EndOfInput:
            return true;
    }
    return true;
}

// Takes a snapshot for display, with the owner given as a handle, or 0 for none. It reads through
// owner_, so that pointer has to be replaced by setOwner() before the owner goes away.
WindowState Window::describe() const {
    WindowState s;
    s.handle = handle_;
    s.kind = kind_;
    s.caption = caption_;
    s.rect = rect_;
    s.enabled = enabled_;
    s.sizable = sizable_;
    s.maximized = maximized_;
    s.owner = owner_ ? owner_->handle() : 0;
    s.font = font_;
    for (const auto& c : controls_) s.controls.push_back(c->describe());
    for (const auto& p : panes_) s.panes.push_back(p->describe());
    s.focusControl = focus_;
    return s;
}

// Null is accepted and does nothing. window_ is set only if this object did the disabling: when
// two are nested on one window, the inner one finds it disabled, stays empty and leaves the
// enabling to the outer one.
ScopedDisable::ScopedDisable(Window* window) {
    if (window && window->enabled()) {
        window->disable();
        window_ = window;
    }
}

ScopedDisable::~ScopedDisable() {
    // The window may have been closed meanwhile.
    if (window_ && zApp::exists() && zApp::instance().isAlive(window_)) window_->enable();
}
