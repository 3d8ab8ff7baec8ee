#include "streamed_table.h"

#include <cstring>

#include "parse_steps.h"

namespace ruleweave {

namespace {

std::string_view sourceOf(const ConversionState& state) {
    const char* source = state.SourceText ? state.SourceText.get() : "";
    return {source, std::strlen(source)};
}

// Widens the columns and counts the records, storing nothing.
class Measure {
public:
    explicit Measure(ConversionState& state) : m_state(state) {}
    void endField(int fieldIndex, std::string_view text) {
        parse_steps::widen(m_state, fieldIndex, text.size());
    }
    ParseFailure endRecord(int lastField) { return parse_steps::countRecord(m_state, lastField); }

private:
    ConversionState& m_state;
};

}  // namespace

ParseResult MeasureSource(ConversionState& state, InputFormat format) {
    state.ColWidth.fill(0);
    Measure measure(state);
    const ParseFailure failure = PlainScanner<Measure>(format, sourceOf(state), measure).scan();
    if (failure != ParseFailure::None) {
        return {failure};
    }
    parse_steps::evenWidths(state);
    return {};
}

StreamedTable::StreamedTable(const ConversionState& state, InputFormat format, int lineType)
    : m_state(state),
      m_glyphs(glyphsFor(lineType)),
      m_dataLine(state, m_glyphs),
      m_scanner(format, sourceOf(state), m_dataLine) {}

void StreamedTable::appendLine(int row, std::string_view lineEnd, std::string& out) {
    const GlyphSet& g = m_glyphs;
    if (row % 2 != 0) {
        m_dataLine.startLine(out);
        m_scanner.scanRecord();
    } else if (row == 0) {
        appendRule(g.topLeft, g.topHorizontal, g.topJoint, g.topRight, out);
    } else if (row == 2 * m_state.RowCount) {
        appendRule(g.bottomLeft, g.bottomHorizontal, g.bottomJoint, g.bottomRight, out);
    } else {
        appendRule(g.separatorLeft, g.separatorHorizontal, g.separatorCross, g.separatorRight, out);
    }
    out += lineEnd;
}

void StreamedTable::appendRule(std::string_view left, std::string_view horizontal,
                               std::string_view joint, std::string_view right,
                               std::string& out) const {
    out += left;
    for (int column = 0; column < m_state.ColCount; ++column) {
        const int run = m_state.ColWidth[static_cast<std::size_t>(column)] / m_glyphs.glyphWidth;
        for (int i = 0; i < run; ++i) {
            out += horizontal;
        }
        out += column == m_state.ColCount - 1 ? right : joint;
    }
}

void StreamedTable::DataLine::startLine(std::string& out) {
    m_out = &out;
    out += m_glyphs.leftVertical;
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
    std::string& out = *m_out;
    if (text.size() < width) {
        const std::size_t fill = width - text.size();
        if (IsNumericText(text)) {
            out.append(fill, ' ');
            out += text;
        } else {
            out += text;
            out.append(fill, ' ');
        }
    } else {
        out += text;
    }
    out += column == m_state.ColCount - 1 ? m_glyphs.rightVertical : m_glyphs.innerVertical;
}

}  // namespace ruleweave
