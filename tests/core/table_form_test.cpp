#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/cell_text.h"
#include "tests/support/core_support.h"
#include "tests/support/width_countings.h"

namespace ruleweave::test {
namespace {

// Kanji, half-width katakana, numbers and a cell of two lines.
const std::string kFruit = sjis("品名,備考,数量\nりんご,\"赤い\n青森産\",12\nﾐｶﾝ,ｱﾏｲ,3\n");

class HeadingRuleTest : public ConversionTest {
protected:
    std::vector<std::string> table(std::string_view source, TableForm::Rules rules, int lineType,
                                   WidthCounting counting,
                                   InputFormat format = InputFormat::quotedCsv()) {
        form.rules = rules;
        convert(source, format, lineType, counting);
        return lines();
    }
};

// The rule under the heading only is the table with every rule between
// records left out but the first: same frame, widths and alignment.
TEST_F(HeadingRuleTest, LeavesOutEveryRuleButTheFirst) {
    for (const NamedCounting& layout : kCountings) {
        for (int lineType = 1; lineType <= 4; ++lineType) {
            SCOPED_TRACE(std::string(layout.name) + " line type " + std::to_string(lineType));
            std::vector<std::string> expected =
                table(kFruit, TableForm::Rules::All, lineType, layout.counting);
            const std::string separator = expected.at(2);
            // In line type 4 the frame is the same line as the separator.
            expected.erase(std::remove(expected.begin() + 3, expected.end() - 1, separator),
                           expected.end() - 1);
            const std::vector<std::string> written =
                table(kFruit, TableForm::Rules::HeadingOnly, lineType, layout.counting);
            EXPECT_EQ(written, expected);
            EXPECT_EQ(std::count(written.begin() + 1, written.end() - 1, separator), 1);
            EXPECT_EQ(written.size(), 7u);
        }
    }
}

TEST_F(HeadingRuleTest, WrittenOut) {
    table(kFruit, TableForm::Rules::HeadingOnly, 2, WidthCounting::bytes());
    EXPECT_EQ(utf8Lines(), (std::vector<std::string>{
                               "┌───┬───┬──┐",
                               "│品名  │備考  │数量│",
                               "├───┼───┼──┤",
                               "│りんご│赤い  │  12│",
                               "│      │青森産│    │",
                               "│ﾐｶﾝ   │ｱﾏｲ   │   3│",
                               "└───┴───┴──┘",
                           }));
    table("a,1\n", TableForm::Rules::HeadingOnly, 4, WidthCounting::bytes(), InputFormat::csv());
    EXPECT_EQ(lines(), (std::vector<std::string>{"+-+-+", "|a|1|", "+-+-+"}));
    table("a,1\nbb,22\n", TableForm::Rules::HeadingOnly, 4, WidthCounting::bytes(),
          InputFormat::csv());
    EXPECT_EQ(lines(),
              (std::vector<std::string>{"+--+--+", "|a | 1|", "+--+--+", "|bb|22|", "+--+--+"}));
}

// A table of one record has no separator; TAB text gets the same form.
TEST_F(HeadingRuleTest, NoSeparatorWithoutASecondRecord) {
    for (int lineType = 1; lineType <= 4; ++lineType) {
        const std::vector<std::string> one =
            table(sjis("ｶﾅ\t漢字\t10\n"), TableForm::Rules::HeadingOnly, lineType,
                  WidthCounting::bytes(), InputFormat::tab());
        EXPECT_EQ(one, table(sjis("ｶﾅ\t漢字\t10\n"), TableForm::Rules::All, lineType,
                             WidthCounting::bytes(), InputFormat::tab()));
        EXPECT_EQ(one.size(), 3u);
    }
}

// Kanji, half-width katakana, a long remark, a wide number and a quoted cell
// of two lines.
const std::string kRemarks = sjis(
    "品名,備考,数量\n"
    "りんご,\"青森産の赤いりんご、一箱 十個入り\",12\n"
    "ﾐｶﾝ,\"ｱﾏｸﾃ ｵｲｼｲ ﾐｶﾝ\n二行目\",1234567890\n");

class MaxWidthTest : public ConversionTest {
protected:
    void convertWrapped(int maxWidth, int lineType, WidthCounting counting) {
        form.maxColumnWidth = maxWidth;
        convert(kRemarks, InputFormat::quotedCsv(), lineType, counting);
    }
};

// In every line type and layout: each line as wide as the others, the text
// columns within the limit, the number column as wide as its number, and
// the records as tall as their tallest cell.
TEST_F(MaxWidthTest, ColumnsStayWithinTheLimit) {
    for (const NamedCounting& layout : kCountings) {
        for (int lineType = 1; lineType <= 4; ++lineType) {
            for (const int maxWidth : {2, 3, 8, 11}) {
                SCOPED_TRACE(std::string(layout.name) + " line type " + std::to_string(lineType) +
                             " max " + std::to_string(maxWidth));
                convertWrapped(maxWidth, lineType, layout.counting);
                EXPECT_LE(state.ColWidth[0], maxWidth);
                EXPECT_LE(state.ColWidth[1], maxWidth);
                EXPECT_GE(state.ColWidth[2], 10);
                EXPECT_GT(measures.recordHeight(1), 1);
                EXPECT_GT(measures.recordHeight(2), 2);
                int height = 1;
                for (int record = 0; record < state.RowCount; ++record) {
                    height += measures.recordHeight(record) + 1;
                }
                ASSERT_EQ(lines().size(), static_cast<std::size_t>(height));
                const LookAlikeForms forms;
                for (const std::string& line : lines()) {
                    EXPECT_EQ(layout.counting.of(line, forms),
                              layout.counting.of(lines().front(), forms))
                        << utf8(line);
                    EXPECT_EQ(utf8(line).find("\xEF\xBF\xBD"), std::string::npos) << utf8(line);
                }
            }
        }
    }
}

TEST_F(MaxWidthTest, WrittenOut) {
    convertWrapped(12, 2, WidthCounting::bytes());
    EXPECT_EQ(utf8Lines(), (std::vector<std::string>{
                               "┌───┬──────┬─────┐",
                               "│品名  │備考        │数量      │",
                               "├───┼──────┼─────┤",
                               "│りんご│青森産の赤い│        12│",
                               "│      │りんご、一箱│          │",
                               "│      │十個入り    │          │",
                               "├───┼──────┼─────┤",
                               "│ﾐｶﾝ   │ｱﾏｸﾃ ｵｲｼｲ   │1234567890│",
                               "│      │ﾐｶﾝ         │          │",
                               "│      │二行目      │          │",
                               "└───┴──────┴─────┘",
                           }));
    form.rules = TableForm::Rules::HeadingOnly;
    convertWrapped(9, 4, WidthCounting::terminalColumns(AmbiguousWidth::Narrow));
    EXPECT_EQ(utf8Lines(), (std::vector<std::string>{
                               "+------+---------+----------+",
                               "|品名  |備考     |数量      |",
                               "+------+---------+----------+",
                               "|りんご|青森産の |        12|",
                               "|      |赤いりん |          |",
                               "|      |ご、一箱 |          |",
                               "|      |十個入り |          |",
                               "|ﾐｶﾝ   |ｱﾏｸﾃ ｵｲｼｲ|1234567890|",
                               "|      |ﾐｶﾝ      |          |",
                               "|      |二行目   |          |",
                               "+------+---------+----------+",
                           }));
}

// A quoted cell over the limit by its trailing spaces alone is cut there:
// one line, the spaces left out, in a record of one line or of several.
TEST_F(MaxWidthTest, ACellOverByItsTrailingSpacesStaysOneLine) {
    for (const NamedCounting& layout : kCountings) {
        SCOPED_TRACE(layout.name);
        form.maxColumnWidth = 4;
        convert("a,\"bcde \"\n", InputFormat::quotedCsv(), 4, layout.counting);
        EXPECT_EQ(lines(), (std::vector<std::string>{"+-+----+", "|a|bcde|", "+-+----+"}));
        convert("abcdefg,\"bcde  \"\n", InputFormat::quotedCsv(), 4, layout.counting);
        EXPECT_EQ(lines(), (std::vector<std::string>{"+----+----+", "|abcd|bcde|", "|efg |    |",
                                                     "+----+----+"}));
    }
}

// With no limit, and with one no cell reaches, the table is as it always was.
TEST_F(MaxWidthTest, ALimitNoCellReachesChangesNothing) {
    for (int lineType = 1; lineType <= 4; ++lineType) {
        convertWrapped(0, lineType, WidthCounting::bytes());
        const std::vector<std::string> unlimited = lines();
        convertWrapped(40, lineType, WidthCounting::bytes());
        EXPECT_EQ(lines(), unlimited);
    }
}

}  // namespace
}  // namespace ruleweave::test
