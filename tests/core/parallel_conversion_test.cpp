#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>

#include "core/conversion.h"
#include "core/file_descriptor.h"
#include "tests/support/core_support.h"
#include "tests/support/temp_dir.h"

namespace ruleweave::test {
namespace {

struct Converted {
    ConversionResult result;
    std::string table;
};

// Stretches of a few lines each, so that a small text is shared out among
// threads and cut in many places.
ParallelWork inStretches() {
    ParallelWork work;
    work.fromBytes = 0;
    work.stretchBytes = 40;
    work.threads = 4;
    return work;
}

ParallelWork inOnePass() {
    ParallelWork work;
    work.fromBytes = UINT64_MAX;
    return work;
}

Converted convertedFile(const std::filesystem::path& path, int lineType, TableForm form,
                        ConversionRequest request, ParallelWork work) {
    ConversionState state;
    request.lineType = lineType;
    request.form = form;
    request.parallel = work;
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    StringOutput output;
    Converted converted;
    converted.result = convertFile(state, request, file.get(), output);
    converted.table = std::move(output.text);
    return converted;
}

struct PartsCase {
    const char* name;
    std::string text;
    InputFormat format = InputFormat::csv();
    int lineType = 1;
    WidthCounting counting = WidthCounting::bytes();
    OutputEncoding output = OutputEncoding::Utf8;
    int maxColumnWidth = 0;
    bool keepUnicode = false;
};

std::string shiftJisRecords() {
    std::string text;
    for (int record = 0; record < 60; ++record) {
        // 漢字, half-width katakana, a lone lead byte before a comma now and then
        text += std::to_string(record * 37) + ",\x8a\xbf\x8e\x9a" +
                repeated("\xb1", record % 5 == 0 ? 6 : record % 3) +
                (record % 9 == 0 ? ",a\x84" : ",b") + (record % 11 == 0 ? ",x,y\n" : "\n");
    }
    return text;
}

std::string utf8Records() {
    std::string text;
    for (int record = 0; record < 60; ++record) {
        // ¥ and ～ come back as written; 😀 becomes "?" in Shift_JIS; a
        // byte-order mark is left out at the start of the text only
        text += (record % 3 == 0 ? "\xEF\xBB\xBF" : "") + ("r" + std::to_string(record)) + ",¥" +
                repeated("～", record % 5) + (record == 23 ? ",😀" : ",z") + "\r\n";
    }
    return text;
}

class ConvertInParts : public ::testing::TestWithParam<PartsCase> {};

// The table written by several threads, stretch by stretch, is the table
// of one pass, byte for byte, and says so in the same way.
TEST_P(ConvertInParts, WritesTheBytesOfOnePass) {
    const PartsCase& param = GetParam();
    const TempDir dir;
    const std::filesystem::path path = dir.write("table.csv", param.text);
    TableForm form;
    form.maxColumnWidth = param.maxColumnWidth;
    ConversionRequest request;
    request.format = param.format;
    request.counting = param.counting;
    request.output = param.output;
    request.keepUnicode = param.keepUnicode;
    request.limits = TableLimits::none();
    const Converted parted = convertedFile(path, param.lineType, form, request, inStretches());
    const Converted whole = convertedFile(path, param.lineType, form, request, inOnePass());
    EXPECT_EQ(parted.result.threads, 4u);
    EXPECT_EQ(whole.result.threads, 1u);
    EXPECT_EQ(parted.result.outcome, ConversionResult::Outcome::TableWritten);
    EXPECT_EQ(parted.table, whole.table);
    EXPECT_EQ(parted.result.replaced.count, whole.result.replaced.count);
    EXPECT_EQ(parted.result.replaced.line, whole.result.replaced.line);
    EXPECT_EQ(parted.result.replaced.field, whole.result.replaced.field);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertInParts,
    ::testing::Values(
        PartsCase{"ShiftJis", shiftJisRecords()},
        PartsCase{"ShiftJisOut", shiftJisRecords(), InputFormat::csv(), 3, WidthCounting::bytes(),
                  OutputEncoding::ShiftJis},
        PartsCase{"TerminalWrapped", shiftJisRecords(), InputFormat::csv(), 2,
                  WidthCounting::terminalColumns(AmbiguousWidth::Narrow), OutputEncoding::Utf8, 6},
        PartsCase{"Utf8WithFormsAndReplacements", utf8Records()},
        PartsCase{"Utf8KeptInTheTerminalLayout", utf8Records(), InputFormat::csv(), 4,
                  WidthCounting::terminalColumns(AmbiguousWidth::Wide), OutputEncoding::Utf8, 0,
                  true},
        PartsCase{"TabWithALineLongerThanAStretch",
                  "a\tb\n" + repeated("long\t", 40) + "end\n" + repeated("1\t22\n", 30) + "x"},
        PartsCase{"NoLineFeedAtTheEnd", repeated("1,2\n", 30) + "3"},
        // What the survey decides from the stretches is what it decides from the whole.
        PartsCase{"Utf8InvalidInTheLastStretch", "x,y\n" + utf8Records() + "\xff\n"},
        PartsCase{"TwoByteUtf8BesideLatinLettersLate",
                  repeated("1,2\n", 20) + repeated("caf\xc3\xa9,na\xc3\xafve\n", 20)},
        PartsCase{"ANulEndsTheText", shiftJisRecords() + std::string(1, '\0') + "x,y\n"},
        // Controls shown in their caret forms, in one late stretch only.
        PartsCase{"ControlsShownInOneStretch", repeated("1,2\n", 30) + "\x1b[31m,\x7f\n",
                  InputFormat::csv(), 1,
                  WidthCounting::terminalColumns(AmbiguousWidth::Narrow).showingControls()}),
    [](const ::testing::TestParamInfo<PartsCase>& info) { return info.param.name; });

// Lines that CRs alone end, quoted CSV, whose line feeds may lie within a
// field, and a line many stretches long are converted in one pass.
TEST(ConvertInPartsTest, TextsThatCannotBeCutAtAnyLineTakeOnePass) {
    const TempDir dir;
    const std::filesystem::path crLines = dir.write("cr.csv", repeated("\x8a\xbf,1\r", 40));
    const std::filesystem::path quoted =
        dir.write("quoted.csv", repeated("\"a\nb\",1\n", 20) + repeated("c,2\n", 20));
    const std::filesystem::path longLine = dir.write(
        "long.csv", repeated("a,b\n", 20) + repeated("x", 400) + "\n" + repeated("c,d\n", 20));
    ConversionRequest quotedCsv;
    quotedCsv.format = InputFormat::quotedCsv();
    for (const auto& [path, request] :
         {std::pair{crLines, ConversionRequest{}}, std::pair{quoted, quotedCsv}}) {
        const Converted parted = convertedFile(path, 1, {}, request, inStretches());
        const Converted whole = convertedFile(path, 1, {}, request, inOnePass());
        EXPECT_EQ(parted.result.threads, 1u) << path;
        EXPECT_EQ(parted.result.outcome, ConversionResult::Outcome::TableWritten) << path;
        EXPECT_EQ(parted.table, whole.table) << path;
    }
}

// A refusal is found by one pass, which tells where it is.
TEST(ConvertInPartsTest, ARefusedTextIsToldByOnePass) {
    const TempDir dir;
    const std::filesystem::path path =
        dir.write("long-field.csv", repeated("a,b\n", 40) + std::string(300, 'x') + "\n");
    const Converted parted = convertedFile(path, 1, {}, ConversionRequest{}, inStretches());
    EXPECT_EQ(parted.result.outcome, ConversionResult::Outcome::Rejected);
    EXPECT_EQ(parted.result.parse.cause, RefusalCause::FieldBytes);
    EXPECT_EQ(parted.result.parse.line, 41u);
    EXPECT_EQ(parted.result.threads, 1u);
    EXPECT_EQ(parted.table, "");
}

}  // namespace
}  // namespace ruleweave::test
