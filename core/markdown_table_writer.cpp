/*
 * Builds each table line in the caller's string: startRecord keeps its address, addField appends
 * cells that bring only their left "|", and endRecord pads the line and closes it, so startRecord
 * must come first.
 */
#include "markdown_table_writer.h"

#include "alignment.h"
#include "markdown_cells.h"
#include "record_reading.h"

namespace ruleweave {

void MarkdownTableWriter::appendAlignmentRow(std::string& out) const {
    // "---:" under a column that stands right, "---" under the others.
    for (int column = 0; column < m_table.columns; ++column) {
        out += columnAlignment(m_table.numberColumns, column) == Alignment::Right ? "| ---: "
                                                                                  : "| --- ";
    }
    out += '|';
    out += m_lineEnd;
}

void MarkdownTableWriter::appendBetween(int record, std::string& out) {
    if (record == 1) {
        appendAlignmentRow(out);
    }
}

// Covers only the one-record table; with zero records no alignment row is written here.
void MarkdownTableWriter::appendEnd(std::string& out) {
    // A heading alone still has its alignment row.
    if (m_table.records == 1) {
        appendAlignmentRow(out);
    }
}

void MarkdownTableWriter::startRecord(int, std::string& out) {
    // Kept as a bare pointer, so the string must stay alive until endRecord has run.
    m_out = &out;
}

void MarkdownTableWriter::addField(int, std::string_view text) {
    appendMarkdownCell(text, m_sourceCode, m_forms, m_showsControls, *m_out);
}

bool MarkdownTableWriter::endRecord(int lastField) {
    // A record with fewer fields than the table has columns gets empty cells.
    for (int column = lastField + 1; column < m_table.columns; ++column) {
        // With 4 columns and a lastField of 1, columns 2 and 3 each become "|  ".
        appendMarkdownCell({}, m_sourceCode, m_forms, false, *m_out);
    }
    *m_out += '|';
    m_out->append(m_lineEnd);
    // Fields count from 0: in a 3-column table a lastField of 3 gives false, though the surplus
    // cell is already in the output.
    return lastField < m_table.columns;
}

std::unique_ptr<RecordReader> MarkdownTableWriter::recordReader(TextPieces& text,
                                                                InputFormat format,
                                                                const TableLimits& limits,
                                                                TextCode code) {
    return record_reading::readerFor(*this, text, format, limits, code);
}

}  // namespace ruleweave
