#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Keys by name. Letters and digits use their upper-case ASCII codes ('A', '7').
enum class Key : int {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Enter = 13,
    Escape = 27,
    Space = 32,
    Digit0 = '0',
    LetterA = 'A',
    LetterZ = 'Z',
    PageUp = 256,
    PageDown,
    End,
    Home,
    Left,
    Up,
    Right,
    Down,
    Insert,
    Delete,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
};

enum Modifier : std::uint8_t { ModNone = 0, ModShift = 1, ModCtrl = 2, ModAlt = 4 };

// A key with its modifiers, as in "Alt+X" or "F1".
struct KeyStroke {
    Key key = Key::None;
    std::uint8_t modifiers = ModNone;
    friend bool operator==(const KeyStroke&, const KeyStroke&) = default;
};

// "F1", "Insert", "X", "7"; nullopt for an unknown name.
std::optional<Key> parseKeyName(std::string_view name);
// "Alt+X", "Ctrl+Shift+F2", "Enter"; nullopt when a part is unknown.
std::optional<KeyStroke> parseKeyStroke(std::string_view text);
std::string keyName(Key key);
std::string keyStrokeName(KeyStroke stroke);
