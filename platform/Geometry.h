#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Rectangles are x, y, width, height. Templates use dialog units; the screen uses pixels.
struct Rect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Size {
    int w = 0;
    int h = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// The colours the drawing code names by role; the front end chooses the actual shades.
enum class SysColor : std::uint8_t {
    ButtonFace,
    ButtonShadow,
    ButtonHighlight,
    ButtonText,
    Window,
    WindowText,
    GrayText,
};

// Either a system colour or a plain 0xRRGGBB value.
struct Color {
    bool system = false;
    SysColor sys = SysColor::WindowText;
    std::uint32_t rgb = 0;

    static Color of(SysColor c) { return Color{true, c, 0}; }
    static Color rgbValue(std::uint32_t v) { return Color{false, SysColor::WindowText, v}; }
    static Color white() { return rgbValue(0xFFFFFF); }
    static Color black() { return rgbValue(0x000000); }
    friend bool operator==(const Color&, const Color&) = default;
};

// A font chosen by face name ("Helv", "Courier New", ...); height and width in pixels.
struct Font {
    std::string face = "Helv";
    int height = 16;
    int weight = 400;

    // Deterministic metrics, the same for every display, so layouts come out alike everywhere.
    int charHeight() const { return height; }
    int averageCharWidth() const { return height <= 1 ? 1 : (height + 1) / 2; }
    int textWidth(std::string_view text) const {
        return static_cast<int>(text.size()) * averageCharWidth();
    }
    friend bool operator==(const Font&, const Font&) = default;
};

// Points (1/72 inch) to pixels on the 96 dpi screen the layer assumes.
inline int pointsToPixels(int points) {
    return (points * 96 + 36) / 72;
}
