#pragma once

#include "cell_text.h"
#include "conversion_state.h"
#include "input_format.h"
#include "parse_result.h"

namespace ruleweave {

// Splits SourceText into the padded data cells of the grid. Expects ClearCells
// to have run; on failure the grid keeps what was stored up to it. Quoted CSV
// goes to ParseQuotedCsv.
ParseResult ParseSource(ConversionState& state, InputFormat format);

// ParseSource's scan alone: the data cells hold their texts unpadded and
// ColWidth the longest text of each column in bytes. A layout that counts
// widths otherwise evens and pads the cells itself.
ParseResult ScanSource(ConversionState& state, InputFormat format);

}  // namespace ruleweave
