#include "parser.h"

#include <algorithm>
#include <cstring>

#include "parse_steps.h"
#include "plain_scanner.h"
#include "quoted_csv_parser.h"

namespace ruleweave {

namespace {

using parse_steps::kPaddingRoom;

// Stores each field's text in its data cell.
class GridFields {
public:
    explicit GridFields(ConversionState& state) : m_state(state) {}

    void endField(int fieldIndex, std::string_view text) {
        const std::int32_t width = parse_steps::widen(m_state, fieldIndex, text.size());
        // The column's width so far is usually its final one: keep room for
        // padding to it, evening it and the vertical line behind, so the
        // cell is written once and never moves.
        m_state.Cells.set(2 * m_state.RowCount + 1, 2 * fieldIndex + 1, text,
                          static_cast<std::size_t>(width) + kPaddingRoom);
    }

    ParseFailure endRecord(int lastField) { return parse_steps::countRecord(m_state, lastField); }

private:
    ConversionState& m_state;
};

void alignCells(ConversionState& state) {
    for (int record = 0; record < state.RowCount; ++record) {
        for (int column = 0; column < state.ColCount; ++column) {
            parse_steps::alignCell(
                state, 2 * record + 1, 2 * column + 1,
                static_cast<std::size_t>(state.ColWidth[static_cast<std::size_t>(column)]));
        }
    }
}

}  // namespace

ParseResult ScanSource(ConversionState& state, InputFormat format) {
    if (format.csvMarked && format.quotedMarked) {
        return ScanQuotedCsv(state);
    }
    state.ColWidth.fill(0);
    const char* source = state.SourceText ? state.SourceText.get() : "";
    return guardedStep([&] {
        GridFields cells(state);
        return PlainScanner<GridFields>(format, {source, std::strlen(source)}, cells).scan();
    });
}

ParseResult ParseSource(ConversionState& state, InputFormat format) {
    if (format.csvMarked && format.quotedMarked) {
        return ParseQuotedCsv(state);
    }
    const ParseResult scan = ScanSource(state, format);
    if (!scan.ok()) {
        return scan;
    }
    return guardedStep([&] {
        parse_steps::evenWidths(state);
        alignCells(state);
        return ParseFailure::None;
    });
}

}  // namespace ruleweave
