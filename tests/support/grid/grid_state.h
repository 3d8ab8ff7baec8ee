#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/conversion_state.h"
#include "tests/support/grid/cell_grid.h"
#include "tests/support/grid/shift_jis_string.h"

// The grid: the first way this program made its tables, kept as the
// reference the engine is compared with. The parse stores every data cell in
// a 10001 x 513 grid and pads it, the rules are drawn into the cells, and
// each grid row is joined into a line.
namespace ruleweave::test {

// The conversion state with the grid of cells a conversion fills.
struct GridState : ConversionState {
    CellGrid Cells;
    // Text lines of each record, once a record is taller than one line (a
    // quoted field holding line breaks); empty while every record is one
    // line. Records past its end are one line.
    std::vector<std::uint32_t> recordHeights;

    int recordHeight(int record) const noexcept {
        if (record < 0 || static_cast<std::size_t>(record) >= recordHeights.size()) {
            return 1;
        }
        return static_cast<int>(recordHeights[static_cast<std::size_t>(record)]);
    }

    // RowCount and ColCount to 0, every cell empty.
    void ClearCells() noexcept;
    // Cells[row][0] to Cells[row][2 * ColCount] joined, without a line end.
    String JoinRow(int row) const;
    // The same bytes appended to `out`, for callers that write many lines.
    void appendJoinedRow(int row, std::string& out) const;
    // Lines 0 to 2 * RowCount of the table.
    int lineCount() const noexcept { return 2 * RowCount + 1; }
    // The text lines of grid row `row`, each followed by `lineEnd`: the joined
    // row, except for a record taller than one line, which gives one line per
    // line of its cells, side by side.
    void appendTextLines(int row, std::string_view lineEnd, std::string& out) const;
};

}  // namespace ruleweave::test
