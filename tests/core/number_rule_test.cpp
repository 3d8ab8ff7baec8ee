/*
 * Checks which cell texts count as numbers under two rules, a Japanese one that reads the text's
 * form and a plain one that looks at its bytes. The Japanese cases are tables of text and expected
 * answer, all run through one parameterized test body, which asks about each text in UTF-8 and,
 * where it can be encoded, again in code page 932. The plain rule has its own test with direct
 * loops. No state passes between cases, so a new one can be added to a table in any position.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/cp932.h"
#include "core/number_rule.h"

namespace ruleweave::test {
namespace {

// The text points to a string literal, which lives for the whole run, so copies of a case held by
// the test framework stay valid.
struct NumberCase {
    const char* text;  // UTF-8
    bool japanese;     // a number under the Japanese rule
};

class JapaneseNumbers : public ::testing::TestWithParam<NumberCase> {};

// The same in both codes a cell's text may be held in; a text code page 932
// cannot hold is looked at in UTF-8 only.
TEST_P(JapaneseNumbers, TellNumbersFromText) {
    const NumberCase& c = GetParam();
    EXPECT_EQ(isNumberText(c.text, NumberRule::Japanese, TextCode::Utf8), c.japanese);
    const Cp932Text cp932 = utf8ToCp932(c.text);
    // Without this guard the second check would judge bytes that no longer spell the case's text;
    // "€5" is such a case, as the code page has no euro sign.
    if (cp932.firstUnencodable == std::string::npos) {
        EXPECT_EQ(isNumberText(cp932.bytes, NumberRule::Japanese, TextCode::Cp932), c.japanese);
    }
}

// Commas must group by threes: "1,200" passes here, while "1,2" and "1234,567" are refused among
// the texts below. The thirty-digit case holds the rule to the spelling, since no 64-bit integer
// could take the value.
INSTANTIATE_TEST_SUITE_P(
    Numbers, JapaneseNumbers,
    ::testing::Values(NumberCase{"123", true}, NumberCase{"1,200", true},
                      NumberCase{"123456789012345678901234567890.5", true},
                      NumberCase{"-1,234.5", true}, NumberCase{"0.5", true},
                      NumberCase{"１２３", true}, NumberCase{"１，２００．５", true},
                      NumberCase{"+10", true}, NumberCase{"−5", true}, NumberCase{"－5", true},
                      NumberCase{"▲500", true}, NumberCase{"△3", true}, NumberCase{"¥120", true},
                      NumberCase{"￥1,200", true}, NumberCase{"$9.99", true},
                      NumberCase{"€5", true}, NumberCase{"-¥500", true}, NumberCase{"¥▲500", true},
                      NumberCase{"1,200円", true}, NumberCase{"10.0%", true},
                      NumberCase{"+５０％", true}, NumberCase{"(1,234)", true},
                      NumberCase{"（¥500）", true}, NumberCase{"(5%)", true},
                      NumberCase{" ¥ 1,200 ", true}, NumberCase{"　1,200　円", true}));

// Slashed dates may drop leading zeros but hyphenated ones may not: "2025/4/1" passes, "2024-1-5"
// fails. Ranges count too, so month 13, day 32 and minute 60 are refused.
INSTANTIATE_TEST_SUITE_P(
    DatesAndTimes, JapaneseNumbers,
    ::testing::Values(NumberCase{"2025/04/10", true}, NumberCase{"2025/4/1", true},
                      NumberCase{"2025-04-10", true}, NumberCase{"4/10", true},
                      NumberCase{"12/31", true}, NumberCase{"2025年4月10日", true},
                      NumberCase{"２０２５年４月１０日", true}, NumberCase{"4月10日", true},
                      NumberCase{"2025年4月", true}, NumberCase{"9:30", true},
                      NumberCase{"12:30:45", true}, NumberCase{"2025/04/10 9:30", true},
                      NumberCase{"2025/13/01", false}, NumberCase{"2025/04/32", false},
                      NumberCase{"13/1", false}, NumberCase{"2024-1-5", false},
                      NumberCase{"2024-1-05", false}, NumberCase{"2024-01-5", false},
                      NumberCase{"25/04/10", false}, NumberCase{"9:60", false},
                      NumberCase{"9:3", false}, NumberCase{"930:00", false},
                      NumberCase{"2025/04/10 x", false}, NumberCase{"4月", false}));

// What the plain rule aligns right and is none of the above, and forms that
// look like numbers and are not.
INSTANTIATE_TEST_SUITE_P(
    Texts, JapaneseNumbers,
    ::testing::Values(NumberCase{"03-1234-5678", false}, NumberCase{"1.2.3", false},
                      NumberCase{"-", false}, NumberCase{"...", false}, NumberCase{"+", false},
                      NumberCase{"--5", false}, NumberCase{"1,2", false},
                      NumberCase{"1234,567", false}, NumberCase{"1,2345", false},
                      NumberCase{"1.", false}, NumberCase{".5", false}, NumberCase{"1e5", false},
                      NumberCase{"1 2", false}, NumberCase{"¥", false}, NumberCase{"%", false},
                      NumberCase{"円", false}, NumberCase{"¥1,200円", false},
                      NumberCase{"$10%", false}, NumberCase{"(1,234", false},
                      NumberCase{"1,234)", false}, NumberCase{"-(1)", false},
                      NumberCase{"   ", false}, NumberCase{"表1", false}, NumberCase{"1表", false},
                      NumberCase{"ﾃｽﾄ", false}));

// The plain rule stays the desktop's: bytes of digits, ',', '.', '+', '-'.
TEST(NumberRules, PlainIsTheDesktopsRule) {
    // Order and count don't matter to this rule, so a lone "-" passes, and so does the empty text,
    // having no byte outside the set.
    for (const char* text : {"03-1234-5678", "1.2.3", "-", "1,2", ""}) {
        EXPECT_TRUE(isNumberText(text, NumberRule::Plain, TextCode::Cp932)) << text;
    }
    // One byte outside the set is enough to refuse a text: "9:30" fails on its colon, though the
    // Japanese rule takes it as a time.
    for (const char* text : {"¥120", "10%", "(1)", "9:30", "1 2"}) {
        EXPECT_FALSE(isNumberText(text, NumberRule::Plain, TextCode::Utf8)) << text;
    }
    // An empty cell is padded alike under both.
    EXPECT_TRUE(isNumberText("", NumberRule::Japanese, TextCode::Cp932));
}

}  // namespace
}  // namespace ruleweave::test
