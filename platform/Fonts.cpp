/*
 * Turns a requested face name into an installed family with its metrics: barcode names first, then
 * the table of known names, then a fallback by pitch.
 */
#include "platform/Fonts.h"

#include <array>
#include <cctype>

namespace {
// Vertical metrics and average advance of the Liberation faces (units of the em).
MappedFace mono() {
    // At a size of 12 the baseline lies about 10 below the cell's top and the cell is about 13.6
    // high.
    return {"Liberation Mono", FaceKind::Text, true, 0.833, 1.133, 0.6};
}
MappedFace serif() {
    return {"Liberation Serif", FaceKind::Text, false, 0.891, 1.15, 0.45};
}
MappedFace sans() {
    return {"Liberation Sans", FaceKind::Text, false, 0.905, 1.149, 0.47};
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

struct Entry {
    std::string_view name;
    // A function rather than a value, so the table can be constexpr although MappedFace holds a
    // std::string.
    MappedFace (*face)();
};

constexpr std::array kFaces{
    Entry{"Courier", mono},          Entry{"Courier New", mono},
    Entry{"Lineprinter", mono},      Entry{"Letter Gothic", mono},
    Entry{"Prestige", mono},         Entry{"Times", serif},
    Entry{"Times New Roman", serif}, Entry{"New Times Roman", serif},
    Entry{"Tms Rmn", serif},         Entry{"Roman", serif},
    Entry{"CG Times", serif},        Entry{"Helv", sans},
    Entry{"Helvetica", sans},        Entry{"Arial", sans},
    Entry{"Univers Md", sans},
};
}  // namespace

MappedFace mapFace(std::string_view faceName, bool fixedPitchRequested) {
    if (sameName(faceName, "3 of 9 Barcode")) {
        MappedFace face = mono();
        // Barcodes keep the mono family and metrics; only kind tells them from text.
        face.kind = FaceKind::Code39;
        return face;
    }
    if (sameName(faceName, "Codabar")) {
        MappedFace face = mono();
        face.kind = FaceKind::Codabar;
        return face;
    }
    for (const Entry& entry : kFaces)
        if (sameName(faceName, entry.name)) return entry.face();
    // The pitch request counts only for unlisted names: "HELV" gives the sans face even when fixed
    // pitch is requested.
    return fixedPitchRequested ? mono() : sans();
}
