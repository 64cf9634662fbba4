/*
 * Turns text templates and numbered variables into the printed lines of business documents.
 * FORMAT.DEF gives variables a printf format and a type, a layout file chosen by document type
 * gives the header, item, serial and footer templates, and the setters supply values. A print
 * method walks its templates, substitute puts the formatted values at the carets, and the display
 * gets the finished line. Loading the variables also resets their values, so setters come after
 * it, and the layout must be loaded before its lines are printed. The print methods share
 * currentWidth: font commands change it, and it clips the lines that follow.
 */
#include "services/RuntimeFormat.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <mutex>
#include <optional>
#include <sstream>

#include "services/zAbstractPrinterDisplay.h"
#include "storage/TDataPaths.h"
#include "storage/UnixFile.h"

namespace {
constexpr int kNewLineVariable = 80;
// Texts that the page-header routine builds for the header lines only.
constexpr int kHeaderOnly[] = {18, 28, 29, 74};
constexpr std::size_t kVariableLineLength = 199;
constexpr std::size_t kLayoutLineLength = 255;
constexpr std::size_t kValueLength = 149;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// A line without its final carriage return and its leading and trailing blanks; the CR goes
// first so that a blank before it does not stay behind.
std::string_view clean(std::string_view text) {
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && (isBlank(text.back()) || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    // The casts keep characters above 127 from reaching toupper as negative numbers, for which its
    // behaviour is undefined.
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) !=
            std::toupper(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && startsWithNoCase(a, b);
}

// Splits text into lines as a reader of at most maxLength characters per line does: a line
// ends at a line feed (not kept) or after maxLength characters, the rest following as the
// next line.
std::vector<std::string_view> splitLines(std::string_view text, std::size_t maxLength) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        // With maxLength 199 a line of 300 characters gives pieces of 199 and 101, and the second
        // is then parsed as a line of its own.
        std::size_t length = std::min(end == std::string_view::npos ? text.size() : end, maxLength);
        lines.push_back(text.substr(0, length));
        // A feed right after a full-length piece is consumed with it, so a line of exactly
        // maxLength characters is not followed by an empty one.
        bool atFeed = length < text.size() && text[length] == '\n';
        text.remove_prefix(length + (atFeed ? 1 : 0));
    }
    return lines;
}

// The leading decimal number after blanks, as atoi reads it; nullopt when there is none or it
// does not fit in an int.
std::optional<long> leadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long value = 0;
    std::size_t digits = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i, ++digits) {
        // Tested before another digit is added, so 1000009 is the largest result and the
        // multiplication cannot overflow even a 32-bit long.
        if (value > 100000) return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    if (digits == 0) return std::nullopt;
    return negative ? -value : value;
}

// Saturates instead of wrapping: 70000 becomes 32767, not 4464.
int16_t toInt16(long value) {
    return static_cast<int16_t>(std::clamp<long>(value, INT16_MIN, INT16_MAX));
}

// One checked conversion: the format's literal text around exactly one %d, %i, %ld, %li, %hd,
// %hi, %f, %lf, %s or %c with flags, width and precision. The length modifier is rebuilt so
// that the argument type is always the one passed.
struct Conversion {
    char kind = 0;  // 'd', 'f', 's' or 'c'
    std::string format;
};

// Rebuilds the format while checking it: "%5ld" becomes kind 'd' with "%5lld", "%-8s" stays as it
// is, and "%*d", "%x" or a lone "%" gives nullopt. formatVariable hands the result to snprintf, so
// an accepted format has to match the single argument passed for its kind.
std::optional<Conversion> parseConversion(std::string_view format) {
    Conversion result;
    bool seen = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c != '%') {
            result.format += c;
            continue;
        }
        // This pair takes no argument, so it does not count as the conversion. Both characters are
        // copied because snprintf reads the result again.
        if (i + 1 < format.size() && format[i + 1] == '%') {
            result.format += "%%";
            ++i;
            continue;
        }
        // A second conversion would make snprintf read an argument that is not passed.
        if (seen) return std::nullopt;
        seen = true;
        std::string piece = "%";
        ++i;
        while (i < format.size() && std::strchr("-+ #0", format[i])) piece += format[i++];
        while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i])))
            piece += format[i++];
        if (i < format.size() && format[i] == '.') {
            piece += format[i++];
            while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i])))
                piece += format[i++];
        }
        char length = 0;
        // Just one length letter is taken, so "%lld" is refused at its second l.
        if (i < format.size() && (format[i] == 'l' || format[i] == 'h')) length = format[i++];
        if (i >= format.size()) return std::nullopt;
        char conversion = format[i];
        switch (conversion) {
            case 'd':
            case 'i':
                result.kind = 'd';
                // asInteger returns long long, so %d, %hd and %ld all need the same lld.
                piece += "lld";
                break;
            case 'f':
                if (length == 'h') return std::nullopt;
                result.kind = 'f';
                piece += 'f';
                break;
            case 's':
            case 'c':
                // With an l these would expect wide characters, which formatVariable does not
                // pass.
                if (length != 0) return std::nullopt;
                result.kind = conversion;
                piece += conversion;
                break;
            default:
                return std::nullopt;
        }
        result.format += piece;
    }
    if (!seen) return std::nullopt;
    return result;
}

// The stored value read as the declared type, then as the conversion's argument.
long long asInteger(const LayoutValue& v) {
    switch (v.kind) {
        case LayoutValue::Kind::Int:
        case LayoutValue::Kind::Long:
        case LayoutValue::Kind::Char:
            return v.integer;
        case LayoutValue::Kind::Float:
            // NaN and infinity give 0 and other values are clamped to the 32-bit range, because
            // casting a float outside the target's range is undefined.
            if (!std::isfinite(v.real)) return 0;
            return static_cast<long long>(
                std::clamp(static_cast<double>(v.real), -2147483648.0, 2147483647.0));
        // Text is not parsed: "12" stored as text prints as 0 under %d.
        default:
            return 0;
    }
}

double asReal(const LayoutValue& v) {
    if (v.kind == LayoutValue::Kind::Float) return v.real;
    return static_cast<double>(asInteger(v));
}

// Converts from the kind the setter stored to the declared type, so the two need not match. A
// float 2.75 read as VInt becomes 2, while a number read as VString gives empty text.
LayoutValue readAs(const LayoutValue& stored, uint8_t type) {
    LayoutValue read;
    switch (type) {
        case VInt:
            read.kind = LayoutValue::Kind::Int;
            read.integer = toInt16(static_cast<long>(asInteger(stored)));
            break;
        case VLong:
            read.kind = LayoutValue::Kind::Long;
            read.integer = static_cast<int32_t>(asInteger(stored));
            break;
        case VFloat:
            read.kind = LayoutValue::Kind::Float;
            read.real = static_cast<float>(asReal(stored));
            break;
        case VChar:
            read.kind = LayoutValue::Kind::Char;
            read.integer = stored.kind == LayoutValue::Kind::Text
                               ? (stored.text.empty() ? 0 : stored.text[0])
                               : static_cast<char>(asInteger(stored));
            break;
        case VString:
            read.kind = LayoutValue::Kind::Text;
            if (stored.kind == LayoutValue::Kind::Text) read.text = stored.text;
            break;
        default:
            break;
    }
    return read;
}
}  // namespace

// Null means that the type has no layout file, which loadLayout reports as -1.
const char* layoutFileName(int16_t documentType) {
    switch (documentType) {
        case 1:
            return "INVOICE.DEF";
        case 2:
            return "ORDER.DEF";
        case 3:
            return "SHIPPER.DEF";
        case 6:
            return "SO.DEF";
        case 9:
            return "PO.DEF";
        default:
            return nullptr;
    }
}

namespace {
// FORMAT.DEF as it was last read, with the file's identity, size and times then: every document
// owner is made with it, and while the file stays as it was its text is not read again.
struct VariablesText {
    bool known = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};
    std::string text;
};

constexpr time_t kSettledSeconds = 2;

bool sameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Device and inode tell a replaced file from the one read, and the change time catches an edit
// whose modification time was set back.
bool stillAsRead(const VariablesText& read, const struct stat& st) {
    return read.known && read.device == st.st_dev && read.inode == st.st_ino &&
           read.size == st.st_size && sameTime(read.modified, st.st_mtim) &&
           sameTime(read.changed, st.st_ctim);
}

// The text of the file at path, the cached one while the file is unchanged; false when the file
// does not exist or cannot be opened.
bool variablesText(const std::string& path, std::string& text) {
    // Protects last, which all RuntimeFormat objects of the process share. The lock is held
    // through the reading, so a thread that waited may find the text already kept.
    static std::mutex guard;
    static VariablesText last;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    const std::lock_guard<std::mutex> hold(guard);
    if (stillAsRead(last, st)) {
        text = last.text;
        return true;
    }
    // The path may lead to another file than at the stat above. fstat on the open descriptor ties
    // the kept identity to the text that is really read.
    const UnixFile file(path, O_RDONLY);
    if (!file.ok()) return false;
    // The status is taken before the reading: a change made meanwhile shows at the next look.
    const bool known = ::fstat(file.fd(), &st) == 0;
    text.clear();
    char buffer[8192];
    ssize_t got = 0;
    for (off_t at = 0; (got = file.readAt(buffer, sizeof buffer, at)) > 0; at += got)
        text.append(buffer, std::size_t(got));
    // A reading that ends in an error still hands over what it got, but that text is not kept for
    // later calls.
    const bool whole = got == 0;
    // The old entry goes first, so when the new text cannot be kept nothing is left to match and
    // the next call reads again.
    last = {};
    // A file written in the last moments could be written again within the same tick of the
    // file system's clock (two seconds on some shares), its times unchanged: only an older one
    // is taken as it stands.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // A file modified at second 100 is kept from second 103 on; until then it is read again at
    // each call.
    if (known && whole && st.st_mtim.tv_sec + kSettledSeconds < now.tv_sec)
        last = {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim, text};
    return true;
}
}  // namespace

// The display may be null: the print methods then output nothing but still return their line
// counts. A failed load of FORMAT.DEF does not stop construction.
RuntimeFormat::RuntimeFormat(zAbstractPrinterDisplay* newDisplay) : display(newDisplay) {
    loadVariables();
}

int16_t RuntimeFormat::loadVariables() {
    // Replaces formats, types and values together, so values set before this call are lost.
    variables = {};
    variablesReady = 1;
    // Set before the file is read, so the text is there even when the load returns -1.
    // parseVariables writes only format and type and therefore leaves it alone.
    variables[kNewLineVariable].value.kind = LayoutValue::Kind::Text;
    variables[kNewLineVariable].value.text = newLineText;
    std::string text;
    if (!variablesText(dataPath("FORMAT.DEF"), text)) return -1;
    parseVariables(text);
    return 1;
}

// Takes lines such as "12,%8.2f,VFloat": number, format, type. Lines that begin with a slash or
// have no number in range are skipped, and a later line for the same number overrides an earlier
// one.
void RuntimeFormat::parseVariables(std::string_view text) {
    for (std::string_view line : splitLines(text, kVariableLineLength)) {
        if (line.empty() || line.front() == '/') continue;
        std::vector<std::string_view> fields;
        std::size_t start = 0;
        // Splits at each comma without regard to quoting, so a format cannot contain one.
        for (;;) {
            std::size_t comma = line.find(',', start);
            fields.push_back(line.substr(
                start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
            if (comma == std::string_view::npos) break;
            start = comma + 1;
        }
        std::optional<long> number = leadingNumber(fields[0]);
        if (!number || *number < 0 || *number >= kVariables) continue;
        LayoutVariable& variable = variables[*number];
        // Fields are optional from here on: a line with only a number changes nothing, and one
        // without a third field, or with an unknown type name, keeps the former type.
        if (fields.size() > 1) {
            std::string_view format = clean(fields[1]);
            // A format that does not fit its field is not taken as a declaration.
            if (format.size() > sizeof variable.format - 1) format = {};
            // The whole field is zeroed and at most all but its last byte is filled, so the format
            // keeps a terminator.
            std::memset(variable.format, 0, sizeof variable.format);
            if (!format.empty()) std::memcpy(variable.format, format.data(), format.size());
        }
        if (fields.size() > 2) {
            std::string_view type = clean(fields[2]);
            static constexpr std::pair<const char*, VariableType> kTypes[] = {{"VInt", VInt},
                                                                              {"VFloat", VFloat},
                                                                              {"VChar", VChar},
                                                                              {"VString", VString},
                                                                              {"VLong", VLong}};
            for (const auto& [name, value] : kTypes)
                if (equalsNoCase(type, name)) variable.type = value;
        }
    }
}

// An unknown document type returns before anything is cleared, so the former layout stays, while a
// file that cannot be opened leaves an empty one. Widths and page length are not reset and keep
// their former values where the new file does not give them.
int16_t RuntimeFormat::loadLayout(int16_t documentType) {
    const char* name = layoutFileName(documentType);
    if (!name) return -1;
    headerLines.clear();
    footerLines.clear();
    itemLines.clear();
    serialLine.clear();
    headerCount = footerCount = 0;
    // Stays in force only when the file cannot be opened; otherwise parseLayout replaces it with
    // the number of item lines, which may be 0.
    itemCount = 1;
    std::ifstream file(dataPath(name), std::ios::binary);
    if (!file) return -1;
    std::stringstream text;
    text << file.rdbuf();
    parseLayout(text.str());
    return 1;
}

// Directives are matched at the start of the line in either case. Template lines before the first
// section directive go to the header, and a line that is no directive and does not start with a
// quote or & is ignored.
void RuntimeFormat::parseLayout(std::string_view text) {
    enum class Section { Header, Item, Serial, Footer };
    Section section = Section::Header;
    std::size_t index = 0;
    auto number = [](std::string_view rest) { return toInt16(leadingNumber(rest).value_or(0)); };
    // The index restarts at 0 with each section directive, so a repeated section overwrites from
    // its first line: three header lines followed by a second #HEADER with one line leave that
    // line and the old second and third.
    auto store = [&index](std::vector<std::string>& lines, std::string_view line) {
        if (lines.size() <= index) lines.resize(index + 1);
        lines[index++] = std::string(line);
    };
    for (std::string_view raw : splitLines(text, kLayoutLineLength)) {
        std::string_view line = clean(raw);
        if (startsWithNoCase(line, "#WIDTH")) {
            // Sets both because printing starts in the normal font. A directive without a readable
            // number gives width 0, which clips lines to nothing.
            normalWidth = currentWidth = number(line.substr(6));
        } else if (startsWithNoCase(line, "#CWIDTH")) {
            compressedWidth = number(line.substr(7));
        } else if (startsWithNoCase(line, "#LENGTH")) {
            pageLength = number(line.substr(7));
        } else if (startsWithNoCase(line, "#HEADER")) {
            section = Section::Header, index = 0;
        } else if (startsWithNoCase(line, "#ITEM")) {
            section = Section::Item, index = 0;
        } else if (startsWithNoCase(line, "#SERIAL")) {
            section = Section::Serial, index = 0;
        } else if (startsWithNoCase(line, "#FOOTER")) {
            section = Section::Footer, index = 0;
        } else if (!line.empty() && (line.front() == '"' || line.front() == '&')) {
            switch (section) {
                case Section::Header:
                    store(headerLines, line);
                    break;
                case Section::Item:
                    store(itemLines, line);
                    break;
                case Section::Footer:
                    store(footerLines, line);
                    break;
                case Section::Serial:
                    // Later lines of the section are dropped, since printSerialLine prints a
                    // single one.
                    if (index++ == 0) serialLine = std::string(line);
                    break;
            }
        }
    }
    headerCount = static_cast<int16_t>(std::min<std::size_t>(headerLines.size(), INT16_MAX));
    footerCount = static_cast<int16_t>(std::min<std::size_t>(footerLines.size(), INT16_MAX));
    itemCount = static_cast<int16_t>(std::min<std::size_t>(itemLines.size(), INT16_MAX));
}

// Checks the declared format, reads the stored value as the declared type, then prints it with the
// argument type the conversion needs. With format "%6.2f", type VFloat and the integer 5 stored,
// the result is "  5.00". A number out of range or an unusable format or type gives an empty
// string.
std::string RuntimeFormat::formatVariable(int number) const {
    if (number < 0 || number >= kVariables) return {};
    const LayoutVariable& variable = variables[number];
    std::optional<Conversion> conversion =
        parseConversion(std::string_view(variable.format, strnlen(variable.format, 8)));
    if (!conversion || variable.type > VLong) return {};
    LayoutValue value = readAs(variable.value, variable.type);
    // snprintf cuts longer output, so neither a large width nor a long text can exceed the 149
    // characters.
    char buffer[kValueLength + 1] = {};
    const char* format = conversion->format.c_str();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    switch (conversion->kind) {
        case 'd':
            std::snprintf(buffer, sizeof buffer, format, asInteger(value));
            break;
        case 'f':
            std::snprintf(buffer, sizeof buffer, format, asReal(value));
            break;
        case 's':
            // The text is filled only for VString; under another type %s prints just its padding
            // and the literal text.
            std::snprintf(buffer, sizeof buffer, format, value.text.c_str());
            break;
        case 'c':
            std::snprintf(buffer, sizeof buffer, format,
                          static_cast<int>(value.kind == LayoutValue::Kind::Text
                                               ? (value.text.empty() ? 0 : value.text[0])
                                               : static_cast<char>(asInteger(value))));
            break;
    }
#pragma GCC diagnostic pop
    // Up to a character 0 (a %c of 0), as the formatted text is copied without terminator.
    return std::string(buffer, strnlen(buffer, kValueLength));
}

// Overlays values on the quoted text instead of inserting them, so the columns behind stay in
// place. For the template "Qty ^   ea",5 with variable 5 printing 12, the line becomes "Qty 12
// ea": the value replaces the caret and one blank. A value longer than its gap overwrites the text
// behind it.
std::string RuntimeFormat::substitute(std::string_view line) {
    std::string out;
    std::string_view list;
    if (!line.empty()) {
        // Searching from the end keeps quotes inside the text. A line without a quote gives an
        // empty result.
        std::size_t lastQuote = line.find_last_of('"');
        if (lastQuote != std::string_view::npos) {
            if (lastQuote > 0) out = std::string(line.substr(1, lastQuote - 1));
            list = line.substr(lastQuote + 1);
        }
    }
    if (out.size() > kLineLength) out.resize(kLineLength);

    std::vector<std::string_view> numbers;
    // A number is taken only after a comma, so anything between the closing quote and the first
    // comma is skipped.
    for (std::size_t comma = list.find(','); comma != std::string_view::npos;
         comma = list.find(',')) {
        list.remove_prefix(comma + 1);
        numbers.push_back(list.substr(0, list.find(',')));
    }

    std::size_t position = 0;
    for (std::string_view field : numbers) {
        std::size_t caret = out.find('^', position);
        // Numbers left over when the carets run out are ignored.
        if (caret == std::string::npos) break;
        std::optional<long> number = leadingNumber(field);
        std::string value = number ? formatVariable(static_cast<int>(*number)) : std::string();
        // The line is at most kLineLength long, so the caret lies below that and the subtraction
        // cannot wrap. Clipping the value keeps the limit true when the line grows below.
        value.resize(std::min(value.size(), kLineLength - caret));
        if (out.size() < caret + value.size()) out.resize(caret + value.size());
        out.replace(caret, value.size(), value);
        // The next caret is searched after the value, so a '^' in a value stays text.
        position = caret + value.size();
    }
    // The clamp turns a negative width into 0 before the cast to an unsigned type, where it would
    // become huge.
    std::size_t width = static_cast<std::size_t>(std::clamp<int>(currentWidth, 0, kLineLength));
    if (out.size() > width) out.resize(width);
    return out;
}

// The buffer needs room for kLineLength + 1 characters, the longest line substitute returns and
// its terminator. A null template gives an empty line.
int16_t RuntimeFormat::substituteLine(char* out, const char* templateLine) {
    std::string line = substitute(templateLine ? templateLine : "");
    std::memcpy(out, line.c_str(), line.size() + 1);
    return 1;
}

// With nextLine set the row is ignored and the display places the line.
void RuntimeFormat::printSubstituted(int16_t row, const std::string& line, bool nextLine) {
    if (!display) return;
    char buffer[kLineLength + 1] = {};
    substituteLine(buffer, line.c_str());
    if (nextLine)
        display->printNextLine(buffer, 0);
    else
        display->printLine(row, buffer, 0);
}

// Width and font change together, because substitute clips at currentWidth and would otherwise cut
// at a column that does not suit the font. The setting lasts for later lines until it is switched
// back.
void RuntimeFormat::switchCompressed() {
    currentWidth = compressedWidth;
    if (display) display->setCompressedFont();
}

void RuntimeFormat::switchNormal() {
    currentWidth = normalWidth;
    if (display) display->setNormalFont();
}

// Drops the values but keeps formats and types, so these texts must be set again before the next
// header is printed.
void RuntimeFormat::forgetHeaderOnlyValues() {
    for (int number : kHeaderOnly) variables[number].value = LayoutValue{};
}

// The row is the template's index, so a font command uses up a row: after &COMPRESSED as the first
// template, the next one prints on row 1. The returned count includes the commands.
int16_t RuntimeFormat::printHeaderLines(int16_t) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(headerCount) && i < headerLines.size();
         ++i) {
        const std::string& line = headerLines[i];
        if (equalsNoCase(line, "&COMPRESSED"))
            switchCompressed();
        else if (equalsNoCase(line, "&RELEASE"))
            switchNormal();
        else
            printSubstituted(static_cast<int16_t>(i), line, false);
    }
    forgetHeaderOnlyValues();
    return headerCount;
}

int16_t RuntimeFormat::printItemLines(int16_t row) {
    for (int16_t i = 0; i < itemCount; ++i) {
        // The count can be 1 with no template stored, after a layout file could not be opened; the
        // missing line is then printed empty.
        std::string line = static_cast<std::size_t>(i) < itemLines.size() ? itemLines[i] : "";
        printSubstituted(static_cast<int16_t>(row + i), line, false);
    }
    return itemCount;
}

int16_t RuntimeFormat::printSerialLine(int16_t row) {
    // A missing serial template prints as an empty line and still counts as one row.
    printSubstituted(row, serialLine, false);
    return 1;
}

int16_t RuntimeFormat::printFooterLines(int16_t) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(footerCount) && i < footerLines.size();
         ++i) {
        const std::string& line = footerLines[i];
        // The footer has command names of its own. &COMPRESSED would be treated as a template here
        // and, having no quote, print as an empty line.
        if (equalsNoCase(line, "&17CPI"))
            switchCompressed();
        else if (equalsNoCase(line, "&10CPI"))
            switchNormal();
        else
            printSubstituted(0, line, true);
    }
    return footerCount;
}

// Like the other setters, stores the value with its own kind and leaves the declared format and
// type alone; conversion waits for formatVariable. A number out of range is ignored.
void RuntimeFormat::setInt(int number, int16_t value) {
    if (number < 0 || number >= kVariables) return;
    variables[number].value = {LayoutValue::Kind::Int, value, 0, {}};
}

void RuntimeFormat::setFloat(int number, float value) {
    if (number < 0 || number >= kVariables) return;
    variables[number].value = {LayoutValue::Kind::Float, 0, value, {}};
}

void RuntimeFormat::setString(int number, const char* value) {
    if (number < 0 || number >= kVariables) return;
    // A null pointer is stored as empty text, since a std::string cannot be built from null.
    variables[number].value = {LayoutValue::Kind::Text, 0, 0, value ? value : ""};
}

void RuntimeFormat::setChar(int number, char value) {
    if (number < 0 || number >= kVariables) return;
    variables[number].value = {LayoutValue::Kind::Char, value, 0, {}};
}

void RuntimeFormat::setLong(int number, int32_t value) {
    if (number < 0 || number >= kVariables) return;
    variables[number].value = {LayoutValue::Kind::Long, value, 0, {}};
}

// Builds a FORMAT.DEF line and has it parsed, so the same checks apply: number 5 with "%d" begins
// the line "5,%d,". The format must therefore not contain a comma, and the variable's stored value
// is kept.
void RuntimeFormat::declare(int number, std::string_view format, VariableType type) {
    if (number < 0 || number >= kVariables) return;
    std::string line = std::to_string(number) + "," + std::string(format) + ",";
    static constexpr const char* kNames[] = {"VInt", "VFloat", "VString", "VChar", "VLong"};
    line += kNames[type <= VLong ? type : 0];
    parseVariables(line);
}
