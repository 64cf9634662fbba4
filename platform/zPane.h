#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "platform/DisplayState.h"

class Window;

// A drawing surface inside a window: keeps the drawing commands of its current picture.
// The status band of the main window and the page of a text window are panes.
class zPane {
  public:
    zPane(Window& window, int id, Rect rect);
    zPane(const zPane&) = delete;
    zPane& operator=(const zPane&) = delete;

    int id() const { return id_; }
    Window& window() const { return window_; }
    Rect rect() const { return rect_; }
    void setRect(Rect rect);
    Size clientSize() const { return {rect_.w, rect_.h}; }

    void setBackground(Color color);
    Color background() const { return background_; }

    // Called to paint the pane anew (after invalidate, a size change, or when the picture
    // grew long); the handler draws with the functions below.
    void onPaint(std::function<void(zPane&)> handler);
    // Drops the picture and paints it anew through the paint handler.
    void invalidate();

    // Drawing: lines (end point not drawn), filled rectangles (right and bottom
    // exclusive), texts drawn opaque with the font and colours given.
    void line(int x1, int y1, int x2, int y2, Color pen);
    void fillRect(int left, int top, int right, int bottom, Color brush);
    void text(int x, int y, std::string_view text, const Font& font, Color fore, Color back);
    const std::vector<DrawCommand>& drawing() const { return drawing_; }

    // Scrolling as the owner defines it.
    void setScroll(bool vertical, int position, int maximum);
    int scrollPos(bool vertical) const { return vertical ? vPos_ : hPos_; }
    int scrollMax(bool vertical) const { return vertical ? vMax_ : hMax_; }
    // Called when the display moves a scroll bar (position already clamped and stored).
    void onScroll(std::function<void(bool vertical, int position)> handler);
    void scrolled(bool vertical, int position);

    PaneState describe() const;

  private:
    void push(DrawCommand command);
    Window& window_;
    int id_;
    Rect rect_;
    Color background_ = Color::of(SysColor::ButtonFace);
    std::vector<DrawCommand> drawing_;
    std::function<void(zPane&)> paint_;
    std::function<void(bool, int)> scroll_;
    int vPos_ = 0, vMax_ = 0, hPos_ = 0, hMax_ = 0;
    bool painting_ = false;
};
