/*
 * Lays a scanned table out by display columns in three passes over the state's cells: measure each
 * cell and widen ColWidth, even the widths where a rule glyph takes two columns, then pad. The
 * measured columns travel between the passes as one flat list, so measuring and padding must walk
 * records and columns in the same order. Rules are drawn by a separate call afterwards, from the
 * finished widths.
 */
#include "terminal_layout.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "display_width.h"
#include "renderer.h"

namespace ruleweave {

namespace {

// Every data cell's columns, record by record, measured once for both the
// widths and the padding.
std::vector<std::uint16_t> measureCells(ConversionState& state, AmbiguousWidth ambiguous) {
    // Data sits at odd grid positions: record 1, column 0 is cell (3, 1). Widths are only ever
    // raised here, so ColWidth must start at zero.
    std::vector<std::uint16_t> columns(static_cast<std::size_t>(state.RowCount) *
                                       static_cast<std::size_t>(state.ColCount));
    std::size_t index = 0;
    for (int record = 0; record < state.RowCount; ++record) {
        for (int column = 0; column < state.ColCount; ++column) {
            const auto width = static_cast<std::int32_t>(
                displayColumns(state.Cells.cell(2 * record + 1, 2 * column + 1), ambiguous));
            columns[index++] = static_cast<std::uint16_t>(width);
            std::int32_t& widest = state.ColWidth[static_cast<std::size_t>(column)];
            widest = std::max(widest, width);
        }
    }
    return columns;
}

void padCells(ConversionState& state, const std::vector<std::uint16_t>& columns) {
    std::size_t index = 0;
    for (int record = 0; record < state.RowCount; ++record) {
        const int row = 2 * record + 1;
        for (int column = 0; column < state.ColCount; ++column) {
            const std::size_t taken = columns[index++];
            const auto width =
                static_cast<std::size_t>(state.ColWidth[static_cast<std::size_t>(column)]);
            // Nothing in this column takes up any space, so its cells stay as they are.
            if (width == 0) {
                continue;
            }
            const std::string_view text = state.Cells.cell(row, 2 * column + 1);
            // The target length is in bytes, the shortfall in columns: a two-byte character drawn
            // one column wide, in a column of 4, gets 2 + (4 - 1) = 5.
            state.Cells.pad(row, 2 * column + 1, text.size() + (width - taken),
                            IsNumericText(text));
        }
    }
}

}  // namespace

int ruleGlyphColumns(int lineType, AmbiguousWidth ambiguous) {
    return static_cast<int>(displayColumns(glyphsFor(lineType).topHorizontal, ambiguous));
}

ParseResult ParseSourceForTerminal(ConversionState& state, InputFormat format,
                                   AmbiguousWidth ambiguous) {
    const ParseResult scan = ScanSource(state, format);
    if (!scan.ok()) {
        return scan;
    }
    return guardedStep([&] {
        state.ColWidth.fill(0);
        const std::vector<std::uint16_t> columns = measureCells(state, ambiguous);
        // Glyphs two columns wide need even widths, as in the desktop layout.
        if (isValidLineType(state.LineType) && ruleGlyphColumns(state.LineType, ambiguous) == 2) {
            for (int column = 0; column < state.ColCount; ++column) {
                std::int32_t& width = state.ColWidth[static_cast<std::size_t>(column)];
                width += width % 2;
            }
        }
        padCells(state, columns);
        return ParseFailure::None;
    });
}

void DrawTerminalRules(ConversionState& state, int lineType, AmbiguousWidth ambiguous) {
    DrawRules(state, lineType, ruleGlyphColumns(lineType, ambiguous));
}

}  // namespace ruleweave
