#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cell_grid.h"
#include "look_alikes.h"
#include "shift_jis_string.h"

namespace ruleweave {

// The whole input text of one conversion, NUL-terminated; null when there is none.
using SourceBuffer = std::unique_ptr<char[]>;

// What the main window holds for converting: the grid, its counters and
// widths, the source text of the conversion under way, the line type and the
// last opened file.
struct ConversionState {
    std::int32_t ColCount = 0;
    std::int32_t RowCount = 0;
    std::array<std::int32_t, 256> ColWidth{};
    CellGrid Cells;
    SourceBuffer SourceText;
    // The look-alike forms the source text held before it became Shift_JIS,
    // for output as Unicode.
    LookAlikeForms SourceForms;
    std::int32_t LineType = 1;
    // The native path as the user chose it (UTF-8 on Linux), never converted.
    std::string FileName;
    // Text lines of each record, once a record is taller than one line (a
    // quoted field holding line breaks); empty while every record is one line.
    // Records past its end are one line.
    std::vector<std::uint32_t> RecordHeights;

    // RowCount and ColCount to 0, every cell empty.
    void ClearCells() noexcept;
    // Cells[row][0] to Cells[row][2 * ColCount] joined, without a line end.
    String JoinRow(int row) const;
    // The same bytes appended to `out`, for callers that write many lines.
    void appendJoinedRow(int row, std::string& out) const;
    // Lines 0 to 2 * RowCount of the table.
    int lineCount() const noexcept { return 2 * RowCount + 1; }

    int recordHeight(int record) const noexcept;
    // The text lines of grid row `row`, each followed by `lineEnd`: the joined
    // row, except for a record taller than one line, which gives one line per
    // line of its cells, side by side.
    void appendTextLines(int row, std::string_view lineEnd, std::string& out) const;
};

}  // namespace ruleweave
