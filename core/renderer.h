#pragma once

#include <string_view>

#include "conversion_state.h"
#include "rules.h"

namespace ruleweave {

// Frames the parsed grid in the glyphs of `lineType` (1 to 4).
void DrawRules(ConversionState& state, int lineType);
// The same, with one horizontal glyph for every `glyphWidth` of a column's
// width, for a layout that counts widths otherwise than in bytes.
void DrawRules(ConversionState& state, int lineType, int glyphWidth);

}  // namespace ruleweave
