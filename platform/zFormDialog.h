#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
    bool required = false;  // an empty field refuses OK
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

    // Text edits. A char[n] field keeps at most n - 1 characters and its terminator.
    void bindText(int id, std::string& field, std::string_view picture = {}, TextOptions o = {});
    void bindText(int id, char* field, std::size_t size, std::string_view picture = {},
                  TextOptions o = {});
    template <std::size_t N>
    void bindText(int id, char (&field)[N], std::string_view picture = {}, TextOptions o = {}) {
        bindText(id, field, N, picture, o);
    }
    // Number edits with a number picture ("-######0.00", "##########", "#####").
    void bindNumber(int id, float& field, std::string_view picture, TextOptions o = {});
    void bindNumber(int id, double& field, std::string_view picture, TextOptions o = {});
    void bindNumber(int id, std::int32_t& field, std::string_view picture, TextOptions o = {});
    void bindNumber(int id, std::uint32_t& field, std::string_view picture, TextOptions o = {});
    void bindNumber(int id, std::int16_t& field, std::string_view picture, TextOptions o = {});
    void bindNumber(int id, std::uint16_t& field, std::string_view picture, TextOptions o = {});
    // Check box to a 16-bit flag (1 checked, 0 not).
    void bindCheck(int id, std::int16_t& flag);
    // Radio group: the field holds the id of the selected button.
    void bindRadio(std::vector<int> ids, std::int16_t& selectedId);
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
    struct Binding;
    Binding* bindingFor(int id);
    void addBinding(std::unique_ptr<Binding> binding);

    int templateId_;
    bool hasTemplate_ = false;
    bool done_ = false;
    bool running_ = false;
    int result_ = IdNone;
    std::vector<std::unique_ptr<Binding>> bindings_;
};
