#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cell_lines.h"
#include "rules.h"
#include "table_measures.h"
#include "table_request.h"
#include "table_writer.h"
#include "width_counting.h"

namespace ruleweave {

// The table framed with ruled lines: a rule above, between and below the
// records, and the records between them; with the rule under the heading
// only, the rules between the other records are left out. A record is as
// many text lines tall as its tallest cell; each line of a cell is padded to
// its column's width on its own, aligned as alignmentOf says, and every line
// has all its verticals. The lines are in the source text's code.
class RuledTableWriter final : public TableWriter {
public:
    // `request` must be writable and ask for a ruled table; `forms` are the
    // look-alike forms the widths count.
    RuledTableWriter(const TableRequest& request, const TableMeasures& table,
                     const LookAlikeForms& forms, std::string_view lineEnd);

    TextCode code() const noexcept override { return m_counting.code(); }
    void appendStart(std::string& out) override;
    void appendBetween(int record, std::string& out) override;
    bool repeatsBetween() const noexcept override;
    void startRecord(int record, std::string& out) override;
    void addField(int column, std::string_view text) override;
    bool endRecord(int lastField) override;
    void appendEnd(std::string& out) override;
    std::unique_ptr<RecordReader> recordReader(TextPieces& text, InputFormat format,
                                               const TableLimits& limits, TextCode code) override;

private:
    std::string_view verticalAfter(int column) const noexcept {
        return ruleweave::verticalAfter(m_glyphs, column, m_table.columns);
    }
    void appendRule(const std::string& rule, std::string& out) const;
    void writeTallRecord();
    CellLine lineOf(int column, int line) const;
    void startLine();
    void finishLine();
    char* take(std::size_t count);
    // A cell's line comes apart, not as a CellLine: the call then passes it in
    // registers, never through memory a byte of which has just been written.
    void appendCell(int column, std::string_view text, bool wrapped = false);
    std::string_view shown(std::string_view text);
    bool appendCutToOneLine(int column, std::string_view text);

    const TableRequest& m_request;
    const TableMeasures& m_table;
    const TableForm::Rules m_rulesBetween;
    const LookAlikeForms& m_forms;
    const GlyphSet& m_glyphs;
    const WidthCounting m_counting;
    const RuleLines m_rules;
    const CellLines m_lineCutter;
    std::string m_shownText;  // a cell's text with its controls shown
    const NumberRule m_numbers;
    const bool m_cellsMayBreak;
    // Controls are shown, and the measure did not find the text free of them.
    const bool m_showsControls;
    const std::string m_lineEnd;
    // Bytes past what a line has taken that may be written over: short
    // paddings and glyphs are stored whole there, not by a call.
    static constexpr std::size_t kSpareRoom = 16;
    void appendSpaces(char* at, std::size_t count);
    // A vertical's bytes, stored whole after a cell.
    struct PaddedGlyph {
        static constexpr std::size_t kRoom = 4;
        char bytes[kRoom] = {};
        std::size_t size = 0;
        bool fits = false;
        explicit PaddedGlyph(std::string_view glyph) : size(glyph.size()), fits(size <= kRoom) {
            glyph.copy(bytes, fits ? size : 0);
        }
    };
    const PaddedGlyph m_innerVertical;
    const PaddedGlyph m_rightVertical;
    // Bytes of a line whose cells are as many bytes as columns wide.
    std::size_t m_usualLength = 0;
    std::string* m_out = nullptr;
    std::size_t m_used = 0;
    int m_height = 1;
    bool m_fitted = true;
    // The cells of a tall record, kept until it ends, and their lines.
    std::vector<std::string> m_cells;
    std::vector<std::vector<CellLine>> m_cellLines;
    std::vector<CellLine> m_oneLine;
    int m_fields = 0;
};

}  // namespace ruleweave
