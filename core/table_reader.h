#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "text_code.h"

namespace ruleweave {

// A ruled or Markdown table found in a text, read back into its cells.
struct ReadTable {
    // 1 to 4 for a ruled table; kMarkdownTable for a Markdown one.
    static constexpr int kMarkdownTable = 0;
    int lineType = kMarkdownTable;
    // The text lines the table takes, counted from 0: [firstLine, endLine).
    std::size_t firstLine = 0;
    std::size_t endLine = 0;
    // The records and their cells, padding removed; the lines of a tall
    // cell joined by line feeds. Every record has as many cells as the
    // table has columns.
    std::vector<std::vector<std::string>> records;
    // Whether a rule runs under each record but the last (the frame is
    // below the last).
    std::vector<bool> ruleBelow;
    // Where each cell's padding stood, which tells how it was aligned: in
    // front (right), behind (left), or nowhere (a cell as wide as its
    // column). A Markdown column aligned right ("---:") is padded in front.
    enum class Padding : unsigned char { None, Behind, InFront };
    std::vector<std::vector<Padding>> padding;

    bool markdown() const noexcept { return lineType == kMarkdownTable; }
    std::size_t columns() const noexcept { return records.empty() ? 0 : records.front().size(); }
};

// Every table in `text` (held in `code`, lines ended by line feeds, a
// carriage return before one ignored), in the order they stand. A ruled table
// runs from its top rule to its bottom rule, in one line type; its record
// lines begin with the left vertical, and each is split at its own verticals,
// or, where it holds more than the rules have joints, at those that stand
// under the joints of the rule above or below. The lines between two rules
// are one record; where a table has one rule inside it, the lines above it
// are the heading record and each line below is a record. A Markdown table
// is a row of cells between "|", an alignment row under it and the rows
// after it. Text around a table is no part of it; a line that breaks a table
// off before its bottom rule leaves no table there.
std::vector<ReadTable> readTables(std::string_view text, TextCode code);

}  // namespace ruleweave
