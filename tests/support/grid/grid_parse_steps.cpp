/*
 * Evens column widths and pads single-line cells once a scan has succeeded; the rounding comes
 * first, since cells are padded to the rounded widths.
 */
#include "tests/support/grid/grid_parse_steps.h"

#include "core/cell_text.h"

namespace ruleweave::test::grid_steps {

void roundToWholeGlyphs(GridState& state) {
    if (state.LineType == 4) {
        return;
    }
    for (int column = 0; column < state.ColCount; ++column) {
        std::int32_t& width = state.ColWidth[static_cast<std::size_t>(column)];
        if (width % 2 != 0) {
            ++width;
        }
    }
}

void alignCell(GridState& state, int row, int column, std::size_t width) {
    // Width 0 means no text in the column, so nothing to pad.
    if (width == 0) {
        return;
    }
    const bool numeric = IsNumericText(state.Cells.cell(row, column));
    state.Cells.pad(row, column, width, numeric);
}

}  // namespace ruleweave::test::grid_steps
