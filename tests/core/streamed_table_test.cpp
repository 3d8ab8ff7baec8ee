/*
 * Holds two ways of making the same table against each other. The grid path parses the source into
 * a ConversionState, draws the rules into it and reads the lines back; the streamed path only
 * measures the source, then asks a StreamedTable for one line after the other. Both start from
 * states filled alike, so their joined texts must be equal. Further tests compare the failures and
 * counts of MeasureSource with those of ParseSource, measure one state twice, and ask for rule
 * lines repeatedly.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/streamed_table.h"
#include "core/terminal_layout.h"
#include "tests/support/core_support.h"

namespace ruleweave::test {
namespace {

// The layout a test table is made in: the desktop one, or the terminal one,
// whose widths count the columns a terminal draws.
struct Layout {
    bool terminal = false;
    // Read only when `terminal` is set; `forms` goes into the state in both layouts.
    AmbiguousWidth ambiguous = AmbiguousWidth::Narrow;
    LookAlikeForms forms;  // the forms the output restores
};

// Each path gets a new state, filled before it parses or measures, so neither can lean on what the
// other left behind.
ConversionState stateFor(std::string_view source, int lineType, const Layout& layout) {
    ConversionState state;
    state.LineType = lineType;
    state.SourceForms = layout.forms;
    state.SourceText = sourceBuffer(source);
    return state;
}

// The whole table as the grid gives it: parsed, framed and joined line by line.
std::string gridTable(std::string_view source, InputFormat format, int lineType,
                      const Layout& layout = {}) {
    ConversionState state = stateFor(source, lineType, layout);
    const ParseResult result = layout.terminal
                                   ? ParseSourceForTerminal(state, format, layout.ambiguous)
                                   : ParseSource(state, format);
    // A fatal ASSERT_TRUE would not compile here, as it returns without a value; after a failure
    // the function therefore goes on and still returns a text.
    EXPECT_TRUE(result.ok()) << result.message();
    // The rules must be drawn with the same ambiguous width the parse counted with, and before the
    // lines are read, since appendTextLines takes them from the state.
    if (layout.terminal) {
        DrawTerminalRules(state, lineType, layout.ambiguous);
    } else {
        DrawRules(state, lineType);
    }
    std::string table;
    for (int row = 0; row < state.lineCount(); ++row) {
        state.appendTextLines(row, "\r\n", table);
    }
    return table;
}

std::string streamedTable(std::string_view source, InputFormat format, int lineType,
                          const Layout& layout = {}) {
    ConversionState state = stateFor(source, lineType, layout);
    // One counting serves both the measure and the table below: widths measured in bytes would not
    // fit cells padded by terminal columns.
    const WidthCounting counting =
        layout.terminal ? WidthCounting::terminalColumns(layout.ambiguous) : WidthCounting::bytes();
    const ParseResult result = MeasureSource(state, format, counting);
    EXPECT_TRUE(result.ok()) << result.message();
    // Offers the text held in the state as pieces. It is declared before the table that reads from
    // it, and so outlives it.
    WholeText whole(state);
    StreamedTable table(state, format, lineType, counting, whole);
    std::string text;
    // The lines are asked for from first to last, rules and records alike, which is the order the
    // records have in the source.
    for (int row = 0; row < table.lineCount(); ++row) {
        EXPECT_TRUE(table.appendLine(row, "\r\n", text));
    }
    return text;
}

struct SourceCase {
    // Becomes the end of the test's name, where GoogleTest takes only letters, digits and
    // underscores and wants no name twice in a suite.
    const char* name;
    std::string text;
};

class StreamedTableMatchesTheGrid : public ::testing::TestWithParam<SourceCase> {};

TEST_P(StreamedTableMatchesTheGrid, InEveryFormatAndLineType) {
    const std::string& text = GetParam().text;
    // Each text is read in all three formats, so one without the separator of a format also tests
    // records of a single field.
    for (const InputFormat format :
         {InputFormat::csv(), InputFormat::tab(), InputFormat{true, true, false}}) {
        for (int lineType = 1; lineType <= 4; ++lineType) {
            SCOPED_TRACE("csv " + std::to_string(format.csvMarked) + " tab " +
                         std::to_string(format.tabMarked) + " line type " +
                         std::to_string(lineType));
            EXPECT_EQ(streamedTable(text, format, lineType), gridTable(text, format, lineType));
        }
    }
}

TEST_P(StreamedTableMatchesTheGrid, InTheTerminalLayout) {
    const std::string& text = GetParam().text;
    LookAlikeForms cent;  // the input held ¢, which prints one column narrower than ￠
    cent.note("\u00A2");
    // The noted form reaches both paths through the state's SourceForms. A path that ignored it
    // would count ￠ as two columns where ¢ prints as one, and the tables would differ.
    for (const LookAlikeForms& forms : {LookAlikeForms{}, cent}) {
        for (const AmbiguousWidth ambiguous : {AmbiguousWidth::Narrow, AmbiguousWidth::Wide}) {
            for (int lineType = 1; lineType <= 4; ++lineType) {
                SCOPED_TRACE("line type " + std::to_string(lineType) + " ambiguous wide " +
                             std::to_string(ambiguous == AmbiguousWidth::Wide) + " restores " +
                             std::to_string(forms.restoresAny()));
                const Layout terminal{true, ambiguous, forms};
                EXPECT_EQ(streamedTable(text, InputFormat::csv(), lineType, terminal),
                          gridTable(text, InputFormat::csv(), lineType, terminal));
            }
        }
    }
}

// Both helpers expect success, so the texts here must stay within the parser's limits; refused
// ones belong in RefusesWhatTheParseRefuses. WidestField has 255 bytes, one less than a refused
// field, and the 254 tabs of WidestRecord split it into 255 fields in the TAB format, one less
// than a refused record.
INSTANTIATE_TEST_SUITE_P(
    Texts, StreamedTableMatchesTheGrid,
    ::testing::Values(SourceCase{"Empty", ""}, SourceCase{"OnlyLineFeeds", "\n\n\n"},
                      SourceCase{"NumbersRightTextLeft", "1,22,abc\n333,x,-1.5\n"},
                      SourceCase{"FewerFieldsThanColumns", "a,b,c\n1\n\nx,y\n"},
                      SourceCase{"QuotesBlanksAndControls",
                                 " \"q\" ,\t\"\",\"  \r\n\x01 z \x7f,\"\n"},
                      SourceCase{"TabsAndCarriageReturns", "a\tb\r\nc\t\td\r\n"},
                      SourceCase{"OddWidthsAndWideText", sjis("表,ｱｲｳ,abc\n佐藤花子,1,22\n")},
                      SourceCase{"AmbiguousAndLookAlikes", sjis("┃①,○α,￠1\n￠,∥,－\n")},
                      SourceCase{"BytesThatStartNoCharacter", "\x81,\xa0\xfd,\x82\n\xff\x80,x\n"},
                      SourceCase{"FieldsAfterTheLastLineFeed", "a,b\nccccc,dddddd,e"},
                      SourceCase{"WidestField", repeated("x", 255) + "\n1\n"},
                      SourceCase{"WidestRecord", repeated("a\t", 254) + "b\n"},
                      SourceCase{"LongTable", repeated("12,ab,佐\n", 3000)}),
    [](const ::testing::TestParamInfo<SourceCase>& info) { return info.param.name; });

// The measure fails where the grid's parse fails, with the same failure, and
// otherwise measures the same widths.
TEST(MeasureSourceTest, RefusesWhatTheParseRefuses) {
    // Three texts go over a limit, by records, by fields (256 commas) and by the width of one
    // field. The last, with 4999 records, is one short of the refused 5000.
    const std::string texts[] = {repeated("a\n", 5000), repeated("a,", 256) + "\n",
                                 repeated("x", 256) + "\n", repeated("a\n", 4999)};
    for (const std::string& text : texts) {
        ConversionState grid;
        grid.SourceText = sourceBuffer(text);
        const ParseResult parsed = ParseSource(grid, InputFormat::csv());
        ConversionState measured;
        measured.SourceText = sourceBuffer(text);
        const ParseResult result = MeasureSource(measured, InputFormat::csv());
        // Only the first 20 bytes are shown, since the longest text here has 10000.
        EXPECT_EQ(result.failure, parsed.failure) << text.substr(0, 20);
        // The counts have to agree after a failure too, so both must stop counting at the same
        // point; the widths are compared only when the parse succeeded.
        EXPECT_EQ(measured.RowCount, grid.RowCount);
        EXPECT_EQ(measured.ColCount, grid.ColCount);
        if (parsed.ok()) {
            EXPECT_EQ(measured.ColWidth, grid.ColWidth);
        }
    }
}

// Each measure counts the text afresh, as a program measuring tables one after
// the other needs.
TEST(MeasureSourceTest, CountsAfreshEachTime) {
    ConversionState state;
    // Counts left over from the first measure would show: 3000 records added to 3000 make 6000,
    // past the limit at which a text is refused.
    state.SourceText = sourceBuffer(repeated("a,bb\n", 3000));
    ASSERT_TRUE(MeasureSource(state, InputFormat::csv()).ok());
    ASSERT_TRUE(MeasureSource(state, InputFormat::csv()).ok());
    EXPECT_EQ(state.RowCount, 3000);
    EXPECT_EQ(state.ColCount, 2);
}

// Rule lines may be asked for in any order and any number of times.
TEST(StreamedTableTest, RulesCanBeAskedForAgain) {
    ConversionState state;
    state.LineType = 4;
    state.SourceText = sourceBuffer("a,bb\nc,d\n");
    ASSERT_TRUE(MeasureSource(state, InputFormat::csv()).ok());
    WholeText source(state);
    StreamedTable table(state, InputFormat::csv(), 4, WidthCounting::bytes(), source);
    std::string first;
    std::string again;
    table.appendLine(2, "\n", first);
    // appendLine adds to the string it is given, so `again` ends up with two rules, the second
    // equal to the one in `first`.
    table.appendLine(0, "\n", again);
    table.appendLine(2, "\n", again);
    EXPECT_EQ(first, "+-+--+\n");
    EXPECT_EQ(again, "+-+--+\n+-+--+\n");
}

}  // namespace
}  // namespace ruleweave::test
