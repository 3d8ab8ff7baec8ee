/*
 * Empties the table's cells together with its counts, and joins a row's cells into text.
 */
#include "conversion_state.h"

namespace ruleweave {

void ConversionState::ClearCells() noexcept {
    RowCount = 0;
    ColCount = 0;
    Cells.clear();
}

String ConversionState::JoinRow(int row) const {
    std::string joined;
    appendJoinedRow(row, joined);
    return String(joined);
}

void ConversionState::appendJoinedRow(int row, std::string& out) const {
    // The last index is inclusive: 3 columns give cells 0 to 6.
    Cells.appendJoined(row, 2 * ColCount, out);
}

}  // namespace ruleweave
