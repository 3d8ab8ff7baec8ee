#pragma once

#include "core/cell_text.h"
#include "core/input_format.h"
#include "core/parse_result.h"
#include "tests/support/grid/grid_state.h"

namespace ruleweave::test {

// Splits SourceText into the padded data cells of the grid. Expects ClearCells
// to have run; on failure the grid keeps what was stored up to it. Quoted CSV
// goes to parseQuotedIntoGrid.
ParseResult parseIntoGrid(GridState& state, InputFormat format);

// parseIntoGrid's scan alone: the data cells hold their texts unpadded and
// ColWidth the longest text of each column in bytes. A layout that counts
// widths otherwise evens and pads the cells itself.
ParseResult scanIntoGrid(GridState& state, InputFormat format);

}  // namespace ruleweave::test
