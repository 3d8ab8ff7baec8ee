#pragma once

#include <string>
#include <string_view>

#include "conversion_state.h"
#include "table_writer.h"

namespace ruleweave {

// A Markdown pipe table, in UTF-8: each record one line whatever its cells
// hold, with the alignment row under the first; a column of numbers stands
// right (columnAlignment). No rules, no widths.
class MarkdownTableWriter final : public TableWriter {
public:
    // `code` is the code the source text is held in.
    MarkdownTableWriter(const ConversionState& state, TextCode code, std::string_view lineEnd)
        : m_state(state), m_sourceCode(code), m_lineEnd(lineEnd) {}

    TextCode code() const noexcept override { return TextCode::Utf8; }
    void appendStart(std::string&) override {}
    void appendBetween(int record, std::string& out) override;
    void startRecord(int record, std::string& out) override;
    void addField(int column, std::string_view text) override;
    bool endRecord(int lastField) override;
    void appendEnd(std::string& out) override;

private:
    void appendAlignmentRow(std::string& out) const;

    const ConversionState& m_state;
    const TextCode m_sourceCode;
    const std::string m_lineEnd;
    std::string* m_out = nullptr;
};

}  // namespace ruleweave
