// The terminal layout on a Unicode text kept as UTF-8. The first byte chooses the line type
// (bits 0-1), the input format (bits 2-3: CSV, TAB, quoted CSV) and whether ambiguous
// characters are wide (bit 4); the rest, made valid UTF-8, is the source text. It must
// accept and refuse exactly what the desktop layout does with the same text in Shift_JIS,
// with as many records and columns, and every line it writes must be valid UTF-8 and as
// wide as the first.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/conversion_state.h"
#include "core/cp932.h"
#include "core/display_width.h"
#include "core/source_loading.h"
#include "core/table_measure.h"
#include "tests/support/converted_table.h"
#include "tests/support/fuzz_check.h"

using namespace ruleweave;
using namespace ruleweave::test;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const int lineType = data[0] % 4 + 1;
    const InputFormat formats[] = {InputFormat::csv(), InputFormat::tab(), InputFormat::quotedCsv(),
                                   InputFormat::csv()};
    const InputFormat format = formats[(data[0] >> 2) % 4];
    const AmbiguousWidth ambiguous =
        (data[0] & 16) != 0 ? AmbiguousWidth::Wide : AmbiguousWidth::Narrow;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    ConversionState desktop;
    desktop.LineType = lineType;
    desktop.SourceText = makeSourceText(bytes, InputEncoding::Utf8);
    const ParseResult desktopResult = measured(desktop, format).parse;

    ConversionState kept;
    kept.LineType = lineType;
    kept.SourceText = makeSourceText(bytes, InputEncoding::Utf8, nullptr, TextCode::Utf8);
    kept.sourceCode = TextCode::Utf8;
    const WidthCounting columns = WidthCounting::terminalColumns(ambiguous).of(TextCode::Utf8);
    const ParseResult result = measured(kept, format, columns).parse;
    FUZZ_CHECK(result.failure == desktopResult.failure);
    if (!result.ok()) {
        return 0;
    }
    FUZZ_CHECK(kept.RowCount == desktop.RowCount && kept.ColCount == desktop.ColCount);

    std::string lines;
    FUZZ_CHECK(convertedTable(kept, writersBytes(format, columns), lines).outcome ==
               ConversionResult::Outcome::TableWritten);
    std::string copy = lines;
    FUZZ_CHECK(keepValidUtf8(copy.data(), copy.size()) == lines.size());
    std::size_t width = 0;
    for (std::size_t start = 0; start < lines.size();) {
        const std::size_t end = lines.find('\n', start);
        const std::size_t columnsHere = utf8Columns(lines.substr(start, end - start), ambiguous);
        FUZZ_CHECK(start == 0 || columnsHere == width);
        width = columnsHere;
        start = end + 1;
    }
    return 0;
}
