#include "platform/zFormDialog.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <limits>

#include "platform/zApp.h"

struct zFormDialog::Binding {
    int id = 0;
    std::vector<int> group;  // radio groups: every button of the group
    std::function<void(Control&)> load;
    std::function<bool(Control&)> valid;
    std::function<void(Control&)> store;
};

namespace {

const DialogTemplate* findTemplate(int templateId) {
    return zApp::exists() ? zApp::instance().resources().dialog(templateId) : nullptr;
}

Font dialogFont(const DialogTemplate* t) {
    Font f;
    if (t) {
        f.face = t->fontFace;
        f.height = pointsToPixels(t->fontPoints);
    }
    return f;
}

// Dialog units to pixels: 4 horizontal units per average character width, 8 vertical
// units per character height.
Rect toPixels(Rect du, const Font& font) {
    const int cx = font.averageCharWidth();
    const int cy = font.charHeight();
    return Rect{du.x * cx / 4, du.y * cy / 8, du.w * cx / 4, du.h * cy / 8};
}

Rect windowRect(const DialogTemplate* t, const Font& font) {
    if (!t) return Rect{0, 0, 200, 100};
    return toPixels(t->rect, font);
}

std::string templateCaption(const DialogTemplate* t, int templateId) {
    if (t) return t->caption;
    std::cerr << "there is no dialog template " << templateId << "\n";
    return "Dialog " + std::to_string(templateId);
}

bool textRequiredOk(const Control& c, bool required) {
    return !required || !c.text().empty();
}

}  // namespace

zFormDialog::zFormDialog(Window* parent, int templateId)
    : zFormDialog(parent, templateId, WindowKind::Dialog) {}

zFormDialog::zFormDialog(Window* parent, int templateId, WindowKind kind)
    : Window(kind, parent, templateCaption(findTemplate(templateId), templateId),
             windowRect(findTemplate(templateId), dialogFont(findTemplate(templateId)))),
      templateId_(templateId) {
    const DialogTemplate* t = findTemplate(templateId);
    hasTemplate_ = t != nullptr;
    font_ = dialogFont(t);
    if (!t) return;
    for (const auto& c : t->controls) addControl(c, toPixels(c.rect, font_));
    for (const auto& c : controls()) {
        if (c->templ().has(WsTabStop) && c->enabled() && c->visible() &&
            c->kind() != ControlKind::Static && c->kind() != ControlKind::GroupBox) {
            setFocus(c->id());
            break;
        }
    }
}

// Leaving the screen here, while the dialog is still whole, lets the display describe it.
zFormDialog::~zFormDialog() {
    hide();
}

void zFormDialog::addBinding(std::unique_ptr<Binding> binding) {
    std::erase_if(bindings_, [&](const auto& b) { return b->id == binding->id; });
    if (find(binding->id) == nullptr)
        control(binding->id);  // reports the unknown id
    else
        binding->load(control(binding->id));
    bindings_.push_back(std::move(binding));
}

zFormDialog::Binding* zFormDialog::bindingFor(int id) {
    for (auto& b : bindings_) {
        if (b->id == id) return b.get();
    }
    return nullptr;
}

void zFormDialog::bindText(int id, std::string& field, std::string_view picture, TextOptions o) {
    auto b = std::make_unique<Binding>();
    b->id = id;
    const Picture p(picture);
    if (Control* c = find(id)) c->setPicture(p);
    b->load = [&field](Control& c) { c.setText(field); };
    b->valid = [p, o](Control& c) { return textRequiredOk(c, o.required) && p.validate(c.text()); };
    b->store = [&field](Control& c) { field = c.text(); };
    addBinding(std::move(b));
}

void zFormDialog::bindText(int id, char* field, std::size_t size, std::string_view picture,
                           TextOptions o) {
    if (size == 0) return;
    auto b = std::make_unique<Binding>();
    b->id = id;
    const Picture p(picture);
    if (Control* c = find(id)) {
        c->setPicture(p);
        c->limitText(size - 1);
    }
    // A field that fills its width may have no terminator: read at most size bytes.
    b->load = [field, size](Control& c) { c.setText(std::string(field, strnlen(field, size))); };
    b->valid = [p, o](Control& c) { return textRequiredOk(c, o.required) && p.validate(c.text()); };
    b->store = [field, size](Control& c) {
        const std::string text = c.text().substr(0, size - 1);
        std::memset(field, 0, size);
        std::memcpy(field, text.data(), text.size());
    };
    addBinding(std::move(b));
}

namespace {

template <typename T>
std::function<void(Control&)> numberLoad(T& field, const Picture& p) {
    return [&field, p](Control& c) { c.setText(p.formatNumber(static_cast<double>(field))); };
}

template <typename T>
std::function<bool(Control&)> numberValid(const Picture& p, bool required) {
    return [p, required](Control& c) {
        const std::string text = c.text();
        if (!textRequiredOk(c, required) || !p.validate(text)) return false;
        const double v = Picture::parseNumber(text);
        if constexpr (std::is_integral_v<T>) {
            if (v < static_cast<double>(std::numeric_limits<T>::min()) ||
                v > static_cast<double>(std::numeric_limits<T>::max()))
                return false;
        } else {
            if (std::fabs(v) > static_cast<double>(std::numeric_limits<T>::max())) return false;
        }
        return true;
    };
}

template <typename T>
std::function<void(Control&)> numberStore(T& field) {
    return [&field](Control& c) {
        const double v = Picture::parseNumber(c.text());
        if constexpr (std::is_integral_v<T>) {
            field = static_cast<T>(std::llround(v));
        } else {
            field = static_cast<T>(v);
        }
    };
}

}  // namespace

#define KV_BIND_NUMBER(T)                                                                     \
    void zFormDialog::bindNumber(int id, T& field, std::string_view picture, TextOptions o) { \
        auto b = std::make_unique<Binding>();                                                 \
        b->id = id;                                                                           \
        const Picture p(picture);                                                             \
        if (Control* c = find(id)) c->setPicture(p);                                          \
        b->load = numberLoad(field, p);                                                       \
        b->valid = numberValid<T>(p, o.required);                                             \
        b->store = numberStore(field);                                                        \
        addBinding(std::move(b));                                                             \
    }

KV_BIND_NUMBER(float)
KV_BIND_NUMBER(double)
KV_BIND_NUMBER(std::int32_t)
KV_BIND_NUMBER(std::uint32_t)
KV_BIND_NUMBER(std::int16_t)
KV_BIND_NUMBER(std::uint16_t)
#undef KV_BIND_NUMBER

void zFormDialog::bindCheck(int id, std::int16_t& flag) {
    auto b = std::make_unique<Binding>();
    b->id = id;
    b->load = [&flag](Control& c) { c.setCheck(flag != 0); };
    b->valid = [](Control&) { return true; };
    b->store = [&flag](Control& c) { flag = c.checked() ? 1 : 0; };
    addBinding(std::move(b));
}

void zFormDialog::bindRadio(std::vector<int> ids, std::int16_t& selectedId) {
    if (ids.empty()) return;
    auto b = std::make_unique<Binding>();
    b->id = ids.front();
    b->group = ids;
    b->load = [this, ids, &selectedId](Control&) {
        for (const int id : ids) control(id).setCheck(id == selectedId);
    };
    b->valid = [](Control&) { return true; };
    b->store = [this, ids, &selectedId](Control&) {
        for (const int id : ids) {
            if (const Control* c = find(id); c && c->checked())
                selectedId = static_cast<std::int16_t>(id);
        }
    };
    addBinding(std::move(b));
}

void zFormDialog::bindMultiLine(int id, std::string& field, std::size_t maxLength) {
    auto b = std::make_unique<Binding>();
    b->id = id;
    if (Control* c = find(id)) c->limitText(maxLength);
    b->load = [&field](Control& c) { c.setText(field); };
    b->valid = [](Control&) { return true; };
    b->store = [&field](Control& c) { field = c.text(); };
    addBinding(std::move(b));
}

void zFormDialog::bindSelection(int id, int& index) {
    auto b = std::make_unique<Binding>();
    b->id = id;
    b->load = [&index](Control& c) { c.select(index); };
    b->valid = [](Control&) { return true; };
    b->store = [&index](Control& c) { index = c.selectedIndex(); };
    addBinding(std::move(b));
}

void zFormDialog::bindComboText(int id, std::string& field, std::string_view picture,
                                TextOptions o) {
    bindText(id, field, picture, o);
}

void zFormDialog::setStatic(int id, std::string_view text) {
    control(id).setText(text);
}

void zFormDialog::transferToControls() {
    for (auto& b : bindings_) {
        if (find(b->id)) b->load(control(b->id));
    }
}

bool zFormDialog::validateControls() {
    // In tab order, so the focus goes to the first failing control on the form.
    for (const auto& c : controls()) {
        Binding* b = bindingFor(c->id());
        if (!b || !c->enabled()) continue;
        if (!b->valid(*c)) {
            setFocus(c->id());
            return false;
        }
    }
    return true;
}

void zFormDialog::storeControls() {
    for (auto& b : bindings_) {
        if (find(b->id)) b->store(control(b->id));
    }
}

int zFormDialog::exec() {
    if (!zApp::exists()) return IdCancel;
    zApp& app = zApp::instance();
    done_ = false;
    result_ = IdNone;
    if (app.quitting()) return IdCancel;
    centre();
    show();
    running_ = true;
    app.runModal(*this, [this] { return done_; });
    running_ = false;
    if (!done_) {
        result_ = IdCancel;
        done_ = true;
        hide();
    }
    return result_;
}

void zFormDialog::showModeless() {
    done_ = false;
    centre();
    show();
}

void zFormDialog::done(int result) {
    done_ = true;
    result_ = result;
    hide();
}

void zFormDialog::okPressed() {
    if (!okCheck()) return;
    if (!validateControls()) return;
    storeControls();
    done(IdOk);
}

void zFormDialog::closeRequested() {
    if (!runClickHandler(IdCancel)) done(IdCancel);
}

void zFormDialog::defaultClick(int id) {
    if (id == IdOk) okPressed();
    if (id == IdCancel) done(IdCancel);
}

WindowState zFormDialog::describe() const {
    WindowState s = Window::describe();
    s.templateId = templateId_;
    return s;
}
