#include "tests/support/grid/grid_parser.h"

#include <algorithm>
#include <cstring>

#include "core/plain_scanner.h"
#include "tests/support/grid/grid_parse_steps.h"
#include "tests/support/grid/grid_quoted_parser.h"

namespace ruleweave::test {

namespace {

using grid_steps::kPaddingRoom;

// Stores each field's text in its data cell.
class GridFields {
public:
    explicit GridFields(GridState& state) : m_state(state) {}

    void endField(int fieldIndex, std::string_view text) {
        const std::int32_t width = grid_steps::widen(m_state, fieldIndex, text.size());
        // The column's width so far is usually its final one: keep room for
        // padding to it, rounding it to whole glyphs and the vertical line behind, so the
        // cell is written once and never moves.
        m_state.Cells.set(2 * m_state.RowCount + 1, 2 * fieldIndex + 1, text,
                          static_cast<std::size_t>(width) + kPaddingRoom);
    }

    ParseFailure endRecord(int lastField) { return grid_steps::countRecord(m_state, lastField); }

private:
    GridState& m_state;
};

void alignCells(GridState& state) {
    for (int record = 0; record < state.RowCount; ++record) {
        for (int column = 0; column < state.ColCount; ++column) {
            grid_steps::alignCell(
                state, 2 * record + 1, 2 * column + 1,
                static_cast<std::size_t>(state.ColWidth[static_cast<std::size_t>(column)]));
        }
    }
}

}  // namespace

ParseResult scanIntoGrid(GridState& state, InputFormat format) {
    if (format.csvMarked && format.quotedMarked) {
        return scanQuotedIntoGrid(state);
    }
    std::fill(state.ColWidth.begin(), state.ColWidth.end(), 0);
    const char* source = state.SourceText ? state.SourceText.get() : "";
    return guardedStep([&] {
        GridFields cells(state);
        return PlainScanner<GridFields>(format, {source, std::strlen(source)}, cells).scan();
    });
}

ParseResult parseIntoGrid(GridState& state, InputFormat format) {
    if (format.csvMarked && format.quotedMarked) {
        return parseQuotedIntoGrid(state);
    }
    const ParseResult scan = scanIntoGrid(state, format);
    if (!scan.ok()) {
        return scan;
    }
    return guardedStep([&] {
        grid_steps::roundToWholeGlyphs(state);
        alignCells(state);
        return ParseFailure::None;
    });
}

}  // namespace ruleweave::test
