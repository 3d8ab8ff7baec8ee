#pragma once

#include <string_view>

#include "core/rules.h"
#include "tests/support/grid/grid_state.h"

namespace ruleweave::test {

// Frames the parsed grid in the glyphs of `lineType` (1 to 4).
void drawGridRules(GridState& state, int lineType);
// The same, with one horizontal glyph for every `glyphWidth` of a column's
// width, for a layout that counts widths otherwise than in bytes.
void drawGridRules(GridState& state, int lineType, int glyphWidth);

}  // namespace ruleweave::test
