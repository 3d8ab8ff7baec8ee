/*
 * Checks a table held as a grid of text cells, from single cells up to joined lines. The tests
 * fill the state of their fixture, either by converting a source or by setting cells directly,
 * then read cells or whole rows back. Record r, counted from 0, has its text in row 2r + 1 and its
 * column c in cell 2c + 1; the even rows hold the rules. One state can hold several tables in
 * turn, so a few tests look for leftovers of the table before.
 */
#include "tests/support/grid/grid_state.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/grid/grid_fixture.h"

namespace ruleweave::test {
namespace {

using GridTest = GridConversionTest;

TEST_F(GridTest, NewStateIsEmpty) {
    EXPECT_EQ(state.RowCount, 0);
    EXPECT_EQ(state.ColCount, 0);
    EXPECT_EQ(state.SourceText, nullptr);
    EXPECT_TRUE(state.FileName.empty());
    EXPECT_TRUE(state.JoinRow(0).empty());
}

TEST_F(GridTest, ClearCellsEmptiesTheTableAndLeavesTheRest) {
    convert("abc,de\nfg,hi\n", InputFormat::csv(), 2);
    state.FileName = "table.csv";
    state.SourceText = sourceBuffer("x\n");

    state.ClearCells();

    EXPECT_EQ(state.RowCount, 0);
    EXPECT_EQ(state.ColCount, 0);
    EXPECT_TRUE(state.JoinRow(0).empty());
    // Two records of two columns span rows 0 to 4 and cells 0 to 4, so the loops visit the whole
    // old table.
    for (int row = 0; row <= 4; ++row) {
        for (int column = 0; column <= 4; ++column) {
            EXPECT_TRUE(state.Cells.cell(row, column).empty()) << row << "," << column;
        }
    }
    // The 3 bytes of "abc" were evened up to 4 for line type 2, while "de" and "hi" are even
    // already.
    EXPECT_EQ(state.ColWidth[0], 4);
    EXPECT_EQ(state.ColWidth[1], 2);
    EXPECT_EQ(state.LineType, 2);
    EXPECT_EQ(state.FileName, "table.csv");
    EXPECT_STREQ(state.SourceText.get(), "x\n");
}

TEST_F(GridTest, JoinRowReadsCellsZeroTo2ColCount) {
    state.ColCount = 2;
    state.RowCount = 1;
    state.Cells.set(1, 0, "A");
    state.Cells.set(1, 2, "C");  // cell 1 stays empty and adds nothing
    state.Cells.set(1, 4, "E");
    state.Cells.set(1, 5, "F");
    state.Cells.set(1, 12, "Z");
    EXPECT_EQ(state.JoinRow(1), "ACE");

    // Three columns read cells 0 to 6, which takes in F at 5 but still leaves out Z at 12.
    state.ColCount = 3;
    EXPECT_EQ(state.JoinRow(1), "ACEF");
    EXPECT_TRUE(state.JoinRow(0).empty());
}

TEST_F(GridTest, JoinedLineOutlivesTheGrid) {
    convert("ab\n", InputFormat::csv(), 4);
    const String line = state.JoinRow(1);
    state.ClearCells();
    convert("xyz\n", InputFormat::csv(), 4);
    EXPECT_EQ(line, "|ab|");
}

// A small table after a large one must show nothing of the large one.
TEST_F(GridTest, NextTableStartsFromAnEmptyGrid) {
    convert("long text,second column,third\n1,2,3\nlast\n", InputFormat::csv(), 4);
    convert("x\n", InputFormat::csv(), 4);
    EXPECT_EQ(lines(), (std::vector<std::string>{"+-+", "|x|", "+-+"}));
    // The large table had text in these three cells; the new one reaches no further than row 2 and
    // cell 2.
    EXPECT_TRUE(state.Cells.cell(1, 3).empty());
    EXPECT_TRUE(state.Cells.cell(3, 1).empty());
    EXPECT_TRUE(state.Cells.cell(6, 0).empty());
}

TEST_F(GridTest, EveryCornerOfTheGridHoldsText) {
    state.Cells.set(0, 0, "first");
    state.Cells.set(CellGrid::kRows - 1, CellGrid::kColumns - 1, "last");
    state.Cells.append(CellGrid::kRows - 1, CellGrid::kColumns - 1, "!");
    EXPECT_EQ(state.Cells.cell(0, 0), "first");
    // Plain numbers pin the size of the grid: 10001 rows of 513 cells.
    EXPECT_EQ(state.Cells.cell(10000, 512), "last!");
    state.ClearCells();
    EXPECT_TRUE(state.Cells.cell(0, 0).empty());
    EXPECT_TRUE(state.Cells.cell(10000, 512).empty());
}

// Where each glyph is stored: the joint or corner closes the run of its column, and the
// vertical after a column ends that column's data cell.
TEST_F(GridTest, GlyphsGoIntoTheCellsOfTheirColumn) {
    convert("Name,No\nCups,12\n", InputFormat::csv(), 1);
    const auto cell = [&](int row, int column) { return utf8(state.Cells.cell(row, column)); };
    // "Name" is 4 bytes wide and ━ takes 2 bytes in code page 932, so two of them span the column.
    EXPECT_EQ(cell(0, 0), "┏━━┳");
    EXPECT_EQ(cell(0, 2), "━┓");
    EXPECT_EQ(cell(1, 0), "┃");
    EXPECT_EQ(cell(1, 1), "Name┃");
    EXPECT_EQ(cell(1, 3), "No┃");
    EXPECT_EQ(cell(2, 0), "┣━━╋");
    EXPECT_EQ(cell(4, 2), "━┛");
    for (const auto& [row, column] : {std::pair{0, 1}, {0, 3}, {0, 4}, {1, 2}, {1, 4}, {2, 1}}) {
        EXPECT_TRUE(state.Cells.cell(row, column).empty()) << row << "," << column;
    }
}

TEST_F(GridTest, TopLeftCornerReplacesWhatTheCellHeld) {
    ASSERT_TRUE(parse("ab\n", InputFormat::csv(), 4).ok());
    state.Cells.set(0, 0, "junk");
    drawGridRules(state, 4);
    EXPECT_EQ(lines(), (std::vector<std::string>{"+--+", "|ab|", "+--+"}));
}

}  // namespace
}  // namespace ruleweave::test
