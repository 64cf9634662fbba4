/*
 * Turns JSON text into a tree of JsonValue nodes and appends JSON text to a string. Parsing is
 * recursive descent: one cursor moves forward over the text, value picks a reader by the first
 * character, and arrays and objects call value again one level deeper. A failure at one level is
 * passed straight up, so the caller gets a whole tree or nullopt, not a partial one. The writer
 * keeps no record of nesting; it decides about commas from the last character written.
 */
#include "platform/WebJson.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace {
// The top value has depth 0 and a value at depth 17 is refused, so 17 nested arrays parse and an
// 18th fails. This bounds the recursion, and with it the stack that nested input can use.
constexpr int kMaxDepth = 16;
}

// Stands outside the unnamed namespace because the friend declaration in JsonValue names the
// global JsonParser; a class inside it could not reach the private fields. It reads through a
// view, so the text must outlive the parser, and since the cursor is not reset, one parser serves
// one document.
class JsonParser {
  public:
    explicit JsonParser(std::string_view s) : s_(s) {}

    std::optional<JsonValue> document() {
        JsonValue v;
        if (!value(v, 0)) return std::nullopt;
        space();
        // Anything but white space after the value, as in {} {}, makes the whole document
        // malformed.
        if (i_ != s_.size()) return std::nullopt;
        return v;
    }

  private:
    void space() {
        while (i_ < s_.size() &&
               (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r'))
            ++i_;
    }
    // Moves the cursor only on a full match, so value can try one word after another from the same
    // place. Near the end of the text substr gives a shorter piece, which then compares unequal.
    bool literal(std::string_view word) {
        if (s_.substr(i_, word.size()) != word) return false;
        i_ += word.size();
        return true;
    }
    // Expects a freshly made v: the readers append to its text and lists without clearing them,
    // and null and false rely on the default type and flag.
    bool value(JsonValue& v, int depth) {
        if (depth > kMaxDepth) return false;
        space();
        if (i_ >= s_.size()) return false;
        const char c = s_[i_];
        if (c == '{') return object(v, depth);
        if (c == '[') return array(v, depth);
        if (c == '"') {
            v.type_ = JsonValue::Type::String;
            return string(v.text_);
        }
        if (literal("true")) {
            v.type_ = JsonValue::Type::Bool;
            v.flag_ = true;
            return true;
        }
        if (literal("false")) {
            v.type_ = JsonValue::Type::Bool;
            return true;
        }
        if (literal("null")) return true;
        return number(v);
    }
    // Collects the longest run of characters a number may contain, then demands that from_chars
    // uses all of it. So 1-2 is collected as three characters, conversion stops after the 1, and
    // it is refused.
    bool number(JsonValue& v) {
        const std::size_t start = i_;
        // isdigit is undefined for a negative char, hence the cast.
        while (i_ < s_.size() &&
               (std::isdigit(static_cast<unsigned char>(s_[i_])) || s_[i_] == '-' ||
                s_[i_] == '+' || s_[i_] == '.' || s_[i_] == 'e' || s_[i_] == 'E'))
            ++i_;
        if (i_ == start) return false;
        double d = 0;
        const auto r = std::from_chars(s_.data() + start, s_.data() + i_, d);
        // A number too large for a double, such as 1e999, comes back with an error code and is
        // refused, not stored as infinity.
        if (r.ec != std::errc() || r.ptr != s_.data() + i_ || !std::isfinite(d)) return false;
        v.type_ = JsonValue::Type::Number;
        v.number_ = d;
        return true;
    }
    // Appends cp in one to four bytes, with six bits in each byte after the first. For example
    // 0x20AC gives 0xE0|0x02, 0x80|0x02 and 0x80|0x2C, which is E2 82 AC. Surrogates must be
    // joined or refused before the call.
    static void utf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    // Needs exactly four hex digits: for 12G4 conversion stops at the G and the check on r.ptr
    // refuses it. The cursor and cp change only on success.
    bool hex4(unsigned& cp) {
        if (i_ + 4 > s_.size()) return false;
        unsigned v = 0;
        const auto r = std::from_chars(s_.data() + i_, s_.data() + i_ + 4, v, 16);
        if (r.ec != std::errc() || r.ptr != s_.data() + i_ + 4) return false;
        i_ += 4;
        cp = v;
        return true;
    }
    bool string(std::string& out) {
        ++i_;  // the opening quote
        while (i_ < s_.size()) {
            const char c = s_[i_++];
            if (c == '"') return true;
            // JSON allows control characters in a string only as escapes. Without the cast, a
            // signed char from 0x80 up would be negative and be refused too.
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (i_ >= s_.size()) return false;
            const char e = s_[i_++];
            switch (e) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    unsigned cp = 0;
                    if (!hex4(cp)) return false;
                    // Code points above 0xFFFF come as two escapes, a high half and then a low
                    // half. D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                    // Either half on its own is refused.
                    if (cp >= 0xD800 && cp < 0xDC00) {
                        unsigned low = 0;
                        if (!literal("\\u") || !hex4(low) || low < 0xDC00 || low > 0xDFFF)
                            return false;
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                        return false;
                    }
                    utf8(out, cp);
                    break;
                }
                default:
                    return false;
            }
        }
        return false;
    }
    bool array(JsonValue& v, int depth) {
        v.type_ = JsonValue::Type::Array;
        ++i_;
        space();
        // The empty array needs its own test, because the loop demands a value first. For the same
        // reason [1,] fails: no value starts with a closing bracket.
        if (i_ < s_.size() && s_[i_] == ']') {
            ++i_;
            return true;
        }
        for (;;) {
            JsonValue item;
            if (!value(item, depth + 1)) return false;
            v.items_.push_back(std::move(item));
            space();
            if (i_ >= s_.size()) return false;
            if (s_[i_] == ']') {
                ++i_;
                return true;
            }
            if (s_[i_++] != ',') return false;
        }
    }
    bool object(JsonValue& v, int depth) {
        v.type_ = JsonValue::Type::Object;
        ++i_;
        space();
        if (i_ < s_.size() && s_[i_] == '}') {
            ++i_;
            return true;
        }
        for (;;) {
            space();
            if (i_ >= s_.size() || s_[i_] != '"') return false;
            std::string key;
            if (!string(key)) return false;
            space();
            if (i_ >= s_.size() || s_[i_++] != ':') return false;
            JsonValue member;
            if (!value(member, depth + 1)) return false;
            // Duplicate names are all kept, in the order read; get then finds the first.
            v.members_.emplace_back(std::move(key), std::move(member));
            space();
            if (i_ >= s_.size()) return false;
            if (s_[i_] == '}') {
                ++i_;
                return true;
            }
            if (s_[i_++] != ',') return false;
        }
    }

    std::string_view s_;
    std::size_t i_ = 0;
};

// The tree holds its own copies of the strings, so text need not outlive the result.
std::optional<JsonValue> JsonValue::parse(std::string_view text) {
    return JsonParser(text).document();
}

// The pointer leads into this value's own members, so it must not be used after the value is gone.
const JsonValue* JsonValue::get(std::string_view key) const {
    if (type_ != Type::Object) return nullptr;
    for (const auto& [k, v] : members_) {
        if (k == key) return &v;
    }
    return nullptr;
}

std::string JsonValue::string(std::string_view key, std::string fallback) const {
    const JsonValue* v = get(key);
    return v && v->type_ == Type::String ? v->text_ : fallback;
}

// A fraction is cut towards zero, so 3.7 gives 3. The range check comes before the cast, which
// would be undefined for a huge double, and it lets callers narrow the result to a 32-bit int.
long long JsonValue::integer(std::string_view key, long long fallback) const {
    const JsonValue* v = get(key);
    if (!v || v->type_ != Type::Number) return fallback;
    // Out-of-range numbers are not ids or positions of ours.
    if (!(v->number_ >= -2147483648.0 && v->number_ <= 2147483647.0)) return fallback;
    return static_cast<long long>(v->number_);
}

bool JsonValue::boolean(std::string_view key, bool fallback) const {
    const JsonValue* v = get(key);
    return v && v->type_ == Type::Bool ? v->flag_ : fallback;
}

namespace {
// Length of the well-formed UTF-8 sequence at s[i], 0 when there is none.
std::size_t utf8Length(std::string_view s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte decides the length. 0x80 to 0xBF are continuation bytes, and 0xC0 and 0xC1
    // could only start overlong forms, so these give 0.
    std::size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    }
    // The second byte settles what the lead byte leaves open: overlong forms after E0 and F0,
    // surrogates after ED, and values above 0x10FFFF after F4. n is at least 2 here, so this byte
    // exists.
    const auto c1 = static_cast<unsigned char>(s[i + 1]);
    if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0) || (c == 0xF0 && c1 < 0x90) ||
        (c == 0xF4 && c1 >= 0x90))
        return 0;
    return n;
}
}  // namespace

JsonWriter& JsonWriter::str(std::string_view s) {
    static const char* hex = "0123456789abcdef";
    out_ += '"';
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char ch = s[i];
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x80) {
            // Record files may hold 8-bit text that is not UTF-8; a browser drops the whole
            // connection on a malformed text frame, so such bytes travel as Latin-1.
            const std::size_t n = utf8Length(s, i);
            // A lone 0xE9 becomes C3 A9, the two-byte form of U+00E9. Only that one byte is used
            // up, so the next is judged afresh.
            if (n == 0) {
                out_ += static_cast<char>(0xC0 | (c >> 6));
                out_ += static_cast<char>(0x80 | (c & 0x3F));
            } else {
                out_.append(s.substr(i, n));
                // The loop's own step adds the last one.
                i += n - 1;
            }
            continue;
        }
        switch (c) {
            case '"':
                out_ += "\\\"";
                break;
            case '\\':
                out_ += "\\\\";
                break;
            case '\n':
                out_ += "\\n";
                break;
            case '\r':
                out_ += "\\r";
                break;
            case '\t':
                out_ += "\\t";
                break;
            default:
                if (c < 0x20) {
                    // Two fixed zeros are enough below 0x20: byte 0x1F is written with the digits
                    // 001f.
                    out_ += "\\u00";
                    out_ += hex[c >> 4];
                    out_ += hex[c & 15];
                } else {
                    out_ += ch;
                }
        }
    }
    out_ += '"';
    return *this;
}

JsonWriter& JsonWriter::num(long long v) {
    // The longest long long takes 20 characters with its sign, so the conversion cannot run out of
    // room.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, r.ptr);
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view k) {
    comma();
    str(k);
    out_ += ':';
    return *this;
}

// An empty buffer gets no comma, so a fragment may start with key. Text ending in a brace does not
// mislead the test, because str puts a closing quote after it.
JsonWriter& JsonWriter::comma() {
    if (!out_.empty() && out_.back() != '{' && out_.back() != '[' && out_.back() != ':')
        out_ += ',';
    return *this;
}
