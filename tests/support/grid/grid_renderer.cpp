/*
 * Draws the frame into a grid whose data cells are already padded. Rules go into the even rows and
 * vertical lines are appended to the odd ones, behind the text, so padding afterwards would land
 * past the line. ColWidth sets the length of each rule.
 */
#include "tests/support/grid/grid_renderer.h"

namespace ruleweave::test {

namespace {

struct RuleGlyphs {
    std::string_view left, horizontal, joint, right;
};

void drawRule(GridState& state, int row, const RuleGlyphs& glyphs, int glyphWidth) {
    if (row == 0) {
        state.Cells.set(row, 0, glyphs.left);
    } else {
        state.Cells.append(row, 0, glyphs.left);
    }
    for (int column = 0; column < state.ColCount; ++column) {
        // The division drops a remainder, so widths must already be multiples of the glyph width:
        // 8 with two-byte glyphs gives 4 glyphs, but 7 would give 3 and a short rule.
        const int run = state.ColWidth[static_cast<std::size_t>(column)] / glyphWidth;
        state.Cells.appendRepeated(row, 2 * column, glyphs.horizontal, run);
        const bool last = column == state.ColCount - 1;
        state.Cells.append(row, 2 * column, last ? glyphs.right : glyphs.joint);
    }
}

void drawVerticals(GridState& state, int record, const GlyphSet& glyphs) {
    const int row = 2 * record + 1;
    state.Cells.append(row, 0, glyphs.leftVertical);
    for (int column = 0; column < state.ColCount; ++column) {
        const bool last = column == state.ColCount - 1;
        state.Cells.append(row, 2 * column + 1, last ? glyphs.rightVertical : glyphs.innerVertical);
    }
}

}  // namespace

void drawGridRules(GridState& state, int lineType) {
    // One horizontal glyph covers as many units of width as it has bytes, which fits widths
    // counted in bytes.
    drawGridRules(state, lineType, static_cast<int>(glyphsFor(lineType)->topHorizontal.size()));
}

void drawGridRules(GridState& state, int lineType, int glyphWidth) {
    const GlyphSet& glyphs = *glyphsFor(lineType);
    drawRule(state, 0, {glyphs.topLeft, glyphs.topHorizontal, glyphs.topJoint, glyphs.topRight},
             glyphWidth);
    if (state.RowCount > 0) {
        drawVerticals(state, 0, glyphs);
    }
    // Every separator rule is the same. When the first one went into an empty
    // row, that row holds just the rule, and the others are appended as copies
    // of it: the grid then keeps one row's cells for all of them.
    const bool firstSeparatorAlone =
        state.RowCount > 2 && state.Cells.joinedSize(2, CellGrid::kColumns - 1) == 0;
    for (int record = 1; record < state.RowCount; ++record) {
        drawVerticals(state, record, glyphs);
        if (record > 1 && firstSeparatorAlone) {
            // With four records, row 2 is drawn and rows 4 and 6 copy it.
            state.Cells.appendRow(2, 2 * record, 2 * state.ColCount);
            continue;
        }
        drawRule(state, 2 * record,
                 {glyphs.separatorLeft, glyphs.separatorHorizontal, glyphs.separatorCross,
                  glyphs.separatorRight},
                 glyphWidth);
    }
    // Without records the bottom rule would be row 0 and overwrite the top one.
    if (state.RowCount > 0) {
        drawRule(
            state, 2 * state.RowCount,
            {glyphs.bottomLeft, glyphs.bottomHorizontal, glyphs.bottomJoint, glyphs.bottomRight},
            glyphWidth);
    }
}

}  // namespace ruleweave::test
