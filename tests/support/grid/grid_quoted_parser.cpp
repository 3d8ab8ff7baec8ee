#include "tests/support/grid/grid_quoted_parser.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "core/cell_text.h"
#include "tests/support/grid/grid_parse_steps.h"

namespace ruleweave::test {

namespace {

using grid_steps::kFieldBuffer;
using grid_steps::kPaddingRoom;

// Where the scan stands within a field.
enum Where : unsigned char {
    kUnquoted,       // no opening quote (yet)
    kInQuotes,       // after the opening quote
    kQuoteInQuotes,  // after a quote inside quotes: closing, or the first of ""
    kAfterQuotes,    // after the closing quote
};

// A field's value, as the cell stores it, with its measures.
struct FieldValue {
    // Points into the scanner's m_field or m_value, so it holds only until the next field is
    // gathered.
    std::string_view text;
    std::size_t widest = 0;  // bytes of its longest line
    int lines = 1;
};

class QuotedScanner {
public:
    explicit QuotedScanner(GridState& state) : m_state(state) {}

    // A byte at a time, by the rules as they are written: CR and TAB count
    // for nothing anywhere; inside quotes every other byte is data, a quote
    // ends them or, doubled, stands for one; after a field's closing quote
    // or outside quotes, a comma ends the field, a line feed the record.
    ParseFailure scan(std::string_view text) {
        for (const char byte : text) {
            if (byte == '\r' || byte == '\t') {
                continue;
            }
            if (m_where == kQuoteInQuotes) {
                if (byte == '"') {
                    // The second of "": one quote, still inside the quotes.
                    m_where = kInQuotes;
                    if (!store(byte)) {
                        return ParseFailure::CannotProcess;
                    }
                    continue;
                }
                // The quote before closed the quotes: this byte comes after them.
                m_where = kAfterQuotes;
            }
            ParseFailure failure = ParseFailure::None;
            if (m_where == kInQuotes) {
                if (byte == '"') {
                    m_where = kQuoteInQuotes;
                }
                failure = store(byte) ? ParseFailure::None : ParseFailure::CannotProcess;
            } else if (byte == ',') {
                failure = endFieldAtSeparator();
            } else if (byte == '\n') {
                failure = endRecord();
            } else if (byte == '"' && m_where == kUnquoted) {
                failure = takeQuote();
            } else {
                failure = store(byte) ? ParseFailure::None : ParseFailure::CannotProcess;
            }
            if (failure != ParseFailure::None) {
                return failure;
            }
        }
        // An open quote at the end would drop the rest of the text unseen.
        return m_where == kInQuotes ? ParseFailure::CannotProcess : ParseFailure::None;
    }

private:
    // Keeps a raw byte of the field; false where it fills the field's buffer.
    bool store(char byte) noexcept {
        m_field[m_position++] = byte;
        return m_position < kFieldBuffer;
    }

    // A quote outside quotes opens them where the field holds only bytes up
    // to 0x20 so far; either way it is kept.
    ParseFailure takeQuote() {
        if (std::all_of(m_field, m_field + m_position, isBlankOrControl)) {
            m_where = kInQuotes;
            m_quoted = true;
        }
        return store('"') ? ParseFailure::None : ParseFailure::CannotProcess;
    }

    FieldValue unquotedValue() const {
        std::string_view text(m_field, m_position);
        while (!text.empty() && isBlankOrControl(text.front())) {
            text.remove_prefix(1);
        }
        while (!text.empty() && isBlankOrControl(text.back())) {
            text.remove_suffix(1);
        }
        return {text, text.size(), 1};
    }

    // The bytes between the quotes with "" made one quote, then the bytes
    // above 0x20 after the closing quote.
    FieldValue quotedValue() {
        const char* raw = m_field;
        const char* const rawEnd = m_field + m_position;
        // Needs no check against rawEnd: m_quoted is set only when takeQuote also stores a quote,
        // with nothing but blanks and control bytes before it.
        while (*raw != '"') {
            ++raw;
        }
        ++raw;
        FieldValue value;
        std::size_t size = 0;
        std::size_t lineStart = 0;
        while (raw < rawEnd) {
            const char byte = *raw++;
            if (byte == '"') {
                // A quote followed by another is data; a lone one, or one at the end of the raw
                // bytes, closes. CR and TAB never reach the buffer, so this agrees with the places
                // the scan went through.
                if (raw == rawEnd || *raw != '"') {
                    break;
                }
                ++raw;
            } else if (byte == '\n') {
                // For ab, line feed, cde the break comes at size 2, so widest becomes 2 and
                // lineStart 3. The last line then measures 6 - 3 = 3, and lines is 2.
                value.widest = std::max(value.widest, size - lineStart);
                lineStart = size + 1;
                ++value.lines;
            }
            // Cannot overrun m_value: the opening quote is dropped, so the value is shorter than
            // the raw bytes, which fit a buffer of the same size.
            m_value[size++] = byte;
        }
        for (; raw < rawEnd; ++raw) {
            if (!isBlankOrControl(*raw)) {
                m_value[size++] = *raw;
            }
        }
        value.widest = std::max(value.widest, size - lineStart);
        value.text = std::string_view(m_value, size);
        return value;
    }

    void endField() {
        const FieldValue value = m_quoted ? quotedValue() : unquotedValue();
        std::int32_t& width = m_state.ColWidth[static_cast<std::size_t>(m_fieldIndex)];
        // Raised before the cell is stored, so the room asked for below covers the widest line
        // seen in this column so far.
        if (static_cast<std::int32_t>(value.widest) > width) {
            width = static_cast<std::int32_t>(value.widest);
        }
        m_recordHeight = std::max(m_recordHeight, value.lines);
        // Room for the padding, the rounding to whole glyphs and the vertical line of a
        // single-line cell, so that it is written once and never moves.
        m_state.Cells.set(2 * m_state.RowCount + 1, 2 * m_fieldIndex + 1, value.text,
                          static_cast<std::size_t>(width) + kPaddingRoom);
        m_position = 0;
        m_where = kUnquoted;
        m_quoted = false;
    }

    ParseFailure endFieldAtSeparator() {
        endField();
        return grid_steps::nextField(m_fieldIndex);
    }

    ParseFailure endRecord() {
        endField();
        if (m_recordHeight > 1) {
            auto& heights = m_state.recordHeights;
            // Single-line records add no entry of their own, and the resize fills them in with 1:
            // if record 3 is the first tall one, with two lines, the heights become 1, 1, 1, 2.
            // This precedes countRecord, while RowCount is still this record's index.
            heights.resize(static_cast<std::size_t>(m_state.RowCount) + 1, 1);
            heights.back() = static_cast<std::uint16_t>(m_recordHeight);
            m_recordHeight = 1;
        }
        const ParseFailure failure = grid_steps::countRecord(m_state, m_fieldIndex);
        if (failure == ParseFailure::None) {
            m_fieldIndex = 0;
        }
        return failure;
    }

    GridState& m_state;
    char m_field[kFieldBuffer] = {};
    char m_value[kFieldBuffer] = {};
    std::size_t m_position = 0;
    int m_fieldIndex = 0;
    Where m_where = kUnquoted;
    bool m_quoted = false;
    int m_recordHeight = 1;
};

// Each line of a cell padded to the column's width on its own.
void alignLines(GridState& state, int row, int column, std::size_t width) {
    // A copy, because the cell it is read from is replaced at the end.
    const std::string text(state.Cells.cell(row, column));
    std::string aligned;
    aligned.reserve(text.size() + 8 * width);
    std::size_t start = 0;
    while (true) {
        const std::size_t lineEnd = std::min(text.find('\n', start), text.size());
        const std::string_view line(text.data() + start, lineEnd - start);
        const std::size_t fill = width - line.size();
        if (IsNumericText(line)) {
            aligned.append(fill, ' ');
            aligned += line;
        } else {
            aligned += line;
            aligned.append(fill, ' ');
        }
        if (lineEnd == text.size()) {
            break;
        }
        aligned += '\n';
        start = lineEnd + 1;
    }
    state.Cells.set(row, column, aligned, aligned.size() + kPaddingRoom);
}

void alignCells(GridState& state) {
    for (int record = 0; record < state.RowCount; ++record) {
        const int row = 2 * record + 1;
        const bool tall = state.recordHeight(record) > 1;
        for (int column = 0; column < state.ColCount; ++column) {
            const auto width =
                static_cast<std::size_t>(state.ColWidth[static_cast<std::size_t>(column)]);
            // The height test spares single-line records the search for a line feed. In a tall
            // record, cells of one line still go to alignCell.
            if (tall && state.Cells.cell(row, 2 * column + 1).find('\n') != std::string::npos) {
                alignLines(state, row, 2 * column + 1, width);
            } else {
                grid_steps::alignCell(state, row, 2 * column + 1, width);
            }
        }
    }
}

}  // namespace

ParseResult scanQuotedIntoGrid(GridState& state) {
    // endField only raises widths, so those of an earlier parse have to go first.
    std::fill(state.ColWidth.begin(), state.ColWidth.end(), 0);
    // A missing source reads as empty text, and strlen ends the text at its first zero byte.
    const char* source = state.SourceText ? state.SourceText.get() : "";
    return guardedStep([&] {
        QuotedScanner scanner(state);
        return scanner.scan({source, std::strlen(source)});
    });
}

ParseResult parseQuotedIntoGrid(GridState& state) {
    const ParseResult scan = scanQuotedIntoGrid(state);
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
