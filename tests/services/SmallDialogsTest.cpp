/*
 * Runs the small service dialogs without a screen and checks what they show and what they hand
 * back. The user's steps are queued first; constructing a dialog then runs it to its end, so the
 * constructor returns when the queue has closed it and the results can be read from its fields. A
 * step can also copy the active window just before its event is applied, which is how the opening
 * state is examined.
 */
#include <gtest/gtest.h>

#include <string>

#include "services/AboutDlg.h"
#include "services/BackupRestoreDlg.h"
#include "services/GlobalFunc.h"
#include "services/NotesDlg.h"
#include "services/SelectLabelDlg.h"
#include "services/SequenceEntryDlg.h"
#include "tests/support/StepDisplay.h"

namespace {
class SmallDialogsTest : public HeadlessTest {
  protected:
    // Notes what the active window is, then answers event.
    void step(InputEvent event, WindowState* seen = nullptr) {
        // The callback runs later, inside the dialog, so the event is captured by value. The
        // window behind seen must live until the dialog has closed.
        display_.then([event, seen](const ScreenState& screen) {
            if (seen != nullptr) *seen = activeWindow(screen);
            return event;
        });
    }
    static std::string text(const WindowState& window, int id) {
        const ControlState* control = findControl(window, id);
        // An absent control gives a text naming its id, so the failed comparison tells which one
        // it was.
        return control != nullptr ? control->text : "<no control " + std::to_string(id) + ">";
    }
    static bool checked(const WindowState& window, int id) {
        const ControlState* control = findControl(window, id);
        // An absent control counts as not checked.
        return control != nullptr && control->checked;
    }
};

TEST_F(SmallDialogsTest, AboutShowsTheVersionWithTwoDecimals) {
    WindowState shown;
    step(clickEvent(IdOk), &shown);
    AboutDlg about(nullptr, 1124);
    EXPECT_EQ(IdOk, about.result());
    EXPECT_EQ(1124, shown.templateId);
    EXPECT_EQ("About", shown.caption);
    EXPECT_EQ("Version 4.00", text(shown, 101));
    // The help context set by the dialog is still in place after it has closed.
    EXPECT_EQ(5107, currentHelpContext);
}

TEST_F(SmallDialogsTest, SequenceEntryShowsTheKindAndReturnsTheNumber) {
    WindowState shown;
    // The window is noted before the number is typed, so it shows the dialog as it opened.
    step(setTextEvent(102, "1500"), &shown);
    step(clickEvent(IdOk));
    SequenceEntryDlg dialog(nullptr, 1051, 0, "Invoice");
    EXPECT_EQ("Number Sequence Entry", shown.caption);
    EXPECT_EQ("Next Invoice Number", text(shown, 101));
    EXPECT_EQ(IdOk, dialog.result());
    EXPECT_EQ(1500u, dialog.number);
}

TEST_F(SmallDialogsTest, SequenceEntryTakesTenDigitsAndNoMore) {
    WindowState typed;
    step(setTextEvent(102, "12345678901"));
    // The focus event changes no text; it gives a look at the field after typing. Of the eleven
    // digits the first ten remain.
    step(makeEvent(InputEvent::Type::Focus, 102), &typed);
    step(clickEvent(IdCancel));
    SequenceEntryDlg dialog(nullptr, 1051, 7, "Order");
    EXPECT_EQ("1234567890", text(typed, 102));
    EXPECT_EQ(7u, dialog.number);
}

// enterNumber shows the dialog again after each refusal until a valid number or a cancel. An empty
// entry in typed stands for the cancel.
TEST_F(SmallDialogsTest, SequenceEntryRefusesANumberNotAboveTheNextOne) {
    struct Case {
        const char* name;
        std::vector<std::string> typed;  // one entry per showing of the dialog
        int16_t result;
        uint32_t entered;
        int refusals;
    };
    const Case cases[] = {
        {"one above is accepted", {"101"}, 1, 101, 0},
        {"the current one is refused", {"100", "101"}, 1, 101, 1},
        {"a lower one is refused", {"5", "99", "250"}, 1, 250, 2},
        {"cancel after a refusal", {"100", ""}, 0, 100, 1},
        {"the largest eight-digit number is accepted", {"99999999"}, 1, 99999999, 0},
        {"nine digits are refused", {"100000000", "4294967295", "99999999"}, 1, 99999999, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int refusals = 0;
        for (std::size_t i = 0; i < c.typed.size(); ++i) {
            if (c.typed[i].empty()) {
                step(clickEvent(IdCancel));
                break;
            }
            step(setTextEvent(102, c.typed[i]));
            step(clickEvent(IdOk));
            // All entries but the last are refused in these cases, so a message box follows each
            // of them and needs a step of its own.
            if (i + 1 < c.typed.size()) {
                // The limit is 99999999, so more than eight digits means too large; the other
                // refused numbers are not above 100.
                const bool tooLarge = c.typed[i].size() > 8;
                display_.then([&refusals, tooLarge](const ScreenState& screen) {
                    const WindowState& box = activeWindow(screen);
                    EXPECT_EQ(box.text, tooLarge
                                            ? "The number entered cannot be greater than 99999999."
                                            : "The new number must be greater than the current "
                                              "next number.");
                    if (box.kind == WindowKind::Message && box.caption == "Error") ++refusals;
                    return clickEvent(IdOk);
                });
            }
        }
        // Starting from 0 shows that enterNumber sets the value even on a cancel, where the case
        // expects the current number 100.
        uint32_t entered = 0;
        EXPECT_EQ(c.result, SequenceEntryDlg::enterNumber(nullptr, 1051, "Invoice", 100, entered));
        EXPECT_EQ(c.entered, entered);
        EXPECT_EQ(c.refusals, refusals);
        // A step left over would be played into the next case.
        EXPECT_TRUE(display_.done());
    }
}

TEST_F(SmallDialogsTest, SequenceEntryTakesTheCallersTooLargeText) {
    std::string refusal;
    step(setTextEvent(102, "123456789"));
    step(clickEvent(IdOk));
    display_.then([&refusal](const ScreenState& screen) {
        refusal = activeWindow(screen).text;
        return clickEvent(IdOk);
    });
    // After the refusal the dialog is shown again, so it takes a cancel to end it, and the answer
    // is 0.
    step(clickEvent(IdCancel));
    uint32_t entered = 0;
    EXPECT_EQ(0, SequenceEntryDlg::enterNumber(nullptr, 1051, "Stock", 5, entered,
                                               "The next stock number cannot be greater than "
                                               "99999999."));
    EXPECT_EQ(refusal, "The next stock number cannot be greater than 99999999.");
}

TEST_F(SmallDialogsTest, NotesKeepAHundredAndEightyCharacters) {
    const std::string full(180, 'n');
    WindowState shown;
    // Three characters more than the field holds are typed; the note must come back cut to its
    // first 180.
    step(setTextEvent(102, full + "xyz"), &shown);
    step(clickEvent(IdOk));
    NotesDlg dialog(nullptr, 1082, "Customer Notes:", "old notes");
    EXPECT_EQ("Notes Entry", shown.caption);
    EXPECT_EQ("Customer Notes:", text(shown, 101));
    EXPECT_EQ("old notes", text(shown, 102));
    EXPECT_EQ(102, shown.focusControl);
    EXPECT_EQ(IdOk, dialog.result());
    EXPECT_EQ(full, dialog.notes);
}

// Typing changes the field on the screen; the notes member keeps the old text unless the dialog
// ends with OK.
TEST_F(SmallDialogsTest, NotesCancelLeavesTheTextAsItWas) {
    step(setTextEvent(102, "changed"));
    step(clickEvent(IdCancel));
    NotesDlg dialog(nullptr, 1082, "Invoice Notes:", "kept");
    EXPECT_EQ(IdCancel, dialog.result());
    EXPECT_EQ("kept", dialog.notes);
}

TEST_F(SmallDialogsTest, LabelLayoutStartsWithOneAcross) {
    // A choice of 0 means that no layout is clicked, so OK must return the preset one.
    for (const int16_t choice : {int16_t{0}, SelectLabelDlg::threeAcross}) {
        SCOPED_TRACE(choice);
        WindowState shown;
        if (choice != 0) step(clickEvent(choice), &shown);
        // The opening state has to be noted at the first event, which is this click when no layout
        // was chosen.
        step(clickEvent(IdOk), choice == 0 ? &shown : nullptr);
        SelectLabelDlg dialog(nullptr, 1113);
        EXPECT_TRUE(checked(shown, SelectLabelDlg::oneAcross));
        EXPECT_EQ(SelectLabelDlg::oneAcross, shown.focusControl);
        EXPECT_EQ(choice == 0 ? SelectLabelDlg::oneAcross : choice, dialog.layout);
    }
}

TEST_F(SmallDialogsTest, BackupRestoreStartsWithBackupOnDriveA) {
    WindowState shown;
    // The window is noted before this first click, so it holds the presets, while the members read
    // afterwards hold the clicked choices.
    step(clickEvent(BackupRestoreDlg::restore), &shown);
    step(clickEvent(BackupRestoreDlg::driveB));
    step(clickEvent(IdOk));
    BackupRestoreDlg dialog(nullptr, 1123);
    EXPECT_EQ("Backup/Restore", shown.caption);
    EXPECT_TRUE(checked(shown, BackupRestoreDlg::backup));
    EXPECT_TRUE(checked(shown, BackupRestoreDlg::driveA));
    EXPECT_FALSE(checked(shown, BackupRestoreDlg::restore));
    EXPECT_EQ(BackupRestoreDlg::restore, dialog.function);
    EXPECT_EQ(BackupRestoreDlg::driveB, dialog.drive);
}
}  // namespace
