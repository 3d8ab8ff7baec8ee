#pragma once

#include "core/east_asian_width.h"
#include "tests/support/grid/grid_parser.h"
#include "tests/support/grid/grid_state.h"

namespace ruleweave::test {

// The terminal layout: the same parse, limits, messages, cells and alignment
// as parseIntoGrid and drawGridRules, but every width counts the columns a terminal
// draws (displayColumns) instead of Shift_JIS bytes, and each rule has one
// horizontal glyph per glyph's worth of columns. Only when the box-drawing
// glyphs take two columns (ambiguous characters wide) are widths rounded up to even.

// As parseIntoGrid, with ColWidth in display columns. Reads LineType for the rounding to whole
// glyphs.
ParseResult parseIntoGridForTerminal(GridState& state, InputFormat format,
                                     AmbiguousWidth ambiguous);

// As drawGridRules, over a grid that parseIntoGridForTerminal filled.
void drawGridTerminalRules(GridState& state, int lineType, AmbiguousWidth ambiguous);

// Columns one rule glyph of line type 1 to 4 takes.
int ruleGlyphColumns(int lineType, AmbiguousWidth ambiguous);

// Evens ColWidth (in columns) where the glyphs of the state's LineType take two columns.
void evenTerminalWidths(GridState& state, AmbiguousWidth ambiguous);

}  // namespace ruleweave::test
