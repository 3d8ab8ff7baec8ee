#pragma once

#include <string>
#include <string_view>

#include "conversion_state.h"
#include "parser.h"
#include "plain_scanner.h"
#include "renderer.h"

namespace ruleweave {

// ParseSource for a program that only writes the table out: RowCount,
// ColCount and the evened ColWidth as ParseSource sets them, and the same
// failures, but no cell is stored. Plain CSV or TAB text only.
ParseResult MeasureSource(ConversionState& state, InputFormat format);

// The lines of a table that MeasureSource accepted, made straight from the
// source text: byte for byte what ParseSource, DrawRules and appendTextLines
// give, without the grid's memory. The data lines read the text a second
// time, one record each, so they must be asked for in order; the rules may be
// asked for in any order. SourceText must outlive the table.
class StreamedTable {
public:
    StreamedTable(const ConversionState& state, InputFormat format, int lineType);

    int lineCount() const noexcept { return m_state.lineCount(); }
    // Appends line `row`, then `lineEnd`, to `out`.
    void appendLine(int row, std::string_view lineEnd, std::string& out);

private:
    // Writes each field of a record padded to its column, with the vertical
    // behind it, into a line whose length the widths fix.
    class DataLine {
    public:
        DataLine(const ConversionState& state, const GlyphSet& glyphs);
        void startLine(std::string& out);
        void endField(int fieldIndex, std::string_view text);
        ParseFailure endRecord(int lastField);

    private:
        void appendCell(int column, std::string_view text);

        const ConversionState& m_state;
        const GlyphSet& m_glyphs;
        std::size_t m_length = 0;
        char* m_at = nullptr;
    };

    std::string rule(std::string_view left, std::string_view horizontal, std::string_view joint,
                     std::string_view right) const;

    const ConversionState& m_state;
    const GlyphSet& m_glyphs;
    // Half of a table's lines are this same rule.
    const std::string m_separator;
    DataLine m_dataLine;
    PlainScanner<DataLine> m_scanner;
};

}  // namespace ruleweave
