/*
 * Shows a one-line hint in a recessed field along a band. The constructor measures the font,
 * derives the band height from it and hands the pane one StatusItem, keeping only a raw pointer to
 * it. menuHint chooses a text and passes it to StatusItem::write, which repaints just the text. A
 * full paint reaches StatusItem::draw instead, which redraws the frame and the stored text.
 */
#include "shell/StatusLine.h"

namespace {
constexpr int kBandPadding = 7;
constexpr std::size_t kMaxHint = 99;
}  // namespace

void StatusItem::draw(const VisRect&) {
    VisualDisplay& d = pane()->display();
    const VisRect& a = area();
    const int m = line_.mWidth();
    const int x0 = a.x, w = a.w, h = a.h;
    d.pushPen(VisColor::ButtonShadow, 0);
    d.line(x0 + m, 3, x0 + w - m, 3);
    d.line(x0 + m, 3, x0 + m, h - 3);
    d.popPen();
    d.pushPen(VisColor::White, 0);
    d.line(x0 + m, h - 3, x0 + w - m, h - 3);
    // The end point is not drawn, so running to h - 2 fills the corner pixel at h - 3 that the
    // line above left out.
    d.line(x0 + w - m, 3, x0 + w - m, h - 2);
    d.popPen();
    d.textOut(x0 + 2 * m, 4, text_);
}

void StatusItem::write(const std::string& text) {
    VisualDisplay& d = pane()->display();
    DisplayLock lock(d);
    const VisRect& a = area();
    const int left = a.x + 2 * line_.mWidth();
    const int width = d.textExtent(text).w;
    // Text is drawn opaque, so only the tail of a wider previous text needs clearing: going from
    // 80 to 50 pixels fills left + 50 up to left + 80.
    if (lastWidth_ > width)
        d.fillRect(left + width, 4, left + lastWidth_, a.h - 3, VisColor::ButtonFace);
    lastWidth_ = static_cast<int16_t>(width);
    text_ = text;
    d.textOut(left, 4, text_);
}

StatusLine::StatusLine(VisualDisplay& display, int width, StringLookup strings,
                       std::optional<FontSpec> font)
    : VisualPane(display, VisRect{0, 0, width, 0}),
      font_(font.value_or(FontSpec{"Helv", 120, 400})),
      strings_(std::move(strings)) {
    int textHeight;
    {
        DisplayLock lock(display);
        display.pushFont(font_);
        textHeight = display.textHeight();
        mSize_ = display.textExtent("M");
    }
    VisualPane::resize(VisRect{0, 0, width, textHeight + kBandPadding});
    display.setBackground(VisColor::ButtonFace);
    display.setTextColor(VisColor::ButtonText);
    auto item = std::make_unique<StatusItem>(*this);
    // The area and mSize_ must be set before add, because add draws the item at once.
    item->setArea(area());
    item_ = static_cast<StatusItem*>(&add(std::move(item)));
}

void StatusLine::resize(VisRect a) {
    VisualPane::resize(a);
    if (item_) item_->setArea(a);
}

void StatusLine::paint() {
    VisualPane::paint();
    DisplayLock lock(display());
    display().pushPen(VisColor::White, 0);
    display().line(0, 0, area().w, 0);
    display().popPen();
}

const std::string& StatusLine::blanks() {
    static const std::string text(52, ' ');
    return text;
}

int16_t StatusLine::menuHint(int itemId, uint16_t flags, bool hasMenu) {
    if (flags == 0xFFFF && !hasMenu) {
        item_->write(blanks());
    } else if (!hints_.empty()) {
        // Ids count from 1: id 1 takes hints_[0], while 0, negative ids and ids past the table
        // give blanks.
        const bool inTable = itemId > 0 && static_cast<std::size_t>(itemId) <= hints_.size();
        item_->write(inTable ? hints_[static_cast<std::size_t>(itemId) - 1] : blanks());
    } else {
        std::optional<std::string> hint;
        if (itemId > 0 && strings_) hint = strings_(itemId);
        if (hint && hint->size() > kMaxHint) hint->resize(kMaxHint);
        item_->write(hint ? *hint : blanks());
    }
    return 1;
}
