// The grid's parser, renderer and row joining on arbitrary bytes, and the engine's measure
// and table writing against them.
// The first byte chooses the line type (bits 0-1), the input format (bit 2) and the number
// rule (bit 3); the rest is the source text. The grid aligns by the plain rule: under the
// Japanese one the engine's lines differ from it only in where each cell's spaces go.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "core/conversion_state.h"
#include "core/format_recognition.h"
#include "core/table_measure.h"
#include "tests/support/converted_table.h"
#include "tests/support/fuzz_check.h"
#include "tests/support/fuzz_source.h"
#include "tests/support/grid/grid_parser.h"
#include "tests/support/grid/grid_renderer.h"

using namespace ruleweave;
using namespace ruleweave::test;

namespace {

// Records and the widest record of a text the parser accepted, counted independently.
struct Shape {
    int records = 0;
    int columns = 0;
};

std::string withoutSpaces(std::string_view line) {
    std::string kept;
    std::remove_copy(line.begin(), line.end(), std::back_inserter(kept), ' ');
    return kept;
}

Shape shapeOf(std::string_view text, char separator) {
    Shape shape;
    int fields = 1;
    for (const char byte : text) {
        if (byte == separator) {
            ++fields;
        } else if (byte == '\n') {
            ++shape.records;
            shape.columns = std::max(shape.columns, fields);
            fields = 1;
        }
    }
    return shape;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const int lineType = data[0] % 4 + 1;
    const bool tab = (data[0] & 4) != 0;
    const InputFormat format = tab ? InputFormat::tab() : InputFormat::csv();
    const bool japanese = (data[0] & 8) != 0;
    const std::string loaded =
        loadedText(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    const std::string_view text = loaded;

    // Recognition gives TAB, or the checked format with quotes read or not.
    const InputFormat recognised = recogniseFormat(text, format);
    FUZZ_CHECK(recognised.tabMarked != recognised.csvMarked);
    FUZZ_CHECK(recognised.tabMarked || format.csvMarked);

    // One state for every input, as the window keeps its grid between conversions.
    static GridState state;
    loadSource(state, text, lineType);
    const ParseResult result = parseIntoGrid(state, format);
    state.SourceText.reset();
    // Measured by the engine, the text is accepted or refused alike.
    ConversionState streamed;
    TableForm form;
    form.numbers = japanese ? NumberRule::Japanese : NumberRule::Plain;
    loadSource(streamed, text, lineType);
    const ParseResult measure = measured(streamed, format, WidthCounting::bytes(), {}, form).parse;
    FUZZ_CHECK(measure.failure == result.failure);
    if (!result.ok()) {
        FUZZ_CHECK(std::strncmp(result.message(), "\n\n", 2) == 0);
        return 0;
    }

    const Shape shape = shapeOf(text, tab ? '\t' : ',');
    FUZZ_CHECK(state.RowCount == shape.records);
    FUZZ_CHECK(state.ColCount == shape.columns);
    FUZZ_CHECK(state.RowCount <= 4999 && state.ColCount <= 255);
    for (int column = 0; column < state.ColCount; ++column) {
        const int width = state.ColWidth[static_cast<std::size_t>(column)];
        FUZZ_CHECK(width >= 0 && width <= 256);
        FUZZ_CHECK(lineType == 4 || width % 2 == 0);
        for (int record = 0; record < state.RowCount; ++record) {
            FUZZ_CHECK(state.Cells.cell(2 * record + 1, 2 * column + 1).size() ==
                       static_cast<std::size_t>(width));
        }
    }

    drawGridRules(state, lineType);
    const GlyphSet& glyphs = *glyphsFor(lineType);
    const std::size_t glyph = glyphs.topLeft.size();
    std::size_t length = glyph;
    for (int column = 0; column < state.ColCount; ++column) {
        length +=
            static_cast<std::size_t>(state.ColWidth[static_cast<std::size_t>(column)]) + glyph;
    }
    std::string joined;
    std::string written;
    ConversionRequest request = writersBytes(format);
    request.form = form;
    FUZZ_CHECK(convertedTable(streamed, request, written).outcome ==
               ConversionResult::Outcome::TableWritten);
    const std::vector<std::string> writtenLines = linesOf(written);
    FUZZ_CHECK(writtenLines.size() == static_cast<std::size_t>(state.lineCount()));
    for (int row = 0; row < state.lineCount(); ++row) {
        const String line = state.JoinRow(row);
        FUZZ_CHECK(line.size() == length);
        joined.clear();
        state.appendJoinedRow(row, joined);
        FUZZ_CHECK(line == joined);
        const std::string& streamedLine = writtenLines[static_cast<std::size_t>(row)];
        if (japanese) {
            FUZZ_CHECK(streamedLine.size() == joined.size());
            FUZZ_CHECK(withoutSpaces(streamedLine) == withoutSpaces(joined));
        } else {
            FUZZ_CHECK(streamedLine == joined);
        }
    }
    FUZZ_CHECK(state.JoinRow(0).view().substr(0, glyph) == glyphs.topLeft);
    return 0;
}
