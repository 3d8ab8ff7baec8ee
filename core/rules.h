#pragma once

// Carries fixed names (see "Naming style" in docs/architecture.md):
// DrawRules.

#include <string>
#include <string_view>

#include "table_measures.h"
#include "text_code.h"

namespace ruleweave {

// The fifteen glyphs of one line type, as Shift_JIS bytes or as UTF-8.
struct GlyphSet {
    std::string_view topLeft, topHorizontal, topJoint, topRight;
    std::string_view leftVertical, innerVertical, rightVertical;
    std::string_view separatorLeft, separatorHorizontal, separatorCross, separatorRight;
    std::string_view bottomLeft, bottomHorizontal, bottomJoint, bottomRight;
};

// The line type of "+", "-" and "|".
inline constexpr int kAsciiLineType = 4;
// The glyphs of line type 1 to 4, in the code of the text they frame; null
// for any other line type.
const GlyphSet* glyphsFor(int lineType, TextCode code = TextCode::Cp932) noexcept;

// The vertical to the right of `column` in a table of `columns` columns.
inline std::string_view verticalAfter(const GlyphSet& glyphs, int column, int columns) noexcept {
    return column == columns - 1 ? glyphs.rightVertical : glyphs.innerVertical;
}

// The horizontal rules of a measured table: above its first record, between
// two records (every separator is the same line) and below its last.
struct RuleLines {
    std::string top;
    std::string separator;
    std::string bottom;
};

// Frames the measured table in `glyphs`: each column's run has one
// horizontal glyph for every `glyphWidth` of its width, and a joint (or the
// right end) after it.
RuleLines DrawRules(const TableMeasures& table, const GlyphSet& glyphs, int glyphWidth);

}  // namespace ruleweave
