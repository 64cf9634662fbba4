// Keys as a typist sends them, one event at a time in the order pressed: each goes to the
// control that has the focus when the program takes it, as in a desktop dialog. The browser
// sends exactly these events; the play display sends the same ones for its actions.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "platform/zApp.h"
#include "platform/zFormDialog.h"
#include "tests/platform/TestResources.h"
#include "tests/support/ProgramState.h"
#include "tests/support/StepDisplay.h"

namespace {

const char* kKeysScript = R"rc(
500 DIALOG 0, 0, 220, 120
CAPTION "Keys"
FONT 10, "Courier New"
BEGIN
    LTEXT "&Name:", -1, 5, 5, 30, 10
    EDITTEXT 101, 40, 5, 80, 12
    EDITTEXT 102, 40, 20, 80, 12
    EDITTEXT 103, 40, 35, 80, 12, ES_MULTILINE
    AUTORADIOBUTTON "&Retail", 104, 130, 5, 50, 10, WS_GROUP | WS_TABSTOP
    AUTORADIOBUTTON "&Wholesale", 105, 130, 20, 50, 10
    LISTBOX 106, 130, 35, 60, 40, WS_TABSTOP
    AUTOCHECKBOX "&Taxable", 107, 5, 80, 50, 10, WS_TABSTOP
    PUSHBUTTON "&Tally", 108, 60, 80, 40, 14, WS_TABSTOP
    DEFPUSHBUTTON "OK", 1, 110, 100, 40, 14
    PUSHBUTTON "Cancel", 2, 160, 100, 40, 14
END
)rc";

InputEvent charEvent(std::string text) {
    InputEvent e = makeEvent(InputEvent::Type::Char);
    e.text = std::move(text);
    return e;
}

InputEvent caretEvent(int control, int start, int end) {
    InputEvent e = makeEvent(InputEvent::Type::Caret, control);
    e.selection = {start, end};
    return e;
}

class KeyboardTest : public ::testing::Test {
  protected:
    KeyboardTest() : app_(display_, files_.parse()) {}

    // The dialog on the screen as exec shows it, without running its loop: the test hands
    // the layer its events itself.
    void open(zFormDialog& dlg) { dlg.showModeless(); }
    // Each character as a key of its own, then the named keys.
    void type(const std::string& text) {
        for (const char c : text) app_.dispatch(charEvent(std::string(1, c)));
    }
    void press(Key key, std::uint8_t modifiers = ModNone) {
        app_.dispatch(keyEvent(key, true, modifiers));
        app_.dispatch(keyEvent(key, false, modifiers));
    }
    std::pair<std::size_t, std::size_t> selectionOf(zFormDialog& dlg, int id) {
        return {dlg.control(id).selectionStart(), dlg.control(id).selectionEnd()};
    }

    ProgramState state_;
    TestFiles files_{{"korvane.rc", kKeysScript}};
    TestDisplay display_;
    zApp app_;
};

TEST_F(KeyboardTest, KeysGoInOrderToWhereTheFocusIsWhenTheyArrive) {
    std::string a, b, c;
    zFormDialog dlg(nullptr, 500);
    dlg.bindText(101, a, "[! ]X(16)");
    dlg.bindText(102, b, "X(16)");
    dlg.bindMultiLine(103, c, 40);
    open(dlg);
    type("Alpha");
    press(Key::Tab);
    type("Bravo");
    EXPECT_EQ(dlg.control(101).text(), "ALPHA");
    EXPECT_EQ(dlg.control(102).text(), "Bravo");
    // The program moves the focus on an edit change; the next key follows it, whatever
    // control the page thought it was typing into.
    dlg.onEditChange(102, [&] {
        if (dlg.control(102).text().size() == 6) dlg.setDialogFocus(103);
    });
    type("!next");
    EXPECT_EQ(dlg.control(102).text(), "Bravo!");
    EXPECT_EQ(dlg.control(103).text(), "next");
}

TEST_F(KeyboardTest, AFieldTheDialogFocusesHasItsWholeTextSelected) {
    std::string name = "Acme";
    float price = 0;
    zFormDialog dlg(nullptr, 500);
    dlg.bindText(101, name, "[! ]X(16)");
    dlg.bindNumber(102, price, "-#####0.000");
    open(dlg);
    // The first control of a new dialog, then by Tab and by Shift+Tab.
    EXPECT_EQ(selectionOf(dlg, 101), std::make_pair(std::size_t{0}, std::size_t{4}));
    press(Key::Tab);
    EXPECT_EQ(selectionOf(dlg, 102), std::make_pair(std::size_t{0}, std::size_t{5}));
    type("5");
    EXPECT_EQ(dlg.control(102).text(), "5");
    press(Key::Tab, ModShift);
    EXPECT_EQ(dlg.focusId(), 101);
    type("Zeta");
    EXPECT_EQ(dlg.control(101).text(), "ZETA");
    // A mnemonic focuses and selects as well.
    app_.dispatch(keyEvent(static_cast<Key>('N'), true, ModAlt));
    EXPECT_EQ(dlg.focusId(), 101);
    EXPECT_EQ(selectionOf(dlg, 101), std::make_pair(std::size_t{0}, std::size_t{4}));
    // A click leaves the caret where the user put it: typing goes in there.
    app_.dispatch(makeEvent(InputEvent::Type::Focus, 102));
    app_.dispatch(caretEvent(102, 0, 0));
    type("1");
    EXPECT_EQ(dlg.control(102).text(), "15");
    EXPECT_EQ(selectionOf(dlg, 102), std::make_pair(std::size_t{1}, std::size_t{1}));
}

TEST_F(KeyboardTest, EditingKeysActAtTheCaret) {
    std::string notes = "AlphaCharlie", phone;
    zFormDialog dlg(nullptr, 500);
    dlg.bindText(101, phone, "999'-'999'-'9999");
    dlg.bindMultiLine(103, notes, 40);
    open(dlg);
    type("2075551234");
    EXPECT_EQ(dlg.control(101).text(), "207-555-1234");
    // The selection goes, and the picture takes the digits after it.
    app_.dispatch(caretEvent(101, 4, 7));
    press(Key::Delete);
    EXPECT_EQ(dlg.control(101).text(), "207-123-4");
    EXPECT_EQ(selectionOf(dlg, 101), std::make_pair(std::size_t{4}, std::size_t{4}));
    app_.dispatch(caretEvent(101, 0, 0));
    press(Key::Backspace);  // nothing before the caret
    press(Key::Delete);
    EXPECT_EQ(dlg.control(101).text(), "071-234");
    // Enter in a multi-line edit breaks the line where the caret is.
    app_.dispatch(makeEvent(InputEvent::Type::Focus, 103));
    app_.dispatch(caretEvent(103, 5, 5));
    press(Key::Enter);
    type("Bravo");
    EXPECT_EQ(dlg.control(103).text(), "Alpha\nBravoCharlie");
    EXPECT_FALSE(dlg.isDone()) << "Enter in the notes is no OK";
}

TEST_F(KeyboardTest, ListsRadiosAndButtonsTakeTheirKeysOneByOne) {
    std::int16_t level = 104, taxable = 0;
    zFormDialog dlg(nullptr, 500);
    dlg.bindRadio({104, 105}, level);
    dlg.bindCheck(107, taxable);
    for (const char* line : {"Bolt", "Cable", "Hinge", "Lamp", "Latch"})
        dlg.control(106).addLine(line);
    int tallies = 0;
    dlg.onClick(108, [&] { ++tallies; });
    open(dlg);
    app_.dispatch(makeEvent(InputEvent::Type::Focus, 106));
    // Two quick arrows: two lines on; then type-ahead, again to the next line with that letter.
    press(Key::Down);
    press(Key::Down);
    EXPECT_EQ(dlg.control(106).selectedIndex(), 1);
    type("l");
    EXPECT_EQ(dlg.control(106).line(dlg.control(106).selectedIndex()), "Lamp");
    type("l");
    EXPECT_EQ(dlg.control(106).line(dlg.control(106).selectedIndex()), "Latch");
    press(Key::End);
    press(Key::Up);
    EXPECT_EQ(dlg.control(106).selectedIndex(), 3);
    // Arrows in a radio group move the focus and the check.
    app_.dispatch(makeEvent(InputEvent::Type::Focus, 104));
    press(Key::Down);
    EXPECT_EQ(dlg.focusId(), 105);
    EXPECT_TRUE(dlg.control(105).checked());
    // Where the focus takes no typing, a letter is the underlined letter of a control; a
    // letter two controls share moves on to the next of them without pressing it.
    type("t");
    EXPECT_EQ(dlg.focusId(), 107);
    EXPECT_FALSE(dlg.control(107).checked());
    type("t");
    EXPECT_EQ(dlg.focusId(), 108);
    EXPECT_EQ(tallies, 0);
    type(" ");
    EXPECT_EQ(tallies, 1);
    app_.dispatch(keyEvent(static_cast<Key>('W'), true, ModAlt));
    EXPECT_EQ(dlg.focusId(), 105);
}

TEST_F(KeyboardTest, AMessageBoxAnswersItsUnderlinedLetterWithoutAlt) {
    display_.then([](const ScreenState&) { return charEvent("n"); });
    EXPECT_EQ(MessageBox::show(nullptr, "Save?", "Customer", MsgIcon::Question, MsgButtons::YesNo),
              IdNo);
    display_.then([](const ScreenState&) { return keyEvent(static_cast<Key>('Y'), true, ModAlt); });
    EXPECT_EQ(MessageBox::show(nullptr, "Save?", "Customer", MsgIcon::Question, MsgButtons::YesNo),
              IdYes);
    display_.then([](const ScreenState&) { return charEvent("r"); });
    EXPECT_EQ(MessageBox::show(nullptr, "Unable to open required file.", "Error",
                               MsgIcon::Exclamation, MsgButtons::RetryCancel),
              IdRetry);
    EXPECT_TRUE(display_.refused.empty());
}

}  // namespace
