#include "streamed_table.h"

#include <cstring>
#include <stdexcept>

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
      m_separator(rule(m_glyphs.separatorLeft, m_glyphs.separatorHorizontal,
                       m_glyphs.separatorCross, m_glyphs.separatorRight)),
      m_dataLine(state, m_glyphs),
      m_scanner(format, sourceOf(state), m_dataLine) {}

void StreamedTable::appendLine(int row, std::string_view lineEnd, std::string& out) {
    const GlyphSet& g = m_glyphs;
    if (row % 2 != 0) {
        m_dataLine.startLine(out);
        m_scanner.scanRecord();
    } else if (row == 0) {
        out += rule(g.topLeft, g.topHorizontal, g.topJoint, g.topRight);
    } else if (row == 2 * m_state.RowCount) {
        out += rule(g.bottomLeft, g.bottomHorizontal, g.bottomJoint, g.bottomRight);
    } else {
        out += m_separator;
    }
    out += lineEnd;
}

std::string StreamedTable::rule(std::string_view left, std::string_view horizontal,
                                std::string_view joint, std::string_view right) const {
    std::string line(left);
    for (int column = 0; column < m_state.ColCount; ++column) {
        const int run = m_state.ColWidth[static_cast<std::size_t>(column)] / m_glyphs.glyphWidth;
        for (int i = 0; i < run; ++i) {
            line += horizontal;
        }
        line += column == m_state.ColCount - 1 ? right : joint;
    }
    return line;
}

StreamedTable::DataLine::DataLine(const ConversionState& state, const GlyphSet& glyphs)
    : m_state(state), m_glyphs(glyphs) {
    // Every cell is padded to its column's width, which no text exceeds.
    m_length = glyphs.leftVertical.size();
    for (int column = 0; column < state.ColCount; ++column) {
        m_length += static_cast<std::size_t>(state.ColWidth[static_cast<std::size_t>(column)]);
        m_length += column == state.ColCount - 1 ? glyphs.rightVertical.size()
                                                 : glyphs.innerVertical.size();
    }
}

void StreamedTable::DataLine::startLine(std::string& out) {
    const std::size_t start = out.size();
    out.resize(start + m_length);
    m_at = out.data() + start;
    std::memcpy(m_at, m_glyphs.leftVertical.data(), m_glyphs.leftVertical.size());
    m_at += m_glyphs.leftVertical.size();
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
    if (text.size() > width || column >= m_state.ColCount) {
        // Only a table measured in another format could get here: the line has no room.
        throw std::logic_error("text wider than its measured column");
    }
    const std::size_t fill = width - text.size();
    const bool padInFront = fill > 0 && IsNumericText(text);
    if (padInFront) {
        std::memset(m_at, ' ', fill);
        m_at += fill;
    }
    if (!text.empty()) {
        std::memcpy(m_at, text.data(), text.size());
        m_at += text.size();
    }
    if (fill > 0 && !padInFront) {
        std::memset(m_at, ' ', fill);
        m_at += fill;
    }
    const std::string_view vertical =
        column == m_state.ColCount - 1 ? m_glyphs.rightVertical : m_glyphs.innerVertical;
    std::memcpy(m_at, vertical.data(), vertical.size());
    m_at += vertical.size();
}

}  // namespace ruleweave
