/*
 * Records drawing as a list of commands that describe() copies, with the scroll state, into a
 * PaneState for display. Drawing calls build a command and pass it to push(), while invalidate()
 * rebuilds the list through the paint handler. painting_ ties the two together: while it is set,
 * commands are only collected, and the window is notified once at the end.
 */
#include "platform/zPane.h"

#include <algorithm>

#include "platform/Window.h"

namespace {
// A picture that keeps growing without a repaint is redrawn from scratch past this size.
constexpr std::size_t kMaxDrawCommands = 400;
}  // namespace

zPane::zPane(Window& window, int id, Rect rect) : window_(window), id_(id), rect_(rect) {}

void zPane::setRect(Rect rect) {
    if (rect == rect_) return;
    rect_ = rect;
    invalidate();
}

void zPane::setBackground(Color color) {
    background_ = color;
    window_.notifyChanged();
}

void zPane::onPaint(std::function<void(zPane&)> handler) {
    paint_ = std::move(handler);
    invalidate();
}

void zPane::invalidate() {
    // A handler that calls setRect() or invalidate() on its own pane stops here instead of
    // recursing.
    if (painting_) return;
    painting_ = true;
    drawing_.clear();
    DrawCommand clear;
    clear.type = DrawCommand::Type::Clear;
    clear.color = background_;
    drawing_.push_back(clear);
    if (paint_) paint_(*this);
    painting_ = false;
    window_.notifyChanged();
}

void zPane::push(DrawCommand command) {
    // Without a paint handler nothing could redraw the picture, so it may grow past the limit; so
    // may a repaint in progress.
    if (!painting_ && paint_ && drawing_.size() >= kMaxDrawCommands) {
        invalidate();
        return;  // the repaint drew the current picture, this command included
    }
    drawing_.push_back(std::move(command));
    if (!painting_) window_.notifyChanged();
}

void zPane::line(int x1, int y1, int x2, int y2, Color pen) {
    DrawCommand c;
    c.type = DrawCommand::Type::Line;
    c.x1 = x1;
    c.y1 = y1;
    c.x2 = x2;
    c.y2 = y2;
    c.color = pen;
    push(std::move(c));
}

void zPane::fillRect(int left, int top, int right, int bottom, Color brush) {
    DrawCommand c;
    c.type = DrawCommand::Type::FillRect;
    c.x1 = left;
    c.y1 = top;
    c.x2 = right;
    c.y2 = bottom;
    c.color = brush;
    push(std::move(c));
}

void zPane::text(int x, int y, std::string_view text, const Font& font, Color fore, Color back) {
    DrawCommand c;
    c.type = DrawCommand::Type::Text;
    c.x1 = x;
    c.y1 = y;
    c.x2 = x + font.textWidth(text);
    c.y2 = y + font.charHeight();
    c.color = fore;
    c.background = back;
    c.font = font;
    c.text = std::string(text);
    push(std::move(c));
}

void zPane::setScroll(bool vertical, int position, int maximum) {
    maximum = std::max(maximum, 0);
    // std::clamp needs its upper bound not below the lower, hence the maximum is raised to 0
    // first: position 12 with maximum 10 stores 10, with maximum -3 it stores 0.
    position = std::clamp(position, 0, maximum);
    (vertical ? vPos_ : hPos_) = position;
    (vertical ? vMax_ : hMax_) = maximum;
    window_.notifyChanged();
}

void zPane::onScroll(std::function<void(bool, int)> handler) {
    scroll_ = std::move(handler);
}

void zPane::scrolled(bool vertical, int position) {
    position = std::clamp(position, 0, vertical ? vMax_ : hMax_);
    (vertical ? vPos_ : hPos_) = position;
    // The position is stored before the handler runs, so scrollPos() already gives the new value
    // there.
    if (scroll_) scroll_(vertical, position);
    window_.notifyChanged();
}

PaneState zPane::describe() const {
    PaneState s;
    s.id = id_;
    s.rect = rect_;
    s.background = background_;
    s.drawing = drawing_;
    s.vScrollPos = vPos_;
    s.vScrollMax = vMax_;
    s.hScrollPos = hPos_;
    s.hScrollMax = hMax_;
    s.focused = false;
    return s;
}
