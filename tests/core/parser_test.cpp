/*
 * Checks how CSV and TAB text is cut into records and fields, cleaned, measured and padded, and
 * where the size limits refuse it. A test hands its text to parse(), which leaves the counts and
 * widths in the fixture's state; dataCell() and lines() then read the table that results, so a
 * later parse in the same test replaces what they show. Most success cases assert ok() first,
 * because the counts mean little after a failure. Without a line type argument odd widths are
 * rounded up to even, so tests that need exact widths pass line type 4. Separate tables of cases
 * exercise StripQuotes, IsNumericText and the raw field limit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/cell_text.h"
#include "core/table_measure.h"
#include "tests/support/core_support.h"

namespace ruleweave::test {
namespace {

using ParserTest = ConversionTest;

// A record of `fields` fields "a" separated by `separator`, ended by a line feed.
std::string record(int fields, char separator = ',') {
    // The first field needs no separator, so n fields take n - 1 separators and 2n bytes in total:
    // record(3) is "a,a,a\n". A count below 1 still yields one field.
    std::string text = "a";
    for (int i = 1; i < fields; ++i) {
        text += separator;
        text += 'a';
    }
    return text + "\n";
}

// The longest value is one byte, yet both widths are 2 because the default line type rounds odd
// widths up. Digits are right-aligned, which puts the spare space in front: "1" becomes " 1".
TEST_F(ParserTest, SplitsRecordsAndPadsMissingFields) {
    ASSERT_TRUE(parse("1,2\n3\n").ok());
    EXPECT_EQ(state.RowCount, 2);
    EXPECT_EQ(state.ColCount, 2);
    EXPECT_EQ(state.ColWidth[0], 2);
    EXPECT_EQ(state.ColWidth[1], 2);
    EXPECT_EQ(dataCell(0, 0), " 1");
    EXPECT_EQ(dataCell(0, 1), " 2");
    EXPECT_EQ(dataCell(1, 0), " 3");
    EXPECT_EQ(dataCell(1, 1), "  ");  // the missing field becomes spaces
}

// The two line feeds in a row after "ab\n" each end a record of their own, giving 4 records. Their
// empty field is padded to the width of "ab".
TEST_F(ParserTest, EmptyLinesAreRecordsWithOneEmptyField) {
    ASSERT_TRUE(parse("ab\n\n\ncd\n").ok());
    EXPECT_EQ(state.RowCount, 4);
    EXPECT_EQ(state.ColCount, 1);
    EXPECT_EQ(dataCell(1, 0), "  ");
    EXPECT_EQ(dataCell(3, 0), "cd");
}

TEST_F(ParserTest, EmptyTextGivesAnEmptyTable) {
    ASSERT_TRUE(parse("").ok());
    EXPECT_EQ(state.RowCount, 0);
    EXPECT_EQ(state.ColCount, 0);
}

// The tail "c,d,e" has three fields but no line feed, so it adds neither a record nor a third
// column.
TEST_F(ParserTest, BytesAfterTheLastLineFeedFormNoRecord) {
    ASSERT_TRUE(parse("a,b\nc,d,e").ok());
    EXPECT_EQ(state.RowCount, 1);
    EXPECT_EQ(state.ColCount, 2);
}

// The widest record is the middle one, so a record before it and one after it both have to be
// padded to three columns.
TEST_F(ParserTest, ColumnCountIsTheWidestRecord) {
    ASSERT_TRUE(parse("a\nb,c,d\ne,f\n").ok());
    EXPECT_EQ(state.RowCount, 3);
    EXPECT_EQ(state.ColCount, 3);
    EXPECT_EQ(dataCell(0, 2), "  ");
    EXPECT_EQ(dataCell(2, 1), "f ");
}

TEST_F(ParserTest, WidthsCountShiftJisBytes) {
    // Two-byte characters count 2 each, half-width katakana 1 each.
    ASSERT_TRUE(parse(sjis("漢字,ｱｲｳ\n"), InputFormat::csv(), 4).ok());
    EXPECT_EQ(state.ColWidth[0], 4);
    EXPECT_EQ(state.ColWidth[1], 3);
    EXPECT_EQ(dataCell(0, 0), sjis("漢字"));
}

TEST_F(ParserTest, EveryWidthIsResetBeforeTheScan) {
    // The stale 77s make a missed reset visible. If the scan only raised widths it found too
    // small, columns 0 and 1 would stay at 77 instead of becoming 4 and 2, and the unused columns
    // would fail the loop below.
    std::fill(state.ColWidth.begin(), state.ColWidth.end(), 77);
    ASSERT_TRUE(parse("abcd,ef\n").ok());
    EXPECT_EQ(state.ColWidth[0], 4);
    EXPECT_EQ(state.ColWidth[1], 2);
    for (std::size_t column = 2; column < state.ColWidth.size(); ++column) {
        EXPECT_EQ(state.ColWidth[column], 0) << "column " << column;
    }
}

// In this format quotes do not protect a comma, so the record has three fields. Cleaning removes a
// quote only as one of a pair around the field, so the halves "a and b" keep theirs.
TEST_F(ParserTest, CommaInsideQuotesStillSeparates) {
    ASSERT_TRUE(parse("\"a,b\",c\n", InputFormat::csv(), 4).ok());
    ASSERT_EQ(state.ColCount, 3);
    EXPECT_EQ(dataCell(0, 0), "\"a");
    EXPECT_EQ(dataCell(0, 1), "b\"");
    EXPECT_EQ(dataCell(0, 2), "c");
}

TEST_F(ParserTest, CsvFieldsAreCleanedBeforeTheyAreMeasured) {
    // The blanks outside the quotes and the quotes themselves go before measuring, so the first
    // field is 2 wide and not its 8 raw bytes. Blanks inside the quotes stay, which makes the
    // second 3 wide.
    ASSERT_TRUE(parse("  \"ab\"  ,\" x \"\n", InputFormat::csv(), 4).ok());
    EXPECT_EQ(state.ColWidth[0], 2);
    EXPECT_EQ(state.ColWidth[1], 3);
    EXPECT_EQ(dataCell(0, 0), "ab");
    EXPECT_EQ(dataCell(0, 1), " x ");
}

TEST_F(ParserTest, CsvDropsTabsInsideFields) {
    ASSERT_TRUE(parse("a\tb,c\n", InputFormat::csv(), 4).ok());
    EXPECT_EQ(state.ColCount, 2);
    EXPECT_EQ(dataCell(0, 0), "ab");
}

// The same characters that CSV would split on, trim or strip are plain text here: the field keeps
// its 8 bytes, quotes included.
TEST_F(ParserTest, TabFormatKeepsCommasSpacesAndQuotes) {
    ASSERT_TRUE(parse("\" a, b \"\tc\n", InputFormat::tab(), 4).ok());
    ASSERT_EQ(state.ColCount, 2);
    EXPECT_EQ(dataCell(0, 0), "\" a, b \"");
    EXPECT_EQ(dataCell(0, 1), "c");
}

TEST_F(ParserTest, CarriageReturnsAreIgnoredEverywhere) {
    ASSERT_TRUE(parse("a\r,b\r\n\rc\r\r\n").ok());
    // The lines are kept in a separate vector because the second parse replaces the table they
    // came from.
    const std::vector<std::string> withCarriageReturns = lines();
    ASSERT_TRUE(parse("a,b\nc\n").ok());
    EXPECT_EQ(withCarriageReturns, lines());
    EXPECT_EQ(state.RowCount, 2);
}

// The name becomes part of the test's name, so it has to be unique within the suite and made of
// letters, digits or underscores.
struct CleaningCase {
    const char* name;
    std::string raw;
    std::string stored;
};

class StripQuotesTable : public ::testing::TestWithParam<CleaningCase> {};

TEST_P(StripQuotesTable, CleansTheField) {
    EXPECT_EQ(std::string(StripQuotes(GetParam().raw)), GetParam().stored);
}

// Bytes up to 0x20 are trimmed from both ends, then one enclosing pair of quotes is removed; 0x7F
// is outside that range and stays. Bytes of 0x80 and above must be compared as unsigned, since as
// negative chars they would fall below 0x20 and be trimmed. Some literals are split in two because
// a hex escape takes in as many hex digits as follow: "\x1f" directly before "a" would be read as
// one longer escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, StripQuotesTable,
    ::testing::Values(CleaningCase{"QuotedWithSpaces", " \"x\" ", "x"},
                      CleaningCase{"LoneQuote", "\"", ""}, CleaningCase{"TwoQuotes", "\"\"", ""},
                      CleaningCase{"NoClosingQuote", "\"a", "\"a"},
                      // Either end alone may call for cleaning.
                      CleaningCase{"TrailingBlanksOnly", "a\t ", "a"},
                      CleaningCase{"LeadingBlankOnly", " a", "a"},
                      CleaningCase{"NoOpeningQuote", "a\"", "a\""},
                      CleaningCase{"QuotedAfterText", "a \"b\"", "a \"b\""},
                      CleaningCase{"InnerSpacesKept", "\" a \"", " a "},
                      CleaningCase{"DoubledQuotesNotMerged", "\"a\"\"b\"", "a\"\"b"},
                      CleaningCase{"SpacesOnly", "   ", ""},
                      CleaningCase{"ControlBytesTrimmed",
                                   "\x01\x1f"
                                   "a b\x0b\x20",
                                   "a b"},
                      CleaningCase{"DeleteIsKept",
                                   "\x7f"
                                   "a",
                                   "\x7f"
                                   "a"},
                      // Bytes of 0x80 and above are text, not blanks.
                      CleaningCase{"DoubleByteKept", " \x82\xa0 ", "\x82\xa0"},
                      CleaningCase{"FullWidthSpaceKept",
                                   "\x81\x40"
                                   "a",
                                   "\x81\x40"
                                   "a"}),
    [](const auto& info) { return std::string(info.param.name); });

struct AlignmentCase {
    const char* name;
    std::string text;
    bool right;
};

// ConversionTest is already a gtest fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class AlignmentTable : public ConversionTest,
                       public ::testing::WithParamInterface<AlignmentCase> {};

// The cell shares a column 10 bytes wide with a longer text; TAB input keeps commas and
// spaces inside the cell.
TEST_P(AlignmentTable, PadsTheCellToTheColumnWidth) {
    const AlignmentCase& c = GetParam();
    ASSERT_TRUE(parse(c.text + "\nxxxxxxxxxx\n", InputFormat::tab(), 4).ok());
    ASSERT_EQ(state.ColWidth[0], 10);
    // The subtraction is unsigned, so a case's text must not exceed 10 bytes. "-1,234.5" has 8
    // bytes and gets 2 spaces in front.
    const std::string spaces(10 - c.text.size(), ' ');
    EXPECT_EQ(dataCell(0, 0), c.right ? spaces + c.text : c.text + spaces);
    EXPECT_EQ(IsNumericText(c.text), c.right);
}

// Digits, signs, commas and periods count as numeric in any order and number, so "--" and "1.2.3"
// go to the right. One other byte, even a space inside, makes the cell text. For the empty cell
// both alignments give ten spaces, so there only the IsNumericText check tells the outcomes apart.
INSTANTIATE_TEST_SUITE_P(Cases, AlignmentTable,
                         ::testing::Values(AlignmentCase{"Digits", "123", true},
                                           AlignmentCase{"SignedWithSeparators", "-1,234.5", true},
                                           AlignmentCase{"PlusAlone", "+", true},
                                           AlignmentCase{"SeveralPeriods", "1.2.3", true},
                                           AlignmentCase{"TwoMinusSigns", "--", true},
                                           AlignmentCase{"InnerSpace", "1, 234", false},
                                           AlignmentCase{"Exponent", "1e5", false},
                                           AlignmentCase{"FullWidthDigits", "\x82\x50\x82\x51",
                                                         false},
                                           AlignmentCase{"HalfWidthKatakana", "\xb1\xb2", false},
                                           AlignmentCase{"TrailingLetter", "12a", false},
                                           AlignmentCase{"Empty", "", true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct EvenWidthCase {
    int lineType;
    int width;
};

class WholeGlyphWidths : public ConversionTest,
                         public ::testing::WithParamInterface<EvenWidthCase> {};

// Column 0 needs 3 bytes. Line types 1 to 3 make that 4, while type 4 leaves it at 3. Column 1 is
// already even and stays 2 in each type, which shows that rounding adds nothing to even widths.
TEST_P(WholeGlyphWidths, RoundsOddWidthsUpExceptForAscii) {
    ASSERT_TRUE(parse("abc,ab\nx\n", InputFormat::csv(), GetParam().lineType).ok());
    EXPECT_EQ(state.ColWidth[0], GetParam().width);
    EXPECT_EQ(state.ColWidth[1], 2);
    EXPECT_EQ(dataCell(0, 0), "abc" + std::string(GetParam().width - 3, ' '));
    EXPECT_EQ(dataCell(1, 0), "x" + std::string(GetParam().width - 1, ' '));
}

INSTANTIATE_TEST_SUITE_P(LineTypes, WholeGlyphWidths,
                         ::testing::Values(EvenWidthCase{1, 4}, EvenWidthCase{2, 4},
                                           EvenWidthCase{3, 4}, EvenWidthCase{4, 3}));

// The texts are compared with STREQ because message() yields a C string, and EXPECT_EQ would
// compare addresses. Success must give an empty string and not null, which STREQ tells apart.
TEST(ParseResultTest, MessagesFollowTheFileName) {
    EXPECT_STREQ(ParseResult{ParseFailure::TooManyRecords}.message(),
                 "\n\nこのファイルは処理できません。\nレコード行数がオーバーしました。");
    EXPECT_STREQ(ParseResult{ParseFailure::TooManyColumns}.message(),
                 "\n\nこのファイルは処理できません。\nカラム数がオーバーしました。");
    EXPECT_STREQ(ParseResult{ParseFailure::CannotProcess}.message(),
                 "\n\nこのファイルは処理できません。");
    EXPECT_STREQ(ParseResult{}.message(), "");
}

struct FieldLimitCase {
    const char* name;
    std::string field;
    InputFormat format;
    bool accepted;
};

class FieldLimit : public ::testing::TestWithParam<FieldLimitCase> {};

TEST_P(FieldLimit, CountsRawBytesUpTo255) {
    const FieldLimitCase& c = GetParam();
    ConversionState state;
    // The short second record proves that an accepted field at the limit does not stop the scan:
    // RowCount must reach 2.
    state.SourceText = sourceBuffer(c.field + "\nb\n");
    const ParseResult result = measured(state, c.format).parse;
    if (c.accepted) {
        EXPECT_TRUE(result.ok());
        EXPECT_EQ(state.RowCount, 2);
    } else {
        EXPECT_EQ(result.failure, ParseFailure::CannotProcess);
        EXPECT_STREQ(result.message(), "\n\nこのファイルは処理できません。");
    }
}

const std::string k255(255, 'a');

INSTANTIATE_TEST_SUITE_P(
    Cases, FieldLimit,
    ::testing::Values(
        FieldLimitCase{"Raw255", k255, InputFormat::csv(), true},
        FieldLimitCase{"Raw256", k255 + "a", InputFormat::csv(), false},
        FieldLimitCase{"Tab255", k255, InputFormat::tab(), true},
        FieldLimitCase{"Tab256", k255 + "a", InputFormat::tab(), false},
        // Trimming happens after the field is read, so it cannot rescue 256 raw bytes.
        FieldLimitCase{"QuotedTrimmedTo253", "\"" + std::string(253, 'a') + "\"",
                       InputFormat::csv(), true},
        FieldLimitCase{"Raw256TrimmedTo255", " " + k255, InputFormat::csv(), false},
        FieldLimitCase{"CarriageReturnsNotCounted", "\r" + k255 + "\r", InputFormat::csv(), true},
        FieldLimitCase{"DroppedTabsNotCounted", "\t" + k255 + "\t", InputFormat::csv(), true},
        FieldLimitCase{"SecondField256", "a," + k255 + "a", InputFormat::csv(), false}),
    [](const auto& info) { return std::string(info.param.name); });

// 255 bytes is the longest accepted field, and rounding takes its column to 256. A width therefore
// has to be stored in a type that holds more than 255.
TEST_F(ParserTest, FieldOf255BytesIsOneColumnWideInWholeGlyphs) {
    ASSERT_TRUE(parse(k255 + "\n").ok());
    EXPECT_EQ(state.ColWidth[0], 256);
    EXPECT_EQ(dataCell(0, 0), k255 + " ");
}

TEST_F(ParserTest, RecordOf255FieldsIsAccepted) {
    ASSERT_TRUE(parse(record(255) + record(1)).ok());
    EXPECT_EQ(state.ColCount, 255);
    EXPECT_EQ(dataCell(0, 254), "a ");
    EXPECT_EQ(dataCell(1, 254), "  ");
}

// The record has 255 separators, each ending a field with index 0 to 254. The 256th field, index
// 255, is ended by the line feed, and the failure is reported there. Record and field are counted
// from 0.
TEST_F(ParserTest, RecordOf256FieldsFailsAtItsLineFeed) {
    const ParseResult result = parse(record(1) + record(256));
    EXPECT_EQ(result.failure, ParseFailure::TooManyColumns);
    EXPECT_STREQ(result.message(),
                 "\n\nこのファイルは処理できません。\nカラム数がオーバーしました。");
    EXPECT_EQ(result.record, 1);
    EXPECT_EQ(result.field, 255);
}

// With 300 fields the 256th is followed by another separator, so the scan stops there and never
// reaches the line feed.
TEST_F(ParserTest, TwoHundredFiftySixthFieldFailsAtItsSeparator) {
    const ParseResult result = parse(record(300, '\t'), InputFormat::tab());
    EXPECT_EQ(result.failure, ParseFailure::TooManyColumns);
    EXPECT_EQ(result.record, 0);  // failed before the record ended
    EXPECT_EQ(result.field, 255);
}

// Each record takes one line and one rule below it, plus the rule at the top: 2 * 4999 + 1 = 9999
// lines.
TEST_F(ParserTest, Accepts4999Records) {
    ASSERT_TRUE(parse(repeated("a\n", 4999)).ok());
    EXPECT_EQ(state.RowCount, 4999);
    EXPECT_EQ(lines().size(), 9999u);
}

// One record of "abc" and 4999 of "a" make 5000, so the last has index 4999. After the failure no
// table lines exist, not even for the records that were within the limit.
TEST_F(ParserTest, FiveThousandRecordsFail) {
    const ParseResult result = parse("abc\n" + repeated("a\n", 4999));
    EXPECT_EQ(result.failure, ParseFailure::TooManyRecords);
    EXPECT_STREQ(result.message(),
                 "\n\nこのファイルは処理できません。\nレコード行数がオーバーしました。");
    EXPECT_EQ(result.record, 4999);
    EXPECT_TRUE(lines().empty());
}

// Record 5000 has 256 fields, so one line feed breaks both limits at once; the record limit has to
// be tested first for this result.
TEST_F(ParserTest, RecordsTextWinsWhenTheLastRecordAlsoHasTooManyFields) {
    const ParseResult result = parse(repeated("a\n", 4999) + record(256));
    EXPECT_EQ(result.failure, ParseFailure::TooManyRecords);
}

TEST_F(ParserTest, LargestTableIsWrittenWhole) {
    ASSERT_TRUE(parse(repeated(record(255), 4999), InputFormat::csv(), 4).ok());
    ASSERT_EQ(state.RowCount, 4999);
    ASSERT_EQ(state.ColCount, 255);
    const std::vector<std::string> table = lines();
    ASSERT_EQ(table.size(), 9999u);
    // One border at the left, then one byte of text and one border for each of the 255 columns:
    // 511 bytes.
    const std::size_t length = 1 + 255 * 2;
    for (std::size_t i = 0; i < table.size(); ++i) {
        ASSERT_EQ(table[i].size(), length) << "line " << i;
    }
    EXPECT_EQ(table.back(), "+" + repeated("-+", 255));
    EXPECT_EQ(table[9997], "|" + repeated("a|", 255));
}

}  // namespace
}  // namespace ruleweave::test
