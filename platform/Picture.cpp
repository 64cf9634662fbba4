/*
 * Applies an input picture to text: it filters typing, checks finished text and formats numbers. A
 * number picture is reduced to a sign flag and digit counts, while a text picture is parsed into a
 * flat list of elements with optional groups. Text is matched by following several states at once,
 * a state being the index of the next element to match and the list's size meaning the end. An
 * edit in the middle of a text is handled by running the whole new text through the filter again.
 * Lengths and positions count bytes.
 */
#include "platform/Picture.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace {

char toUpper(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// At least one digit place is needed, so "-" alone is a text picture. "-#,##0.00" is a number
// picture; the '/' in "99/99" makes that one text.
bool isNumberPicture(std::string_view p) {
    if (p.empty()) return false;
    bool digits = false;
    for (const char c : p) {
        if (c == '#' || c == '0' || c == '9') {
            digits = true;
        } else if (c != '-' && c != '.' && c != ',') {
            return false;
        }
    }
    return digits;
}

constexpr std::size_t kMaxElements = 4096;

// Builds the flattened element list of a text picture.
class TextPictureParser {
  public:
    explicit TextPictureParser(std::string_view p) : p_(p) {}

    // False for a malformed picture; out may then hold a partial list, which the caller has to
    // clear.
    bool run(std::vector<Picture::Element>& out) {
        out_ = &out;
        if (!sequence(false)) return false;
        return pos_ == p_.size();
    }

  private:
    // Reads units up to the end of the picture or to a ']', which it leaves for the caller to
    // consume. A ']' outside a group and an end inside one both fail.
    bool sequence(bool inGroup) {
        while (pos_ < p_.size()) {
            const char c = p_[pos_];
            if (c == ']') return inGroup;
            // Taken before the unit adds its elements, so repeat knows where the unit begins, be
            // it one character, a quoted run or a whole group.
            const std::size_t unitStart = out_->size();
            if (c == ' ') {
                ++pos_;
                continue;
            }
            if (c == '!') {
                // Stays on for the rest of the picture, past the end of a group too.
                upper_ = true;
                ++pos_;
                continue;
            }
            if (c == '[') {
                ++pos_;
                // Kept as an index, because push_back may move the elements before match can be
                // filled in.
                const std::size_t start = out_->size();
                out_->push_back({Picture::Element::GroupStart, 0, false, 0});
                if (!sequence(true)) return false;
                if (pos_ >= p_.size() || p_[pos_] != ']') return false;
                ++pos_;
                out_->push_back({Picture::Element::GroupEnd, 0, false, 0});
                (*out_)[start].match = static_cast<int>(out_->size() - 1);
            } else if (c == '\'') {
                ++pos_;
                const std::size_t end = p_.find('\'', pos_);
                if (end == std::string_view::npos) return false;
                // Inside quotes each character is a literal, even a blank, '9', '#' or 'X'.
                for (std::size_t i = pos_; i < end; ++i)
                    out_->push_back({Picture::Element::Literal, p_[i], false, 0});
                pos_ = end + 1;
            } else if (c == '(') {
                return false;  // a count needs something before it
            } else {
                Picture::Element e{Picture::Element::Literal, c, upper_, 0};
                if (c == '#') e.type = Picture::Element::DigitOrBlank;
                if (c == '9') e.type = Picture::Element::Digit;
                if (c == 'X' || c == 'x') e.type = Picture::Element::Any;
                if (e.type == Picture::Element::Literal) e.upper = false;
                out_->push_back(e);
                ++pos_;
            }
            if (!repeat(unitStart)) return false;
        }
        return !inGroup;
    }

    // "(n)" after a unit: the unit n times in all.
    bool repeat(std::size_t unitStart) {
        if (pos_ >= p_.size() || p_[pos_] != '(') return true;
        const std::size_t close = p_.find(')', pos_);
        if (close == std::string_view::npos) return false;
        const std::string count(p_.substr(pos_ + 1, close - pos_ - 1));
        if (count.empty() || !std::all_of(count.begin(), count.end(), isDigit)) return false;
        // A count too large for long saturates and then fails the range check.
        const long n = std::strtol(count.c_str(), nullptr, 10);
        if (n < 1 || n > 1000) return false;
        pos_ = close + 1;
        // Repeated repetitions grow fast; no real picture comes near this.
        if ((out_->size() - unitStart) * static_cast<std::size_t>(n) > kMaxElements) return false;
        // A copy, since appending to the list can reallocate it and invalidate iterators into it.
        const std::vector<Picture::Element> unit(out_->begin() + static_cast<long>(unitStart),
                                                 out_->end());
        for (long i = 1; i < n; ++i) {
            // match is an absolute index, so a copy moves it by its distance from the first unit:
            // in "[9](2)" the first group spans 0 to 2, and the copy starting at 3 gets match 2 +
            // 3 = 5.
            const int shift = static_cast<int>(out_->size() - unitStart);
            for (auto e : unit) {
                if (e.type == Picture::Element::GroupStart) e.match += shift;
                out_->push_back(e);
            }
        }
        return true;
    }

    std::string_view p_;
    std::size_t pos_ = 0;
    bool upper_ = false;
    std::vector<Picture::Element>* out_ = nullptr;
};

}  // namespace

Picture::Picture(std::string_view picture) : source_(picture) {
    if (picture.empty()) return;
    if (isNumberPicture(picture)) {
        parseNumberPicture(picture);
    } else {
        parseText(picture);
    }
}

void Picture::parseNumberPicture(std::string_view picture) {
    kind_ = Kind::Number;
    bool point = false;
    for (const char c : picture) {
        if (c == '-') signed_ = true;
        if (c == '.') point = true;
        if (c == '#' || c == '0' || c == '9') (point ? decimals_ : intDigits_)++;
    }
    // "-#,##0.00" has 4 integer digits and 2 decimals, so the length is 1 + 4 + 1 + 2 = 8. Commas
    // take no room, and typeNumber drops them.
    maxLength_ = static_cast<std::size_t>((signed_ ? 1 : 0) + intDigits_ +
                                          (decimals_ > 0 ? 1 + decimals_ : 0));
    allowed_ = decimals_ > 0 ? "0123456789." : "0123456789";
    if (signed_) allowed_ += '-';
}

void Picture::parseText(std::string_view picture) {
    kind_ = Kind::Text;
    TextPictureParser parser(picture);
    if (!parser.run(elements_)) {
        // With the elements cleared, typeText adds nothing and validate passes only empty text.
        wellFormed_ = false;
        elements_.clear();
        maxLength_ = 0;
        return;
    }
    bool allDigits = true;
    bool anyPosition = false;
    bool allUpper = true;
    std::string literals;
    for (const auto& e : elements_) {
        switch (e.type) {
            case Element::Digit:
            case Element::DigitOrBlank:
            case Element::Any:
                anyPosition = true;
                allUpper = allUpper && e.upper;
                allDigits = allDigits && e.type != Element::Any;
                if (e.type == Element::DigitOrBlank && literals.find(' ') == std::string::npos)
                    literals += ' ';
                [[fallthrough]];
            case Element::Literal:
                // Positions inside optional groups count as well, so this is the longest text the
                // picture can take.
                ++maxLength_;
                if (e.type == Element::Literal && literals.find(e.literal) == std::string::npos)
                    literals += e.literal;
                break;
            default:
                break;
        }
    }
    upperCase_ = anyPosition && allUpper;
    // Set only when each position takes digits: "99/99" gives "0123456789/".
    if (allDigits && anyPosition) allowed_ = "0123456789" + literals;
}

bool Picture::accepts(const Element& e, char c) const {
    switch (e.type) {
        case Element::Digit:
            return isDigit(c);
        case Element::DigitOrBlank:
            return isDigit(c) || c == ' ';
        case Element::Any:
            // Control characters below 32 are refused. Bytes from 128 up pass, so a UTF-8
            // character uses one position for each of its bytes.
            return static_cast<unsigned char>(c) >= 32 || c < 0;
        case Element::Literal:
            return c == e.literal;
        default:
            return false;
    }
}

// Adds the states reachable without consuming a character. A group's start leads both into the
// group and past its end, which makes the group optional: in "X['/'99]" state 1 expands to 1, 2
// and 6.
std::vector<int> Picture::closure(std::vector<int> states) const {
    const int n = static_cast<int>(elements_.size());
    std::vector<bool> seen(elements_.size() + 1, false);
    std::vector<int> out;
    while (!states.empty()) {
        const int s = states.back();
        states.pop_back();
        if (seen[static_cast<std::size_t>(s)]) continue;
        seen[static_cast<std::size_t>(s)] = true;
        out.push_back(s);
        if (s == n) continue;
        const auto& e = elements_[static_cast<std::size_t>(s)];
        if (e.type == Element::GroupStart) {
            states.push_back(e.match + 1);
            states.push_back(s + 1);
        } else if (e.type == Element::GroupEnd) {
            states.push_back(s + 1);
        }
    }
    // Sorted so that in step the earliest matching element decides the case of the character
    // taken.
    std::sort(out.begin(), out.end());
    return out;
}

// Moves each state that accepts c past its element; an empty result means that c does not fit
// anywhere.
std::vector<int> Picture::step(const std::vector<int>& states, char c, char* taken) const {
    std::vector<int> next;
    const int n = static_cast<int>(elements_.size());
    bool have = false;
    for (const int s : states) {
        if (s == n) continue;
        const auto& e = elements_[static_cast<std::size_t>(s)];
        if (e.type == Element::GroupStart || e.type == Element::GroupEnd) continue;
        const char t = e.upper ? toUpper(c) : c;
        if (!accepts(e, t)) continue;
        if (!have && taken) *taken = t;
        have = true;
        next.push_back(s + 1);
    }
    return closure(std::move(next));
}

// ok tells whether text can begin a match, not whether it is complete; validate checks the
// remainder itself.
std::vector<int> Picture::statesAfter(std::string_view text, bool* ok) const {
    std::vector<int> states = closure({0});
    for (const char c : text) {
        states = step(states, c, nullptr);
        if (states.empty()) break;
    }
    *ok = !states.empty();
    return states;
}

std::string Picture::type(std::string_view current, std::string_view typed) const {
    switch (kind_) {
        case Kind::None:
            return std::string(current) + std::string(typed);
        case Kind::Number:
            return typeNumber(current, typed);
        case Kind::Text:
            return typeText(current, typed);
    }
    return std::string(current);
}

// Adds the typed characters that fit and drops the others; if current does not match the picture,
// nothing is added. after gets one entry per typed character, the length of the text once that
// character was handled.
std::string Picture::typeText(std::string_view current, std::string_view typed,
                              std::vector<std::size_t>* after) const {
    std::string text(current);
    bool ok = false;
    std::vector<int> states = statesAfter(text, &ok);
    for (const char c : typed) {
        // Entered up front so that a character skipped by the continue below has its entry too.
        if (after) after->push_back(text.size());
        if (!ok || (maxLength_ > 0 && text.size() >= maxLength_)) continue;
        char taken = c;
        auto next = step(states, c, &taken);
        if (!next.empty()) {
            text += taken;
            states = std::move(next);
        } else {
            // Fill in the literals the picture asks for next ("555" then "1" gives "555-1").
            std::vector<int> probe = states;
            std::string filled;
            // For "99/99" holding "12", a typed 3 does not fit; '/' is tried, 3 fits after it, and
            // the text becomes "12/3". After 8 literals without a fit the character is dropped.
            for (int k = 0; k < 8; ++k) {
                char literal = 0;
                bool single = true;
                for (const int s : probe) {
                    if (s == static_cast<int>(elements_.size())) continue;
                    const auto& e = elements_[static_cast<std::size_t>(s)];
                    if (e.type != Element::Literal) continue;
                    // Where the states ask for different literals there is no single one to fill
                    // in, so the search stops.
                    if (literal != 0 && literal != e.literal) single = false;
                    literal = e.literal;
                }
                if (literal == 0 || !single) break;
                probe = step(probe, literal, nullptr);
                filled += literal;
                next = step(probe, c, &taken);
                if (!next.empty()) break;
            }
            // Strictly less, to leave a byte for the typed character; the literals go in only
            // together with it.
            if (!next.empty() && (maxLength_ == 0 || text.size() + filled.size() < maxLength_)) {
                text += filled;
                text += taken;
                states = std::move(next);
            }
        }
        if (after) after->back() = text.size();
    }
    return text;
}

std::string Picture::typeNumber(std::string_view current, std::string_view typed,
                                std::vector<std::size_t>* after) const {
    std::string text(current);
    for (const char c : typed) {
        const bool negative = !text.empty() && text[0] == '-';
        const auto point = text.find('.');
        if (c == '-') {
            if (signed_ && text.empty()) text += c;
        } else if (c == '.') {
            if (decimals_ > 0 && point == std::string::npos) text += c;
        } else if (isDigit(c)) {
            // The point decides which count applies: under "###.##", typing "12345" stops at "123"
            // until a '.' is typed.
            if (point == std::string::npos) {
                const int digits = static_cast<int>(text.size()) - (negative ? 1 : 0);
                if (digits < intDigits_) text += c;
            } else {
                const int digits = static_cast<int>(text.size() - point - 1);
                if (digits < decimals_) text += c;
            }
        }
        if (after) after->push_back(text.size());
    }
    return text;
}

// The text typed into an empty field, character by character.
std::string Picture::run(std::string_view typed, std::vector<std::size_t>* after) const {
    switch (kind_) {
        case Kind::Number:
            return typeNumber({}, typed, after);
        case Kind::Text:
            return typeText({}, typed, after);
        case Kind::None:
            break;
    }
    if (after) {
        for (std::size_t i = 1; i <= typed.size(); ++i) after->push_back(i);
    }
    return std::string(typed);
}

namespace {
// Whole characters of a UTF-8 text: a cut never splits one.
std::size_t characterStart(std::string_view text, std::size_t at) {
    // UTF-8 continuation bytes look like 10xxxxxx; stepping back over them finds the first byte,
    // so position 1 inside a two-byte character at 0 becomes 0.
    at = std::min(at, text.size());
    while (at > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
        --at;
    return at;
}
}  // namespace

// Replaces the bytes between from and to with typed and filters the outcome. Returns the text, the
// caret and a flag that is true when the insertion was refused and the text left as it was.
Picture::Typing Picture::typeAt(std::string_view text, std::size_t from, std::size_t to,
                                std::string_view typed, std::size_t limit) const {
    // from is settled first, since clamp needs a lower bound no greater than the upper one.
    from = characterStart(text, from);
    to = characterStart(text, std::clamp(to, from, text.size()));
    const std::string_view prefix = text.substr(0, from), suffix = text.substr(to);
    std::size_t max = maxLength_;
    // 0 means no limit, for the picture and the caller alike; otherwise the smaller limit holds.
    if (limit > 0) max = max == 0 ? limit : std::min(max, limit);
    if (max > 0) {
        const std::size_t kept = prefix.size() + suffix.size();
        // With a limit of 5 and 4 bytes kept, one byte of typed goes in.
        const std::size_t room = max > kept ? max - kept : 0;
        if (typed.size() > room) typed = typed.substr(0, characterStart(typed, room));
    }
    const std::string raw = std::string(prefix) + std::string(typed) + std::string(suffix);
    std::vector<std::size_t> after;
    std::string result = run(raw, &after);
    if (max > 0 && result.size() > max) result.resize(characterStart(result, max));
    auto lengthAfter = [&](std::size_t consumed) {
        // result may have been cut to max after these lengths were recorded, so they are capped to
        // it.
        return std::min(consumed == 0 ? 0 : after[consumed - 1], result.size());
    };
    // How many characters of the suffix the filter drops, with and without the insertion.
    auto droppedOfSuffix = [&](const std::vector<std::size_t>& lengths, std::size_t start) {
        std::size_t dropped = 0;
        for (std::size_t i = start; i < lengths.size(); ++i) {
            const std::size_t before = i == 0 ? 0 : lengths[i - 1];
            // A character that left the length unchanged was dropped.
            if (lengths[i] == before) ++dropped;
        }
        return dropped;
    };
    if (!typed.empty()) {
        std::vector<std::size_t> plain;
        run(std::string(prefix) + std::string(suffix), &plain);
        // Refuses an insertion that pushes out existing text. Under "##.##", a 5 put before "12.3"
        // would give "51.3" and lose the 2, so "12.3" stays. Characters that would be dropped even
        // without the insertion are not held against it.
        if (droppedOfSuffix(after, from + typed.size()) > droppedOfSuffix(plain, from))
            return Typing{std::string(text), from, true};
    }
    // Literals filled in on the way move the caret too: a 3 typed after "12" under "99/99" puts it
    // at 4.
    const std::size_t caret = lengthAfter(from + typed.size());
    return Typing{std::move(result), caret, false};
}

// True when the picture asks for no digits or literals and has one letter case throughout, as
// "XXX" or "!XXX" does.
bool Picture::isPlain() const {
    if (kind_ == Kind::None) return true;
    if (kind_ != Kind::Text || !wellFormed_) return false;
    return std::all_of(elements_.begin(), elements_.end(), [this](const Element& e) {
        if (e.type == Element::Any) return e.upper == upperCase_;
        return e.type == Element::GroupStart || e.type == Element::GroupEnd;
    });
}

bool Picture::validate(std::string_view text) const {
    if (text.empty()) return true;
    switch (kind_) {
        case Kind::None:
            return true;
        case Kind::Number:
            return validateNumber(text);
        case Kind::Text:
            break;
    }
    if (!wellFormed_) return false;
    bool ok = false;
    std::vector<int> states = statesAfter(text, &ok);
    if (!ok) return false;
    // The rest may be left off only where it is optional, blank or any character.
    std::vector<int> todo = states;
    std::vector<bool> seen(elements_.size() + 1, false);
    const int n = static_cast<int>(elements_.size());
    // Looks for a way to the end that passes no required digit or literal. Under "99/##", "12/" is
    // complete, but "12" is not, because the '/' is still due.
    while (!todo.empty()) {
        const int s = todo.back();
        todo.pop_back();
        if (s == n) return true;
        if (seen[static_cast<std::size_t>(s)]) continue;
        seen[static_cast<std::size_t>(s)] = true;
        const auto& e = elements_[static_cast<std::size_t>(s)];
        if (e.type == Element::GroupStart) {
            todo.push_back(e.match + 1);
            todo.push_back(s + 1);
        } else if (e.type == Element::GroupEnd || e.type == Element::Any ||
                   e.type == Element::DigitOrBlank) {
            todo.push_back(s + 1);
        }
    }
    return false;
}

// Surrounding blanks are ignored and an all-blank text passes. "-" or "." without a digit fails,
// while ".5" passes if the picture has decimals.
bool Picture::validateNumber(std::string_view text) const {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text.empty()) return true;
    if (text.front() == '-') {
        if (!signed_) return false;
        text.remove_prefix(1);
    }
    int intDigits = 0, decDigits = 0;
    bool point = false;
    for (const char c : text) {
        if (c == '.') {
            if (point || decimals_ == 0) return false;
            point = true;
        } else if (isDigit(c)) {
            (point ? decDigits : intDigits)++;
        } else {
            return false;
        }
    }
    if (intDigits + decDigits == 0) return false;
    return intDigits <= intDigits_ && decDigits <= decimals_;
}

// Rounds to the picture's decimals, so with 2 of them -0.004 prints as "-0.00" and comes out as
// "0.00". The integer part is not held to intDigits_.
std::string Picture::formatNumber(double value) const {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals_, value);
    std::string out(buffer);
    // "-0.00" reads as a negative amount; show zero plainly.
    if (out.front() == '-' && out.find_first_not_of("-0.") == std::string::npos) out.erase(0, 1);
    return out;
}

double Picture::parseNumber(std::string_view text) {
    // Copied because strtod needs a terminating NUL, which a string_view does not promise. Text
    // that does not start with a number gives 0.
    const std::string s(text);
    return s.empty() ? 0.0 : std::strtod(s.c_str(), nullptr);
}
