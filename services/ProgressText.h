#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

// The title line of the progress window: the title, a blank, then the current record's text or
// a moving marker. It changes at most once a second, however often the loop steps.
class ProgressText {
  public:
    // The five marker frames: a block moving across four dots.
    static const char* frame(int index);

    explicit ProgressText(std::string title) : title_(std::move(title)) {}

    const std::string& title() const { return title_; }
    // One step at time now: the line to show, or nothing when the second has not changed.
    std::optional<std::string> step(const char* message, std::time_t now);

  private:
    std::string title_;
    int8_t spinnerFrame_ = 5;
    std::time_t lastUpdate_ = 0;
};
