#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/DisplayState.h"

// The messages between the program and the browser page, as JSON text.
//
// To the page:
//   {"t":"state","ack":N,"screen":{...},"windows":[...],...}  the whole screen; a window
//                                         the page has as it is now comes as {"h":H,"same":true}
//   {"t":"ack","ack":N}                   events up to N are handled; nothing visible changed
//   {"t":"refused","ack":N,"reason":"..."} an event the program would not take
//   {"t":"print","id":N,"title":"...","pages":P}  a finished job, served at /print/N
//   {"t":"replaced"}                      another page took over the connection
//   {"t":"ended"}                         the program has ended
//   {"t":"failed","text":"..."}           the program ends on an error (text: what and where)
// From the page:
//   {"t":"event","seq":N,"type":"KeyDown","window":H,"control":C,"key":"Alt+X",...}
// Window and control ids, sequence numbers and positions are plain integers.

// What the page was last sent of the screen, so that a window it has as it is now goes as a
// mark, not again in full.
struct SentScreen {
    std::map<int, std::string> windows;  // by handle, as encoded
    std::string frame;                   // the screen's size, the cursor, the window order
};

// The screen as a message. With sent, windows the page has unchanged go as marks, sent takes
// the new screen, and changed (when given) says whether the page needs the message at all.
std::string encodeState(const ScreenState& state, long long ack, SentScreen* sent = nullptr,
                        bool* changed = nullptr);

struct BrowserEvent {
    long long seq = 0;
    InputEvent event;
};

// nullopt for anything that is not a well-formed event message.
std::optional<BrowserEvent> decodeEvent(std::string_view text);

std::string_view eventTypeName(InputEvent::Type type);
