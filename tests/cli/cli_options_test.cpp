/*
 * Checks how parseOptions turns a list of words into options, without running the command. The
 * result carries either options or an error text, so the tests assert that options is present,
 * printing the error if not, before they read through it. One table covers the ways of writing an
 * option and its value; the tests after it cover single options, their defaults, repeated use and
 * wrong values. The last one makes sure that failed calls leave nothing behind for the next.
 */
#include "cli/cli_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ruleweave::test {
namespace {

using cli::Language;
using cli::parseOptions;

struct FormCase {
    const char* name;
    std::vector<std::string> arguments;
    int lineType;
    bool tab;
    // "-" counts as a file that was given, so only an empty string means none.
    std::string file;  // empty: none given
};

class OptionForms : public ::testing::TestWithParam<FormCase> {};

// Every way GNU programs take an option and its value reads the same.
TEST_P(OptionForms, ReadAsGnuProgramsReadThem) {
    const FormCase& form = GetParam();
    const cli::ParsedOptions parsed = parseOptions(form.arguments, Language::English);
    // Has to be an ASSERT: it leaves the test before the lines below read through options that are
    // not there.
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->lineType, form.lineType);
    EXPECT_EQ(parsed.options->format.tabMarked, form.tab);
    // Checked apart from the name, so that a file of "-" is seen as given and a missing one is not
    // just an empty name.
    EXPECT_EQ(parsed.options->fileGiven, !form.file.empty());
    EXPECT_EQ(parsed.options->file, form.file);
}

// In "-ht2" the h takes no value, so reading goes on to t, which takes the rest, 2. After "--" the
// word "-t3" is a file name and the line type stays 2. In the last case 3 replaces 2 and csv
// replaces tab, whichever spelling was used.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionForms,
    ::testing::Values(
        FormCase{"ValueJoinedToLetter", {"-t2", "--form=tab", "items.tsv"}, 2, true, "items.tsv"},
        FormCase{"ValueAfterLetter", {"-t", "3"}, 3, false, ""},
        FormCase{"ValueAfterEquals", {"--line-type=4"}, 4, false, ""},
        FormCase{"ValueAsNextWord", {"--line-type", "2", "-f", "tab"}, 2, true, ""},
        FormCase{"ShortenedLongOptions", {"--line=3", "--fo", "tab"}, 3, true, ""},
        FormCase{"OptionsAfterFile", {"items.tsv", "-t4", "--format", "tab"}, 4, true, "items.tsv"},
        FormCase{"LettersGrouped", {"-ht2"}, 2, false, ""},
        FormCase{"DashIsAFile", {"-t2", "-"}, 2, false, "-"},
        FormCase{"DoubleDashEndsOptions", {"-t2", "--", "-t3"}, 2, false, "-t3"},
        FormCase{"LastValueHolds", {"-t2", "--line-type=3", "-ftab", "-fcsv"}, 3, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OptionValues, ShortenedOptionsReachTheirValues) {
    // Each short form must fit one long option only. Adding an option that begins with the same
    // letters, such as another "--no...", makes that form ambiguous and fails this test.
    const cli::ParsedOptions parsed = parseOptions(
        {"--in=utf-16", "--out", "shift_jis", "--cr", "--qu", "--lay=desktop", "--amb", "--no"},
        Language::English);
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->inputEncoding, InputEncoding::Utf16);
    EXPECT_EQ(parsed.options->outputEncoding, OutputEncoding::ShiftJis);
    EXPECT_TRUE(parsed.options->crlf);
    EXPECT_TRUE(parsed.options->format.quotedMarked);
    EXPECT_EQ(parsed.options->layout, cli::Layout::Desktop);
    EXPECT_TRUE(parsed.options->ambiguousWide);
    EXPECT_TRUE(parsed.options->noLimits);
}

TEST(OptionValues, FormatAutoRecognisesFromCsv) {
    // Tab is chosen first so that auto has something to undo; a mark left over from it would show
    // in the last check.
    const cli::ParsedOptions parsed = parseOptions({"-f", "tab", "-f", "auto"}, Language::English);
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_TRUE(parsed.options->autoFormat);
    EXPECT_TRUE(parsed.options->format.csvMarked);
    EXPECT_FALSE(parsed.options->format.tabMarked);
}

TEST(OptionValues, RulesBetweenRecords) {
    EXPECT_EQ(parseOptions({}, Language::English).options->form.rules, TableForm::Rules::All);
    const cli::ParsedOptions heading = parseOptions({"--rul", "heading"}, Language::English);
    ASSERT_TRUE(heading.options) << heading.error;
    EXPECT_EQ(heading.options->form.rules, TableForm::Rules::HeadingOnly);
    // All is also the default, so heading comes first to prove that the later word really sets the
    // value.
    const cli::ParsedOptions all =
        parseOptions({"--rules=heading", "--rules=all"}, Language::English);
    ASSERT_TRUE(all.options) << all.error;
    EXPECT_EQ(all.options->form.rules, TableForm::Rules::All);
    // The accepted values are quoted in a fixed order, with the default first.
    EXPECT_EQ(parseOptions({"--rules=none"}, Language::English).error,
              "option '--rules' does not take 'none' (one of: all, heading)");
}

TEST(OptionValues, NumberRule) {
    EXPECT_EQ(parseOptions({}, Language::English).options->form.numbers, NumberRule::Plain);
    const cli::ParsedOptions japanese = parseOptions({"--num", "japanese"}, Language::English);
    ASSERT_TRUE(japanese.options) << japanese.error;
    EXPECT_EQ(japanese.options->form.numbers, NumberRule::Japanese);
    // Plain is the default too, so it is asked for after japanese to show that it takes effect.
    const cli::ParsedOptions plain =
        parseOptions({"--numbers=japanese", "--numbers=plain"}, Language::English);
    ASSERT_TRUE(plain.options) << plain.error;
    EXPECT_EQ(plain.options->form.numbers, NumberRule::Plain);
    EXPECT_EQ(parseOptions({"--numbers=yen"}, Language::English).error,
              "option '--numbers' does not take 'yen' (one of: plain, japanese)");
}

// A scan starts afresh whatever an earlier one left behind.
TEST(OptionValues, EachParseStartsAfresh) {
    ASSERT_FALSE(parseOptions({"--bogus"}, Language::English).options);
    // This call fails only after it has read a line type and a file, so it has more to leave
    // behind than the unknown option above.
    ASSERT_TRUE(parseOptions({"-t2", "a.csv", "b.csv"}, Language::English).error.size() > 0);
    const cli::ParsedOptions parsed = parseOptions({"-t3", "a.csv"}, Language::English);
    // A leftover a.csv from the call before would make this one count two files and fail here; a
    // leftover line type would show as 2 below.
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->lineType, 3);
    EXPECT_EQ(parsed.options->file, "a.csv");
}

}  // namespace
}  // namespace ruleweave::test
