#include "markdown_table_writer.h"

#include "alignment.h"
#include "markdown_cells.h"

namespace ruleweave {

void MarkdownTableWriter::appendAlignmentRow(std::string& out) const {
    // "---:" under a column that stands right, "---" under the others.
    for (int column = 0; column < m_state.ColCount; ++column) {
        out += columnAlignment(m_state.numberColumns, column) == Alignment::Right ? "| ---: "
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

void MarkdownTableWriter::appendEnd(std::string& out) {
    // A heading alone still has its alignment row.
    if (m_state.RowCount == 1) {
        appendAlignmentRow(out);
    }
}

void MarkdownTableWriter::startRecord(int, std::string& out) {
    m_out = &out;
}

void MarkdownTableWriter::addField(int, std::string_view text) {
    appendMarkdownCell(text, m_sourceCode, m_state.sourceForms, *m_out);
}

bool MarkdownTableWriter::endRecord(int lastField) {
    // A record with fewer fields than the table has columns gets empty cells.
    for (int column = lastField + 1; column < m_state.ColCount; ++column) {
        appendMarkdownCell({}, m_sourceCode, m_state.sourceForms, *m_out);
    }
    *m_out += '|';
    m_out->append(m_lineEnd);
    return lastField < m_state.ColCount;
}

}  // namespace ruleweave
