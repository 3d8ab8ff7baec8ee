#pragma once

// Carries fixed names (see "Naming style" in docs/architecture.md):
// ParseSource.

#include "conversion_state.h"
#include "parse_result.h"
#include "table_measures.h"
#include "table_request.h"
#include "text_pieces.h"

namespace ruleweave {

// What the measure made of a text: accepted, with the table it found, or
// refused, with why and where (and the table as far as it had read).
struct Measured {
    ParseResult parse;
    TableMeasures table;
};

// The measure: reads the source text once, record by record, in the
// request's input format and within its limits, and finds the table's
// records, columns, widths (counted as the request counts, in whole glyphs),
// the heights of its records taller than one line and, for Markdown, its
// columns of numbers. No cell is kept: the driver reads the text again for
// the table writer. Widths count the state's sourceForms, the look-alike
// forms the output restores; the state's RowCount, ColCount and ColWidth are
// set from what the measure finds.
Measured ParseSource(ConversionState& state, const TableRequest& request, TextPieces& text);

}  // namespace ruleweave
