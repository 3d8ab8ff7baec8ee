// Random cells written as a table in random options, then read back: the
// same cells. The first four bytes choose the line type, the layout, the
// rules between the records, Markdown and the code the text is held in; each
// byte after them adds a piece of text to the cell, ends the cell or ends the
// record.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "core/conversion_state.h"
#include "core/cp932.h"
#include "core/delimited_text.h"
#include "core/table_measure.h"
#include "core/table_reader.h"
#include "core/text_pieces.h"
#include "tests/support/converted_table.h"
#include "tests/support/fuzz_check.h"
#include "tests/support/fuzz_source.h"

using namespace ruleweave;
using namespace ruleweave::test;

namespace {

using Records = std::vector<std::vector<std::string>>;

// Text of every kind a cell holds: the verticals and the other rule glyphs
// of each line type, Markdown's markup, CSV's quotes and commas, numbers,
// full-width and half-width text, spaces and line feeds.
const std::string_view kPieces[] = {
    "a",  "Z",  "1", "-",  "+",  "|", ",",  "\"", " ", "\n", "\\", "*", "<br>", "`",    "&",
    "#",  "0",  ".", "漢", "字", "ｶ", "ﾅ",  "　", "│", "┃",  "─",  "━", "┼",    "╋",    "┠",
    "ソ", "ポ", "Ω", "〜", "¥",  "!", "12", "[",  "]", "_",  ":",  "~", "<",    "&lt;",
};

bool isEdge(char byte) noexcept {
    return byte == ' ' || byte == '\n';
}

// The writer pads with spaces and cuts nothing at a line feed the reader
// could tell from its own: a cell's lines lose their spaces at both ends,
// and the cell its line feeds at both ends.
std::string normalised(std::string_view cell) {
    std::string result;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(cell.find('\n', start), cell.size());
        std::string_view line = cell.substr(start, end - start);
        while (!line.empty() && line.front() == ' ') {
            line.remove_prefix(1);
        }
        while (!line.empty() && line.back() == ' ') {
            line.remove_suffix(1);
        }
        result += line;
        if (end == cell.size()) {
            break;
        }
        result += '\n';
        start = end + 1;
    }
    while (!result.empty() && isEdge(result.back())) {
        result.pop_back();
    }
    result.erase(0, result.find_first_not_of('\n') == std::string::npos
                        ? result.size()
                        : result.find_first_not_of('\n'));
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) {
        return 0;
    }
    const int lineType = data[0] % 4 + 1;
    const WidthCounting layouts[] = {WidthCounting::bytes(),
                                     WidthCounting::terminalColumns(AmbiguousWidth::Narrow),
                                     WidthCounting::terminalColumns(AmbiguousWidth::Wide)};
    const TextCode code = data[1] % 2 == 0 ? TextCode::Cp932 : TextCode::Utf8;
    const WidthCounting counting = layouts[data[1] / 2 % 3].of(code);
    ConversionState state;
    state.sourceCode = code;
    TableForm form;
    form.rules = data[2] % 2 == 0 ? TableForm::Rules::All : TableForm::Rules::HeadingOnly;
    form.markdown = data[3] % 4 == 0;

    Records records(1, std::vector<std::string>(1));
    for (std::size_t at = 4; at < size; ++at) {
        const std::uint8_t byte = data[at];
        if (byte == 0xFF && records.size() < 40) {
            records.emplace_back(1);
        } else if (byte == 0xFE && records.back().size() < 12) {
            records.back().emplace_back();
        } else if (records.back().back().size() < 60) {
            const std::string_view piece = kPieces[byte % std::size(kPieces)];
            records.back().back() +=
                code == TextCode::Utf8 ? std::string(piece) : utf8ToCp932(piece).bytes;
        }
    }
    std::size_t columns = 0;
    for (const auto& record : records) {
        columns = std::max(columns, record.size());
    }
    // Below the one rule inside a table, every line is a record: the
    // records there are one line tall, unless a rule runs under each.
    const bool oneRuleInside = form.rules == TableForm::Rules::HeadingOnly || records.size() == 2;
    for (std::size_t record = 0; record < records.size(); ++record) {
        records[record].resize(columns);
        for (std::string& cell : records[record]) {
            cell = normalised(cell);
            if (record > 0 && oneRuleInside && !form.markdown) {
                std::replace(cell.begin(), cell.end(), '\n', '.');
            }
        }
    }
    std::string source;
    for (const auto& record : records) {
        appendCsvRecord(record, "\n", source);
    }

    loadSource(state, source, lineType);
    ConversionRequest request = writersBytes(InputFormat::quotedCsv(), counting);
    request.form = form;
    std::string written;
    const ConversionResult result = convertedTable(state, request, written);
    if (!result.parse.ok()) {
        return 0;
    }
    FUZZ_CHECK(result.outcome == ConversionResult::Outcome::TableWritten);
    const std::string table = "text before\n" + written + "text after\n";

    // Markdown is written in UTF-8 whatever the source's code.
    const TextCode tableCode = form.markdown ? TextCode::Utf8 : code;
    if (form.markdown && code == TextCode::Cp932) {
        for (auto& record : records) {
            for (std::string& cell : record) {
                cell = cp932ToUtf8(cell);
            }
        }
    }
    const std::vector<ReadTable> tables = readTables(table, tableCode);
    // The table goes with a failed check, to show what was read.
    if (tables.size() != 1 || tables[0].records != records) {
        std::fwrite(table.data(), 1, table.size(), stderr);
    }
    FUZZ_CHECK(tables.size() == 1);
    FUZZ_CHECK(tables[0].firstLine == 1);
    FUZZ_CHECK(tables[0].lineType == (form.markdown ? ReadTable::kMarkdownTable : lineType) ||
               (columns == 1 && lineType == 3));
    FUZZ_CHECK(tables[0].records == records);
    return 0;
}
