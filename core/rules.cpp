/*
 * Builds the horizontal lines of a ruled table from its column widths and one of four glyph sets.
 * glyphsFor picks the set by line type and text code, and DrawRules passes its top, separator and
 * bottom glyphs to rule, which joins them into one string each. The sets are constant tables of
 * views onto string literals, so the pointers handed out stay valid for the whole run.
 */
#include "rules.h"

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

// Each row follows the member order of GlyphSet: four top glyphs, three verticals, four separator
// glyphs, four bottom ones. Rows are found by line type less one, so both tables must keep the
// same row order.
const GlyphSet kGlyphSets[4] = {
    {kHeavyTL, kHeavyH, kHeavyTJ, kHeavyTR, kHeavyV, kHeavyV, kHeavyV, kHeavyLJ, kHeavyH,
     kHeavyCross, kHeavyRJ, kHeavyBL, kHeavyH, kHeavyBJ, kHeavyBR},
    {kLightTL, kLightH, kLightTJ, kLightTR, kLightV, kLightV, kLightV, kLightLJ, kLightH,
     kLightCross, kLightRJ, kLightBL, kLightH, kLightBJ, kLightBR},
    {kHeavyTL, kHeavyH, kLightHeavyTJ, kHeavyTR, kHeavyV, kLightV, kHeavyV, kHeavyLLightJ, kLightH,
     kLightCross, kHeavyRLightJ, kHeavyBL, kHeavyH, kLightHeavyBJ, kHeavyBR},
    {"+", "-", "+", "+", "|", "|", "|", "+", "-", "+", "+", "+", "-", "+", "+"},
};

// The same glyphs in UTF-8, for a text kept as UTF-8.
const GlyphSet kUtf8GlyphSets[4] = {
    {"┏", "━", "┳", "┓", "┃", "┃", "┃", "┣", "━", "╋", "┫", "┗", "━", "┻", "┛"},
    {"┌", "─", "┬", "┐", "│", "│", "│", "├", "─", "┼", "┤", "└", "─", "┴", "┘"},
    {"┏", "━", "┯", "┓", "┃", "│", "┃", "┠", "─", "┼", "┨", "┗", "━", "┷", "┛"},
    {"+", "-", "+", "+", "|", "|", "|", "+", "-", "+", "+", "+", "-", "+", "+"},
};

// Widths 4 and 6 with a glyph width of 2 give left, two horizontals, joint, three horizontals,
// right.
std::string rule(const TableMeasures& table, int glyphWidth, std::string_view left,
                 std::string_view horizontal, std::string_view joint, std::string_view right) {
    std::string line(left);
    for (int column = 0; column < table.columns; ++column) {
        // The division rounds down, so a width of 5 with glyphs 2 wide gets two glyphs and covers
        // only 4. `glyphWidth` must not be zero.
        const int run = table.widths[static_cast<std::size_t>(column)] / glyphWidth;
        for (int i = 0; i < run; ++i) {
            // A glyph may be several bytes long, so the run is appended glyph by glyph, and the
            // line's byte count is not its width.
            line += horizontal;
        }
        line += column == table.columns - 1 ? right : joint;
    }
    return line;
}

}  // namespace

// The range check comes first because the line type less one is used as an index: type 3 reads row
// 2.
const GlyphSet* glyphsFor(int lineType, TextCode code) noexcept {
    if (lineType < 1 || lineType > 4) {
        return nullptr;
    }
    return code == TextCode::Utf8 ? &kUtf8GlyphSets[lineType - 1] : &kGlyphSets[lineType - 1];
}

// All three lines use the same widths and glyph width, so their joints stand in the same columns.
// The initialisers must stay in RuleLines' member order: all are strings, and a swap would still
// compile.
RuleLines DrawRules(const TableMeasures& table, const GlyphSet& g, int glyphWidth) {
    return {
        rule(table, glyphWidth, g.topLeft, g.topHorizontal, g.topJoint, g.topRight),
        rule(table, glyphWidth, g.separatorLeft, g.separatorHorizontal, g.separatorCross,
             g.separatorRight),
        rule(table, glyphWidth, g.bottomLeft, g.bottomHorizontal, g.bottomJoint, g.bottomRight)};
}

}  // namespace ruleweave
