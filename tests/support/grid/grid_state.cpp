#include "tests/support/grid/grid_state.h"

#include <algorithm>

namespace ruleweave::test {

void GridState::ClearCells() noexcept {
    RowCount = 0;
    ColCount = 0;
    Cells.clear();
    recordHeights.clear();
}

String GridState::JoinRow(int row) const {
    std::string joined;
    appendJoinedRow(row, joined);
    return String(joined);
}

void GridState::appendJoinedRow(int row, std::string& out) const {
    Cells.appendJoined(row, 2 * ColCount, out);
}

// A tall record's data cell holds its own lines, each padded to the column's
// width and joined by line feeds, with the vertical rule behind the last one.
// Line `line` of the record takes the cell's line of that number, or spaces
// where the cell has fewer lines, followed by the vertical rule; the rule
// cells between the data cells stand on every line.
void GridState::appendTextLines(int row, std::string_view lineEnd, std::string& out) const {
    const int height = row % 2 != 0 ? recordHeight(row / 2) : 1;
    if (height == 1) {
        appendJoinedRow(row, out);
        out += lineEnd;
        return;
    }
    for (int line = 0; line < height; ++line) {
        for (int column = 0; column <= 2 * ColCount; ++column) {
            const std::string_view text = Cells.cell(row, column);
            if (column % 2 == 0) {
                out += text;
                continue;
            }
            const auto width =
                static_cast<std::size_t>(ColWidth[static_cast<std::size_t>(column / 2)]);
            const std::size_t lastBreak = text.rfind('\n');
            const std::size_t lastLine = lastBreak == std::string_view::npos ? 0 : lastBreak + 1;
            const std::string_view vertical = text.substr(std::min(text.size(), lastLine + width));
            std::size_t start = 0;
            for (int skipped = 0; skipped < line && start != std::string_view::npos; ++skipped) {
                const std::size_t next = text.find('\n', start);
                start = next == std::string_view::npos ? next : next + 1;
            }
            if (start == std::string_view::npos) {
                out.append(width, ' ');
            } else {
                const std::string_view cellLine = text.substr(start, width);
                out += cellLine.substr(0, cellLine.find('\n'));
            }
            out += vertical;
        }
        out += lineEnd;
    }
}

}  // namespace ruleweave::test
