/*
 * Compares the tables the converter writes with the ones a separate grid from the test support
 * builds out of the same text. The grid parses the text into a state, has its rules drawn and is
 * joined row by row, while the converter appends its finished lines to a string. The two strings
 * must be equal byte for byte, so both helpers have to pass on the same line type, look-alike
 * forms, width layout and line end. The later tests look at the measuring step: which texts it
 * refuses, where it says the refusal happened, and what it counts under other limits or none. The
 * last test hands the text over in pieces and still expects the table the grid makes of the whole.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/table_measure.h"
#include "tests/support/core_support.h"
#include "tests/support/grid/grid_parser.h"
#include "tests/support/grid/grid_renderer.h"
#include "tests/support/grid/grid_terminal_layout.h"

namespace ruleweave::test {
namespace {

// The layout a test table is made in: the desktop one, or the terminal one,
// whose widths count the columns a terminal draws.
struct Layout {
    bool terminal = false;
    // Read only when terminal is set; the desktop layout takes no account of it.
    AmbiguousWidth ambiguous = AmbiguousWidth::Narrow;
    LookAlikeForms forms;  // the forms the output restores
};

// A template because GridState and ConversionState are separate types that share these three
// member names. Both sides are set up here so that they cannot start from different settings.
template <typename State>
void prepare(State& state, std::string_view source, int lineType, const Layout& layout) {
    state.LineType = lineType;
    state.sourceForms = layout.forms;
    state.SourceText = sourceBuffer(source);
}

// The whole table as the grid gives it: parsed, framed and joined line by line.
std::string gridTable(std::string_view source, InputFormat format, int lineType,
                      const Layout& layout = {}) {
    GridState state;
    prepare(state, source, lineType, layout);
    const ParseResult result = layout.terminal
                                   ? parseIntoGridForTerminal(state, format, layout.ambiguous)
                                   : parseIntoGrid(state, format);
    // gtest allows its ASSERT macros only in functions returning void, so a refused parse is
    // reported here and the drawing still goes on. A text that cannot be parsed therefore shows up
    // as this failure and perhaps as a table mismatch too.
    EXPECT_TRUE(result.ok()) << result.message();
    // Has to take the same branch as the parse above, with the same ambiguous width, or the rules
    // would be counted differently from the cells they frame.
    if (layout.terminal) {
        drawGridTerminalRules(state, lineType, layout.ambiguous);
    } else {
        drawGridRules(state, lineType);
    }
    std::string table;
    for (int row = 0; row < state.lineCount(); ++row) {
        state.appendTextLines(row, "\r\n", table);
    }
    return table;
}

// The same table as the driver writes it.
std::string writtenTable(std::string_view source, InputFormat format, int lineType,
                         const Layout& layout = {}) {
    ConversionState state;
    prepare(state, source, lineType, layout);
    // Byte counting is the counterpart of parseIntoGrid, terminal columns that of
    // parseIntoGridForTerminal. The line end below must stay the one gridTable appends, as the
    // results are compared as whole strings.
    const WidthCounting counting =
        layout.terminal ? WidthCounting::terminalColumns(layout.ambiguous) : WidthCounting::bytes();
    std::string text;
    const ConversionResult result =
        convertedTable(state, writersBytes(format, counting, "\r\n"), text);
    EXPECT_TRUE(result.parse.ok()) << result.parse.message();
    // Holds for the empty text as well: it is one of the cases, and a table is expected from it
    // too.
    EXPECT_EQ(result.outcome, ConversionResult::Outcome::TableWritten);
    return text;
}

struct SourceCase {
    // Becomes the last part of the test's name, so gtest needs it unique among the cases and free
    // of blanks and punctuation.
    const char* name;
    std::string text;
};

class TableWriterMatchesTheGrid : public ::testing::TestWithParam<SourceCase> {};

TEST_P(TableWriterMatchesTheGrid, InEveryFormatAndLineType) {
    const std::string& text = GetParam().text;
    // Every text runs in all four formats, whichever one it was written for, which makes 4 x 4 =
    // 16 comparisons with the line types.
    for (const InputFormat format : {InputFormat::csv(), InputFormat::tab(),
                                     InputFormat{true, true, false}, InputFormat::quotedCsv()}) {
        for (int lineType = 1; lineType <= 4; ++lineType) {
            SCOPED_TRACE("csv " + std::to_string(format.csvMarked) + " tab " +
                         std::to_string(format.tabMarked) + " quoted " +
                         std::to_string(format.quotedMarked) + " line type " +
                         std::to_string(lineType));
            EXPECT_EQ(writtenTable(text, format, lineType), gridTable(text, format, lineType));
        }
    }
}

TEST_P(TableWriterMatchesTheGrid, InTheTerminalLayout) {
    const std::string& text = GetParam().text;
    LookAlikeForms cent;  // the input held ¢, which prints one column narrower than ￠
    cent.note("\u00A2");
    // Two sets of forms, two ambiguous widths and four line types give 16 tables for each text,
    // all read as plain CSV.
    for (const LookAlikeForms& forms : {LookAlikeForms{}, cent}) {
        for (const AmbiguousWidth ambiguous : {AmbiguousWidth::Narrow, AmbiguousWidth::Wide}) {
            for (int lineType = 1; lineType <= 4; ++lineType) {
                SCOPED_TRACE("line type " + std::to_string(lineType) + " ambiguous wide " +
                             std::to_string(ambiguous == AmbiguousWidth::Wide) + " restores " +
                             std::to_string(forms.restoresAny()));
                const Layout terminal{true, ambiguous, forms};
                EXPECT_EQ(writtenTable(text, InputFormat::csv(), lineType, terminal),
                          gridTable(text, InputFormat::csv(), lineType, terminal));
            }
        }
    }
}

// Both helpers expect the parse to succeed, so a new text has to stay within the limits in all
// four formats. Some cases sit right at a limit: WidestField has 255 bytes, and WidestRecord has
// 254 + 1 = 255 fields when split at tabs. LongQuotedTable repeats a record holding one inner line
// feed 2000 times, so even where each line feed ends a record it comes to 4000, below the 5000
// that is refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, TableWriterMatchesTheGrid,
    ::testing::Values(
        SourceCase{"Empty", ""}, SourceCase{"OnlyLineFeeds", "\n\n\n"},
        SourceCase{"NumbersRightTextLeft", "1,22,abc\n333,x,-1.5\n"},
        SourceCase{"FewerFieldsThanColumns", "a,b,c\n1\n\nx,y\n"},
        SourceCase{"QuotesBlanksAndControls", " \"q\" ,\t\"\",\"  \r\n\x01 z \x7f,\"\n"},
        SourceCase{"TabsAndCarriageReturns", "a\tb\r\nc\t\td\r\n"},
        SourceCase{"OddWidthsAndWideText", sjis("表,ｱｲｳ,abc\n佐藤花子,1,22\n")},
        SourceCase{"AmbiguousAndLookAlikes", sjis("┃①,○α,￠1\n￠,∥,－\n")},
        SourceCase{"BytesThatStartNoCharacter", "\x81,\xa0\xfd,\x82\n\xff\x80,x\n"},
        SourceCase{"FieldsAfterTheLastLineFeed", "a,b\nccccc,dddddd,e"},
        SourceCase{"WidestField", repeated("x", 255) + "\n1\n"},
        SourceCase{"WidestRecord", repeated("a\t", 254) + "b\n"},
        SourceCase{"LongTable", repeated("12,ab,佐\n", 3000)},
        SourceCase{"QuotedCellsOfSeveralLines",
                   sjis("名前,\"住所\n2行目\",3\n\"a\n\n12\",\"\",\"-1\n\"\"x\"\"\"\n") +
                       "\"\n\n\n\",b\n"},
        SourceCase{"QuotedCellsAfterTheLastLineFeed", "a,b\n\"c\nd\",e"},
        SourceCase{"LongQuotedTable", repeated("\"1\n2\",\"a, b\",\"\"\"q\"\"\"\r\n", 2000)}),
    [](const ::testing::TestParamInfo<SourceCase>& info) { return info.param.name; });

// The measure fails where the grid's parse fails, with the same failure, and
// otherwise measures the same widths.
TEST(MeasureSourceTest, RefusesWhatTheParseRefuses) {
    // Pairs on either side of a limit: 4999 records and 5000, and quoted cells of 253 + 2 = 255
    // and 254 + 2 = 256 bytes with their quotes counted. The fifth text opens a quote that is
    // never closed, which matters only to the format that reads quotes.
    const std::string texts[] = {repeated("a\n", 5000),
                                 repeated("a,", 256) + "\n",
                                 repeated("x", 256) + "\n",
                                 repeated("a\n", 4999),
                                 "a,\"b\nc\n",
                                 "\"" + repeated("x", 253) + "\"\n",
                                 "\"" + repeated("x", 254) + "\"\n",
                                 "\"" + repeated("\n", 253) + "\"\n"};
    for (const InputFormat format : {InputFormat::csv(), InputFormat::quotedCsv()}) {
        for (const std::string& text : texts) {
            GridState grid;
            grid.SourceText = sourceBuffer(text);
            const ParseResult parsed = parseIntoGrid(grid, format);
            ConversionState state;
            state.SourceText = sourceBuffer(text);
            const Measured result = measured(state, format);
            // The texts run to thousands of bytes, so only the first 20 are shown on a failure.
            EXPECT_EQ(result.parse.failure, parsed.failure) << text.substr(0, 20);
            // Counts, widths and heights are compared for accepted texts only; for a refused one
            // the kind of failure is all that has to agree.
            if (parsed.ok()) {
                EXPECT_EQ(state.RowCount, grid.RowCount);
                EXPECT_EQ(state.ColCount, grid.ColCount);
                EXPECT_EQ(state.ColWidth, grid.ColWidth);
                EXPECT_EQ(result.table.heights, grid.recordHeights);
            }
        }
    }
}

// A refusal says where it happened: the record and its field, from 0, the
// text line they start on, from 1, what broke which limit, and a field's whole
// length past the limit. Quoted cells of several lines make lines outrun records.
TEST(MeasureSourceTest, SaysWhereTheTextWasRefused) {
    struct Case {
        std::string text;
        InputFormat format;
        ParseFailure failure;
        int record;
        int field;
        RefusalCause cause;
        std::uint64_t line;
        // Zero unless the cause is FieldBytes.
        std::uint64_t fieldLength;
    };
    const std::string tall = "\"x\ny\",z\n";  // a record two lines tall
    const Case cases[] = {
        {repeated("a\n", 5000), InputFormat::csv(), ParseFailure::TooManyRecords, 4999, 0,
         RefusalCause::Records, 5000, 0},
        {tall + repeated("a\n", 4999), InputFormat::quotedCsv(), ParseFailure::TooManyRecords, 4999,
         0, RefusalCause::Records, 5001, 0},
        {"a\n" + repeated("a,", 256) + "\n", InputFormat::csv(), ParseFailure::TooManyColumns, 1,
         255, RefusalCause::Fields, 2, 0},
        {"a\n" + repeated("a\t", 255) + "a\n", InputFormat::tab(), ParseFailure::TooManyColumns, 1,
         255, RefusalCause::Fields, 2, 0},
        {tall + repeated("a,", 254) + "\"b\nc\",d\n", InputFormat::quotedCsv(),
         ParseFailure::TooManyColumns, 1, 255, RefusalCause::Fields, 4, 0},
        {"a\nb,c," + repeated("x", 256) + "\n", InputFormat::csv(), ParseFailure::CannotProcess, 1,
         2, RefusalCause::FieldBytes, 2, 256},
        {"a\nb\t\r" + repeated("x", 300) + "\r\n", InputFormat::tab(), ParseFailure::CannotProcess,
         1, 1, RefusalCause::FieldBytes, 2, 300},
        {tall + "b,\"" + repeated("x\n", 200) + "\" \n", InputFormat::quotedCsv(),
         ParseFailure::CannotProcess, 1, 1, RefusalCause::FieldBytes, 3, 403},
        {"a\n\"b\n\nc,d\n", InputFormat::quotedCsv(), ParseFailure::CannotProcess, 1, 0,
         RefusalCause::OpenQuote, 2, 0},
        {tall + "a,\"b\nc\nd\n", InputFormat::quotedCsv(), ParseFailure::CannotProcess, 1, 1,
         RefusalCause::OpenQuote, 3, 0},
    };
    for (const Case& c : cases) {
        ConversionState state;
        state.SourceText = sourceBuffer(c.text);
        const ParseResult result = measured(state, c.format).parse;
        const std::string text = c.text.substr(0, 20);
        EXPECT_EQ(result.failure, c.failure) << text;
        EXPECT_EQ(result.record, c.record) << text;
        EXPECT_EQ(result.field, c.field) << text;
        EXPECT_EQ(result.cause, c.cause) << text;
        EXPECT_EQ(result.line, c.line) << text;
        EXPECT_EQ(result.fieldLength, c.fieldLength) << text;
    }
}

// Without limits, every count goes past the desktop's, in every format: the
// widths of columns past the 256th and of fields past 255 bytes, records past
// 4999. The table gives each record's cells whole: every line as long as the
// rules.
TEST(MeasureSourceTest, WithoutLimitsTakesWhatTheDesktopRefuses) {
    struct Case {
        std::string text;
        InputFormat format;
        int records;
        int columns;
        std::size_t widestColumn;  // its index
        std::int32_t width;        // before rounding to whole glyphs, line type 4
    };
    const std::string longField = repeated("x", 1000);
    // Widths are those of the cell's content, not of its source: the last field is 1000 bytes, a
    // comma and a doubled quote that counts once, 1002 in all, without the enclosing quotes.
    const Case cases[] = {
        {repeated("a\n", 6000), InputFormat::csv(), 6000, 1, 0, 1},
        {repeated("a,", 299) + "abc\n", InputFormat::csv(), 1, 300, 299, 3},
        {repeated("a\t", 299) + "abc\n", InputFormat::tab(), 1, 300, 299, 3},
        {repeated("a,", 299) + "\"a,c\"\n", InputFormat::quotedCsv(), 1, 300, 299, 3},
        {"a," + longField + "\n", InputFormat::csv(), 1, 2, 1, 1000},
        {"a\t\r" + longField + "\r\n", InputFormat::tab(), 1, 2, 1, 1000},
        {"a,\"" + longField + ",\"\"\"\n", InputFormat::quotedCsv(), 1, 2, 1, 1002},
    };
    for (const Case& c : cases) {
        ConversionState state;
        // Line type 4 draws with single-byte characters, so with byte counting a line's length in
        // bytes is its width and the lines can be compared by length below.
        state.LineType = 4;
        state.SourceText = sourceBuffer(c.text);
        std::string lines;
        const ConversionResult result = convertedTable(
            state, writersBytes(c.format, WidthCounting::bytes(), "\n", TableLimits::none()),
            lines);
        const std::string shown = c.text.substr(0, 20);
        // Stops the test here, because the checks below index ColWidth and step through the lines
        // as if a table had been written.
        ASSERT_TRUE(result.parse.ok()) << shown;
        ASSERT_EQ(result.outcome, ConversionResult::Outcome::TableWritten) << shown;
        EXPECT_EQ(state.RowCount, c.records) << shown;
        EXPECT_EQ(state.ColCount, c.columns) << shown;
        EXPECT_EQ(state.ColWidth[c.widestColumn], c.width) << shown;
        // Each record here is one line tall and has a rule above it, and one more rule closes the
        // table: 6000 records give 12001 lines.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2 * c.records + 1) << shown;
        // The first line is the top rule; its length includes the line feed, so "+-+" counts 4.
        const std::size_t ruleLength = lines.find('\n') + 1;
        for (std::size_t start = 0; start < lines.size(); start += ruleLength) {
            // Each step relies on the lines before it having had this length. After one odd line
            // the later starts would fall inside lines, so the first mismatch ends the test.
            ASSERT_EQ(lines.find('\n', start) + 1 - start, ruleLength) << shown << " at " << start;
        }
    }
}

// The limits are the measure's to be told: a smaller table refuses what the
// usual one takes.
TEST(MeasureSourceTest, TakesItsLimits) {
    ConversionState state;
    state.SourceText = sourceBuffer("ab,c\nd\n");
    WholeText text(state);
    // All the calls share one text, and a measure reads it through, so it is rewound before each.
    const auto failureWithin = [&](TableLimits limits) {
        text.rewind();
        return measured(state, text, InputFormat::csv(), WidthCounting::bytes(), limits)
            .parse.failure;
    };
    // The text has 2 records, 2 columns and a longest field of 2 bytes. The default limits take
    // it, and each later call sets one limit, in the order records, columns, field bytes, to 1 and
    // so just too small.
    EXPECT_EQ(failureWithin({}), ParseFailure::None);
    EXPECT_EQ(failureWithin({1, 255, 255}), ParseFailure::TooManyRecords);
    EXPECT_EQ(failureWithin({2, 1, 255}), ParseFailure::TooManyColumns);
    EXPECT_EQ(failureWithin({2, 2, 1}), ParseFailure::CannotProcess);
}

// Each measure counts the text afresh, as a program measuring tables one after
// the other needs.
TEST(MeasureSourceTest, CountsAfreshEachTime) {
    ConversionState state;
    state.SourceText = sourceBuffer(repeated("a,bb\n", 3000));
    ASSERT_TRUE(measured(state, InputFormat::csv()).parse.ok());
    // Were the first count kept, the second would reach 6000 records and be refused for going past
    // 4999.
    ASSERT_TRUE(measured(state, InputFormat::csv()).parse.ok());
    EXPECT_EQ(state.RowCount, 3000);
    EXPECT_EQ(state.ColCount, 2);
}

// A text handed over a line at a time, as a file read through a small buffer
// is: quoted cells of several lines then start in one piece and end in another.
class LinePieces final : public TextPieces {
public:
    // Keeps its own copy of the text. The pieces are views into that copy, so they are valid only
    // as long as this object is.
    explicit LinePieces(std::string text) : m_text(std::move(text)) {}
    std::string_view next() override {
        // Without a further line feed, find gives npos and the minimum picks the last byte, so the
        // rest becomes the final piece: "a\nb" comes as "a\n", then "b", then empty pieces. For an
        // empty text size() - 1 wraps round to npos and adding 1 gives 0, again an empty piece.
        const std::size_t end = std::min(m_text.find('\n', m_next), m_text.size() - 1) + 1;
        const std::string_view piece = std::string_view(m_text).substr(m_next, end - m_next);
        m_next = end;
        return piece;
    }
    // Without this, a second pass over the text would get empty pieces only.
    void rewind() override { m_next = 0; }

private:
    std::string m_text;
    // Index of the first byte not yet handed over; it equals the text's size once everything is.
    std::size_t m_next = 0;
};

TEST(TableWriterTest, ReadsQuotedCellsAcrossPieces) {
    // Three records in seven pieces: each record has a quoted cell that starts in one piece and
    // ends in a later one, and the piece holding just a line feed lies wholly inside the cell
    // "1\n\n2".
    const std::string source = sjis("\"品名\n(税込)\",数量\n\"ペン\",\"1\n\n2\"\n\"a,\nb\",3\n");
    for (int lineType = 1; lineType <= 4; ++lineType) {
        ConversionState state;
        state.LineType = lineType;
        // The text reaches the converter through the pieces alone; SourceText is left unset in
        // this state.
        LinePieces pieces(source);
        std::string text;
        const ConversionResult result = convertedTable(
            state, writersBytes(InputFormat::quotedCsv(), WidthCounting::bytes(), "\r\n"), pieces,
            text);
        ASSERT_EQ(result.outcome, ConversionResult::Outcome::TableWritten);
        // The grid gets the same source in one buffer, so equal tables show that the cuts between
        // pieces leave no trace.
        EXPECT_EQ(text, gridTable(source, InputFormat::quotedCsv(), lineType));
    }
}

}  // namespace
}  // namespace ruleweave::test
