/*
 * Answers three questions from the settings file: the initial password, the choice of durable
 * saves and the list of unusable lines. Each public function calls readSettings, which parses the
 * file line by line, keeps the first usable value of each key and collects a text for each line it
 * rejects. Nothing is cached, so an edit of the file counts from the next call. The two functions
 * that do not return the password wipe the parsed one first.
 */
#include "shell/InitialPassword.h"

#include <fstream>
#include <optional>
#include <string_view>

#include "shell/Password.h"
#include "storage/TDataPaths.h"

namespace {

constexpr std::string_view kKey = "initialPassword";
constexpr std::string_view kDurableKey = "durableSaves";
constexpr const char* kDefault = "QWVN7X";

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    // The '\r' is dropped at the end only, so that a file with CR LF line ends parses like one
    // with LF.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The number of characters of s when it is well-formed UTF-8 without control characters;
// nullopt otherwise.
std::optional<std::size_t> printableLength(std::string_view s) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < s.size(); ++count) {
        const auto lead = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length in bytes: 0xC3 gives 2 and 0xE2 gives 3. Bytes 0x80 to
        // 0xC1 and those from 0xF5 up cannot start a character and give 0.
        const std::size_t n = lead < 0x80                   ? 1
                              : lead >= 0xC2 && lead < 0xE0 ? 2
                              : lead >= 0xE0 && lead < 0xF0 ? 3
                              : lead >= 0xF0 && lead < 0xF5 ? 4
                                                            : 0;
        if (n == 0 || i + n > s.size()) return std::nullopt;
        // The mask keeps the payload bits of the lead byte. For 0xC3 0xA9, n is 2 and the mask
        // 0x1F, so c starts as 3 and becomes 3 << 6 | 0x29 = 0xE9.
        char32_t c = n == 1 ? lead : lead & (0x7F >> n);
        for (std::size_t k = 1; k < n; ++k) {
            const auto b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0) != 0x80) return std::nullopt;
            c = (c << 6) | (b & 0x3F);
        }
        // Indexed by n, the smallest code point that needs n bytes. A smaller one is an overlong
        // form: 0xE0 0x80 0x80 decodes to 0, below 0x800.
        const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < least[n] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return std::nullopt;
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return std::nullopt;
        i += n;
    }
    return count;
}

struct Settings {
    std::optional<std::string> password;
    std::optional<bool> durable;
    std::vector<std::string> problems;
};

// Why a value of initialPassword cannot be used; empty when it can.
std::string_view passwordFault(std::string_view value) {
    if (value.empty()) return "initialPassword is empty";
    const auto length = printableLength(value);
    if (!length) return "initialPassword is not printable text";
    if (*length > kMaxPasswordLength) return "initialPassword is longer than 16 characters";
    return {};
}

Settings readSettings() {
    Settings settings;
    std::ifstream in(dataPath(kSettingsFile));
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string_view text = trimBlanks(line);
        // Only the first '=' splits the line, so "initialPassword = a=b" gives the value "a=b".
        const auto eq = text.find('=');
        std::string problem;
        if (text.empty() || text.front() == '#') {
        } else if (eq == std::string_view::npos) {
            problem = "the line has no '='";
        } else if (const std::string_view key = trimBlanks(text.substr(0, eq));
                   key == kDurableKey) {
            const std::string_view value = trimBlanks(text.substr(eq + 1));
            if (value != "yes" && value != "no") {
                problem = "durableSaves is neither yes nor no";
            } else if (!settings.durable) {
                settings.durable = value == "yes";
            }
        } else if (key != kKey) {
            problem = "the setting is not known (only initialPassword and durableSaves are)";
        } else if (const auto fault = passwordFault(trimBlanks(text.substr(eq + 1)));
                   !fault.empty()) {
            problem = fault;
        } else if (!settings.password) {
            settings.password = std::string(trimBlanks(text.substr(eq + 1)));
        }
        if (!problem.empty())
            settings.problems.push_back(std::string(kSettingsFile) + " line " +
                                        std::to_string(number) + ": " + problem);
        wipe(line);
    }
    return settings;
}

}  // namespace

std::string initialPassword() {
    Settings settings = readSettings();
    return settings.password ? std::move(*settings.password) : kDefault;
}

bool durableSaves() {
    Settings settings = readSettings();
    if (settings.password) wipe(*settings.password);
    return settings.durable.value_or(false);
}

std::vector<std::string> settingsProblems() {
    Settings settings = readSettings();
    if (settings.password) wipe(*settings.password);
    return std::move(settings.problems);
}
