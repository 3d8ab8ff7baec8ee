#include "core/table_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/delimited_text.h"
#include "tests/support/core_support.h"
#include "tests/support/width_countings.h"

namespace ruleweave::test {
namespace {

using Records = std::vector<std::vector<std::string>>;

// Kanji, half-width katakana, numbers, a cell of two lines, empty cells, and
// cells holding the verticals of every line type, a quote and a comma.
Records fixture(bool tallHeading) {
    Records cells = {
        {"品名", "備考", "数量"},
        {"りんご", "赤い\n青森産", "12"},
        {"ﾐｶﾝ", "a|b │ c┃d", "-3.5"},
        {"", "\"quoted\", comma", ""},
    };
    // Below a rule under the heading only, every line is a record: only
    // the heading may be tall.
    if (tallHeading) {
        std::swap(cells[0][1], cells[1][1]);
    }
    return cells;
}

std::string quotedCsv(const Records& records) {
    std::string text;
    for (const auto& record : records) {
        appendCsvRecord(record, "\n", text);
    }
    return text;
}

Records inCp932(const Records& records) {
    Records result = records;
    for (auto& record : result) {
        for (auto& cell : record) {
            cell = sjis(cell);
        }
    }
    return result;
}

class TableReaderTest : public ConversionTest {
protected:
    // The table the writer makes of `records` in this form, as one text.
    std::string written(const Records& records, int lineType, WidthCounting counting,
                        TextCode code = TextCode::Cp932) {
        state.sourceCode = code;
        const std::string source = quotedCsv(code == TextCode::Cp932 ? inCp932(records) : records);
        convert(source, InputFormat::quotedCsv(), lineType, counting.of(code));
        std::string text;
        for (const std::string& line : lines()) {
            text += line + "\n";
        }
        return text;
    }
};

// Every table the writer makes comes back as the cells it was made of, in
// the line type it was drawn in, with the rules where they were drawn.
TEST_F(TableReaderTest, ReadsBackEveryFormTheWriterMakes) {
    const TableForm::Rules kRules[] = {TableForm::Rules::All, TableForm::Rules::HeadingOnly};
    for (const NamedCounting& layout : kCountings) {
        for (const TableForm::Rules rules : kRules) {
            for (const TextCode code : {TextCode::Cp932, TextCode::Utf8}) {
                for (int lineType = 1; lineType <= 4; ++lineType) {
                    const bool headingOnly = rules == TableForm::Rules::HeadingOnly;
                    SCOPED_TRACE(std::string(layout.name) + (headingOnly ? ", heading only" : "") +
                                 (code == TextCode::Utf8 ? ", UTF-8" : "") + ", line type " +
                                 std::to_string(lineType));
                    form.rules = rules;
                    const Records cells = fixture(headingOnly);
                    const std::string text = written(cells, lineType, layout.counting, code);
                    const std::vector<ReadTable> tables = readTables(text, code);
                    ASSERT_EQ(tables.size(), 1u) << text;
                    EXPECT_EQ(tables[0].records, code == TextCode::Cp932 ? inCp932(cells) : cells)
                        << text;
                    EXPECT_EQ(tables[0].lineType, lineType);
                    EXPECT_EQ(tables[0].ruleBelow,
                              headingOnly ? (std::vector<bool>{true, false, false, false})
                                          : (std::vector<bool>{true, true, true, false}));
                    // How each cell was aligned: a number padded in front, text
                    // behind, the widest cell of its column not at all.
                    using Padding = ReadTable::Padding;
                    EXPECT_EQ(tables[0].padding[1][2], Padding::InFront);
                    EXPECT_EQ(tables[0].padding[2][0], Padding::Behind);
                    EXPECT_EQ(tables[0].padding[1][0], Padding::None);
                }
            }
        }
    }
}

TEST_F(TableReaderTest, ReadsBackMarkdown) {
    form.markdown = true;
    Records cells = fixture(true);
    cells[2][1] = "a|b\\c *x* <br> [l](u) `c` ~s~ &amp;";
    const std::string text = written(cells, 1, WidthCounting::bytes());
    const std::vector<ReadTable> tables = readTables(text, TextCode::Utf8);
    ASSERT_EQ(tables.size(), 1u) << text;
    EXPECT_TRUE(tables[0].markdown());
    EXPECT_EQ(tables[0].records, cells) << text;
    EXPECT_EQ(tables[0].ruleBelow, (std::vector<bool>{true, false, false, false}));
    // The number column's alignment row, "---:", pads it in front.
    EXPECT_EQ(tables[0].padding[3][2], ReadTable::Padding::InFront);
    EXPECT_EQ(tables[0].padding[3][1], ReadTable::Padding::Behind);
}

// A cell cut at the maximum width comes back with a line feed where each cut was.
TEST_F(TableReaderTest, WrappedCellsComeBackWithLineFeeds) {
    form.maxColumnWidth = 8;
    const std::string text =
        written({{"name", "note"}, {"a", "two words here"}, {"b", "東京都港区芝公園"}}, 2,
                WidthCounting::bytes());
    const std::vector<ReadTable> tables = readTables(text, TextCode::Cp932);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].records,
              inCp932({{"name", "note"}, {"a", "two\nwords\nhere"}, {"b", "東京都港\n区芝公園"}}));
}

struct EditedCase {
    const char* name;
    const char* text;
    Records records;
};

// Tables edited by hand: each record line is split at its own verticals.
TEST(TableReaderEditsTest, ReadsTablesEditedByHand) {
    const EditedCase cases[] = {
        {"a cell retyped longer",
         "┌──┬──┐\n"
         "│ab│12│\n"
         "├──┼──┤\n"
         "│abcdef│3 │\n"
         "└──┴──┘\n",
         {{"ab", "12"}, {"abcdef", "3"}}},
        {"a bar deleted",
         "+--+--+\n"
         "|ab|12|\n"
         "+--+--+\n"
         "|cd 34|\n"
         "+--+--+\n",
         {{"ab", "12"}, {"cd 34", ""}}},
        {"the right bar deleted, a record's line added",
         "┏━━┳━━┓\n"
         "┃ab┃12┃\n"
         "┣━━╋━━┫\n"
         "┃cd┃34\n"
         "┃ef┃  ┃\n"
         "┣━━╋━━┫\n"
         "┃gh┃56┃\n"
         "┗━━┻━━┛\n",
         {{"ab", "12"}, {"cd\nef", "34"}, {"gh", "56"}}},
        {"a record added under the heading's rule",
         "+--+--+\n"
         "|ab|12|\n"
         "+--+--+\n"
         "|cd|34|\n"
         "|new|5|\n"
         "+--+--+\n",
         {{"ab", "12"}, {"cd", "34"}, {"new", "5"}}},
        {"a vertical typed into a cell, under no joint",
         "+-----+--+\n"
         "|a|b  |12|\n"
         "+-----+--+\n",
         {{"a|b", "12"}}},
        {"a Markdown table retyped",
         "| 品名 | 数量 |\n"
         "|:--|--:|\n"
         "|りんご|12|\n"
         "| a\\|b | x<br>y |\n",
         {{"品名", "数量"}, {"りんご", "12"}, {"a|b", "x\ny"}}},
    };
    for (const EditedCase& edited : cases) {
        SCOPED_TRACE(edited.name);
        const std::vector<ReadTable> tables = readTables(edited.text, TextCode::Utf8);
        ASSERT_EQ(tables.size(), 1u);
        EXPECT_EQ(tables[0].records, edited.records);
    }
}

// Text around a table is no part of it; a table broken off before its
// bottom rule is no table; each table keeps its own line type.
TEST(TableReaderEditsTest, FindsTablesAmongText) {
    const std::string text =
        "前文 +--+\n"
        "+--+\n"
        "|ab|\n"
        "+--+\n"
        "間の文\n"
        "┌─┐\n"
        "│x│\n"
        "途中の文\n"
        "└─┘\n"
        "\r\n"
        "┏━━┯━━┓\r\n"
        "┃cd│12┃  \r\n"
        "┗━━┷━━┛\r\n"
        "後文";
    const std::vector<ReadTable> tables = readTables(text, TextCode::Utf8);
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0].lineType, 4);
    EXPECT_EQ(tables[0].firstLine, 1u);
    EXPECT_EQ(tables[0].endLine, 4u);
    EXPECT_EQ(tables[0].records, (Records{{"ab"}}));
    EXPECT_EQ(tables[1].lineType, 3);
    EXPECT_EQ(tables[1].firstLine, 10u);
    EXPECT_EQ(tables[1].endLine, 13u);
    EXPECT_EQ(tables[1].records, (Records{{"cd", "12"}}));
    EXPECT_TRUE(readTables("+--+\n|ab|\n", TextCode::Utf8).empty());
    EXPECT_TRUE(readTables("| a | b |\n| c | d |\n", TextCode::Utf8).empty());
}

// In code page 932 a vertical is looked for where a character starts only:
// "ソ" is 0x83 0x5C and "ポ" 0x83 0x7C, the bytes of "\" and "|".
TEST(TableReaderEditsTest, NeverSplitsInsideAShiftJisCharacter) {
    const std::string text = sjis("+----+\n|ソポ|\n+----+\n\n| ソ\\|ポ | x |\n|:-|-|\n| a | b |\n");
    const std::vector<ReadTable> tables = readTables(text, TextCode::Cp932);
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0].records, inCp932({{"ソポ"}}));
    EXPECT_EQ(tables[1].records, inCp932({{"ソ|ポ", "x"}, {"a", "b"}}));
}

// Quoted only where the delimiter, a quote or a line break would end the cell.
TEST(DelimitedTextTest, QuotesWhatWouldEndACell) {
    const std::vector<std::string> cells = {"plain", "a,b",   "say \"hi\"", "two\nlines",
                                            "cr\r",  "t\tab", "",           "ｶﾅ 漢字"};
    std::string csv;
    appendCsvRecord(cells, "\r\n", csv);
    EXPECT_EQ(csv, "plain,\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\",\"cr\r\",t\tab,,ｶﾅ 漢字\r\n");
    std::string tab;
    appendTabRecord(cells, "\n", tab);
    EXPECT_EQ(tab,
              "plain\ta,b\t\"say \"\"hi\"\"\"\t\"two\nlines\"\t\"cr\r\"\t\"t\tab\"\t\tｶﾅ 漢字\n");
}

}  // namespace
}  // namespace ruleweave::test
