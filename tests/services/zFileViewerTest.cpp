/*
 * Opens real files in a zFileViewer and checks what its pane draws, how keys and scrolling move it
 * and what closing does to the file. Each test writes its input into a temporary directory, opens
 * a viewer through globalFunc->viewFile() or zFileViewer::open(), then dispatches events or moves
 * the pane directly. Results are read from the pane's position and from its drawing commands. The
 * last tests put a dialog beside the viewer to check lifetime and help context.
 */
#include "services/zFileViewer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "services/GlobalFunc.h"
#include "services/kzFormDialog.h"
#include "tests/support/StepDisplay.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {
class zFileViewerTest : public HeadlessTest {
  protected:
    // Writes rows numbered from 0, so the number in a drawn text is also its line index. Binary
    // mode keeps the line ends as written on each platform, and 0 lines gives an empty file. The
    // stream is closed when the function returns, so the viewer finds complete contents.
    std::string write(const std::string& name, int lines) {
        const fs::path path = temp_ / name;
        std::ofstream out(path, std::ios::binary);
        for (int i = 0; i < lines; ++i) out << "row " << i << "\tend\r\n";
        return path.string();
    }
    // The texts the pane drew, top to bottom.
    static std::vector<std::string> drawnTexts(zFileViewer& viewer) {
        std::vector<std::string> texts;
        for (const DrawCommand& command : viewer.viewerPane().pane().drawing()) {
            // A Clear starts a new paint, so the texts collected before it are dropped and only
            // the latest picture is returned.
            if (command.type == DrawCommand::Type::Clear) texts.clear();
            if (command.type == DrawCommand::Type::Text) texts.push_back(command.text);
        }
        return texts;
    }
    // Gives null when the active window is of another kind or there is none, so callers assert on
    // it before use.
    static zFileViewer* viewerOnTop(zApp& app) {
        return dynamic_cast<zFileViewer*>(app.activeWindow());
    }
    void press(Key key, bool down) { app_->dispatch(keyEvent(key, down)); }

    TempDir temp_;
};

TEST_F(zFileViewerTest, ShowsTheFileFromTheTopTitledWithThePath) {
    const std::string path = write("REPORT.TXT", 100);
    globalFunc->viewFile(nullptr, path.c_str(), 0);
    zFileViewer* viewer = viewerOnTop(*app_);
    ASSERT_NE(nullptr, viewer);
    EXPECT_EQ(WindowKind::Viewer, viewer->kind());
    EXPECT_EQ(path, viewer->caption());
    EXPECT_EQ(5100, currentHelpContext);

    const std::vector<std::string> texts = drawnTexts(*viewer);
    ASSERT_FALSE(texts.empty());
    // The tab is drawn as four spaces whatever the column: "row 0" and the longer "row 300"
    // further down both get the same gap.
    EXPECT_EQ("row 0    end", texts.front());
    const int rows =
        viewer->viewerPane().pane().clientSize().h / viewer->viewerPane().font().charHeight();
    // One line more than the whole rows that fit is allowed, for a line cut off at the bottom
    // edge.
    EXPECT_LE(static_cast<int>(texts.size()), rows + 1);
    EXPECT_EQ(100, viewer->viewerPane().pane().scrollMax(true));
}

TEST_F(zFileViewerTest, KeysActWhenPressedNotAgainWhenReleased) {
    const std::string path = write("KEYS.TXT", 400);
    zFileViewer& viewer = zFileViewer::open(nullptr, path, path, 0);
    zFileViewerPane& pane = viewer.viewerPane();
    const int width = pane.font().averageCharWidth();

    struct Step {
        Key key;
        int32_t firstLine;
        int horizontal;
    };
    const Step steps[] = {
        {Key::Down, 1, 0},
        {Key::Down, 2, 0},
        {Key::Up, 1, 0},
        {Key::Up, 0, 0},
        {Key::Up, 0, 0},  // clamped at the top
        {Key::Right, 0, width},
        {Key::Right, 0, 2 * width},
        {Key::Left, 0, width},
        {Key::End, 0, 80 * width},  // aims at 133 characters, clamped to the range
        {Key::Right, 0, 80 * width},
        {Key::Home, 0, 0},
        {Key::Left, 0, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(keyName(s.key));
        press(s.key, true);
        press(s.key, false);
        EXPECT_EQ(s.firstLine, pane.firstLine());
        EXPECT_EQ(s.horizontal, pane.horizontalPosition());
    }

    // A page is the number of whole lines that fit; the division drops a partly visible one.
    const int page = pane.pane().clientSize().h / pane.font().charHeight();
    press(Key::PageDown, true);
    EXPECT_EQ(page, pane.firstLine());
    press(Key::PageUp, true);
    EXPECT_EQ(0, pane.firstLine());
}

TEST_F(zFileViewerTest, ScrollingFarReloadsTheBlocksAroundTheLine) {
    const std::string path = write("LONG.TXT", 1000);
    zFileViewer& viewer = zFileViewer::open(nullptr, path, path, 0);
    zFileViewerPane& pane = viewer.viewerPane();

    InputEvent scroll = makeEvent(InputEvent::Type::Scroll, pane.pane().id(), viewer.handle());
    // With on set, the position moves the pane vertically: 300 lands in firstLine().
    scroll.on = true;
    scroll.position = 300;
    app_->dispatch(scroll);
    EXPECT_EQ(300, pane.firstLine());
    EXPECT_EQ(3, pane.lines().firstBlock());
    EXPECT_EQ("row 300    end", drawnTexts(viewer).front());

    pane.verticalMoved(10);
    EXPECT_EQ(0, pane.lines().firstBlock());
    EXPECT_EQ("row 10    end", drawnTexts(viewer).front());
    press(Key::Down, true);
    EXPECT_EQ("row 11    end", drawnTexts(viewer).front());

    // A position past the range stops at its end.
    pane.verticalMoved(5000);
    // The range ends at the line count, 1000, one past the last row, which is number 999.
    EXPECT_EQ(1000, pane.firstLine());
}

TEST_F(zFileViewerTest, HorizontalPositionMovesTheTextLeft) {
    const std::string path = write("WIDE.TXT", 3);
    zFileViewer& viewer = zFileViewer::open(nullptr, path, path, 0);
    press(Key::Right, true);
    press(Key::Right, true);
    // Two steps of one character each take "ro" off the left of "row 0".
    EXPECT_EQ("w 0    end", drawnTexts(viewer).front());
}

TEST_F(zFileViewerTest, EmptyFileDrawsNothing) {
    const std::string path = write("EMPTY.TXT", 0);
    zFileViewer& viewer = zFileViewer::open(nullptr, path, path, 0);
    EXPECT_TRUE(drawnTexts(viewer).empty());
    EXPECT_EQ(0, viewer.viewerPane().pane().scrollMax(true));
    // The scroll range is 0, so Down has nowhere to go and the first line stays 0.
    press(Key::Down, true);
    EXPECT_EQ(0, viewer.viewerPane().firstLine());
}

TEST_F(zFileViewerTest, ClosingDeletesOnlyAScreenReport) {
    const std::string report = write("TMP1.$$$", 5);
    const std::string chosen = write("CHOSEN.TXT", 5);
    // The last argument is 1 for a report that goes when its viewer closes and 0 for a file that
    // must be kept. Both viewers are open together, so each has to remember its own choice.
    globalFunc->viewFile(nullptr, report.c_str(), 1);
    zFileViewer* reportViewer = viewerOnTop(*app_);
    globalFunc->viewFile(nullptr, chosen.c_str(), 0);
    zFileViewer* chosenViewer = viewerOnTop(*app_);
    ASSERT_NE(nullptr, reportViewer);
    ASSERT_NE(nullptr, chosenViewer);
    EXPECT_NE(reportViewer, chosenViewer);

    for (zFileViewer* viewer : {reportViewer, chosenViewer}) {
        // The event is addressed by handle, so the viewer that is not on top can be closed first.
        app_->dispatch(closeEvent(viewer->handle()));
    }
    EXPECT_EQ(nullptr, viewerOnTop(*app_));
    EXPECT_FALSE(fs::exists(report));
    EXPECT_TRUE(fs::exists(chosen));
}

TEST_F(zFileViewerTest, OutlivesTheDialogThatOpenedIt) {
    const std::string path = write("KEPT.TXT", 5);
    {
        kzFormDialog dialog(nullptr, 1124, int16_t{5107});
        dialog.onClick(1, [&] {
            globalFunc->viewFile(&dialog, path.c_str(), 0);
            // Ends the dialog from its own handler. The dialog is then destroyed at the end of the
            // block, while the viewer it opened must live on.
            dialog.done(IdOk);
        });
        display_.then([](const ScreenState&) { return clickEvent(IdOk); });
        globalFunc->showDialog(&dialog, 1);
    }
    zFileViewer* viewer = nullptr;
    // Searches all windows instead of taking the active one, so the test does not depend on which
    // window has the focus after the dialog.
    for (Window* window : app_->windows()) {
        if (auto* v = dynamic_cast<zFileViewer*>(window)) viewer = v;
    }
    ASSERT_NE(nullptr, viewer);
    EXPECT_EQ(path, viewer->fileName());
    // A key after the dialog's destruction shows that the viewer still handles input without it.
    press(Key::Down, true);
}

// Painting no longer takes the focus or the help context from the window the user is in.
TEST_F(zFileViewerTest, RepaintingLeavesTheHelpContextAlone) {
    const std::string path = write("BEHIND.TXT", 50);
    zFileViewer& viewer = zFileViewer::open(nullptr, path, path, 0);
    kzFormDialog dialog(nullptr, 1082, int16_t{5050});
    display_.then([&](const ScreenState&) {
        // Forces a repaint of the viewer behind the running dialog. The F1 release that follows
        // must open topic 5050, the dialog's, and not 5100, the viewer's.
        viewer.viewerPane().verticalMoved(5);
        return keyEvent(Key::F1, false);
    });
    WindowState help;
    display_.then([&](const ScreenState& state) {
        help = activeWindow(state);
        return closeEvent();
    });
    display_.then([](const ScreenState&) { return clickEvent(IdCancel); });
    globalFunc->showDialog(&dialog, 1);
    EXPECT_EQ(5050, help.templateId);
    EXPECT_EQ("Notes Entry", help.caption);
}
}  // namespace
