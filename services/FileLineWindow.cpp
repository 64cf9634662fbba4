/*
 * Serves single lines of a text file without holding the whole file. One pass at opening records
 * where each block starts and counts the lines; line() later seeks to a recorded start and reads a
 * window around the line asked for. Both passes use readLine, so cut lines get the same numbers in
 * each.
 */
#include "services/FileLineWindow.h"

#include <filesystem>
#include <system_error>

namespace {
// A tab is four blanks wherever it stands, not a jump to a tab stop, so a shown line can be longer
// than maxLineLength.
std::string expandTabs(const std::string& raw) {
    std::string shown;
    shown.reserve(raw.size());
    for (char c : raw) {
        if (c == '\t') {
            shown.append(4, ' ');
        } else {
            shown.push_back(c);
        }
    }
    return shown;
}

const std::string kNoLine;
}  // namespace

FileLineWindow::FileLineWindow(const std::string& path) {
    // Only a regular file has an end: a device or a pipe could keep the indexing pass going
    // for ever.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return;
    // Binary mode keeps positions as plain byte offsets and leaves the CR for readLine to remove.
    stream_.open(path, std::ios::in | std::ios::binary);
    if (!stream_) return;
    index();
    load(0);
}

bool FileLineWindow::readLine(std::string& text) {
    text.clear();
    // Kept as int_type so that a byte of 0xFF is not taken for the end of the file.
    std::istream::int_type c = stream_.get();
    if (c == std::char_traits<char>::eof()) return false;
    while (c != std::char_traits<char>::eof() && c != '\n') {
        text.push_back(static_cast<char>(c));
        if (text.size() == maxLineLength) {
            // A line of exactly the limit still owns its line end.
            if (stream_.peek() == '\r') {
                stream_.get();
                // A CR without LF is text, so it goes back for the next line.
                if (stream_.peek() != '\n') stream_.unget();
            }
            if (stream_.peek() == '\n') stream_.get();
            break;
        }
        c = stream_.get();
    }
    if (!text.empty() && text.back() == '\r') text.pop_back();
    return true;
}

void FileLineWindow::index() {
    std::string text;
    while (stream_.peek() != std::char_traits<char>::eof()) {
        blockStarts_.push_back(stream_.tellg());
        int32_t read = 0;
        while (read < linesPerBlock && readLine(text)) ++read;
        lineCount_ += read;
    }
}

void FileLineWindow::load(int32_t n) {
    // The count starts at -1, so the load at opening brings it to 0.
    ++reloads_;
    lines_.clear();
    firstBlock_ = n / linesPerBlock - 1;
    if (firstBlock_ < 0) firstBlock_ = 0;
    if (blockStarts_.empty()) return;
    // An earlier read may have hit the end of the file, and seekg does not move a stream that has
    // failed.
    stream_.clear();
    stream_.seekg(blockStarts_[static_cast<std::size_t>(firstBlock_)]);
    std::string text;
    while (static_cast<int32_t>(lines_.size()) < windowLines && readLine(text)) {
        lines_.push_back(expandTabs(text));
    }
}

bool FileLineWindow::isLoaded(int32_t n) const {
    const int64_t at = static_cast<int64_t>(n) - static_cast<int64_t>(firstBlock_) * linesPerBlock;
    return at >= 0 && at < static_cast<int64_t>(lines_.size());
}

// The reference points into the loaded window, so it holds only until a call that loads another
// one.
const std::string& FileLineWindow::line(int32_t n) {
    if (n < 0 || n >= lineCount_) return kNoLine;
    if (!isLoaded(n)) load(n);
    if (!isLoaded(n)) return kNoLine;  // the file changed under the viewer
    return lines_[static_cast<std::size_t>(n - firstBlock_ * linesPerBlock)];
}
