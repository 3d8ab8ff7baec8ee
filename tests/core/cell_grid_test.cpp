// Rows appended into empty rows share their cells inside the grid; what the
// grid hands out must never show it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/support/grid/cell_grid.h"
#include "tests/support/grid/grid_fixture.h"

namespace ruleweave::test {
namespace {

constexpr int kLastColumn = 6;

std::vector<std::string> cellsOf(const CellGrid& grid, int row) {
    std::vector<std::string> cells;
    for (int column = 0; column <= kLastColumn + 2; ++column) {
        cells.emplace_back(grid.cell(row, column));
    }
    return cells;
}

// Row `row` as a separator rule would leave it: some cells empty, some not.
void writeRule(CellGrid& grid, int row) {
    grid.set(row, 0, "+--");
    grid.appendRepeated(row, 2, "=", 3);
    grid.append(row, 2, "+");
    grid.set(row, 4, "ab");
}

struct Write {
    const char* name;
    std::function<void(CellGrid&, int)> apply;
};

const std::vector<Write> kWrites = {
    {"set", [](CellGrid& g, int row) { g.set(row, 0, "X"); }},
    {"set longer", [](CellGrid& g, int row) { g.set(row, 4, "a much longer text"); }},
    {"set empty", [](CellGrid& g, int row) { g.set(row, 2, ""); }},
    {"append", [](CellGrid& g, int row) { g.append(row, 4, "|"); }},
    {"append to empty cell", [](CellGrid& g, int row) { g.append(row, 1, "new"); }},
    {"append past the row", [](CellGrid& g, int row) { g.append(row, 8, "far"); }},
    {"repeat", [](CellGrid& g, int row) { g.appendRepeated(row, 2, "-", 4); }},
    {"pad in front", [](CellGrid& g, int row) { g.pad(row, 4, 6, true); }},
    {"pad behind", [](CellGrid& g, int row) { g.pad(row, 0, 9, false); }},
};

TEST(CellGridTest, RowsAppendedIntoEmptyRowsKeepTheirOwnCells) {
    for (const Write& write : kWrites) {
        // Row 2 is the original, rows 4 and 6 its copies; every one of them is
        // written in turn, and must end as a row written cell by cell (row 8) does.
        for (const int written : {2, 4, 6}) {
            SCOPED_TRACE(std::string(write.name) + ", row " + std::to_string(written));
            CellGrid grid;
            writeRule(grid, 2);
            grid.appendRow(2, 4, kLastColumn);
            grid.appendRow(2, 6, kLastColumn);
            writeRule(grid, 8);
            const std::vector<std::string> rule = cellsOf(grid, 8);

            write.apply(grid, written);
            write.apply(grid, 8);
            for (const int row : {2, 4, 6}) {
                EXPECT_EQ(cellsOf(grid, row), row == written ? cellsOf(grid, 8) : rule)
                    << "row " << row;
            }
        }
    }
}

TEST(CellGridTest, AppendingARowAddsToWhatTheCellsHold) {
    CellGrid grid;
    writeRule(grid, 2);
    grid.set(4, 0, "old");
    grid.set(4, 3, "kept");
    grid.appendRow(2, 4, kLastColumn);
    const std::vector<std::string> appended = {"old+--", "", "===+", "kept", "ab", "", "", "", ""};
    EXPECT_EQ(cellsOf(grid, 4), appended);

    grid.set(2, kLastColumn + 2, "beyond");  // past the last column: not appended
    grid.appendRow(2, 6, kLastColumn);
    const std::vector<std::string> copied = {"+--", "", "===+", "", "ab", "", "", "", ""};
    EXPECT_EQ(cellsOf(grid, 6), copied);
}

TEST(CellGridTest, ClearingEmptiesSharedRows) {
    CellGrid grid;
    writeRule(grid, 2);
    grid.appendRow(2, 4, kLastColumn);
    grid.clear();
    EXPECT_EQ(grid.cell(2, 0), "");
    EXPECT_EQ(grid.cell(4, 0), "");
    grid.append(4, 0, "new");
    EXPECT_EQ(grid.cell(2, 0), "");
    EXPECT_EQ(grid.cell(4, 0), "new");
}

// The grid against a plain table of strings, over a long run of random
// writes: rows written in any order and at any columns, rows appended into
// others, padding, clearing. Any difference is a fault in how the grid lays
// out, moves or shares its cells.
TEST(CellGridTest, BehavesLikeAPlainTableOfStrings) {
    constexpr int kRows = 9;
    constexpr int kColumns = 12;
    std::mt19937 random(12345);
    const auto pick = [&random](int n) { return static_cast<int>(random() % n); };
    const std::vector<std::string> texts = {"", "a", "bc", "def", "0123456789", "\x84\xaa"};

    CellGrid grid;
    std::vector<std::vector<std::string>> model(kRows, std::vector<std::string>(kColumns));
    for (int step = 0; step < 20000; ++step) {
        const int row = pick(kRows);
        const int column = pick(kColumns);
        const std::string& text = texts[pick(static_cast<int>(texts.size()))];
        std::string& cell = model[row][column];
        switch (pick(7)) {
            case 0:
                grid.set(row, column, text, pick(3) * 4);
                cell = text;
                break;
            case 1:
                grid.append(row, column, text);
                cell += text;
                break;
            case 2: {
                const int count = pick(4);
                grid.appendRepeated(row, column, text, count);
                for (int i = 0; i < count; ++i) {
                    cell += text;
                }
                break;
            }
            case 3: {
                const std::size_t width = pick(16);
                const bool inFront = pick(2) == 1;
                grid.pad(row, column, width, inFront);
                if (cell.size() < width) {
                    cell.insert(inFront ? 0 : cell.size(), width - cell.size(), ' ');
                }
                break;
            }
            case 4:
            case 5: {
                const int from = pick(kRows);
                const int lastColumn = pick(kColumns);
                grid.appendRow(from, row, lastColumn);
                const std::vector<std::string> source = model[from];
                for (int c = 0; c <= lastColumn; ++c) {
                    model[row][c] += source[c];
                }
                break;
            }
            default:
                break;
        }
        // Appending rows into each other doubles cells: start afresh now and then.
        const bool tooLong = std::any_of(model[row].begin(), model[row].end(),
                                         [](const std::string& c) { return c.size() > 1000; });
        if (tooLong || pick(500) == 0) {
            grid.clear();
            model.assign(kRows, std::vector<std::string>(kColumns));
        }
        // Every few steps, and at the end, the whole table is compared.
        if (step % 7 == 0 || step == 19999) {
            for (int r = 0; r < kRows; ++r) {
                std::string joined;
                for (int c = 0; c < kColumns; ++c) {
                    ASSERT_EQ(grid.cell(r, c), model[r][c])
                        << "step " << step << ", cell " << r << ", " << c;
                    joined += model[r][c];
                    std::string out = "x";
                    grid.appendJoined(r, c, out);
                    ASSERT_EQ(out, "x" + joined) << "step " << step << ", row " << r;
                    ASSERT_EQ(grid.joinedSize(r, c), joined.size());
                }
            }
        }
    }
}

TEST(CellGridTest, MovingTakesTheCellsAndLeavesAnEmptyGrid) {
    CellGrid grid;
    writeRule(grid, 2);
    grid.appendRow(2, 4, kLastColumn);
    grid.set(3, 1, "data");

    CellGrid moved(std::move(grid));
    CellGrid assigned;
    assigned.set(1, 1, "old");
    assigned = std::move(moved);
    EXPECT_EQ(cellsOf(assigned, 4), cellsOf(assigned, 2));
    EXPECT_EQ(assigned.cell(3, 1), "data");
    EXPECT_EQ(assigned.cell(1, 1), "");

    for (CellGrid* empty : {&grid, &moved}) {
        EXPECT_EQ(empty->rowsInUse(), 0);
        EXPECT_EQ(empty->cell(3, 1), "");
        empty->append(3, 1, "new");
        EXPECT_EQ(empty->cell(3, 1), "new");
    }
    EXPECT_EQ(assigned.cell(3, 1), "data");
}

// The frame appends every separator rule to what its row held, whether it
// draws it or copies the first one.
class SeparatorRulesTest : public GridConversionTest {};

TEST_F(SeparatorRulesTest, AppendToWhatTheirRowsHeld) {
    const std::string source = "a,bb\nc,d\ne,f\ng,h\n";
    const std::string rule = "+-+--+";
    convert(source, InputFormat::csv(), 4);
    ASSERT_EQ(lines(), (std::vector<std::string>{rule, "|a|bb|", rule, "|c|d |", rule, "|e|f |",
                                                 rule, "|g|h |", rule}));

    // Drawn again without clearing: every cell of a separator row holds its
    // glyphs twice ("+-+" and "--+").
    drawGridRules(state, 4);
    for (const int row : {2, 4, 6}) {
        EXPECT_EQ(lines()[row], "+-++-+--+--+") << "row " << row;
    }

    // A separator row that held text before the frame keeps it in front.
    parse(source, InputFormat::csv(), 4);
    state.Cells.set(4, 0, "x");
    drawGridRules(state, 4);
    EXPECT_EQ(lines()[2], rule);
    EXPECT_EQ(lines()[4], "x" + rule);
    EXPECT_EQ(lines()[6], rule);
}

}  // namespace
}  // namespace ruleweave::test
