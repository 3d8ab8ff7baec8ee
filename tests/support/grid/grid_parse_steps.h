#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "core/parse_result.h"
#include "tests/support/grid/grid_state.h"

// What the plain and the quoted CSV parsers share: their limits, the width
// rounding to whole glyphs and the alignment of single-line cells.
namespace ruleweave::test::grid_steps {

inline constexpr int kMaxRecords = 5000;          // the line feed ending record 5000 fails
inline constexpr int kMaxFields = 256;            // the end of field 256 fails
inline constexpr std::size_t kFieldBuffer = 256;  // a field fails on its 256th raw byte
inline constexpr std::size_t kPaddingRoom = 3;    // one byte of rounding, two of a vertical glyph

// Widens column `fieldIndex` to a text of `size` bytes; returns its width so far.
inline std::int32_t widen(GridState& state, int fieldIndex, std::size_t size) noexcept {
    std::int32_t& width = state.ColWidth[static_cast<std::size_t>(fieldIndex)];
    width = std::max(width, static_cast<std::int32_t>(size));
    return width;
}

// Moves on to the field after a separator; fails where the record would
// hold too many fields.
inline ParseFailure nextField(int& fieldIndex) noexcept {
    if (fieldIndex + 1 >= kMaxFields) {
        return ParseFailure::TooManyColumns;
    }
    ++fieldIndex;
    return ParseFailure::None;
}

// Counts the record that ended with field `lastField` and widens the table to
// it; fails where the records or the fields overflow.
inline ParseFailure countRecord(GridState& state, int lastField) noexcept {
    ++state.RowCount;
    if (state.RowCount >= kMaxRecords) {
        return ParseFailure::TooManyRecords;
    }
    if (lastField + 1 >= kMaxFields) {
        return ParseFailure::TooManyColumns;
    }
    state.ColCount = std::max(state.ColCount, lastField + 1);
    return ParseFailure::None;
}

// Two-byte glyphs need even column widths; the ASCII type draws one '-' per byte.
void roundToWholeGlyphs(GridState& state);

// Pads a single-line data cell to `width`: numbers to the right, other text to the left.
void alignCell(GridState& state, int row, int column, std::size_t width);

}  // namespace ruleweave::test::grid_steps
