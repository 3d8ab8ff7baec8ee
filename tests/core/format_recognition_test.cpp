#include <gtest/gtest.h>

#include <string>

#include "core/format_recognition.h"

namespace ruleweave::test {
namespace {

std::string nameOf(InputFormat format) {
    if (format.tabMarked) {
        return "TAB";
    }
    return format.readsQuotes() ? "quoted CSV" : "CSV";
}

struct RecognitionCase {
    const char* name;
    std::string text;
    InputFormat checked;
    const char* read;
};

class FormatRecognition : public ::testing::TestWithParam<RecognitionCase> {};

TEST_P(FormatRecognition, ReadsTheTextByItsShape) {
    const RecognitionCase& c = GetParam();
    EXPECT_EQ(nameOf(recogniseFormat(c.text, c.checked)), c.read);
}

const InputFormat csv = InputFormat::csv();
const InputFormat tab = InputFormat::tab();

// Fifty records split evenly by TABs and by commas alike, so the first
// record tells: CSV; a record past them, read, would make it TAB.
std::string pastTheRecordsLookedAt() {
    std::string text;
    for (int record = 0; record < kShapeRecords; ++record) {
        text += "a\tb, c\n";
    }
    return text + "d\te\n";
}

// A record split evenly both ways, then one that would tell TAB, past the
// bytes looked at.
std::string pastTheBytesLookedAt() {
    return "a\t" + std::string(40000, 'b') + ", c\n" + "d\t" + std::string(30000, 'e') + "\n";
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, FormatRecognition,
    ::testing::Values(
        // A spreadsheet's range whose heading holds a comma.
        RecognitionCase{"CommaInHeading", "品名\t単価(円, 税込)\t数量\nペン\t1,200\t3\n", csv,
                        "TAB"},
        RecognitionCase{"CommaInHeadingAlone", "品名\t単価(円, 税込)\t数量\n", csv, "TAB"},
        RecognitionCase{"EmptyLinesHaveNoShape", "a\tb, c\n\n\r\nd\te\n", csv, "TAB"},
        // A quoted cell of two lines is one record, as spreadsheets copy it.
        RecognitionCase{"LineBreakInQuotes", "\"a\nb\"\tc\nd\te\n", csv, "TAB"},
        RecognitionCase{"QuotedCommaInTabText", "\"a,b\"\tc\nd\te\n", csv, "TAB"},
        // Commas split as evenly and into more fields: CSV with TABs in it.
        RecognitionCase{"MoreFieldsByCommas", "a,b,c\td\ne,f,g\th\n", csv, "CSV"},
        RecognitionCase{"AsManyFieldsByEither", "a,b\tc\nd,e\tf\n", csv, "CSV"},
        // Neither splits evenly: the first record holds a separating comma.
        RecognitionCase{"RaggedBothWays", "a,b\tc\nd\te\tf\n", csv, "CSV"},
        RecognitionCase{"OnlyFirstRecordsLookedAt", pastTheRecordsLookedAt(), csv, "CSV"},
        RecognitionCase{"OnlyFirstBytesLookedAt", pastTheBytesLookedAt(), csv, "CSV"},
        RecognitionCase{"NoTabKeepsTheCheckedFormat", "a\nb\n", tab, "TAB"}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Quotes, FormatRecognition,
    ::testing::Values(
        RecognitionCase{"CommaInQuotes", "\"1,200,000\",\"赤, 青\"\n", csv, "quoted CSV"},
        RecognitionCase{"DoubledQuote", "x,\"He said \"\"hi\"\"\"\n", csv, "quoted CSV"},
        RecognitionCase{"LineBreakInQuotes", "x,\"two\nlines\"\n", csv, "quoted CSV"},
        RecognitionCase{"BlanksBeforeTheQuote", "x, \"a,b\"\n", csv, "quoted CSV"},
        RecognitionCase{"FarDownTheText", "a,b\nc,d\ne,\"f,g\"\n", csv, "quoted CSV"},
        // Quotes that a plain reading takes the same way stay plain.
        RecognitionCase{"PlainQuotedWord", "\"Tokyo\",12\n", csv, "CSV"},
        RecognitionCase{"NeverClosed", "a,\"b,c\nd\n", csv, "CSV"},
        RecognitionCase{"QuoteInsideAField", "x\"a,b\",c\n", csv, "CSV"},
        RecognitionCase{"CheckedTabReadsNoQuotes", "\"a,b\",c\n", tab, "TAB"},
        RecognitionCase{"CheckedQuotesStay", "a,b\n", InputFormat::quotedCsv(), "quoted CSV"}),
    [](const auto& info) { return std::string(info.param.name); });

// The cases of the first record's rule, which the shapes keep.
TEST(RecogniseFormat, FirstRecordRuleStandsWhereTheShapesDoNotDecide) {
    const InputFormat csv = InputFormat::csv();
    EXPECT_TRUE(recogniseFormat("a\tb\nc,d\n", csv).tabMarked);
    EXPECT_TRUE(recogniseFormat("a,b\tc\n", csv).csvMarked);
    EXPECT_TRUE(recogniseFormat("a,b\n", csv).csvMarked);
    EXPECT_TRUE(recogniseFormat("ab\nc\td\n", csv).csvMarked);
    // A comma between digits groups a number's digits, as spreadsheets show them.
    EXPECT_TRUE(recogniseFormat("\x82\xe8\x82\xf1\x82\xb2\t1,200\t12,345,678\n", csv).tabMarked);
    EXPECT_TRUE(recogniseFormat("1,200\t3\n", csv).tabMarked);
    for (const char* separating : {"1,\t2\n", "x\t,2\n", "1\t2,a\n", "a,1\t2\n", "1, 2\t3\n"}) {
        EXPECT_TRUE(recogniseFormat(separating, csv).csvMarked) << separating;
    }
    // No TAB: the checked format stays, whichever it is.
    EXPECT_TRUE(recogniseFormat("a b\n", InputFormat::tab()).tabMarked);
}

}  // namespace
}  // namespace ruleweave::test
