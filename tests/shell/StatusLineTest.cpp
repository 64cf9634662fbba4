/*
 * Checks the status line by recording the drawing calls it makes as lines of text and comparing
 * them, in order, with an expected list, so no window is needed. The fixture builds a StatusLine
 * 640 pixels wide on the recording display and answers its string lookups from a small map.
 * Building the line already records operations, so a test that compares the whole list clears it
 * just before the step it checks. The last test leaves the display aside and sends mouse events
 * through a Compound to see which child receives them.
 */
#include "shell/StatusLine.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace {

// Records what is drawn, one line per operation; text is 6 pixels a character, 13 high.
class RecordingDisplay : public VisualDisplay {
  public:
    std::vector<std::string> ops;
    // Counts lock calls not yet matched by unlock; a value other than 0 after an operation means
    // the two are out of balance.
    int locks = 0;

    void lock() override { ++locks; }
    void unlock() override { --locks; }
    void pushPen(VisColor color, int width) override {
        ops.push_back("pen " + name(color) + " " + std::to_string(width));
    }
    void popPen() override { ops.push_back("pop pen"); }
    void pushFont(const FontSpec& font) override {
        ops.push_back("font " + font.face + " " + std::to_string(font.heightTwips) + " " +
                      std::to_string(font.weight));
    }
    void setBackground(VisColor color) override { ops.push_back("back " + name(color)); }
    void setTextColor(VisColor color) override { ops.push_back("text colour " + name(color)); }
    // Fixed metrics make every coordinate in the tests computable: ten characters are 60 pixels
    // wide, whatever font was pushed.
    TextSize textExtent(std::string_view text) override {
        return {static_cast<int>(text.size()) * 6, 13};
    }
    int textHeight() override { return 13; }
    void line(int x0, int y0, int x1, int y1) override {
        std::ostringstream s;
        s << "line " << x0 << "," << y0 << " " << x1 << "," << y1;
        ops.push_back(s.str());
    }
    void fillRect(int l, int t, int r, int b, VisColor brush) override {
        std::ostringstream s;
        s << "fill " << l << "," << t << " " << r << "," << b << " " << name(brush);
        ops.push_back(s.str());
    }
    void textOut(int x, int y, std::string_view text) override {
        std::ostringstream s;
        s << "text " << x << "," << y << " \"" << text << "\"";
        ops.push_back(s.str());
    }
    VisRect updateRect() override { return {0, 0, 640, 20}; }

    static std::string name(VisColor c) {
        switch (c) {
            case VisColor::ButtonFace:
                return "face";
            case VisColor::ButtonText:
                return "btntext";
            case VisColor::ButtonShadow:
                return "shadow";
            case VisColor::White:
                return "white";
            case VisColor::Black:
                return "black";
            case VisColor::LightGray:
                return "lightgray";
        }
        return "?";
    }
};

class StatusLineTest : public ::testing::Test {
  protected:
    // The lookup captures this, so the returned line must not outlive the fixture. An id absent
    // from strings gives nullopt, the case in which menuHint shows blanks.
    StatusLine make() {
        return StatusLine(display, 640, [this](int id) -> std::optional<std::string> {
            const auto it = strings.find(id);
            if (it == strings.end()) return std::nullopt;
            return it->second;
        });
    }
    RecordingDisplay display;
    std::map<int, std::string> strings = {{129, "Creat a new customer invoice"},
                                          {50, "Exit Korvane"}};
};

TEST_F(StatusLineTest, BandIsSevenPixelsHigherThanTheFont) {
    StatusLine line = make();
    EXPECT_EQ(line.height(), 13 + 7);
    // The font is the first thing recorded, before any drawing, because the height and mWidth
    // checked here depend on its metrics.
    EXPECT_EQ(display.ops.front(), "font Helv 120 400");
    EXPECT_EQ(line.mWidth(), 6);
    EXPECT_EQ(display.locks, 0);
}

TEST_F(StatusLineTest, PaintDrawsTheRecessedFieldAndTheWhiteTopLine) {
    StatusLine line = make();
    display.ops.clear();
    line.paint();
    // The field is inset 6 pixels at the sides and 3 at top and bottom of the 20-pixel band: x 6
    // to 634, y 3 to 17. Shadow on the top and left edges and white on the bottom and right make
    // it look sunken. The empty text is still written, and the white line along the top of the
    // band comes last.
    const std::vector<std::string> expected = {
        "pen shadow 0",   "line 6,3 634,3",   "line 6,3 6,17",     "pop pen",
        "pen white 0",    "line 6,17 634,17", "line 634,3 634,18", "pop pen",
        "text 12,4 \"\"", "pen white 0",      "line 0,0 640,0",    "pop pen",
    };
    EXPECT_EQ(display.ops, expected);
    EXPECT_EQ(display.locks, 0);
}

TEST_F(StatusLineTest, ShorterTextClearsOnlyWhatTheLongerOneLeft) {
    StatusLine line = make();
    line.item().write("ABCDEFGHIJ");
    display.ops.clear();
    line.item().write("ABC");
    // Text starts at x 12, so ten characters end at 12 + 60 = 72 and three at 12 + 18 = 30. Only
    // 30 to 72 is filled, over the 13 text rows from 4 to 17.
    const std::vector<std::string> expected = {"fill 30,4 72,17 face", "text 12,4 \"ABC\""};
    EXPECT_EQ(display.ops, expected);
    display.ops.clear();
    line.item().write("ABCDEF");
    // Six characters cover the three before them, so nothing is left over and no fill is expected.
    EXPECT_EQ(display.ops, std::vector<std::string>{"text 12,4 \"ABCDEF\""});
}

TEST_F(StatusLineTest, HintsComeFromTheStringTableOrAreBlank) {
    StatusLine line = make();
    struct Case {
        const char* name;
        int id;
        uint16_t flags;
        bool hasMenu;
        std::string shown;
    };
    // The cases run in turn on one line, so the blanks expected for the separator also prove that
    // the hint before it was replaced. Id 50 has a string, yet flags 0xFFFF without a menu show
    // blanks; the same id and flags with a menu show the string.
    const Case cases[] = {
        {"command with a hint", 129, 0, true, "Creat a new customer invoice"},
        {"separator", 0, 0x0800, true, StatusLine::blanks()},
        {"command without a string", 235, 0, true, StatusLine::blanks()},
        {"menu closed", 50, 0xFFFF, false, StatusLine::blanks()},
        {"popup flags with a menu", 50, 0xFFFF, true, "Exit Korvane"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(line.menuHint(c.id, c.flags, c.hasMenu), 1);
        EXPECT_EQ(line.item().text(), c.shown);
    }
    EXPECT_EQ(StatusLine::blanks(), std::string(52, ' '));
}

TEST_F(StatusLineTest, HintTableServesIdsOneToCount) {
    StatusLine line = make();
    line.setHintTable({"first", "second"});
    // Ids count from 1, so id 1 shows the first entry of two. Id 3 lies past the end and 0 below
    // the start; both give blanks.
    const std::pair<int, std::string> cases[] = {
        {1, "first"}, {2, "second"}, {3, StatusLine::blanks()}, {0, StatusLine::blanks()}};
    for (const auto& [id, shown] : cases) {
        SCOPED_TRACE(id);
        line.menuHint(id, 0, true);
        EXPECT_EQ(line.item().text(), shown);
    }
}

TEST(Compound, MouseGoesToTheChildThatTookTheButton) {
    struct Probe : Visual {
        using Visual::Visual;
        // The two handlers count their calls and return different values, 1 and 7, so a result
        // seen at the root shows which handler of the child produced it.
        int16_t mouseDown(VisPoint) override { return ++downs, 1; }
        int16_t mouseUp(VisPoint) override { return ++ups, 7; }
        int downs = 0, ups = 0;
    };
    Compound root(VisRect{0, 0, 100, 20});
    // The cast is valid only because the object handed to add is a Probe. The last two numbers of
    // these rectangles act as width and height: the children span x 0 to 50 and 60 to 100, with a
    // gap between them.
    auto& left = static_cast<Probe&>(root.add(std::make_unique<Probe>(VisRect{0, 0, 50, 20})));
    auto& right = static_cast<Probe&>(root.add(std::make_unique<Probe>(VisRect{60, 0, 40, 20})));
    EXPECT_EQ(root.mouseDown({70, 5}), 1);
    EXPECT_EQ(root.mouseUp({10, 5}), 7);  // released elsewhere: still the pressed child
    EXPECT_EQ(right.downs, 1);
    EXPECT_EQ(right.ups, 1);
    EXPECT_EQ(left.ups, 0);
    EXPECT_EQ(root.mouseUp({10, 5}), 0);    // nobody active any more
    EXPECT_EQ(root.mouseDown({55, 5}), 0);  // the gap
    EXPECT_TRUE(left.contains({50, 20}));   // edges included
    // Touching along x 50 is no overlap, although contains counts a point on that edge as inside.
    EXPECT_FALSE(left.intersects(50, 0, 60, 20));
}

}  // namespace
