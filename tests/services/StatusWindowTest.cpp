/*
 * Runs a StatusWindow over an owner window and checks what the user sees and what the owner gets
 * back. The fixture supplies a hand-driven clock, a shown owner and helpers that read the progress
 * line and queue answers. Steps are queued on display_ before the call that consumes them, and the
 * result of checkCancel() tells whether the loop may go on (0) or must stop (1). Other tests
 * follow the owner's enabled state and the wait cursor through construction, nesting and
 * destruction.
 */
#include "services/StatusWindow.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/zAppFrame.h"
#include "services/ProgressText.h"
#include "storage/Env.h"
#include "tests/support/StepDisplay.h"

namespace {
// Time stands still until a test adds to seconds, so the once-a-second limit on redrawing can be
// crossed exactly when wanted.
class FixedClock : public Env {
  public:
    std::time_t now() override { return seconds; }
    std::time_t seconds = 1000;
};

class StatusWindowTest : public HeadlessTest {
  protected:
    StatusWindowTest() : env_(clock_), owner_("Owner", 0) { owner_.show(); }

    // Returns the text of control 101 in the first progress window that has one. The placeholder
    // makes a failed comparison readable when no such window is open.
    std::string line() const {
        for (const WindowState& window : app_->describe().windows) {
            if (window.kind != WindowKind::Progress) continue;
            if (const ControlState* text = findControl(window, 101)) return text->text;
        }
        return "<no progress window>";
    }
    // A click on Cancel, taken by the next step, then the answer to the question.
    void cancelAnswered(int answer) {
        // Queues two steps, the click on control 2 and then the answer, so both must be in place
        // before checkCancel() is called.
        display_.then([](const ScreenState&) { return clickEvent(2); }, true);
        display_.then([answer](const ScreenState& screen) {
            EXPECT_EQ("Cancel this function?", activeWindow(screen).text);
            return clickEvent(answer);
        });
    }

    FixedClock clock_;
    ScopedEnv env_;
    zAppFrame owner_;
};

TEST_F(StatusWindowTest, TitleThenMarkerOrRecordText) {
    StatusWindow window(&owner_, "Verifying Stock Codes");
    EXPECT_EQ("Verifying Stock Codes", line());
    EXPECT_EQ(0, currentHelpContext);

    EXPECT_EQ(0, window.checkCancel());
    EXPECT_EQ(std::string("Verifying Stock Codes ") + ProgressText::frame(0), line());

    // Within the same second nothing changes, whatever the loop passes.
    EXPECT_EQ(0, window.showMessage("1234"));
    EXPECT_EQ(std::string("Verifying Stock Codes ") + ProgressText::frame(0), line());

    // Moving from 1000 to 1001 lets the next text through. "1234" was passed at 1000 and never
    // appears; "1235" replaces the marker.
    clock_.seconds += 1;
    EXPECT_EQ(0, window.showMessage("1235"));
    EXPECT_EQ("Verifying Stock Codes 1235", line());
}

TEST_F(StatusWindowTest, CancelAnsweredYesStopsTheLoopAtItsNextStep) {
    StatusWindow window(&owner_, "Packing");
    cancelAnswered(IdNo);
    EXPECT_EQ(0, window.checkCancel());
    EXPECT_EQ(0, window.checkCancel());
    cancelAnswered(IdYes);
    EXPECT_EQ(1, window.checkCancel());
    // Fails if a queued click or answer was left over, which would mean that a question was not
    // asked.
    EXPECT_TRUE(display_.done());
}

TEST_F(StatusWindowTest, OwnerIsDisabledWhileItRunsAndBackAfter) {
    {
        StatusWindow window(&owner_, "Purging");
        EXPECT_FALSE(owner_.enabled());
        EXPECT_TRUE(app_->waitCursor());
        // The question over the progress window does not give the owner back.
        cancelAnswered(IdNo);
        window.checkCancel();
        EXPECT_FALSE(owner_.enabled());
    }
    EXPECT_TRUE(owner_.enabled());
    EXPECT_FALSE(app_->waitCursor());
}

TEST_F(StatusWindowTest, NestedWindowsRestoreWhatEachChanged) {
    {
        auto outer = std::make_unique<StatusWindow>(&owner_, "Batch");
        {
            // One over the same owner, one over the outer window.
            StatusWindow sameOwner(&owner_, "Verify");
            StatusWindow overOuter(outer.get(), "Pack");
            EXPECT_FALSE(outer->enabled());
            // The two inner windows go in reverse order here, overOuter first. The owner must stay
            // disabled because outer still holds it.
            EXPECT_EQ(0, overOuter.checkCancel());
        }
        EXPECT_FALSE(owner_.enabled());
        EXPECT_TRUE(outer->enabled());
        EXPECT_TRUE(app_->waitCursor());
        cancelAnswered(IdYes);
        EXPECT_EQ(1, outer->checkCancel());
    }
    EXPECT_TRUE(owner_.enabled());
    EXPECT_FALSE(app_->waitCursor());
}

TEST_F(StatusWindowTest, WithoutCancelTheLoopRunsToItsEnd) {
    StatusWindow window(&owner_, "Recalculating", 1);
    // Click, Escape and close are all consumed by the single checkCancel() below, and none may
    // open a question.
    display_.then([](const ScreenState&) { return clickEvent(2); }, true);
    display_.then([](const ScreenState&) { return keyEvent(Key::Escape, true); }, true);
    display_.then([](const ScreenState&) { return closeEvent(); }, true);
    EXPECT_EQ(0, window.checkCancel());
    EXPECT_TRUE(window.isShown());
    EXPECT_TRUE(display_.done());
    for (const WindowState& opened : display_.opened) {
        EXPECT_NE(WindowKind::Message, opened.kind);
    }
}

TEST_F(StatusWindowTest, CloseBoxAsksLikeCancel) {
    StatusWindow window(&owner_, "Printing");
    display_.then([](const ScreenState&) { return closeEvent(); }, true);
    display_.then([](const ScreenState&) { return clickEvent(IdYes); });
    EXPECT_EQ(1, window.checkCancel());
    // A Yes only changes the result; the window stays up until its destructor runs.
    EXPECT_TRUE(window.isShown());
}
}  // namespace
