#pragma once

#include <string>
#include <string_view>

#include "conversion_state.h"
#include "east_asian_width.h"
#include "parser.h"
#include "plain_scanner.h"
#include "renderer.h"
#include "text_pieces.h"

namespace ruleweave {

// How a layout counts widths: the desktop program's Shift_JIS bytes, or the
// columns a terminal draws for the text as printed (the terminal layout).
class WidthCounting {
public:
    static WidthCounting bytes() { return WidthCounting(false, AmbiguousWidth::Narrow); }
    static WidthCounting terminalColumns(AmbiguousWidth ambiguous) {
        return WidthCounting(true, ambiguous);
    }

    // The width of a cell's code page 932 text; `forms` are the look-alike
    // forms its output restores.
    std::size_t of(std::string_view text, const LookAlikeForms& forms) const;
    // The most a text of `size` bytes can take: a byte of code page 932 is
    // never printed wider than a column, or two with ambiguous characters wide.
    std::size_t atMost(std::size_t size) const noexcept {
        return m_terminal && m_ambiguous == AmbiguousWidth::Wide ? 2 * size : size;
    }
    // Evens ColWidth where the glyphs of the state's LineType need it.
    void evenWidths(ConversionState& state) const;
    // Width one horizontal rule glyph of `lineType` takes.
    int glyphWidth(int lineType) const;
    bool countsColumns() const noexcept { return m_terminal; }

private:
    WidthCounting(bool terminal, AmbiguousWidth ambiguous)
        : m_terminal(terminal), m_ambiguous(ambiguous) {}

    bool m_terminal;
    AmbiguousWidth m_ambiguous;
};

// ParseSource (or ParseSourceForTerminal) for a program that only writes the
// table out: RowCount, ColCount and the evened ColWidth as the parse sets
// them, and the same failures, but no cell is stored. Plain CSV or TAB text only.
ParseResult MeasureSource(ConversionState& state, InputFormat format,
                          WidthCounting counting = WidthCounting::bytes());
// The same, reading `text` in place of state.SourceText.
ParseResult MeasureSource(ConversionState& state, InputFormat format, WidthCounting counting,
                          TextPieces& text);

// The lines of a table that MeasureSource accepted, made straight from the
// source text: byte for byte what the grid's parse, rules and appendTextLines
// give, without the grid's memory. The data lines read `text` a second time,
// from where MeasureSource started reading it, one record each, so they must
// be asked for in order; the rules may be asked for in any order. `text` must
// outlive the table.
class StreamedTable {
public:
    StreamedTable(const ConversionState& state, InputFormat format, int lineType,
                  WidthCounting counting, TextPieces& text);

    int lineCount() const noexcept { return m_state.lineCount(); }
    // Appends line `row`, then `lineEnd`, to `out`. False where the text no
    // longer holds the table that was measured (a file that changed between
    // its readings): the table is then incomplete.
    bool appendLine(int row, std::string_view lineEnd, std::string& out);

private:
    // Writes each field of a record padded to its column, with the vertical
    // behind it.
    class DataLine {
    public:
        DataLine(const ConversionState& state, const GlyphSet& glyphs, WidthCounting counting);
        void startLine(std::string& out);
        void endField(int fieldIndex, std::string_view text);
        ParseFailure endRecord(int lastField);
        void finishLine();
        // Whether every cell of the line fitted its column.
        bool fitted() const noexcept { return m_fitted; }

    private:
        void appendCell(int column, std::string_view text);
        // Room for `count` more bytes of the line; they must then be written.
        char* take(std::size_t count);

        const ConversionState& m_state;
        const GlyphSet& m_glyphs;
        const WidthCounting m_counting;
        // Bytes of a line whose cells are as many bytes as columns wide.
        std::size_t m_usualLength = 0;
        std::string* m_out = nullptr;
        std::size_t m_used = 0;
        bool m_fitted = true;
    };

    bool appendDataLine(std::string& out);
    bool holdsAnotherRecord();

    std::string rule(std::string_view left, std::string_view horizontal, std::string_view joint,
                     std::string_view right) const;

    const ConversionState& m_state;
    TextPieces& m_text;
    const GlyphSet& m_glyphs;
    const int m_glyphWidth;
    // Half of a table's lines are this same rule.
    const std::string m_separator;
    DataLine m_dataLine;
    PlainScanner<DataLine> m_scanner;
};

}  // namespace ruleweave
