#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "conversion_state.h"
#include "input_format.h"
#include "parse_result.h"
#include "rules.h"
#include "text_pieces.h"
#include "width_counting.h"

namespace ruleweave {

// The line writer: the lines of a table that the measure accepted, made
// straight from the source text, which it reads a second time, one record at
// a time. A table is 2 * RowCount + 1 rows: a rule above, between and below
// the records, and the records between them; with the rule under the heading
// only, the rules between the other records are left out. A Markdown table is
// its records, one line each, with the alignment row after the first, in
// UTF-8. A record is as many text lines
// tall as its tallest cell; each line of a cell is padded to its column's
// width on its own (numbers to the right, other text to the left) and every
// line has all its verticals. `text` must outlive the writer.
class LineWriter {
public:
    LineWriter(const ConversionState& state, InputFormat format, int lineType,
               WidthCounting counting, TextPieces& text, const TableLimits& limits = {});
    ~LineWriter();
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;

    int rows() const noexcept;
    // Every rule between two records is this same row.
    bool isSeparator(int row) const noexcept { return rowAt(row).kind == RowKind::Separator; }

    // Appends row `row`'s text lines to `out`, each followed by `lineEnd`.
    // Records must be asked for in order; rules in any order. False where the
    // text no longer holds the table that was measured (a file that changed
    // between its readings): the table is then incomplete.
    bool appendRow(int row, std::string_view lineEnd, std::string& out);

private:
    enum class RowKind { Top, Record, Separator, Bottom, Alignment };
    struct Row {
        RowKind kind;
        int record;  // the record a Record row writes
    };
    Row rowAt(int row) const noexcept;

    // Takes the fields of a record and writes its text lines.
    class RecordLines;
    // Reads the text's records one at a time into the RecordLines.
    class RecordReader;
    template <typename Scanner>
    class ScannedRecords;

    const ConversionState& m_state;
    const RuleLines m_rules;
    std::unique_ptr<RecordLines> m_lines;
    std::unique_ptr<RecordReader> m_records;
};

}  // namespace ruleweave
