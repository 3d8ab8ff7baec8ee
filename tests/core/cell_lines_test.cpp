#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/cell_lines.h"
#include "core/cell_text.h"
#include "core/line_breaks.h"
#include "core/table_request.h"
#include "tests/support/core_support.h"

namespace ruleweave::test {
namespace {

using Lines = std::vector<std::string>;

const WidthCounting kBytes = WidthCounting::bytes();
const WidthCounting kColumns = WidthCounting::terminalColumns(AmbiguousWidth::Narrow);
// The terminal layout of a Unicode source, kept in UTF-8.
const WidthCounting kUtf8Columns = kColumns.of(TextCode::Utf8);

// `utf8` without its spaces (ASCII and full-width) and line feeds.
std::string withoutSpaces(std::string utf8) {
    for (const std::string_view gap : {" ", "\n", "　"}) {
        for (std::size_t at = utf8.find(gap); at != std::string::npos; at = utf8.find(gap, at)) {
            utf8.erase(at, gap.size());
        }
    }
    return utf8;
}

// The lines a cell is cut into, as UTF-8. The cell is given in UTF-8 and
// held in the counting's code.
Lines cut(std::string_view utf8Text, std::size_t width, WidthCounting counting = kBytes,
          bool cellsMayBreak = false) {
    const LookAlikeForms forms;
    const CellLines cutter(counting, forms, width, cellsMayBreak);
    const bool keptInUtf8 = counting.code() == TextCode::Utf8;
    const std::string text = keptInUtf8 ? std::string(utf8Text) : sjis(utf8Text);
    std::vector<CellLine> lines;
    cutter.split(text, lines);
    Lines result;
    std::string joined;
    for (const CellLine& line : lines) {
        // A cluster wider than the width takes a line of its own.
        const bool oneCluster = clusterAt(line.text, 0, counting.code()).length == line.text.size();
        if (!IsNumericText(line.text) && !oneCluster) {
            EXPECT_LE(counting.of(line.text, forms), width) << utf8Text;
        }
        result.push_back(keptInUtf8 ? std::string(line.text) : utf8(line.text));
        joined += result.back();
        // A space at a break is left out: no wrapped line starts with one
        // (but for a space a sound mark is written on).
        if (line.wrapped && result.size() > 1 && result.back().rfind(" ﾞ", 0) != 0) {
            EXPECT_NE(result.back().rfind(" ", 0), 0u) << utf8Text;
            EXPECT_NE(result.back().rfind("　", 0), 0u) << utf8Text;
        }
    }
    // Every other byte stays, in order.
    EXPECT_EQ(withoutSpaces(joined), withoutSpaces(std::string(utf8Text)));
    return result;
}

struct CutCase {
    const char* text;
    std::size_t width;
    Lines lines;
};

void expectCuts(const std::vector<CutCase>& cases, WidthCounting counting) {
    for (const CutCase& c : cases) {
        EXPECT_EQ(cut(c.text, c.width, counting), c.lines) << c.text << " at " << c.width;
    }
}

TEST(CellLinesTest, CutAtTheLastSpaceElseAtTheWidth) {
    expectCuts(
        {
            {"short", 8, {"short"}},
            {"two words here", 8, {"two", "words", "here"}},
            {"abcdefghijkl", 5, {"abcde", "fghij", "kl"}},
            // Every space at a break goes, before it and after it.
            {"abcd  efgh", 4, {"abcd", "efgh"}},
            {"ab cd    ", 2, {"ab", "cd"}},
            // A space that starts the cell leaves nothing before it: it stays.
            {" abcdefgh", 4, {" abc", "defg", "h"}},
            // Never inside a character: a kanji that would cross the width starts the next line.
            {"あいうえお", 5, {"あい", "うえ", "お"}},
            {"aあいう", 4, {"aあ", "いう"}},
            {"ｱｲｳｴｵｶｷ", 3, {"ｱｲｳ", "ｴｵｶ", "ｷ"}},
            // A full-width space is a place to cut as well.
            {"東京都　港区芝公園", 10, {"東京都", "港区芝公園"}},
            // Numbers keep their width, however wide.
            {"1,234,567,890", 4, {"1,234,567,890"}},
            {"-12.5", 2, {"-12.5"}},
        },
        kBytes);
}

TEST(CellLinesTest, EachLineOfACellIsCutOnItsOwn) {
    EXPECT_EQ(cut("abcdef\n12345678\nxy z", 4, kBytes, true),
              (Lines{"abcd", "ef", "12345678", "xy z"}));
    EXPECT_EQ(cut("a\n\nb", 4, kBytes, true), (Lines{"a", "", "b"}));
}

TEST(CellLinesTest, TheTerminalLayoutCountsColumns) {
    const WidthCounting wide = WidthCounting::terminalColumns(AmbiguousWidth::Wide);
    EXPECT_EQ(cut("ｱｲｳｴｵｶｷ", 3, kColumns), (Lines{"ｱｲｳ", "ｴｵｶ", "ｷ"}));
    EXPECT_EQ(cut("あいうえお", 5, kColumns), (Lines{"あい", "うえ", "お"}));
    EXPECT_EQ(cut("①②③④", 3, kColumns), (Lines{"①②③", "④"}));
    EXPECT_EQ(cut("①②③④", 3, wide), (Lines{"①", "②", "③", "④"}));
}

// Closing brackets and quotes, 、。，．・ー and small kana move to the line
// before them with the character they follow; an opening bracket moves on
// with the character after it. Where a line holds no allowed place, it is
// cut at the width all the same.
const std::vector<CutCase> kJapaneseRules = {
    {"あいうえ、お", 8, {"あいう", "え、お"}},
    {"本日は、改めて挨拶に", 6, {"本日", "は、改", "めて挨", "拶に"}},
    {"あい「うえ」", 6, {"あい", "「う", "え」"}},
    {"ワインボトル。", 6, {"ワイン", "ボト", "ル。"}},
    {"やっぱりです。", 4, {"やっ", "ぱり", "で", "す。"}},
    {"hello, world", 5, {"hell", "o,", "world"}},
    {"(abc)", 4, {"(ab", "c)"}},
    {"、、、、", 4, {"、、", "、、"}},
    // A half-width sound mark stays with its kana, and with a space it is written on.
    {"ｱｲｶﾞ", 3, {"ｱｲ", "ｶﾞ"}},
    {"ｱｲ ﾞｳ", 3, {"ｱｲ", " ﾞｳ"}},
};

TEST(CellLinesTest, JapaneseLinesBreakByTheirRules) {
    expectCuts(kJapaneseRules, kBytes);
    expectCuts(kJapaneseRules, kColumns);
    expectCuts(kJapaneseRules, kUtf8Columns);
}

// At every width, no line of a Japanese text starts with what may not start
// one nor ends with what may not end one.
TEST(CellLinesTest, NoWidthPutsAForbiddenCharacterAtALineEdge) {
    const std::string text =
        "「はい、そうです。」と彼は言った。（注：ちょっと待って）ワインボトル・グラス、"
        "『キャッシュ』【重要】ゞ月ぁ？";
    const std::vector<std::string> noStart = {
        "、", "。", "，", "．", "・", "ー", "」", "』", "）", "】", "？", "！", "ゃ", "ゅ",
        "ょ", "っ", "ぁ", "ぃ", "ャ", "ュ", "ョ", "ッ", "ァ", "ィ", "ゞ", "々", "ヶ", "："};
    const std::vector<std::string> noEnd = {"「", "『", "（", "【"};
    for (const WidthCounting counting : {kBytes, kUtf8Columns}) {
        for (std::size_t width = 8; width <= 24; ++width) {
            const Lines lines = cut(text, width, counting);
            ASSERT_GT(lines.size(), 1u);
            for (const std::string& line : lines) {
                for (const std::string& character : noStart) {
                    EXPECT_NE(line.rfind(character, 0), 0u) << line << " at " << width;
                }
                for (const std::string& character : noEnd) {
                    EXPECT_FALSE(line.size() >= character.size() &&
                                 line.compare(line.size() - character.size(), character.size(),
                                              character) == 0)
                        << line << " at " << width;
                }
            }
        }
    }
}

// What a reader takes as one character is never cut: a flag's two regional
// indicators, an emoji with its skin tone, a ZWJ family, a kana and its
// combining sound mark. One wider than the width takes a line of its own.
TEST(CellLinesTest, GraphemeClustersStayWhole) {
    expectCuts(
        {
            {"🇯🇵🇯🇵🇯🇵", 3, {"🇯🇵", "🇯🇵", "🇯🇵"}},
            {"🇯🇵🇯🇵🇯🇵", 4, {"🇯🇵🇯🇵", "🇯🇵"}},
            {"👍🏽👍🏽", 3, {"👍🏽", "👍🏽"}},
            {"a👨‍👩‍👧b", 4, {"a", "👨‍👩‍👧", "b"}},
            {"👨‍👩‍👧👨‍👩‍👧",
             7,
             {"👨‍👩‍👧", "👨‍👩‍👧"}},
            // が written as か and a combining sound mark moves whole before 、.
            {"うか\u3099、", 4, {"う", "か\u3099、"}},
        },
        kUtf8Columns);
}

// The widest a wrapped column is, in the layout's units, stays within the
// limit also in whole glyphs: it is cut at the limit rounded down to them.
TEST(CellLinesTest, TheWrapWidthIsWholeGlyphs) {
    const auto wrapWidth = [](int lineType, WidthCounting counting, const TableForm& form) {
        return tableRequest(InputFormat::csv(), lineType, form, counting).wrapWidth;
    };
    TableForm form;
    form.maxColumnWidth = 7;
    EXPECT_EQ(wrapWidth(1, kBytes, form), 6u);
    EXPECT_EQ(wrapWidth(1, kColumns, form), 7u);
    EXPECT_EQ(wrapWidth(1, WidthCounting::terminalColumns(AmbiguousWidth::Wide), form), 6u);
    EXPECT_EQ(wrapWidth(4, kBytes, form), 7u);
    form.maxColumnWidth = 0;
    EXPECT_EQ(wrapWidth(4, kBytes, form), 0u);
    form.maxColumnWidth = 7;
    form.markdown = true;
    EXPECT_EQ(wrapWidth(4, kBytes, form), 0u);
}

}  // namespace
}  // namespace ruleweave::test
