// Messages from the browser page are outside input: decoding arbitrary bytes either gives an
// event or nothing, and whatever text it carries comes back out as well-formed JSON.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/WebJson.h"
#include "platform/WebProtocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)JsonValue::parse(text);
    const auto event = decodeEvent(text);
    // Any bytes, as a caption or a control text, must still make a parsable state.
    ScreenState state;
    WindowState window;
    window.caption = std::string(text);
    if (event) {
        ControlState control;
        control.text = event->event.text;
        window.controls.push_back(control);
    }
    state.windows.push_back(window);
    if (!JsonValue::parse(encodeState(state, event ? event->seq : 0))) __builtin_trap();
    return 0;
}
