// The terminal layout on arbitrary bytes. The first byte chooses the line type (bits 0-1),
// the input format (bit 2) and whether ambiguous characters are wide (bit 3); the rest is
// the source text. It must reject exactly what the desktop layout rejects, pad every data
// cell to its column's display width and draw every rule as wide as the table; the
// driver must write the grid's lines.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "core/conversion_state.h"
#include "core/display_width.h"
#include "core/table_measure.h"
#include "tests/support/converted_table.h"
#include "tests/support/fuzz_check.h"
#include "tests/support/fuzz_source.h"
#include "tests/support/grid/grid_parser.h"
#include "tests/support/grid/grid_terminal_layout.h"

using namespace ruleweave;
using namespace ruleweave::test;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const int lineType = data[0] % 4 + 1;
    const InputFormat format = (data[0] & 4) != 0 ? InputFormat::tab() : InputFormat::csv();
    const AmbiguousWidth ambiguous =
        (data[0] & 8) != 0 ? AmbiguousWidth::Wide : AmbiguousWidth::Narrow;
    const std::string loaded =
        loadedText(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    const std::string_view text = loaded;

    static GridState desktop;
    loadSource(desktop, text, lineType);
    const ParseResult desktopResult = parseIntoGrid(desktop, format);
    desktop.SourceText.reset();

    static GridState state;
    loadSource(state, text, lineType);
    const ParseResult result = parseIntoGridForTerminal(state, format, ambiguous);
    state.SourceText.reset();
    FUZZ_CHECK(result.failure == desktopResult.failure);
    if (!result.ok()) {
        return 0;
    }
    FUZZ_CHECK(state.RowCount == desktop.RowCount && state.ColCount == desktop.ColCount);

    const int glyph = ruleGlyphColumns(lineType, ambiguous);
    std::size_t tableWidth = static_cast<std::size_t>(glyph);
    for (int column = 0; column < state.ColCount; ++column) {
        const int width = state.ColWidth[static_cast<std::size_t>(column)];
        FUZZ_CHECK(width % glyph == 0);
        tableWidth += static_cast<std::size_t>(width + glyph);
        for (int record = 0; record < state.RowCount; ++record) {
            const std::string_view cell = state.Cells.cell(2 * record + 1, 2 * column + 1);
            FUZZ_CHECK(displayColumns(cell, ambiguous) == static_cast<std::size_t>(width));
        }
    }

    drawGridTerminalRules(state, lineType, ambiguous);
    // Rules hold glyphs alone, so they are measured whole; a data line is its padded cells
    // (checked above) and the verticals.
    for (int row = 0; row < state.lineCount(); row += 2) {
        std::string joined;
        state.appendJoinedRow(row, joined);
        FUZZ_CHECK(displayColumns(joined, ambiguous) == tableWidth);
    }

    ConversionState streamed;
    loadSource(streamed, text, lineType);
    const WidthCounting columns = WidthCounting::terminalColumns(ambiguous);
    std::string written;
    FUZZ_CHECK(convertedTable(streamed, writersBytes(format, columns), written).outcome ==
               ConversionResult::Outcome::TableWritten);
    const std::vector<std::string> writtenLines = linesOf(written);
    FUZZ_CHECK(writtenLines.size() == static_cast<std::size_t>(state.lineCount()));
    for (int row = 0; row < state.lineCount(); ++row) {
        std::string joined;
        state.appendJoinedRow(row, joined);
        FUZZ_CHECK(writtenLines[static_cast<std::size_t>(row)] == joined);
    }
    return 0;
}
