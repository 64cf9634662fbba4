/*
 * Checks the message boxes that GlobalFunc shows and the numbers it answers for the button
 * pressed. A table holds one entry per service with its call, expected look and two answers. For
 * each call a test first queues a step on display_, which plays the user: it sees the screen, may
 * copy the window on top and returns the event that closes the box. The service's return value and
 * the copied window are then compared with the entry. Further tests cover closing a box, the help
 * context, texts with percent signs and the string table.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "services/GlobalFunc.h"
#include "tests/support/StepDisplay.h"

namespace {
struct Case {
    const char* name;
    std::function<int(Window*)> call;
    std::string text;
    std::string caption;
    MsgIcon icon;
    // The order counts: it is compared with the push buttons in the order the window lists them.
    std::vector<int> buttons;
    // The answer pressed and what the service answers then; the second pair is the other
    // button (or the same one for a single OK).
    int firstButton;
    int firstResult;
    int secondButton;
    int secondResult;
};

// Gives the services that return nothing a result of 0, so they fit the same table as the
// questions. The 0 says nothing about which button was pressed.
int none(const std::function<void()>& report) {
    report();
    return 0;
}

// The negative answers are not uniform, and callers that compare with one value depend on the
// difference. Cancel gives -1 from confirmDelete and confirmVoid but 0 from confirmRenameMerge; No
// gives -1 from confirmEditInUse and confirmNewCode but 0 from confirmCancel. The two failure
// boxes answer 4 for Retry and 2 for Cancel.
std::vector<Case> cases() {
    // Dereferenced at once, so globalFunc must be set before the table is built. The lambdas
    // capture g by reference, which binds them to the object itself; they stay usable after this
    // function returns for as long as that object lives.
    GlobalFunc& g = *globalFunc;
    return {
        {"confirmDelete",
         [&](Window* w) { return g.confirmDelete(w, "Stock Code", "A-100"); },
         "Confirm deletion of Stock Code: A-100",
         "Confirmation",
         MsgIcon::Question,
         {IdOk, IdCancel},
         IdOk,
         1,
         IdCancel,
         -1},
        {"confirmVoid",
         [&](Window* w) { return g.confirmVoid(w, "Invoice"); },
         "Confirm void of this Invoice",
         "Confirmation",
         MsgIcon::Question,
         {IdOk, IdCancel},
         IdOk,
         1,
         IdCancel,
         -1},
        {"confirmRenameMerge",
         [&](Window* w) { return g.confirmRenameMerge(w, "Stock Code", "OLD", "NEW"); },
         "Confirm rename/merge of Stock Code OLD to NEW.",
         "Confirmation",
         MsgIcon::Question,
         {IdOk, IdCancel},
         IdOk,
         1,
         IdCancel,
         0},
        {"confirmEditInUse",
         [&](Window* w) { return g.confirmEditInUse(w); },
         "The Item that you have selected is currently being edited.  Do you wish to continue "
         "with your request?",
         "Confirmation",
         MsgIcon::Stop,
         {IdYes, IdNo},
         IdYes,
         1,
         IdNo,
         -1},
        {"confirmNewCode",
         [&](Window* w) { return g.confirmNewCode(w, "Stock Code", "XY9"); },
         "The Stock Code: XY9, does not exist.  Is this a new Code?",
         "Confirmation",
         MsgIcon::Question,
         {IdYes, IdNo},
         IdYes,
         1,
         IdNo,
         -1},
        {"confirmCancel",
         [&](Window* w) { return g.confirmCancel(w); },
         "Cancel this function?",
         "Confirmation",
         MsgIcon::Question,
         {IdYes, IdNo},
         IdYes,
         1,
         IdNo,
         0},
        {"reportNotFound",
         [&](Window* w) { return none([&] { g.reportNotFound(w); }); },
         "The item entered does not exist.",
         "Message",
         MsgIcon::Information,
         {IdOk},
         IdOk,
         0,
         IdOk,
         0},
        {"reportAlreadyExists",
         [&](Window* w) { return none([&] { g.reportAlreadyExists(w); }); },
         "The code entered already exists.",
         "Message",
         MsgIcon::Information,
         {IdOk},
         IdOk,
         0,
         IdOk,
         0},
        {"reportSameTarget",
         [&](Window* w) { return none([&] { g.reportSameTarget(w); }); },
         "The target cannot match the source.",
         "Message",
         MsgIcon::Stop,
         {IdOk},
         IdOk,
         0,
         IdOk,
         0},
        {"reportNoMatches",
         [&](Window* w) { return none([&] { g.reportNoMatches(w); }); },
         "There are no matches for the criteria entered.",
         "Message",
         MsgIcon::Information,
         {IdOk},
         IdOk,
         0,
         IdOk,
         0},
        {"reportNotRenamed",
         [&](Window* w) { return none([&] { g.reportNotRenamed(w); }); },
         "Not all references were modified; Item not Renamed/Merged.",
         "Message",
         MsgIcon::Information,
         {IdOk},
         IdOk,
         0,
         IdOk,
         0},
        {"reportInUseCannotDelete",
         [&](Window* w) { return none([&] { g.reportInUseCannotDelete(w); }); },
         "The item you wish to delete exists on an Invoice, Order, or a PO, and cannot be "
         "deleted.",
         "Message",
         MsgIcon::Information,
         {IdOk},
         IdOk,
         0,
         IdOk,
         0},
        {"reportCannotModify",
         [&](Window* w) { return none([&] { g.reportCannotModify(w); }); },
         "The item you have selected cannot be modified.",
         "Message",
         MsgIcon::Information,
         {IdOk},
         IdOk,
         0,
         IdOk,
         0},
        {"reportCannotVoid",
         [&](Window* w) { return none([&] { g.reportCannotVoid(w); }); },
         "The item you have selected cannot be voided.",
         "Message",
         MsgIcon::Information,
         {IdOk},
         IdOk,
         0,
         IdOk,
         0},
        {"reportReversed",
         [&](Window* w) { return none([&] { g.reportReversed(w, "Dates"); }); },
         "The Dates entered are reversed.",
         "Confirmation",
         MsgIcon::Stop,
         {IdOk},
         IdOk,
         0,
         IdOk,
         0},
        {"reportSequenceRefused",
         [&](Window* w) { return none([&] { g.reportSequenceRefused(w); }); },
         "The new number must be greater than the current next number.",
         "Error",
         MsgIcon::Stop,
         {IdOk},
         IdOk,
         0,
         IdOk,
         0},
        {"reportOpenFailure",
         [&](Window* w) { return g.reportOpenFailure(w); },
         "Unable to open required file.",
         "Error",
         MsgIcon::Exclamation,
         {IdRetry, IdCancel},
         IdRetry,
         4,
         IdCancel,
         2},
        {"reportLockFailure",
         [&](Window* w) { return g.reportLockFailure(w); },
         "Unable to obtain required file lock.",
         "Error",
         MsgIcon::Exclamation,
         {IdRetry, IdCancel},
         IdRetry,
         4,
         IdCancel,
         2},
    };
}

// Adds nothing of its own; display_ and app_ come from the base class.
class MessageServicesTest : public HeadlessTest {};

TEST_F(MessageServicesTest, EachServiceShowsItsBoxAndAnswersItsResult) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        // Each service runs twice, once per button. For a box with a single OK both pairs are
        // equal, so the second run shows that the service can be called again with the same
        // outcome.
        for (const auto& [button, result] :
             {std::pair{c.firstButton, c.firstResult}, std::pair{c.secondButton, c.secondResult}}) {
            SCOPED_TRACE(button);
            WindowState shown;
            // Queued before the call, because the service returns only once its box has been
            // answered. The window is copied while it is still open, as it is gone by the time the
            // expectations run. The button is captured by an initialiser because C++17 does not
            // let a lambda capture a structured binding directly.
            display_.then([&, button = button](const ScreenState& screen) {
                shown = activeWindow(screen);
                return clickEvent(button);
            });
            EXPECT_EQ(result, c.call(nullptr));
            // Shows that the queued step was used; otherwise the fields below would be compared
            // with a window that was never filled in.
            EXPECT_TRUE(display_.done());
            EXPECT_EQ(WindowKind::Message, shown.kind);
            EXPECT_EQ(c.text, shown.text);
            EXPECT_EQ(c.caption, shown.caption);
            EXPECT_EQ(c.icon, shown.icon);
            // Other controls of the box are passed over, so just its buttons and their order are
            // compared.
            std::vector<int> buttons;
            for (const ControlState& control : shown.controls) {
                if (control.kind == ControlKind::PushButton) buttons.push_back(control.id);
            }
            EXPECT_EQ(c.buttons, buttons);
        }
    }
}

// Closing a question without choosing is the negative answer, never the positive one.
TEST_F(MessageServicesTest, ClosingAQuestionIsNotAYes) {
    for (const Case& c : cases()) {
        // A first result of 1 marks a yes-or-no question. This keeps the six confirm services and
        // skips the plain reports, which give 0, and the retry boxes, which give 4.
        if (c.firstResult != 1) continue;
        SCOPED_TRACE(c.name);
        display_.then([](const ScreenState&) { return closeEvent(); });
        // Compared with 1 alone, since the negative answer is 0 for some questions and -1 for
        // others.
        EXPECT_NE(1, c.call(nullptr));
    }
}

TEST_F(MessageServicesTest, MessageBoxLeavesTheHelpContextAlone) {
    // Set before the box opens and read after it has closed, so a box that changed the global
    // context without restoring it would be noticed.
    currentHelpContext = 5050;
    display_.then([](const ScreenState&) { return clickEvent(IdOk); });
    globalFunc->reportNotFound(nullptr);
    EXPECT_EQ(5050, currentHelpContext);
}

TEST_F(MessageServicesTest, TextsFromTheCallerAreShownAsTheyAre) {
    WindowState shown;
    display_.then([&](const ScreenState& screen) {
        shown = activeWindow(screen);
        return clickEvent(IdCancel);
    });
    // The name and code must reach the box as data. If the finished text were used as a printf
    // format, "%s" would read an argument that was not passed and "%n" would write through one.
    globalFunc->confirmDelete(nullptr, "Customer", "100% %s %n");
    EXPECT_EQ("Confirm deletion of Customer: 100% %s %n", shown.text);
}

TEST_F(MessageServicesTest, EveryMessageStringHasItsExactText) {
    // The texts 5000 to 5008 also appear in the table of boxes above, so a change of wording has
    // to be made in both places. Number 5011 is expected with its "%s" still in it: loadString
    // answers the stored text and fills nothing in.
    const std::pair<int, const char*> strings[] = {
        {5000,
         "The Item that you have selected is currently being edited.  Do you wish to continue "
         "with your request?"},
        {5001, "The item entered does not exist."},
        {5002, "The code entered already exists."},
        {5003, "The target cannot match the source."},
        {5004, "There are no matches for the criteria entered."},
        {5005, "Not all references were modified; Item not Renamed/Merged."},
        {5006,
         "The item you wish to delete exists on an Invoice, Order, or a PO, and cannot be "
         "deleted."},
        {5007, "The item you have selected cannot be modified."},
        {5008, "The item you have selected cannot be voided."},
        {5009, "Beginning and Ending strings must be the same length."},
        {5010, "Differing portion of serial numbers must be numeric only."},
        {5011, "Serial number %s has already been entered."},
        {5015, "The quantity entered cannot be less than the quantity already shipped."},
        {5016, "The quantity entered cannot be less than the quantity already received."},
        {5017, "The stock code entered is either non-serialized or does not exist."},
        {5018,
         "Insufficient file handles to run Korvane.  Please modify your config.sys to include "
         "the line FILES=20 and restart your system."},
    };
    for (const auto& [id, text] : strings) {
        SCOPED_TRACE(id);
        EXPECT_EQ(text, app_->loadString(id));
    }
}
}  // namespace
