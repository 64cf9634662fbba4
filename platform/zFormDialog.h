#pragma once

#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/Picture.h"
#include "platform/Window.h"

// A dialog built from a dialog template, with controls attached by id and bound to the
// caller's fields. OK validates every enabled bound control against its picture, focuses
// the first that fails and keeps the dialog open; when all pass, each control stores its
// value into its field and the dialog ends with IdOk. Cancel (id 2), Escape and the
// close box end it with IdCancel without storing.
//
//   StockCodeDlg dlg(owner, 1000);
//   dlg.bindText(103, code, codePicture, {.required = true});
//   if (dlg.exec() == IdOk) ...
struct FieldOptions {
    bool required = false;      // an empty field refuses OK
    bool trim = false;          // the blanks around the text are not stored (nor count as text)
    std::size_t maxLength = 0;  // std::string fields: at most this many characters (0: no limit)
};

class zFormDialog : public Window {
  public:
    using TextOptions = FieldOptions;

    // Builds the window from template templateId (an empty dialog, with a message on
    // standard error, when there is no such template).
    zFormDialog(Window* parent, int templateId);
    ~zFormDialog() override;

    int templateId() const { return templateId_; }
    bool hasTemplate() const { return hasTemplate_; }

    // Text edits. A record's char[N] keeps at most N - 1 characters and its terminator: the
    // edit takes no more, and the rest of the field is zero-filled when stored.
    void bindText(int id, std::string& field, std::string_view picture = {}, TextOptions o = {});
    template <std::size_t N>
    void bindText(int id, char (&field)[N], std::string_view picture = {}, TextOptions o = {}) {
        static_assert(N > 1, "a text field holds at least one character and its terminator");
        bindCharText(id, field, N, picture, o);
    }
    // Number edits with a number picture ("-######0.00", "##########", "#####"), for any
    // integer or floating field; OK refuses a value the field cannot hold.
    template <typename T>
    requires std::is_arithmetic_v<T>
    void bindNumber(int id, T& field, std::string_view picture, TextOptions o = {});
    // Check box to a flag (1 checked, 0 not).
    void bindCheck(int id, std::int16_t& flag);
    void bindCheck(int id, std::uint8_t& flag);
    // Check box to one bit of a word: checked sets bit, unchecked clears it; the other bits
    // stay as they are.
    template <std::unsigned_integral T>
    void bindCheckBit(int id, T& word, T bit);
    // Radio group bound to a value: each button stands for one value, the field holds the value
    // of the checked button. A field that matches no button checks none and is left as it is.
    template <typename T>
    void bindRadio(std::vector<std::pair<int, T>> buttons, T& field);
    // Radio group whose field holds the id of the selected button.
    void bindRadio(const std::vector<int>& ids, std::int16_t& selectedId);
    // Multi-line edit, at most maxLength characters (0: no limit).
    void bindMultiLine(int id, std::string& field, std::size_t maxLength = 0);
    // List or combo: the field holds the selected index (-1 none).
    void bindSelection(int id, int& index);
    // Combo with typing: the field holds the text shown.
    void bindComboText(int id, std::string& field, std::string_view picture = {},
                       TextOptions o = {});
    // Static text: written now and whenever setStatic is called.
    void setStatic(int id, std::string_view text);

    // Writes the bound fields into the controls again (after the caller changed them).
    void transferToControls();
    // Validates every enabled bound control; on a failure focuses it and answers false.
    bool validateControls();
    // Stores every bound control into its field.
    void storeControls();

    // Runs the dialog modally: shows it centred and nests the message loop until done().
    // Answers the result (IdOk, IdCancel or what done() was given).
    int exec();
    // Shows it without a loop (progress windows); the caller keeps it alive.
    void showModeless();
    // Ends the dialog with a result; the window leaves the screen.
    void done(int result);
    bool isDone() const { return done_; }
    int result() const { return result_; }

    // The OK handling: own checks (okCheck), validation, store, done(IdOk).
    void okPressed();
    void cancelPressed() { done(IdCancel); }

    WindowState describe() const override;
    void closeRequested() override;
    void defaultClick(int id) override;

  protected:
    // For dialogs shown as another kind of window (the progress window).
    zFormDialog(Window* parent, int templateId, WindowKind kind);
    // A dialog's own checks before validation; false keeps it open.
    virtual bool okCheck() { return true; }

  private:
    struct Binding {
        int id = 0;
        std::function<void(Control&)> load;
        std::function<bool(Control&)> valid;
        std::function<void(Control&)> store;
    };
    Binding* bindingFor(int id);
    void addBinding(Binding binding);
    void bindCharText(int id, char* field, std::size_t size, std::string_view picture,
                      TextOptions o);
    // The validation of a text edit: the picture and, when asked, some text.
    static std::function<bool(Control&)> textValid(const Picture& picture, TextOptions o);

    int templateId_;
    bool hasTemplate_ = false;
    bool done_ = false;
    bool running_ = false;
    int result_ = IdNone;
    std::vector<Binding> bindings_;
};

template <typename T>
requires std::is_arithmetic_v<T>
void zFormDialog::bindNumber(int id, T& field, std::string_view picture, TextOptions o) {
    const Picture p(picture);
    if (Control* c = find(id)) c->setPicture(p);
    const auto picked = textValid(p, o);
    addBinding(Binding{
        id, [&field, p](Control& c) { c.setText(p.formatNumber(static_cast<double>(field))); },
        [picked](Control& c) {
            if (!picked(c)) return false;
            const double v = Picture::parseNumber(c.text());
            if constexpr (std::is_integral_v<T>)
                return v >= static_cast<double>(std::numeric_limits<T>::min()) &&
                       v <= static_cast<double>(std::numeric_limits<T>::max());
            else
                return std::fabs(v) <= static_cast<double>(std::numeric_limits<T>::max());
        },
        [&field](Control& c) {
            const double v = Picture::parseNumber(c.text());
            if constexpr (std::is_integral_v<T>)
                field = static_cast<T>(std::llround(v));
            else
                field = static_cast<T>(v);
        }});
}

template <std::unsigned_integral T>
void zFormDialog::bindCheckBit(int id, T& word, T bit) {
    addBinding(Binding{id, [&word, bit](Control& c) { c.setCheck((word & bit) != 0); },
                       [](Control&) { return true; },
                       [&word, bit](Control& c) {
                           word = c.checked() ? static_cast<T>(word | bit)
                                              : static_cast<T>(word & ~bit);
                       }});
}

template <typename T>
void zFormDialog::bindRadio(std::vector<std::pair<int, T>> buttons, T& field) {
    if (buttons.empty()) return;
    const int first = buttons.front().first;
    addBinding(Binding{first,
                       [this, buttons, &field](Control&) {
                           for (const auto& [id, value] : buttons)
                               if (Control* c = find(id)) c->setCheck(value == field);
                       },
                       [](Control&) { return true; },
                       [this, buttons, &field](Control&) {
                           for (const auto& [id, value] : buttons)
                               if (const Control* c = find(id); c && c->checked()) field = value;
                       }});
}
