/*
 * Drives the window layer with scripted input and checks what came out: the commands a frame
 * received, the answers dialogs gave, the windows' rectangles and the transcript. In the scripted
 * tests start() takes the lines, the test builds its windows, a loop such as runMessageLoop, exec
 * or pumpPending consumes the lines, and finish() gives the verdict on the whole script. Tests of
 * sizes and placement dispatch events directly or read the described screen instead. Where a
 * callback has to be observed, the test derives its own display and builds a separate zApp on it.
 * The spawn tests stand apart and start real programs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/MessageBox.h"
#include "platform/Spawn.h"
#include "tests/platform/LayerFixture.h"

namespace {

using AppTest = LayerTest;

TEST_F(AppTest, GrayMenuItemsAndTheirAcceleratorsDeliverNothing) {
    start({"menu 10", "key Ctrl+G", "menu 11"});
    RecordingFrame frame;
    frame.show();
    // Without the table Ctrl+G would deliver nothing whatever the state of item 11, and the test
    // would prove nothing about gray items.
    app().loadAccelerators(75);
    app().runMessageLoop();
    EXPECT_EQ(frame.commands, std::vector<int>{10});
    EXPECT_EQ(display().finish(), ScriptDisplay::BadScript);
    EXPECT_TRUE(transcriptHas("ERROR line 3: menu item 11 \"Secret\" is gray")) << transcript();
}

// The browser reports the room its page has; the main window and its bottom band follow, even
// while a dialog is up, and never below the smallest screen every dialog fits.
TEST_F(AppTest, TheMainWindowFollowsTheScreensSize) {
    // The script stays empty because the resize events are handed straight to dispatch, with no
    // loop running.
    start({});
    RecordingFrame frame;
    frame.addBottomBand(1, 20);
    frame.show();
    zFormDialog dlg(&frame, 300);
    // Modeless, so that control returns here and the resize arrives while the dialog is still up.
    dlg.showModeless();
    InputEvent resize;
    resize.type = InputEvent::Type::Resize;
    resize.size = Size{1360, 700};
    app().dispatch(resize);
    EXPECT_EQ(app().screenSize(), (Size{1360, 700}));
    EXPECT_EQ(frame.rect(), (Rect{0, 0, 1360, 700}));
    // The band keeps its height of 20 and sticks to the lower edge: 700 - 20 = 680, across the
    // full new width.
    EXPECT_EQ(frame.pane(1)->rect(), (Rect{0, 680, 1360, 20}));
    // An open dialog is centred anew in the changed screen, with the halves rounded as integers.
    EXPECT_EQ(dlg.rect().x, (1360 - dlg.rect().w) / 2);
    EXPECT_EQ(dlg.rect().y, (700 - dlg.rect().h) / 2);
    resize.size = Size{300, 200};
    app().dispatch(resize);
    // 300 by 200 lies below the minimum in both directions, so the frame stops at 640 by 400.
    EXPECT_EQ(frame.rect(), (Rect{0, 0, 640, 400}));
}

TEST_F(AppTest, AnEnabledItemsAcceleratorIsDelivered) {
    start({"key Ctrl+G", "menu 11"});
    RecordingFrame frame;
    // Item 11 is gray in the resources. Once it is enabled, the key and the menu line each deliver
    // it, which is why 11 is expected twice.
    frame.menu().enable(11, true);
    frame.show();
    app().loadAccelerators(75);
    app().runMessageLoop();
    EXPECT_EQ(frame.commands, (std::vector<int>{11, 11}));
    EXPECT_EQ(display().finish(), ScriptDisplay::Passed) << transcript();
}

TEST_F(AppTest, MenuSelectReportsTheHighlightedItemThenTheClosedMenu) {
    start({"menu 10"});
    RecordingFrame frame;
    std::vector<std::pair<int, bool>> selects;
    frame.onMenuSelect([&](int id, bool closed) { selects.emplace_back(id, closed); });
    frame.show();
    app().runMessageLoop();
    // Closing the menu is reported as a call of its own, with id 0 and the closed flag set, after
    // the call for the highlighted item.
    EXPECT_EQ(selects, (std::vector<std::pair<int, bool>>{{10, false}, {0, true}}));
}

// The first Alt+X and the click go to the dialog, and the click ends exec. F1, Escape and the
// second Alt+X are left for the main loop, where F1 gives 99, Alt+X gives 50 and Escape adds no
// command.
TEST_F(AppTest, AcceleratorsWorkOnlyWhileNoDialogIsActive) {
    start({"key Alt+X", "click 1", "key F1", "key Escape", "key Alt+X"});
    RecordingFrame frame;
    frame.show();
    // Loaded before the dialog runs, so that the silence of the first Alt+X is due to the active
    // dialog and not to a missing table.
    app().loadAccelerators(75);
    zFormDialog dlg(&frame, 300);
    dlg.exec();
    EXPECT_TRUE(frame.commands.empty());  // Alt+X in the dialog did nothing
    EXPECT_EQ(app().runMessageLoop(), 0);
    EXPECT_EQ(frame.commands, (std::vector<int>{99, 50}));
    EXPECT_EQ(display().finish(), ScriptDisplay::Passed) << transcript();
}

// The help window becomes the active one, so the dump lists its text and Escape closes it rather
// than the dialog. The dialog is still there to take the last line, click 2.
TEST_F(AppTest, F1ReleasedInADialogOpensTheCurrentContextsTopic) {
    start({"key F1", "dump", "key Escape", "click 2"});
    zFormDialog dlg(nullptr, 200);
    currentHelpContext = 200;
    dlg.exec();
    EXPECT_TRUE(transcriptHas("open help 200 \"Entry help\"")) << transcript();
    EXPECT_TRUE(transcriptHas("edit 101 \"What it is for.\\n\"")) << transcript();
    EXPECT_TRUE(transcriptHas("close help 200")) << transcript();
    EXPECT_EQ(display().finish(), ScriptDisplay::Passed) << transcript();
}

TEST_F(AppTest, MessageBoxesAnswerTheButtonPressed) {
    struct Case {
        MsgButtons buttons;
        const char* action;
        int answer;
        const char* shown;
    };
    // Escape gives the mildest answer the box has: Cancel where there is one, No for Yes/No, and
    // OK when that is the only button. Enter takes Retry in the Retry/Cancel box, and "answer no"
    // shows that the case of a button's name does not matter.
    const Case cases[] = {
        {MsgButtons::OkCancel, "answer OK", IdOk, "[OK Cancel]"},
        {MsgButtons::OkCancel, "answer Cancel", IdCancel, "[OK Cancel]"},
        {MsgButtons::OkCancel, "key Escape", IdCancel, "[OK Cancel]"},
        {MsgButtons::YesNo, "answer Yes", IdYes, "[Yes No]"},
        {MsgButtons::YesNo, "answer no", IdNo, "[Yes No]"},
        {MsgButtons::YesNo, "key Escape", IdNo, "[Yes No]"},
        {MsgButtons::YesNoCancel, "answer Cancel", IdCancel, "[Yes No Cancel]"},
        {MsgButtons::RetryCancel, "answer Retry", IdRetry, "[Retry Cancel]"},
        {MsgButtons::RetryCancel, "key Enter", IdRetry, "[Retry Cancel]"},
        {MsgButtons::Ok, "key Escape", IdOk, "[OK]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        // The expect line gives just a part of the message text, and that is enough to match.
        start({"expect message required file", c.action});
        currentHelpContext = 1234;
        EXPECT_EQ(MessageBox::show(nullptr, "Unable to open required file.", "Error",
                                   MsgIcon::Exclamation, c.buttons),
                  c.answer);
        EXPECT_EQ(currentHelpContext, 1234);  // a message box leaves the context alone
        EXPECT_TRUE(
            transcriptHas(std::string("open message \"Unable to open required file.\" ") + c.shown))
            << transcript();
        EXPECT_EQ(display().finish(), ScriptDisplay::Passed) << transcript();
    }
}

// A progress window: modeless, its owner disabled, input pumped between steps.
class ProgressDialog : public zFormDialog {
  public:
    explicit ProgressDialog(Window* owner) : zFormDialog(owner, 400, WindowKind::Progress) {
        // This runs inside pumpPending. The box it opens waits in a loop of its own and takes the
        // next answer line before the pump returns. The result is assigned whatever the answer, so
        // No leaves the flag false and a later click can ask again.
        onClick(IdCancel, [this] {
            cancelled = MessageBox::show(this, "Cancel this function?", "Confirmation",
                                         MsgIcon::Question, MsgButtons::YesNo) == IdYes;
        });
        // Shown last, when the Cancel handler is already in place for the first pump.
        showModeless();
    }
    // The working loop has to read this between its steps; the dialog itself stops nothing.
    bool cancelled = false;
};

TEST_F(AppTest, PumpingTakesOnlyTheProgressWindowsOwnInput) {
    // Step 1 takes "click 2" and "answer No", step 2 takes "click 2" and "answer Yes". The last
    // two lines must survive the pumping, because they are meant for the dialog opened afterwards.
    start({"click 2", "answer No", "click 2", "answer Yes", "expect dialog 300", "click 1"});
    RecordingFrame frame;
    frame.show();
    int steps = 0;
    {
        // The inner block destroys the progress window before the next dialog opens. The limit of
        // ten steps keeps the test from spinning forever if the cancel never arrives.
        ProgressDialog progress(&frame);
        while (steps < 10 && !progress.cancelled) {
            ++steps;
            app().pumpPending();
        }
    }
    EXPECT_EQ(steps, 2);  // No let the loop go on; Yes stopped it at the next step
    zFormDialog after(&frame, 300);
    EXPECT_EQ(after.exec(), IdOk);
    EXPECT_EQ(display().finish(), ScriptDisplay::Passed) << transcript();
}

TEST_F(AppTest, PumpingLeavesOtherLinesForLater) {
    start({"expect dialog 300", "click 1"});
    {
        ProgressDialog progress(nullptr);
        // Neither line is input for the progress window, so three pumps must consume nothing. Were
        // the expect line taken here, it would be checked against the progress window and fail.
        for (int i = 0; i < 3; ++i) app().pumpPending();
        EXPECT_FALSE(progress.cancelled);
    }
    zFormDialog after(nullptr, 300);
    EXPECT_EQ(after.exec(), IdOk);
    EXPECT_EQ(display().finish(), ScriptDisplay::Passed) << transcript();
}

TEST_F(AppTest, ScriptResultsNameTheLine) {
    struct Case {
        std::vector<std::string> script;
        ScriptDisplay::Result result;
        const char* line;
    };
    const Case cases[] = {
        {{"# comment", "", "click 1"}, ScriptDisplay::Passed, ""},
        {{"expect dialog 200"},
         ScriptDisplay::Failed,
         "FAIL line 1: expected dialog 200, the active window is dialog 300 \"Nested\""},
        {{"expect text 1 Cancel"},
         ScriptDisplay::Failed,
         "FAIL line 1: button 1 holds \"OK\", expected \"Cancel\""},
        {{"# x", "wiggle 1"}, ScriptDisplay::BadScript, "ERROR line 2: unknown action 'wiggle'"},
        {{"click 7"},
         ScriptDisplay::BadScript,
         "ERROR line 1: the active window dialog 300 \"Nested\" has no control 7"},
        {{"key Hyper+Q"}, ScriptDisplay::BadScript, "ERROR line 1: unknown key 'Hyper+Q'"},
        {{"answer Yes"}, ScriptDisplay::BadScript, "ERROR line 1: answer, but the active window"},
        // An action on a control of another kind is a fault of the script, whatever the action.
        {{"check 1 on"},
         ScriptDisplay::BadScript,
         "ERROR line 1: check wants a check box, but button 1 is not one"},
        {{"radio 1"},
         ScriptDisplay::BadScript,
         "ERROR line 1: radio wants a radio button, but button 1 is not one"},
        {{"select 1 x"},
         ScriptDisplay::BadScript,
         "ERROR line 1: select wants a list, but button 1 is not one"},
        {{"dblclick 1"},
         ScriptDisplay::BadScript,
         "ERROR line 1: dblclick wants a list, but button 1 is not one"},
        {{"set 1 x"},
         ScriptDisplay::BadScript,
         "ERROR line 1: set wants an edit, but button 1 is not one"},
        // Control characters of a line are shown, not sent to the terminal.
        {{"wig\x1b[2Jgle\x07 1"},
         ScriptDisplay::BadScript,
         "ERROR line 1: unknown action 'wig\\x1b[2jgle\\x07'"},
        {{"menu x"}, ScriptDisplay::BadScript, "ERROR line 1: menu needs a command id"},
        {{"set one"}, ScriptDisplay::BadScript, "ERROR line 1: 'one' is not a control id"},
        {{"click 1", "click 1"},
         ScriptDisplay::Failed,
         "FAIL line 2: the program ended before this line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        start(c.script);
        {
            zFormDialog dlg(nullptr, 300);
            // exec has to return after a failed or bad script too, otherwise the test would hang
            // here instead of reaching the verdict.
            dlg.exec();
        }
        EXPECT_EQ(display().finish(), c.result);
        EXPECT_TRUE(transcriptHas(c.line)) << transcript();
    }
}

TEST_F(AppTest, AScriptMustBeAFile) {
    TempDir temp;
    std::string error;
    EXPECT_FALSE(ScriptDisplay::readScript(temp.path(), &error));
    EXPECT_NE(error.find("is not a file"), std::string::npos) << error;
    // The device exists and can be opened, yet it is refused: existing is not enough, it must be a
    // regular file.
    EXPECT_FALSE(ScriptDisplay::readScript("/dev/null", &error));
    EXPECT_FALSE(ScriptDisplay::readScript(temp.path() + "/missing.play", &error));
    const std::string file = temp.path() + "/one.play";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before readScript opens it.
    std::ofstream(file) << "click 1\n";
    const auto lines = ScriptDisplay::readScript(file, &error);
    ASSERT_TRUE(lines);
    EXPECT_EQ(*lines, std::vector<std::string>{"click 1"});
}

// The cursor stays on until the releases match the requests: two on and one off leave it on, the
// second off clears it. The third off is one too many and must not be announced, so the display
// hears exactly one true and one false.
TEST_F(AppTest, WaitCursorIsCounted) {
    struct CountingDisplay : ScriptDisplay {
        using ScriptDisplay::ScriptDisplay;
        void waitCursorChanged(bool on) override { changes.push_back(on); }
        std::vector<bool> changes;
    };
    std::ostringstream out;
    CountingDisplay d({}, out);
    zApp app(d, ResourceSet{});
    app.setWaitCursor(true);
    app.setWaitCursor(true);
    app.setWaitCursor(false);
    EXPECT_TRUE(app.waitCursor());
    app.setWaitCursor(false);
    app.setWaitCursor(false);
    EXPECT_FALSE(app.waitCursor());
    EXPECT_EQ(d.changes, (std::vector<bool>{true, false}));
}

class SpawnTest : public ::testing::Test {
  protected:
    TempDir temp_;
    // Must stay below temp_: members are initialised in the order they are declared, and this one
    // reads temp_.path().
    const std::filesystem::path dir_ = temp_.path();
};

TEST_F(SpawnTest, ArgumentsReachTheProgramUnchanged) {
    // Were a shell involved, the ';' would run a second command and the blank split the name.
    const std::string name = "a b; touch hacked";
    // The name is relative, so the file lands in the directory given as the third argument.
    const SpawnResult r = spawnProgram("touch", {name}, dir_.string());
    ASSERT_TRUE(r.started) << r.message;
    // The program runs in a process of its own; the file checks below mean something only after it
    // has ended.
    EXPECT_EQ(waitForProgram(r.pid), 0);
    EXPECT_TRUE(std::filesystem::exists(dir_ / name));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "hacked"));
}

TEST_F(SpawnTest, AFailedStartIsReported) {
    const SpawnResult r = spawnProgram("korvane-no-such-program", {"x"});
    EXPECT_FALSE(r.started);
    // A failed start comes back in the result, with a nonzero error and a message naming the
    // program, so a caller can tell the user what was missing.
    EXPECT_NE(r.error, 0);
    EXPECT_NE(r.message.find("korvane-no-such-program"), std::string::npos) << r.message;
}

TEST_F(SpawnTest, ExitStatusIsSeen) {
    const SpawnResult r = spawnProgram("false", {});
    ASSERT_TRUE(r.started);
    // Starting and succeeding are separate facts: started is true although the program ends with
    // status 1.
    EXPECT_EQ(waitForProgram(r.pid), 1);
}

}  // namespace

namespace {

TEST_F(AppTest, AMessageBoxWithoutOwnerIsModalToTheActiveWindow) {
    // Records, each time the program waits, whether the dialog under the box takes input.
    struct Recording : ScriptDisplay {
        using ScriptDisplay::ScriptDisplay;
        // Called whenever a loop asks for input. The state is recorded before the call is passed
        // on, so it shows the windows as they stand while the program waits, not after the next
        // line has acted.
        std::optional<InputEvent> nextEvent(bool wait) override {
            for (const auto& w : currentState().windows) {
                if (w.templateId == 200) dialogEnabled.push_back(w.enabled);
            }
            return ScriptDisplay::nextEvent(wait);
        }
        std::vector<bool> dialogEnabled;
    };
    std::ostringstream out;
    Recording d({"click 110", "answer OK", "click 2"}, out);
    zApp app(d, testResources());
    {
        zFormDialog dlg(nullptr, 200);
        dlg.onClick(110, [] {
            MessageBox::show(nullptr, "Note", "Message", MsgIcon::Information, MsgButtons::Ok);
        });
        dlg.exec();
    }
    // One entry per wait: the dialog alone takes input, it is disabled under the box although the
    // box was given no owner, and it is enabled again once the box is answered.
    EXPECT_EQ(d.dialogEnabled, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(d.finish(), ScriptDisplay::Passed) << out.str();
}

// A text window the layer owns: keys reach its handlers once per press, Escape closes it.
TEST_F(AppTest, ModelessViewersOutliveTheirCommandAndCloseOnEscape) {
    start({"key Down", "key Down", "dump", "key Escape", "key Alt+X"});
    RecordingFrame frame;
    frame.show();
    app().loadAccelerators(75);
    // Both variables live outside the block because the handlers hold references to them and the
    // viewer keeps running after the block ends.
    int downs = 0;
    bool closed = false;
    {
        auto viewer = std::make_unique<zPopupFrame>(&frame, WindowKind::Viewer, "TMP0.$$$",
                                                    Rect{20, 40, 590, 400});
        viewer->onKey(0, Key::Down, KeyPhase::Down, [&] { return ++downs > 0; });
        viewer->onClose([&] { closed = true; });
        // Ownership passes to the application here. A viewer held by the local pointer would be
        // destroyed at the closing brace, before the loop had read a single key.
        app().adopt(std::move(viewer));
    }  // the command that opened it has ended
    app().runMessageLoop();
    EXPECT_EQ(downs, 2);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(transcriptHas("open viewer \"TMP0.$$$\"\n")) << transcript();
    EXPECT_TRUE(transcriptHas("close viewer \"TMP0.$$$\"\n")) << transcript();
    EXPECT_EQ(frame.commands, std::vector<int>{50});  // no dialog active: Alt+X went through
    EXPECT_EQ(display().finish(), ScriptDisplay::Passed) << transcript();
}

// A dump shows what a pane shows now: the texts of its latest picture, not of an older one.
TEST_F(AppTest, DumpListsTheTextsOfAPanesCurrentPicture) {
    start({"dump", "key Escape", "key Alt+X"});
    RecordingFrame frame;
    frame.show();
    app().loadAccelerators(75);
    std::string first = "stale line";
    {
        auto viewer = std::make_unique<zPopupFrame>(&frame, WindowKind::Viewer, "NOTES.TXT",
                                                    Rect{20, 40, 590, 400});
        // The handler captures the string by reference and reads it anew at each paint, so the
        // text depends on when the pane is painted.
        viewer->pane().onPaint([&first](zPane& pane) {
            pane.text(0, 0, first, Font{}, Color{}, Color{});
            pane.text(0, 16, "second line", Font{}, Color{}, Color{});
        });
        first = "first line";
        // The pane cannot notice that a captured string has changed; it has to be told that its
        // picture is out of date.
        viewer->pane().invalidate();
        app().adopt(std::move(viewer));
    }
    app().runMessageLoop();
    EXPECT_TRUE(transcriptHas("text \"first line\"\n")) << transcript();
    EXPECT_TRUE(transcriptHas("text \"second line\"\n")) << transcript();
    EXPECT_FALSE(transcriptHas("stale line")) << transcript();
    EXPECT_EQ(display().finish(), ScriptDisplay::Passed) << transcript();
}

}  // namespace

namespace {

// A browser redraws on stateChanged: every visible change must announce itself.
TEST_F(AppTest, VisibleChangesAreAnnounced) {
    struct Counting : ScriptDisplay {
        using ScriptDisplay::ScriptDisplay;
        // Counts calls only. The cases compare the count before and after a change, so calls made
        // while the windows were being set up do not matter.
        void stateChanged() override { ++changes; }
        int changes = 0;
    };
    std::ostringstream out;
    Counting d({}, out);
    zApp app(d, testResources());
    RecordingFrame frame;
    frame.show();
    zFormDialog dlg(&frame, 200);
    dlg.show();
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"menu item grayed", [&] { frame.menu().enable(10, false); }},
        {"menu item checked", [&] { frame.menu().check(10, true); }},
        {"static text", [&] { dlg.setStatic(101, "new"); }},
        {"control disabled", [&] { dlg.control(102).disable(); }},
        {"list line", [&] { dlg.control(108).addLine("x"); }},
        {"selection", [&] { dlg.control(108).select(0); }},
        {"focus", [&] { dlg.control(103).setFocus(); }},
        {"window disabled", [&] { frame.disable(); }},
        {"caption", [&] { dlg.setCaption("Other"); }},
        {"status band drawing",
         [&] {
             frame.addBottomBand(1, 23).text(0, 0, "hint", Font{}, Color::black(), Color::white());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = d.changes;
        c.change();
        // More than one announcement for a change is accepted; none at all is the failure.
        EXPECT_GT(d.changes, before);
    }
}

}  // namespace

namespace {

TEST_F(AppTest, NestedDisablingLeavesTheOwnerAsItWas) {
    start({});
    RecordingFrame frame;
    frame.show();
    {
        ScopedDisable outer(&frame);
        EXPECT_FALSE(frame.enabled());
        {
            // The inner guard finds the frame already disabled and must leave it that way. If it
            // simply enabled the frame at its end, the owner would take input while the outer loop
            // still ran.
            ScopedDisable inner(&frame);
            EXPECT_FALSE(frame.enabled());
        }
        EXPECT_FALSE(frame.enabled());  // the outer loop still runs
    }
    EXPECT_TRUE(frame.enabled());
    auto gone = std::make_unique<zFormDialog>(&frame, 300);
    // Declared after the dialog's pointer, and still alive when the dialog is destroyed by the
    // reset below, so its destructor runs with the window already gone.
    ScopedDisable guard(gone.get());
    gone.reset();  // the guard must not touch a closed window
}

}  // namespace

namespace {

// Builds an event for dispatch, aimed at a window by its handle. The last argument matters to
// Maximize, where true maximizes and false restores.
InputEvent placeEvent(InputEvent::Type type, int window, Rect rect, bool on = false) {
    InputEvent e;
    e.type = type;
    e.window = window;
    e.rect = rect;
    e.on = on;
    return e;
}

// Edges that merely touch do not count as overlap: with one rectangle at x 0 and 10 wide and the
// next at x 10, the test 10 < 0 + 10 is false.
bool overlap(Rect a, Rect b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Gives the first match, or null if there is none. The pointer leads into the state passed in, so
// the caller must keep that state in a variable for as long as it uses the result.
const WindowState* windowOfKind(const ScreenState& s, WindowKind kind) {
    for (const auto& w : s.windows)
        if (w.kind == kind) return &w;
    return nullptr;
}

// The help window opens beside the dialog it explains and outlives it: once the dialog is
// gone it names no owner, and nothing reads the dialog's memory again.
TEST_F(AppTest, TheHelpWindowStandsBesideItsDialogAndOutlivesIt) {
    start({});
    {
        zFormDialog dlg(nullptr, 200);
        dlg.showModeless();
        app().help(&dlg, 200);
        const ScreenState s = app().describe();
        const WindowState* help = windowOfKind(s, WindowKind::Help);
        ASSERT_NE(help, nullptr);
        EXPECT_EQ(help->owner, dlg.handle());
        EXPECT_FALSE(overlap(help->rect, dlg.rect()));
        EXPECT_GE(help->rect.x, 0);
        EXPECT_LE(help->rect.x + help->rect.w, app().screenSize().w);
    }  // Cancel: the dialog is gone, its help stays
    // A state is a snapshot, so a new one is needed to see the screen after the dialog has gone.
    const ScreenState s = app().describe();
    const WindowState* help = windowOfKind(s, WindowKind::Help);
    ASSERT_NE(help, nullptr);
    // 0 stands for no owner. The handle of the closed dialog must not linger here.
    EXPECT_EQ(help->owner, 0);
    EXPECT_EQ(s.activeWindow, help->handle);
}

TEST_F(AppTest, WindowsMoveByTheirCaptionAndViewersSizeAndMaximize) {
    start({});
    zFormDialog dlg(nullptr, 200);
    dlg.showModeless();
    const Rect before = dlg.rect();
    // The oversized 999 by 999 is there to be ignored: a move takes only the position for a
    // dialog, while the viewer further down takes the size as well.
    app().dispatch(placeEvent(InputEvent::Type::Move, dlg.handle(), Rect{10, 30, 999, 999}));
    EXPECT_EQ(dlg.rect(), (Rect{10, 30, before.w, before.h})) << "a dialog keeps its size";
    // Never wholly off the screen, where it could not be taken back.
    app().dispatch(placeEvent(InputEvent::Type::Move, dlg.handle(), Rect{5000, -50, 0, 0}));
    // x 5000 is pulled back until the left edge is on the screen, and y -50 becomes 0, which keeps
    // the caption within reach.
    EXPECT_LT(dlg.rect().x, app().screenSize().w);
    EXPECT_EQ(dlg.rect().y, 0);
    app().dispatch(
        placeEvent(InputEvent::Type::Maximize, dlg.handle(), Rect{0, 0, 800, 600}, true));
    EXPECT_EQ(dlg.rect().w, before.w) << "only viewers maximize";
    dlg.done(IdCancel);

    // The plain pointer is kept for the checks below, while the application owns the viewer from
    // the next line on.
    auto* viewer = new zPopupFrame(nullptr, WindowKind::Viewer, "REPORT", Rect{20, 40, 590, 400});
    app().adopt(std::unique_ptr<Window>(viewer));
    app().dispatch(placeEvent(InputEvent::Type::Move, viewer->handle(), Rect{30, 50, 700, 300}));
    EXPECT_EQ(viewer->rect(), (Rect{30, 50, 700, 300}));
    // The pane's rectangle is relative to its window, so it starts at 0,0 wherever the viewer
    // stands.
    EXPECT_EQ(viewer->pane().rect(), (Rect{0, 0, 700, 300})) << "the page fills the window";
    app().dispatch(
        placeEvent(InputEvent::Type::Maximize, viewer->handle(), Rect{3, 23, 1018, 742}, true));
    EXPECT_TRUE(viewer->maximized());
    EXPECT_EQ(viewer->pane().rect(), (Rect{0, 0, 1018, 742}));
    // Relies on the viewer, the window opened last, being the last in the list.
    EXPECT_TRUE(app().describe().windows.back().maximized);
    // The event carries an empty rectangle, so the old place has to come from the viewer itself:
    // it must have kept 30,50,700,300 from before it was maximized.
    app().dispatch(placeEvent(InputEvent::Type::Maximize, viewer->handle(), Rect{}, false));
    EXPECT_EQ(viewer->rect(), (Rect{30, 50, 700, 300}));
}

}  // namespace
