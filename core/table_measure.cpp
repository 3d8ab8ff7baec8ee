#include "table_measure.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "alignment.h"
#include "cell_lines.h"
#include "number_rule.h"
#include "plain_scanner.h"
#include "quoted_scanner.h"
#include "visible_controls.h"

namespace ruleweave {

namespace {

// Widens the columns and counts the records and the text's lines, storing
// nothing. A record's widths count once it ends; fields after the last line
// feed count only in the desktop layout.
class Measure {
public:
    Measure(TableMeasures& table, const TableRequest& request, const LookAlikeForms& forms)
        : m_table(table),
          m_request(request),
          m_counting(request.counting),
          m_limits(request.limits),
          m_forms(forms),
          m_cellsMayBreak(request.format.readsQuotes()),
          m_cellLines(m_counting, forms, request.wrapWidth, m_cellsMayBreak, request.form.numbers),
          m_notesNumbers(request.form.fitWidth > 0),
          m_fieldsOnlyWiden(!m_cellsMayBreak && !m_notesNumbers && !request.form.markdown),
          m_notesControls(!request.format.readsQuotes() && m_counting.showsControls()),
          m_numberColumns(request.form.numbers, m_counting.code()) {}

    // Most fields of a table only widen their column, if that: they are
    // measured here, in the scanner's loop, the others by a call.
    void endField(int fieldIndex, std::string_view text) {
        const auto field = static_cast<std::size_t>(fieldIndex);
        if (m_fieldsOnlyWiden && field < m_widths.size()) {
            const std::size_t roughly = m_pieceFreeOfControls
                                            ? m_counting.atMostUnseenShowingNone(text.size())
                                            : m_counting.atMostUnseen(text.size());
            if (roughly <= roomIn(field)) {
                m_lastFieldLine = m_fieldLine;
                m_widths[field] = roughly;
                m_fields = fieldIndex + 1;
                return;
            }
        }
        endFieldLookingCloser(fieldIndex, text);
    }

    [[gnu::noinline]] void endFieldLookingCloser(int fieldIndex, std::string_view text) {
        const auto field = static_cast<std::size_t>(fieldIndex);
        if (field >= m_widths.size()) {
            addColumns(field);
        }
        m_lastFieldLine = m_fieldLine;
        const std::size_t roomy = roomIn(field);
        const std::size_t wrapWidth = m_request.wrapWidthOf(field);
        // Where controls are shown, a text well within its column is not even
        // looked at for them.
        const std::size_t roughly = m_counting.atMostUnseen(text.size());
        const std::size_t most = roughly <= roomy ? roughly : m_counting.atMost(text);
        const bool breaksLines = m_cellsMayBreak && holdsLineFeed(text);
        if (breaksLines) {
            m_fieldLine += static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n'));
        }
        if (most <= roomy && !breaksLines) {
            m_widths[field] = most;
        } else {
            const std::size_t width = m_counting.of(text, m_forms);
            m_widths[field] =
                m_cellLines.breaks(text, width, wrapWidth) ? widestLine(text, wrapWidth) : width;
        }
        if (m_notesNumbers) {
            noteNumberWidth(field, text);
        }
        if (m_request.form.markdown && m_table.records > 0) {
            m_numberColumns.note(field, text);
        }
        m_fields = fieldIndex + 1;
    }

    ParseFailure endRecord(int lastField) {
        widenToRecord();
        const int record = m_table.records;
        if (m_height > 1) {
            auto& heights = m_table.heights;
            heights.resize(static_cast<std::size_t>(record) + 1, 1);
            heights.back() = static_cast<std::uint32_t>(m_height);
            m_height = 1;
        }
        const std::uint64_t recordLine = m_recordLine;
        m_recordLine = m_fieldLine + 1;
        m_fieldLine = m_recordLine;
        ++m_table.records;
        if (m_table.records > m_limits.records) {
            return refused({ParseFailure::TooManyRecords, record, lastField, RefusalCause::Records,
                            recordLine});
        }
        if (m_limits.pastFields(lastField)) {
            return refused({ParseFailure::TooManyColumns, record, lastField, RefusalCause::Fields,
                            m_lastFieldLine});
        }
        m_table.columns = std::max(m_table.columns, lastField + 1);
        return ParseFailure::None;
    }

    // Every piece of the text, as the scan reaches it.
    void notePiece(std::string_view piece) {
        m_pieceFreeOfControls = m_notesControls && !mayPutControlsInCells(piece, m_counting.code());
        m_controlsSeen = m_controlsSeen || !m_pieceFreeOfControls;
    }

    void endText() {
        // Where controls are shown, the writer need look for none in a cell of a text that holds
        // none.
        m_table.mayHoldControls = !m_notesControls || m_controlsSeen;
        if (!m_counting.countsColumns()) {
            widenToRecord();
        }
        m_table.numberColumns = m_numberColumns.columns();
        // Whole glyphs wide: two-byte glyphs in the desktop layout need even widths.
        for (int column = 0; column < m_table.columns; ++column) {
            std::int32_t& width = m_table.widths[static_cast<std::size_t>(column)];
            width = m_request.wholeGlyphs(width);
        }
    }

    // Where the scan was refused: at a record's end (as the measure refused
    // it), or else within the record being read, in the scanner's field.
    template <typename Scanner>
    ParseResult result(ParseFailure failure, const Scanner& scanner) const {
        if (m_refused.failure != ParseFailure::None) {
            return m_refused;
        }
        ParseResult result{failure, m_table.records, scanner.fieldIndex()};
        result.line = m_fieldLine;
        if (failure == ParseFailure::TooManyColumns) {
            // The field past the limit has just ended.
            result.cause = RefusalCause::Fields;
            result.line = m_lastFieldLine;
        } else if (scanner.overlongLength() > 0) {
            result.cause = RefusalCause::FieldBytes;
            result.fieldLength = scanner.overlongLength();
        } else if (scanner.inOpenQuote()) {
            result.cause = RefusalCause::OpenQuote;
        }
        return result;
    }

private:
    // A text that cannot be wider than its column already is, nor than the
    // wrap width, needs no closer look: after the first records, that is
    // most of them.
    std::size_t roomIn(std::size_t field) const noexcept {
        const auto roomy = static_cast<std::size_t>(m_table.widths[field]);
        const std::size_t wrapWidth = m_request.wrapWidthOf(field);
        return wrapWidth > 0 ? std::min(roomy, wrapWidth) : roomy;
    }

    // A number never wraps: the narrowest its column can be made.
    void noteNumberWidth(std::size_t field, std::string_view text) {
        auto& widths = m_table.numberWidths;
        if (widths.size() <= field) {
            widths.resize(field + 1, 0);
        }
        if (!text.empty() && isNumberText(text, m_request.form.numbers, m_counting.code())) {
            const auto width = static_cast<std::int32_t>(m_counting.of(text, m_forms));
            widths[field] = std::max(widths[field], width);
        }
    }

    static bool holdsLineFeed(std::string_view text) noexcept {
        return std::memchr(text.data(), '\n', text.size()) != nullptr;
    }

    // The widest of a cell's lines; the record is as tall as its tallest cell.
    std::size_t widestLine(std::string_view text, std::size_t wrapWidth) {
        m_cellLines.split(text, m_lines, wrapWidth);
        std::size_t widest = 0;
        for (const CellLine& line : m_lines) {
            widest = std::max(widest, m_counting.of(line.text, m_forms));
        }
        m_height = std::max(m_height, static_cast<int>(m_lines.size()));
        return widest;
    }

    void widenToRecord() {
        for (int field = 0; field < m_fields; ++field) {
            std::int32_t& width = m_table.widths[static_cast<std::size_t>(field)];
            width = std::max(width, static_cast<std::int32_t>(m_widths[field]));
        }
        m_fields = 0;
    }

    ParseFailure refused(const ParseResult& result) {
        m_refused = result;
        return result.failure;
    }

    // A record of more fields than any before: room for its widths.
    void addColumns(std::size_t field) {
        const std::size_t columns = std::max(field + 1, 2 * m_widths.size());
        m_widths.resize(columns);
        if (m_table.widths.size() < columns) {
            m_table.widths.resize(columns);
        }
    }

    TableMeasures& m_table;
    const TableRequest& m_request;
    const WidthCounting m_counting;
    const TableLimits m_limits;
    const LookAlikeForms& m_forms;
    const bool m_cellsMayBreak;
    const CellLines m_cellLines;
    const bool m_notesNumbers;
    // No field may hold a line feed, and none is noted as a number.
    const bool m_fieldsOnlyWiden;
    // Controls are shown, in plain text: its TABs, CRs and line feeds
    // separate fields, are dropped or end records, never reach a cell.
    const bool m_notesControls;
    bool m_controlsSeen = false;
    bool m_pieceFreeOfControls = false;  // the piece being scanned puts none in a cell
    std::vector<CellLine> m_lines;       // kept for its room
    std::vector<std::size_t> m_widths = std::vector<std::size_t>(kFirstColumns);
    // For Markdown: the columns that stand right.
    NumberColumns m_numberColumns;
    int m_fields = 0;
    int m_height = 1;
    // Text lines, from 1: where the record being read starts, where its next
    // field starts, and where the field that ended last started.
    std::uint64_t m_recordLine = 1;
    std::uint64_t m_fieldLine = 1;
    std::uint64_t m_lastFieldLine = 1;
    ParseResult m_refused;
};

template <typename Scanner>
ParseResult measureWith(Scanner& scanner, Measure& measure, TextPieces& text) {
    for (;;) {
        const ParseFailure failure = scanner.scan();
        if (failure != ParseFailure::None) {
            return measure.result(failure, scanner);
        }
        const std::string_view piece = text.next();
        if (piece.empty()) {
            break;
        }
        measure.notePiece(piece);
        scanner.continueIn(piece);
    }
    const ParseFailure failure = scanner.finish();
    if (failure != ParseFailure::None) {
        return measure.result(failure, scanner);
    }
    measure.endText();
    return {};
}

}  // namespace

Measured ParseSource(ConversionState& state, const TableRequest& request, TextPieces& text) {
    Measured measured;
    TableMeasures& table = measured.table;
    const InputFormat format = request.format;
    const TextCode code = request.counting.code();
    measured.parse = guardedStep([&] {
        Measure measure(table, request, state.sourceForms);
        ParseResult result;
        if (format.readsQuotes()) {
            QuotedScanner<Measure> scanner(text.next(), measure, request.limits, code);
            result = measureWith(scanner, measure, text);
        } else {
            const std::string_view first = text.next();
            measure.notePiece(first);
            PlainScanner<Measure> scanner(format, first, measure, request.limits, code);
            result = measureWith(scanner, measure, text);
        }
        return result;
    });
    // The window's fields, as far as the measure went.
    state.RowCount = table.records;
    state.ColCount = table.columns;
    state.ColWidth = table.widths;
    return measured;
}

}  // namespace ruleweave
