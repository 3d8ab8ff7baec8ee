#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/conversion.h"
#include "core/table_measure.h"
#include "core/text_pieces.h"

// Tables made through the driver, as the window and ruleweave-cli make them,
// for tests and fuzz targets alike.
namespace ruleweave::test {

// Where a test's table goes: every byte kept.
class StringOutput final : public TableOutput {
public:
    bool write(std::string_view bytes) override {
        text.append(bytes);
        return true;
    }
    std::string text;
};

// A request for the table's bytes as its writer makes them: Shift_JIS
// output of a text taken as decoded from Unicode passes the text's own
// bytes through unchanged, code page 932 or UTF-8 alike.
inline ConversionRequest writersBytes(InputFormat format = InputFormat::csv(),
                                      WidthCounting counting = WidthCounting::bytes(),
                                      std::string_view lineEnd = "\n", TableLimits limits = {}) {
    ConversionRequest request;
    request.format = format;
    request.counting = counting;
    request.output = OutputEncoding::ShiftJis;
    request.lineEnd = lineEnd;
    request.limits = limits;
    return request;
}

// The driver's conversion of `text` in the state's LineType, as the window
// asks for it; its bytes in `table`.
inline ConversionResult convertedTable(ConversionState& state, ConversionRequest request,
                                       TextPieces& text, std::string& table) {
    StringOutput output;
    request.lineType = state.LineType;
    ConversionResult result = convertText(state, request, text, true, output);
    table = output.text;
    return result;
}

// The same over state.SourceText.
inline ConversionResult convertedTable(ConversionState& state, const ConversionRequest& request,
                                       std::string& table) {
    WholeText text(state);
    return convertedTable(state, request, text, table);
}

// The measure of `text` for a ruled table of `form` in the state's LineType.
inline Measured measured(ConversionState& state, TextPieces& text, InputFormat format,
                         WidthCounting counting = WidthCounting::bytes(),
                         const TableLimits& limits = {}, const TableForm& form = {}) {
    const TableRequest request =
        tableRequest(format, state.LineType, form, counting.of(state.sourceCode), limits);
    return ParseSource(state, request, text);
}

// The same over state.SourceText.
inline Measured measured(ConversionState& state, InputFormat format,
                         WidthCounting counting = WidthCounting::bytes(),
                         const TableLimits& limits = {}, const TableForm& form = {}) {
    WholeText text(state);
    return measured(state, text, format, counting, limits, form);
}

// The text lines of `table`, each without its line feed.
inline std::vector<std::string> linesOf(std::string_view table) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < table.size();) {
        const std::size_t end = std::min(table.find('\n', start), table.size());
        lines.emplace_back(table.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace ruleweave::test
