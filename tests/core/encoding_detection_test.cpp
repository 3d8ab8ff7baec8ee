#include "core/encoding_detection.h"

#include <gtest/gtest.h>

#include <string>

namespace ruleweave::test {
namespace {

struct RecognitionCase {
    const char* name;
    std::string bytes;
    TextEncoding expected;
};

class RecogniseEncodingTable : public ::testing::TestWithParam<RecognitionCase> {};

TEST_P(RecogniseEncodingTable, ChoosesTheEncoding) {
    EXPECT_EQ(recogniseEncoding(GetParam().bytes), GetParam().expected);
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
        // One 2-byte character code page 932 lacks makes all of them Shift_JIS.
        RecognitionCase{"TwoByteOneNotHeld", "25°C,caf\xc3\xa9\n", kShiftJis},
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
