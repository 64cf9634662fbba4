#pragma once

#include <vector>

#include "platform/Window.h"
#include "shell/VisualDisplay.h"

// The drawn toolkit's display over a pane of the window layer: keeps the pen stack, the font
// and the colours that the pane's drawing calls take one by one.
class PaneDisplay : public VisualDisplay {
  public:
    explicit PaneDisplay(zPane& pane) : pane_(pane) {}

    void lock() override {}
    void unlock() override {}
    void pushPen(VisColor color, int width) override;
    void popPen() override;
    void pushFont(const FontSpec& font) override;
    void setBackground(VisColor color) override;
    void setTextColor(VisColor color) override { fore_ = toColor(color); }
    TextSize textExtent(std::string_view text) override;
    int textHeight() override { return font_.charHeight(); }
    void line(int x0, int y0, int x1, int y1) override;
    void fillRect(int left, int top, int right, int bottom, VisColor brush) override;
    void textOut(int x, int y, std::string_view text) override;
    VisRect updateRect() override;

    static Color toColor(VisColor color);
    // The font a FontSpec names, in pixels of the layer's screen.
    static Font toFont(const FontSpec& font);

  private:
    zPane& pane_;
    std::vector<Color> pens_;
    Font font_;
    Color fore_ = Color::of(SysColor::ButtonText);
    Color back_ = Color::of(SysColor::ButtonFace);
};
