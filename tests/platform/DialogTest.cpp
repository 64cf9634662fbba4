/*
 * Drives form dialogs through binding, typing, OK and Cancel and checks what ends up in the bound
 * variables. Binding shows a variable in its control at once; OK first validates the enabled
 * controls and writes the variables back only when they pass, while Cancel leaves them alone. Some
 * tests act on the controls directly and call okPressed; others hand start a script that exec
 * plays, then read the outcome from the display and the transcript. Each test calls start before
 * it builds a dialog.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tests/platform/LayerFixture.h"

namespace {

// The fields of the test dialog, with a sentinel after the char[6] field.
struct Fields {
    std::string code = "abc";
    float price = 12.5f;
    std::uint16_t quantity = 7;
    // Char arrays need no padding, so after begins right behind the six bytes of name and a store
    // that runs one byte too far changes after[0].
    struct {
        char name[6] = "XYZ";
        char after[2] = {'!', '!'};
    } packed;
    std::int16_t flag = 1;
    std::int16_t choice = 107;
};

class DialogTest : public LayerTest {
  protected:
    // OK writes through these references, so f has to outlive every use of dlg. A change to a
    // picture or an id here reaches all tests that expect texts from bindAll.
    void bindAll(zFormDialog& dlg, Fields& f) {
        dlg.bindText(101, f.code, "[! ]X(16)", {.required = true});
        dlg.bindNumber(102, f.price, "-######0.00");
        dlg.bindNumber(103, f.quantity, "#####");
        dlg.bindText(104, f.packed.name, "X(16)");
        dlg.bindCheck(105, f.flag);
        // Without a value per button, the field holds the id of the checked one: 107 at the start,
        // 106 once that button is checked.
        dlg.bindRadio({106, 107}, f.choice);
    }
    // What a multi-line edit of at most limit characters stores after the script line.
    std::string typedInto(const std::string& line, std::size_t limit) {
        // Starting anew for each call lets the tests run this in a loop. The click on button 1 is
        // the OK that ends exec and stores the text.
        start({line, "click 1"});
        // A text is already there, so an empty result proves that the script line replaced it.
        std::string notes = "old";
        zFormDialog dlg(nullptr, 200);
        dlg.bindMultiLine(104, notes, limit);
        EXPECT_EQ(dlg.exec(), IdOk);
        return notes;
    }
};

TEST_F(DialogTest, BindingShowsTheFieldsAndStoresThemOnOk) {
    start({});
    Fields f;
    zFormDialog dlg(nullptr, 200);
    bindAll(dlg, f);
    EXPECT_EQ(dlg.control(101).text(), "abc");
    EXPECT_EQ(dlg.control(102).text(), "12.50");
    EXPECT_EQ(dlg.control(103).text(), "7");
    EXPECT_EQ(dlg.control(104).text(), "XYZ");
    EXPECT_TRUE(dlg.control(105).checked());
    EXPECT_FALSE(dlg.control(106).checked());
    EXPECT_TRUE(dlg.control(107).checked());

    dlg.control(101).typeText("new code", true);
    // The picture has two decimals and the third is dropped, not rounded: -3.456 is stored as
    // -3.45, where rounding would give -3.46.
    dlg.control(102).typeText("-3.456", true);
    // The largest value of the 16-bit field still has to pass.
    dlg.control(103).typeText("65535", true);
    dlg.control(104).typeText("ABCDEFGH", true);  // the field keeps 5 and its terminator
    dlg.control(105).setCheck(false);
    dlg.control(106).setCheck(true);
    dlg.control(107).setCheck(false);
    dlg.okPressed();

    EXPECT_TRUE(dlg.isDone());
    EXPECT_EQ(dlg.result(), IdOk);
    EXPECT_EQ(f.code, "NEW CODE");
    EXPECT_FLOAT_EQ(f.price, -3.45f);
    EXPECT_EQ(f.quantity, 65535);
    EXPECT_STREQ(f.packed.name, "ABCDE");
    EXPECT_EQ(f.packed.after[0], '!');
    EXPECT_EQ(f.flag, 0);
    EXPECT_EQ(f.choice, 106);
}

// A record as the business code binds it: flags of one byte, bits of a word, a code letter chosen
// by radio buttons, texts in char[N].
struct Record {
    std::uint8_t taxable = 0;
    std::uint16_t options = 0x0005;
    char method = 'A';
    char name[6] = "XYZ";
    // Sits directly behind name, so it shows a store that goes past the sixth byte.
    char after = '!';
    std::uint8_t count = 9;
};

TEST_F(DialogTest, RecordFieldsBindDirectly) {
    start({});
    Record r;
    zFormDialog dlg(nullptr, 200);
    dlg.bindCheck(105, r.taxable);
    // Each pair gives a button id and the letter that stands for it. 'A' checks 107 when bound,
    // and 106 being checked at OK stores 'L'.
    dlg.bindRadio<char>({{106, 'L'}, {107, 'A'}}, r.method);
    dlg.bindText(104, r.name, {}, {.trim = true});
    dlg.bindNumber(103, r.count, "###");
    EXPECT_FALSE(dlg.control(105).checked());
    EXPECT_FALSE(dlg.control(106).checked());
    EXPECT_TRUE(dlg.control(107).checked());
    EXPECT_EQ(dlg.control(104).textLimit(), 5u);  // from char[6], no limit of its own

    dlg.control(105).setCheck(true);
    dlg.control(106).setCheck(true);
    dlg.control(107).setCheck(false);
    dlg.control(104).typeText("  AB ", true);
    // The upper end of one byte; the field must receive the number 255, not the characters typed.
    dlg.control(103).typeText("255", true);
    dlg.okPressed();
    ASSERT_TRUE(dlg.isDone());
    EXPECT_EQ(r.taxable, 1);
    EXPECT_EQ(r.method, 'L');
    // Compares all six bytes, including those behind the terminator. The explicit length 6 is
    // needed because a string built from the bare literal would stop at its first zero.
    EXPECT_EQ(std::string(r.name, sizeof r.name), std::string("AB\0\0\0\0", 6));
    EXPECT_EQ(r.after, '!');
    EXPECT_EQ(r.count, 255);
}

TEST_F(DialogTest, BitCheckBoxesChangeOnlyTheirBit) {
    struct Case {
        const char* name;
        std::uint16_t before;
        std::uint16_t bit;
        bool shown;
        bool set;
        std::uint16_t after;
    };
    // The other bits of the word must survive: clearing 0x0004 in 0x0005 leaves 0x0001, and
    // setting 0x0002 gives 0x0007. The last case takes the top bit of the word, 0x8000, and keeps
    // 0x0004 beside it.
    const Case cases[] = {
        {"set bit cleared", 0x0005, 0x0004, true, false, 0x0001},
        {"clear bit set", 0x0005, 0x0002, false, true, 0x0007},
        {"set bit kept", 0x8004, 0x8000, true, true, 0x8004},
    };
    start({});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // OK writes into the bound word, so each case works on its own copy.
        std::uint16_t word = c.before;
        zFormDialog dlg(nullptr, 200);
        dlg.bindCheckBit(105, word, c.bit);
        EXPECT_EQ(dlg.control(105).checked(), c.shown);
        dlg.control(105).setCheck(c.set);
        dlg.okPressed();
        EXPECT_EQ(word, c.after);
    }
}

// With no button checked, OK has no value to store, so a letter the dialog doesn't know passes
// through it unchanged.
TEST_F(DialogTest, RadioValueMatchingNoButtonIsKept) {
    start({});
    char method = 'X';
    zFormDialog dlg(nullptr, 200);
    dlg.bindRadio<char>({{106, 'L'}, {107, 'A'}}, method);
    EXPECT_FALSE(dlg.control(106).checked());
    EXPECT_FALSE(dlg.control(107).checked());
    dlg.okPressed();
    EXPECT_EQ(method, 'X');
}

TEST_F(DialogTest, TrimmedTextsStoreWithoutBlanksAndBlanksAloneAreEmpty) {
    start({});
    std::string code = "abc";
    std::string note;
    zFormDialog dlg(nullptr, 200);
    dlg.bindText(101, code, {}, {.required = true, .trim = true});
    // The limit is exactly the length of " ab ", so the later check sees both blanks stored and
    // nothing cut.
    dlg.bindText(102, note, {}, {.maxLength = 4});
    EXPECT_EQ(dlg.control(102).textLimit(), 4u);
    dlg.control(101).typeText("   ", true);
    dlg.okPressed();
    EXPECT_FALSE(dlg.isDone()) << "a required field of blanks is empty";
    // A refused OK leaves the dialog usable: the same object takes new text and a second OK. Only
    // the outer blanks go; the one between the words stays.
    dlg.control(101).typeText("  two words ", true);
    dlg.control(102).typeText(" ab ", true);
    dlg.okPressed();
    ASSERT_TRUE(dlg.isDone());
    EXPECT_EQ(code, "two words");
    EXPECT_EQ(note, " ab ");  // untrimmed unless asked
}

TEST_F(DialogTest, NumbersOutsideTheirFieldAreRefused) {
    start({});
    std::uint8_t small = 9;
    std::int32_t wide = 0;
    zFormDialog dlg(nullptr, 200);
    // The picture has room for five digits, so 256 can be typed. It is the range of the 8-bit
    // variable, 0 to 255, that makes OK refuse it.
    dlg.bindNumber(103, small, "#####");
    dlg.bindNumber(102, wide, "##########");
    dlg.control(103).typeText("256", true);
    // The largest 32-bit value must come back exactly; a detour through float would turn it into
    // 2147483648.
    dlg.control(102).typeText("2147483647", true);
    dlg.okPressed();
    EXPECT_FALSE(dlg.isDone());
    EXPECT_EQ(dlg.focusId(), 103);
    // Zero is the lower end of the range and counts as a number, not as an empty field.
    dlg.control(103).typeText("0", true);
    dlg.okPressed();
    ASSERT_TRUE(dlg.isDone());
    EXPECT_EQ(small, 0);
    EXPECT_EQ(wide, 2147483647);
}

TEST_F(DialogTest, OkFocusesTheFirstFailingControlAndStoresNothing) {
    struct Case {
        const char* name;
        const char* code;
        const char* quantity;
        int focus;
    };
    // In the first two cases one control is valid and the other is not. The valid one must not be
    // stored either, which holds only if validation of all controls comes before the first store.
    const Case cases[] = {
        {"required field left empty", "", "5", 101},
        {"number too large for its field", "A", "70000", 103},
        {"both: the first in tab order", "", "70000", 101},
    };
    start({});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // New fields for each case, so the values checked at the end are the untouched defaults.
        Fields f;
        zFormDialog dlg(nullptr, 200);
        // The focus starts on a control that no case expects, so OK has to move it for the test to
        // pass.
        dlg.control(102).setFocus();
        // Bound in reverse tab order: the focus still goes by tab order.
        dlg.bindNumber(103, f.quantity, "#####");
        dlg.bindText(101, f.code, "[! ]X(16)", {.required = true});
        dlg.control(101).typeText(c.code, true);
        dlg.control(103).typeText(c.quantity, true);
        dlg.okPressed();
        EXPECT_FALSE(dlg.isDone());
        EXPECT_EQ(dlg.focusId(), c.focus);
        EXPECT_EQ(f.code, "abc");
        EXPECT_EQ(f.quantity, 7);
    }
}

TEST_F(DialogTest, DisabledControlsAreNotValidatedAndCancelStoresNothing) {
    start({});
    Fields f;
    {
        zFormDialog dlg(nullptr, 200);
        bindAll(dlg, f);
        dlg.control(103).typeText("70000", true);
        // 70000 is beyond the 16-bit quantity and would hold the dialog open; disabling the
        // control takes it out of the validation, so OK goes through.
        dlg.control(103).disable();
        dlg.okPressed();
        EXPECT_TRUE(dlg.isDone());
    }
    Fields g;
    zFormDialog dlg(nullptr, 200);
    bindAll(dlg, g);
    dlg.control(101).typeText("changed", true);
    dlg.cancelPressed();
    EXPECT_EQ(dlg.result(), IdCancel);
    EXPECT_EQ(g.code, "abc");
}

TEST_F(DialogTest, ModalRunNestsAndGivesTheFocusBack) {
    // The first click on 1 goes to the nested dialog and the last one to the outer dialog. The
    // expect lines between them check which dialog is on top before the next action is taken.
    start({"expect dialog 200", "set 101 widget", "click 110", "expect dialog 300", "click 1",
           "expect dialog 200", "expect text 101 WIDGET", "click 1"});
    RecordingFrame frame;
    frame.show();
    Fields f;
    zFormDialog dlg(&frame, 200);
    bindAll(dlg, f);
    // The handler under id 0 belongs to the dialog as a whole, not to one control, and sets the
    // help context when the dialog gets the focus.
    dlg.onFocus(0, [] { currentHelpContext = 200; });
    // Both flags start as true, the opposite of what is expected, so the test also fails if the
    // nested handler never runs.
    bool ownerEnabledInNested = true;
    bool mainEnabledInDialog = true;
    std::int16_t contextInNested = 0;
    dlg.onClick(110, [&] {
        zFormDialog nested(&dlg, 300);
        nested.onFocus(0, [] { currentHelpContext = 300; });
        // The flags have to be read here, while the nested loop runs, because the owners are
        // enabled again once their dialogs close. This handler ends the nested exec itself with
        // done.
        nested.onClick(1, [&] {
            ownerEnabledInNested = dlg.enabled();
            mainEnabledInDialog = frame.enabled();
            contextInNested = currentHelpContext;
            nested.done(IdOk);
        });
        nested.exec();
    });
    EXPECT_EQ(dlg.exec(), IdOk);
    EXPECT_FALSE(ownerEnabledInNested);
    EXPECT_FALSE(mainEnabledInDialog);
    EXPECT_EQ(contextInNested, 300);
    EXPECT_TRUE(frame.enabled());
    EXPECT_EQ(f.code, "WIDGET");
    EXPECT_EQ(display().finish(), ScriptDisplay::Passed) << transcript();
    EXPECT_TRUE(
        transcriptHas("open dialog 200 \"Entry\"\nopen dialog 300 \"Nested\"\n"
                      "close dialog 300 \"Nested\"\nclose dialog 200 \"Entry\"\n"))
        << transcript();
}

TEST_F(DialogTest, ParentRegainsItsHelpContextWhenTheNestedDialogCloses) {
    // Button 110 opens the nested dialog, 1 closes that one, and 2 then closes the outer one.
    start({"click 110", "click 1", "click 2"});
    zFormDialog dlg(nullptr, 200);
    dlg.onFocus(0, [] { currentHelpContext = 200; });
    std::int16_t afterNested = 0;
    dlg.onClick(110, [&] {
        {
            zFormDialog nested(&dlg, 300);
            nested.onFocus(0, [] { currentHelpContext = 300; });
            nested.exec();
        }
        // Read after the nested dialog is destroyed but still inside the parent's click handler:
        // by now the parent's handler under id 0 must have run again and put 200 over the 300.
        afterNested = currentHelpContext;
    });
    dlg.exec();
    EXPECT_EQ(afterNested, 200);
}

TEST_F(DialogTest, InputToDisabledControlsIsRefused) {
    // Button 111 is disabled from the start by the dialog's own definition. The script has no line
    // that closes the dialog, yet exec returns after the refused click.
    start({"click 111"});
    zFormDialog dlg(nullptr, 200);
    bool clicked = false;
    dlg.onClick(111, [&] { clicked = true; });
    dlg.exec();
    EXPECT_FALSE(clicked);
    EXPECT_EQ(display().finish(), ScriptDisplay::BadScript);
    EXPECT_TRUE(transcriptHas("ERROR line 1: button 111 is disabled")) << transcript();
}

// The script display refuses such input itself, so this test goes around it and hands the events
// straight to the application, which must drop them too.
TEST_F(DialogTest, DisabledInputArrivingAsEventsIsNeverDelivered) {
    start({});
    RecordingFrame frame;
    frame.show();
    zFormDialog dlg(&frame, 200);
    dlg.show();
    bool clicked = false;
    dlg.onClick(111, [&] { clicked = true; });
    using T = InputEvent::Type;
    auto event = [](T type, int window, int control) {
        InputEvent e;
        e.type = type;
        e.window = window;
        e.control = control;
        return e;
    };
    InputEvent spaceOff = event(T::KeyDown, dlg.handle(), 111);
    // Space presses a button that can be pressed, so it is a second way to reach the click
    // handler.
    spaceOff.key = {Key::Space, ModNone};
    // The frame is disabled only after the dialog is up; its menu command must then not be
    // recorded in frame.commands.
    frame.disable();
    InputEvent menuToDisabledFrame = event(T::MenuCommand, frame.handle(), 0);
    menuToDisabledFrame.command = 10;
    for (const auto& e : {event(T::Click, dlg.handle(), 111), spaceOff,
                          event(T::SetText, dlg.handle(), 111), menuToDisabledFrame}) {
        app().dispatch(e);
    }
    EXPECT_FALSE(clicked);
    EXPECT_TRUE(frame.commands.empty());
}

TEST_F(DialogTest, ListsSortSelectAndDoubleClick) {
    start({"select 108 pear", "select 109 two", "select 109 three", "dblclick 108", "click 1"});
    zFormDialog dlg(nullptr, 200);
    auto& sorted = dlg.control(108);
    // The data of each line is its first letter, which shows whether data moves along with the
    // sorting: pear is added first, ends at index 2 and still carries 'p'. Capitals sort before
    // small letters, so Banana comes ahead of apple.
    for (const char* s : {"pear", "apple", "zucchini", "Banana"}) sorted.addLine(s, s[0]);
    EXPECT_EQ(sorted.lines(), (std::vector<std::string>{"Banana", "apple", "pear", "zucchini"}));
    EXPECT_EQ(sorted.lineData(2), 'p');
    auto& multi = dlg.control(109);
    // This list keeps the order of adding, and a second select adds to the selection: two and
    // three give the indexes 1 and 2.
    for (const char* s : {"one", "two", "three"}) multi.addLine(s);
    std::string doubleClicked;
    dlg.onDoubleClick(108, [&] { doubleClicked = dlg.control(108).text(); });
    dlg.exec();
    EXPECT_EQ(doubleClicked, "pear");
    EXPECT_EQ(multi.selectedIndexes(), (std::vector<int>{1, 2}));
    EXPECT_EQ(sorted.selectedIndex(), 2);
}

TEST_F(DialogTest, DialogsAreCentredOnTheScreen) {
    start({});
    zFormDialog dlg(nullptr, 300);
    dlg.centre();
    const Rect r = dlg.rect();
    // A dialog without a width would satisfy the centring formula as well, so the size is checked
    // first. The screen is taken as 1024 by 768.
    EXPECT_GT(r.w, 0);
    EXPECT_EQ(r.x, (1024 - r.w) / 2);
    EXPECT_EQ(r.y, (768 - r.h) / 2);
}

}  // namespace

namespace {

TEST_F(DialogTest, MultiLineEditsTakeLineBreaksUpToTheirLimit) {
    struct Case {
        const char* typed;
        const char* stored;
    };
    // The script reads backslash n as a line break and a doubled backslash as one. Each counts as
    // a single character towards the limit of 10: back\slash is exactly 10 long and is stored
    // whole.
    const Case cases[] = {
        {"set 104 two\\nlines", "two\nlines"},
        {"set 104 0123456789abc", "0123456789"},  // the limit holds; nothing past it
        {"set 104 back\\\\slash", "back\\slash"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(typedInto(c.typed, 10), c.stored);
    }
}

TEST_F(DialogTest, SetTypesItsTextAsWritten) {
    struct Case {
        std::string line;
        const char* stored;
    };
    // One blank after the id separates and the rest is text, so three blanks leave two. Quotes are
    // removed only when they enclose the whole text, and \" inside them becomes a plain quote.
    const Case cases[] = {
        {"set 104   two blanks before", "  two blanks before"},
        {"set 104 blanks after  ", "blanks after  "},
        {"  set 104 indented", "indented"},
        {"set 104 \"  quoted  \"", "  quoted  "},
        {"set 104 \"say \\\"hi\\\"\"", "say \"hi\""},
        {"set 104 a \"b\"", "a \"b\""},  // quotes inside a text stay
        {"set 104", ""},
        {"set 104 ", ""},
        {"set 104 line\r", "line"},  // a script written with CR LF line ends
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The limit of 40 is longer than any text here, so nothing is cut.
        EXPECT_EQ(typedInto(c.line, 40), c.stored);
    }
}

TEST_F(DialogTest, DoubleClickNeedsASelectedLine) {
    start({"dblclick 108"});
    zFormDialog dlg(nullptr, 200);
    // Adding a line does not select it, so the double click has no line to act on.
    dlg.control(108).addLine("only");
    bool doubleClicked = false;
    dlg.onDoubleClick(108, [&] { doubleClicked = true; });
    dlg.exec();
    EXPECT_FALSE(doubleClicked);
    EXPECT_EQ(display().finish(), ScriptDisplay::BadScript);
    EXPECT_TRUE(transcriptHas("ERROR line 1: list 108 has no selected line")) << transcript();
}

}  // namespace

namespace {

TEST_F(DialogTest, BackspaceTakesTheLastCharacterAndTypingGoesOnWithThePicture) {
    // An unfinished phone number keeps the dialog open on OK.
    start({"set 101 5551234", "key Backspace 101", "key Backspace 101", "click 1",
           "expect dialog 200", "set 101 5551234567", "click 1"});
    std::string phone;
    std::string changes;
    zFormDialog dlg(nullptr, 200);
    // The quoted dashes are literals that the picture puts in by itself, so the script types
    // digits alone.
    dlg.bindText(101, phone, "999'-'999'-'9999");
    dlg.onEditChange(101, [&] { changes += dlg.control(101).text() + "|"; });
    EXPECT_EQ(dlg.exec(), IdOk);
    // Each set reports one change for its whole text, and each Backspace one more, taking a dash
    // like any other character. The refused OK adds no entry.
    EXPECT_EQ(changes, "555-123-4|555-123-|555-123|555-123-4567|");
    EXPECT_EQ(phone, "555-123-4567");
    EXPECT_EQ(display().finish(), ScriptDisplay::Passed) << transcript();
}

}  // namespace

namespace {

TEST_F(DialogTest, PasswordsAreNeverShownOrWrittenToTheTranscript) {
    // The mask has one star per character, six for s3cret, and expect text compares with the mask,
    // not with the password.
    start({"set 112 s3cret", "dump", "expect text 112 ******", "click 1"});
    std::string password;
    zFormDialog dlg(nullptr, 200);
    dlg.bindText(112, password, "[! ]X(16)");
    EXPECT_EQ(dlg.exec(), IdOk);
    EXPECT_EQ(password, "S3CRET");  // the program gets the text itself
    EXPECT_EQ(transcript().find("S3CRET"), std::string::npos) << transcript();
    EXPECT_TRUE(transcriptHas("edit 112 \"******\"")) << transcript();
    EXPECT_EQ(display().finish(), ScriptDisplay::Passed) << transcript();
}

}  // namespace

namespace {

TEST_F(DialogTest, AListShowsABoundTextBySelectingItsLine) {
    start({"select 108 pear", "click 1"});
    zFormDialog dlg(nullptr, 200);
    // The lines have to be in the list before the binding, which shows the value by selecting the
    // line equal to it.
    for (const char* s : {"apple", "pear"}) dlg.control(108).addLine(s);
    std::string fruit = "apple";
    dlg.bindComboText(108, fruit);
    EXPECT_EQ(dlg.control(108).selectedIndex(), 0);
    EXPECT_EQ(dlg.exec(), IdOk);
    EXPECT_EQ(fruit, "pear");
    dlg.control(108).setText("plum");  // not a line: nothing selected
    EXPECT_EQ(dlg.control(108).selectedIndex(), -1);
}

}  // namespace

namespace {

// The play display follows the same rule as the page: a field the dialog focuses has its
// text selected, so the next key replaces it.
TEST_F(DialogTest, ScriptKeysFindTheTextOfAFocusedFieldSelected) {
    // Tab goes from 101 to 102, where one Backspace empties all of 12.50; Shift+Tab and Delete do
    // the same to 101. That field is required, so it needs a new text before OK can close the
    // dialog.
    start({"key Tab", "key Backspace", "expect text 102", "key Shift+Tab", "key Delete",
           "expect text 101", "set 101 new", "click 1"});
    Fields f;
    zFormDialog dlg(nullptr, 200);
    bindAll(dlg, f);
    EXPECT_EQ(dlg.exec(), IdOk);
    EXPECT_EQ(f.code, "NEW");
    // An emptied number field that is not required is stored as zero.
    EXPECT_EQ(f.price, 0.0f);
    EXPECT_EQ(display().finish(), ScriptDisplay::Passed) << transcript();
}

}  // namespace
