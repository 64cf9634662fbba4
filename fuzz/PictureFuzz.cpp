// Pictures and typed text from arbitrary bytes: the engine must neither crash nor loop, and
// typing at any caret keeps the caret and the text within bounds.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/Picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const auto split = in.find('\n');
    const std::string_view picture = in.substr(0, split);
    const std::string_view text = split == std::string_view::npos ? "" : in.substr(split + 1);
    const Picture p(picture);
    const std::string typed = p.filter(text);
    if (p.maxLength() > 0 && typed.size() > p.maxLength()) __builtin_trap();
    (void)p.validate(text);
    (void)p.validate(typed);
    // Typing anywhere in what the field holds: the caret stays inside the text, the text
    // inside the field.
    for (std::size_t from = 0; from <= typed.size(); from += 1 + typed.size() / 4) {
        const auto at = p.typeAt(typed, from, from + 1, text.substr(0, 8), 12);
        if (at.caret > at.text.size()) __builtin_trap();
        if (!at.refused && at.text.size() > 12) __builtin_trap();
    }
    return 0;
}
