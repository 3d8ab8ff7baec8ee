#include "core/cp932.h"

#include <gtest/gtest.h>

#include <string>

#include "core/utf8_sequence.h"
#include "tests/support/core_support.h"
#include "tests/support/lone_lead_bytes.h"

namespace ruleweave::test {
namespace {

using test::repeated;

struct Utf8Case {
    const char* name;
    std::string bytes;
    bool utf8;
};

class IsUtf8TextTable : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(IsUtf8TextTable, RecognisesUtf8) {
    EXPECT_EQ(isUtf8Text(GetParam().bytes), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(Cases, IsUtf8TextTable,
                         ::testing::Values(Utf8Case{"Empty", "", false},
                                           Utf8Case{"AsciiOnly", "a,b\r\n", false},
                                           Utf8Case{"BomOnly", "\xef\xbb\xbf", true},
                                           Utf8Case{"TwoByte", "caf\xc3\xa9", true},
                                           Utf8Case{"ThreeByte", "\xe8\xa1\xa8", true},
                                           Utf8Case{"FourByte", "\xf0\x9f\x98\x80", true},
                                           Utf8Case{"ShiftJis", "\x95\x5c\x82\xa0", false},
                                           Utf8Case{"HalfWidthKatakanaShiftJis", "\xb1\xb2", false},
                                           Utf8Case{"Overlong", "\xc0\xaf", false},
                                           Utf8Case{"OverlongThreeByte", "\xe0\x80\xaf", false},
                                           Utf8Case{"Surrogate", "\xed\xa0\x80", false},
                                           Utf8Case{"BeyondUnicode", "\xf4\x90\x80\x80", false},
                                           Utf8Case{"Truncated", "\xe8\xa1", false},
                                           Utf8Case{"ValidThenStray", "\xc3\xa9\x82", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Cp932Test, HasUtf8BomLooksAtTheFirstThreeBytes) {
    EXPECT_TRUE(
        hasUtf8Bom("\xef\xbb\xbf"
                   "a"));
    EXPECT_FALSE(hasUtf8Bom("\xef\xbb"));
    EXPECT_FALSE(hasUtf8Bom("a\xef\xbb\xbf"));
}

TEST(Cp932Test, EncodesCodePage932) {
    // NEC special characters and the wave dash are code page 932, not plain Shift_JIS.
    const Cp932Text text = utf8ToCp932("aあｱ①～┏");
    EXPECT_EQ(text.bytes, "a\x82\xa0\xb1\x87\x40\x81\x60\x84\xac");
    EXPECT_EQ(text.firstUnencodable, std::string::npos);
}

TEST(Cp932Test, UnencodableCharactersBecomeQuestionMarks) {
    const Cp932Text text = utf8ToCp932("ab😀c€");
    EXPECT_EQ(text.bytes, "ab?c?");
    EXPECT_EQ(text.firstUnencodable, 2u);
}

// A broken sequence costs one '?' and nothing after it: line breaks decide the records.
TEST(Cp932Test, BrokenUtf8KeepsWhatFollows) {
    EXPECT_EQ(utf8ToCp932("a\xe3\x81\nb").bytes, "a?\nb");
    EXPECT_EQ(utf8ToCp932("\xc3(x").bytes, "?(x");
    EXPECT_EQ(utf8ToCp932("\xf0\x9f\n\n").bytes, "?\n\n");
    EXPECT_EQ(utf8ToCp932("\xff"
                          "a")
                  .bytes,
              "?a");
}

// iconv drops tag characters without a word; a line of them alone must stay a line.
TEST(Cp932Test, TagCharactersBecomeQuestionMarksAsOtherUnencodables) {
    const std::string tag = "\xf3\xa0\x81\x95";  // U+E0055
    EXPECT_EQ(utf8ToCp932("a\n" + tag).bytes, "a\n?");
    EXPECT_EQ(utf8ToCp932("a\n" + tag).firstUnencodable, 2u);
    // After a broken sequence as well, where the rest used to go through iconv alone.
    EXPECT_EQ(utf8ToCp932("\x84z\n" + tag).bytes, "?z\n?");
}

TEST(Cp932Test, DecodesCodePage932) {
    EXPECT_EQ(cp932ToUtf8("a\x82\xa0\xb1\x87\x40\x84\xac\x84\xa0"), "aあｱ①┏│");
}

// Lead bytes run from 0x81 to 0x9F and from 0xE0 to 0xFC; the half-width
// katakana between them and the bytes past 0xFC stand alone.
TEST(Cp932Test, LeadBytesAreTheTwoRanges) {
    for (int value = 0; value < 256; ++value) {
        const bool lead = (value >= 0x81 && value <= 0x9F) || (value >= 0xE0 && value <= 0xFC);
        EXPECT_EQ(isShiftJisLeadByte(static_cast<char>(value)), lead) << std::hex << value;
    }
}

// Characters of the extension rows (lead bytes 0xED to 0xFC) are never split.
TEST(Cp932Test, LeadingCharactersKeepsExtensionCharactersWhole) {
    const std::string romanOnes = "\xfa\x40\xfa\x40";  // ⅰⅰ
    EXPECT_EQ(leadingCharacters(romanOnes, 3), "\xfa\x40");
    EXPECT_EQ(leadingCharacters("a\xfc\x4b", 2), "a");
    EXPECT_EQ(leadingCharacters("a\xfc\x4b", 3), "a\xfc\x4b");
    EXPECT_EQ(leadingCharacters("\xb1\xb2\xb3", 2), "\xb1\xb2");
    EXPECT_EQ(cp932ToUtf8("\xfa\x40\xfc\x4b"), "ⅰ黑");
}

struct InvalidCase {
    const char* name;
    std::string cp932;
    std::string utf8;
};

class InvalidBytes : public ::testing::TestWithParam<InvalidCase> {};

TEST_P(InvalidBytes, BecomeOneReplacementEach) {
    EXPECT_EQ(cp932ToUtf8(GetParam().cp932), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InvalidBytes,
    ::testing::Values(InvalidCase{"LeadByteAtEnd", "a\x82", "a\uFFFD"},
                      InvalidCase{"TwoUnassignedBytes",
                                  "a\xff\xff"
                                  "b",
                                  "a\uFFFD\uFFFDb"},
                      // The byte after a bad lead byte is read again on its own.
                      InvalidCase{"LeadByteBeforeSpace", "\x82 x", "\uFFFD x"},
                      InvalidCase{"LeadByteBeforeLineFeed", "\x82\n", "\uFFFD\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Long texts cross the converter's chunks; broken UTF-8 after the first chunk
// sends the rest through the slow path.
struct InPlaceCase {
    const char* name;
    std::string utf8;
};

class InPlaceEncoding : public ::testing::TestWithParam<InPlaceCase> {};

TEST_P(InPlaceEncoding, GivesTheBytesOfACopy) {
    const std::string& utf8 = GetParam().utf8;
    const std::string expected = utf8ToCp932(utf8).bytes;
    // Over the text itself, and from three bytes before it, as when a byte-order mark is dropped.
    for (const std::size_t before : {0, 3}) {
        std::string buffer = std::string(before, 'x') + utf8;
        const std::size_t size =
            utf8ToCp932InPlace(std::string_view(buffer).substr(before), buffer.data());
        EXPECT_EQ(buffer.substr(0, size), expected) << before << " bytes before";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InPlaceEncoding,
    ::testing::Values(InPlaceCase{"Short", "a,表,ｱ\n"},
                      InPlaceCase{"LongMixed", repeated("ab,佐藤,ｻﾄｳ,┃x\n", 3000)},
                      InPlaceCase{"LongUnencodable", repeated("a😀b€,表\n", 3000)},
                      InPlaceCase{"BrokenAfterFirstChunk",
                                  repeated("表a", 9000) + "\xe3\x81\n" + repeated("表a", 100)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Cp932Test, BrokenUtf8AfterLongValidTextIsFoundWhereItIs) {
    const std::string text = repeated("表", 9000) + "\xff€";
    const Cp932Text encoded = utf8ToCp932(text);
    EXPECT_EQ(encoded.bytes, repeated("\x95\x5c", 9000) + "??");
    EXPECT_EQ(encoded.firstUnencodable, 27000u);
}

// Shift_JIS output of text decoded from Unicode skips the round trip through
// Unicode: that holds only while every character encoding writes comes back
// from the round trip unchanged, which this checks for every code point.
TEST(Cp932Test, WhatEncodingWritesTheRoundTripKeeps) {
    std::string changed;
    for (char32_t code = 1; code < 0x110000; ++code) {
        if (code >= 0xD800 && code < 0xE000) {
            continue;
        }
        unsigned char utf8[4];
        const std::string encoded =
            utf8ToCp932({reinterpret_cast<const char*>(utf8), encodeUtf8(code, utf8)}).bytes;
        std::string roundTrip;
        appendCp932ThroughUnicode(encoded, roundTrip);
        if (roundTrip != encoded && changed.size() < 200) {
            changed += "U+" + std::to_string(code) + " ";
        }
    }
    EXPECT_EQ(changed, "");
}

std::string marked(std::string text) {
    markLoneLeadBytes(text.data(), text.size());
    return text;
}

// Texts are passed over many bytes at a time, so every pair is tried at
// every place in a long stretch of kanji and of ASCII, and after a lead
// byte that shifts the pairs by one.
TEST(Cp932Test, MarksLoneLeadBytesAsTheConversionReadsThem) {
    const std::string kanji = repeated("\x8a\xbf", 40);  // 漢
    std::string failures;
    for (int first = 0x80; first < 0x100; ++first) {
        for (int second = 0; second < 0x100; ++second) {
            const std::string pair{static_cast<char>(first), static_cast<char>(second)};
            for (const std::string& before : {kanji, std::string(67, 'a'), kanji + "\x81"}) {
                for (std::size_t at = 61; at < 66; ++at) {
                    std::string text = before.substr(0, at) + pair + kanji;
                    if (marked(text) != markedOneByOne(text) && failures.size() < 200) {
                        failures += std::to_string(first) + "/" + std::to_string(second) + " ";
                    }
                }
            }
        }
    }
    EXPECT_EQ(failures, "");
}

// Runs of lead bytes, hiragana, katakana, ASCII and bytes that pair with
// nothing, mixed at random, with a pair cut at the very end.
TEST(Cp932Test, MarksLoneLeadBytesInMixedText) {
    const char* const parts[] = {"\x82\xa0", "\x83\x41",     "\x88\x9f", "\x98\x73", "\x81",
                                 "\x85",     "\xb1",         "a,",       "\x40",     "\xfc\x4b",
                                 "\xea\xa5", "\x9f\x9f\x9f", "\xe0\xe0"};
    std::uint32_t seed = 12345;
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        const int count = 1 + round % 90;
        for (int part = 0; part < count; ++part) {
            seed = seed * 1664525u + 1013904223u;
            text += parts[(seed >> 16) % std::size(parts)];
        }
        ASSERT_EQ(marked(text), markedOneByOne(text)) << "round " << round;
    }
}

}  // namespace
}  // namespace ruleweave::test
