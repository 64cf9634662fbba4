#include "platform/Window.h"

#include <algorithm>
#include <iostream>

#include "platform/zApp.h"

namespace {

enum HandlerType { kClick, kDoubleClick, kEditChange, kSelection, kFocus };

ControlTemplate standInTemplate(int id) {
    ControlTemplate t;
    t.id = id;
    t.kind = ControlKind::Static;
    return t;
}

}  // namespace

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

Window::Window(WindowKind kind, Window* owner, std::string caption, Rect rect)
    : handle_(zApp::exists() ? zApp::instance().newHandle() : 0),
      kind_(kind),
      owner_(owner),
      caption_(std::move(caption)),
      rect_(rect) {
    if (zApp::exists()) zApp::instance().windowCreated(*this);
}

Window::~Window() {
    if (zApp::exists()) zApp::instance().windowDestroyed(*this);
}

void Window::setCaption(std::string_view caption) {
    caption_ = std::string(caption);
    notifyChanged();
}

void Window::move(Rect rect) {
    rect_ = rect;
    notifyChanged();
}

void Window::centre() {
    const Size screen = zApp::exists() ? zApp::instance().screenSize() : Size{1024, 768};
    Rect r = rect_;
    r.x = (screen.w - r.w) / 2;
    r.y = (screen.h - r.h) / 2;
    move(r);
}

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

zPane* Window::pane(int id) const {
    for (const auto& p : panes_) {
        if (p->id() == id) return p.get();
    }
    return nullptr;
}

void Window::setFocus(int controlId) {
    if (focus_ == controlId) return;
    focus_ = controlId;
    notifyChanged();
    fire(kFocus, controlId);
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
void Window::onKey(int id, Key key, KeyPhase phase, std::function<bool()> handler) {
    onKey(id, KeyStroke{key, ModNone}, phase, std::move(handler));
}
void Window::onKey(int id, KeyStroke key, KeyPhase phase, std::function<bool()> handler) {
    keyHandlers_.push_back({id, key, phase, std::move(handler)});
}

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

void Window::notifyChanged() const {
    if (shown_ && zApp::exists()) zApp::instance().changed();
}

bool Window::clickControl(Control& c) {
    switch (c.kind()) {
        case ControlKind::CheckBox:
            c.setCheck(!c.checked());
            fire(kClick, c.id());
            return true;
        case ControlKind::RadioButton: {
            // The group: the run of radio buttons around c, split where WS_GROUP starts one.
            auto it = std::find_if(controls_.begin(), controls_.end(),
                                   [&](const auto& p) { return p.get() == &c; });
            auto first = it;
            while (first != controls_.begin() && !(*first)->templ().has(WsGroup) &&
                   (*(first - 1))->kind() == ControlKind::RadioButton)
                --first;
            for (auto j = first; j != controls_.end(); ++j) {
                if ((*j)->kind() != ControlKind::RadioButton) break;
                if (j != first && (*j)->templ().has(WsGroup)) break;
                (*j)->setCheck(j->get() == &c);
            }
            fire(kClick, c.id());
            return true;
        }
        case ControlKind::PushButton:
            setFocus(c.id());
            if (!runClickHandler(c.id())) defaultClick(c.id());
            return true;
        default:
            return false;
    }
}

void Window::focusNext(bool backwards) {
    std::vector<Control*> stops;
    for (const auto& c : controls_) {
        if (c->enabled() && c->visible() && (c->templ().has(WsTabStop) || c->checked()))
            stops.push_back(c.get());
    }
    if (stops.empty()) return;
    auto it =
        std::find_if(stops.begin(), stops.end(), [&](Control* c) { return c->id() == focus_; });
    long i = it == stops.end() ? -1 : it - stops.begin();
    const long n = static_cast<long>(stops.size());
    i = backwards ? (i <= 0 ? n - 1 : i - 1) : (i + 1) % n;
    setFocus(stops[static_cast<std::size_t>(i)]->id());
}

bool Window::handleKey(const InputEvent& event) {
    const KeyPhase phase = event.type == InputEvent::Type::KeyDown ? KeyPhase::Down : KeyPhase::Up;
    const int where = event.control != 0 ? event.control : focus_;
    for (auto it = keyHandlers_.rbegin(); it != keyHandlers_.rend(); ++it) {
        if (it->phase != phase || !(it->key == event.key)) continue;
        if (it->id != 0 && it->id != where) continue;
        auto handler = it->handler;
        if (handler()) return true;
    }
    if (phase != KeyPhase::Down || event.key.modifiers != ModNone) return false;
    switch (event.key.key) {
        case Key::Tab:
            focusNext(false);
            return true;
        case Key::Enter: {
            Control* target = find(where);
            if (target && target->kind() == ControlKind::Edit && target->isMultiLine()) {
                target->typeText("\n", false);
                fire(kEditChange, target->id());
                return true;
            }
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
            if (cancel && (!cancel->enabled() || !cancel->visible())) return true;
            closeRequested();
            return true;
        }
        case Key::Backspace: {
            Control* target = find(where);
            if (!target || !target->takesTyping() || target->templ().has(EsReadOnly) ||
                target->text().empty())
                return false;
            std::string text = target->text();
            text.pop_back();
            target->typeText(text, true);
            fire(kEditChange, target->id());
            return true;
        }
        case Key::Space: {
            Control* target = find(where);
            if (target && target->enabled() && target->kind() != ControlKind::Edit)
                clickControl(*target);
            return true;
        }
        default:
            return false;
    }
}

bool Window::handleInput(const InputEvent& event, std::string* reason) {
    using T = InputEvent::Type;
    Control* c = nullptr;
    const bool paneEvent = event.type == T::Scroll;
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
            if (c && event.type == T::KeyDown && c->id() != focus_) setFocus(c->id());
            handleKey(event);
            return true;
        case T::Char:
        case T::SetText: {
            if (!needControl("typing")) return false;
            if (!c->takesTyping() || c->templ().has(EsReadOnly)) {
                *reason = "control " + std::to_string(c->id()) + " takes no typing";
                return false;
            }
            if (c->id() != focus_) setFocus(c->id());
            const std::string before = c->text();
            c->typeText(event.text, event.type == T::SetText);
            if (c->text() != before) fire(kEditChange, c->id());
            return true;
        }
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
            if (c->checked() != event.on) clickControl(*c);
            return true;
        case T::Select:
        case T::DoubleClick: {
            if (!needControl("a selection")) return false;
            if (c->kind() != ControlKind::ListBox && c->kind() != ControlKind::ComboBox) {
                *reason = "control " + std::to_string(c->id()) + " is not a list";
                return false;
            }
            for (const int i : event.selection) {
                if (i < 0 || i >= c->count()) {
                    *reason =
                        "list " + std::to_string(c->id()) + " has no line " + std::to_string(i);
                    return false;
                }
            }
            if (c->id() != focus_) setFocus(c->id());
            if (event.type == T::Select || !event.selection.empty()) {
                const auto before = c->selectedIndexes();
                if (c->multipleSelection() && event.type == T::Select) {
                    for (int i = 0; i < c->count(); ++i)
                        c->setSelected(i, std::find(event.selection.begin(), event.selection.end(),
                                                    i) != event.selection.end());
                } else {
                    c->select(event.selection.empty() ? -1 : event.selection.front());
                }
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

WindowState Window::describe() const {
    WindowState s;
    s.handle = handle_;
    s.kind = kind_;
    s.caption = caption_;
    s.rect = rect_;
    s.enabled = enabled_;
    s.owner = owner_ ? owner_->handle() : 0;
    s.font = font_;
    for (const auto& c : controls_) s.controls.push_back(c->describe());
    for (const auto& p : panes_) s.panes.push_back(p->describe());
    s.focusControl = focus_;
    return s;
}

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
