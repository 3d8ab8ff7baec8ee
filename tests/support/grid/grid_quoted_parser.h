#pragma once

#include "core/parse_result.h"
#include "tests/support/grid/grid_state.h"

namespace ruleweave::test {

// CSV as spreadsheets write it. A field whose first byte above 0x20 is a
// double quote is quoted: up to its closing quote "" stands for one quote and
// commas and line feeds are data; after it, bytes up to 0x20 are ignored and
// others are appended. Other fields are trimmed of bytes up to 0x20. CR is
// skipped and TAB dropped everywhere. Limits and messages are those of
// parseIntoGrid, counting records and raw field bytes. A field with line feeds
// is a cell of several lines: its column is as wide as its longest line, each
// line is aligned on its own, and its record as tall as its tallest cell
// (GridState::recordHeights).
ParseResult parseQuotedIntoGrid(GridState& state);

// parseQuotedIntoGrid's scan alone, as scanIntoGrid is parseIntoGrid's: the cells hold
// their values unpadded, lines joined by line feeds.
ParseResult scanQuotedIntoGrid(GridState& state);

}  // namespace ruleweave::test
