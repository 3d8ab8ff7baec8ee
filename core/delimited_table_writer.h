#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "table_form.h"
#include "table_writer.h"

namespace ruleweave {

// A table's cells alone, one record a line: as CSV (RFC 4180, a cell quoted
// where it holds a comma, a quote or a line break) or as TAB text, what a
// spreadsheet pastes into cells. Each record has the fields it was read with;
// the lines are in the source text's code.
class DelimitedTableWriter final : public TableWriter {
public:
    DelimitedTableWriter(TableForm::Cells cells, TextCode code, std::string_view lineEnd)
        : m_tab(cells == TableForm::Cells::Tab), m_code(code), m_lineEnd(lineEnd) {}

    TextCode code() const noexcept override { return m_code; }
    void appendStart(std::string&) override {}
    void appendBetween(int, std::string&) override {}
    void startRecord(int record, std::string& out) override;
    void addField(int column, std::string_view text) override;
    bool endRecord(int lastField) override;
    void appendEnd(std::string&) override {}

private:
    const bool m_tab;
    const TextCode m_code;
    const std::string m_lineEnd;
    std::string* m_out = nullptr;
    std::vector<std::string> m_fields;
};

}  // namespace ruleweave
