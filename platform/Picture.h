#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// An edit field's picture. Two kinds:
//
// Text pictures: '#' a digit or blank, '9' a digit, 'X' any character, '!' turns the
// characters after it to upper case, "[...]" an optional part, "(n)" repeats the element
// or group before it n times, "'...'" literal characters. Blanks outside quotes only space
// the picture out. "X(16)" takes up to 16 characters; "[! ]X(16)" the same in upper case;
// "999'-'999'-'9999" a phone number, whose dashes are filled in while typing.
//
// Number pictures (only '-', '#', '0', '9', '.' and ','): "-######0.00" a signed number
// with up to 7 integer digits and 2 decimals, "##########" up to ten digits.
//
// An empty text satisfies every picture; whether a field may stay empty is the form's
// business. A text picture's trailing '#' and 'X' positions may be left off; '9' positions
// and the literals between them may not.
class Picture {
  public:
    enum class Kind { None, Text, Number };

    Picture() = default;  // no picture: anything goes
    explicit Picture(std::string_view picture);

    Kind kind() const { return kind_; }
    const std::string& source() const { return source_; }
    // False when the picture string itself is malformed (unbalanced brackets or quotes);
    // such a picture accepts nothing but the empty text.
    bool wellFormed() const { return wellFormed_; }

    // What typing `typed` at the end of `current` leaves in the field: characters the
    // picture cannot take are dropped, letters turn upper case where the picture says so,
    // literals are filled in, and the text stops at the picture's length.
    std::string type(std::string_view current, std::string_view typed) const;
    // Typing a whole new text into an empty field.
    std::string filter(std::string_view typed) const { return type({}, typed); }

    // Typing `typed` over text[from, to) (the selection; from == to is a caret) in a field of at
    // most `limit` characters (0: the picture's length): the rule the field follows wherever the
    // caret is. The typed characters are cut to the room left and the picture filters the text
    // again from the start; an insertion that would push characters after it out of the field
    // is refused. The caret goes after the last typed character, behind the literals the picture
    // filled in before it ("207" then "5" gives "207-5" with the caret at 5).
    struct Typing {
        std::string text;
        std::size_t caret = 0;
        bool refused = false;  // the field is as it was
    };
    Typing typeAt(std::string_view text, std::size_t from, std::size_t to, std::string_view typed,
                  std::size_t limit = 0) const;
    // True when the picture only limits the length and may turn letters upper case: typing is
    // then a plain insertion at the caret, which the browser may show before the program does.
    bool isPlain() const;

    // Whether a finished field's text satisfies the picture.
    bool validate(std::string_view text) const;

    // Longest text the picture takes; 0 means no limit.
    std::size_t maxLength() const { return maxLength_; }
    // True when every character position turns letters upper case.
    bool upperCase() const { return upperCase_; }
    // The characters the field may ever hold; empty means any.
    const std::string& allowedChars() const { return allowed_; }

    // Number pictures.
    bool isSigned() const { return signed_; }
    int integerDigits() const { return intDigits_; }
    int decimals() const { return decimals_; }
    // The value as the field shows it: fixed decimals, no padding ("-12.50", "0.00").
    std::string formatNumber(double value) const;
    // The value of a validated number text (empty reads as 0).
    static double parseNumber(std::string_view text);

    // Flattened text-picture elements; public for the browser description and tests.
    struct Element {
        enum Type { Digit, DigitOrBlank, Any, Literal, GroupStart, GroupEnd };
        Type type;
        char literal = 0;
        bool upper = false;
        int match = 0;  // GroupStart: index of its GroupEnd
    };

  private:
    void parseText(std::string_view picture);
    void parseNumberPicture(std::string_view picture);
    std::vector<int> closure(std::vector<int> states) const;
    std::vector<int> step(const std::vector<int>& states, char c, char* taken) const;
    bool accepts(const Element& e, char c) const;
    // Each records in `after` (when given) the text's length once each typed character is done.
    std::string typeText(std::string_view current, std::string_view typed,
                         std::vector<std::size_t>* after = nullptr) const;
    std::string typeNumber(std::string_view current, std::string_view typed,
                           std::vector<std::size_t>* after = nullptr) const;
    std::string run(std::string_view typed, std::vector<std::size_t>* after) const;
    bool validateNumber(std::string_view text) const;
    std::vector<int> statesAfter(std::string_view text, bool* ok) const;

    Kind kind_ = Kind::None;
    std::string source_;
    bool wellFormed_ = true;
    std::vector<Element> elements_;
    std::size_t maxLength_ = 0;
    bool upperCase_ = false;
    std::string allowed_;
    bool signed_ = false;
    int intDigits_ = 0;
    int decimals_ = 0;
};
