#include "platform/Help.h"

#include <algorithm>
#include <string>

#include "platform/ResourceScript.h"
#include "platform/Window.h"
#include "platform/zApp.h"

namespace {

// Room between the help window and the window it explains, for their frames.
constexpr int kHelpGap = 16;

// The help window: the topic's title as caption and its text in a read-only edit.
class HelpWindow : public Window {
  public:
    HelpWindow(Window* owner, const HelpTopic& topic)
        : Window(WindowKind::Help, owner, topic.title, Rect{}) {
        font_.face = "Helv";
        const int w = 60 * font_.averageCharWidth();
        const int h = 24 * font_.charHeight();
        ControlTemplate t;
        t.id = kHelpTextControl;
        t.kind = ControlKind::Edit;
        t.style = EsMultiLine | EsReadOnly | WsVScroll | WsTabStop;
        addControl(t, Rect{0, 0, w, h});
        show(topic);
        move(Rect{0, 0, w, h});
        placeBeside(owner);
    }

    void show(const HelpTopic& topic) {
        contextId_ = topic.contextId;
        setCaption(topic.title);
        control(kHelpTextControl).setText(topic.text);
        setFocus(kHelpTextControl);
    }
    using Window::show;
    ~HelpWindow() override { hide(); }

    int contextId() const { return contextId_; }

    void closeRequested() override { zApp::instance().destroyLater(*this); }

    WindowState describe() const override {
        WindowState s = Window::describe();
        s.templateId = contextId_;
        return s;
    }

  private:
    // Beside the window it explains, on the side with more room, so that both can be read;
    // narrower when the room asks for it. Centred when there is no owner to keep clear of, or
    // no room beside it (a small page).
    void placeBeside(const Window* owner) {
        const Size screen = zApp::instance().screenSize();
        Rect r = rect();
        if (!owner || owner->kind() == WindowKind::MainFrame) return centre();
        const Rect o = owner->rect();
        const int right = screen.w - (o.x + o.w) - 2 * kHelpGap;
        const int left = o.x - 2 * kHelpGap;
        const int room = std::max(right, left);
        const int narrowest = 36 * font_.averageCharWidth();
        if (room < narrowest) return centre();
        r.w = std::min(r.w, room);
        r.x = right >= left ? o.x + o.w + kHelpGap : o.x - kHelpGap - r.w;
        r.y = std::clamp(o.y, kHelpGap, std::max(screen.h - r.h, kHelpGap));
        if (Control* text = find(kHelpTextControl)) text->setRect(Rect{0, 0, r.w, r.h});
        move(r);
    }

    int contextId_ = 0;
};

}  // namespace

std::optional<HelpTopic> findHelpTopic(const ResourceSet& resources, int contextId) {
    const auto file = resources.file("help/" + std::to_string(contextId) + ".txt");
    if (!file) return std::nullopt;
    HelpTopic topic;
    topic.contextId = contextId;
    std::string_view text = *file;
    const auto eol = text.find('\n');
    topic.title = std::string(text.substr(0, eol));
    if (!topic.title.empty() && topic.title.back() == '\r') topic.title.pop_back();
    if (eol != std::string_view::npos) {
        text.remove_prefix(eol + 1);
        while (!text.empty() && (text.front() == '\n' || text.front() == '\r'))
            text.remove_prefix(1);
        topic.text = std::string(text);
    }
    return topic;
}

void zApp::help(Window* owner, int contextId) {
    auto topic = findHelpTopic(resources_, contextId);
    if (!topic) {
        topic =
            HelpTopic{contextId, "Korvane Help",
                      "There is no help topic for this item (" + std::to_string(contextId) + ")."};
    }
    // One help window, as with a help viewer: a new topic replaces the one shown.
    for (Window* w : stack_) {
        if (w->kind() == WindowKind::Help) {
            auto* help = static_cast<HelpWindow*>(w);
            help->show(*topic);
            activate(*help);
            return;
        }
    }
    adopt(std::make_unique<HelpWindow>(owner, *topic));
}
