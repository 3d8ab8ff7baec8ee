#pragma once

#include <string_view>

#include "conversion_state.h"

namespace ruleweave {

// The fifteen glyphs of one line type, as Shift_JIS bytes.
struct GlyphSet {
    std::string_view topLeft, topHorizontal, topJoint, topRight;
    std::string_view leftVertical, innerVertical, rightVertical;
    std::string_view separatorLeft, separatorHorizontal, separatorCross, separatorRight;
    std::string_view bottomLeft, bottomHorizontal, bottomJoint, bottomRight;
    // Bytes of one horizontal glyph; a run of n glyphs covers n * width bytes.
    int glyphWidth;
};

bool isValidLineType(int lineType) noexcept;
// The glyphs of line type 1 to 4.
const GlyphSet& glyphsFor(int lineType);

// Frames the parsed grid in the glyphs of `lineType` (1 to 4).
void DrawRules(ConversionState& state, int lineType);
// The same, with one horizontal glyph for every `glyphWidth` of a column's
// width, for a layout that counts widths otherwise than in bytes.
void DrawRules(ConversionState& state, int lineType, int glyphWidth);

}  // namespace ruleweave
