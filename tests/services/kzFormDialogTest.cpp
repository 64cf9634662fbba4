/*
 * Checks how a kzFormDialog sets the current help context, where it is placed and how nested
 * dialogs hand the context back. Constructing a dialog already changes currentHelpContext, while
 * showDialog() runs it and consumes the steps queued on display_. What a step observes is copied
 * into locals and compared after the dialog has ended.
 */
#include "services/kzFormDialog.h"

#include <gtest/gtest.h>

#include <memory>

#include "services/AboutDlg.h"
#include "services/GlobalFunc.h"
#include "tests/support/StepDisplay.h"

namespace {
class kzFormDialogTest : public HeadlessTest {};

TEST_F(kzFormDialogTest, ConstructingMakesTheContextCurrentBeforeShowing) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<kzFormDialog>()> make;
        int16_t context;
    };
    const Case cases[] = {
        {"template and context",
         [] { return std::make_unique<kzFormDialog>(nullptr, 1082, int16_t{5050}); }, 5050},
        {"template only", [] { return std::make_unique<kzFormDialog>(nullptr, 1082); }, 0},
        {"one number for both",
         [] {
             return std::make_unique<kzFormDialog>(nullptr, 1124, kzFormDialog::SameHelpContext{});
         },
         1124},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A value that no case expects, so a constructor that left the context alone would fail,
        // including the case that expects 0.
        currentHelpContext = 4242;
        const auto dialog = c.make();
        EXPECT_FALSE(dialog->isShown());
        EXPECT_EQ(c.context, currentHelpContext);
        EXPECT_EQ(c.context, dialog->helpContext);
    }
}

TEST_F(kzFormDialogTest, ShowDialogCentresOnTheScreen) {
    kzFormDialog dialog(nullptr, 1124, int16_t{5107});
    const Size screen = app_->screenSize();
    // Runs while the dialog is up, since its rectangle is read from the described screen. The
    // click on OK is what lets showDialog() return.
    display_.then([&](const ScreenState& state) {
        const Rect r = activeWindow(state).rect;
        EXPECT_EQ((screen.w - r.w) / 2, r.x);
        EXPECT_EQ((screen.h - r.h) / 2, r.y);
        return clickEvent(IdOk);
    });
    globalFunc->showDialog(&dialog, 1);
    EXPECT_EQ(IdOk, dialog.result());
}

// A nested dialog: the outer one's button opens the About box; when it closes the outer
// dialog has the focus again and F1 there opens the outer dialog's topic.
TEST_F(kzFormDialogTest, NestedDialogGivesTheContextBackAndF1OpensIt) {
    kzFormDialog outer(nullptr, 1082, int16_t{5050});
    // The handler only constructs the About box, and the second step's click is what ends it, so
    // the steps continue in the outer dialog afterwards.
    outer.onClick(1, [&] { AboutDlg inner(&outer, 1124); });
    int16_t contextInside = 0;
    int16_t contextAfter = 0;
    display_.then([](const ScreenState&) { return clickEvent(IdOk); });
    display_.then([&](const ScreenState& state) {
        contextInside = currentHelpContext;
        EXPECT_EQ(1124, activeWindow(state).templateId);
        return clickEvent(IdOk);
    });
    // The About box is gone here: template 1082 is active again, and the context must have gone
    // from 5107 back to 5050.
    display_.then([&](const ScreenState& state) {
        contextAfter = currentHelpContext;
        EXPECT_EQ(1082, activeWindow(state).templateId);
        return keyEvent(Key::F1, true);
    });
    display_.then([](const ScreenState&) { return keyEvent(Key::F1, false); });
    WindowState help;
    display_.then([&](const ScreenState& state) {
        help = activeWindow(state);
        return closeEvent();
    });
    // Help was closed by the step before, so this Cancel reaches the outer dialog and becomes its
    // result.
    display_.then([](const ScreenState&) { return clickEvent(IdCancel); });
    globalFunc->showDialog(&outer, 1);

    EXPECT_EQ(5107, contextInside);
    EXPECT_EQ(5050, contextAfter);
    EXPECT_EQ(WindowKind::Help, help.kind);
    EXPECT_EQ(5050, help.templateId);
    EXPECT_EQ("Notes Entry", help.caption);
    EXPECT_EQ(IdCancel, outer.result());
    EXPECT_TRUE(display_.done());
}
}  // namespace
