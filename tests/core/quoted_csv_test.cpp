/*
 * Checks CSV in which quotes protect commas and line breaks, from the stored cell values to the
 * finished table. Sources go through parseQuoted() or convert(), and the tests then read the
 * fixture's state, its measures of record heights and the table lines. A line feed inside quotes
 * makes a record taller instead of ending it, so record counts and line counts differ here. The
 * last test runs quoted::RecordEnds byte by byte beside the full scan, as both must agree on which
 * line feeds end a record.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/messages.h"
#include "core/quoted_roles.h"
#include "core/table_measure.h"
#include "tests/support/core_support.h"

namespace ruleweave::test {
namespace {

using Lines = std::vector<std::string>;

class QuotedCsvTest : public ConversionTest {
protected:
    // Line type 4 is the default because it does not round odd widths up, so a column's width
    // shows the exact length of its longest line.
    ParseResult parseQuoted(std::string_view source, int lineType = 4) {
        return parse(source, InputFormat::quotedCsv(), lineType);
    }
};

// The name also forms the test's name, so it must be unique in the suite. The number of cells is
// the expected column count.
struct FieldCase {
    const char* name;
    std::string source;
    Lines cells;  // record 0's cells as stored
};

class QuotedFields : public QuotedCsvTest, public ::testing::WithParamInterface<FieldCase> {};

// One record in line type 4: every column is exactly as wide as its one cell,
// so the cells hold the values unpadded.
TEST_P(QuotedFields, StoresTheValues) {
    const ParseResult result = parseQuoted(GetParam().source);
    ASSERT_TRUE(result.ok()) << result.message();
    ASSERT_EQ(state.RowCount, 1);
    // A fatal check, since the loop below reads as many cells as the state has columns. The cast
    // avoids comparing a signed with an unsigned number.
    ASSERT_EQ(state.ColCount, static_cast<int>(GetParam().cells.size()));
    Lines cells;
    for (int field = 0; field < state.ColCount; ++field) {
        cells.push_back(dataCell(0, field));
    }
    EXPECT_EQ(cells, GetParam().cells);
}

// Inside quotes a doubled quote stands for one: in """" the outer two enclose and the middle pair
// gives a single quote. After the closing quote, further text is joined on without its blanks, and
// later quotes are plain text that protects nothing, so "a"x"b,c" splits at its comma into ax"b
// and c". A field that does not start with a quote keeps its quotes and inner blanks and loses
// just the blanks at its ends.
INSTANTIATE_TEST_SUITE_P(
    Rules, QuotedFields,
    ::testing::Values(
        FieldCase{"SpreadsheetExport",
                  "\"Tokyo, Japan\",\"He said \"\"hi\"\"\",12\n",
                  {"Tokyo, Japan", "He said \"hi\"", "12"}},
        FieldCase{"DoubledQuotesAlone", "\"\",\"\"\"\",\"\"\"\"\"\"\n", {"", "\"", "\"\""}},
        FieldCase{"QuotesAfterBlanks", "  \"a b\" , \t\"c\"\n", {"a b", "c"}},
        FieldCase{"QuotedKeepsItsSpaces", "\" a \",\"  \"\n", {" a ", "  "}},
        FieldCase{"TextAfterTheClosingQuote", "\"a\" b,\"c\"d \"e\"\n", {"ab", "cd\"e\""}},
        FieldCase{"CommaAfterTheClosingQuoteSeparates", "\"a\"x\"b,c\"\n", {"ax\"b", "c\""}},
        FieldCase{"UnquotedIsTrimmedAndKeepsItsQuotes",
                  " a\"b , c \"d\" ,e\"\n",
                  {"a\"b", "c \"d\"", "e\""}},
        FieldCase{"CarriageReturnAndTabLeftOutInQuotes",
                  "\"a\tb\r\",\"\r\"\"\",c\r\n",
                  {"ab", "\"", "c"}},
        FieldCase{"EmptyFields", ",,\n", {"", "", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QuotedCsvTest, LineBreaksInQuotesMakeOneTallRecord) {
    // The second source is the first with CR LF line ends. Both must give the same table, as the
    // CR is skipped inside quotes as well as outside.
    for (const char* source : {"\"a\nbb\",c\nd,e\n", "\"a\r\nbb\",c\r\nd,e\r\n"}) {
        SCOPED_TRACE(source);
        convert(source, InputFormat::quotedCsv(), 4);
        EXPECT_EQ(state.RowCount, 2);
        // The field "a\nbb" has 4 bytes, but its lines have 1 and 2, so the column is 2 wide.
        EXPECT_EQ(state.ColWidth[0], 2);  // the longest line, not the whole field
        EXPECT_EQ(measures.recordHeight(0), 2);
        EXPECT_EQ(measures.recordHeight(1), 1);
        EXPECT_EQ(utf8Lines(), (Lines{"+--+-+", "|a |c|", "|bb| |", "+--+-+", "|d |e|", "+--+-+"}));
    }
}

TEST_F(QuotedCsvTest, AnOpenQuoteAtTheEndFails) {
    // In the first source the line feed after b is still inside the quotes. In the second the last
    // two quotes are a doubled one and close nothing. In the third a complete record comes first,
    // and the text is refused all the same.
    for (const char* source : {"a,\"b\n", "\"a\"\"\n", "x\n\"a\nb\n"}) {
        SCOPED_TRACE(source);
        const ParseResult result = parseQuoted(source);
        EXPECT_EQ(result.failure, ParseFailure::CannotProcess);
        EXPECT_STREQ(result.message(), messages::kCannotProcess);
    }
}

struct LimitCase {
    const char* name;
    std::string field;
    bool accepted;
};

class RawByteLimit : public QuotedCsvTest, public ::testing::WithParamInterface<LimitCase> {};

// Quotes, doubled quotes, blanks and line feeds inside quotes are raw bytes;
// skipped CRs and dropped TABs are not.
TEST_P(RawByteLimit, CountsRawBytes) {
    // The comma after the field ends it, and the extra field b keeps the record going, so the
    // limit is met in the middle of a record and not at its line feed.
    const ParseResult result = parseQuoted(GetParam().field + ",b\n");
    if (GetParam().accepted) {
        EXPECT_TRUE(result.ok()) << result.message();
    } else {
        EXPECT_EQ(result.failure, ParseFailure::CannotProcess);
    }
}

// The limit is 255 raw bytes, whatever is stored. 126 doubled quotes, an x and the enclosing pair
// are 252 + 1 + 2 = 255 bytes, though the value has 127. Blanks outside the quotes count too: 2 +
// 1 + 251 + 1 = 255 passes and a third blank fails. The case with CRs and TABs carries 12 skipped
// bytes on top of 255 and still passes.
INSTANTIATE_TEST_SUITE_P(
    Fields, RawByteLimit,
    ::testing::Values(
        LimitCase{"Quoted255", "\"" + repeated("x", 253) + "\"", true},
        LimitCase{"Quoted256", "\"" + repeated("x", 254) + "\"", false},
        LimitCase{"DoubledQuotes255", "\"" + repeated("\"\"", 126) + "x\"", true},
        LimitCase{"DoubledQuotes256", "\"" + repeated("\"\"", 126) + "xx\"", false},
        LimitCase{"LineFeeds255", "\"" + repeated("a\n", 126) + "b\"", true},
        LimitCase{"LineFeeds256", "\"" + repeated("a\n", 126) + "bb\"", false},
        LimitCase{"BlanksBeforeTheQuote255", "  \"" + repeated("x", 251) + "\"", true},
        LimitCase{"BlanksBeforeTheQuote256", "   \"" + repeated("x", 251) + "\"", false},
        LimitCase{"BlanksAfterTheQuote256", "\"" + repeated("x", 253) + "\" ", false},
        LimitCase{"CarriageReturnsAndTabsFree",
                  "\"" + repeated("x", 253) + "\r\t\"" + repeated("\t\r", 5), true},
        LimitCase{"Unquoted256", repeated("x", 256), false}),
    [](const auto& info) { return std::string(info.param.name); });

// 4999 records of two lines each hold 9998 line feeds and are accepted, so a limit applied to line
// feeds would refuse them. One more record reaches 5000 and fails.
TEST_F(QuotedCsvTest, RecordLimitCountsRecordsNotLines) {
    ASSERT_TRUE(parseQuoted(repeated("\"a\nb\"\n", 4999)).ok());
    EXPECT_EQ(state.RowCount, 4999);
    const ParseResult result = parseQuoted(repeated("\"a\nb\"\n", 5000));
    EXPECT_EQ(result.failure, ParseFailure::TooManyRecords);
    EXPECT_STREQ(result.message(), messages::kTooManyRecords);
}

TEST_F(QuotedCsvTest, ColumnLimitCountsFieldsNotQuotedCommas) {
    // The quoted field plus 254 more make 255 fields, although the record contains 256 commas. In
    // the second source one quoted field and 255 others make 256, one too many.
    ASSERT_TRUE(parseQuoted("\"a,b,c\"" + repeated(",a", 254) + "\n").ok());
    EXPECT_EQ(state.ColCount, 255);
    const ParseResult result = parseQuoted("\"a,b\"" + repeated(",a", 255) + "\n");
    EXPECT_EQ(result.failure, ParseFailure::TooManyColumns);
    EXPECT_STREQ(result.message(), messages::kTooManyColumns);
}

// Without line breaks in quotes the table is what plain CSV gives.
TEST_F(QuotedCsvTest, SingleLineTablesAreThoseOfPlainCsv) {
    // The source mixes what both formats must treat alike: blanks around fields, a quoted name,
    // half-width text, a dropped TAB, an empty quoted field, an empty line and a CR. The unquoted
    // comma in -1,234.5 separates in both, so that record has four fields and sets the column
    // count.
    const std::string source =
        sjis("id, name ,amount\n1,\"佐藤\",-1,234.5\n\"2\", ｻﾄｳ\t,\"\"\n\n3\r\n");
    for (int lineType = 1; lineType <= 4; ++lineType) {
        SCOPED_TRACE(lineType);
        convert(source, InputFormat::csv(), lineType);
        // Taken before the second convert, which replaces the table in the fixture.
        const Lines plain = utf8Lines();
        convert(source, InputFormat::quotedCsv(), lineType);
        EXPECT_EQ(utf8Lines(), plain);
    }
}

// TAB is the separator here, so the comma stays in its cell. The second field opens a quote that
// is never closed, which quoted CSV would refuse; here it is ordinary text and the parse succeeds.
TEST_F(QuotedCsvTest, QuotesAreLeftAloneInTheTabFormat) {
    ASSERT_TRUE(parse("\"a,b\"\t\"c\n", InputFormat{false, true, true}, 4).ok());
    EXPECT_EQ(dataCell(0, 0), "\"a,b\"");
    EXPECT_EQ(dataCell(0, 1), "\"c");
}

struct TableCase {
    int lineType;
    Lines expected;
};

class TallRecords : public QuotedCsvTest, public ::testing::WithParamInterface<TableCase> {};

// Widths 4, 11 and 3 (in whole glyphs 4, 12, 4 for types 1 to 3). Each line is
// aligned on its own: "2" and "1"/"250" are numbers, the rest text.
TEST_P(TallRecords, LayOutEveryLineWithAllItsRules) {
    // The quoted comma and line break keep Cups at three fields and two lines, with the second
    // field "blue, large" above "2". In Pen the last column holds the two lines, so either column
    // can be the one that makes a record tall.
    convert("Name,Note,No\nCups,\"blue, large\n2\",12\nPen,x,\"1\n250\"\n",
            InputFormat::quotedCsv(), GetParam().lineType);
    const Lines text = utf8Lines();
    EXPECT_EQ(text, GetParam().expected);
    for (const std::string& line : text) {
        // Lengths are compared in Shift_JIS, where a box character takes 2 bytes and fills two
        // columns; in UTF-8 it takes 3, and rules and text lines would differ. For type 1 a line
        // has 4 borders of 2 bytes and 4 + 12 + 4 bytes of cells, 28 in total; for type 4 it has 4
        // + 4 + 11 + 3 = 22.
        EXPECT_EQ(sjis(line).size(), sjis(text[0]).size()) << line;
    }
}

// Each table has nine lines: four rules, one line for the heading and two for each of the other
// records. Rules stand between records and not between the lines of one record. A cell with fewer
// lines than its record starts at the top and is filled with blanks below.
INSTANTIATE_TEST_SUITE_P(LineTypes, TallRecords,
                         ::testing::Values(TableCase{1,
                                                     {
                                                         "┏━━┳━━━━━━┳━━┓",
                                                         "┃Name┃Note        ┃No  ┃",
                                                         "┣━━╋━━━━━━╋━━┫",
                                                         "┃Cups┃blue, large ┃  12┃",
                                                         "┃    ┃           2┃    ┃",
                                                         "┣━━╋━━━━━━╋━━┫",
                                                         "┃Pen ┃x           ┃   1┃",
                                                         "┃    ┃            ┃ 250┃",
                                                         "┗━━┻━━━━━━┻━━┛",
                                                     }},
                                           TableCase{2,
                                                     {
                                                         "┌──┬──────┬──┐",
                                                         "│Name│Note        │No  │",
                                                         "├──┼──────┼──┤",
                                                         "│Cups│blue, large │  12│",
                                                         "│    │           2│    │",
                                                         "├──┼──────┼──┤",
                                                         "│Pen │x           │   1│",
                                                         "│    │            │ 250│",
                                                         "└──┴──────┴──┘",
                                                     }},
                                           TableCase{3,
                                                     {
                                                         "┏━━┯━━━━━━┯━━┓",
                                                         "┃Name│Note        │No  ┃",
                                                         "┠──┼──────┼──┨",
                                                         "┃Cups│blue, large │  12┃",
                                                         "┃    │           2│    ┃",
                                                         "┠──┼──────┼──┨",
                                                         "┃Pen │x           │   1┃",
                                                         "┃    │            │ 250┃",
                                                         "┗━━┷━━━━━━┷━━┛",
                                                     }},
                                           TableCase{4,
                                                     {
                                                         "+----+-----------+---+",
                                                         "|Name|Note       |No |",
                                                         "+----+-----------+---+",
                                                         "|Cups|blue, large| 12|",
                                                         "|    |          2|   |",
                                                         "+----+-----------+---+",
                                                         "|Pen |x          |  1|",
                                                         "|    |           |250|",
                                                         "+----+-----------+---+",
                                                     }}),
                         [](const auto& info) {
                             // Names the cases by line type, Type1 to Type4; gtest's own numbering
                             // would start at 0.
                             return "Type" + std::to_string(info.param.lineType);
                         });

TEST_F(QuotedCsvTest, ShortRecordsAndEmptyColumnsInTallRecords) {
    // Record 0 lacks column 2; column 1 is empty throughout (width 0).
    convert("\"a\n\nb\",\n\"1\",,\"xy\"\n", InputFormat::quotedCsv(), 4);
    // The widths are 1, 0 and 2, so the empty column shows as two adjoining borders. The blank
    // line inside the quotes counts towards the height, giving record 0 three lines, and its
    // missing third field is filled with blanks on each of them.
    EXPECT_EQ(utf8Lines(),
              (Lines{"+-++--+", "|a||  |", "| ||  |", "|b||  |", "+-++--+", "|1||xy|", "+-++--+"}));
}

// The first table leaves a height of 2 for record 0. The second has a single line there, so a
// height carried over would show as 2 instead of 1.
TEST_F(QuotedCsvTest, EachTableForgetsTheLastOnesHeights) {
    ASSERT_TRUE(parseQuoted("\"a\nb\"\n").ok());
    ASSERT_TRUE(parseQuoted("a\n").ok());
    EXPECT_EQ(measures.recordHeight(0), 1);
}

// A stream's loader cuts quoted CSV at the line feeds that end records by
// the scanner's own rules: on every text, the line feeds it takes for record
// ends are as many as the records the measure counts.
TEST(QuotedRecordEndsTest, AgreeWithTheScanner) {
    // The second text has four line feeds, but one stands between quotes and another follows a
    // doubled quote that leaves the field open, so two records remain. In the sixth, skipping the
    // CR makes the quotes on either side of it a doubled one, so the next line feed is still
    // inside the field.
    const std::string texts[] = {
        "a,b\nc\n",
        "\"a\nb\",c\n\"d\"\"\n\"\n",
        "  \"x\ny\"  ,z\n",       // blanks before the opening quote
        "x\"y\nz\",w\n",          // a quote inside text opens nothing
        "\"a\" b\"\nc\n",         // a quote after the closing one is text
        "\"a\"\r\"\nb\"\n",       // CR skipped between "" inside quotes
        "\"a\"\t\n\"\t\"\n",      // TAB skipped after the closing quote
        "\"\",\"\n\"\n\n",        // an empty quoted field, then a line feed in quotes
        "\x81\"\n,\"\x82\n\"\n",  // bytes beyond ASCII beside the quotes
    };
    for (const std::string& text : texts) {
        // A new object for each text, because whether a line feed ends a record depends on the
        // bytes seen before it.
        quoted::RecordEnds ends;
        int recordEnds = 0;
        for (const char byte : text) {
            // The cast keeps bytes such as 0x81 positive where char is signed.
            recordEnds += ends.endsRecord(static_cast<unsigned char>(byte)) ? 1 : 0;
        }
        ConversionState state;
        state.SourceText = sourceBuffer(text);
        const Measured scanned = measured(state, InputFormat::quotedCsv());
        // A failed scan may stop before the end of the text, and its record count could then not
        // be compared with line feeds counted over the whole of it.
        ASSERT_TRUE(scanned.parse.ok()) << text;
        EXPECT_EQ(recordEnds, scanned.table.records) << text;
    }
}

}  // namespace
}  // namespace ruleweave::test
