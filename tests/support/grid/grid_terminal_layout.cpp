/*
 * Lays out the grid by the columns a terminal draws. The shared scan fills the cells, then each
 * one is measured, the widths are evened if the rule glyphs need it, and the cells are padded.
 * Drawing the rules afterwards must use the same ambiguous width as the parse, or rules and cells
 * disagree in length.
 */
#include "tests/support/grid/grid_terminal_layout.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/cp932.h"
#include "core/display_width.h"
#include "tests/support/grid/grid_renderer.h"

namespace ruleweave::test {

namespace {

// What padding a data cell needs, taken when it is measured, so that it is
// looked up in the grid once.
struct MeasuredCell {
    std::uint16_t columns;
    // Fifteen bits are enough: a field fails on its 256th raw byte.
    std::uint16_t bytes : 15;
    std::uint16_t numeric : 1;
};

// Measures every data cell, record by record, and sets ColWidth to the widest.
std::vector<MeasuredCell> measureCells(GridState& state, AmbiguousWidth ambiguous) {
    std::vector<MeasuredCell> cells(static_cast<std::size_t>(state.RowCount) *
                                    static_cast<std::size_t>(state.ColCount));
    std::size_t index = 0;
    for (int record = 0; record < state.RowCount; ++record) {
        for (int column = 0; column < state.ColCount; ++column) {
            const std::string_view text = state.Cells.cell(2 * record + 1, 2 * column + 1);
            const auto columns =
                static_cast<std::uint16_t>(printedColumns(text, state.sourceForms, ambiguous));
            cells[index++] = {columns, static_cast<std::uint16_t>(text.size()),
                              IsNumericText(text)};
            std::int32_t& widest = state.ColWidth[static_cast<std::size_t>(column)];
            widest = std::max<std::int32_t>(widest, columns);
        }
    }
    return cells;
}

// Walks the cells in the same order as measureCells, because the running index is all that links a
// measurement to its cell.
void padCells(GridState& state, const std::vector<MeasuredCell>& cells) {
    std::size_t index = 0;
    for (int record = 0; record < state.RowCount; ++record) {
        for (int column = 0; column < state.ColCount; ++column) {
            const MeasuredCell& cell = cells[index++];
            const auto width =
                static_cast<std::size_t>(state.ColWidth[static_cast<std::size_t>(column)]);
            if (width != 0) {
                // The pad target is in bytes, so the missing columns are added to the cell's byte
                // size: 6 bytes drawn in 4 columns, in a column 10 wide, are padded to 12 bytes.
                // The difference can't wrap, as width is at least the widest cell.
                state.Cells.pad(2 * record + 1, 2 * column + 1, cell.bytes + (width - cell.columns),
                                cell.numeric != 0);
            }
        }
    }
}

}  // namespace

int ruleGlyphColumns(int lineType, AmbiguousWidth ambiguous) {
    return static_cast<int>(displayColumns(glyphsFor(lineType)->topHorizontal, ambiguous));
}

// Glyphs two columns wide need even widths, as in the desktop layout.
void evenTerminalWidths(GridState& state, AmbiguousWidth ambiguous) {
    if (glyphsFor(state.LineType) != nullptr && ruleGlyphColumns(state.LineType, ambiguous) == 2) {
        for (int column = 0; column < state.ColCount; ++column) {
            std::int32_t& width = state.ColWidth[static_cast<std::size_t>(column)];
            width += width % 2;
        }
    }
}

ParseResult parseIntoGridForTerminal(GridState& state, InputFormat format,
                                     AmbiguousWidth ambiguous) {
    const ParseResult scan = scanIntoGrid(state, format);
    if (!scan.ok()) {
        return scan;
    }
    return guardedStep([&] {
        // The scan left byte widths here; measureCells only raises a width, so these would survive
        // as too wide.
        std::fill(state.ColWidth.begin(), state.ColWidth.end(), 0);
        const std::vector<MeasuredCell> cells = measureCells(state, ambiguous);
        evenTerminalWidths(state, ambiguous);
        padCells(state, cells);
        return ParseFailure::None;
    });
}

void drawGridTerminalRules(GridState& state, int lineType, AmbiguousWidth ambiguous) {
    // The divisor is in columns, like ColWidth: width 6 takes six one-column glyphs or three
    // two-column ones.
    drawGridRules(state, lineType, ruleGlyphColumns(lineType, ambiguous));
}

}  // namespace ruleweave::test
