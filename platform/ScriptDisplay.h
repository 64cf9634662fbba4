#pragma once

#include <cstddef>
#include <deque>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Display.h"

// A headless display that plays a script of actions, one per line, and writes a transcript
// of the windows that open and close. See README.md for the actions.
//
// Actions are taken when the program waits for input. While a progress window is active,
// its pumping between steps takes a pending `click` or `key` for that window, one per step;
// nothing else is taken then, so the script stays in step with the program.
class ScriptDisplay : public Display {
  public:
    enum Result { Passed = 0, Failed = 1, BadScript = 2 };

    ScriptDisplay(std::vector<std::string> lines, std::ostream& transcript);
    // Reads the file; nullopt (and a message in error) when it cannot be read.
    static std::optional<std::vector<std::string>> readScript(const std::string& path,
                                                              std::string* error);

    std::optional<InputEvent> nextEvent(bool wait) override;
    void windowOpened(const WindowState& window) override;
    void windowClosed(const WindowState& window) override;
    void inputRefused(const InputEvent& event, std::string_view reason) override;
    void printJobFinished(const PrintJob& job) override;
    void reportShown(std::string_view title, std::istream& text) override;

    // The run's result once the program has ended: Passed only when every expectation
    // held and the whole script was played.
    Result finish();
    bool stopped() const { return stopped_; }

  private:
    std::optional<InputEvent> nextAction(bool pumping);
    // What a verb needs before its handler runs: nothing, the active window, or the active
    // window and an enabled, visible control of it named by the first word.
    enum class Shape { Free, Window, Control };
    struct Action;
    struct Verb {
        std::string_view name;
        Shape shape;
        std::optional<InputEvent> (*run)(ScriptDisplay& self, Action& action);
        // For Shape::Control: the kinds of control the verb acts on, and their name in the
        // message when the control is of another kind.
        std::vector<ControlKind> kinds = {};
        std::string_view kindsName = {};
    };
    std::optional<InputEvent> parseAction(std::string_view line);
    bool runExpectation(std::string_view verb, std::string_view rest);
    void fail(Result result, const std::string& message);
    void dump(const WindowState& window);
    const WindowState* active(const ScreenState& state) const;
    const ControlState* controlOf(const WindowState& window, std::string_view idText);
    InputEvent stop();
    std::string describeOpen(const WindowState& window) const;

    std::vector<std::string> lines_;
    std::ostream& out_;
    std::size_t next_ = 0;     // index of the next line to play
    std::size_t current_ = 0;  // line number (from 1) of the line being played
    bool stopped_ = false;
    bool pollTaken_ = false;
    Result result_ = Passed;
    std::deque<InputEvent> queued_;
};
