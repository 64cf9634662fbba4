/*
 * Shows a text file in a scrolling window and, on request, removes the file when the window
 * closes. Keys and scroll bars both end in verticalMoved or horizontalMoved, which clamp the new
 * position, pass it to the scroll bar and ask for a repaint; draw then works from the stored
 * positions. The first visible line is kept in firstLine_ as well as in the bar, while the
 * horizontal position lives in the bar alone. The window owns the page object, and the page must
 * be gone before the file is removed.
 */
#include "services/zFileViewer.h"

#include <algorithm>
#include <cstdio>

#include "platform/zApp.h"
#include "services/GlobalFunc.h"

namespace {
// Courier New at 119/720 inch on the 96 dpi screen.
constexpr int kCharHeight = (119 * 96 + 360) / 720;
constexpr Rect kViewerRect{20, 40, 590, 400};
// Home and End of the horizontal axis: End aims past the range and is clamped to it.
constexpr int kEndColumns = 133;
constexpr int kRangeColumns = 80;

Font viewerFont() {
    Font font;
    font.face = "Courier New";
    font.height = kCharHeight;
    font.weight = 400;
    return font;
}

// A negative maximum counts as 0, because std::clamp needs an upper bound that is not below the
// lower one.
int clamp(int value, int maximum) {
    return std::clamp(value, 0, std::max(maximum, 0));
}
}  // namespace

// Both callbacks capture this, so the object must stay where it is until the destructor clears
// them. size() comes last because the ranges need the font and the line count.
zFileViewerPane::zFileViewerPane(zPane& pane, const std::string& path)
    : pane_(pane), font_(viewerFont()), lines_(path) {
    pane_.setBackground(Color::of(SysColor::Window));
    pane_.onPaint([this](zPane& p) { draw(p); });
    pane_.onScroll([this](bool vertical, int position) {
        if (vertical) {
            verticalMoved(position);
        } else {
            horizontalMoved(position);
        }
    });
    size();
}

// The pane is only referenced and can outlive this object. Empty handlers keep it from calling
// into a destroyed page.
zFileViewerPane::~zFileViewerPane() {
    pane_.onPaint({});
    pane_.onScroll({});
}

// The vertical range counts lines and the horizontal one device units: with characters 7 units
// wide it ends at 80 * 7 = 560.
void zFileViewerPane::size() {
    pane_.setScroll(true, clamp(firstLine_, lineCount()), std::max(lineCount(), 0));
    pane_.setScroll(false, clamp(horizontalPosition(), kRangeColumns * font_.averageCharWidth()),
                    kRangeColumns * font_.averageCharWidth());
    pane_.invalidate();
}

// Only whole lines count: a height of 100 with lines of 16 gives 6. The minimum of 1 keeps Page Up
// and Page Down moving in a pane lower than one line.
int zFileViewerPane::pageLines() const {
    return std::max(pane_.clientSize().h / font_.charHeight(), 1);
}

// Works out the wanted position without checking bounds, then moves only the axis that changed. Up
// on the first line asks for -1, which verticalMoved clamps back to 0; the key still counts as
// taken and the answer is true.
bool zFileViewerPane::keyPressed(Key key) {
    const int width = font_.averageCharWidth();
    int horizontal = pane_.scrollPos(false);
    int vertical = pane_.scrollPos(true);
    switch (key) {
        case Key::Right:
            horizontal += width;
            break;
        case Key::Left:
            horizontal -= width;
            break;
        case Key::End:
            horizontal = kEndColumns * width;
            break;
        case Key::Home:
            horizontal = 0;
            break;
        case Key::Down:
            vertical += 1;
            break;
        case Key::Up:
            vertical -= 1;
            break;
        case Key::PageDown:
            vertical += pageLines();
            break;
        case Key::PageUp:
            vertical -= pageLines();
            break;
        default:
            return false;
    }
    if (horizontal != pane_.scrollPos(false)) horizontalMoved(horizontal);
    if (vertical != pane_.scrollPos(true)) verticalMoved(vertical);
    return true;
}

void zFileViewerPane::verticalMoved(int position) {
    // The limit is the bar's own maximum, so size() must have set the range before; the
    // constructor sees to that.
    firstLine_ = clamp(position, pane_.scrollMax(true));
    if (pane_.scrollPos(true) != firstLine_) {
        pane_.setScroll(true, firstLine_, pane_.scrollMax(true));
    }
    pane_.invalidate();
}

void zFileViewerPane::horizontalMoved(int position) {
    const int clamped = clamp(position, pane_.scrollMax(false));
    if (pane_.scrollPos(false) != clamped) pane_.setScroll(false, clamped, pane_.scrollMax(false));
    pane_.invalidate();
}

void zFileViewerPane::draw(zPane& pane) {
    const int height = pane.clientSize().h;
    const int width = font_.averageCharWidth();
    const int origin = pane.scrollPos(false);
    // The text moves left by the horizontal position: whole characters are skipped, the rest
    // shifts the first visible one.
    const std::size_t skip = static_cast<std::size_t>(origin / width);
    // With origin 25 and width 7, skip is 3 and x is -4: three characters are left out and the
    // fourth starts 4 units left of the edge.
    const int x = -(origin % width);
    const Color fore = Color::of(SysColor::WindowText);
    const Color back = Color::of(SysColor::Window);
    int y = 0;
    // The test looks at the top edge of a line, so a line that only partly fits at the bottom is
    // still drawn.
    for (int32_t line = firstLine_; line < lines_.lineCount() && y < height; ++line) {
        const std::string& text = lines_.line(line);
        // A line no longer than skip has nothing visible but still takes up its height. The test
        // also keeps substr from throwing, which it does for a start beyond the end.
        if (text.size() > skip)
            pane.text(x, y, std::string_view(text).substr(skip), font_, fore, back);
        y += font_.charHeight();
    }
}

zFileViewer& zFileViewer::open(Window* owner, const std::string& title, const std::string& path,
                               int16_t deleteOnClose) {
    Window& window =
        zApp::instance().adopt(std::make_unique<zFileViewer>(owner, title, path, deleteOnClose));
    // The cast relies on adopt answering the very window it was given. The reference holds only as
    // long as the window layer keeps that window.
    return static_cast<zFileViewer&>(window);
}

zFileViewer::zFileViewer(Window*, const std::string& title, const std::string& path,
                         int16_t deleteOnClose)
    // Top-level and owned by nobody: the viewer outlives the command (and the window) that
    // opened it.
    : zPopupFrame(nullptr, WindowKind::Viewer, title, kViewerRect),
      deleteOnClose_(deleteOnClose),
      fileName_(path),
      viewerPane_(std::make_unique<zFileViewerPane>(pane(), path)) {
    // Keys act when pressed; their release does nothing.
    for (Key key : {Key::Up, Key::Down, Key::Left, Key::Right, Key::Home, Key::End, Key::PageUp,
                    Key::PageDown}) {
        // The handler looks viewerPane_ up when the key arrives, so it must not run once the
        // destructor has reset the pointer.
        onKey(0, key, KeyPhase::Down, [this, key] { return viewerPane_->keyPressed(key); });
    }
    show();
}

zFileViewer::~zFileViewer() {
    // The key handlers use viewerPane_, so they go before it does.
    removeHandlers(0);
    viewerPane_.reset();  // closes the file before it is removed
    if (deleteOnClose_ != 0) std::remove(fileName_.c_str());
}

void zFileViewer::focusGained() {
    currentHelpContext = helpContextId;
    zPopupFrame::focusGained();
}

// The path serves as the window title too. With a null path or no application nothing is opened.
void GlobalFunc::viewFile(Window* owner, const char* path, int16_t deleteOnClose) {
    if (path == nullptr || !zApp::exists()) return;
    zFileViewer::open(owner, path, path, deleteOnClose);
}
