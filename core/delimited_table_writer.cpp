/*
 * Gathers a record's fields by column between startRecord and endRecord, which appends them as one
 * line to the string startRecord was given.
 */
#include "delimited_table_writer.h"

#include "delimited_text.h"

namespace ruleweave {

void DelimitedTableWriter::startRecord(int, std::string& out) {
    m_out = &out;
    m_fields.clear();
}

void DelimitedTableWriter::addField(int column, std::string_view text) {
    const auto at = static_cast<std::size_t>(column);
    if (at >= m_fields.size()) {
        // Columns passed over become empty cells: column 2 alone gives three.
        m_fields.resize(at + 1);
    }
    m_fields[at].assign(text);
}

bool DelimitedTableWriter::endRecord(int) {
    if (m_tab) {
        appendTabRecord(m_fields, m_lineEnd, *m_out);
    } else {
        appendCsvRecord(m_fields, m_lineEnd, *m_out);
    }
    return true;
}

}  // namespace ruleweave
