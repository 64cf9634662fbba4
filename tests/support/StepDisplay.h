#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Display.h"
#include "platform/ResourceScript.h"
#include "platform/zApp.h"
#include "resources/Resources.h"
#include "tests/support/ScriptedProgram.h"

// window 0: the active window; control 0: the window itself.
inline InputEvent makeEvent(InputEvent::Type type, int control = 0, int window = 0) {
    InputEvent event;
    event.type = type;
    event.control = control;
    event.window = window;
    return event;
}

// A display for tests: each step looks at the screen as it is when the program waits for
// input and answers one event. Steps marked for pumping are also taken by a progress
// window's steps; the others wait for a loop that blocks.
class TestDisplay : public Display {
  public:
    using Step = std::function<InputEvent(const ScreenState&)>;

    void then(Step step, bool duringPump = false) {
        steps_.push_back({std::move(step), duringPump});
    }

    std::optional<InputEvent> nextEvent(bool wait) override {
        if (steps_.empty() || (!wait && !steps_.front().duringPump)) {
            if (wait) return makeEvent(InputEvent::Type::EndOfInput);
            return std::nullopt;
        }
        Pending pending = std::move(steps_.front());
        steps_.pop_front();
        return pending.step(currentState());
    }

    void windowOpened(const WindowState& window) override { opened.push_back(window); }
    void windowClosed(const WindowState& window) override { closed.push_back(window); }
    void inputRefused(const InputEvent&, std::string_view reason) override {
        refused.emplace_back(reason);
    }

    bool done() const { return steps_.empty(); }

    std::vector<WindowState> opened;
    std::vector<WindowState> closed;
    std::vector<std::string> refused;

  private:
    struct Pending {
        Step step;
        bool duringPump;
    };
    std::deque<Pending> steps_;
};

inline InputEvent clickEvent(int control) {
    return makeEvent(InputEvent::Type::Click, control);
}

inline InputEvent keyEvent(Key key, bool down, std::uint8_t modifiers = ModNone) {
    InputEvent event = makeEvent(down ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp);
    event.key = KeyStroke{key, modifiers};
    return event;
}

inline InputEvent setTextEvent(int control, std::string text) {
    InputEvent event = makeEvent(InputEvent::Type::SetText, control);
    event.text = std::move(text);
    return event;
}

inline InputEvent closeEvent(int window = 0) {
    return makeEvent(InputEvent::Type::Close, 0, window);
}

inline const WindowState& activeWindow(const ScreenState& screen) {
    return screen.windows.back();
}

inline const ControlState* findControl(const WindowState& window, int id) {
    for (const ControlState& control : window.controls) {
        if (control.id == id) return &control;
    }
    return nullptr;
}

// The program's resources and an application object on a TestDisplay, the globals reset
// before and after.
class HeadlessTest : public ::testing::Test {
  protected:
    HeadlessTest() { app_ = std::make_unique<zApp>(display_, programResources()); }

    ProgramState state_;
    TestDisplay display_;
    std::unique_ptr<zApp> app_;
};
