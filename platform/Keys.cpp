/*
 * Turns key names into key codes and back, for single keys and for strokes with modifiers. Both
 * directions share one name table, while letters and digits bypass it because their codes are
 * their ASCII values. A stroke is read by peeling modifier words off the front at each '+' and
 * handing what is left to the key lookup; an unknown word at either step gives nullopt.
 */
#include "platform/Keys.h"

#include <array>
#include <cctype>
#include <utility>

namespace {

struct NamedKey {
    std::string_view name;
    Key key;
};

constexpr std::array kNamedKeys{
    NamedKey{"Backspace", Key::Backspace},
    NamedKey{"Tab", Key::Tab},
    NamedKey{"Enter", Key::Enter},
    NamedKey{"Escape", Key::Escape},
    NamedKey{"Space", Key::Space},
    NamedKey{"PageUp", Key::PageUp},
    NamedKey{"PageDown", Key::PageDown},
    NamedKey{"End", Key::End},
    NamedKey{"Home", Key::Home},
    NamedKey{"Left", Key::Left},
    NamedKey{"Up", Key::Up},
    NamedKey{"Right", Key::Right},
    NamedKey{"Down", Key::Down},
    NamedKey{"Insert", Key::Insert},
    NamedKey{"Delete", Key::Delete},
    NamedKey{"F1", Key::F1},
    NamedKey{"F2", Key::F2},
    NamedKey{"F3", Key::F3},
    NamedKey{"F4", Key::F4},
    NamedKey{"F5", Key::F5},
    NamedKey{"F6", Key::F6},
    NamedKey{"F7", Key::F7},
    NamedKey{"F8", Key::F8},
    NamedKey{"F9", Key::F9},
    NamedKey{"F10", Key::F10},
    NamedKey{"F11", Key::F11},
    NamedKey{"F12", Key::F12},
};

bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

}  // namespace

std::optional<Key> parseKeyName(std::string_view name) {
    if (name.size() == 1) {
        // Upper-cased first, so "x" and "X" both give 88, the form the enum uses. Other single
        // characters go on to the names below and end as nullopt.
        const auto c =
            static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(name[0])));
        if (std::isalnum(c)) return static_cast<Key>(c);
    }
    for (const auto& k : kNamedKeys) {
        if (equalNoCase(k.name, name)) return k.key;
    }
    // These aliases work for input only: "Esc" gives Key::Escape, which keyName writes as
    // "Escape".
    if (equalNoCase(name, "Return")) return Key::Enter;
    if (equalNoCase(name, "Esc")) return Key::Escape;
    if (equalNoCase(name, "Del")) return Key::Delete;
    if (equalNoCase(name, "Ins")) return Key::Insert;
    return std::nullopt;
}

std::optional<KeyStroke> parseKeyStroke(std::string_view text) {
    KeyStroke stroke;
    while (true) {
        const auto plus = text.find('+');
        // A trailing "+" alone would name the plus key, which no accelerator uses.
        if (plus == std::string_view::npos || plus == text.size() - 1) break;
        const auto part = text.substr(0, plus);
        if (equalNoCase(part, "Alt")) {
            stroke.modifiers |= ModAlt;
        } else if (equalNoCase(part, "Ctrl") || equalNoCase(part, "Control")) {
            stroke.modifiers |= ModCtrl;
        } else if (equalNoCase(part, "Shift")) {
            stroke.modifiers |= ModShift;
        } else {
            return std::nullopt;
        }
        // For "Ctrl+Shift+F2" two rounds collect ModCtrl | ModShift = 3 and leave "F2" as the key.
        text.remove_prefix(plus + 1);
    }
    const auto key = parseKeyName(text);
    if (!key) return std::nullopt;
    stroke.key = *key;
    return stroke;
}

std::string keyName(Key key) {
    for (const auto& k : kNamedKeys) {
        if (k.key == key) return std::string(k.name);
    }
    const int code = static_cast<int>(key);
    // Codes 33 to 126 are written as their own character; Space has already been found in the
    // table.
    if (code > 32 && code < 127) return std::string(1, static_cast<char>(code));
    return "None";
}

// Modifiers come out in a fixed order, so a stroke read from "Alt+Ctrl+x" is written "Ctrl+Alt+X".
std::string keyStrokeName(KeyStroke stroke) {
    std::string out;
    if (stroke.modifiers & ModCtrl) out += "Ctrl+";
    if (stroke.modifiers & ModShift) out += "Shift+";
    if (stroke.modifiers & ModAlt) out += "Alt+";
    return out + keyName(stroke.key);
}
