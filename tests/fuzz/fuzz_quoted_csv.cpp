// The grid's quoted CSV parser, renderer and text lines of tall records on
// arbitrary bytes, and the engine's measure and table writing against them. The
// first byte chooses the line type (bits 0-1); the rest is the source text.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/conversion_state.h"
#include "core/rules.h"
#include "core/table_measure.h"
#include "tests/support/converted_table.h"
#include "tests/support/fuzz_check.h"
#include "tests/support/fuzz_source.h"
#include "tests/support/grid/grid_parser.h"
#include "tests/support/grid/grid_renderer.h"

using namespace ruleweave;
using namespace ruleweave::test;

namespace {

ParseResult parseInto(GridState& state, std::string_view text, InputFormat format, int lineType) {
    loadSource(state, text, lineType);
    const ParseResult result = parseIntoGrid(state, format);
    state.SourceText.reset();
    return result;
}

std::string tableText(const GridState& state) {
    std::string text;
    for (int row = 0; row < state.lineCount(); ++row) {
        state.appendTextLines(row, "\n", text);
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const int lineType = data[0] % 4 + 1;
    const std::string loaded =
        loadedText(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    const std::string_view text = loaded;

    // One state for every input, as the window keeps its grid between conversions.
    static GridState state;
    const ParseResult result = parseInto(state, text, InputFormat::quotedCsv(), lineType);
    const bool noQuotes = text.find('"') == std::string_view::npos;
    // Measured by the engine, the text is accepted or refused alike.
    ConversionState engine;
    loadSource(engine, text, lineType);
    FUZZ_CHECK(measured(engine, InputFormat::quotedCsv()).parse.failure == result.failure);
    if (!result.ok()) {
        FUZZ_CHECK(std::strncmp(result.message(), "\n\n", 2) == 0);
        if (noQuotes) {
            static GridState plain;
            FUZZ_CHECK(parseInto(plain, text, InputFormat::csv(), lineType).failure ==
                       result.failure);
        }
        return 0;
    }
    FUZZ_CHECK(state.RowCount <= 4999 && state.ColCount <= 255);
    int textLines = state.RowCount + 1;
    for (int record = 0; record < state.RowCount; ++record) {
        const int height = state.recordHeight(record);
        FUZZ_CHECK(height >= 1 && height <= 255);
        textLines += height;
    }

    drawGridRules(state, lineType);
    const std::size_t glyph = glyphsFor(lineType)->topLeft.size();
    std::size_t length = glyph;
    for (int column = 0; column < state.ColCount; ++column) {
        const int width = state.ColWidth[static_cast<std::size_t>(column)];
        FUZZ_CHECK(width >= 0 && width <= 256);
        FUZZ_CHECK(lineType == 4 || width % 2 == 0);
        length += static_cast<std::size_t>(width) + glyph;
    }
    const std::string table = tableText(state);
    int lines = 0;
    for (std::size_t start = 0; start < table.size(); ++lines) {
        const std::size_t end = table.find('\n', start);
        FUZZ_CHECK(end - start == length);
        start = end + 1;
    }
    FUZZ_CHECK(lines == textLines);

    // The driver writes the grid's lines, tall records and all.
    std::string written;
    FUZZ_CHECK(convertedTable(engine, writersBytes(InputFormat::quotedCsv()), written).outcome ==
               ConversionResult::Outcome::TableWritten);
    FUZZ_CHECK(written == table);

    // Text without quotes is plain CSV, byte for byte.
    if (noQuotes) {
        static GridState plain;
        FUZZ_CHECK(parseInto(plain, text, InputFormat::csv(), lineType).ok());
        drawGridRules(plain, lineType);
        FUZZ_CHECK(tableText(plain) == table);
    }
    return 0;
}
