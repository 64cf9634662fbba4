#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

// The lines of one text file as the viewer reads them: indexed once when opened, by blocks of
// 75 lines, with at most three blocks (225 lines) held in memory at a time.
class FileLineWindow {
  public:
    static constexpr int32_t linesPerBlock = 75;
    static constexpr int32_t windowLines = 3 * linesPerBlock;
    // A longer line is cut here; the rest is read as the next line.
    static constexpr std::size_t maxLineLength = 149;

    // A file that cannot be opened, or is no regular file, gives an empty window (no lines).
    explicit FileLineWindow(const std::string& path);

    int32_t lineCount() const { return lineCount_; }
    // Line n (from 0) as shown: tabs become four blanks, no CR. Loads the blocks around n when
    // it is not in memory; an empty text for a line beyond the file.
    const std::string& line(int32_t n);
    bool isLoaded(int32_t n) const;
    // The block whose first line is the first line held in memory.
    int32_t firstBlock() const { return firstBlock_; }
    // How many times blocks were read back (after the first load); for tests and diagnostics.
    int32_t reloads() const { return reloads_; }

  private:
    // Reads one raw line; false at the end of the file.
    bool readLine(std::string& text);
    void index();
    void load(int32_t n);

    std::ifstream stream_;
    std::vector<std::streamoff> blockStarts_;
    std::vector<std::string> lines_;
    int32_t lineCount_ = 0;
    int32_t firstBlock_ = 0;
    int32_t reloads_ = -1;
};
