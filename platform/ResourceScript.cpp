/*
 * Turns embedded resource scripts into dialogs, menus, accelerator tables and strings that are
 * looked up by id. ResourceSet::parse() registers the files by name and gives the root script to
 * ResourceParser, which has Lexer cut each script into tokens, reads them by recursive descent and
 * stores finished entries straight in the set. Names from #define are shared by the files of one
 * parse and must come before their first use, so the order of includes matters. The first error
 * throws a ParseError, which parse() turns into a message and an empty result.
 */
#include "platform/ResourceScript.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <utility>

namespace {

// text is filled for words and strings, number for Number alone, and line is where the token
// starts. A fresh Token is an End, which Lexer::next() relies on when the text has run out.
struct Token {
    enum Type { End, Ident, Number, String, Comma, Bar, Begin, Finish } type = End;
    std::string text;
    long number = 0;
    int line = 0;
};

// ResourceSet::parse() catches this type and no other, so running out of memory, for one, passes
// through to its caller.
struct ParseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Keywords, styles and key names are compared in upper case, so a script may write them in any
// case. The cast to unsigned char is needed because std::toupper is undefined for the negative
// values a plain char can have.
std::string upper(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Splits one script into tokens; #include lines are returned as Ident "#include" followed
// by the file name as a String.
class Lexer {
  public:
    // text_ is a view, so the script's text must outlive the lexer. The tokens hold copies and do
    // not depend on it.
    Lexer(std::string_view text, std::string file) : text_(text), file_(std::move(file)) {}

    // The list ends with one End token even for an empty text, so it is never empty.
    // ResourceParser::peek() and take() need that.
    std::vector<Token> run() {
        std::vector<Token> out;
        while (true) {
            Token t = next();
            out.push_back(t);
            if (t.type == Token::End) break;
        }
        return out;
    }

  private:
    [[noreturn]] void error(const std::string& message) const {
        throw ParseError(file_ + ":" + std::to_string(line_) + ": " + message);
    }

    // Moves to the first character of the next token and counts the newlines on the way, since
    // line_ feeds the tokens and the error messages. A // comment is skipped up to its newline,
    // not past it, so that the next round counts it.
    void skipSpace() {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++pos_;
            } else if (text_.substr(pos_, 2) == "//") {
                while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
            } else if (text_.substr(pos_, 2) == "/*") {
                const auto end = text_.find("*/", pos_ + 2);
                if (end == std::string_view::npos) error("unterminated comment");
                // pos_ is about to jump over the whole comment, so its newlines are counted here.
                // Without this, later errors would name lines too far up.
                line_ += static_cast<int>(std::count(text_.begin() + static_cast<long>(pos_),
                                                     text_.begin() + static_cast<long>(end), '\n'));
                pos_ = end + 2;
            } else {
                break;
            }
        }
    }

    // Line ends are no tokens, so a statement may run over several lines, and two may share one.
    Token next() {
        skipSpace();
        Token t;
        t.line = line_;
        if (pos_ >= text_.size()) return t;
        const char c = text_[pos_];
        if (c == ',') {
            ++pos_;
            t.type = Token::Comma;
        } else if (c == '|') {
            ++pos_;
            t.type = Token::Bar;
        } else if (c == '{') {
            ++pos_;
            t.type = Token::Begin;
        } else if (c == '}') {
            ++pos_;
            t.type = Token::Finish;
        } else if (c == '"') {
            t.type = Token::String;
            t.text = readString();
        } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '-') {
            // The sign and the 0x prefix are taken off before std::stol sees the digits, and the
            // sign is put back afterwards: "-0x1F" leaves the body "1F" in base 16, which gives 31
            // and then -31.
            t.type = Token::Number;
            std::size_t start = pos_;
            if (c == '-') ++pos_;
            int base = 10;
            if (text_.substr(pos_, 2) == "0x" || text_.substr(pos_, 2) == "0X") {
                base = 16;
                pos_ += 2;
            }
            const std::size_t digits = pos_;
            while (pos_ < text_.size() && std::isxdigit(static_cast<unsigned char>(text_[pos_])))
                ++pos_;
            if (pos_ == digits) error("a number was expected");
            const std::string body(text_.substr(digits, pos_ - digits));
            // std::stol throws when the value does not fit a long or when the body starts with no
            // digit of the base, as in "-A". Both become a ParseError that quotes the number as it
            // was written.
            try {
                t.number = std::stol(body, nullptr, base);
            } catch (const std::exception&) {
                error("bad number '" + std::string(text_.substr(start, pos_ - start)) + "'");
            }
            if (c == '-') t.number = -t.number;
            // Suffixes such as 75L are allowed and ignored.
            while (pos_ < text_.size() && std::isalpha(static_cast<unsigned char>(text_[pos_])))
                ++pos_;
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '#') {
            // '#' is accepted as a first character only, so "#include" and "#define" each come out
            // as one word.
            std::size_t start = pos_++;
            while (pos_ < text_.size() &&
                   (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))
                ++pos_;
            t.type = Token::Ident;
            t.text = std::string(text_.substr(start, pos_ - start));
            // The token keeps the word as written, because names from #define are matched in their
            // exact case. BEGIN and END get the same types as '{' and '}', so the parser sees no
            // difference between the two ways of writing a block.
            const std::string u = upper(t.text);
            if (u == "BEGIN") t.type = Token::Begin;
            if (u == "END") t.type = Token::Finish;
        } else {
            error(std::string("unexpected character '") + c + "'");
        }
        return t;
    }

    // Entered with pos_ on the opening quote and left just behind the closing one. A doubled quote
    // stands for one quote character: "say ""hi""" gives say "hi".
    std::string readString() {
        std::string out;
        ++pos_;  // opening quote
        while (true) {
            if (pos_ >= text_.size() || text_[pos_] == '\n') error("unterminated string");
            const char c = text_[pos_++];
            if (c == '"') {
                if (pos_ < text_.size() && text_[pos_] == '"') {
                    out += '"';
                    ++pos_;
                    continue;
                }
                return out;
            }
            if (c == '\\' && pos_ < text_.size()) {
                const char e = text_[pos_++];
                switch (e) {
                    case 't':
                        out += '\t';
                        break;
                    case 'n':
                        out += '\n';
                        break;
                    case 'r':
                        out += '\r';
                        break;
                    case '\\':
                        out += '\\';
                        break;
                    case '"':
                        out += '"';
                        break;
                    case 'a':
                        out += '\a';
                        break;
                    // An escape not listed above keeps its backslash, so "\d" stays two
                    // characters.
                    default:
                        out += '\\';
                        out += e;
                        break;
                }
                continue;
            }
            out += c;
        }
    }

    std::string_view text_;
    std::string file_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

struct StyleName {
    std::string_view name;
    std::uint32_t flag;
};

// Names a script may use; those with flag 0 are accepted and have no effect here.
constexpr StyleName kStyles[] = {
    {"ES_UPPERCASE", EsUpperCase},
    {"ES_MULTILINE", EsMultiLine},
    {"ES_PASSWORD", EsPassword},
    {"ES_READONLY", EsReadOnly},
    {"ES_AUTOHSCROLL", EsAutoHScroll},
    {"ES_NUMBER", EsNumber},
    {"LBS_SORT", LbsSort},
    {"CBS_SORT", LbsSort},
    {"LBS_MULTIPLESEL", LbsMultipleSel},
    {"LBS_EXTENDEDSEL", LbsExtendedSel},
    {"CBS_DROPDOWNLIST", CbsDropDownList},
    {"WS_DISABLED", WsDisabled},
    {"WS_GROUP", WsGroup},
    {"WS_TABSTOP", WsTabStop},
    {"BS_DEFPUSHBUTTON", BsDefPushButton},
    {"WS_VSCROLL", WsVScroll},
    {"WS_BORDER", WsBorder},
    {"SS_RIGHT", SsRight},
    {"SS_CENTER", SsCenter},
    {"SS_SUNKEN", SsSunken},
    {"WS_VISIBLE", 0},
    {"WS_CHILD", 0},
    {"WS_POPUP", 0},
    {"WS_CAPTION", 0},
    {"WS_SYSMENU", 0},
    {"WS_HSCROLL", 0},
    {"WS_OVERLAPPED", 0},
    {"WS_THICKFRAME", 0},
    {"WS_MINIMIZEBOX", 0},
    {"WS_MAXIMIZEBOX", 0},
    {"DS_MODALFRAME", 0},
    {"DS_SETFONT", 0},
    {"DS_CENTER", 0},
    {"ES_LEFT", 0},
    {"ES_RIGHT", 0},
    {"ES_CENTER", 0},
    {"ES_AUTOVSCROLL", 0},
    {"ES_WANTRETURN", 0},
    {"ES_OEMCONVERT", 0},
    {"SS_LEFT", 0},
    {"SS_NOPREFIX", 0},
    {"SS_BLACKFRAME", 0},
    {"SS_GRAYFRAME", 0},
    {"BS_PUSHBUTTON", 0},
    {"BS_CHECKBOX", 0},
    {"BS_AUTOCHECKBOX", 0},
    {"BS_RADIOBUTTON", 0},
    {"BS_AUTORADIOBUTTON", 0},
    {"BS_GROUPBOX", 0},
    {"LBS_NOTIFY", 0},
    {"LBS_STANDARD", LbsSort},
    {"LBS_NOINTEGRALHEIGHT", 0},
    {"LBS_USETABSTOPS", 0},
    {"LBS_HASSTRINGS", 0},
    {"CBS_DROPDOWN", 0},
    {"CBS_SIMPLE", 0},
    {"CBS_AUTOHSCROLL", 0},
    {"CBS_HASSTRINGS", 0},
};

// An empty result means an unknown name, while 0 means a known name without effect here.
// styleExpression() makes an error of the first and lets the second pass.
std::optional<std::uint32_t> styleFlag(std::string_view name) {
    const std::string u = upper(name);
    for (const auto& s : kStyles) {
        if (s.name == u) return s.flag;
    }
    return std::nullopt;
}

struct VirtKey {
    std::string_view name;
    Key key;
};

// Upper case is required here, because accelerators() converts the script's word before it
// searches. A script that uses a key name missing from this table fails to parse.
constexpr VirtKey kVirtKeys[] = {
    {"VK_F1", Key::F1},         {"VK_F2", Key::F2},          {"VK_F3", Key::F3},
    {"VK_F4", Key::F4},         {"VK_F5", Key::F5},          {"VK_F6", Key::F6},
    {"VK_F7", Key::F7},         {"VK_F8", Key::F8},          {"VK_F9", Key::F9},
    {"VK_F10", Key::F10},       {"VK_F11", Key::F11},        {"VK_F12", Key::F12},
    {"VK_INSERT", Key::Insert}, {"VK_DELETE", Key::Delete},  {"VK_HOME", Key::Home},
    {"VK_END", Key::End},       {"VK_PRIOR", Key::PageUp},   {"VK_NEXT", Key::PageDown},
    {"VK_LEFT", Key::Left},     {"VK_RIGHT", Key::Right},    {"VK_UP", Key::Up},
    {"VK_DOWN", Key::Down},     {"VK_RETURN", Key::Enter},   {"VK_ESCAPE", Key::Escape},
    {"VK_TAB", Key::Tab},       {"VK_BACK", Key::Backspace}, {"VK_SPACE", Key::Space},
};

}  // namespace

// One object serves one parse. defines_ grows from file to file, while tokens_, pos_ and file_
// belong to the script being read at the moment. A throw leaves them, and the set, half way
// through; ResourceSet::parse() then drops both.
class ResourceParser {
  public:
    explicit ResourceParser(ResourceSet& out) : out_(out) {}

    // Reads a script or, when the name ends in .h, a header of ids. depth is 0 for the root and
    // grows by one with each include, so depths 0 to 8 are read and 9 fails. That limit is also
    // what stops a script that includes itself.
    void parseFile(std::string_view name, int depth) {
        if (depth > 8) throw ParseError(std::string(name) + ": includes nest too deep");
        const auto text = out_.file(name);
        if (!text) {
            // file_ still names the including script here, so the message shows where the include
            // stands. It is empty for the root.
            const std::string where = file_.empty() ? std::string() : file_ + ": ";
            throw ParseError(where + "resource script '" + std::string(name) + "' not found");
        }
        if (name.ends_with(".h")) {
            readHeader(name, *text, depth);
            return;
        }
        // The #include stands in the middle of the outer script's tokens, so that script's place
        // is put aside and restored afterwards. defines_ is not put aside, which is how names from
        // the included file reach the rest of the outer one.
        std::vector<Token> savedTokens = std::move(tokens_);
        const std::size_t savedPos = pos_;
        std::string savedFile = std::move(file_);
        file_ = std::string(name);
        tokens_ = Lexer(*text, file_).run();
        pos_ = 0;
        while (peek().type != Token::End) statement(depth);
        tokens_ = std::move(savedTokens);
        pos_ = savedPos;
        file_ = std::move(savedFile);
    }

  private:
    // A C++ header of named ids: its "#define NAME number" lines name ids for the scripts, and the
    // headers of ids it includes ("platform/PlatformResources.h", embedded as
    // "../platform/PlatformResources.h") are read too; every other line is the compiler's business.
    void readHeader(std::string_view name, std::string_view text, int depth) {
        int lineNumber = 0;
        while (!text.empty()) {
            ++lineNumber;
            const auto end = text.find('\n');
            std::string_view row = text.substr(0, end);
            text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
            // For a blank row find_first_not_of() gives npos. The min() turns that into removing
            // the whole row instead of running past its end.
            row.remove_prefix(std::min(row.find_first_not_of(" \t"), row.size()));
            if (!row.starts_with("#define") && !row.starts_with("#include \"")) continue;
            std::vector<Token> tokens;
            // The try covers the lexing alone, so a name defined with two values, or an error in
            // an included header, still ends the parse.
            try {
                tokens = Lexer(row, std::string(name)).run();
            } catch (const ParseError&) {
                continue;  // a macro of the compiler's, not an id
            }
            // The sizes include the closing End token: three for #include and its name, four for
            // #define, name and number. "#define A 5" is therefore kept, while "#define A" and
            // "#define A B" are passed over.
            if (tokens.size() == 3 && tokens[0].text == "#include" &&
                tokens[1].type == Token::String) {
                const std::string included = "../" + tokens[1].text;
                // A header that is not among the embedded files is skipped here, whereas a
                // script's own #include of an unknown name fails the parse.
                if (out_.file(included)) parseFile(included, depth + 1);
                continue;
            }
            if (tokens.size() == 4 && tokens[0].text == "#define" &&
                tokens[1].type == Token::Ident && tokens[2].type == Token::Number)
                define(tokens[1].text, tokens[2].number, std::string(name), lineNumber);
        }
    }
    // Giving a name the value it already has is accepted, so a header reached by two paths does no
    // harm. The place is passed in because file_ still names the script while a header is read.
    void define(const std::string& symbol, long value, const std::string& where, int line) {
        const auto [it, added] = defines_.emplace(symbol, value);
        if (!added && it->second != value)
            throw ParseError(where + ":" + std::to_string(line) + ": " + symbol +
                             " is defined twice with different values");
    }
    // A number, or a name that a #define gave one.
    bool isNumber(std::size_t ahead = 0) const {
        const Token& t = peek(ahead);
        return t.type == Token::Number || (t.type == Token::Ident && defines_.contains(t.text));
    }

    // The index is held at the last token, the End that Lexer::run() appends, so looking too far
    // ahead gives End. The reference points into tokens_ and must not be kept across parseFile(),
    // which replaces the list.
    const Token& peek(std::size_t ahead = 0) const {
        const std::size_t i = std::min(pos_ + ahead, tokens_.size() - 1);
        return tokens_[i];
    }
    // Returns a copy, so the token outlives a change of tokens_. At End it stays where it is and
    // gives End again, so a loop that takes tokens has to test for End itself.
    Token take() {
        Token t = peek();
        if (pos_ < tokens_.size() - 1) ++pos_;
        return t;
    }
    // Names the line of the token that comes next. Once the token at fault has been taken, its
    // line has to be kept beforehand and given to errorAt().
    [[noreturn]] void error(const std::string& message) const { errorAt(peek().line, message); }
    [[noreturn]] void errorAt(int line, const std::string& message) const {
        throw ParseError(file_ + ":" + std::to_string(line) + ": " + message);
    }
    // word must be given in upper case, as the token alone is converted. BEGIN and END cannot
    // match here, because the lexer has given them types of their own.
    bool isIdent(std::string_view word, std::size_t ahead = 0) const {
        return peek(ahead).type == Token::Ident && upper(peek(ahead).text) == word;
    }
    // Takes a literal or a defined name. The unknown name is tested first so that the message
    // quotes it instead of just asking for a number.
    long number() {
        if (peek().type == Token::Ident && !isNumber())
            error("'" + peek().text + "' is not a defined name");
        if (!isNumber()) error("a number was expected");
        const Token t = take();
        return t.type == Token::Number ? t.number : defines_.at(t.text);
    }
    std::string string() {
        if (peek().type != Token::String) error("a quoted text was expected");
        return take().text;
    }
    void comma() {
        if (peek().type != Token::Comma) error("',' was expected");
        take();
    }
    bool optionalComma() {
        if (peek().type != Token::Comma) return false;
        take();
        return true;
    }
    void begin() {
        if (peek().type != Token::Begin) error("BEGIN was expected");
        take();
    }

    // Reads one statement at the top level. Includes, definitions and string tables start with a
    // keyword; the others start with an id, followed by the word that says what it is. The line of
    // the id is passed on because a duplicate is noticed after the body has been read.
    void statement(int depth) {
        if (isIdent("#INCLUDE")) {
            take();
            // Include names are relative to resources/, as the embedded names are.
            parseFile(string(), depth + 1);
            return;
        }
        if (isIdent("#DEFINE")) {
            take();
            const int line = peek().line;
            if (peek().type != Token::Ident) error("a name was expected after #define");
            const std::string symbol = take().text;
            // number() accepts an earlier name too, so a script may define one id by another. In a
            // header readHeader() takes literal numbers alone.
            define(symbol, number(), file_, line);
            return;
        }
        if (isIdent("STRINGTABLE")) {
            take();
            stringTable();
            return;
        }
        if (!isNumber()) error("a resource id was expected");
        const int line = peek().line;
        const int id = static_cast<int>(number());
        if (isIdent("DIALOG") || isIdent("DIALOGEX")) {
            take();
            dialog(id, line);
        } else if (isIdent("MENU")) {
            take();
            menu(id, line);
        } else if (isIdent("ACCELERATORS")) {
            take();
            accelerators(id, line);
        } else {
            error("DIALOG, MENU or ACCELERATORS was expected after id " + std::to_string(id));
        }
    }

    // Memory options such as DISCARDABLE between the type and the body are ignored.
    void skipLoadOptions() {
        while (isIdent("DISCARDABLE") || isIdent("MOVEABLE") || isIdent("PURE") ||
               isIdent("LOADONCALL") || isIdent("PRELOAD") || isIdent("FIXED") || isIdent("IMPURE"))
            take();
    }

    // Adds to (or with NOT takes from) the style a control has by its kind.
    std::uint32_t styleExpression(std::uint32_t style = 0) {
        // Terms joined by '|' are applied to style from left to right. For an edit field, which
        // starts with WsTabStop, "ES_UPPERCASE | NOT WS_TABSTOP" first adds EsUpperCase and then
        // clears WsTabStop, leaving EsUpperCase.
        while (true) {
            bool negate = false;
            if (isIdent("NOT")) {
                take();
                negate = true;
            }
            std::uint32_t flag = 0;
            // A plain number is accepted but changes nothing, since flag stays 0.
            if (peek().type == Token::Number) {
                take();
            } else if (peek().type == Token::Ident) {
                const auto f = styleFlag(peek().text);
                if (!f) error("unknown style '" + peek().text + "'");
                flag = *f;
                // NOT WS_VISIBLE hides the control.
                if (upper(peek().text) == "WS_VISIBLE" && negate) {
                    // WS_VISIBLE has the flag 0, so clearing it would do nothing. The negation is
                    // turned into setting WsHidden instead.
                    flag = WsHidden;
                    negate = false;
                }
                if (upper(peek().text) == "WS_TABSTOP" && negate) {
                    style &= ~static_cast<std::uint32_t>(WsTabStop);
                    take();
                    flag = 0;
                    negate = false;
                    if (peek().type != Token::Bar) break;
                    take();
                    continue;
                }
                take();
            } else {
                error("a style was expected");
            }
            if (negate) {
                style &= ~flag;
            } else {
                style |= flag;
            }
            if (peek().type != Token::Bar) break;
            take();
        }
        return style;
    }

    // Takes the commas between the four numbers but not one behind the last, which lets the
    // callers use that comma to tell whether a style follows.
    Rect rect() {
        Rect r;
        r.x = static_cast<int>(number());
        comma();
        r.y = static_cast<int>(number());
        comma();
        r.w = static_cast<int>(number());
        comma();
        r.h = static_cast<int>(number());
        return r;
    }

    // Called with the id and the type word already taken. The order is fixed: load options,
    // rectangle, clauses such as CAPTION in any order, then the controls between BEGIN and END.
    void dialog(int id, int line) {
        DialogTemplate d;
        d.id = id;
        d.file = file_;
        d.line = line;
        skipLoadOptions();
        d.rect = rect();
        // BEGIN has its own token type and so ends this loop. The values of STYLE, EXSTYLE and
        // CLASS are read to get past them and then dropped, though an unknown style name is still
        // an error.
        while (peek().type == Token::Ident) {
            const std::string word = upper(peek().text);
            take();
            if (word == "CAPTION") {
                d.caption = string();
            } else if (word == "FONT") {
                d.fontPoints = static_cast<int>(number());
                comma();
                d.fontFace = string();
            } else if (word == "STYLE" || word == "EXSTYLE") {
                styleExpression();
            } else if (word == "CLASS") {
                string();
            } else {
                error("unknown dialog statement '" + word + "'");
            }
        }
        begin();
        while (peek().type != Token::Finish) {
            // control() would fail at the end of the file as well, but this message says which
            // dialog lacks its END.
            if (peek().type == Token::End)
                error("END of dialog " + std::to_string(id) + " is missing");
            d.controls.push_back(control());
        }
        take();
        // The check looks at dialogs alone, so a menu or an accelerator table may use the same
        // number.
        if (out_.dialogs_.contains(id))
            errorAt(line, "dialog " + std::to_string(id) + " is defined twice");
        out_.dialogs_.emplace(id, std::move(d));
    }

    // The keyword decides the kind, the order of the fields and the style the control starts from.
    // Ids are not compared with those of the other controls, so several may share one.
    ControlTemplate control() {
        ControlTemplate c;
        c.line = peek().line;
        if (peek().type != Token::Ident) error("a control was expected");
        const std::string word = upper(take().text);
        // For controls with a text: text, id, rectangle and, after one more comma, a style. That
        // style changes the keyword's default rather than replacing it, so a default tab stop
        // stays until NOT WS_TABSTOP takes it away.
        auto textIdRect = [&](ControlKind kind, std::uint32_t style) {
            c.kind = kind;
            c.style = style;
            c.text = string();
            comma();
            c.id = static_cast<int>(number());
            comma();
            c.rect = rect();
            if (optionalComma()) c.style = styleExpression(c.style);
        };
        // The same order without the text, for edit fields, list boxes and combo boxes.
        auto idRect = [&](ControlKind kind, std::uint32_t style) {
            c.kind = kind;
            c.style = style;
            c.id = static_cast<int>(number());
            comma();
            c.rect = rect();
            if (optionalComma()) c.style = styleExpression(c.style);
        };
        if (word == "LTEXT") {
            textIdRect(ControlKind::Static, 0);
        } else if (word == "RTEXT") {
            textIdRect(ControlKind::Static, SsRight);
        } else if (word == "CTEXT") {
            textIdRect(ControlKind::Static, SsCenter);
        } else if (word == "EDITTEXT") {
            idRect(ControlKind::Edit, WsTabStop);
        } else if (word == "CHECKBOX" || word == "AUTOCHECKBOX") {
            textIdRect(ControlKind::CheckBox, WsTabStop);
        } else if (word == "RADIOBUTTON" || word == "AUTORADIOBUTTON") {
            textIdRect(ControlKind::RadioButton, 0);
        } else if (word == "LISTBOX") {
            idRect(ControlKind::ListBox, WsTabStop);
        } else if (word == "COMBOBOX") {
            idRect(ControlKind::ComboBox, WsTabStop);
        } else if (word == "GROUPBOX") {
            textIdRect(ControlKind::GroupBox, 0);
        } else if (word == "PUSHBUTTON") {
            textIdRect(ControlKind::PushButton, WsTabStop);
        } else if (word == "DEFPUSHBUTTON") {
            textIdRect(ControlKind::PushButton, WsTabStop | BsDefPushButton);
        } else if (word == "CONTROL") {
            genericControl(c);
        } else {
            error("unknown control '" + word + "'");
        }
        return c;
    }

    // CONTROL "text", id, "class", style, x, y, w, h
    void genericControl(ControlTemplate& c) {
        c.text = string();
        comma();
        c.id = static_cast<int>(number());
        comma();
        const std::string cls = upper(string());
        comma();
        // The button kind comes from its BS_ style, which styleExpression() drops.
        const std::size_t styleStart = pos_;
        // The style starts from 0 here, not from a default of the kind, so a control written this
        // way gets WsTabStop when the script names WS_TABSTOP and not otherwise.
        c.style = styleExpression();
        bool check = false, radio = false, group = false, def = false;
        // Goes over the style's tokens again, from the first to where styleExpression() stopped.
        // For the class "BUTTON", BS_AUTORADIOBUTTON | WS_TABSTOP sets radio and gives a
        // RadioButton with the style WsTabStop. If several kinds are named, check box comes before
        // radio button and radio button before group box; with none it is a push button.
        for (std::size_t i = styleStart; i < pos_; ++i) {
            if (tokens_[i].type != Token::Ident) continue;
            const std::string u = upper(tokens_[i].text);
            check = check || u == "BS_CHECKBOX" || u == "BS_AUTOCHECKBOX";
            radio = radio || u == "BS_RADIOBUTTON" || u == "BS_AUTORADIOBUTTON";
            group = group || u == "BS_GROUPBOX";
            def = def || u == "BS_DEFPUSHBUTTON";
        }
        comma();
        c.rect = rect();
        if (cls == "BUTTON" || cls == "BORBTN" || cls == "BORCHECK" || cls == "BORRADIO") {
            if (check || cls == "BORCHECK") {
                c.kind = ControlKind::CheckBox;
            } else if (radio || cls == "BORRADIO") {
                c.kind = ControlKind::RadioButton;
            } else if (group) {
                c.kind = ControlKind::GroupBox;
            } else {
                c.kind = ControlKind::PushButton;
                if (def) c.style |= BsDefPushButton;
            }
        } else if (cls == "EDIT") {
            c.kind = ControlKind::Edit;
        } else if (cls == "STATIC" || cls == "BORSTATIC") {
            c.kind = ControlKind::Static;
        } else if (cls == "BORSHADE") {
            c.kind = ControlKind::Static;
            c.style |= SsSunken;
        } else if (cls == "LISTBOX") {
            c.kind = ControlKind::ListBox;
        } else if (cls == "COMBOBOX") {
            c.kind = ControlKind::ComboBox;
        } else {
            error("unknown control class '" + cls + "'");
        }
    }

    void menu(int id, int line) {
        MenuTemplate m;
        m.id = id;
        skipLoadOptions();
        menuItems(m.items);
        if (out_.menus_.contains(id))
            errorAt(line, "menu " + std::to_string(id) + " is defined twice");
        out_.menus_.emplace(id, std::move(m));
    }

    // Reads one block and takes its BEGIN and END. A POPUP calls this again for its own block, so
    // the nesting in the script becomes the nesting of the items.
    void menuItems(std::vector<MenuItemTemplate>& items) {
        begin();
        while (peek().type != Token::Finish) {
            if (peek().type == Token::End) error("END of menu is missing");
            MenuItemTemplate item;
            if (isIdent("POPUP")) {
                take();
                item.text = string();
                // The options of a popup stand between its text and its BEGIN, so they have to be
                // read before the block.
                menuOptions(item);
                menuItems(item.items);
            } else if (isIdent("MENUITEM")) {
                take();
                if (isIdent("SEPARATOR")) {
                    take();
                    item.separator = true;
                } else {
                    item.text = string();
                    comma();
                    const int idLine = peek().line;
                    item.id = static_cast<int>(number());
                    // AcceleratorTable::commandFor() answers 0 for "no command", so a menu command
                    // with that id could not be told from none.
                    if (item.id == 0) errorAt(idLine, "a menu command needs an id other than 0");
                    menuOptions(item);
                }
            } else {
                error("POPUP or MENUITEM was expected");
            }
            items.push_back(std::move(item));
        }
        take();
    }

    // Commas are skipped wherever they stand, so "GRAYED, CHECKED" and "GRAYED CHECKED" read
    // alike. A word that is no option ends the loop without being taken, because it may be the
    // MENUITEM or POPUP that starts the next entry.
    void menuOptions(MenuItemTemplate& item) {
        while (peek().type == Token::Comma || peek().type == Token::Ident) {
            if (peek().type == Token::Comma) {
                take();
                continue;
            }
            const std::string word = upper(peek().text);
            if (word == "GRAYED" || word == "INACTIVE") {
                item.grayed = true;
            } else if (word == "CHECKED") {
                item.checked = true;
            } else if (word != "MENUBARBREAK" && word != "MENUBREAK" && word != "HELP") {
                break;
            }
            take();
        }
    }

    // An entry is a key, a comma, a command and any number of options, each behind a comma. The
    // key's text is only collected at first and becomes a stroke once the options have been read.
    void accelerators(int id, int line) {
        AcceleratorTable table;
        table.id = id;
        skipLoadOptions();
        begin();
        while (peek().type != Token::Finish) {
            if (peek().type == Token::End) error("END of accelerators is missing");
            Accelerator a;
            const int keyLine = peek().line;
            std::string keyText;
            bool virtKeyName = false;
            if (peek().type == Token::String) {
                keyText = take().text;
            } else if (peek().type == Token::Ident) {
                keyText = upper(take().text);
                virtKeyName = true;
            } else if (peek().type == Token::Number) {
                // A number counts as a character code: 65 becomes "A" and is then treated like a
                // quoted "A".
                keyText = std::string(1, static_cast<char>(take().number));
            } else {
                error("an accelerator key was expected");
            }
            comma();
            a.command = static_cast<int>(number());
            bool virtKey = false;
            while (optionalComma()) {
                if (peek().type != Token::Ident) error("an accelerator option was expected");
                const std::string opt = upper(take().text);
                if (opt == "VIRTKEY") {
                    virtKey = true;
                } else if (opt == "ALT") {
                    a.stroke.modifiers |= ModAlt;
                } else if (opt == "SHIFT") {
                    a.stroke.modifiers |= ModShift;
                } else if (opt == "CONTROL") {
                    a.stroke.modifiers |= ModCtrl;
                } else if (opt != "ASCII" && opt != "NOINVERT") {
                    error("unknown accelerator option '" + opt + "'");
                }
            }
            // A bare word has to be in kVirtKeys. Of the other forms, "^s" gives the key 'S' with
            // ModCtrl added to the modifiers from the options, and a single character gives its
            // upper-case code. "s" and "S" are thus the same key, and Shift has to be asked for
            // with SHIFT.
            if (virtKeyName) {
                const auto it = std::find_if(std::begin(kVirtKeys), std::end(kVirtKeys),
                                             [&](const VirtKey& v) { return v.name == keyText; });
                if (it == std::end(kVirtKeys)) errorAt(keyLine, "unknown key '" + keyText + "'");
                a.stroke.key = it->key;
            } else if (keyText.size() == 2 && keyText[0] == '^') {
                a.stroke.key =
                    static_cast<Key>(std::toupper(static_cast<unsigned char>(keyText[1])));
                a.stroke.modifiers |= ModCtrl;
            } else if (keyText.size() == 1) {
                (void)virtKey;
                a.stroke.key =
                    static_cast<Key>(std::toupper(static_cast<unsigned char>(keyText[0])));
            } else {
                errorAt(keyLine, "bad accelerator key \"" + keyText + "\"");
            }
            table.entries.push_back(a);
        }
        take();
        if (out_.accelerators_.contains(id))
            errorAt(line, "accelerator table " + std::to_string(id) + " is defined twice");
        out_.accelerators_.emplace(id, std::move(table));
    }

    // All string tables of a parse fill one map, so an id used in one table may not come back in
    // another. The comma between id and text may be left out.
    void stringTable() {
        skipLoadOptions();
        begin();
        while (peek().type != Token::Finish) {
            if (peek().type == Token::End) error("END of string table is missing");
            const int idLine = peek().line;
            const int id = static_cast<int>(number());
            optionalComma();
            std::string text = string();
            if (out_.strings_.contains(id))
                errorAt(idLine, "string " + std::to_string(id) + " is defined twice");
            out_.strings_.emplace(id, std::move(text));
        }
        take();
    }

    // Filled entry by entry during the parse and held by reference, so it must outlive the parser.
    ResourceSet& out_;
    std::vector<Token> tokens_;
    // Index of the next token, at most that of the closing End.
    std::size_t pos_ = 0;
    std::string file_;
    std::map<std::string, long, std::less<>> defines_;
};

// The last return serves a value outside the enumerators handled above, such as one made by a
// cast.
std::string_view controlKindName(ControlKind kind) {
    switch (kind) {
        case ControlKind::Static:
            return "static";
        case ControlKind::Edit:
            return "edit";
        case ControlKind::CheckBox:
            return "check";
        case ControlKind::RadioButton:
            return "radio";
        case ControlKind::ListBox:
            return "list";
        case ControlKind::ComboBox:
            return "combo";
        case ControlKind::GroupBox:
            return "group";
        case ControlKind::PushButton:
            return "button";
    }
    return "control";
}

// Gives the first control with the id, so later ones that share it cannot be reached this way. The
// pointer leads into controls and is good as long as that list is not changed.
const ControlTemplate* DialogTemplate::control(int controlId) const {
    for (const auto& c : controls) {
        if (c.id == controlId) return &c;
    }
    return nullptr;
}

// The first entry with an equal stroke wins; 0 means that none matched.
int AcceleratorTable::commandFor(KeyStroke stroke) const {
    for (const auto& a : entries) {
        if (a.stroke == stroke) return a.command;
    }
    return 0;
}

// Gives a complete set or nothing: on failure the entries read so far are dropped with the set.
// error may be null, and is left untouched on success.
std::optional<ResourceSet> ResourceSet::parse(std::span<const EmbeddedFile> files,
                                              std::string* error, std::string_view root) {
    ResourceSet set;
    for (const auto& f : files) {
        if (f.name == nullptr) continue;
        // The size is given with the bytes, so the embedded data needs no terminating zero. All
        // files are registered before parsing starts because parseFile() finds includes by name
        // through file().
        set.files_.emplace(f.name, std::string_view(reinterpret_cast<const char*>(f.data), f.size));
    }
    try {
        ResourceParser parser(set);
        parser.parseFile(root, 0);
    } catch (const ParseError& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
    return set;
}

// Null for an unknown id. Otherwise the pointer leads into the set and must not be used after the
// set is gone; the same holds for menu() and accelerators().
const DialogTemplate* ResourceSet::dialog(int id) const {
    const auto it = dialogs_.find(id);
    return it == dialogs_.end() ? nullptr : &it->second;
}

const MenuTemplate* ResourceSet::menu(int id) const {
    const auto it = menus_.find(id);
    return it == menus_.end() ? nullptr : &it->second;
}

const AcceleratorTable* ResourceSet::accelerators(int id) const {
    const auto it = accelerators_.find(id);
    return it == accelerators_.end() ? nullptr : &it->second;
}

// An unknown id gives no value, which keeps it apart from a string that is empty. The text is cut
// after maxLength chars, and a shorter one comes back whole.
std::optional<std::string> ResourceSet::string(int id, std::size_t maxLength) const {
    const auto it = strings_.find(id);
    if (it == strings_.end()) return std::nullopt;
    return it->second.substr(0, maxLength);
}

std::optional<std::string_view> ResourceSet::file(std::string_view name) const {
    const auto it = files_.find(name);
    if (it == files_.end()) return std::nullopt;
    return it->second;
}

// Gives a label as the user reads it: "&Save\tCtrl+S" becomes "Save", as the single '&' is dropped
// and the tab ends the text, and "A && B" becomes "A & B".
std::string plainText(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\t') break;
        if (c == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out += c;
    }
    return out;
}

// Gives the upper-case character after the first single '&', or 0 if there is none before a tab.
// "R&&D &list" gives 'L', because the doubled '&' is stepped over as a pair. The loop stops one
// short of the end, so a trailing '&' marks nothing and text[i + 1] stays in range.
char mnemonicOf(std::string_view text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '\t') break;
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
    }
    return 0;
}
