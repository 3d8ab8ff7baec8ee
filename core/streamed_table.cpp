#include "streamed_table.h"

#include <cstring>

#include "display_width.h"
#include "parse_steps.h"
#include "terminal_layout.h"
#include "utf8_sequence.h"

namespace ruleweave {

namespace {

// Widens the columns and counts the records, storing nothing. A record's
// widths count once it ends; fields after the last line feed count only in
// the desktop layout, as the grid's parse measures them there.
class Measure {
public:
    Measure(ConversionState& state, WidthCounting counting)
        : m_state(state), m_counting(counting) {}

    // A text that cannot be wider than its column already is needs no closer
    // look: after the first records, that is most of them.
    void endField(int fieldIndex, std::string_view text) {
        const auto field = static_cast<std::size_t>(fieldIndex);
        const std::size_t most = m_counting.atMost(text.size());
        m_widths[field] = most <= static_cast<std::size_t>(m_state.ColWidth[field])
                              ? most
                              : m_counting.of(text, m_state.SourceForms);
        m_fields = fieldIndex + 1;
    }

    ParseFailure endRecord(int lastField) {
        widenToRecord();
        return parse_steps::countRecord(m_state, lastField);
    }

    void endText() {
        if (!m_counting.countsColumns()) {
            widenToRecord();
        }
    }

private:
    void widenToRecord() {
        for (int field = 0; field < m_fields; ++field) {
            parse_steps::widen(m_state, field, m_widths[static_cast<std::size_t>(field)]);
        }
        m_fields = 0;
    }

    ConversionState& m_state;
    const WidthCounting m_counting;
    std::size_t m_widths[parse_steps::kMaxFields] = {};
    int m_fields = 0;
};

}  // namespace

// ASCII printed as it is takes a column a byte in both layouts: most fields
// of a table need no look at their characters.
std::size_t WidthCounting::of(std::string_view text, const LookAlikeForms& forms) const {
    if (!m_terminal) {
        return text.size();
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    if (!forms.restoresAny() && asciiRunEnd(bytes, 0, text.size()) == text.size()) {
        return text.size();
    }
    return printedColumns(text, forms, m_ambiguous);
}

void WidthCounting::evenWidths(ConversionState& state) const {
    if (m_terminal) {
        evenTerminalWidths(state, m_ambiguous);
    } else {
        parse_steps::evenWidths(state);
    }
}

int WidthCounting::glyphWidth(int lineType) const {
    return m_terminal ? ruleGlyphColumns(lineType, m_ambiguous) : glyphsFor(lineType).glyphWidth;
}

ParseResult MeasureSource(ConversionState& state, InputFormat format, WidthCounting counting) {
    WholeText text(state);
    return MeasureSource(state, format, counting, text);
}

ParseResult MeasureSource(ConversionState& state, InputFormat format, WidthCounting counting,
                          TextPieces& text) {
    // Counted afresh: no cell is stored that clearing would have to empty.
    state.RowCount = 0;
    state.ColCount = 0;
    state.ColWidth.fill(0);
    Measure measure(state, counting);
    PlainScanner<Measure> scanner(format, text.next(), measure);
    for (;;) {
        const ParseFailure failure = scanner.scan();
        if (failure != ParseFailure::None) {
            return {failure};
        }
        const std::string_view piece = text.next();
        if (piece.empty()) {
            break;
        }
        scanner.continueIn(piece);
    }
    measure.endText();
    counting.evenWidths(state);
    return {};
}

StreamedTable::StreamedTable(const ConversionState& state, InputFormat format, int lineType,
                             WidthCounting counting, TextPieces& text)
    : m_state(state),
      m_text(text),
      m_glyphs(glyphsFor(lineType)),
      m_glyphWidth(counting.glyphWidth(lineType)),
      m_separator(rule(m_glyphs.separatorLeft, m_glyphs.separatorHorizontal,
                       m_glyphs.separatorCross, m_glyphs.separatorRight)),
      m_dataLine(state, m_glyphs, counting),
      m_scanner(format, {}, m_dataLine) {}

bool StreamedTable::appendLine(int row, std::string_view lineEnd, std::string& out) {
    const GlyphSet& g = m_glyphs;
    if (row % 2 != 0) {
        if (!appendDataLine(out)) {
            return false;
        }
        // After the last record, the text must hold no other.
        if (row == 2 * m_state.RowCount - 1 && holdsAnotherRecord()) {
            return false;
        }
    } else if (row == 0) {
        out += rule(g.topLeft, g.topHorizontal, g.topJoint, g.topRight);
    } else if (row == 2 * m_state.RowCount) {
        out += rule(g.bottomLeft, g.bottomHorizontal, g.bottomJoint, g.bottomRight);
    } else {
        out += m_separator;
    }
    out += lineEnd;
    return true;
}

bool StreamedTable::appendDataLine(std::string& out) {
    if (m_scanner.atEnd()) {
        const std::string_view piece = m_text.next();
        if (piece.empty()) {
            return false;
        }
        m_scanner.continueIn(piece);
    }
    m_dataLine.startLine(out);
    const ParseFailure failure = m_scanner.scanRecord();
    m_dataLine.finishLine();
    return failure == ParseFailure::None && m_dataLine.fitted();
}

bool StreamedTable::holdsAnotherRecord() {
    return m_scanner.holdsLineFeed() || !m_text.next().empty();
}

std::string StreamedTable::rule(std::string_view left, std::string_view horizontal,
                                std::string_view joint, std::string_view right) const {
    std::string line(left);
    for (int column = 0; column < m_state.ColCount; ++column) {
        const int run = m_state.ColWidth[static_cast<std::size_t>(column)] / m_glyphWidth;
        for (int i = 0; i < run; ++i) {
            line += horizontal;
        }
        line += column == m_state.ColCount - 1 ? right : joint;
    }
    return line;
}

StreamedTable::DataLine::DataLine(const ConversionState& state, const GlyphSet& glyphs,
                                  WidthCounting counting)
    : m_state(state), m_glyphs(glyphs), m_counting(counting) {
    m_usualLength = glyphs.leftVertical.size();
    for (int column = 0; column < state.ColCount; ++column) {
        m_usualLength += static_cast<std::size_t>(state.ColWidth[static_cast<std::size_t>(column)]);
        m_usualLength += column == state.ColCount - 1 ? glyphs.rightVertical.size()
                                                      : glyphs.innerVertical.size();
    }
}

// The line is sized once for its usual length and written in place; in the
// desktop layout that is its exact length.
void StreamedTable::DataLine::startLine(std::string& out) {
    m_out = &out;
    m_fitted = true;
    m_used = out.size();
    out.resize(m_used + m_usualLength);
    std::memcpy(take(m_glyphs.leftVertical.size()), m_glyphs.leftVertical.data(),
                m_glyphs.leftVertical.size());
}

void StreamedTable::DataLine::finishLine() {
    m_out->resize(m_used);
}

char* StreamedTable::DataLine::take(std::size_t count) {
    if (m_used + count > m_out->size()) {
        m_out->resize(m_used + count + m_usualLength);
    }
    char* room = m_out->data() + m_used;
    m_used += count;
    return room;
}

void StreamedTable::DataLine::endField(int fieldIndex, std::string_view text) {
    appendCell(fieldIndex, text);
}

// A record with fewer fields than the table has columns gets empty cells.
ParseFailure StreamedTable::DataLine::endRecord(int lastField) {
    for (int column = lastField + 1; column < m_state.ColCount; ++column) {
        appendCell(column, {});
    }
    return ParseFailure::None;
}

// Numbers are padded in front (right alignment), other text behind.
void StreamedTable::DataLine::appendCell(int column, std::string_view text) {
    const auto width = static_cast<std::size_t>(m_state.ColWidth[static_cast<std::size_t>(column)]);
    const std::size_t taken = m_counting.of(text, m_state.SourceForms);
    if (taken > width || column >= m_state.ColCount) {
        m_fitted = false;
        return;
    }
    const std::size_t fill = width - taken;
    const bool padInFront = fill > 0 && IsNumericText(text);
    const std::string_view vertical =
        column == m_state.ColCount - 1 ? m_glyphs.rightVertical : m_glyphs.innerVertical;
    char* at = take(fill + text.size() + vertical.size());
    if (padInFront) {
        std::memset(at, ' ', fill);
        at += fill;
    }
    if (!text.empty()) {
        std::memcpy(at, text.data(), text.size());
        at += text.size();
    }
    if (fill > 0 && !padInFront) {
        std::memset(at, ' ', fill);
        at += fill;
    }
    std::memcpy(at, vertical.data(), vertical.size());
}

}  // namespace ruleweave
