/*
 * Turns the drawing calls of VisualDisplay into calls on one pane. The pen, font and colours set
 * earlier are kept here and handed over with each later line or text, so they must be set before
 * drawing; fillRect takes its own brush instead.
 */
#include "shell/PaneDisplay.h"

Color PaneDisplay::toColor(VisColor color) {
    switch (color) {
        case VisColor::ButtonFace:
            return Color::of(SysColor::ButtonFace);
        case VisColor::ButtonText:
            return Color::of(SysColor::ButtonText);
        case VisColor::ButtonShadow:
            return Color::of(SysColor::ButtonShadow);
        case VisColor::White:
            return Color::white();
        case VisColor::Black:
            return Color::black();
        case VisColor::LightGray:
            return Color::rgbValue(0xC0C0C0);
    }
    // A value without a case above draws black.
    return Color::black();
}

Font PaneDisplay::toFont(const FontSpec& font) {
    return Font{font.face, pointsToPixels(font.heightTwips / 10), font.weight};
}

// The width is dropped, since a pen is kept as a colour only.
void PaneDisplay::pushPen(VisColor color, int) {
    pens_.push_back(toColor(color));
}

void PaneDisplay::popPen() {
    // A pop without a push is ignored, and line() draws black on an empty stack.
    if (!pens_.empty()) pens_.pop_back();
}

// Replaces the current font; unlike pens, fonts are not stacked.
void PaneDisplay::pushFont(const FontSpec& font) {
    font_ = toFont(font);
}

void PaneDisplay::setBackground(VisColor color) {
    back_ = toColor(color);
    pane_.setBackground(back_);
}

TextSize PaneDisplay::textExtent(std::string_view text) {
    return {font_.textWidth(text), font_.charHeight()};
}

void PaneDisplay::line(int x0, int y0, int x1, int y1) {
    pane_.line(x0, y0, x1, y1, pens_.empty() ? Color::black() : pens_.back());
}

void PaneDisplay::fillRect(int left, int top, int right, int bottom, VisColor brush) {
    pane_.fillRect(left, top, right, bottom, toColor(brush));
}

void PaneDisplay::textOut(int x, int y, std::string_view text) {
    pane_.text(x, y, text, font_, fore_, back_);
}

VisRect PaneDisplay::updateRect() {
    const Size size = pane_.clientSize();
    return {0, 0, size.w, size.h};
}
