#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The drawing facilities the drawn toolkit needs from the window a pane lives in: a device
// context with pen and font stacks, colours, text metrics and the update rectangle. The main
// window's status-line area provides them; tests record them.
enum class VisColor : uint8_t { ButtonFace, ButtonText, ButtonShadow, White, Black, LightGray };

struct VisRect {
    int x = 0, y = 0, w = 0, h = 0;
};

struct FontSpec {
    std::string face;
    int heightTwips = 0;  // 1/720 inch, converted to pixels by the display
    int weight = 400;
};

struct TextSize {
    int w = 0, h = 0;
};

class VisualDisplay {
  public:
    virtual ~VisualDisplay() = default;
    virtual void lock() = 0;
    virtual void unlock() = 0;
    virtual void pushPen(VisColor color, int width) = 0;
    virtual void popPen() = 0;
    virtual void pushFont(const FontSpec& font) = 0;
    virtual void setBackground(VisColor color) = 0;
    virtual void setTextColor(VisColor color) = 0;
    virtual TextSize textExtent(std::string_view text) = 0;
    virtual int textHeight() = 0;
    // Line from (x0, y0) to (x1, y1), the end point not drawn.
    virtual void line(int x0, int y0, int x1, int y1) = 0;
    // Fills left <= x < right, top <= y < bottom.
    virtual void fillRect(int left, int top, int right, int bottom, VisColor brush) = 0;
    // Opaque text in the text colour on the background colour.
    virtual void textOut(int x, int y, std::string_view text) = 0;
    virtual VisRect updateRect() = 0;
    virtual int originX() { return 0; }
    virtual int originY() { return 0; }
};

// Holds the display locked for a scope.
class DisplayLock {
  public:
    explicit DisplayLock(VisualDisplay& display) : display_(display) { display_.lock(); }
    ~DisplayLock() { display_.unlock(); }
    DisplayLock(const DisplayLock&) = delete;
    DisplayLock& operator=(const DisplayLock&) = delete;

  private:
    VisualDisplay& display_;
};
