#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/Visual.h"

class StatusLine;

// The recessed text field of the status line.
class StatusItem : public Visual {
  public:
    explicit StatusItem(StatusLine& line) : line_(line) {}
    void draw(const VisRect& rect) override;
    // Replaces the shown text, redrawing only the text and what it no longer covers.
    virtual void write(const std::string& text);
    const std::string& text() const { return text_; }

  private:
    std::string text_;
    StatusLine& line_;
    int16_t lastWidth_ = 0;
};

// The band along the bottom of the main window that shows the hint of the highlighted menu
// command.
class StatusLine : public VisualPane {
  public:
    // Looks a string-table entry up by id.
    using StringLookup = std::function<std::optional<std::string>(int id)>;

    // width: the band's width; font: "Helv" 12 points, weight 400 when none is given.
    StatusLine(VisualDisplay& display, int width, StringLookup strings,
               std::optional<FontSpec> font = std::nullopt);

    void paint() override;
    void resize(VisRect area) override;

    void setHintTable(std::vector<std::string> table) { hints_ = std::move(table); }
    // The menu-select notification: item id, its flags (0xFFFF with no menu: the menu closed).
    int16_t menuHint(int itemId, uint16_t flags, bool hasMenu);

    int height() const { return area().h; }
    int mWidth() const { return mSize_.w; }
    StatusItem& item() { return *item_; }

    static const std::string& blanks();

  private:
    FontSpec font_;
    TextSize mSize_;
    std::vector<std::string> hints_;
    StringLookup strings_;
    StatusItem* item_ = nullptr;
};
