#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ruleweave {

// Widths the measure starts with: the desktop's 255 columns and one more.
inline constexpr std::size_t kFirstColumns = 256;

// What the measure finds in a text: its records and columns, the width of
// each column (in the layout's units, whole rule glyphs), the records
// taller than one line and the columns of numbers. The writers write the
// table from it; the window's RowCount, ColCount and ColWidth are copied
// from it.
struct TableMeasures {
    std::int32_t records = 0;
    std::int32_t columns = 0;
    // A width for each column, from 0; longer only for a table past the
    // desktop's limits.
    std::vector<std::int32_t> widths = std::vector<std::int32_t>(kFirstColumns);
    // Text lines of each record, once a record is taller than one line (a
    // quoted field holding line breaks, or a cell wrapped); empty while every
    // record is one line. Records past its end are one line.
    std::vector<std::uint32_t> heights;
    // For a Markdown table: the columns whose cells after the first record
    // are all numbers, one of them at least not empty.
    std::vector<bool> numberColumns;
    // Where the table is fitted to a width: the widest number of each
    // column, the narrowest the column can be made (a number never wraps).
    std::vector<std::int32_t> numberWidths;
    // Whether a cell may hold a control character. Only a measure that read
    // a plain text through and found no byte that can be one clears it.
    bool mayHoldControls = true;

    std::size_t width(int column) const noexcept {
        return static_cast<std::size_t>(widths[static_cast<std::size_t>(column)]);
    }
    int recordHeight(int record) const noexcept {
        if (record < 0 || static_cast<std::size_t>(record) >= heights.size()) {
            return 1;
        }
        return static_cast<int>(heights[static_cast<std::size_t>(record)]);
    }
};

}  // namespace ruleweave
