#include "line_writer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "cell_lines.h"
#include "markdown_cells.h"
#include "number_rule.h"
#include "plain_scanner.h"
#include "quoted_scanner.h"
#include "visible_controls.h"

namespace ruleweave {

class LineWriter::RecordLines {
public:
    RecordLines(const ConversionState& state, const GlyphSet& glyphs, WidthCounting counting,
                bool cellsMayBreak)
        : m_state(state),
          m_glyphs(glyphs),
          m_counting(counting),
          m_lineCutter(counting, state.sourceForms, wrapWidthFor(state, counting), cellsMayBreak,
                       state.form.numbers),
          m_wraps(state, counting),
          m_cellsMayBreak(cellsMayBreak),
          m_markdown(state.form.markdown) {
        m_usualLength = glyphs.leftVertical.size();
        for (int column = 0; column < state.ColCount; ++column) {
            m_usualLength += static_cast<std::size_t>(width(column)) + verticalAfter(column).size();
        }
    }

    // The next record goes to `out` as `height` text lines, each followed by `lineEnd`.
    void startRecord(std::string& out, int height, std::string_view lineEnd) {
        m_out = &out;
        m_height = height;
        m_lineEnd = lineEnd;
        m_fitted = true;
        m_fields = 0;
        if (m_height == 1 && !m_markdown) {
            startLine();
        }
    }

    // After the last record: fields and records are only noted, not written.
    void watchForMore() noexcept {
        m_watching = true;
        m_sawRecord = false;
    }
    bool sawRecord() const noexcept { return m_sawRecord; }

    void endField(int fieldIndex, std::string_view text) {
        if (m_watching) {
            return;
        }
        if (m_markdown) {
            appendMarkdownCell(text, m_counting.code(), m_state.sourceForms,
                               m_counting.showsControls(), *m_out);
            m_fields = fieldIndex + 1;
            return;
        }
        // A record of one line holds no cell that wraps: the measure made it taller.
        if (m_height == 1 && !(m_cellsMayBreak && holdsLineFeed(text))) {
            appendCell(fieldIndex, text);
            return;
        }
        // A cell of a tall record is kept until the record has ended.
        if (static_cast<std::size_t>(fieldIndex) >= m_cells.size()) {
            m_cells.resize(static_cast<std::size_t>(fieldIndex) + 1);
        }
        m_cells[static_cast<std::size_t>(fieldIndex)].assign(text);
        m_fields = fieldIndex + 1;
        m_fitted = m_fitted && m_height > 1;
    }

    ParseFailure endRecord(int lastField) {
        if (m_watching) {
            m_sawRecord = true;
            return ParseFailure::None;
        }
        if (m_markdown) {
            endMarkdownRow(lastField);
            return ParseFailure::None;
        }
        if (m_height == 1) {
            // A record with fewer fields than the table has columns gets empty cells.
            for (int column = lastField + 1; column < m_state.ColCount; ++column) {
                appendCell(column, CellLine());
            }
            finishLine();
            return ParseFailure::None;
        }
        writeTallRecord();
        return ParseFailure::None;
    }

    // Whether every cell of the record fitted its column and its height.
    bool fitted() const noexcept { return m_fitted; }

private:
    static bool holdsLineFeed(std::string_view text) noexcept {
        return std::memchr(text.data(), '\n', text.size()) != nullptr;
    }

    std::size_t width(int column) const noexcept {
        return static_cast<std::size_t>(m_state.ColWidth[static_cast<std::size_t>(column)]);
    }

    std::string_view verticalAfter(int column) const noexcept {
        return ruleweave::verticalAfter(m_glyphs, column, m_state.ColCount);
    }

    // A Markdown row is one line whatever its cells hold; a record with
    // fewer fields than the table has columns gets empty cells.
    void endMarkdownRow(int lastField) {
        m_fitted = m_fitted && lastField < m_state.ColCount;
        for (int column = lastField + 1; column < m_state.ColCount; ++column) {
            appendMarkdownCell({}, m_counting.code(), m_state.sourceForms, false, *m_out);
        }
        *m_out += '|';
        m_out->append(m_lineEnd);
    }

    // Line `line` of each kept cell, or nothing where a cell has fewer lines.
    void writeTallRecord() {
        if (m_cellLines.size() < static_cast<std::size_t>(m_fields)) {
            m_cellLines.resize(static_cast<std::size_t>(m_fields));
        }
        for (int column = 0; column < m_fields; ++column) {
            auto& lines = m_cellLines[static_cast<std::size_t>(column)];
            m_lineCutter.split(m_cells[static_cast<std::size_t>(column)], lines,
                               m_wraps.of(static_cast<std::size_t>(column)));
            if (lines.size() > static_cast<std::size_t>(m_height)) {
                m_fitted = false;
            }
        }
        for (int line = 0; line < m_height; ++line) {
            startLine();
            for (int column = 0; column < m_state.ColCount; ++column) {
                appendCell(column, column < m_fields ? lineOf(column, line) : CellLine());
            }
            finishLine();
        }
    }

    CellLine lineOf(int column, int line) const {
        const auto& lines = m_cellLines[static_cast<std::size_t>(column)];
        return static_cast<std::size_t>(line) < lines.size() ? lines[static_cast<std::size_t>(line)]
                                                             : CellLine();
    }

    // The line is sized once for its usual length and written in place; in
    // the desktop layout that is its exact length.
    void startLine() {
        m_used = m_out->size();
        m_out->resize(m_used + m_usualLength);
        std::memcpy(take(m_glyphs.leftVertical.size()), m_glyphs.leftVertical.data(),
                    m_glyphs.leftVertical.size());
    }

    void finishLine() {
        m_out->resize(m_used);
        m_out->append(m_lineEnd);
    }

    // Room for `count` more bytes of the line; they must then be written.
    char* take(std::size_t count) {
        if (m_used + count > m_out->size()) {
            m_out->resize(m_used + count + m_usualLength);
        }
        char* room = m_out->data() + m_used;
        m_used += count;
        return room;
    }

    // The text with its control characters in their caret forms.
    std::string_view shown(std::string_view text) {
        m_shownText.clear();
        appendShowingControls(text, m_counting.code(), m_shownText);
        return m_shownText;
    }

    // Alignment: a number is padded in front (to the right), other text
    // behind, as is each piece of a wrapped line.
    void appendCell(int column, std::string_view text) { appendCell(column, CellLine{text}); }
    void appendCell(int column, CellLine line) {
        const std::string_view text = line.text;
        if (column >= m_state.ColCount) {
            m_fitted = false;
            return;
        }
        const std::size_t columnWidth = width(column);
        // Control characters are looked for once: for their width and their forms.
        const ShownControls controls =
            m_counting.showsControls() ? shownControlsOf(text, m_counting.code()) : ShownControls{};
        const std::size_t taken =
            m_counting.ofCharacters(text, m_state.sourceForms) + controls.extraWidth;
        if (taken > columnWidth) {
            m_fitted = false;
            return;
        }
        const std::size_t fill = columnWidth - taken;
        const bool padInFront = fill > 0 && !line.wrapped &&
                                isNumberText(text, m_state.form.numbers, m_counting.code());
        const std::string_view written = controls.any() ? shown(text) : text;
        const std::string_view vertical = verticalAfter(column);
        char* at = take(fill + written.size() + vertical.size());
        if (padInFront) {
            std::memset(at, ' ', fill);
            at += fill;
        }
        if (!written.empty()) {
            std::memcpy(at, written.data(), written.size());
            at += written.size();
        }
        if (fill > 0 && !padInFront) {
            std::memset(at, ' ', fill);
            at += fill;
        }
        std::memcpy(at, vertical.data(), vertical.size());
    }

    const ConversionState& m_state;
    const GlyphSet& m_glyphs;
    const WidthCounting m_counting;
    const CellLines m_lineCutter;
    const ColumnWraps m_wraps;
    std::string m_shownText;
    const bool m_cellsMayBreak;
    const bool m_markdown;
    // Bytes of a line whose cells are as many bytes as columns wide.
    std::size_t m_usualLength = 0;
    std::string* m_out = nullptr;
    std::size_t m_used = 0;
    std::string_view m_lineEnd;
    int m_height = 1;
    bool m_fitted = true;
    // The cells of a tall record, kept until it ends, and their lines.
    std::vector<std::string> m_cells;
    std::vector<std::vector<CellLine>> m_cellLines;
    int m_fields = 0;
    bool m_watching = false;
    bool m_sawRecord = false;
};

class LineWriter::RecordReader {
public:
    virtual ~RecordReader() = default;
    // Reads on through the end of the next record: false where the text ends
    // or the scan fails first.
    virtual bool readRecord() = 0;
    // Reads the rest of the text: true where it holds another record.
    virtual bool holdsAnotherRecord() = 0;
};

template <typename Scanner>
class LineWriter::ScannedRecords final : public LineWriter::RecordReader {
public:
    ScannedRecords(TextPieces& text, RecordLines& lines, Scanner scanner)
        : m_text(text), m_lines(lines), m_scanner(std::move(scanner)) {}

    bool readRecord() override {
        for (;;) {
            if (m_scanner.atEnd()) {
                const std::string_view piece = m_text.next();
                if (piece.empty()) {
                    return false;
                }
                m_scanner.continueIn(piece);
            }
            if (m_scanner.scanRecord() != ParseFailure::None) {
                return false;
            }
            if (m_scanner.endedRecord()) {
                return true;
            }
        }
    }

    bool holdsAnotherRecord() override {
        m_lines.watchForMore();
        return readRecord() || m_lines.sawRecord();
    }

private:
    TextPieces& m_text;
    RecordLines& m_lines;
    Scanner m_scanner;
};

LineWriter::LineWriter(const ConversionState& state, InputFormat format, int lineType,
                       WidthCounting counting, TextPieces& text, const TableLimits& limits)
    : m_state(state),
      // A Markdown table draws no rules and needs no line type.
      m_rules(state.form.markdown ? RuleLines{}
                                  : DrawRules(state, glyphsFor(lineType, counting.code()),
                                              counting.glyphWidth(lineType))),
      m_lines(std::make_unique<RecordLines>(
          state, glyphsFor(state.form.markdown ? kAsciiLineType : lineType, counting.code()),
          counting, format.readsQuotes())) {
    // The scanners start with no text: the first record asks for the first piece.
    if (format.readsQuotes()) {
        using Scanner = QuotedScanner<RecordLines>;
        m_records = std::make_unique<ScannedRecords<Scanner>>(
            text, *m_lines, Scanner(std::string_view(), *m_lines, limits, counting.code()));
    } else {
        using Scanner = PlainScanner<RecordLines>;
        m_records = std::make_unique<ScannedRecords<Scanner>>(
            text, *m_lines, Scanner(format, std::string_view(), *m_lines, limits, counting.code()));
    }
}

LineWriter::~LineWriter() = default;

int LineWriter::rows() const noexcept {
    const int records = m_state.RowCount;
    if (m_state.form.markdown) {
        // The heading, the alignment row under it, the other records.
        return records == 0 ? 0 : records + 1;
    }
    if (m_state.form.rules == TableForm::Rules::All || records == 0) {
        return 2 * records + 1;
    }
    // The frame, the records and one separator where there is a second record.
    return records + (records > 1 ? 3 : 2);
}

LineWriter::Row LineWriter::rowAt(int row) const noexcept {
    if (m_state.form.markdown) {
        return row == 1 ? Row{RowKind::Alignment, 0} : Row{RowKind::Record, row == 0 ? 0 : row - 1};
    }
    const int last = rows() - 1;
    if (row == 0) {
        return {RowKind::Top, 0};
    }
    if (row == last) {
        return {RowKind::Bottom, 0};
    }
    if (m_state.form.rules == TableForm::Rules::All) {
        return row % 2 == 0 ? Row{RowKind::Separator, 0} : Row{RowKind::Record, row / 2};
    }
    if (row == 2) {
        return {RowKind::Separator, 0};
    }
    return {RowKind::Record, row == 1 ? 0 : row - 2};
}

bool LineWriter::appendRow(int row, std::string_view lineEnd, std::string& out) {
    const Row at = rowAt(row);
    if (at.kind == RowKind::Alignment) {
        out += markdownAlignmentRow(m_state);
        out += lineEnd;
        return true;
    }
    if (at.kind != RowKind::Record) {
        out += at.kind == RowKind::Top      ? m_rules.top
               : at.kind == RowKind::Bottom ? m_rules.bottom
                                            : m_rules.separator;
        out += lineEnd;
        return true;
    }
    m_lines->startRecord(out, m_state.recordHeight(at.record), lineEnd);
    if (!m_records->readRecord() || !m_lines->fitted()) {
        return false;
    }
    // After the last record, the text must hold no other.
    return at.record != m_state.RowCount - 1 || !m_records->holdsAnotherRecord();
}

}  // namespace ruleweave
