/*
 * A dialog template becomes a window with controls, and each binding ties a control to a caller's
 * variable through three functions: load, valid and store. Binding a control that exists loads it
 * at once. OK runs the dialog's own check, then validates the enabled bound controls, and only
 * then stores, so a refused OK stores no bound field. The functions hold references to the
 * caller's variables, which must therefore live as long as the dialog uses them. A modal run nests
 * the application's loop until done() sets the flag it watches.
 */
#include "platform/zFormDialog.h"

#include <algorithm>
#include <cstring>
#include <iostream>

#include "platform/zApp.h"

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
    // Multiplying before dividing keeps the precision: with characters 6 wide and 13 high, a width
    // of 50 units gives 300 / 4 = 75 pixels and a height of 14 gives 182 / 8 = 22, rounded down.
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

// The text without the blanks around it.
std::string withoutBlanks(const std::string& text) {
    // For two blanks, "ab" and one blank, the first hit is 2 and the last is 3, so two characters
    // are taken. Text of blanks alone gives an empty string. Tabs are kept.
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string storedText(const Control& c, const FieldOptions& o) {
    return o.trim ? withoutBlanks(c.text()) : c.text();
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
    // The first focus goes to the first control in template order that is a tab stop, enabled,
    // visible and neither a label nor a group box.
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

void zFormDialog::addBinding(Binding binding) {
    // Binding an id again replaces the earlier binding, so there is at most one per id and the
    // older variable is no longer written.
    std::erase_if(bindings_, [&](const Binding& b) { return b.id == binding.id; });
    if (find(binding.id) == nullptr)
        control(binding.id);  // reports the unknown id
    else
        binding.load(control(binding.id));
    bindings_.push_back(std::move(binding));
}

zFormDialog::Binding* zFormDialog::bindingFor(int id) {
    for (auto& b : bindings_) {
        if (b.id == id) return &b;
    }
    return nullptr;
}

// The required test sees the text as it would be stored, so with trim a field of blanks counts as
// empty. The picture, however, is checked against the text as typed. Picture and options are
// captured by value because the function outlives this call.
std::function<bool(Control&)> zFormDialog::textValid(const Picture& picture, TextOptions o) {
    return [picture, o](Control& c) {
        return (!o.required || !storedText(c, o).empty()) && picture.validate(c.text());
    };
}

void zFormDialog::bindText(int id, std::string& field, std::string_view picture, TextOptions o) {
    const Picture p(picture);
    if (Control* c = find(id)) {
        // Picture and limit are set before addBinding() loads the field's text into the control.
        c->setPicture(p);
        if (o.maxLength > 0) c->limitText(o.maxLength);
    }
    addBinding(Binding{id, [&field](Control& c) { c.setText(field); }, textValid(p, o),
                       [&field, o](Control& c) { field = storedText(c, o); }});
}

void zFormDialog::bindCharText(int id, char* field, std::size_t size, std::string_view picture,
                               TextOptions o) {
    const Picture p(picture);
    if (Control* c = find(id)) {
        c->setPicture(p);
        // One byte is kept back for the terminator: a char[8] takes at most 7 characters.
        c->limitText(size - 1);
    }
    // A field that fills its width may have no terminator: read at most size bytes.
    addBinding(Binding{
        id, [field, size](Control& c) { c.setText(std::string(field, strnlen(field, size))); },
        textValid(p, o),
        [field, size, o](Control& c) {
            // The text is cut once more before copying, so the copy cannot reach the last byte.
            // Storing "AB" in a char[8] writes two characters and leaves six zero bytes, with
            // nothing of a longer old value behind them.
            const std::string text = storedText(c, o).substr(0, size - 1);
            std::memset(field, 0, size);
            std::memcpy(field, text.data(), text.size());
        }});
}

// Any nonzero flag loads as checked, but storing normalises it: a flag of 5 left checked comes
// back as 1.
void zFormDialog::bindCheck(int id, std::int16_t& flag) {
    addBinding(Binding{id, [&flag](Control& c) { c.setCheck(flag != 0); },
                       [](Control&) { return true; },
                       [&flag](Control& c) { flag = c.checked() ? 1 : 0; }});
}

void zFormDialog::bindCheck(int id, std::uint8_t& flag) {
    addBinding(Binding{id, [&flag](Control& c) { c.setCheck(flag != 0); },
                       [](Control&) { return true; },
                       [&flag](Control& c) { flag = c.checked() ? 1 : 0; }});
}

void zFormDialog::bindRadio(const std::vector<int>& ids, std::int16_t& selectedId) {
    std::vector<std::pair<int, std::int16_t>> buttons;
    // Each button's value is its own id, so the ids have to fit in 16 bits. The group is then
    // bound under the id of its first button.
    for (const int id : ids) buttons.emplace_back(id, static_cast<std::int16_t>(id));
    bindRadio(std::move(buttons), selectedId);
}

void zFormDialog::bindMultiLine(int id, std::string& field, std::size_t maxLength) {
    if (Control* c = find(id)) c->limitText(maxLength);
    addBinding(Binding{id, [&field](Control& c) { c.setText(field); },
                       [](Control&) { return true; }, [&field](Control& c) { field = c.text(); }});
}

void zFormDialog::bindSelection(int id, int& index) {
    addBinding(Binding{id, [&index](Control& c) { c.select(index); }, [](Control&) { return true; },
                       [&index](Control& c) { index = c.selectedIndex(); }});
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
        // Bindings whose control does not exist stay in the list and are passed over here, as they
        // are in storeControls().
        if (find(b.id)) b.load(control(b.id));
    }
}

bool zFormDialog::validateControls() {
    // In tab order, so the focus goes to the first failing control on the form.
    for (const auto& c : controls()) {
        Binding* b = bindingFor(c->id());
        // Disabled controls cannot hold up OK, though storeControls() still stores them.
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
        if (find(b.id)) b.store(control(b.id));
    }
}

int zFormDialog::exec() {
    // Without an application object there is no loop to nest, so the dialog is never shown and
    // counts as cancelled.
    if (!zApp::exists()) return IdCancel;
    zApp& app = zApp::instance();
    // Both are reset so that the same dialog object can be run again.
    done_ = false;
    result_ = IdNone;
    if (app.quitting()) return IdCancel;
    centre();
    setDialogFocus(focusId());
    show();
    running_ = true;
    app.runModal(*this, [this] { return done_; });
    running_ = false;
    // Still not done means that the loop ended because the application is quitting. The dialog
    // then counts as cancelled and is hidden here, since done() did not do it.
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
    setDialogFocus(focusId());
    show();
}

// Only sets the flag and hides the window. In a modal run, exec() returns after the current event
// has been dispatched, so the code that called this still runs on a living dialog.
void zFormDialog::done(int result) {
    done_ = true;
    result_ = result;
    hide();
}

// The order matters: okCheck() runs before validation and so may see text the pictures would
// refuse, and storing comes last so that a failure leaves the bound fields as they were.
void zFormDialog::okPressed() {
    if (!okCheck()) return;
    if (!validateControls()) return;
    storeControls();
    done(IdOk);
}

void zFormDialog::closeRequested() {
    // The close box goes through the Cancel button's click handler first. When runClickHandler()
    // answers true, ending the dialog is left to that handler.
    if (!runClickHandler(IdCancel)) done(IdCancel);
}

// Ids other than OK and Cancel do nothing here, so the dialog stays open.
void zFormDialog::defaultClick(int id) {
    if (id == IdOk) okPressed();
    if (id == IdCancel) done(IdCancel);
}

WindowState zFormDialog::describe() const {
    WindowState s = Window::describe();
    s.templateId = templateId_;
    return s;
}
