/*
 * Checks the user interface that record files use for questions and progress. With a main frame
 * shown, questions open as boxes owned by it, and progress windows disable the window beneath
 * until they close. With no application set up, the same calls must still answer, with no as the
 * reply.
 */
#include "services/RecordFileUiImpl.h"

#include <gtest/gtest.h>

#include "platform/zAppFrame.h"
#include "tests/support/StepDisplay.h"

namespace {
class RecordFileUiImplTest : public HeadlessTest {
  protected:
    RecordFileUiImplTest() : frame_("Main", 0) { frame_.show(); }

    zAppFrame frame_;
    RecordFileUiImpl ui_;
};

TEST_F(RecordFileUiImplTest, QuestionsAreAnsweredByTheUser) {
    struct Case {
        const char* name;
        bool (RecordFileUiImpl::*ask)();
        std::string text;
        int button;
        bool answer;
    };
    const Case cases[] = {
        {"retry", &RecordFileUiImpl::retryOpen, "Unable to open required file.", IdRetry, true},
        {"cancel", &RecordFileUiImpl::retryOpen, "Unable to open required file.", IdCancel, false},
        {"continue", &RecordFileUiImpl::continueEditInUse, "currently being edited", IdYes, true},
        {"stop", &RecordFileUiImpl::continueEditInUse, "currently being edited", IdNo, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Not a handle the frame is expected to have, so a step that never ran is noticed.
        int owner = -1;
        std::string text;
        display_.then([&, button = c.button](const ScreenState& screen) {
            owner = activeWindow(screen).owner;
            text = activeWindow(screen).text;
            return clickEvent(button);
        });
        EXPECT_EQ(c.answer, (ui_.*c.ask)());
        EXPECT_NE(std::string::npos, text.find(c.text)) << text;
        EXPECT_EQ(frame_.handle(), owner);
    }
}

TEST_F(RecordFileUiImplTest, ProgressNestsOverTheWindowInUse) {
    auto outer = ui_.openProgress("Verifying Indexes");
    EXPECT_FALSE(frame_.enabled());
    Window* outerWindow = app_->activeWindow();
    ASSERT_NE(nullptr, outerWindow);
    EXPECT_EQ(WindowKind::Progress, outerWindow->kind());
    {
        // Opened over the outer progress window, not the frame. Its block ends first, so closing
        // it enables the outer window again while the frame stays disabled until the outer one is
        // gone.
        auto inner = ui_.openProgress("Packing");
        EXPECT_FALSE(outerWindow->enabled());
        EXPECT_EQ(0, inner->showMessage("17"));
    }
    EXPECT_TRUE(outerWindow->enabled());
    EXPECT_FALSE(frame_.enabled());
    outer.reset();
    EXPECT_TRUE(frame_.enabled());
}

// Uses plain TEST, so the fixture's application and frame do not exist. openProgress must still
// return an object, as its result is used at once.
TEST(RecordFileUiImplWithoutWindows, AnswersNoAndShowsNothing) {
    RecordFileUiImpl ui;
    EXPECT_FALSE(ui.retryOpen());
    EXPECT_FALSE(ui.continueEditInUse());
    EXPECT_EQ(0, ui.openProgress("Packing")->checkCancel());
}
}  // namespace
