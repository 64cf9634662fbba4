/*
 * Shows a modal message box and returns the id of the button that answered it. MessageBox::show
 * makes a MessageWindow as a local object, whose constructor measures the text, lays out the
 * buttons and centres the box; the modal loop then waits until the answer is no longer IdNone. A
 * click and a close request each set the answer and hide the window. The closing answer chosen for
 * a button set has to be one of that set's buttons.
 */
#include "platform/MessageBox.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/Window.h"
#include "platform/zApp.h"

namespace {

struct ButtonDef {
    int id;
    const char* text;
};

std::vector<ButtonDef> buttonsOf(MsgButtons buttons) {
    switch (buttons) {
        case MsgButtons::Ok:
            return {{IdOk, "OK"}};
        case MsgButtons::OkCancel:
            return {{IdOk, "OK"}, {IdCancel, "Cancel"}};
        case MsgButtons::YesNo:
            return {{IdYes, "&Yes"}, {IdNo, "&No"}};
        case MsgButtons::YesNoCancel:
            return {{IdYes, "&Yes"}, {IdNo, "&No"}, {IdCancel, "Cancel"}};
        case MsgButtons::RetryCancel:
            return {{IdRetry, "&Retry"}, {IdCancel, "Cancel"}};
        case MsgButtons::AbortRetryIgnore:
            return {{IdAbort, "&Abort"}, {IdRetry, "&Retry"}, {IdIgnore, "&Ignore"}};
    }
    // Reached for a value outside the enumerators; one button keeps defs.front() in the
    // MessageWindow constructor valid.
    return {{IdOk, "OK"}};
}

// What closing the box (close box, Escape) answers.
int closeAnswer(MsgButtons buttons) {
    switch (buttons) {
        case MsgButtons::Ok:
            return IdOk;
        case MsgButtons::YesNo:
            return IdNo;
        case MsgButtons::AbortRetryIgnore:
            return IdAbort;
        default:
            return IdCancel;
    }
}

class MessageWindow : public Window {
  public:
    MessageWindow(Window* owner, std::string_view text, std::string_view caption, MsgIcon icon,
                  MsgButtons buttons)
        : Window(WindowKind::Message, owner, std::string(caption), Rect{}),
          text_(text),
          icon_(icon),
          close_(closeAnswer(buttons)) {
        const auto defs = buttonsOf(buttons);
        const int charW = font_.averageCharWidth();
        int longest = 0;
        std::size_t start = 0;
        int lines = 0;
        while (start <= text_.size()) {
            // On the last line find gives npos, which min turns into the end of the text. An empty
            // text counts as one line, "a\nb" as two.
            const auto end = std::min(text_.find('\n', start), text_.size());
            longest = std::max(longest, static_cast<int>(end - start));
            ++lines;
            start = end + 1;
        }
        const int buttonW = 10 * charW, buttonH = font_.charHeight() + 10;
        const int textW = std::min(longest, 60) * charW;
        const int width = std::max(textW + 80, static_cast<int>(defs.size()) * (buttonW + 8) + 16);
        // A longest line of 130 characters needs (130 + 59) / 60 = 3 rows at 60 characters each.
        const int textH = std::max(lines, (longest + 59) / 60) * font_.charHeight();
        const int height = textH + buttonH + 48;
        // No gap follows the last button, hence the + 8: three buttons of width 80 in a box 280
        // wide start at (280 - 264 + 8) / 2 = 12, leaving 12 on both sides.
        int x = (width - static_cast<int>(defs.size()) * (buttonW + 8) + 8) / 2;
        bool first = true;
        for (const auto& d : defs) {
            ControlTemplate t;
            t.id = d.id;
            t.kind = ControlKind::PushButton;
            t.text = d.text;
            t.style = WsTabStop | (first ? BsDefPushButton : 0u);
            addControl(t, Rect{x, textH + 32, buttonW, buttonH});
            x += buttonW + 8;
            first = false;
        }
        setFocus(defs.front().id);
        move(Rect{0, 0, width, height});
        centre();
    }

    int answer() const { return answer_; }

    void defaultClick(int id) override {
        answer_ = id;
        hide();
    }
    void closeRequested() override {
        answer_ = close_;
        hide();
    }
    WindowState describe() const override {
        WindowState s = Window::describe();
        s.text = text_;
        s.icon = icon_;
        return s;
    }

  private:
    std::string text_;
    MsgIcon icon_;
    int close_;
    int answer_ = IdNone;
};

}  // namespace

int MessageBox::show(Window* owner, std::string_view text, std::string_view caption, MsgIcon icon,
                     MsgButtons buttons) {
    // With no application, or one that is quitting, the caller gets the closing answer and no
    // window is made.
    if (!zApp::exists() || zApp::instance().quitting()) return closeAnswer(buttons);
    zApp& app = zApp::instance();
    // Without an owner the box is modal to whatever window is active, so no window under it
    // can take input while it waits.
    MessageWindow box(owner ? owner : app.activeWindow(), text, caption, icon, buttons);
    box.show();
    app.runModal(box, [&box] { return box.answer() != IdNone; });
    box.hide();
    // If the loop ends without an answer, the box counts as closed.
    return box.answer() == IdNone ? closeAnswer(buttons) : box.answer();
}
