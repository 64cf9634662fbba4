/*
 * Exercises both directions of the page protocol: JSON text from the page is turned into an input
 * event by decodeEvent, and a ScreenState is turned into JSON by encodeState. Decoding is checked
 * field by field, and input that breaks a rule has to give an empty result rather than a
 * half-filled event. Encoded output is mostly parsed back with JsonValue, so the checks hold for
 * what the page would read and not for one exact spelling. With a SentScreen passed in,
 * encodeState depends on the calls before it, so the order of calls in the last test matters.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/WebJson.h"
#include "platform/WebProtocol.h"

TEST(WebProtocol, DecodesEachKindOfEvent) {
    auto click = decodeEvent(R"({"t":"event","seq":7,"type":"Click","window":3,"control":101})");
    ASSERT_TRUE(click);
    EXPECT_EQ(7, click->seq);
    EXPECT_EQ(InputEvent::Type::Click, click->event.type);
    EXPECT_EQ(3, click->event.window);
    EXPECT_EQ(101, click->event.control);

    auto key = decodeEvent(R"({"t":"event","seq":1,"type":"KeyDown","key":"Alt+X"})");
    ASSERT_TRUE(key);
    EXPECT_EQ((KeyStroke{Key('X'), ModAlt}), key->event.key);

    auto text =
        decodeEvent(R"({"t":"event","seq":2,"type":"SetText","control":5,"text":"a\"b\u00e9\n"})");
    ASSERT_TRUE(text);
    EXPECT_EQ("a\"b\xC3\xA9\n", text->event.text);

    auto sel =
        decodeEvent(R"({"t":"event","seq":3,"type":"Select","control":9,"selection":[0,4,7]})");
    ASSERT_TRUE(sel);
    EXPECT_EQ((std::vector<int>{0, 4, 7}), sel->event.selection);

    auto menu = decodeEvent(R"({"t":"event","seq":4,"type":"MenuCommand","command":101})");
    ASSERT_TRUE(menu);
    EXPECT_EQ(101, menu->event.command);

    // A size too large is cut down, not refused: the height of 99999999 comes out as 16384, while
    // the width of 1360 is within range and stays as sent.
    auto resize = decodeEvent(R"({"t":"event","seq":5,"type":"Resize","w":1360,"h":99999999})");
    ASSERT_TRUE(resize);
    EXPECT_EQ(InputEvent::Type::Resize, resize->event.type);
    EXPECT_EQ((Size{1360, 16384}), resize->event.size);
}

TEST(WebProtocol, RefusesWhatIsNotAnEvent) {
    const std::string longText(40000, 'x');
    const std::string deep = std::string(100, '[') + std::string(100, ']');
    const std::pair<const char*, std::string> cases[] = {
        {"not JSON", "hello"},
        {"truncated", R"({"t":"event","seq":1,"type":"Click")"},
        {"trailing data", R"({"t":"event","seq":1,"type":"Click"} x)"},
        {"another message", R"({"t":"state","seq":1,"type":"Click"})"},
        {"unknown type", R"({"t":"event","seq":1,"type":"Explode"})"},
        {"the page cannot end the program", R"({"t":"event","seq":1,"type":"EndOfInput"})"},
        {"no sequence number", R"({"t":"event","type":"Click"})"},
        {"negative sequence number", R"({"t":"event","seq":-4,"type":"Click"})"},
        {"unknown key", R"({"t":"event","seq":1,"type":"KeyDown","key":"Hyper+Q"})"},
        {"key press without a key", R"({"t":"event","seq":1,"type":"KeyUp"})"},
        {"key of the wrong type", R"({"t":"event","seq":1,"type":"KeyDown","key":13})"},
        {"selection of text", R"({"t":"event","seq":1,"type":"Select","selection":["1"]})"},
        {"negative line", R"({"t":"event","seq":1,"type":"Select","selection":[-1]})"},
        {"fractional line", R"({"t":"event","seq":1,"type":"Select","selection":[1.5]})"},
        {"text beyond the limit",
         R"({"t":"event","seq":1,"type":"SetText","text":")" + longText + "\"}"},
        {"nesting without end", deep},
        {"lone surrogate", R"({"t":"event","seq":1,"type":"SetText","text":"\ud800"})"},
        {"raw control character",
         "{\"t\":\"event\",\"seq\":1,\"type\":\"SetText\",\"text\":\"a\x01\"}"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(decodeEvent(text));
    }
}

// Numbers that are valid JSON but do not fit an int read as 0, and the event still counts.
// Converting 1e300 straight to int would be undefined behaviour in C++.
TEST(WebProtocol, OutOfRangeIdsReadAsNone) {
    auto e =
        decodeEvent(R"({"t":"event","seq":1,"type":"Click","window":1e300,"control":99999999999})");
    ASSERT_TRUE(e);
    EXPECT_EQ(0, e->event.window);
    EXPECT_EQ(0, e->event.control);
}

TEST(WebProtocol, StateIsValidUtf8WhateverTheRecordsHold) {
    ScreenState s;
    WindowState w;
    w.handle = 4;
    w.caption = "Caf\xE9 \"Nord\"";  // Latin-1 from an old record, and quotes
    ControlState c;
    c.id = 101;
    c.kind = ControlKind::Edit;
    // JSON does not allow a bare tab or byte 01 inside a string, so both have to be escaped on the
    // way out and come back unchanged after parsing.
    c.text = "tab\there\x01";
    w.controls.push_back(c);
    s.windows.push_back(w);
    const std::string json = encodeState(s, 12);
    const auto parsed = JsonValue::parse(json);
    ASSERT_TRUE(parsed) << json;
    EXPECT_EQ(12, parsed->integer("ack"));
    const JsonValue& win = parsed->get("windows")->items().at(0);
    EXPECT_EQ("Caf\xC3\xA9 \"Nord\"", win.string("caption"));
    EXPECT_EQ("tab\there\x01", win.get("controls")->items().at(0).string("text"));
}

TEST(WebProtocol, PaneSendsOnlyThePictureAfterTheLastClear) {
    ScreenState s;
    WindowState w;
    PaneState p;
    DrawCommand text;
    text.type = DrawCommand::Type::Text;
    text.text = "old";
    p.drawing.push_back(text);
    DrawCommand clear;
    clear.type = DrawCommand::Type::Clear;
    p.drawing.push_back(clear);
    text.text = "new";
    p.drawing.push_back(text);
    w.panes.push_back(p);
    s.windows.push_back(w);
    const std::string json = encodeState(s, 0);
    // The quotes are part of the search, so only a complete JSON string matches and not a longer
    // word that happens to contain "old" or "new".
    EXPECT_EQ(std::string::npos, json.find("\"old\""));
    EXPECT_NE(std::string::npos, json.find("\"new\""));
}

// A window the page has as it is goes as a mark; a screen with nothing new is no message.
TEST(WebProtocol, WindowsThePageHasGoAsMarks) {
    ScreenState s;
    for (const int h : {1, 2}) {
        WindowState w;
        w.handle = h;
        w.caption = "window " + std::to_string(h);
        s.windows.push_back(w);
    }
    // What was sent is remembered here from call to call. All five calls share this object, and
    // each result is relative to the call before it; a fresh one would make every window go out in
    // full again.
    SentScreen sent;
    bool changed = false;
    auto windowsOf = [](const std::string& json) {
        const auto parsed = JsonValue::parse(json);
        EXPECT_TRUE(parsed) << json;
        std::vector<std::string> out;
        for (const auto& w : parsed->get("windows")->items())
            out.push_back(w.boolean("same") ? "same" : w.string("caption"));
        return out;
    };
    EXPECT_EQ(windowsOf(encodeState(s, 1, &sent, &changed)),
              (std::vector<std::string>{"window 1", "window 2"}));
    EXPECT_TRUE(changed);
    EXPECT_EQ(windowsOf(encodeState(s, 2, &sent, &changed)),
              (std::vector<std::string>{"same", "same"}));
    EXPECT_FALSE(changed);
    s.windows[1].caption = "changed";
    EXPECT_EQ(windowsOf(encodeState(s, 3, &sent, &changed)),
              (std::vector<std::string>{"same", "changed"}));
    EXPECT_TRUE(changed);
    // Another order, or a window gone, is news even when no window changed.
    std::swap(s.windows[0], s.windows[1]);
    // The JSON is not looked at, but the call is needed: it records the swapped order in sent. The
    // removal below is then the only difference the next call can find, and the window left,
    // handle 2, goes as "same".
    encodeState(s, 4, &sent, &changed);
    EXPECT_TRUE(changed);
    s.windows.pop_back();
    EXPECT_EQ(windowsOf(encodeState(s, 5, &sent, &changed)), (std::vector<std::string>{"same"}));
    EXPECT_TRUE(changed);
}
