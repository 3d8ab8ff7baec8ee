#pragma once

#include <string>
#include <string_view>

#include "look_alikes.h"
#include "table_measures.h"
#include "table_writer.h"

namespace ruleweave {

// A Markdown pipe table, in UTF-8: each record one line whatever its cells
// hold, with the alignment row under the first; a column of numbers stands
// right (columnAlignment). No rules, no widths.
class MarkdownTableWriter final : public TableWriter {
public:
    // `code` is the code the source text is held in, `forms` the look-alike
    // forms it held before it became Shift_JIS; `showsControls`: control
    // characters are written in their caret forms.
    MarkdownTableWriter(const TableMeasures& table, TextCode code, const LookAlikeForms& forms,
                        bool showsControls, std::string_view lineEnd)
        : m_table(table),
          m_sourceCode(code),
          m_forms(forms),
          m_showsControls(showsControls),
          m_lineEnd(lineEnd) {}

    TextCode code() const noexcept override { return TextCode::Utf8; }
    void appendStart(std::string&) override {}
    void appendBetween(int record, std::string& out) override;
    void startRecord(int record, std::string& out) override;
    void addField(int column, std::string_view text) override;
    bool endRecord(int lastField) override;
    void appendEnd(std::string& out) override;
    std::unique_ptr<RecordReader> recordReader(TextPieces& text, InputFormat format,
                                               const TableLimits& limits, TextCode code) override;

private:
    void appendAlignmentRow(std::string& out) const;

    const TableMeasures& m_table;
    const TextCode m_sourceCode;
    const LookAlikeForms& m_forms;
    const bool m_showsControls;
    const std::string m_lineEnd;
    std::string* m_out = nullptr;
};

}  // namespace ruleweave
