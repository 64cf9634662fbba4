#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "platform/DisplayState.h"

// The screen as the layer sees it: something that shows the window stack and reports
// input. The windows, their controls, focus and validation live in the layer; a display
// only shows them and turns user actions into InputEvents.
class Display {
  public:
    // The layer's side: describes the current screen at any moment.
    class Source {
      public:
        virtual ~Source() = default;
        virtual ScreenState describe() const = 0;
    };

    virtual ~Display() = default;

    // Called by zApp once it exists; currentState() reads through it.
    void attach(const Source* source) { source_ = source; }
    ScreenState currentState() const { return source_ ? source_->describe() : ScreenState{}; }

    virtual Size screenSize() const { return {1024, 768}; }

    // The next input event. With wait false, returns nullopt at once when none is ready
    // (the progress window pumps input between steps this way). With wait true, blocks
    // until there is one; a display whose input has ended answers EndOfInput.
    virtual std::optional<InputEvent> nextEvent(bool wait) = 0;

    // Notifications. windowOpened comes after the window is on the stack, windowClosed
    // after it left it; stateChanged after anything else visible changed.
    virtual void windowOpened(const WindowState& window) { (void)window; }
    virtual void windowClosed(const WindowState& window) { (void)window; }
    virtual void stateChanged() {}
    // An event the layer would not deliver (gray menu item, disabled window or control,
    // unknown control); reason says which.
    virtual void inputRefused(const InputEvent& event, std::string_view reason) {
        (void)event;
        (void)reason;
    }
    virtual void printJobFinished(const PrintJob& job) { (void)job; }
    // A report sent to the screen: its title and its text, read from text as needed (a report
    // may be larger than the memory one would give it).
    virtual void reportShown(std::string_view title, std::istream& text) {
        (void)title;
        (void)text;
    }
    virtual void waitCursorChanged(bool on) { (void)on; }
    // The program is about to end on an error it cannot recover from; text says what and
    // where. The display shows it as best it can before returning.
    virtual void programFailed(std::string_view text) { (void)text; }

  private:
    const Source* source_ = nullptr;
};
