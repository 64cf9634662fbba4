#include "platform/Window.h"

#include <algorithm>
#include <cctype>
#include <iostream>

#include "platform/zApp.h"

namespace {

enum HandlerType { kClick, kDoubleClick, kEditChange, kSelection, kFocus };

bool takesTyping(const Control& c) {
    return c.kind() == ControlKind::Edit ||
           (c.kind() == ControlKind::ComboBox && !c.templ().has(CbsDropDownList));
}

std::string upperText(std::string_view s) {
    std::string out(s);
    for (auto& ch : out) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return out;
}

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

// ---------------------------------------------------------------------------------- Control

Control::Control(Window& window, const ControlTemplate& templ, Rect pixels)
    : window_(window), templ_(templ), pixels_(pixels) {
    enabled_ = !templ.has(WsDisabled);
    visible_ = !templ.has(WsHidden);
    if (templ.kind != ControlKind::Edit && templ.kind != ControlKind::ListBox &&
        templ.kind != ControlKind::ComboBox)
        text_ = templ.text;
}

std::string Control::text() const {
    if (kind() == ControlKind::ListBox ||
        (kind() == ControlKind::ComboBox && !takesTyping(*this))) {
        const int i = selectedIndex();
        return i < 0 ? std::string() : lines_[static_cast<std::size_t>(i)];
    }
    return text_;
}

void Control::setText(std::string_view text) {
    if (kind() == ControlKind::ListBox ||
        (kind() == ControlKind::ComboBox && !takesTyping(*this))) {
        // A list shows a text by selecting the line that holds it.
        const auto it = std::find(lines_.begin(), lines_.end(), text);
        select(it == lines_.end() ? -1 : static_cast<int>(it - lines_.begin()));
        return;
    }
    std::string t(text);
    if (const std::size_t limit = textLimit(); limit > 0 && t.size() > limit) t.resize(limit);
    if (t == text_) return;
    text_ = std::move(t);
    changed();
}

std::string Control::typeText(std::string_view text, bool replace) {
    std::string typed(text);
    if (upperCase()) typed = upperText(typed);
    std::string result =
        picture_.type(replace ? std::string_view() : std::string_view(text_), typed);
    if (limit_ > 0 && result.size() > limit_) result.resize(limit_);
    if (result != text_) {
        text_ = result;
        changed();
    }
    return text_;
}

void Control::enable(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    changed();
}

void Control::show(bool on) {
    if (visible_ == on) return;
    visible_ = on;
    changed();
}

void Control::setCheck(bool on) {
    if (checked_ == on) return;
    checked_ = on;
    changed();
}

void Control::setPicture(const Picture& picture) {
    picture_ = picture;
    changed();
}

void Control::limitText(std::size_t n) {
    limit_ = n;
    if (n > 0 && text_.size() > n) text_.resize(n);
    changed();
}

std::size_t Control::textLimit() const {
    const std::size_t p = picture_.maxLength();
    if (limit_ == 0) return p;
    if (p == 0) return limit_;
    return std::min(limit_, p);
}

bool Control::upperCase() const {
    return templ_.has(EsUpperCase) || picture_.upperCase();
}

EditFilter Control::filter() const {
    EditFilter f;
    f.maxLength = static_cast<int>(textLimit());
    f.upperCase = upperCase();
    f.allowedChars = picture_.allowedChars();
    f.picture = picture_.source();
    return f;
}

void Control::clear() {
    lines_.clear();
    data_.clear();
    selected_.clear();
    changed();
}

int Control::addLine(std::string_view text, long data) {
    auto pos = lines_.end();
    if (templ_.has(LbsSort)) pos = std::upper_bound(lines_.begin(), lines_.end(), text);
    const auto index = pos - lines_.begin();
    lines_.insert(pos, std::string(text));
    data_.insert(data_.begin() + index, data);
    selected_.insert(selected_.begin() + index, false);
    changed();
    return static_cast<int>(index);
}

void Control::deleteLine(int index) {
    if (index < 0 || index >= count()) return;
    lines_.erase(lines_.begin() + index);
    data_.erase(data_.begin() + index);
    selected_.erase(selected_.begin() + index);
    changed();
}

const std::string& Control::line(int index) const {
    static const std::string empty;
    if (index < 0 || index >= count()) return empty;
    return lines_[static_cast<std::size_t>(index)];
}

long Control::lineData(int index) const {
    if (index < 0 || index >= count()) return 0;
    return data_[static_cast<std::size_t>(index)];
}

int Control::findLine(std::string_view prefix, int from) const {
    for (int i = std::max(from, 0); i < count(); ++i) {
        if (std::string_view(lines_[static_cast<std::size_t>(i)]).starts_with(prefix)) return i;
    }
    return -1;
}

int Control::selectedIndex() const {
    for (int i = 0; i < count(); ++i) {
        if (selected_[static_cast<std::size_t>(i)]) return i;
    }
    return -1;
}

void Control::select(int index) {
    std::fill(selected_.begin(), selected_.end(), false);
    if (index >= 0 && index < count()) {
        selected_[static_cast<std::size_t>(index)] = true;
        if (takesTyping(*this)) text_ = lines_[static_cast<std::size_t>(index)];
    }
    changed();
}

void Control::setSelected(int index, bool on) {
    if (index < 0 || index >= count()) return;
    if (!multipleSelection() && on) {
        select(index);
        return;
    }
    selected_[static_cast<std::size_t>(index)] = on;
    changed();
}

bool Control::isSelected(int index) const {
    return index >= 0 && index < count() && selected_[static_cast<std::size_t>(index)];
}

std::vector<int> Control::selectedIndexes() const {
    std::vector<int> out;
    for (int i = 0; i < count(); ++i) {
        if (selected_[static_cast<std::size_t>(i)]) out.push_back(i);
    }
    return out;
}

bool Control::multipleSelection() const {
    return kind() == ControlKind::ListBox &&
           (templ_.has(LbsMultipleSel) || templ_.has(LbsExtendedSel));
}

void Control::setFocus() {
    window_.setFocus(id());
}

bool Control::focused() const {
    return window_.focusId() == id() && id() != 0;
}

ControlState Control::describe() const {
    ControlState s;
    s.id = id();
    s.kind = kind();
    s.text = text();
    // A password never leaves the layer: displays and transcripts get one '*' per character.
    if (kind() == ControlKind::Edit && templ_.has(EsPassword)) s.text.assign(text_.size(), '*');
    s.rect = pixels_;
    s.style = templ_.style;
    s.enabled = enabled_;
    s.visible = visible_;
    s.focused = focused();
    s.checked = checked_;
    s.defaultButton = kind() == ControlKind::PushButton && templ_.has(BsDefPushButton);
    s.lines = lines_;
    s.selection = selectedIndexes();
    s.multipleSelection = multipleSelection();
    if (takesTyping(*this)) s.filter = filter();
    return s;
}

void Control::changed() const {
    window_.notifyChanged();
}

// ------------------------------------------------------------------------------------ zPane

namespace {
// A picture that keeps growing without a repaint is redrawn from scratch past this size.
constexpr std::size_t kMaxDrawCommands = 400;
}  // namespace

zPane::zPane(Window& window, int id, Rect rect) : window_(window), id_(id), rect_(rect) {}

void zPane::setRect(Rect rect) {
    if (rect == rect_) return;
    rect_ = rect;
    invalidate();
}

void zPane::setBackground(Color color) {
    background_ = color;
    window_.notifyChanged();
}

void zPane::onPaint(std::function<void(zPane&)> handler) {
    paint_ = std::move(handler);
    invalidate();
}

void zPane::invalidate() {
    if (painting_) return;
    painting_ = true;
    drawing_.clear();
    DrawCommand clear;
    clear.type = DrawCommand::Type::Clear;
    clear.color = background_;
    drawing_.push_back(clear);
    if (paint_) paint_(*this);
    painting_ = false;
    window_.notifyChanged();
}

void zPane::push(DrawCommand command) {
    if (!painting_ && paint_ && drawing_.size() >= kMaxDrawCommands) {
        invalidate();
        return;  // the repaint drew the current picture, this command included
    }
    drawing_.push_back(std::move(command));
    if (!painting_) window_.notifyChanged();
}

void zPane::line(int x1, int y1, int x2, int y2, Color pen) {
    DrawCommand c;
    c.type = DrawCommand::Type::Line;
    c.x1 = x1;
    c.y1 = y1;
    c.x2 = x2;
    c.y2 = y2;
    c.color = pen;
    push(std::move(c));
}

void zPane::fillRect(int left, int top, int right, int bottom, Color brush) {
    DrawCommand c;
    c.type = DrawCommand::Type::FillRect;
    c.x1 = left;
    c.y1 = top;
    c.x2 = right;
    c.y2 = bottom;
    c.color = brush;
    push(std::move(c));
}

void zPane::text(int x, int y, std::string_view text, const Font& font, Color fore, Color back) {
    DrawCommand c;
    c.type = DrawCommand::Type::Text;
    c.x1 = x;
    c.y1 = y;
    c.x2 = x + font.textWidth(text);
    c.y2 = y + font.charHeight();
    c.color = fore;
    c.background = back;
    c.font = font;
    c.text = std::string(text);
    push(std::move(c));
}

void zPane::setScroll(bool vertical, int position, int maximum) {
    maximum = std::max(maximum, 0);
    position = std::clamp(position, 0, maximum);
    (vertical ? vPos_ : hPos_) = position;
    (vertical ? vMax_ : hMax_) = maximum;
    window_.notifyChanged();
}

void zPane::onScroll(std::function<void(bool, int)> handler) {
    scroll_ = std::move(handler);
}

void zPane::scrolled(bool vertical, int position) {
    position = std::clamp(position, 0, vertical ? vMax_ : hMax_);
    (vertical ? vPos_ : hPos_) = position;
    if (scroll_) scroll_(vertical, position);
    window_.notifyChanged();
}

PaneState zPane::describe() const {
    PaneState s;
    s.id = id_;
    s.rect = rect_;
    s.background = background_;
    s.drawing = drawing_;
    s.vScrollPos = vPos_;
    s.vScrollMax = vMax_;
    s.hScrollPos = hPos_;
    s.hScrollMax = hMax_;
    s.focused = false;
    return s;
}

// ----------------------------------------------------------------------------------- Window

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
            if (!target || !takesTyping(*target) || target->templ().has(EsReadOnly) ||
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
            if (!takesTyping(*c) || c->templ().has(EsReadOnly)) {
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
