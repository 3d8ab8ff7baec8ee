#pragma once

#include "conversion_state.h"
#include "east_asian_width.h"
#include "parser.h"

namespace ruleweave {

// The terminal layout: the same parse, limits, messages, cells and alignment
// as ParseSource and DrawRules, but every width counts the columns a terminal
// draws (displayColumns) instead of Shift_JIS bytes, and each rule has one
// horizontal glyph per glyph's worth of columns. Only when the box-drawing
// glyphs take two columns (ambiguous characters wide) are widths evened.

// As ParseSource, with ColWidth in display columns. Reads LineType for the evening.
ParseResult ParseSourceForTerminal(ConversionState& state, InputFormat format,
                                   AmbiguousWidth ambiguous);

// As DrawRules, over a grid that ParseSourceForTerminal filled.
void DrawTerminalRules(ConversionState& state, int lineType, AmbiguousWidth ambiguous);

// Columns one rule glyph of line type 1 to 4 takes.
int ruleGlyphColumns(int lineType, AmbiguousWidth ambiguous);

// Evens ColWidth (in columns) where the glyphs of the state's LineType take two columns.
void evenTerminalWidths(ConversionState& state, AmbiguousWidth ambiguous);

}  // namespace ruleweave
