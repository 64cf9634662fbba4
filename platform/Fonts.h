#pragma once

#include <string>
#include <string_view>

// What a face name asked of the printer turns into on this system.
enum class FaceKind { Text, Code39, Codabar };

struct MappedFace {
    std::string family;  // installed family that draws the text
    FaceKind kind = FaceKind::Text;
    bool fixedPitch = true;
    double ascent = 0.833;      // of the em, from the top of the cell to the baseline
    double cellHeight = 1.133;  // ascent + descent, of the em
    double advance = 0.6;       // average advance, of the em
};

// Maps a face name as the reports and labels give it (matched without regard to case) to an
// installed face; unknown names fall back to the mono face when fixed pitch is asked for, else
// to the sans face.
MappedFace mapFace(std::string_view faceName, bool fixedPitchRequested);
