#include "services/ProgressText.h"

namespace {
// A full block (U+2588) moves along a row of dots, at most one place a second.
constexpr const char* kFrames[5] = {
    "\u2588....", ".\u2588...", "..\u2588..", "...\u2588.", "....\u2588",
};
}  // namespace

const char* ProgressText::frame(int index) {
    return kFrames[index];
}

std::optional<std::string> ProgressText::step(const char* message, std::time_t now) {
    if (now == lastUpdate_) return std::nullopt;
    lastUpdate_ = now;
    if (++spinnerFrame_ > 4) spinnerFrame_ = 0;
    const bool hasMessage = message != nullptr && message[0] != '\0';
    return title_ + " " + (hasMessage ? std::string(message) : kFrames[spinnerFrame_]);
}
