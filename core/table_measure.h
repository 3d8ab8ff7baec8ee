#pragma once

// Carries fixed names (see "Naming style" in docs/architecture.md):
// ParseSource.

#include "conversion_state.h"
#include "input_format.h"
#include "parse_result.h"
#include "text_pieces.h"
#include "width_counting.h"

namespace ruleweave {

// The measure: reads the source text once, record by record, in the input
// format (plain CSV, TAB or quoted CSV), within `limits`, and sets the state's
// RowCount, ColCount, ColWidth (evened for its LineType, counted as
// `counting` counts) and the heights of its records taller than one line. No
// cell is kept: the driver reads the text again for the table writer. On a
// refusal it says why and where.
ParseResult ParseSource(ConversionState& state, InputFormat format, WidthCounting counting,
                        TextPieces& text, const TableLimits& limits = {});
// The same over state.SourceText.
ParseResult ParseSource(ConversionState& state, InputFormat format,
                        WidthCounting counting = WidthCounting::bytes());

}  // namespace ruleweave
