#include <gtest/gtest.h>

#include <wchar.h>
#include <clocale>
#include <cstdint>
#include <cwchar>
#include <iterator>
#include <string>
#include <vector>

#include "core/display_width.h"
#include "core/east_asian_width.h"
#include "core/table_measure.h"
#include "core/utf8_sequence.h"
#include "tests/support/core_support.h"
#include "tests/support/glibc_width.h"

namespace ruleweave::test {
namespace {

using Lines = std::vector<std::string>;
constexpr AmbiguousWidth kNarrow = AmbiguousWidth::Narrow;
constexpr AmbiguousWidth kWide = AmbiguousWidth::Wide;

// Columns of a printed line as glibc counts them, and with the ambiguous
// characters these tables use (box drawing, ①, ○) two columns instead.
int printedColumns(const std::string& utf8, AmbiguousWidth ambiguous) {
    return glibcColumns(utf8, [ambiguous](wchar_t character) {
        const bool ambiguousHere = (character >= 0x2500 && character <= 0x257F) ||
                                   character == 0x2460 || character == 0x25CB;
        return ambiguous == kWide && ambiguousHere;
    });
}

constexpr char32_t kLastCodePoint = 0x10FFFF;

std::string utf8Of(char32_t codePoint) {
    unsigned char bytes[4];
    const std::size_t length = encodeUtf8(codePoint, bytes);
    return std::string(reinterpret_cast<const char*>(bytes), length);
}

struct CodePointCase {
    char32_t codePoint;
    int narrow;
    int wide;
};

// Wide, ambiguous and narrow characters; then combining and zero-width ones,
// even where ambiguous (U+0300, U+FE0F) or wide (U+3099), and U+0000 as
// wcwidth counts it; wide ones in glibc beyond East Asian Width (U+3248,
// U+4DC0); where wcwidth knows no width, one, or two where East Asian Width
// defaults to Wide (U+3FFFD); and one beyond the last code point.
TEST(CodePointColumns, CountsNoneOneOrTwoAmbiguousAsAsked) {
    const CodePointCase cases[] = {
        {U'A', 1, 1},    {U'ｱ', 1, 1},    {U'１', 2, 2},    {U'漢', 2, 2},   {U'か', 2, 2},
        {U'①', 1, 2},    {U'○', 1, 2},    {U'━', 1, 2},     {U'Ω', 1, 2},    {U'Ж', 1, 2},
        {U'é', 1, 2},    {U'ç', 1, 1},    {0xFFFD, 1, 2},   {0xE000, 1, 2},  {0x3400, 2, 2},
        {0x2FFFD, 2, 2}, {0x1F600, 2, 2}, {0x10FFFF, 1, 1}, {0x00A0, 1, 1},  {0x00A1, 1, 2},
        {0x0300, 0, 0},  {0x3099, 0, 0},  {0x200B, 0, 0},   {0x200D, 0, 0},  {0xFE0F, 0, 0},
        {0x1160, 0, 0},  {0x0000, 0, 0},  {0x3248, 2, 2},   {0x4DC0, 2, 2},  {0x0001, 1, 1},
        {0x0085, 1, 1},  {0xD800, 1, 1},  {0x0378, 1, 1},   {0x3FFFD, 2, 2}, {0x110000, 1, 1},
    };
    for (const CodePointCase& c : cases) {
        EXPECT_EQ(codePointColumns(c.codePoint, kNarrow), c.narrow) << std::hex << c.codePoint;
        EXPECT_EQ(codePointColumns(c.codePoint, kWide), c.wide) << std::hex << c.codePoint;
    }
}

// Every code point glibc gives a width counts as wcwidth counts it, alone
// and as UTF-8 text.
TEST(CodePointColumns, AgreesWithGlibcOverEveryCodePoint) {
    const Utf8Locale locale;
    ASSERT_TRUE(locale.available()) << "no C.UTF-8 locale";
    int compared = 0;
    for (char32_t codePoint = 0; codePoint <= kLastCodePoint; ++codePoint) {
        const int expected = ::wcwidth(static_cast<wchar_t>(codePoint));
        if (expected < 0) {
            continue;
        }
        ++compared;
        ASSERT_EQ(codePointColumns(codePoint, kNarrow), expected) << std::hex << codePoint;
        if (codePoint != 0) {  // U+0000 is never inside a text
            ASSERT_EQ(utf8Columns(utf8Of(codePoint), kNarrow), static_cast<std::size_t>(expected))
                << std::hex << codePoint;
        }
    }
    EXPECT_GT(compared, 280000);  // every plane was reached
}

namespace generated {
struct CodePointRange {
    char32_t first;
    char32_t last;
};
#include "core/east_asian_width_ranges.inc"
}  // namespace generated

// With ambiguous characters wide, those East Asian Width calls ambiguous take
// two columns unless they take none; all others as many as with them narrow.
TEST(CodePointColumns, AmbiguousWideTakeTwoUnlessZeroWidth) {
    const Utf8Locale locale;
    ASSERT_TRUE(locale.available()) << "no C.UTF-8 locale";
    const auto* range = std::begin(generated::kAmbiguousRanges);
    for (char32_t codePoint = 0; codePoint <= kLastCodePoint; ++codePoint) {
        while (range != std::end(generated::kAmbiguousRanges) && range->last < codePoint) {
            ++range;
        }
        const bool ambiguous =
            range != std::end(generated::kAmbiguousRanges) && range->first <= codePoint;
        int expected = codePointColumns(codePoint, kNarrow);
        if (ambiguous) {
            expected = ::wcwidth(static_cast<wchar_t>(codePoint)) == 0 ? 0 : 2;
        }
        ASSERT_EQ(codePointColumns(codePoint, kWide), expected) << std::hex << codePoint;
        if (codePoint >= 0x80 && (codePoint < 0xD800 || codePoint > 0xDFFF)) {
            ASSERT_EQ(utf8Columns(utf8Of(codePoint), kWide), static_cast<std::size_t>(expected))
                << std::hex << codePoint;
        }
    }
}

struct Utf8Case {
    std::string utf8;
    std::size_t narrow;
    std::size_t wide;
};

// Texts of several scripts and emoji sequences: each counts as the sum of its
// code points, as glibc's wcswidth counts it with ambiguous characters narrow.
TEST(Utf8Columns, SumsTheCodePointsOfTheText) {
    const Utf8Locale locale;
    ASSERT_TRUE(locale.available()) << "no C.UTF-8 locale";
    const Utf8Case cases[] = {
        {"", 0, 0},
        {"abc", 3, 3},
        {"é", 1, 2},
        {"e\u0301", 1, 1},  // e and a combining acute accent
        {"Café crème", 10, 12},
        {"😀", 2, 2},
        {"𠮷", 2, 2},
        {"한국어", 6, 6},
        {"简体", 4, 4},
        {"Жук", 3, 6},
        {"👨\u200D👩\u200D👧", 6, 6},   // a family: three emoji joined by U+200D
        {"👍🏻", 4, 4},          // a thumb and a skin tone
        {"🇯🇵", 2, 2},                // a flag: two regional indicators
        {"❤\uFE0F", 1, 1},           // a heart and the emoji variation selector
        {"abcdefghij漢字", 14, 14},  // a long ASCII run before wide characters
        {"漢字abcdefghij①", 15, 16},
    };
    for (const Utf8Case& c : cases) {
        EXPECT_EQ(utf8Columns(c.utf8, kNarrow), c.narrow) << c.utf8;
        EXPECT_EQ(utf8Columns(c.utf8, kWide), c.wide) << c.utf8;
        const std::wstring text = wideCharacters(c.utf8);
        EXPECT_EQ(::wcswidth(text.c_str(), text.size()), static_cast<int>(c.narrow)) << c.utf8;
    }
}

struct TextCase {
    std::string cp932;
    std::size_t narrow;
    std::size_t wide;
};

TEST(DisplayColumns, CountsWhatTheTextIsPrintedAs) {
    const TextCase cases[] = {
        {"", 0, 0},
        {"abc 1.5", 7, 7},
        {sjis("ﾃｨｰ ｶﾅ"), 6, 6},
        {sjis("１２３"), 6, 6},
        {sjis("漢字かな"), 8, 8},
        {sjis("①②"), 2, 4},
        {sjis("○×"), 2, 4},
        {sjis("┃━┼"), 3, 6},
        {sjis("Ωж"), 2, 4},
        {sjis("a①ｱ漢"), 5, 6},
        {"\x80", 1, 2},          // no character: printed as U+FFFD
        {"\x81", 1, 2},          // a lead byte at the end: U+FFFD
        {"\x81 ", 2, 3},         // a lead byte before no trail byte: U+FFFD, space
        {"\x85\x40", 2, 3},      // an unassigned pair: U+FFFD, '@'
        {"\x85\x88\x9f", 3, 4},  // U+FFFD, then the pair 88 9F (亜)
        {"\xF0\x40", 1, 2},      // user-defined area: private use, ambiguous
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(displayColumns(c.cp932, kNarrow), c.narrow) << utf8(c.cp932);
        EXPECT_EQ(displayColumns(c.cp932, kWide), c.wide) << utf8(c.cp932);
    }
}

// Every character of code page 932 counts as glibc's wcwidth counts what it
// is printed as: an independent table for terminals with ambiguous narrow.
TEST(DisplayColumns, AgreesWithGlibcOverTheWholeCodePage) {
    const Utf8Locale locale;
    if (!locale.available()) {
        GTEST_SKIP() << "no C.UTF-8 locale";
    }
    int compared = 0;
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        for (int trail = 0x00; trail <= 0xFF; ++trail) {
            const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
            const std::string single(1, static_cast<char>(lead));
            const std::string& text = isShiftJisLeadByte(pair[0]) ? pair : single;
            const std::wstring printed = wideCharacters(utf8(text));
            if (printed.size() != 1 || printed[0] == 0xFFFD || printed[0] < 0xA0) {
                continue;
            }
            ++compared;
            ASSERT_EQ(static_cast<int>(displayColumns(text, kNarrow)), ::wcwidth(printed[0]))
                << std::hex << lead << ' ' << trail << ' ' << utf8(text);
        }
    }
    EXPECT_GT(compared, 7000);  // the code page's characters were all reached
}

// Half-width katakana, full-width digits, an ambiguous ①/○ column, kanji, an
// empty column and numbers (right-aligned).
constexpr const char* kMixed = "ﾃｨｰ,ＡＢ１２,①,漢字,,12\nabc,x,○○,か,,3.5\n";

class TerminalTest : public ConversionTest {
protected:
    void convertForTerminal(std::string_view utf8Source, int lineType, AmbiguousWidth ambiguous,
                            InputFormat format = InputFormat::csv()) {
        convert(sjis(utf8Source), format, lineType, WidthCounting::terminalColumns(ambiguous));
    }
};

struct LayoutCase {
    int lineType;
    AmbiguousWidth ambiguous;
    Lines expected;
};

class TerminalTables : public TerminalTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(TerminalTables, LineUpInTheTerminal) {
    const LayoutCase& c = GetParam();
    convertForTerminal(kMixed, c.lineType, c.ambiguous);
    EXPECT_EQ(utf8Lines(), c.expected);

    const Utf8Locale locale;
    if (!locale.available()) {
        GTEST_SKIP() << "no C.UTF-8 locale";
    }
    const int width = printedColumns(c.expected.front(), c.ambiguous);
    for (const std::string& line : utf8Lines()) {
        EXPECT_EQ(printedColumns(line, c.ambiguous), width) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(
    LineTypesAndAmbiguousWidths, TerminalTables,
    ::testing::Values(
        LayoutCase{1,
                   kNarrow,
                   {"┏━━━┳━━━━━━━━┳━━┳━━━━┳┳━━━┓", "┃ﾃｨｰ┃ＡＢ１２┃① ┃漢字┃┃ 12┃",
                    "┣━━━╋━━━━━━━━╋━━╋━━━━╋╋━━━┫", "┃abc┃x       ┃○○┃か  ┃┃3.5┃",
                    "┗━━━┻━━━━━━━━┻━━┻━━━━┻┻━━━┛"}},
        LayoutCase{2,
                   kNarrow,
                   {"┌───┬────────┬──┬────┬┬───┐", "│ﾃｨｰ│ＡＢ１２│① │漢字││ 12│",
                    "├───┼────────┼──┼────┼┼───┤", "│abc│x       │○○│か  ││3.5│",
                    "└───┴────────┴──┴────┴┴───┘"}},
        LayoutCase{3,
                   kNarrow,
                   {"┏━━━┯━━━━━━━━┯━━┯━━━━┯┯━━━┓", "┃ﾃｨｰ│ＡＢ１２│① │漢字││ 12┃",
                    "┠───┼────────┼──┼────┼┼───┨", "┃abc│x       │○○│か  ││3.5┃",
                    "┗━━━┷━━━━━━━━┷━━┷━━━━┷┷━━━┛"}},
        LayoutCase{4,
                   kNarrow,
                   {"+---+--------+--+----++---+", "|ﾃｨｰ|ＡＢ１２|① |漢字|| 12|",
                    "+---+--------+--+----++---+", "|abc|x       |○○|か  ||3.5|",
                    "+---+--------+--+----++---+"}},
        LayoutCase{1,
                   kWide,
                   {"┏━━┳━━━━┳━━┳━━┳┳━━┓", "┃ﾃｨｰ ┃ＡＢ１２┃①  ┃漢字┃┃  12┃", "┣━━╋━━━━╋━━╋━━╋╋━━┫",
                    "┃abc ┃x       ┃○○┃か  ┃┃ 3.5┃", "┗━━┻━━━━┻━━┻━━┻┻━━┛"}},
        LayoutCase{2,
                   kWide,
                   {"┌──┬────┬──┬──┬┬──┐", "│ﾃｨｰ │ＡＢ１２│①  │漢字││  12│", "├──┼────┼──┼──┼┼──┤",
                    "│abc │x       │○○│か  ││ 3.5│", "└──┴────┴──┴──┴┴──┘"}},
        LayoutCase{3,
                   kWide,
                   {"┏━━┯━━━━┯━━┯━━┯┯━━┓", "┃ﾃｨｰ │ＡＢ１２│①  │漢字││  12┃", "┠──┼────┼──┼──┼┼──┨",
                    "┃abc │x       │○○│か  ││ 3.5┃", "┗━━┷━━━━┷━━┷━━┷┷━━┛"}},
        LayoutCase{4,
                   kWide,
                   {"+---+--------+----+----++---+", "|ﾃｨｰ|ＡＢ１２|①  |漢字|| 12|",
                    "+---+--------+----+----++---+", "|abc|x       |○○|か  ||3.5|",
                    "+---+--------+----+----++---+"}}));

// With ambiguous characters wide, a character takes as many columns as it has
// bytes in Shift_JIS, so the terminal layout is the desktop layout.
TEST_F(TerminalTest, WideAmbiguousMatchesTheDesktopLayout) {
    for (int lineType = 1; lineType <= 4; ++lineType) {
        convert(sjis(kMixed), InputFormat::csv(), lineType);
        const Lines desktop = lines();
        convertForTerminal(kMixed, lineType, kWide);
        EXPECT_EQ(lines(), desktop) << "line type " << lineType;
    }
}

TEST_F(TerminalTest, EdgeTables) {
    // No record: the top-left corner alone.
    convertForTerminal("", 1, kNarrow);
    EXPECT_EQ(utf8Lines(), Lines{"┏"});
    // A single column of ambiguous text, one record, TAB format.
    convertForTerminal("①②③\n", 2, kNarrow, InputFormat::tab());
    EXPECT_EQ(utf8Lines(), (Lines{"┌───┐", "│①②③│", "└───┘"}));
    // A record with fewer fields gets padded cells.
    convertForTerminal("ｱｲｳ,1\nx\n", 4, kNarrow);
    EXPECT_EQ(utf8Lines(), (Lines{"+---+-+", "|ｱｲｳ|1|", "+---+-+", "|x  | |", "+---+-+"}));
}

// The same limits and messages as the desktop layout.
TEST_F(TerminalTest, RejectsWhatTheDesktopLayoutRejects) {
    struct Rejected {
        std::string source;
        ParseFailure failure;
    };
    std::string fields256;
    for (int i = 0; i < 255; ++i) {
        fields256 += "x,";
    }
    const Rejected cases[] = {
        {std::string(5000, '\n'), ParseFailure::TooManyRecords},
        {fields256 + "x\n", ParseFailure::TooManyColumns},
        {std::string(256, 'a') + "\n", ParseFailure::CannotProcess},
    };
    for (const Rejected& c : cases) {
        EXPECT_EQ(
            parse(c.source, InputFormat::csv(), 1, WidthCounting::terminalColumns(kNarrow)).failure,
            c.failure);
        EXPECT_EQ(parse(c.source, InputFormat::csv(), 1).failure, c.failure);
    }
}

}  // namespace
}  // namespace ruleweave::test
