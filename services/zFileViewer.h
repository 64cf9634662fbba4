#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Keys.h"
#include "platform/zAppFrame.h"
#include "services/FileLineWindow.h"
#include "services/ServicesResources.h"

// The page of a text viewer: draws the lines of the file from firstLine on, scrolls by
// lines vertically and by device units horizontally, and takes the arrow, Home, End and page
// keys. Lines come from a FileLineWindow, so only three blocks of the file are in memory.
class zFileViewerPane {
  public:
    static constexpr int16_t linesPerBlock = FileLineWindow::linesPerBlock;

    zFileViewerPane(zPane& pane, const std::string& path);
    ~zFileViewerPane();
    zFileViewerPane(const zFileViewerPane&) = delete;
    zFileViewerPane& operator=(const zFileViewerPane&) = delete;

    // Up, Down, Left, Right, Home, End, Page Up, Page Down; false for any other key.
    bool keyPressed(Key key);
    // The scroll positions changed (scroll bars or keys): repaint from them.
    void verticalMoved(int position);
    void horizontalMoved(int position);
    // Scroll ranges and page sizes for the current client size.
    void size();

    int32_t firstLine() const { return firstLine_; }
    int32_t lineCount() const { return lines_.lineCount(); }
    int horizontalPosition() const { return pane_.scrollPos(false); }
    const Font& font() const { return font_; }
    FileLineWindow& lines() { return lines_; }
    zPane& pane() { return pane_; }

  private:
    void draw(zPane& pane);
    int pageLines() const;

    zPane& pane_;
    Font font_;
    FileLineWindow lines_;
    int32_t firstLine_ = 0;
};

// A text viewer window: not modal, it lives on after the command that opened it until the
// user closes it. Several may be open at once, each on its own file. With deleteOnClose the
// file (a report shown on the screen) is removed when the viewer closes.
class zFileViewer : public zPopupFrame {
  public:
    static constexpr int16_t helpContextId = HELP_FILE_VIEWER;

    // Opens a viewer that the window layer owns from now on; answers it.
    static zFileViewer& open(Window* owner, const std::string& title, const std::string& path,
                             int16_t deleteOnClose);

    zFileViewer(Window* owner, const std::string& title, const std::string& path,
                int16_t deleteOnClose);
    ~zFileViewer() override;

    // Activation: the viewer's help topic becomes current and the page takes the keys.
    void focusGained() override;

    zFileViewerPane& viewerPane() { return *viewerPane_; }
    const std::string& fileName() const { return fileName_; }
    bool deletesOnClose() const { return deleteOnClose_ != 0; }

  private:
    int16_t deleteOnClose_;
    std::string fileName_;
    std::unique_ptr<zFileViewerPane> viewerPane_;
};
