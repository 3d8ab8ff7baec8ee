#pragma once

#include "conversion_state.h"
#include "parse_result.h"

namespace ruleweave {

// CSV as spreadsheets write it. A field whose first byte above 0x20 is a
// double quote is quoted: up to its closing quote "" stands for one quote and
// commas and line feeds are data; after it, bytes up to 0x20 are ignored and
// others are appended. Other fields are trimmed of bytes up to 0x20. CR is
// skipped and TAB dropped everywhere. Limits and messages are those of
// ParseSource, counting records and raw field bytes. A field with line feeds
// is a cell of several lines: its column is as wide as its longest line, each
// line is aligned on its own, and its record as tall as its tallest cell
// (ConversionState::RecordHeights).
ParseResult ParseQuotedCsv(ConversionState& state);

// ParseQuotedCsv's scan alone, as ScanSource is ParseSource's: the cells hold
// their values unpadded, lines joined by line feeds.
ParseResult ScanQuotedCsv(ConversionState& state);

}  // namespace ruleweave
