/*
 * Checks that resource script text turns into the right dialogs, menus, accelerators, strings and
 * help topics, and that errors name the place where they occur. The tests feed small scripts
 * through TestFiles, an in-memory set of named files, so includes resolve without touching the
 * disk. Two further checks look for repeated control ids and for resources that code uses but no
 * script defines. They are tried on a small sample first and then on the resources compiled into
 * the program, where both must find nothing.
 */
#include "platform/ResourceScript.h"

#include <gtest/gtest.h>

#include "platform/Help.h"
#include "platform/ResourceUses.h"
#include "resources/Resources.h"
#include "tests/platform/TestResources.h"

namespace {

// One script covers the accepted syntax: both comment styles, an include, string entries with and
// without a comma after the id, NOT in styles, generic CONTROL lines and a nested popup. It is a
// raw literal, so \t reaches the parser as two characters and the parser has to decode it.
const char* kMain = R"rc(// main script
#include "more.rc"

STRINGTABLE
BEGIN
    5000, "The Item that you have selected is currently being edited.  Do you wish to continue with your request?"
    5001 "Quote ""this"" and a tab\there"
END

/* a dialog
   spread over lines */
1000 DIALOG 10, 20, 200, 120
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Stock Code Entry"
FONT 10, "Courier New"
CLASS "bordlg"
BEGIN
    LTEXT "&Code:", -1, 5, 7, 30, 8
    EDITTEXT 103, 40, 5, 80, 12, ES_UPPERCASE | ES_AUTOHSCROLL
    EDITTEXT 104, 40, 20, 80, 40, ES_MULTILINE | WS_VSCROLL | NOT WS_TABSTOP
    LISTBOX 105, 5, 64, 100, 40, LBS_SORT | LBS_EXTENDEDSEL | WS_VSCROLL
    COMBOBOX 106, 110, 64, 60, 40, CBS_DROPDOWNLIST | CBS_SORT
    AUTORADIOBUTTON "&One", 107, 5, 100, 30, 10, WS_GROUP
    AUTORADIOBUTTON "&Two", 108, 40, 100, 30, 10
    CHECKBOX "&Taxable", 109, 80, 100, 40, 10, WS_DISABLED
    CONTROL "Shade", 110, "BorShade", 0, 0, 0, 10, 10
    CONTROL "&Go", 111, "Button", BS_DEFPUSHBUTTON | WS_TABSTOP, 150, 5, 40, 14
    CONTROL "Chk", 112, "Button", BS_AUTOCHECKBOX, 150, 20, 40, 14
    DEFPUSHBUTTON "OK", 1, 150, 100, 40, 14
    PUSHBUTTON "Cancel", 2, 150, 80, 40, 14, NOT WS_VISIBLE
END

75 MENU
BEGIN
    POPUP "&File"
    BEGIN
        MENUITEM "&Open\tCtrl+O", 101
        MENUITEM SEPARATOR
        POPUP "&Verify Indexes"
        BEGIN
            MENUITEM "&A.R.", 162, GRAYED
        END
        MENUITEM "E&xit\tAlt+X", 50
    END
END

75 ACCELERATORS
BEGIN
    VK_F1, 99, VIRTKEY
    "X", 50, VIRTKEY, ALT
    "^P", 60
END
)rc";

// Only this included script defines string 101, so finding it proves that the include was read.
const char* kMore = R"rc(
STRINGTABLE
BEGIN
    101, "Open a file"
END
)rc";

TEST(ResourceScriptTest, ParsesDialogsMenusAcceleratorsAndStrings) {
    TestFiles files{{"korvane.rc", kMain}, {"more.rc", kMore}, {"help/5001.txt", "Title\nBody\n"}};
    std::string error;
    const ResourceSet r = files.parse(&error);
    // parse() returns the set itself here, so a failure shows only in the error text; stop before
    // looking into the set.
    ASSERT_EQ(error, "");

    // Strings of both tables, with escapes and doubled quotes.
    EXPECT_EQ(r.string(101), "Open a file");
    EXPECT_EQ(r.string(5001), "Quote \"this\" and a tab\there");
    // The optional second argument limits the length: the long text is cut after 20 characters.
    EXPECT_EQ(r.string(5000, 20), "The Item that you ha");
    EXPECT_FALSE(r.string(4999).has_value());

    const DialogTemplate* d = r.dialog(1000);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->caption, "Stock Code Entry");
    EXPECT_EQ(d->fontFace, "Courier New");
    EXPECT_EQ(d->fontPoints, 10);
    EXPECT_EQ(d->rect, (Rect{10, 20, 200, 120}));
    // The loop below indexes the controls by row of its table, so a wrong count must stop the test
    // first.
    ASSERT_EQ(d->controls.size(), 13u);

    // A row lists style bits that must all be set and bits that must all be clear; bits in neither
    // mask are not checked.
    struct Expect {
        int id;
        ControlKind kind;
        std::uint32_t has;
        std::uint32_t lacks;
    };
    // 103 gets a tab stop without asking, and NOT WS_TABSTOP takes it from 104. CBS_SORT on 106 is
    // stored as LbsSort, so lists and combo boxes share one sort bit. The BorShade control becomes
    // a sunken static, and NOT WS_VISIBLE on the Cancel button is stored as the positive bit
    // WsHidden.
    const Expect expects[] = {
        {-1, ControlKind::Static, 0, WsTabStop},
        {103, ControlKind::Edit, EsUpperCase | EsAutoHScroll | WsTabStop, EsMultiLine},
        {104, ControlKind::Edit, EsMultiLine | WsVScroll, WsTabStop},
        {105, ControlKind::ListBox, LbsSort | LbsExtendedSel, LbsMultipleSel},
        {106, ControlKind::ComboBox, CbsDropDownList | LbsSort, 0},
        {107, ControlKind::RadioButton, WsGroup, 0},
        {108, ControlKind::RadioButton, 0, WsGroup},
        {109, ControlKind::CheckBox, WsDisabled, 0},
        {110, ControlKind::Static, SsSunken, 0},
        {111, ControlKind::PushButton, BsDefPushButton | WsTabStop, 0},
        {112, ControlKind::CheckBox, 0, 0},
        {1, ControlKind::PushButton, BsDefPushButton, 0},
        {2, ControlKind::PushButton, WsHidden, BsDefPushButton},
    };
    for (std::size_t i = 0; i < std::size(expects); ++i) {
        SCOPED_TRACE("control " + std::to_string(expects[i].id));
        const ControlTemplate& c = d->controls[i];  // tab order is template order
        EXPECT_EQ(c.id, expects[i].id);
        EXPECT_EQ(c.kind, expects[i].kind);
        // Comparing with the whole mask demands all its bits; a plain nonzero test would pass with
        // just one of them.
        EXPECT_EQ(c.style & expects[i].has, expects[i].has);
        EXPECT_EQ(c.style & expects[i].lacks, 0u);
    }
    EXPECT_EQ(d->control(103)->rect, (Rect{40, 5, 80, 12}));
    EXPECT_EQ(d->control(107)->text, "&One");

    const MenuTemplate* m = r.menu(75);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->items.size(), 1u);
    const auto& file = m->items[0];
    EXPECT_TRUE(file.isPopup());
    // The nested popup counts as one item, so the four are Open, the separator, Verify Indexes and
    // Exit.
    ASSERT_EQ(file.items.size(), 4u);
    EXPECT_EQ(file.items[0].text, "&Open\tCtrl+O");
    // plainText() drops the & mark and everything from the tab on, leaving just the words of the
    // item.
    EXPECT_EQ(plainText(file.items[0].text), "Open");
    EXPECT_TRUE(file.items[1].separator);
    EXPECT_TRUE(file.items[2].items[0].grayed);
    EXPECT_EQ(file.items[2].items[0].id, 162);
    EXPECT_EQ(file.items[3].id, 50);

    const AcceleratorTable* a = r.accelerators(75);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->commandFor({Key::F1, ModNone}), 99);
    EXPECT_EQ(a->commandFor({static_cast<Key>('X'), ModAlt}), 50);
    // The modifiers must match as well as the key. 0 means that no command is bound, which is why
    // the parser refuses a menu command with id 0.
    EXPECT_EQ(a->commandFor({static_cast<Key>('X'), ModNone}), 0);
    // The caret in "^P" is read as Ctrl, without VIRTKEY or CONTROL in the script.
    EXPECT_EQ(a->commandFor({static_cast<Key>('P'), ModCtrl}), 60);

    EXPECT_EQ(r.file("help/5001.txt"), "Title\nBody\n");
    // A help topic comes from the file help/<id>.txt: its first line is the title and the rest the
    // text.
    const auto topic = findHelpTopic(r, 5001);
    ASSERT_TRUE(topic.has_value());
    EXPECT_EQ(topic->title, "Title");
    EXPECT_EQ(topic->text, "Body\n");
    EXPECT_FALSE(findHelpTopic(r, 5002).has_value());
}

// Ids are named once, in a C++ header that the code and the scripts both include.
TEST(ResourceScriptTest, NamesFromHeadersAndDefinesStandForTheirIds) {
    const char* header = R"h(#pragma once
#include "platform/ResourceUses.h"
// Stock codes
#define DLG_STOCK_CODE 1000
#define ID_STOCK_CODE 103  // the code
#define CM_STOCK_NEW 0x65
#include "platform/Common.h"
#include <vector>
#define KV_TWICE(x) ((x) * 2)
inline constexpr int kNotForTheScripts = 7;
)h";
    const char* common = "#pragma once\n#define ID_OK_BUTTON 1\n";
    const char* script = R"rc(#include "../inventory/Ids.h"
#define STR_HINT 5000
DLG_STOCK_CODE DIALOG 0, 0, 100, 50
BEGIN
    EDITTEXT ID_STOCK_CODE, 5, 5, 80, 12
    DEFPUSHBUTTON "OK", ID_OK_BUTTON, 5, 20, 40, 14
END
75 MENU
BEGIN
    POPUP "&Inventory"
    BEGIN
        MENUITEM "&New", CM_STOCK_NEW
    END
END
75 ACCELERATORS
BEGIN
    VK_F2, CM_STOCK_NEW, VIRTKEY
END
STRINGTABLE
BEGIN
    STR_HINT, "Add a new stock code"
    CM_STOCK_NEW, "New"
END
)rc";
    // The header asks for "platform/Common.h" while the set holds it as "../platform/Common.h";
    // the parser has to bring the two together.
    TestFiles files{
        {"korvane.rc", script}, {"../inventory/Ids.h", header}, {"../platform/Common.h", common}};
    std::string error;
    // The static parse() returns an optional, so success is tested on the result and the error is
    // printed only on failure.
    auto r = ResourceSet::parse(files.span(), &error);
    ASSERT_TRUE(r) << error;
    const DialogTemplate* d = r->dialog(1000);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->controls.size(), 2u);
    EXPECT_EQ(d->controls[0].id, 103);
    EXPECT_EQ(d->controls[1].id, 1);  // named in a header the first one includes
    // CM_STOCK_NEW is 0x65, which is 101. The menu, the accelerator and the string table must all
    // arrive at that number.
    EXPECT_EQ(r->menu(75)->items[0].items[0].id, 101);
    EXPECT_EQ(r->accelerators(75)->entries[0].command, 101);
    EXPECT_EQ(r->string(5000), "Add a new stock code");
    EXPECT_EQ(r->string(101), "New");

    // The last row clashes because the header has already set DLG_STOCK_CODE to 1000; the error
    // names the line of the second definition.
    const struct {
        const char* script;
        const char* message;
    } failures[] = {
        {"UNKNOWN_NAME DIALOG 0, 0, 1, 1\nBEGIN\nEND\n",
         "korvane.rc:1: a resource id was expected"},
        {"1 DIALOG 0, 0, 1, 1\nBEGIN\n EDITTEXT ID_NOWHERE, 0, 0, 1, 1\nEND\n",
         "korvane.rc:3: 'ID_NOWHERE' is not a defined name"},
        {"#include \"../inventory/Ids.h\"\n#define DLG_STOCK_CODE 1001\n",
         "korvane.rc:2: DLG_STOCK_CODE is defined twice with different values"},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.script);
        TestFiles bad{{"korvane.rc", f.script},
                      {"../inventory/Ids.h", header},
                      {"../platform/Common.h", common}};
        // The error string is shared by the rows, so a failing parse has to replace the old
        // message, not add to it.
        EXPECT_FALSE(ResourceSet::parse(bad.span(), &error).has_value());
        EXPECT_EQ(error, f.message);
    }
}

TEST(ResourceScriptTest, ErrorsNameTheFileAndLine) {
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"1 DIALOG 0, 0, 10, 10\nBEGIN\n  SLIDER 1, 0, 0, 1, 1\nEND\n",
         "korvane.rc:3: unknown control 'SLIDER'"},
        {"1 DIALOG 0, 0, 10, 10\nBEGIN\n  EDITTEXT 5, 0, 0, 1, 1, ES_SHOUTING\nEND\n",
         "korvane.rc:3: unknown style 'ES_SHOUTING'"},
        {"1 DIALOG 0, 0, 10, 10\nBEGIN\n  EDITTEXT 5, 0, 0, 1, 1\n",
         "korvane.rc:4: END of dialog 1 is missing"},
        {"1 DIALOG 0,0,1,1\nBEGIN\nEND\n1 DIALOG 0,0,1,1\nBEGIN\nEND\n",
         "korvane.rc:4: dialog 1 is defined twice"},
        {"STRINGTABLE\nBEGIN\n 7, \"a\"\n 7, \"b\"\nEND\n",
         "korvane.rc:4: string 7 is defined twice"},
        {"#include \"nowhere.rc\"\n", "korvane.rc: resource script 'nowhere.rc' not found"},
        {"#include \"bad.rc\"\n", "bad.rc:2: unterminated string"},
        {"5 BITMAP \"x.bmp\"\n",
         "korvane.rc:1: DIALOG, MENU or ACCELERATORS was expected after id 5"},
        {"75 ACCELERATORS\nBEGIN\n VK_SNAP, 1, VIRTKEY\nEND\n",
         "korvane.rc:3: unknown key 'VK_SNAP'"},
        {"75 MENU\nBEGIN\n MENUITEM \"a\", 0\nEND\n",
         "korvane.rc:3: a menu command needs an id other than 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        TestFiles files{{"korvane.rc", c.script}, {"bad.rc", "STRINGTABLE BEGIN\n 1, \"open\nEND"}};
        std::string error;
        EXPECT_FALSE(ResourceSet::parse(files.span(), &error).has_value());
        EXPECT_EQ(error, c.message);
    }
}

TEST(ResourceScriptTest, RepeatedControlIdsAndMissingUsesAreFound) {
    TestFiles files{{"korvane.rc",
                     "1 DIALOG 0,0,1,1\nBEGIN\n LTEXT \"a\", -1, 0,0,1,1\n LTEXT \"b\", -1, "
                     "0,0,1,1\n EDITTEXT 5, 0,0,1,1\n CHECKBOX \"c\", 5, 0,0,1,1\nEND\n"
                     "STRINGTABLE\nBEGIN\n 9, \"nine\"\nEND\n"}};
    const ResourceSet r = files.parse();
    EXPECT_EQ(findRepeatedControlIds(r),
              std::vector<std::string>{"korvane.rc:6: dialog 1 repeats control id 5"});

    // For a control the last number is the dialog it belongs to. Dialog 1, string 9 and control 5
    // exist, so the other five uses must be reported, in the order they are listed here.
    const ResourceUse uses[] = {
        {ResourceKind::Dialog, 1, "A"},     {ResourceKind::Dialog, 2, "B"},
        {ResourceKind::String, 9, "C"},     {ResourceKind::String, 10, "D"},
        {ResourceKind::Control, 5, "E", 1}, {ResourceKind::Control, 6, "F", 1},
        {ResourceKind::Menu, 75, "G"},      {ResourceKind::HelpTopic, 5001, "H"},
    };
    EXPECT_EQ(findMissingResources(r, uses),
              (std::vector<std::string>{
                  "dialog 2 used by B is missing", "string 10 used by D is missing",
                  "control 6 of dialog 1 used by F is missing", "menu 75 used by G is missing",
                  "help topic 5001 used by H is missing"}));
}

// The resources compiled into the program.
TEST(ResourceScriptTest, TheProgramsResourcesParseWithoutRepeatedControlIds) {
    std::string error;
    const auto r = ResourceSet::parse(embeddedResources(), &error);
    ASSERT_TRUE(r.has_value()) << error;
    EXPECT_EQ(findRepeatedControlIds(*r), std::vector<std::string>{});
    // The registry supplies the uses recorded by the code linked into this test, so an id used
    // there without a matching resource fails here by name.
    EXPECT_EQ(findMissingResources(*r, ResourceUseRegistry::instance().all()),
              std::vector<std::string>{});
    // Every help topic has a title line.
    for (int id = 5001; id <= 5140; ++id) {
        // Ids without a topic are skipped, so gaps in the numbering are fine. A topic numbered
        // above 5140 would need the loop extended to be checked.
        if (const auto topic = findHelpTopic(*r, id)) {
            SCOPED_TRACE(id);
            EXPECT_FALSE(topic->title.empty());
        }
    }
}

}  // namespace
