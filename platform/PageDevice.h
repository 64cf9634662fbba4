#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Fonts.h"

// A font as the reports ask for it; sizes in 1/720 inch.
struct FontRequest {
    std::string face;
    double width = 0;   // average character width; 0 leaves it to the font mapper
    double height = 0;  // character cell height
    int weight = 400;
    bool fixedPitch = true;
};

struct TextMetrics {
    int height = 0;        // character cell height, the row pitch (device units)
    int averageWidth = 0;  // device units
    bool fixedPitch = false;
};

// A font on the device: the mapped face at device sizes.
struct DeviceFont {
    MappedFace face;
    int height = 0;
    int width = 0;
    int weight = 400;
};

struct PageText {
    int x = 0;
    int y = 0;
    std::string text;  // bytes as the reports hold them (Latin-1)
    std::size_t font = 0;
};

struct Page {
    std::vector<PageText> texts;
};

// A US Letter page at 300 dots per inch with a quarter-inch unprintable margin. The metrics are
// fixed so that the report fonts come out at exactly 80 and 132 columns. Drawing is recorded per
// page and rendered to PDF at the end of the job.
class PageDevice {
  public:
    static constexpr int kDotsPerInch = 300;
    static constexpr int kPaperWidth = 2550;
    static constexpr int kPaperHeight = 3300;
    static constexpr int kMargin = 75;
    static constexpr int kWidth = kPaperWidth - 2 * kMargin;    // printable area, 8 inches
    static constexpr int kHeight = kPaperHeight - 2 * kMargin;  // 10.5 inches

    PageDevice();

    int width() const { return kWidth; }
    int height() const { return kHeight; }
    int pixelsPerInchX() const { return kDotsPerInch; }
    int pixelsPerInchY() const { return kDotsPerInch; }

    void pushFont(const FontRequest& request);
    // False when only the device's own font is left.
    bool popFont();
    std::size_t fontDepth() const { return stack_.size() - 1; }
    TextMetrics metrics() const;
    const DeviceFont& font(std::size_t index) const { return fonts_[index]; }
    const DeviceFont& currentFont() const { return fonts_[stack_.back()]; }

    void drawText(int x, int y, std::string_view text);
    // Closes the current page, drawn on or not.
    void endPage();
    bool currentPageHasInk() const { return !current_.texts.empty(); }
    const std::vector<Page>& pages() const { return pages_; }
    const Page& currentPage() const { return current_; }

    // Pages as the job will print them: every ended page, then the current one when it
    // holds anything.
    std::size_t jobPageCount() const { return pages_.size() + (currentPageHasInk() ? 1 : 0); }
    // Renders the job to PDF on fd. False when cairo reports an error.
    bool writePdf(int fd, std::string_view title) const;

  private:
    std::vector<DeviceFont> fonts_;
    std::vector<std::size_t> stack_;
    std::vector<Page> pages_;
    Page current_;
};

// Latin-1 bytes to UTF-8 (cairo and the PDF text want UTF-8); control characters become blanks.
std::string latin1ToUtf8(std::string_view text);
