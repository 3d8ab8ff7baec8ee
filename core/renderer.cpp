/*
 * Draws the frame of a parsed table into the grid of cells held in the conversion state. Rules
 * take the even rows and records the odd ones: record r has its verticals in row 2r + 1 and the
 * rule above it in row 2r. DrawRules looks up the glyphs of a line type, then works down the
 * records, adding the pieces cell by cell through two helpers. Column count, column widths and row
 * count must already be in the state.
 */
#include "renderer.h"

#include <stdexcept>

namespace ruleweave {

namespace {

// Box-drawing characters in code page 932 (lead byte 0x84).
constexpr std::string_view kHeavyH = "\x84\xaa";        // ━
constexpr std::string_view kHeavyV = "\x84\xab";        // ┃
constexpr std::string_view kHeavyTL = "\x84\xac";       // ┏
constexpr std::string_view kHeavyTR = "\x84\xad";       // ┓
constexpr std::string_view kHeavyBR = "\x84\xae";       // ┛
constexpr std::string_view kHeavyBL = "\x84\xaf";       // ┗
constexpr std::string_view kHeavyLJ = "\x84\xb0";       // ┣
constexpr std::string_view kHeavyTJ = "\x84\xb1";       // ┳
constexpr std::string_view kHeavyRJ = "\x84\xb2";       // ┫
constexpr std::string_view kHeavyBJ = "\x84\xb3";       // ┻
constexpr std::string_view kHeavyCross = "\x84\xb4";    // ╋
constexpr std::string_view kLightH = "\x84\x9f";        // ─
constexpr std::string_view kLightV = "\x84\xa0";        // │
constexpr std::string_view kLightTL = "\x84\xa1";       // ┌
constexpr std::string_view kLightTR = "\x84\xa2";       // ┐
constexpr std::string_view kLightBR = "\x84\xa3";       // ┘
constexpr std::string_view kLightBL = "\x84\xa4";       // └
constexpr std::string_view kLightLJ = "\x84\xa5";       // ├
constexpr std::string_view kLightTJ = "\x84\xa6";       // ┬
constexpr std::string_view kLightRJ = "\x84\xa7";       // ┤
constexpr std::string_view kLightBJ = "\x84\xa8";       // ┴
constexpr std::string_view kLightCross = "\x84\xa9";    // ┼
constexpr std::string_view kHeavyLLightJ = "\x84\xb5";  // ┠
constexpr std::string_view kLightHeavyTJ = "\x84\xb6";  // ┯
constexpr std::string_view kHeavyRLightJ = "\x84\xb7";  // ┨
constexpr std::string_view kLightHeavyBJ = "\x84\xb8";  // ┷

// Indexed by line type minus one: all heavy, all light, heavy frame with light inner lines, ASCII.
// The entries are positional and nearly all of one type, so a swapped pair still compiles and
// draws the wrong corner or joint.
const GlyphSet kGlyphSets[4] = {
    {kHeavyTL, kHeavyH, kHeavyTJ, kHeavyTR, kHeavyV, kHeavyV, kHeavyV, kHeavyLJ, kHeavyH,
     kHeavyCross, kHeavyRJ, kHeavyBL, kHeavyH, kHeavyBJ, kHeavyBR, 2},
    {kLightTL, kLightH, kLightTJ, kLightTR, kLightV, kLightV, kLightV, kLightLJ, kLightH,
     kLightCross, kLightRJ, kLightBL, kLightH, kLightBJ, kLightBR, 2},
    {kHeavyTL, kHeavyH, kLightHeavyTJ, kHeavyTR, kHeavyV, kLightV, kHeavyV, kHeavyLLightJ, kLightH,
     kLightCross, kHeavyRLightJ, kHeavyBL, kHeavyH, kLightHeavyBJ, kHeavyBR, 2},
    {"+", "-", "+", "+", "|", "|", "|", "+", "-", "+", "+", "+", "-", "+", "+", 1},
};

struct RuleGlyphs {
    std::string_view left, horizontal, joint, right;
};

// A column's run and the joint after it share cell 2 * column, so the run has to go in first. With
// widths 4 and 6 and a glyphWidth of 2, cell 0 gets the left end, two horizontals and a joint, and
// cell 2 gets three horizontals and the right end. glyphWidth is a divisor and must not be 0.
void drawRule(ConversionState& state, int row, const RuleGlyphs& glyphs, int glyphWidth) {
    if (row == 0) {
        state.Cells.set(row, 0, glyphs.left);
    } else {
        state.Cells.append(row, 0, glyphs.left);
    }
    for (int column = 0; column < state.ColCount; ++column) {
        const int run = state.ColWidth[static_cast<std::size_t>(column)] / glyphWidth;
        state.Cells.appendRepeated(row, 2 * column, glyphs.horizontal, run);
        const bool last = column == state.ColCount - 1;
        state.Cells.append(row, 2 * column, last ? glyphs.right : glyphs.joint);
    }
}

void drawVerticals(ConversionState& state, int record, const GlyphSet& glyphs) {
    const int row = 2 * record + 1;
    state.Cells.append(row, 0, glyphs.leftVertical);
    for (int column = 0; column < state.ColCount; ++column) {
        const bool last = column == state.ColCount - 1;
        // Verticals after a column go into the odd cells: with three columns, cells 1 and 3 take
        // the inner glyph and cell 5 the right one.
        state.Cells.append(row, 2 * column + 1, last ? glyphs.rightVertical : glyphs.innerVertical);
    }
}

}  // namespace

bool isValidLineType(int lineType) noexcept {
    return lineType >= 1 && lineType <= 4;
}

const GlyphSet& glyphsFor(int lineType) {
    if (!isValidLineType(lineType)) {
        throw std::invalid_argument("line type outside 1 to 4");
    }
    return kGlyphSets[lineType - 1];
}

void DrawRules(ConversionState& state, int lineType) {
    DrawRules(state, lineType, glyphsFor(lineType).glyphWidth);
}

void DrawRules(ConversionState& state, int lineType, int glyphWidth) {
    // Throws for a bad line type before any cell is touched.
    const GlyphSet& glyphs = glyphsFor(lineType);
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
        // Record 1 must draw row 2 before it can be copied. With four records, row 2 is drawn and
        // rows 4 and 6 are copies of it.
        if (record > 1 && firstSeparatorAlone) {
            state.Cells.appendRow(2, 2 * record, 2 * state.ColCount);
            continue;
        }
        drawRule(state, 2 * record,
                 {glyphs.separatorLeft, glyphs.separatorHorizontal, glyphs.separatorCross,
                  glyphs.separatorRight},
                 glyphWidth);
    }
    // Without records, only the top rule is drawn; with one, the bottom rule lands in row 2 and
    // there is no separator.
    if (state.RowCount > 0) {
        drawRule(
            state, 2 * state.RowCount,
            {glyphs.bottomLeft, glyphs.bottomHorizontal, glyphs.bottomJoint, glyphs.bottomRight},
            glyphWidth);
    }
}

}  // namespace ruleweave
