/*
 * Converts short CSV texts and compares the ruled table that comes out, for line types 1 to 4. A
 * test calls convert first, then reads the result of that latest call from the fixture, through
 * utf8Lines to compare it with a drawn table or through lines to check raw bytes. Byte counts
 * matter because a ruling glyph takes two bytes in types 1 to 3 and one byte in type 4.
 */
#include "core/rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/core_support.h"

namespace ruleweave::test {
namespace {

using Lines = std::vector<std::string>;

// Shared by the worked example and the empty table. The expected lines are UTF-8, so they must be
// compared with utf8Lines, not with the bytes of lines.
struct TableCase {
    int lineType;
    Lines expected;
};

// ConversionTest is already a test fixture, so the parameter is added through WithParamInterface;
// TestWithParam would bring in a second ::testing::Test base.
class WorkedExample : public ConversionTest, public ::testing::WithParamInterface<TableCase> {};

// Widths 4 and 2; the header "No" is text, "12" a number.
TEST_P(WorkedExample, DrawsEveryGlyphOfTheLineType) {
    convert("Name,No\nCups,12\n", InputFormat::csv(), GetParam().lineType);
    EXPECT_EQ(utf8Lines(), GetParam().expected);
    // Two cells of 4 and 2 bytes stand between three verticals: 4 + 2 + 3 * 1 = 9 in type 4, and 4
    // + 2 + 3 * 2 = 12 in the others.
    const std::size_t length = GetParam().lineType == 4 ? 9 : 12;
    for (const std::string& line : lines()) {
        EXPECT_EQ(line.size(), length) << utf8(line);
    }
}

INSTANTIATE_TEST_SUITE_P(LineTypes, WorkedExample,
                         ::testing::Values(TableCase{1,
                                                     {
                                                         "┏━━┳━┓",
                                                         "┃Name┃No┃",
                                                         "┣━━╋━┫",
                                                         "┃Cups┃12┃",
                                                         "┗━━┻━┛",
                                                     }},
                                           TableCase{2,
                                                     {
                                                         "┌──┬─┐",
                                                         "│Name│No│",
                                                         "├──┼─┤",
                                                         "│Cups│12│",
                                                         "└──┴─┘",
                                                     }},
                                           TableCase{3,
                                                     {
                                                         "┏━━┯━┓",
                                                         "┃Name│No┃",
                                                         "┠──┼─┨",
                                                         "┃Cups│12┃",
                                                         "┗━━┷━┛",
                                                     }},
                                           TableCase{4,
                                                     {
                                                         "+----+--+",
                                                         "|Name|No|",
                                                         "+----+--+",
                                                         "|Cups|12|",
                                                         "+----+--+",
                                                     }}),
                         [](const auto& info) {
                             // Names the cases Type1 to Type4 after the line type; the default
                             // suffix would be an index counted from 0.
                             return "Type" + std::to_string(info.param.lineType);
                         });

using RulesTest = ConversionTest;

TEST_F(RulesTest, GlyphsAreTwoByteCodePage932Characters) {
    EXPECT_EQ(sjis("┏"), "\x84\xac");
    EXPECT_EQ(sjis("━"), "\x84\xaa");
    EXPECT_EQ(sjis("┌"), "\x84\xa1");
    EXPECT_EQ(sjis("─"), "\x84\x9f");
    EXPECT_EQ(sjis("┯"), "\x84\xb6");
    EXPECT_EQ(sjis("┠"), "\x84\xb5");

    convert("Name,No\nCups,12\n", InputFormat::csv(), 1);
    // A run glyph covers two bytes of width, so width 4 takes two and width 2 takes one: corner,
    // two runs, junction, one run, corner.
    EXPECT_EQ(lines()[0], "\x84\xac\x84\xaa\x84\xaa\x84\xb1\x84\xaa\x84\xad");
    convert("Name,No\nCups,12\n", InputFormat::csv(), 3);
    EXPECT_EQ(lines()[2], "\x84\xb5\x84\x9f\x84\x9f\x84\xa9\x84\x9f\x84\xb7");
}

class EmptyTable : public ConversionTest, public ::testing::WithParamInterface<TableCase> {};

// With no record there are no columns and no bottom border, so the output is a single line holding
// one glyph.
TEST_P(EmptyTable, IsTheTopLeftCornerAlone) {
    convert("", InputFormat::csv(), GetParam().lineType);
    EXPECT_EQ(utf8Lines(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(LineTypes, EmptyTable,
                         ::testing::Values(TableCase{1, {"┏"}}, TableCase{2, {"┌"}},
                                           TableCase{3, {"┏"}}, TableCase{4, {"+"}}));

// Separators stand between records only, so a single record leaves just the two borders around it.
TEST_F(RulesTest, OneRecordHasNoSeparator) {
    convert("ab\n", InputFormat::csv(), 2);
    EXPECT_EQ(utf8Lines(), (Lines{"┌─┐", "│ab│", "└─┘"}));
}

// The first field is empty in its only record, so that column gets width 0: its corner is followed
// directly by the junction, and its two verticals touch.
TEST_F(RulesTest, ColumnOfWidthZeroHasNoRun) {
    convert(",12\n", InputFormat::csv(), 1);
    EXPECT_EQ(utf8Lines(), (Lines{"┏┳━┓", "┃┃12┃", "┗┻━┛"}));
}

// Type 3 draws light verticals only between columns, and one column has no such place. The
// one-byte texts are padded to width 2, since a two-byte run glyph cannot cover an odd width.
TEST_F(RulesTest, HeavyFrameWithOneColumnHasNoLightVertical) {
    convert("a\nb\nc\n", InputFormat::csv(), 3);
    EXPECT_EQ(utf8Lines(), (Lines{"┏━┓", "┃a ┃", "┠─┨", "┃b ┃", "┠─┨", "┃c ┃", "┗━┛"}));
}

// One-byte runs can match any width, so 3 and 1 are not rounded up to even. The second record
// lacks a field and still gets a blank cell.
TEST_F(RulesTest, AsciiKeepsOddWidths) {
    convert("abc,1\nd\n", InputFormat::csv(), 4);
    EXPECT_EQ(lines(), (Lines{"+---+-+", "|abc|1|", "+---+-+", "|d  | |", "+---+-+"}));
}

// The widths are 8, 4 and 4 bytes, giving runs of 4, 2 and 2 glyphs. The record that ends after
// two fields gets four blanks and its closing vertical; numbers are set to the right, text to the
// left.
TEST_F(RulesTest, ShortRecordsGetEveryVertical) {
    convert(sjis("品名,数量,備考\nペン,12\n消しゴム,3,赤\n"), InputFormat::csv(), 2);
    EXPECT_EQ(utf8Lines(), (Lines{
                               "┌────┬──┬──┐",
                               "│品名    │数量│備考│",
                               "├────┼──┼──┤",
                               "│ペン    │  12│    │",
                               "├────┼──┼──┤",
                               "│消しゴム│   3│赤  │",
                               "└────┴──┴──┘",
                           }));
}

class LineLength : public ConversionTest, public ::testing::WithParamInterface<int> {};

TEST_P(LineLength, IsTheSameForEveryLine) {
    const int lineType = GetParam();
    // Mixes half-width and full-width text, quotes, a negative number, an empty line and records
    // of different lengths. The empty line counts as a record, which makes four rows.
    convert(sjis("ｱｲｳ,\"x\",-1.5\n\n漢字テキスト,,,末尾\n,1\n"), InputFormat::csv(), lineType);
    ASSERT_EQ(state.RowCount, 4);
    ASSERT_EQ(state.ColCount, 4);
    const std::size_t glyph = lineType == 4 ? 1 : 2;
    // Starts with the left edge, then adds each column's width and the vertical that closes it.
    std::size_t expected = glyph;
    for (int column = 0; column < state.ColCount; ++column) {
        expected += static_cast<std::size_t>(state.ColWidth[column]) + glyph;
    }
    const Lines table = lines();
    // Four records, three separators between them and two borders make 9 lines.
    ASSERT_EQ(table.size(), 9u);
    for (const std::string& line : table) {
        EXPECT_EQ(line.size(), expected) << utf8(line);
    }
}

INSTANTIATE_TEST_SUITE_P(LineTypes, LineLength, ::testing::Values(1, 2, 3, 4));

}  // namespace
}  // namespace ruleweave::test
