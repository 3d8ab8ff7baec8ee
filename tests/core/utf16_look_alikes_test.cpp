/*
 * Checks how source text is recognised and decoded, and how characters that conversion merges are
 * put back. UTF-16 is told by its mark or by where its zero bytes fall, decoded to UTF-8, and
 * finally made into code page 932 source text. The look-alike cases run twice, with the forms
 * noted directly and during encoding recognition. Either way the input must be noted before the
 * output is restored, since the noted forms decide what changes.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/encoding_detection.h"
#include "core/look_alikes.h"
#include "core/source_loading.h"
#include "core/utf16.h"

namespace ruleweave::test {
namespace {

// Low byte first and no mark, so a case that needs one prepends FF FE: 品 (U+54C1) gives C1 54. A
// character beyond U+FFFF is already two units here and gives four bytes.
std::string utf16le(const std::u16string& text) {
    std::string bytes;
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

std::string utf16be(const std::u16string& text) {
    std::string bytes;
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit >> 8));
        bytes.push_back(static_cast<char>(unit & 0xFF));
    }
    return bytes;
}

// An empty `expected` means the bytes must not be taken for UTF-16. The name becomes part of the
// test's name, so it has to be unique and alphanumeric.
struct Utf16Case {
    const char* name;
    std::string bytes;
    std::optional<ByteOrder> expected;
};

class RecogniseUtf16Table : public ::testing::TestWithParam<Utf16Case> {};

TEST_P(RecogniseUtf16Table, ByMarkOrZeroBytes) {
    EXPECT_EQ(recogniseUtf16(GetParam().bytes), GetParam().expected);
}

// ASCII has its zero bytes at odd offsets in little-endian and at even ones in big-endian; 品名 has
// none, so without a mark nothing tells its order. Literals holding zero bytes are given a length,
// as the string would otherwise end at the first one.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecogniseUtf16Table,
    ::testing::Values(
        Utf16Case{"MarkLittleEndian", "\xff\xfe" + utf16le(u"品名"), ByteOrder::LittleEndian},
        Utf16Case{"MarkBigEndian", "\xfe\xff" + utf16be(u"品名"), ByteOrder::BigEndian},
        Utf16Case{"AsciiLittleEndian", utf16le(u"a,b\r\n"), ByteOrder::LittleEndian},
        Utf16Case{"AsciiBigEndian", utf16be(u"a,b\r\n"), ByteOrder::BigEndian},
        // Only the first 1000 bytes are looked at.
        Utf16Case{"PatternInTheFirst1000Bytes", utf16le(std::u16string(500, u'a')) + "\x01\x01",
                  ByteOrder::LittleEndian},
        Utf16Case{"JapaneseWithoutMark", utf16le(u"品名"), std::nullopt},
        Utf16Case{"Utf8", "a,b\n", std::nullopt},
        Utf16Case{"AllZero", std::string(8, '\0'), std::nullopt},
        Utf16Case{"OneZeroTooMany", std::string("a\0\0\0", 4), std::nullopt},
        Utf16Case{"OneByte", std::string("a"), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// A high surrogate with no low one after it becomes a single U+FFFD and the following b survives;
// an odd last byte becomes U+FFFD too. The mark does not appear in the result.
TEST(Utf16ToUtf8, DecodesPairsAndReplacesWhatIsBroken) {
    EXPECT_EQ(utf16ToUtf8("\xff\xfe" + utf16le(u"品😀"), ByteOrder::LittleEndian), "品😀");
    EXPECT_EQ(utf16ToUtf8(utf16be(u"a") + std::string("\xd8\x00", 2) + utf16be(u"b"),
                          ByteOrder::BigEndian),
              "a\uFFFDb");
    EXPECT_EQ(utf16ToUtf8(utf16le(u"a") + "b", ByteOrder::LittleEndian), "a\uFFFD");
}

// UTF-16 is converted before the NUL rule, which then cuts the converted text.
TEST(MakeSourceText, Utf16BeforeTheNulRule) {
    // The length 5 keeps the NUL and the b in the literal. Cutting the raw bytes instead would
    // stop inside the comma, 2C 00. After conversion the cut leaves 表,a, and a line feed ends it.
    const std::string bytes = "\xff\xfe" + utf16le(std::u16string(u"表,a\0b", 5));
    EXPECT_EQ(std::string(makeSourceText(bytes, InputEncoding::Auto).get()), "\x95\x5c,a\n");
    // Chosen: no mark and no pattern, little-endian.
    EXPECT_EQ(std::string(makeSourceText(utf16le(u"表"), InputEncoding::Utf16).get()),
              "\x95\x5c\n");
}

struct LookAlikeCase {
    const char* name;
    std::string input;   // what the conversion's input held
    std::string output;  // Unicode output, standard decoding
    std::string shown;   // what is shown
};

class LookAlikeTable : public ::testing::TestWithParam<LookAlikeCase> {};

TEST_P(LookAlikeTable, ComeBackAsTheyCameIn) {
    LookAlikeForms forms;
    forms.note(GetParam().input);
    std::string text = GetParam().output;
    forms.restore(text);
    EXPECT_EQ(text, GetParam().shown);
}

// Recognition notes the forms on its own reading of the text, as note() does.
TEST_P(LookAlikeTable, RecognitionNotesTheSameForms) {
    // The added 表 gives even a plain ASCII case a multi-byte UTF-8 character to be recognised by,
    // and belongs to none of the pairs tested.
    LookAlikeForms recognised;
    ASSERT_EQ(recogniseEncoding(GetParam().input + "表", &recognised), TextEncoding::Utf8);
    std::string text = GetParam().output;
    recognised.restore(text);
    EXPECT_EQ(text, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LookAlikeTable,
    ::testing::Values(LookAlikeCase{"YenOnly", "¥500", "\\500", "¥500"},
                      LookAlikeCase{"BackslashOnly", "C:\\dir", "C:\\dir", "C:\\dir"},
                      LookAlikeCase{"YenAndBackslash", "¥\\", "\\\\", "\\\\"},
                      LookAlikeCase{"WaveDash", "9:00〜17:00", "9:00～17:00", "9:00〜17:00"},
                      LookAlikeCase{"BothTildes", "〜～", "～～", "～～"},
                      // Each pair by itself: one held in both forms, one in the other only.
                      LookAlikeCase{"BothOfOnePairOtherOfAnother", "¥\\〜", "\\\\～", "\\\\〜"},
                      LookAlikeCase{"Minus", "−5", "－5", "−5"},
                      LookAlikeCase{"DoubleVerticalLine", "‖", "∥", "‖"},
                      LookAlikeCase{"CentPoundNot", "¢£¬", "￠￡￢", "¢£¬"},
                      LookAlikeCase{"EmDash", "a—b", "a―b", "a—b"},
                      LookAlikeCase{"HorizontalBarOnly", "a―b", "a―b", "a―b"},
                      LookAlikeCase{"Nothing", "plain", "┃\\┃～┃", "┃\\┃～┃"}),
    [](const auto& info) { return std::string(info.param.name); });

// Text taken for Shift_JIS notes nothing, even where it starts like UTF-8 with a form.
TEST(LookAlikeForms, ShiftJisTextNotesNothing) {
    // The bytes 82 A0 can't follow as UTF-8, so the wave dash read before them must not count;
    // otherwise ～ would be changed below.
    LookAlikeForms forms;
    EXPECT_EQ(recogniseEncoding("〜¥\\\x82\xa0", &forms), TextEncoding::ShiftJis);
    EXPECT_FALSE(forms.restoresAny());
    std::string text = "～\\";
    forms.restore(text);
    EXPECT_EQ(text, "～\\");
}

}  // namespace
}  // namespace ruleweave::test
