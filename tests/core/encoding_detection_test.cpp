#include "core/encoding_detection.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace ruleweave::test {
namespace {

struct RecognitionCase {
    const char* name;
    std::string bytes;
    TextEncoding expected;
};

// The text read a piece at a time, each piece ending where `endsPiece(text, i)`
// says one ends before byte i.
template <typename EndsPiece>
TextEncoding recognisedInPieces(std::string_view text, EndsPiece endsPiece) {
    EncodingRecognition recognition;
    std::size_t start = 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (endsPiece(text, i)) {
            recognition.read(text.substr(start, i - start));
            start = i;
        }
    }
    recognition.read(text.substr(start));
    return recognition.result();
}

bool isAscii(char byte) {
    return static_cast<unsigned char>(byte) < 0x80;
}

// The text as the loaders read it, whole and in pieces: each ending after a
// line feed, and each ending wherever a character meets an ASCII byte, which
// puts the letters beside a 2-byte character in other pieces.
void expectRecognised(std::string_view text, TextEncoding expected) {
    EXPECT_EQ(recogniseEncoding(text), expected) << "whole";
    EXPECT_EQ(recognisedInPieces(
                  text, [](std::string_view bytes, std::size_t i) { return bytes[i - 1] == '\n'; }),
              expected)
        << "lines";
    EXPECT_EQ(recognisedInPieces(text,
                                 [](std::string_view bytes, std::size_t i) {
                                     return isAscii(bytes[i - 1]) || isAscii(bytes[i]);
                                 }),
              expected)
        << "beside ASCII";
}

class RecogniseEncodingTable : public ::testing::TestWithParam<RecognitionCase> {};

TEST_P(RecogniseEncodingTable, ChoosesTheEncoding) {
    expectRecognised(GetParam().bytes, GetParam().expected);
}

constexpr TextEncoding kShiftJis = TextEncoding::ShiftJis;
constexpr TextEncoding kUtf8 = TextEncoding::Utf8;

INSTANTIATE_TEST_SUITE_P(
    Cases, RecogniseEncodingTable,
    ::testing::Values(
        // "ID,ﾃｨ / 1,ﾄｳ" in Shift_JIS is valid UTF-8 ("è", "ĳ"), which code page 932 lacks.
        RecognitionCase{"ShiftJisHalfWidthKatakana", "ID,\xc3\xa8\n1,\xc4\xb3\n", kShiftJis},
        RecognitionCase{"ShiftJisKanjiAndKatakana", "\x95\x5c,\xb6\xc5\n\x93\x8c\x8b\x9e\n",
                        kShiftJis},
        RecognitionCase{"Utf8Japanese", "品名,数量\nりんご,12\n", kUtf8},
        // The emoji has no place in code page 932, yet the text is plainly UTF-8.
        RecognitionCase{"Utf8JapaneseWithEmoji", "品名,😀\n", kUtf8},
        RecognitionCase{"Utf8Degrees", "Temp,25°C\n", kUtf8},
        RecognitionCase{"Utf8GreekAndCyrillic", "α,Ж,±,×\n", kUtf8},
        RecognitionCase{"Utf8Bom",
                        "\xef\xbb\xbf"
                        "a,b\n",
                        kUtf8},
        // The mark decides before anything else is looked at.
        RecognitionCase{"Utf8BomBeforeBrokenText", "\xef\xbb\xbf\x95\x5c\n", kUtf8},
        RecognitionCase{"Ascii", "a,b\r\n1,2\r\n", kShiftJis},
        RecognitionCase{"Empty", "", kShiftJis},
        // One 2-byte character code page 932 lacks makes all of them Shift_JIS,
        // unless one sits beside an ASCII letter.
        RecognitionCase{"TwoByteOneNotHeld", "25°,\xc3\xa8\n", kShiftJis},
        // Half-width katakana pairs beside digits, spaces and signs, and beside
        // the bytes next to the letters' ranges ("@[`{").
        RecognitionCase{"ShiftJisKatakanaBesideDigitsAndSigns",
                        "1\xc3\xa8 2\n(\xc4\xb3)\t-\xc3\xa8_\n", kShiftJis},
        RecognitionCase{"ShiftJisKatakanaBesideTheLettersNeighbours", "@\xc3\xa8[\n`\xc4\xb3{\n",
                        kShiftJis},
        RecognitionCase{"ShiftJisKatakanaOnly", "\xc3\xa8\xc4\xb3\n", kShiftJis},
        // Latin words: a 2-byte character beside an ASCII letter, before it or
        // after it, with or without others code page 932 holds.
        RecognitionCase{"LatinLetterOnBothSides", "CI\tC\xc3\xb4te d'Ivoire\n", kUtf8},
        RecognitionCase{"LatinLetterAfter", "AX\t\xc3\x85land Islands\n", kUtf8},
        RecognitionCase{"LatinLetterBefore", "Menu,caf\xc3\xa9\n", kUtf8},
        RecognitionCase{"LatinWordAmongKatakanaLookingPairs", "ID,\xc3\xa8\nRE,R\xc3\xa9union\n",
                        kUtf8},
        RecognitionCase{"LatinWordsTwoByteOnly",
                        "S\xc3\xa3o Tom\xc3\xa9,Cura\xc3\xa7"
                        "ao\n",
                        kUtf8},
        // The letters at the ends of their ranges.
        RecognitionCase{"LetterCapitalA", "A\xc3\xa8\n", kUtf8},
        RecognitionCase{"LetterCapitalZ", "\xc3\xa8Z\n", kUtf8},
        RecognitionCase{"LetterSmallA",
                        "\xc3\xa8"
                        "a\n",
                        kUtf8},
        RecognitionCase{"LetterSmallZ", "z\xc3\xa8\n", kUtf8},
        // A 3-byte sequence outweighs a 2-byte character code page 932 lacks.
        RecognitionCase{"ThreeByteWithTwoByteNotHeld", "caf\xc3\xa9,表\n", kUtf8},
        RecognitionCase{"FourByteOnly", "\xf0\x9f\x98\x80\n", kUtf8},
        RecognitionCase{"ValidThenStrayByte", "表\x82\n", kShiftJis},
        RecognitionCase{"TruncatedAtTheEnd", "表\xe8\xa1", kShiftJis},
        RecognitionCase{"TwoByteTruncated", "a\xc3", kShiftJis},
        RecognitionCase{"Overlong", "\xc0\xaf", kShiftJis},
        RecognitionCase{"OverlongThreeByte", "\xe0\x80\xaf", kShiftJis},
        RecognitionCase{"Surrogate", "\xed\xa0\x80", kShiftJis},
        RecognitionCase{"BeyondUnicode", "\xf4\x90\x80\x80", kShiftJis},
        RecognitionCase{"BrokenFourByte", "\xf0\x9f\x98\x41", kShiftJis}),
    [](const auto& info) { return std::string(info.param.name); });

// tzdata's table of country names, UTF-8 with 2-byte characters only, among
// them ô, Å, ç and é, which code page 932 lacks.
TEST(RecogniseEncoding, TakesLatinCountryNamesForUtf8) {
    std::ifstream file(RULEWEAVE_TEST_DATA "/iso3166.tab", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    ASSERT_NE(text.find("CI\tC\xc3\xb4te d'Ivoire\n"), std::string::npos);
    expectRecognised(text, kUtf8);
}

TEST(Cp932HoldsTwoByteCharacter, AsksTheCodePage) {
    for (const char32_t held : {U'°', U'±', U'×', U'÷', U'§', U'Α', U'ω', U'Ж', U'я'}) {
        EXPECT_TRUE(cp932HoldsTwoByteCharacter(held)) << static_cast<unsigned>(held);
    }
    for (const char32_t lacking : {char32_t{0x80}, U'é', U'è', U'ĳ', char32_t{0x7ff}}) {
        EXPECT_FALSE(cp932HoldsTwoByteCharacter(lacking)) << static_cast<unsigned>(lacking);
    }
    // Outside the 2-byte range the answer is no, whatever the code page holds.
    EXPECT_FALSE(cp932HoldsTwoByteCharacter(U'a'));
    EXPECT_FALSE(cp932HoldsTwoByteCharacter(U'表'));
}

}  // namespace
}  // namespace ruleweave::test
