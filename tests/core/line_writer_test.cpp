/*
 * Makes the same table twice and expects equal bytes: once by parsing the text into a grid and
 * joining its lines, once by measuring the text and writing it row by row. Both ways start from
 * states filled alike, so a difference lies in how the table is made. The measure is also tried
 * alone, for its failures, the place it reports, its limits and repeated use. The writer needs a
 * state already measured and a text source standing at its start, so a source that has been
 * measured through is rewound before it is written from.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/line_writer.h"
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
    // Left false, so a caller that names no layout gets the desktop table.
    bool terminal = false;
    // Has no effect while terminal is false: both table makers below read it for the terminal
    // layout alone.
    AmbiguousWidth ambiguous = AmbiguousWidth::Narrow;
    LookAlikeForms forms;  // the forms the output restores
};

// A template because the grid and the line writer keep their input in different state types that
// share these three members. It runs before any parse or measure, which work on the text set here.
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
    // EXPECT and not ASSERT, as ASSERT returns without a value and so does not compile in a
    // function that returns a string. After a failed parse the function therefore goes on.
    EXPECT_TRUE(result.ok()) << result.message();
    // Has to branch the same way as the parse above, so that the rules are drawn for widths
    // counted in the same units.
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

// The same table as the line writer gives it.
std::string writtenTable(std::string_view source, InputFormat format, int lineType,
                         const Layout& layout = {}) {
    ConversionState state;
    prepare(state, source, lineType, layout);
    // One counting serves both the measure and the writer. With two different ones, columns would
    // be measured in one unit and padded in another.
    const WidthCounting counting =
        layout.terminal ? WidthCounting::terminalColumns(layout.ambiguous) : WidthCounting::bytes();
    const ParseResult result = ParseSource(state, format, counting);
    EXPECT_TRUE(result.ok()) << result.message();
    // The measure above was given no source, so this one is still at its start and needs no
    // rewind.
    WholeText whole(state);
    LineWriter table(state, format, lineType, counting, whole);
    std::string text;
    // Rows are asked for from the top down, as a source of pieces goes only forward or back to its
    // start.
    for (int row = 0; row < table.rows(); ++row) {
        EXPECT_TRUE(table.appendRow(row, "\r\n", text));
    }
    return text;
}

// The name becomes part of the test's name, so it must be unique within the list and hold only
// letters and digits.
struct SourceCase {
    const char* name;
    std::string text;
};

// Each text runs through both tests below: 4 formats by 4 line types in the desktop layout, then 2
// sets of forms by 2 ambiguous widths by 4 line types in the terminal one, 16 comparisons each.
class LineWriterMatchesTheGrid : public ::testing::TestWithParam<SourceCase> {};

TEST_P(LineWriterMatchesTheGrid, InEveryFormatAndLineType) {
    const std::string& text = GetParam().text;
    for (const InputFormat format : {InputFormat::csv(), InputFormat::tab(),
                                     InputFormat{true, true, false}, InputFormat::quotedCsv()}) {
        for (int lineType = 1; lineType <= 4; ++lineType) {
            // The same comparison runs 16 times for a text, so a failure has to tell which format
            // and line type it came from.
            SCOPED_TRACE("csv " + std::to_string(format.csvMarked) + " tab " +
                         std::to_string(format.tabMarked) + " quoted " +
                         std::to_string(format.quotedMarked) + " line type " +
                         std::to_string(lineType));
            EXPECT_EQ(writtenTable(text, format, lineType), gridTable(text, format, lineType));
        }
    }
}

TEST_P(LineWriterMatchesTheGrid, InTheTerminalLayout) {
    const std::string& text = GetParam().text;
    LookAlikeForms cent;  // the input held ¢, which prints one column narrower than ￠
    cent.note("\u00A2");
    // The forms matter where a text holds ￠, as AmbiguousAndLookAlikes does: with ¢ restored the
    // cell prints one column narrower, and both ways must allow for that alike.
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

// Several texts sit at the limits and must still be taken: WidestField is 255 bytes, and
// WidestRecord has 254 TABs, so 255 fields where TABs separate. LongQuotedTable has 2000 records
// but 4000 lines, so records and lines cannot be mixed up unnoticed.
INSTANTIATE_TEST_SUITE_P(
    Texts, LineWriterMatchesTheGrid,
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
    // Texts on both sides of the limits: 5000 records against 4999, then too many fields and a
    // field of 256 bytes. The unclosed quote is refused only where quotes are read. The quoted
    // runs of x are 255 and 256 bytes with their quotes. The last text is one cell of 254 lines
    // when quotes are read, and 254 records when they are not.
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
            ConversionState measured;
            measured.SourceText = sourceBuffer(text);
            const ParseResult result = ParseSource(measured, format);
            EXPECT_EQ(result.failure, parsed.failure) << text.substr(0, 20);
            // After a refusal only the failure is compared; the counts and widths have to agree
            // only for a text that was taken.
            if (parsed.ok()) {
                EXPECT_EQ(measured.RowCount, grid.RowCount);
                EXPECT_EQ(measured.ColCount, grid.ColCount);
                EXPECT_EQ(measured.ColWidth, grid.ColWidth);
                EXPECT_EQ(measured.recordHeights, grid.recordHeights);
            }
        }
    }
}

// A refusal says where it happened: the record and its field, from 0.
TEST(MeasureSourceTest, SaysWhereTheTextWasRefused) {
    struct Case {
        std::string text;
        InputFormat format;
        ParseFailure failure;
        int record;
        int field;
    };
    // Places count from 0, so the 5000th record is 4999 and the 256th field is 255. The second
    // text has 257 fields and the third 256, yet both are refused at field 255, the first one too
    // many. For the quote that is never closed, the place is the field where it opens, not the end
    // of the text.
    const Case cases[] = {
        {repeated("a\n", 5000), InputFormat::csv(), ParseFailure::TooManyRecords, 4999, 0},
        {"a\n" + repeated("a,", 256) + "\n", InputFormat::csv(), ParseFailure::TooManyColumns, 1,
         255},
        {"a\n" + repeated("a\t", 255) + "a\n", InputFormat::tab(), ParseFailure::TooManyColumns, 1,
         255},
        {"a\nb,c," + repeated("x", 256) + "\n", InputFormat::csv(), ParseFailure::CannotProcess, 1,
         2},
        {"a\n\"b\n\nc,d\n", InputFormat::quotedCsv(), ParseFailure::CannotProcess, 1, 0},
    };
    for (const Case& c : cases) {
        ConversionState state;
        state.SourceText = sourceBuffer(c.text);
        const ParseResult result = ParseSource(state, c.format);
        EXPECT_EQ(result.failure, c.failure) << c.text.substr(0, 20);
        EXPECT_EQ(result.record, c.record) << c.text.substr(0, 20);
        EXPECT_EQ(result.field, c.field) << c.text.substr(0, 20);
    }
}

// The limits are the measure's to be told: a smaller table refuses what the
// usual one takes.
TEST(MeasureSourceTest, TakesItsLimits) {
    ConversionState state;
    state.SourceText = sourceBuffer("ab,c\nd\n");
    WholeText text(state);
    // Rewinds first, because the measure before has moved the source on, to its end or to where it
    // refused.
    const auto measured = [&](TableLimits limits) {
        text.rewind();
        return ParseSource(state, InputFormat::csv(), WidthCounting::bytes(), text, limits).failure;
    };
    // The text has 2 records, 2 columns and a widest field of 2 bytes, "ab". Each later call
    // lowers one limit to 1, and in the last two the limits before it stand at exactly 2, which
    // shows that a limit is itself still allowed.
    EXPECT_EQ(measured({}), ParseFailure::None);
    EXPECT_EQ(measured({1, 255, 255}), ParseFailure::TooManyRecords);
    EXPECT_EQ(measured({2, 1, 255}), ParseFailure::TooManyColumns);
    EXPECT_EQ(measured({2, 2, 1}), ParseFailure::CannotProcess);
}

// Each measure counts the text afresh, as a program measuring tables one after
// the other needs.
TEST(MeasureSourceTest, CountsAfreshEachTime) {
    ConversionState state;
    state.SourceText = sourceBuffer(repeated("a,bb\n", 3000));
    ASSERT_TRUE(ParseSource(state, InputFormat::csv()).ok());
    // Were the first count kept, this measure would reach 6000 records, past the 4999 allowed, and
    // be refused.
    ASSERT_TRUE(ParseSource(state, InputFormat::csv()).ok());
    EXPECT_EQ(state.RowCount, 3000);
    EXPECT_EQ(state.ColCount, 2);
}

// A text handed over a line at a time, as a file read through a small buffer
// is: quoted cells of several lines then start in one piece and end in another.
class LinePieces final : public TextPieces {
public:
    explicit LinePieces(std::string text) : m_text(std::move(text)) {}
    // Gives the text up to and including the next line feed, or the rest when there is none. For
    // "a,b\nc" the ends are 4 and then 5, so the pieces are "a,b\n" and "c", and after that each
    // piece is empty. An empty text works too: size() - 1 wraps round to the largest value and
    // adding 1 brings it to 0. The pieces are views into m_text, valid while this object lives.
    std::string_view next() override {
        const std::size_t end = std::min(m_text.find('\n', m_next), m_text.size() - 1) + 1;
        const std::string_view piece = std::string_view(m_text).substr(m_next, end - m_next);
        m_next = end;
        return piece;
    }
    void rewind() override { m_next = 0; }

private:
    std::string m_text;
    // Where the next piece starts: 0, just past a line feed, or the end of the text.
    std::size_t m_next = 0;
};

TEST(LineWriterTest, ReadsQuotedCellsAcrossPieces) {
    // The cell "1\n\n2" spreads over three pieces, the middle one a bare line feed, and "a,\nb"
    // has a comma inside its quotes just before the break.
    const std::string source = sjis("\"品名\n(税込)\",数量\n\"ペン\",\"1\n\n2\"\n\"a,\nb\",3\n");
    for (int lineType = 1; lineType <= 4; ++lineType) {
        ConversionState state;
        state.LineType = lineType;
        LinePieces pieces(source);
        ASSERT_TRUE(
            ParseSource(state, InputFormat::quotedCsv(), WidthCounting::bytes(), pieces).ok());
        // The measure has used up the pieces; without this the writer would get only empty ones.
        pieces.rewind();
        LineWriter table(state, InputFormat::quotedCsv(), lineType, WidthCounting::bytes(), pieces);
        std::string text;
        for (int row = 0; row < table.rows(); ++row) {
            ASSERT_TRUE(table.appendRow(row, "\r\n", text));
        }
        // The grid is given the whole text at once, so the expected table does not depend on where
        // the pieces end.
        EXPECT_EQ(text, gridTable(source, InputFormat::quotedCsv(), lineType));
    }
}

// Rule lines may be asked for in any order and any number of times.
TEST(LineWriterTest, RulesCanBeAskedForAgain) {
    ConversionState state;
    state.LineType = 4;
    state.SourceText = sourceBuffer("a,bb\nc,d\n");
    ASSERT_TRUE(ParseSource(state, InputFormat::csv()).ok());
    WholeText source(state);
    LineWriter table(state, InputFormat::csv(), 4, WidthCounting::bytes(), source);
    std::string first;
    std::string again;
    // Row 2 is the rule between the two records, asked for before any row above it. The columns
    // are 1 and 2 wide, hence "+-+--+".
    table.appendRow(2, "\n", first);
    table.appendRow(0, "\n", again);
    // Asked for a second time, and appended after row 0 in the same string, so that string ends up
    // with two rules.
    table.appendRow(2, "\n", again);
    EXPECT_EQ(first, "+-+--+\n");
    EXPECT_EQ(again, "+-+--+\n+-+--+\n");
}

}  // namespace
}  // namespace ruleweave::test
