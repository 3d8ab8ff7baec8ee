/*
 * Pins the exact English and Japanese wording that ruleweave-cli prints when it turns down
 * arguments, a text or a file. The first tests settle how the locale variables pick the language.
 * The table-driven tests after them put a locale in place with an EnvironmentScope and only then
 * call runCliInProcess, because the run takes its language from the environment; they also check
 * the exit code and that standard output stays empty. The case tables hold the bare wording, and
 * the test bodies add the program's prefix and the line ends. Refusals that would need huge input
 * are built as a ParseResult and handed to refusalPlace directly.
 */
#include "cli/cli_messages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/cli_capture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unprivileged.h"

namespace ruleweave::test {
namespace {

using cli::Language;

// A null pointer stands for a variable that is not set and "" for one set to nothing. The two are
// kept apart because both must fall through to the next variable.
struct LocaleCase {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    Language expected;
};

// The first of LC_ALL, LC_MESSAGES and LANG that is set and not empty decides.
TEST(MessageLanguage, FirstSetVariableDecides) {
    // In the row with "C" and a Japanese LANG, "C" is a value like any other, so LC_ALL decides
    // and the answer is English. The last row guards against judging by the first letter, which
    // "jv" shares with "ja". The rows with "ja" and "ja_JP.eucJP" show that Japanese needs neither
    // a territory nor UTF-8.
    const LocaleCase cases[] = {
        {nullptr, nullptr, nullptr, Language::English},
        {nullptr, nullptr, "ja_JP.UTF-8", Language::Japanese},
        {nullptr, "ja_JP.eucJP", "en_US.UTF-8", Language::Japanese},
        {"ja", nullptr, nullptr, Language::Japanese},
        {"C", nullptr, "ja_JP.UTF-8", Language::English},
        {"", "", "ja_JP.UTF-8", Language::Japanese},
        {"en_US.UTF-8", "ja_JP.UTF-8", "ja_JP.UTF-8", Language::English},
        {nullptr, nullptr, "jv_ID", Language::English},
    };
    for (const LocaleCase& locale : cases) {
        // Null is swapped for "-" in the failure text because streaming a null const char* is
        // undefined.
        EXPECT_EQ(cli::languageOf(locale.lcAll, locale.lcMessages, locale.lang), locale.expected)
            << (locale.lcAll ? locale.lcAll : "-") << " "
            << (locale.lcMessages ? locale.lcMessages : "-") << " "
            << (locale.lang ? locale.lang : "-");
    }
}

TEST(MessageLanguage, ReadFromTheEnvironment) {
    {
        // LANG names a locale that is not Japanese, so the expected answer can come only from
        // LC_MESSAGES. The inner braces end this scope before the next one is made, so the two
        // settings of the same variables do not overlap.
        const EnvironmentScope japanese({{"LC_ALL", std::nullopt},
                                         {"LC_MESSAGES", std::string("ja_JP.UTF-8")},
                                         {"LANG", std::string("C.UTF-8")}});
        EXPECT_EQ(cli::environmentLanguage(), Language::Japanese);
    }
    // Matches the first row of the table above: with none of the three set, the answer is English.
    const EnvironmentScope english(
        {{"LC_ALL", std::nullopt}, {"LC_MESSAGES", std::nullopt}, {"LANG", std::nullopt}});
    EXPECT_EQ(cli::environmentLanguage(), Language::English);
}

struct UsageCase {
    // Becomes the last part of the test's name, so googletest needs it to be unique in the suite
    // and free of spaces and punctuation.
    const char* name;
    std::vector<std::string> arguments;
    // Holds only the middle of the first line; the test puts "ruleweave-cli: " before it and the
    // line end and hint after it.
    const char* english;
    const char* japanese;
};

class UsageErrors : public ::testing::TestWithParam<UsageCase> {};

// One line saying what is wrong, then where to look, in the locale's language;
// nothing on standard output, exit status 2.
TEST_P(UsageErrors, OneLineAndTheHint) {
    const UsageCase& usage = GetParam();
    // The rows must all come out as tuples of three const char*, or the braced list has no single
    // type to deduce; a std::string in one row alone would not compile.
    for (const auto& [locale, line, hint] :
         {std::tuple{"C.UTF-8", usage.english, "Try 'ruleweave-cli --help'."},
          std::tuple{"ja_JP.UTF-8", usage.japanese,
                     "詳しくは 'ruleweave-cli --help' を実行してください。"}}) {
        const EnvironmentScope environment(messagesIn(locale));
        // The input is a valid small table, so the empty output checked below comes from the
        // arguments being refused and not from a lack of text.
        const CliOutcome outcome = runCliInProcess(usage.arguments, "a,b\n");
        EXPECT_EQ(outcome.exitCode, cli::kUsageOrFile) << locale;
        EXPECT_EQ(outcome.out, "") << locale;
        // Compares the whole of standard error, so an extra line or a second prefix fails too. The
        // hint line carries no prefix.
        EXPECT_EQ(outcome.err, std::string("ruleweave-cli: ") + line + "\n" + hint + "\n");
    }
}

// A shortened option is reported by its full name once it is resolved: "--form" gives '--format'
// and "--out=utf-16" gives '--output-encoding'. An ambiguous one is quoted as typed, since "--l"
// fits both --line-type and --layout, and a letter stays a letter. The accepted values and
// candidates are listed in a fixed order, so reordering them in the program changes these strings.
INSTANTIATE_TEST_SUITE_P(
    Cases, UsageErrors,
    ::testing::Values(
        UsageCase{"UnknownLongOption",
                  {"--bogus=1"},
                  "unknown option '--bogus'",
                  "不明なオプション '--bogus' です"},
        UsageCase{"UnknownLetter", {"-x"}, "unknown option '-x'", "不明なオプション '-x' です"},
        UsageCase{"Ambiguous",
                  {"--l", "2"},
                  "option '--l' is ambiguous: --line-type, --layout",
                  "オプション '--l' は曖昧です: --line-type, --layout"},
        UsageCase{"MissingValueOfLetter",
                  {"-t"},
                  "option '-t' needs a value",
                  "オプション '-t' には値が必要です"},
        UsageCase{"MissingValueOfShortened",
                  {"--form"},
                  "option '--format' needs a value",
                  "オプション '--format' には値が必要です"},
        UsageCase{"ValueForAFlag",
                  {"--crlf=yes"},
                  "option '--crlf' takes no value",
                  "オプション '--crlf' は値を取りません"},
        UsageCase{"BadValueJoined",
                  {"-t5"},
                  "option '-t' does not take '5' (one of: 1, 2, 3, 4)",
                  "オプション '-t' に '5' は指定できません (使える値: 1, 2, 3, 4)"},
        UsageCase{"BadValueAsNextWord",
                  {"--line-type", "0"},
                  "option '--line-type' does not take '0' (one of: 1, 2, 3, 4)",
                  "オプション '--line-type' に '0' は指定できません (使える値: 1, 2, 3, 4)"},
        UsageCase{"BadValueShortened",
                  {"--out=utf-16"},
                  "option '--output-encoding' does not take 'utf-16' (one of: shift_jis, utf-8)",
                  "オプション '--output-encoding' に 'utf-16' は指定できません (使える値: "
                  "shift_jis, utf-8)"},
        UsageCase{"TwoFiles",
                  {"a.csv", "-t2", "b.csv"},
                  "one FILE at most: 'a.csv' and 'b.csv' given",
                  "FILE は一つだけです: 'a.csv' と 'b.csv' が指定されました"},
        UsageCase{"QuotedTab",
                  {"--quoted", "-ftab"},
                  "--quoted reads CSV only, not -f tab",
                  "--quoted は CSV 専用です (-f tab とは併用できません)"}),
    [](const auto& info) { return std::string(info.param.name); });

// A refused text: the desktop program's message after "-", then one line
// naming the first place that broke a limit, in the locale's language.
struct RefusalCase {
    const char* name;
    std::vector<std::string> arguments;
    // A std::string and not a pointer, because most inputs are put together at run time with
    // repeated().
    std::string input;
    // Starts with two line ends of its own, so standard error opens with "-" alone on its line,
    // then an empty line, then the text.
    const char* desktopMessage;
    const char* english;
    const char* japanese;
};

class Refusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusals, NameWhereAndWhichLimit) {
    const RefusalCase& refusal = GetParam();
    for (const auto& [locale, line] :
         {std::pair{"C.UTF-8", refusal.english}, std::pair{"ja_JP.UTF-8", refusal.japanese}}) {
        const EnvironmentScope environment(messagesIn(locale));
        const CliOutcome outcome = runCliInProcess(refusal.arguments, refusal.input);
        EXPECT_EQ(outcome.exitCode, cli::kTextRejected) << locale;
        // Holds even where thousands of good records come first: in the Records case 4999
        // acceptable ones precede the refused one, and none of them may be written.
        EXPECT_EQ(outcome.out, "") << locale;
        EXPECT_EQ(outcome.err,
                  std::string("-") + refusal.desktopMessage + "\nruleweave-cli: " + line + "\n");
    }
}

// A count of zero or less gives an empty string. The count is of units, not bytes: 128 times "か"
// is 384 bytes of UTF-8.
std::string repeated(const std::string& unit, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += unit;
    }
    return text;
}

const char* const kRecords = "\n\nこのファイルは処理できません。\nレコード行数がオーバーしました。";
const char* const kColumns = "\n\nこのファイルは処理できません。\nカラム数がオーバーしました。";
// This is also how the two messages above begin, so only a comparison of the whole text tells the
// three apart.
const char* const kGeneral = "\n\nこのファイルは処理できません。";
// A record two lines tall: the lines after it outrun the records.
const std::string kTallRecord = "\"a\nb\",c\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, Refusals,
    ::testing::Values(
        RefusalCase{"Records",
                    {},
                    repeated("a\n", 5000),
                    kRecords,
                    "line 5000: record 5000 is past the limit of 4999 records; --no-limits lifts "
                    "the limits",
                    "5000 行目: 5000 件目のレコードが上限の 4999 件を超えています。--no-limits "
                    "で上限がなくなります"},
        RefusalCase{"RecordsAfterATallRecord",
                    {"--quoted"},
                    kTallRecord + repeated("a\n", 4999),
                    kRecords,
                    "line 5001: record 5000 is past the limit of 4999 records; --no-limits lifts "
                    "the limits",
                    "5001 行目: 5000 件目のレコードが上限の 4999 件を超えています。--no-limits "
                    "で上限がなくなります"},
        RefusalCase{"Fields",
                    {},
                    "a\n" + repeated("a,", 300) + "\n",
                    kColumns,
                    "line 2: field 256 is past the limit of 255 fields in a record; --no-limits "
                    "lifts the limits",
                    "2 行目: 256 番目のフィールドが 1 レコードの上限 255 個を超えています。"
                    "--no-limits で上限がなくなります"},
        RefusalCase{"FieldBytesTab",
                    {"-f", "tab"},
                    "a\nb\t" + std::string(300, 'x') + "\n",
                    kGeneral,
                    "line 2, field 2: 300 bytes in Shift_JIS, past the limit of 255 bytes in a "
                    "field; --no-limits lifts the limits",
                    "2 行目 2 番目のフィールド: Shift_JIS で 300 バイトあり、1 フィールドの上限 "
                    "255 バイトを超えています。--no-limits で上限がなくなります"},
        // 128 kana of UTF-8 are 256 bytes in Shift_JIS.
        RefusalCase{"FieldBytesOfKana",
                    {},
                    "名前\n" + repeated("か", 128) + "\n",
                    kGeneral,
                    "line 2, field 1: 256 bytes in Shift_JIS, past the limit of 255 bytes in a "
                    "field; --no-limits lifts the limits",
                    "2 行目 1 番目のフィールド: Shift_JIS で 256 バイトあり、1 フィールドの上限 "
                    "255 バイトを超えています。--no-limits で上限がなくなります"},
        RefusalCase{"FieldBytesQuoted",
                    {"--quoted"},
                    kTallRecord + "b,\"" + std::string(300, 'x') + "\"\n",
                    kGeneral,
                    "line 3, field 2: 302 bytes in Shift_JIS, past the limit of 255 bytes in a "
                    "field; --no-limits lifts the limits",
                    "3 行目 2 番目のフィールド: Shift_JIS で 302 バイトあり、1 フィールドの上限 "
                    "255 バイトを超えています。--no-limits で上限がなくなります"},
        RefusalCase{"OpenQuote",
                    {"--quoted"},
                    kTallRecord + "b,\"c\nd\n",
                    kGeneral,
                    "line 3, field 2: its opening quote is never closed",
                    "3 行目 2 番目のフィールド: 開いた引用符が閉じられていません"}),
    [](const auto& info) { return std::string(info.param.name); });

// The limits a stream and memory set are named too, though no file shows them
// cheaply.
TEST(RefusalPlace, StreamLengthAndMemory) {
    ParseResult stream{ParseFailure::CannotProcess, 0, 0, RefusalCause::StreamText};
    // The last argument is true here and the --no-limits hint follows; in the records check below
    // it is false and the hint is gone.
    EXPECT_EQ(cli::refusalPlace(Language::English, stream, {}, true),
              "more than 64 MiB of text from a stream, the most it may bring; --no-limits lifts "
              "the limits");
    EXPECT_EQ(cli::refusalPlace(Language::Japanese, stream, {}, true),
              "ストリームからのテキストが上限の 64 MiB を超えています。--no-limits "
              "で上限がなくなります");
    ParseResult memory{ParseFailure::CannotProcess, 0, 0, RefusalCause::Memory};
    // The last argument is true here as well, yet no hint is expected, because lifting the limits
    // would not make the text fit.
    EXPECT_EQ(cli::refusalPlace(Language::Japanese, memory, {}, true),
              "テキストがメモリに収まりません");
    // Past limits --no-limits has already lifted, no hint.
    ParseResult records{ParseFailure::TooManyRecords, 1073741823, 0, RefusalCause::Records, 9};
    // The result holds 1073741823 and the message says record 1073741824, so the stored number is
    // one less than the one shown; the line number 9 is printed as it is. TableLimits::none()
    // still carries a finite record limit, which is the figure quoted.
    EXPECT_EQ(cli::refusalPlace(Language::English, records, TableLimits::none(), false),
              "line 9: record 1073741824 is past the limit of 1073741823 records");
}

// A file that cannot be read: the desktop program's message, then the file
// named with the reason.
struct FileCase {
    // These pointers own nothing. Callers pass c_str() of temporaries, so a FileCase has to be
    // built inside the call that uses it; kept in a variable, it would point at freed text.
    const char* desktopMessage;
    const char* english;
    const char* japanese;
};

// Runs the command once per language. en_GB stands in for the English side, so a locale other than
// C is shown to give English too.
void expectFileMessage(const std::string& file, const FileCase& expected) {
    for (const auto& [locale, reason] : {std::pair{"en_GB.UTF-8", expected.english},
                                         std::pair{"ja_JP.UTF-8", expected.japanese}}) {
        const EnvironmentScope environment(messagesIn(locale));
        const CliOutcome outcome = runCliInProcess({file});
        EXPECT_EQ(outcome.exitCode, cli::kUsageOrFile);
        EXPECT_EQ(outcome.out, "");
        // Unlike a refused text, the desktop message here has no "-" before it.
        EXPECT_EQ(outcome.err,
                  std::string(expected.desktopMessage) + "\nruleweave-cli: " + reason + "\n");
    }
}

// A terminal acts on control characters: names show them, and only them, visibly.
TEST(FileMessages, ControlCharactersInNamesAreShownVisibly) {
    // A hex escape in a literal takes in every hex digit that follows it, so the character after
    // one must not be a digit or a letter from a to f. C2 9B is the UTF-8 form of the control
    // character U+009B and is shown byte by byte, while C2 A0 shares its lead byte and stays. The
    // 5C after 95 is the second half of a Shift_JIS character, not a backslash.
    const std::pair<std::string, std::string> cases[] = {
        {"plain.csv", "plain.csv"},
        {"\x1b[2Jclear.csv", "\\x1B[2Jclear.csv"},
        {"two\nlines\r\tx.csv", "two\\nlines\\r\\tx.csv"},
        {"del\x7f.csv", "del\\x7F.csv"},
        {"csi\xc2\x9b.csv", "csi\\xC2\\x9B.csv"},
        // Shift_JIS and UTF-8 stay as they are: 0x81 to 0x9F lead Shift_JIS characters.
        {"\x95\x5c\x81\x40.csv", "\x95\x5c\x81\x40.csv"},
        {"\xc2\xa0\xe8\xa1\xa8.csv", "\xc2\xa0\xe8\xa1\xa8.csv"},
    };
    for (const auto& [name, shown] : cases) {
        EXPECT_EQ(cli::visibleName(name), shown) << name;
    }
    const TempDir dir;
    // The file is not created, which brings the name into a real error message.
    const std::string file = (dir.path() / "a\x1b]0;title\x07.csv").string();
    const CliOutcome outcome = runCliInProcess({file});
    EXPECT_EQ(outcome.err.find('\x1b'), std::string::npos);
    // Only the end of the name is matched, because the temporary directory's path comes before it.
    EXPECT_THAT(outcome.err, ::testing::HasSubstr("a\\x1B]0;title\\x07.csv': no such file"));
}

TEST(FileMessages, MissingFile) {
    const TempDir dir;
    const std::string file = (dir.path() / "missing.csv").string();
    // The joined strings live until this call returns, which is long enough for both runs inside
    // it.
    expectFileMessage(file,
                      {"指定されたファイルまたはディレクトリがない",
                       ("cannot read '" + file + "': no such file").c_str(),
                       ("'" + file + "' を読めません: そのようなファイルはありません").c_str()});
}

TEST(FileMessages, Directory) {
    const TempDir dir;
    const std::string file = dir.path().string();
    // The desktop message is the same as for a file without read permission; only the second line
    // tells the two apart.
    expectFileMessage(file, {"アクセスは許可されていない",
                             ("cannot read '" + file + "': it is a directory").c_str(),
                             ("'" + file + "' を読めません: ディレクトリです").c_str()});
}

// Permission bits bind only a user other than root: checked as "nobody".
TEST(FileMessages, NoPermission) {
    // Mode 0755 lets another user pass through the directory, so that the refusal comes from the
    // file's own bits.
    const TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    // Mode 0200 is set after the content is written and leaves no read bit for anyone, the owner
    // included.
    const std::string file = dir.write("secret.csv", "a,b\n").string();
    ::chmod(file.c_str(), 0200);
    // The lambda turns the expectations inside expectFileMessage into a result: it returns true
    // only if the test has recorded no failure by then.
    const int outcome = runUnprivileged([&] {
        expectFileMessage(file,
                          {"アクセスは許可されていない",
                           ("cannot read '" + file + "': no permission to read it").c_str(),
                           ("'" + file + "' を読めません: 読み取りの権限がありません").c_str()});
        return !::testing::Test::HasFailure();
    });
    // Any other code from runUnprivileged fails the test, so a check that did not hold cannot pass
    // unnoticed.
    EXPECT_EQ(outcome, kCheckHeld);
}

}  // namespace
}  // namespace ruleweave::test
