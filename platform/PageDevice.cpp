/*
 * Records text placed on pages and later renders those pages to PDF through cairo, with bar code
 * faces drawn as bars encoded by zint. Pushing a font resolves the request to device sizes and
 * makes it current; drawing stores the string with its position and the index of the current font,
 * and nothing is rendered until writePdf walks the pages. Since recorded text refers to fonts by
 * index, popping a font shortens the stack but leaves the font list alone. Positions are dots, 300
 * per inch, from the top left of the printable area.
 */
#include "platform/PageDevice.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <unistd.h>
#include <zint.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {
int toDevice(double size720) {
    // A height of 120 units (12 points) gives 120 * 300 / 720 = 50 dots, a width of 72 gives 30.
    return static_cast<int>(std::lround(size720 * PageDevice::kDotsPerInch / 720.0));
}

DeviceFont resolve(const FontRequest& request) {
    DeviceFont font;
    font.face = mapFace(request.face, request.fixedPitch);
    font.height = std::max(1, toDevice(request.height));
    // Without a requested width, the cell height fixes the em size and the face's advance gives
    // the width in proportion.
    font.width = request.width > 0
                     ? std::max(1, toDevice(request.width))
                     : std::max(1, static_cast<int>(std::lround(font.height / font.face.cellHeight *
                                                                font.face.advance)));
    font.weight = request.weight;
    return font;
}

cairo_status_t writeToFd(void* closure, const unsigned char* data, unsigned int length) {
    int fd = *static_cast<int*>(closure);
    while (length > 0) {
        // write may take fewer bytes than offered, so the loop moves on by n until nothing is
        // left.
        ssize_t n = ::write(fd, data, length);
        if (n < 0) return CAIRO_STATUS_WRITE_ERROR;
        data += n;
        length -= static_cast<unsigned int>(n);
    }
    return CAIRO_STATUS_SUCCESS;
}

struct SurfaceCloser {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextCloser {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
struct SymbolCloser {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

// The text a bar code face draws: a Code 39 font shows the '*' start and stop characters
// as bars, which the encoder adds itself.
std::string barcodeData(FaceKind kind, std::string_view text) {
    std::string data(text);
    if (kind == FaceKind::Code39) {
        while (!data.empty() && data.front() == '*') data.erase(0, 1);
        while (!data.empty() && data.back() == '*') data.pop_back();
    }
    return data;
}

void drawBarcode(cairo_t* cr, const DeviceFont& font, const PageText& text) {
    std::string data = barcodeData(font.face.kind, text.text);
    if (data.empty()) return;
    std::unique_ptr<zint_symbol, SymbolCloser> symbol(ZBarcode_Create());
    if (!symbol) return;
    // Any bar code kind other than Code39 is encoded as Codabar, so a further kind needs its own
    // case here.
    symbol->symbology = font.face.kind == FaceKind::Code39 ? BARCODE_CODE39 : BARCODE_CODABAR;
    symbol->show_hrt = 0;
    symbol->scale = 1;
    int error = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(data.data()),
                                static_cast<int>(data.size()));
    // Results below ZINT_ERROR are warnings and the symbol is still drawn. On an error the bar
    // code is left off and the page goes on.
    if (error >= ZINT_ERROR || ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR) return;
    const zint_vector* vector = symbol->vector;
    if (!vector || !vector->rectangles) return;
    // The narrowest rectangle sets the horizontal scale: a font width of 50 gives round(50 / 13) =
    // 4 dots, so a narrowest width of 2 units makes scaleX 2.
    float narrowest = vector->rectangles->width;
    for (auto* r = vector->rectangles; r; r = r->next) narrowest = std::min(narrowest, r->width);
    if (narrowest <= 0) return;
    // One narrow bar per 1/13 of the face's character width: the width of a Code 39
    // character in modules; at least 3 dots (1/100 inch) so that scanners read it.
    double module = std::max(3.0, std::round(font.width / 13.0));
    double scaleX = module / narrowest;
    double barHeight = font.height * 0.85;
    double scaleY = vector->height > 0 ? barHeight / vector->height : 1.0;
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (auto* r = vector->rectangles; r; r = r->next)
        cairo_rectangle(cr, text.x + r->x * scaleX, text.y + r->y * scaleY, r->width * scaleX,
                        r->height * scaleY);
    cairo_fill(cr);
}

void drawText(cairo_t* cr, const DeviceFont& font, const PageText& text) {
    if (font.face.kind != FaceKind::Text) {
        drawBarcode(cr, font, text);
        return;
    }
    cairo_select_font_face(cr, font.face.family.c_str(), CAIRO_FONT_SLANT_NORMAL,
                           font.weight >= 600 ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    double em = font.height / font.face.cellHeight;
    double emWide = font.width / font.face.advance;
    cairo_matrix_t matrix;
    // Separate horizontal and vertical scales let the glyphs meet the requested width as well as
    // the height.
    cairo_matrix_init_scale(&matrix, emWide, em);
    cairo_set_font_matrix(cr, &matrix);
    cairo_set_source_rgb(cr, 0, 0, 0);
    // text.y is the top of the character cell, but cairo places text by its baseline, so the
    // ascent is added.
    cairo_move_to(cr, text.x, text.y + font.face.ascent * em);
    cairo_show_text(cr, latin1ToUtf8(text.text).c_str());
}

void renderPage(cairo_t* cr, const PageDevice& device, const Page& page) {
    // The same context serves each page; without save and restore the scale, origin and clip would
    // pile up from page to page.
    cairo_save(cr);
    cairo_scale(cr, 72.0 / PageDevice::kDotsPerInch, 72.0 / PageDevice::kDotsPerInch);
    cairo_translate(cr, PageDevice::kMargin, PageDevice::kMargin);
    cairo_rectangle(cr, 0, 0, PageDevice::kWidth, PageDevice::kHeight);
    cairo_clip(cr);
    for (const PageText& text : page.texts) drawText(cr, device.font(text.font), text);
    cairo_restore(cr);
    cairo_show_page(cr);
}
}  // namespace

// cairo's font lookups leave fontconfig's process-wide caches allocated until exit; leak checks
// of sanitizer builds are told so, and see only the program's own memory.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

std::string latin1ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        // A NUL ends the text; what follows it is dropped.
        if (byte == 0) break;
        if (byte < 0x20 || byte == 0x7F) {
            out += ' ';  // control characters have no glyph on the page
        } else if (byte < 0x80) {
            out += static_cast<char>(byte);
        } else {
            // Two bytes are enough for codes up to 0xFF: 0xE9 becomes 0xC3 0xA9.
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

PageDevice::PageDevice() {
    // The device's own font before any selection: the mono face, 12 points, 10 characters
    // per inch.
    fonts_.push_back(resolve({"Courier", 72, 120, 400, true}));
    stack_.push_back(0);
}

void PageDevice::pushFont(const FontRequest& request) {
    fonts_.push_back(resolve(request));
    stack_.push_back(fonts_.size() - 1);
}

bool PageDevice::popFont() {
    // Entry 0, the device's own font, stays on the stack, so stack_.back() is valid wherever it is
    // read.
    if (stack_.size() <= 1) return false;
    stack_.pop_back();
    return true;
}

TextMetrics PageDevice::metrics() const {
    const DeviceFont& font = currentFont();
    return {font.height, font.width, font.face.fixedPitch};
}

void PageDevice::drawText(int x, int y, std::string_view text) {
    // An empty string leaves no entry, so it does not make the current page count as printed on.
    if (text.empty()) return;
    current_.texts.push_back({x, y, std::string(text), stack_.back()});
}

void PageDevice::endPage() {
    pages_.push_back(std::move(current_));
    current_ = Page{};
}

bool PageDevice::writePdf(int fd, std::string_view title) const {
    // Declared before the surface so that it outlives it: destroying a surface finishes it, which
    // can still write through this pointer.
    int target = fd;
    std::unique_ptr<cairo_surface_t, SurfaceCloser> surface(cairo_pdf_surface_create_for_stream(
        writeToFd, &target, kPaperWidth * 72.0 / kDotsPerInch, kPaperHeight * 72.0 / kDotsPerInch));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return false;
    std::string utf8Title = latin1ToUtf8(title);
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, utf8Title.c_str());
    {
        std::unique_ptr<cairo_t, ContextCloser> cr(cairo_create(surface.get()));
        for (const Page& page : pages_) renderPage(cr.get(), *this, page);
        // The open page is printed only if it holds text, while ended pages print even when blank;
        // jobPageCount counts the same way.
        if (currentPageHasInk()) renderPage(cr.get(), *this, current_);
        if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return false;
    }
    // Finishing writes the rest of the PDF, so a write error may not show until the status is read
    // after it.
    cairo_surface_finish(surface.get());
    return cairo_surface_status(surface.get()) == CAIRO_STATUS_SUCCESS;
}
