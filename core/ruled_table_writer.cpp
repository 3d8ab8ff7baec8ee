#include "ruled_table_writer.h"

#include <cstring>

#include "alignment.h"
#include "record_reading.h"
#include "visible_controls.h"

namespace ruleweave {

namespace {

bool holdsLineFeed(std::string_view text) noexcept {
    return std::memchr(text.data(), '\n', text.size()) != nullptr;
}

}  // namespace

RuledTableWriter::RuledTableWriter(const TableRequest& request, const TableMeasures& table,
                                   const LookAlikeForms& forms, std::string_view lineEnd)
    : m_request(request),
      m_table(table),
      m_rulesBetween(request.form.rules),
      m_forms(forms),
      m_glyphs(*request.glyphs),
      m_counting(request.counting),
      m_rules(DrawRules(table, m_glyphs, request.glyphWidth)),
      m_lineCutter(request.counting, forms, request.wrapWidth, request.format.readsQuotes(),
                   request.form.numbers),
      m_numbers(request.form.numbers),
      m_cellsMayBreak(request.format.readsQuotes()),
      m_showsControls(request.counting.showsControls() && table.mayHoldControls),
      m_lineEnd(lineEnd),
      m_innerVertical(m_glyphs.innerVertical),
      m_rightVertical(m_glyphs.rightVertical) {
    m_usualLength = m_glyphs.leftVertical.size();
    for (int column = 0; column < table.columns; ++column) {
        m_usualLength += table.width(column) + verticalAfter(column).size();
    }
}

void RuledTableWriter::appendRule(const std::string& rule, std::string& out) const {
    out += rule;
    out += m_lineEnd;
}

void RuledTableWriter::appendStart(std::string& out) {
    appendRule(m_rules.top, out);
}

void RuledTableWriter::appendBetween(int record, std::string& out) {
    if (m_rulesBetween == TableForm::Rules::All || record == 1) {
        appendRule(m_rules.separator, out);
    }
}

bool RuledTableWriter::repeatsBetween() const noexcept {
    return m_rulesBetween == TableForm::Rules::All;
}

void RuledTableWriter::appendEnd(std::string& out) {
    // A table of no records is its top rule alone.
    if (m_table.records > 0) {
        appendRule(m_rules.bottom, out);
    }
}

inline void RuledTableWriter::startRecord(int record, std::string& out) {
    m_out = &out;
    m_height = m_table.recordHeight(record);
    m_fitted = true;
    m_fields = 0;
    if (m_height == 1) {
        startLine();
    }
}

inline void RuledTableWriter::addField(int column, std::string_view text) {
    // A record of one line holds no cell that wraps: the measure made it taller.
    if (m_height == 1 && !(m_cellsMayBreak && holdsLineFeed(text))) {
        appendCell(column, text);
        return;
    }
    // A cell of a tall record is kept until the record has ended.
    if (static_cast<std::size_t>(column) >= m_cells.size()) {
        m_cells.resize(static_cast<std::size_t>(column) + 1);
    }
    m_cells[static_cast<std::size_t>(column)].assign(text);
    m_fields = column + 1;
    m_fitted = m_fitted && m_height > 1;
}

inline bool RuledTableWriter::endRecord(int lastField) {
    if (m_height == 1) {
        // A record with fewer fields than the table has columns gets empty cells.
        for (int column = lastField + 1; column < m_table.columns; ++column) {
            appendCell(column, {});
        }
        finishLine();
    } else {
        writeTallRecord();
    }
    return m_fitted;
}

// Line `line` of each kept cell, or nothing where a cell has fewer lines.
void RuledTableWriter::writeTallRecord() {
    if (m_cellLines.size() < static_cast<std::size_t>(m_fields)) {
        m_cellLines.resize(static_cast<std::size_t>(m_fields));
    }
    for (int column = 0; column < m_fields; ++column) {
        auto& lines = m_cellLines[static_cast<std::size_t>(column)];
        m_lineCutter.split(m_cells[static_cast<std::size_t>(column)], lines,
                           m_request.wrapWidthOf(static_cast<std::size_t>(column)));
        if (lines.size() > static_cast<std::size_t>(m_height)) {
            m_fitted = false;
        }
    }
    for (int line = 0; line < m_height; ++line) {
        startLine();
        for (int column = 0; column < m_table.columns; ++column) {
            const CellLine cell = column < m_fields ? lineOf(column, line) : CellLine();
            appendCell(column, cell.text, cell.wrapped);
        }
        finishLine();
    }
}

inline CellLine RuledTableWriter::lineOf(int column, int line) const {
    const auto& lines = m_cellLines[static_cast<std::size_t>(column)];
    return static_cast<std::size_t>(line) < lines.size() ? lines[static_cast<std::size_t>(line)]
                                                         : CellLine();
}

// The line is sized once for its usual length and the spare room, and written
// in place; in the desktop layout that is its exact length.
inline void RuledTableWriter::startLine() {
    m_used = m_out->size();
    m_out->resize(m_used + m_usualLength + kSpareRoom);
    std::memcpy(take(m_glyphs.leftVertical.size()), m_glyphs.leftVertical.data(),
                m_glyphs.leftVertical.size());
}

inline void RuledTableWriter::finishLine() {
    m_out->resize(m_used);
    m_out->append(m_lineEnd);
}

// Room for `count` more bytes of the line; they must then be written.
inline char* RuledTableWriter::take(std::size_t count) {
    if (m_used + count + kSpareRoom > m_out->size()) {
        m_out->resize(m_used + count + m_usualLength + kSpareRoom);
    }
    char* room = m_out->data() + m_used;
    m_used += count;
    return room;
}

// `count` spaces at `at`: a short padding is stored as one word of spaces,
// in the line's spare room, what lies past it written over next.
inline void RuledTableWriter::appendSpaces(char* at, std::size_t count) {
    if (count <= kSpareRoom) {
        static constexpr char kSpaces[kSpareRoom + 1] = "                ";
        static_assert(kSpaces[kSpareRoom - 1] == ' ', "a space for every byte of the room");
        std::memcpy(at, kSpaces, kSpareRoom);
    } else {
        std::memset(at, ' ', count);
    }
}

// The text with its control characters in their caret forms.
inline std::string_view RuledTableWriter::shown(std::string_view text) {
    m_shownText.clear();
    appendShowingControls(text, m_counting.code(), m_shownText);
    return m_shownText;
}

inline void RuledTableWriter::appendCell(int column, std::string_view text, bool wrapped) {
    if (column >= m_table.columns) {
        m_fitted = false;
        return;
    }
    const std::size_t columnWidth = m_table.width(column);
    // Control characters are looked for once: for their width and their forms.
    const ShownControls controls =
        m_showsControls ? shownControlsOf(text, m_counting.code()) : ShownControls{};
    const std::size_t taken = m_counting.ofCharacters(text, m_forms) + controls.extraWidth;
    if (taken > columnWidth) {
        if (!appendCutToOneLine(column, text)) {
            m_fitted = false;
        }
        return;
    }
    const std::size_t fill = columnWidth - taken;
    const bool padInFront =
        fill > 0 && alignmentOf(text, m_numbers, m_counting.code(), wrapped) == Alignment::Right;
    const std::string_view written = controls.any() ? shown(text) : text;
    const PaddedGlyph& vertical = column == m_table.columns - 1 ? m_rightVertical : m_innerVertical;
    char* at = take(fill + written.size() + vertical.size);
    if (padInFront) {
        appendSpaces(at, fill);
        at += fill;
    }
    if (!written.empty()) {
        std::memcpy(at, written.data(), written.size());
        at += written.size();
    }
    if (fill > 0 && !padInFront) {
        appendSpaces(at, fill);
        at += fill;
    }
    if (vertical.fits) {
        std::memcpy(at, vertical.bytes, PaddedGlyph::kRoom);
    } else {
        std::memcpy(at, verticalAfter(column).data(), vertical.size);
    }
}

// A cell one run of spaces too wide for its wrap width is cut there to a
// single line, the spaces left out: the measure found the record one line tall.
bool RuledTableWriter::appendCutToOneLine(int column, std::string_view text) {
    m_lineCutter.split(text, m_oneLine, m_request.wrapWidthOf(static_cast<std::size_t>(column)));
    if (m_oneLine.size() != 1 || m_oneLine.front().text.size() >= text.size()) {
        return false;
    }
    const CellLine line = m_oneLine.front();
    appendCell(column, line.text, line.wrapped);
    return true;
}

std::unique_ptr<RecordReader> RuledTableWriter::recordReader(TextPieces& text, InputFormat format,
                                                             const TableLimits& limits,
                                                             TextCode code) {
    return record_reading::readerFor(*this, text, format, limits, code);
}

}  // namespace ruleweave
