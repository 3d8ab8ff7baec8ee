#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/cli_run.h"
#include "core/cp932.h"
#include "tests/support/cli_capture.h"
#include "tests/support/quoted_export_table.h"
#include "tests/support/spreadsheet_exports_table.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace ruleweave::test {
namespace {

namespace fs = std::filesystem;
using ::testing::Eq;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Matcher;
using ::testing::Not;
using ::testing::StartsWith;

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string readFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A temporary file holding `bytes`, read from its start.
std::FILE* fileHolding(const std::string& bytes) {
    std::FILE* file = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fflush(file);
    std::rewind(file);
    return file;
}

// The working folder is the fixture folder while it lives, so that FILE is
// given as the user typed it.
class InFixtureFolder {
public:
    InFixtureFolder() : m_previous(fs::current_path()) { fs::current_path(RULEWEAVE_TEST_DATA); }
    ~InFixtureFolder() { fs::current_path(m_previous); }
    InFixtureFolder(const InFixtureFolder&) = delete;
    InFixtureFolder& operator=(const InFixtureFolder&) = delete;

private:
    fs::path m_previous;
};

// Runs ruleweave-cli's entry point in this process, in the fixture folder.
// Standard input is the fixture `stdinFile` or, when that is empty, the bytes
// `stdinBytes`, as a file or, with `throughPipe`, written into a pipe.
RunResult runCli(const std::vector<std::string>& arguments, const std::string& stdinFile,
                 const std::string& stdinBytes, bool throughPipe = false) {
    const InFixtureFolder folder;
    std::FILE* in = nullptr;
    std::thread writer;
    // A run that stops reading early ends the writing, not this process.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    if (throughPipe) {
        int pipeEnds[2];
        if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "pipe failed";
            return {};
        }
        in = ::fdopen(pipeEnds[0], "rb");
        writer = std::thread([fd = pipeEnds[1], &stdinBytes] {
            std::size_t written = 0;
            while (written < stdinBytes.size()) {
                const ssize_t got =
                    ::write(fd, stdinBytes.data() + written, stdinBytes.size() - written);
                if (got <= 0) {
                    break;
                }
                written += static_cast<std::size_t>(got);
            }
            ::close(fd);
        });
    } else if (!stdinFile.empty()) {
        in = std::fopen(stdinFile.c_str(), "rb");
    } else {
        in = fileHolding(stdinBytes);
    }
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    RunResult result;
    result.exitCode = cli::run(arguments, in, out, err);
    std::fclose(in);
    if (writer.joinable()) {
        writer.join();
    }
    std::signal(SIGPIPE, previous);
    result.out = writtenTo(out);
    result.err = writtenTo(err);
    std::fclose(out);
    std::fclose(err);
    return result;
}

// The real program, for what only a process shows: its exit status and
// standard streams, a terminal as its standard output, the memory it takes.
// Programs are started in the fixture folder.
class Process {
public:
    Process() { posix_spawn_file_actions_init(&m_actions); }
    ~Process() { posix_spawn_file_actions_destroy(&m_actions); }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    void dup(int fd, int target) { posix_spawn_file_actions_adddup2(&m_actions, fd, target); }
    void close(int target) { posix_spawn_file_actions_addclose(&m_actions, target); }
    void open(int target, const fs::path& path, int flags) {
        posix_spawn_file_actions_addopen(&m_actions, target, path.c_str(), flags, 0600);
    }
    // Starts `words` (a program on the PATH, or ruleweave-cli's path).
    void start(std::vector<std::string> words) {
        posix_spawn_file_actions_addchdir_np(&m_actions, RULEWEAVE_TEST_DATA);
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        if (posix_spawnp(&m_pid, argv[0], &m_actions, nullptr, argv.data(), environ) != 0) {
            ADD_FAILURE() << "cannot start " << words[0];
            m_pid = -1;
        }
    }
    // Waits for the program's end: its exit status, -1 where it did not exit.
    int finish() {
        int status = 0;
        if (m_pid > 0 && ::wait4(m_pid, &status, 0, &m_usage) == m_pid && WIFEXITED(status)) {
            return WEXITSTATUS(status);
        }
        return -1;
    }
    // The largest resident size the program reached, once it has finished.
    long peakKiB() const { return m_usage.ru_maxrss; }

private:
    posix_spawn_file_actions_t m_actions;
    pid_t m_pid = -1;
    rusage m_usage{};
};

std::vector<std::string> cliWords(const std::vector<std::string>& arguments) {
    std::vector<std::string> words{RULEWEAVE_CLI_PATH};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return words;
}

std::string sjis(const std::string& utf8) {
    return utf8ToCp932(utf8).bytes;
}

std::string withCrlf(const std::string& text) {
    std::string result;
    for (const char byte : text) {
        if (byte == '\n') {
            result += '\r';
        }
        result += byte;
    }
    return result;
}

std::string repeated(const std::string& unit, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += unit;
    }
    return text;
}

// shift_jis.csv and its variants, line type 1.
const std::string kCsvTable =
    "┏━━━━┳━━┳━━┓\n"
    "┃品名    ┃数量┃単価┃\n"
    "┣━━━━╋━━╋━━┫\n"
    "┃ペン    ┃  12┃-1.5┃\n"
    "┣━━━━╋━━╋━━┫\n"
    "┃消しゴム┃   3┃    ┃\n"
    "┗━━━━┻━━┻━━┛\n";

// shift_jis.csv in the terminal layout with ambiguous characters narrow: one
// rule glyph per column.
const std::string kCsvTerminalTable =
    "┏━━━━━━━━┳━━━━┳━━━━┓\n"
    "┃品名    ┃数量┃単価┃\n"
    "┣━━━━━━━━╋━━━━╋━━━━┫\n"
    "┃ペン    ┃  12┃-1.5┃\n"
    "┣━━━━━━━━╋━━━━╋━━━━┫\n"
    "┃消しゴム┃   3┃    ┃\n"
    "┗━━━━━━━━┻━━━━┻━━━━┛\n";

// items.tsv: quotes, commas and spaces stay in TAB fields.
const std::string kTabTableType2 =
    "┌───┬──────┬───┐\n"
    "│コード│名称        │価格  │\n"
    "├───┼──────┼───┤\n"
    "│A-01  │\"ノート, 大\"│ 1,200│\n"
    "├───┼──────┼───┤\n"
    "│B-2   │ 鉛筆       │    80│\n"
    "└───┴──────┴───┘\n";

const std::string kTabTableType4 =
    "+------+------------+-----+\n"
    "|コード|名称        |価格 |\n"
    "+------+------------+-----+\n"
    "|A-01  |\"ノート, 大\"|1,200|\n"
    "+------+------------+-----+\n"
    "|B-2   | 鉛筆       |   80|\n"
    "+------+------------+-----+\n";

const std::string kQuotedTable = test::kQuotedExportTable;

const std::string kColumnsText =
    "\n\nこのファイルは処理できません。\nカラム数がオーバーしました。\n";
const std::string kRecordsText =
    "\n\nこのファイルは処理できません。\nレコード行数がオーバーしました。\n";
const std::string kGeneralText = "\n\nこのファイルは処理できません。\n";

// The line ruleweave-cli adds after a refusal, in English.
std::string added(const std::string& line) {
    return "ruleweave-cli: " + line + "\n";
}
const std::string kLifted = "; --no-limits lifts the limits";

struct CliCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string stdinFile;
    std::string stdinBytes;
    int exitCode;
    Matcher<const std::string&> out;
    Matcher<const std::string&> err;
};

class CliTable : public ::testing::TestWithParam<CliCase> {};

TEST_P(CliTable, Runs) {
    const CliCase& c = GetParam();
    const EnvironmentScope english(messagesIn("C.UTF-8"));
    const RunResult result = runCli(c.arguments, c.stdinFile, c.stdinBytes);
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_THAT(result.out, c.out);
    EXPECT_THAT(result.err, c.err);
}

CliCase table(const char* name, std::vector<std::string> arguments, const std::string& expected) {
    return {name, std::move(arguments), "", "", 0, Eq(expected), IsEmpty()};
}

CliCase tableFromStdin(const char* name, std::vector<std::string> arguments,
                       const std::string& stdinFile, const std::string& expected) {
    return {name, std::move(arguments), stdinFile, "", 0, Eq(expected), IsEmpty()};
}

CliCase rejected(const char* name, std::vector<std::string> arguments, const std::string& input,
                 const std::string& message) {
    return {name, std::move(arguments), "", input, 1, IsEmpty(), Eq(message)};
}

CliCase badUsage(const char* name, std::vector<std::string> arguments) {
    return {name,
            std::move(arguments),
            "",
            "",
            2,
            IsEmpty(),
            ::testing::AllOf(StartsWith("ruleweave-cli: "), HasSubstr("'ruleweave-cli --help'"))};
}

INSTANTIATE_TEST_SUITE_P(
    Tables, CliTable,
    ::testing::Values(
        table("ShiftJis", {"shift_jis.csv"}, kCsvTable), table("Utf8", {"utf8.csv"}, kCsvTable),
        table("Utf8Bom", {"utf8_bom.csv"}, kCsvTable), table("CrLfInput", {"crlf.csv"}, kCsvTable),
        table("NoFinalLineFeed", {"no_final_lf.csv"}, kCsvTable),
        table("ForcedUtf8", {"--input-encoding", "utf-8", "utf8_bom.csv"}, kCsvTable),
        table("ExplicitCsvLineType1", {"-f", "csv", "-t", "1", "shift_jis.csv"}, kCsvTable),
        table("TabFormat", {"--format", "tab", "--line-type", "2", "items.tsv"}, kTabTableType2),
        table("TabFormatAscii", {"-f", "tab", "--line-type=4", "items.tsv"}, kTabTableType4),
        table("OptionsAfterFile", {"items.tsv", "--format=tab", "-t", "4"}, kTabTableType4),
        table("CrLfOutput", {"--crlf", "shift_jis.csv"}, withCrlf(kCsvTable)),
        table("ShiftJisOutput", {"--output-encoding", "shift_jis", "utf8.csv"}, sjis(kCsvTable)),
        // What the desktop program saves after converting the same file.
        table("AsSaved",
              {"--input-encoding", "shift_jis", "--output-encoding", "shift_jis", "--crlf",
               "shift_jis.csv"},
              withCrlf(sjis(kCsvTable))),
        tableFromStdin("StandardInput", {}, "shift_jis.csv", kCsvTable),
        tableFromStdin("DashIsStandardInput", {"-t", "4", "-f", "tab", "-"}, "items.tsv",
                       kTabTableType4),
        tableFromStdin("DoubleDashEndsOptions", {"--", "-"}, "utf8.csv", kCsvTable),
        table("EmptyInput", {"/dev/null"}, "┏┓\n┃┃\n┗┛\n"),
        // Shift_JIS output goes through Unicode as the desktop program's save does:
        // the NEC duplicate of ∵ comes out as the standard code, an invalid byte as '?'.
        CliCase{"ShiftJisRoundTrip",
                {"--input-encoding", "shift_jis", "--output-encoding", "shift_jis"},
                "",
                "\x87\x9a,a\xff\n",
                0,
                Eq(sjis("┏━┳━┓\n┃∵┃a?┃\n┗━┻━┛\n")),
                IsEmpty()},
        // Piped, auto is the desktop layout, whatever --ambiguous-wide says.
        table("PipedAutoIsDesktop", {"--layout", "auto", "--ambiguous-wide", "shift_jis.csv"},
              kCsvTable),
        table("DesktopLayout", {"--layout=desktop", "shift_jis.csv"}, kCsvTable),
        table("TerminalLayout", {"--layout", "terminal", "shift_jis.csv"}, kCsvTerminalTable),
        table("TerminalLayoutCrLf", {"--crlf", "--layout=terminal", "utf8.csv"},
              withCrlf(kCsvTerminalTable)),
        // Only wide characters: ambiguous wide gives the desktop layout.
        table("TerminalLayoutAmbiguousWide",
              {"--layout", "terminal", "--ambiguous-wide", "shift_jis.csv"}, kCsvTable),
        CliCase{"TerminalLayoutAmbiguousNarrow",
                {"--layout", "terminal", "-t", "4"},
                "",
                "①○,ｱ\n",
                0,
                Eq("+--+-+\n|①○|ｱ|\n+--+-+\n"),
                IsEmpty()},
        CliCase{"TerminalLayoutAmbiguousWideFromStdin",
                {"--layout", "terminal", "-t", "4", "--ambiguous-wide"},
                "",
                "①○,ｱ\n",
                0,
                Eq("+----+-+\n|①○|ｱ|\n+----+-+\n"),
                IsEmpty()},
        table("Quoted", {"--quoted", "-t", "4", "spreadsheet_export.csv"}, kQuotedTable),
        table("QuotedAsSaved",
              {"--quoted", "-t", "4", "--output-encoding=shift_jis", "--crlf",
               "spreadsheet_export.csv"},
              withCrlf(sjis(kQuotedTable)))),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Rejections, CliTable,
    ::testing::Values(
        CliCase{
            "TooManyColumns",
            {"columns_256.csv"},
            "",
            "",
            1,
            IsEmpty(),
            Eq("columns_256.csv" + kColumnsText +
               added("line 1: field 256 is past the limit of 255 fields in a record" + kLifted))},
        CliCase{
            "FileAsGiven",
            {"./../data/columns_256.csv"},
            "",
            "",
            1,
            IsEmpty(),
            Eq("./../data/columns_256.csv" + kColumnsText +
               added("line 1: field 256 is past the limit of 255 fields in a record" + kLifted))},
        rejected("StandardInputIsNamedDash", {}, repeated("a\n", 5000),
                 "-" + kRecordsText +
                     added("line 5000: record 5000 is past the limit of 4999 records" + kLifted)),
        rejected("DashNamesStandardInput", {"-"}, repeated("a\n", 5000),
                 "-" + kRecordsText +
                     added("line 5000: record 5000 is past the limit of 4999 records" + kLifted)),
        rejected("FieldTooLong", {"-f", "tab"}, std::string(256, 'x') + "\n",
                 "-" + kGeneralText +
                     added("line 1, field 1: 256 bytes in Shift_JIS, past the limit of 255 bytes "
                           "in a field" +
                           kLifted)),
        rejected("QuotedOpenQuoteAtTheEnd", {"--quoted"}, "a,\"b\nc\n",
                 "-" + kGeneralText + added("line 1, field 2: its opening quote is never closed")),
        CliCase{"MissingFile",
                {"missing.csv"},
                "",
                "",
                2,
                IsEmpty(),
                StartsWith("指定されたファイルまたはディレクトリがない\n")},
        CliCase{"Folder", {"."}, "", "", 2, IsEmpty(), StartsWith("アクセスは許可されていない\n")},
        // After "--" even an option's name is a file.
        CliCase{"DoubleDashMakesOptionsFiles",
                {"--", "--crlf"},
                "",
                "a\n",
                2,
                IsEmpty(),
                StartsWith("指定されたファイルまたはディレクトリがない\n")}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Usage, CliTable,
    ::testing::Values(
        badUsage("UnknownFormat", {"--format", "xml", "shift_jis.csv"}),
        badUsage("UnknownLineType", {"-t", "5", "shift_jis.csv"}),
        badUsage("LineTypeZero", {"--line-type=0"}), badUsage("MissingValue", {"-t"}),
        badUsage("UnknownOption", {"--bogus", "shift_jis.csv"}),
        badUsage("TwoFiles", {"shift_jis.csv", "utf8.csv"}),
        badUsage("UnknownInputEncoding", {"--input-encoding=latin1", "shift_jis.csv"}),
        badUsage("UnknownOutputEncoding", {"--output-encoding", "utf-16", "shift_jis.csv"}),
        badUsage("UnknownLayout", {"--layout", "wide", "shift_jis.csv"}),
        badUsage("TerminalLayoutInShiftJis",
                 {"--output-encoding", "shift_jis", "--layout", "terminal", "shift_jis.csv"}),
        badUsage("QuotedTab", {"--quoted", "-f", "tab", "items.tsv"}),
        badUsage("TabQuoted", {"--format=tab", "--quoted", "items.tsv"}),
        CliCase{"Help", {"--help"}, "", "", 0, StartsWith("Usage: ruleweave-cli"), IsEmpty()},
        CliCase{"Version",
                {"--version"},
                "",
                "",
                0,
                Eq("ruleweave-cli " RULEWEAVE_VERSION "\n"),
                IsEmpty()}),
    [](const auto& info) { return std::string(info.param.name); });

// A table of many slices of output: UTF-8 output repeats the separator rule it
// converted once, Shift_JIS output converts every line; both are one text.
TEST(CliLargeTable, SameTextInBothOutputEncodings) {
    std::string input;
    for (int record = 0; record < 3000; ++record) {
        input += "品目" + std::to_string(record) + "," + std::to_string(record * 7) + ",ﾒﾓ\n";
    }
    for (const char* lineType : {"1", "4"}) {
        const RunResult utf8 = runCli({"-t", lineType, "--crlf"}, "", input);
        const RunResult shiftJis =
            runCli({"-t", lineType, "--crlf", "--output-encoding", "shift_jis"}, "", input);
        ASSERT_EQ(utf8.exitCode, 0);
        ASSERT_EQ(shiftJis.exitCode, 0);
        EXPECT_EQ(std::count(utf8.out.begin(), utf8.out.end(), '\n'), 2 * 3000 + 1);
        EXPECT_EQ(utf8.out, cp932ToUtf8(shiftJis.out)) << "line type " << lineType;
    }
}

// A regular file is read a piece at a time, a pipe whole: both give the same
// table, for text that spans many pieces and is decoded on the way.
TEST(CliSources, FileAndPipeGiveTheSameTable) {
    std::string utf8Records;
    for (int record = 0; record < 3000; ++record) {
        utf8Records +=
            "¥" + std::to_string(record) + ",〜ｶﾅ,\\x," + std::to_string(record * 3) + ".5\r\n";
    }
    const std::string inputs[] = {"\xef\xbb\xbf" + utf8Records, sjis(utf8Records),
                                  utf8Records + std::string(1, '\0') + "after,the,NUL\n"};
    for (const std::string& input : inputs) {
        for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
                 {}, {"--output-encoding", "shift_jis", "-t", "3"}, {"--layout", "terminal"}}) {
            const RunResult fromFile = runCli(arguments, "", input);
            const RunResult fromPipe = runCli(arguments, "", input, true);
            ASSERT_EQ(fromFile.exitCode, 0) << fromFile.err;
            EXPECT_EQ(std::count(fromFile.out.begin(), fromFile.out.end(), '\n'), 2 * 3000 + 1);
            EXPECT_EQ(fromFile.out, fromPipe.out);
            EXPECT_EQ(fromPipe.exitCode, 0);
        }
    }
}

// A table with ASCII rules (line type 4) of `records` one-line records: a
// line for each record and each rule, every one as long as the top rule, which
// has a '+' at each side of `columns` columns.
void expectTableShape(const std::string& out, int records, int columns, const std::string& name) {
    ASSERT_FALSE(out.empty()) << name;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2 * records + 1) << name;
    const std::size_t ruleLength = out.find('\n') + 1;
    EXPECT_EQ(std::count(out.begin(), out.begin() + static_cast<long>(ruleLength), '+'),
              columns + 1)
        << name;
    for (std::size_t start = 0; start < out.size(); start += ruleLength) {
        ASSERT_EQ(out.find('\n', start) + 1 - start, ruleLength) << name << " at byte " << start;
    }
}

struct BeyondLimitCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string input;
    int records;
    int columns;
    std::string holds;  // bytes of a record line
};

// Past each limit, in each format, from a file and through a pipe: refused as
// the desktop program refuses it, and printed whole with --no-limits.
TEST(CliNoLimits, TakesTextPastEachLimit) {
    const std::string x300(300, 'x');
    const std::string kana = repeated("あ", 200);  // 400 bytes in Shift_JIS
    const BeyondLimitCase cases[] = {
        {"records", {}, repeated("a,b\n", 6000), 6000, 2, "|a|b|"},
        {"records tab", {"-f", "tab"}, repeated("a\tb\n", 6000), 6000, 2, "|a|b|"},
        {"records quoted", {"--quoted"}, repeated("\"a,b\",c\n", 6000), 6000, 2, "|a,b|c|"},
        {"fields", {}, repeated("a,", 299) + "b\n", 1, 300, "|a|a|b|"},
        {"fields tab", {"-f", "tab"}, repeated("a\t", 299) + "b\n", 1, 300, "|a|a|b|"},
        {"fields quoted", {"--quoted"}, repeated("\"a\",", 299) + "b\n", 1, 300, "|a|a|b|"},
        {"field bytes", {}, "a," + x300 + "\nb\n", 2, 2, "|a|" + x300 + "|"},
        {"field bytes tab", {"-f", "tab"}, "a\t" + x300 + "\nb\n", 2, 2, "|a|" + x300 + "|"},
        {"field bytes quoted",
         {"--quoted"},
         "a,\"" + x300 + ",\"\"" + x300 + "\"\nb\n",
         2,
         2,
         "|a|" + x300 + ",\"" + x300 + "|"},
        {"kana", {"--output-encoding=shift_jis"}, "a," + kana + "\n", 1, 2, sjis(kana)},
    };
    for (const BeyondLimitCase& c : cases) {
        for (const bool throughPipe : {false, true}) {
            const std::string name = std::string(c.name) + (throughPipe ? " (pipe)" : " (file)");
            std::vector<std::string> arguments = c.arguments;
            arguments.insert(arguments.end(), {"-t", "4"});
            EXPECT_EQ(runCli(arguments, "", c.input, throughPipe).exitCode, 1) << name;
            arguments.push_back("--no-limits");
            const RunResult result = runCli(arguments, "", c.input, throughPipe);
            EXPECT_EQ(result.exitCode, 0) << name;
            EXPECT_THAT(result.err, IsEmpty()) << name;
            expectTableShape(result.out, c.records, c.columns, name);
            EXPECT_THAT(result.out, HasSubstr(c.holds)) << name;
        }
    }
}

// A NUL still ends a stream's text, a NUL code unit a UTF-16 stream's.
TEST(CliNoLimits, StreamEndsAtItsFirstNul) {
    const std::string texts[] = {std::string("a\nb\0c\n", 6), std::string("\xFF\xFE"
                                                                          "a\0\n\0b\0\0\0c\0\n\0",
                                                                          14)};
    for (const std::string& text : texts) {
        const RunResult result = runCli({"--no-limits", "-t", "4"}, "", text, true);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.out, "+-+\n|a|\n+-+\n|b|\n+-+\n");
    }
}

TEST(CliNoLimits, SaysWhyNoTemporaryFileCanBeMade) {
    const TempDir dir;
    const std::string missing = (dir.path() / "missing").string();
    const EnvironmentScope environment({{"TMPDIR", missing},
                                        {"LC_ALL", std::string("C.UTF-8")},
                                        {"LC_MESSAGES", std::nullopt},
                                        {"LANG", std::nullopt}});
    const RunResult result = runCli({"--no-limits"}, "", "a\n", true);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_THAT(result.out, IsEmpty());
    EXPECT_EQ(result.err, "ruleweave-cli: cannot keep standard input in a temporary file in '" +
                              missing + "': no such file\n");
}

struct SourceTextCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string input;
    std::string table;
};

// Gives each case's table from a file by name, read in pieces, and from a pipe, read whole.
void expectTablesFromFileAndPipe(const SourceTextCase& c) {
    SCOPED_TRACE(c.name);
    const RunResult fromFile = runCli(c.arguments, "", c.input);
    const RunResult fromPipe = runCli(c.arguments, "", c.input, true);
    EXPECT_EQ(fromFile.exitCode, 0) << fromFile.err;
    EXPECT_EQ(fromFile.out, c.table);
    EXPECT_EQ(fromPipe.exitCode, 0) << fromPipe.err;
    EXPECT_EQ(fromPipe.out, c.table);
}

// A lead byte whose next byte cannot end a character stands alone as "?": the
// separator, quote or line end after it keeps its meaning, in every scanner
// and layout. Valid pairs stay as they are.
TEST(CliSources, CarriageReturnsAloneEndTheLinesOfATextWithoutLineFeeds) {
    const std::string threeRecords =
        "+----+--+\n|Name|No|\n+----+--+\n|Cups|12|\n+----+--+\n|Mugs| 3|\n+----+--+\n";
    const SourceTextCase cases[] = {
        {"CSV", {"-t", "4"}, "Name,No\rCups,12\rMugs,3\r", threeRecords},
        {"TAB", {"-t", "4", "-f", "tab"}, "Name\tNo\rCups\t12\rMugs\t3", threeRecords},
        {"quoted", {"-t", "4", "--quoted"}, "\"Name\",No\r\"Cups\",12\rMugs,\"3\"\r", threeRecords},
        {"quoted cell of two lines",
         {"-t", "4", "--quoted"},
         "\"a\rb\",c\r",
         "+-+-+\n|a|c|\n|b| |\n+-+-+\n"},
        {"UTF-16",
         {"-t", "4"},
         std::string("\xFF\xFEN\0,\0N\0\r\0C\0,\0\x31\0\r\0", 18),
         "+-+-+\n|N|N|\n+-+-+\n|C|1|\n+-+-+\n"},
        // A line feed anywhere keeps every CR to be skipped.
        {"with a line feed", {"-t", "4"}, "a\rb\nc\n", "+--+\n|ab|\n+--+\n|c |\n+--+\n"},
    };
    for (const SourceTextCase& c : cases) {
        expectTablesFromFileAndPipe(c);
    }
}

// Quoted CSV through a pipe is cut at its records, not at its line feeds: a
// table of 3000 records of two lines each is the table of the file by name,
// and one of 6000 records is refused alike.
TEST(CliSources, QuotedStreamIsCutAtRecords) {
    for (const int records : {3000, 6000}) {
        std::string input;
        for (int record = 0; record < records; ++record) {
            input += "\"first line " + std::to_string(record) + "\nsecond\"," +
                     std::to_string(record) + "\n";
        }
        const RunResult fromFile = runCli({"--quoted", "-t", "4"}, "", input);
        const RunResult fromPipe = runCli({"--quoted", "-t", "4"}, "", input, true);
        EXPECT_EQ(fromFile.exitCode, records < 5000 ? 0 : 1) << fromFile.err;
        EXPECT_EQ(fromPipe.exitCode, fromFile.exitCode);
        EXPECT_EQ(std::count(fromFile.out.begin(), fromFile.out.end(), '\n'),
                  records < 5000 ? 3 * records + 1 : 0);
        EXPECT_EQ(fromPipe.out, fromFile.out);
        EXPECT_EQ(fromPipe.err, fromFile.err);
        // Quotes recognised read a stream to the same records.
        const RunResult recognised = runCli({"-f", "auto", "-t", "4"}, "", input, true);
        EXPECT_EQ(recognised.exitCode, fromFile.exitCode);
        EXPECT_EQ(recognised.out, fromFile.out) << records;
    }
}

TEST(CliSources, ALoneLeadByteLeavesTheNextByteItsMeaning) {
    const std::string twoCells = "+---+-+\n|ab?|x|\n+---+-+\n";
    const SourceTextCase cases[] = {
        {"comma", {"-t", "4"}, "ab\x84,x\n", twoCells},
        {"TAB", {"-t", "4", "-f", "tab"}, "ab\x84\tx\n", twoCells},
        {"closing quote", {"-t", "4", "--quoted"}, "\"ab\x84\",x\n", twoCells},
        {"quoted comma", {"-t", "4", "--quoted"}, "ab\x84,\"x\"\n", twoCells},
        {"line feed", {"-t", "4"}, "ab\x84\nx\n", "+---+\n|ab?|\n+---+\n|x  |\n+---+\n"},
        {"CR LF", {"-t", "4"}, "ab\x84\r\nx\r\n", "+---+\n|ab?|\n+---+\n|x  |\n+---+\n"},
        {"end of the text", {"-t", "4"}, "x,ab\x84", "+-+---+\n|x|ab?|\n+-+---+\n"},
        // A TAB in CSV is dropped, but the lead byte before it stays alone.
        {"dropped TAB", {"-t", "4"}, "ab\x84\tA,x\n", "+----+-+\n|ab?A|x|\n+----+-+\n"},
        {"Shift_JIS output", {"-t", "4", "--output-encoding", "shift_jis"}, "ab\x84,x\n", twoCells},
        // The lone byte once took the first byte of the rule after its cell.
        {"terminal layout", {"--layout", "terminal"}, "ab\x84,x\n", "┏━━━┳━┓\n┃ab?┃x┃\n┗━━━┻━┛\n"},
        // An unassigned pair once took the '|' after its cell.
        {"unassigned pair", {"-t", "4"}, "a\x85\x84,x\n", "+---+-+\n|a??|x|\n+---+-+\n"},
        // A second byte in the trail range that makes no character with its
        // lead byte is read again as a character of its own.
        {"unassigned pairs ending in trail-range bytes",
         {"-t", "4"},
         "\x85\x40,\x86\x41\n",
         "+--+--+\n|?@|?A|\n+--+--+\n"},
        {"valid pairs", {"-t", "4"}, "\x83\x81,\x95\x5c\n", "+--+--+\n|メ|表|\n+--+--+\n"},
    };
    for (const SourceTextCase& c : cases) {
        expectTablesFromFileAndPipe(c);
    }
}

// Shift_JIS output is written as the desktop program saves it, through
// Unicode: a character with two codes (the NEC-selected IBM extensions and
// their IBM codes, the NEC duplicates of JIS symbols) takes the standard one,
// from a file read in pieces as from a pipe.
TEST(CliSources, ShiftJisOutputWritesEachCharacterInItsStandardCode) {
    const std::vector<std::string> toShiftJis = {
        "-t", "4", "--input-encoding", "shift_jis", "--output-encoding", "shift_jis"};
    expectTablesFromFileAndPipe({"IBM extension and NEC symbol", toShiftJis,
                                 "\xed\x40,\x87\x9a,\xfa\x5c\n",
                                 "+--+--+--+\n|\xfa\x5c|\x81\xe6|\xfa\x5c|\n+--+--+--+\n"});
}

// tzdata's country names, UTF-8 with 2-byte Latin letters only: read as UTF-8
// as a file named (read in pieces), a file on standard input and a pipe (read
// whole). Code page 932 lacks ô, so the desktop layout has "?" for it; read as
// Shift_JIS, its bytes would be the half-width katakana "ﾃｴ".
TEST(CliSources, LatinCountryNamesAreReadAsUtf8) {
    const std::string names = readFile(fs::path(RULEWEAVE_TEST_DATA) / "iso3166.tab");
    ASSERT_THAT(names, HasSubstr("CI\tC\xc3\xb4te d'Ivoire\n"));
    const std::vector<std::string> options = {"--layout", "desktop", "-f", "tab", "-t", "4"};
    std::vector<std::string> named = options;
    named.push_back("iso3166.tab");
    const RunResult runs[] = {runCli(named, "", ""), runCli(options, "iso3166.tab", ""),
                              runCli(options, "", names, true)};
    for (const RunResult& run : runs) {
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_THAT(run.out, HasSubstr("|C?te d'Ivoire "));
        EXPECT_THAT(run.out, HasSubstr("|R?union "));
        EXPECT_THAT(run.out, Not(HasSubstr("ﾃｴ")));
        EXPECT_EQ(run.out, runs[0].out);
    }
    // The report names what became "?"; the terminal layout keeps it all.
    const EnvironmentScope english(messagesIn("C.UTF-8"));
    EXPECT_EQ(runCli(named, "", "").err,
              "ruleweave-cli: iso3166.tab: 5 characters that Shift_JIS cannot hold were written "
              "as \"?\"; the first is \"ü\" (U+00FC), line 19, field 1\n");
    const RunResult terminal = runCli({"--layout", "terminal", "-f", "tab", "-t", "4"}, "", names);
    for (const char* name : {"|Côte d'Ivoire ", "|Åland Islands ", "|Curaçao ", "|Réunion "}) {
        EXPECT_THAT(terminal.out, HasSubstr(name));
    }
    EXPECT_THAT(terminal.err, IsEmpty());
}

// A file on standard input is left at its end, as a program that reads it
// leaves it: what reads the same descriptor after it finds nothing more.
TEST(CliSources, StandardInputIsLeftAtItsEnd) {
    const std::string text = repeated("a,b\nc,d\n", 2000);
    std::FILE* in = fileHolding(text);
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    EXPECT_EQ(cli::run({}, in, out, err), 0);
    EXPECT_EQ(::lseek(::fileno(in), 0, SEEK_CUR), static_cast<off_t>(text.size()));
    for (std::FILE* file : {in, out, err}) {
        std::fclose(file);
    }
}

// Runs ruleweave-cli with standard output on a pseudo-terminal in raw mode
// (line feeds stay line feeds) and returns what the terminal received.
RunResult runOnTerminal(const std::vector<std::string>& arguments) {
    struct termios raw {};
    ::cfmakeraw(&raw);
    int master = -1;
    int terminal = -1;
    RunResult result;
    if (::openpty(&master, &terminal, nullptr, &raw, nullptr) != 0) {
        ADD_FAILURE() << "openpty failed";
        return result;
    }
    Process program;
    program.open(0, "/dev/null", O_RDONLY);
    program.dup(terminal, 1);
    program.start(cliWords(arguments));
    ::close(terminal);
    char buffer[4096];
    ssize_t got = 0;
    // Once the program has ended and its output is read, the read fails with EIO.
    while ((got = ::read(master, buffer, sizeof buffer)) > 0) {
        result.out.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(master);
    result.exitCode = program.finish();
    return result;
}

TEST(CliOnTerminal, AutoPicksTheTerminalLayoutForUtf8Output) {
    struct TerminalCase {
        std::vector<std::string> arguments;
        std::string expected;
    };
    const TerminalCase cases[] = {
        {{"shift_jis.csv"}, kCsvTerminalTable},
        {{"--layout=auto", "--crlf", "utf8.csv"}, withCrlf(kCsvTerminalTable)},
        {{"--ambiguous-wide", "shift_jis.csv"}, kCsvTable},
        {{"--layout", "desktop", "shift_jis.csv"}, kCsvTable},
        // Shift_JIS bytes are no terminal text: auto keeps the desktop layout.
        {{"--output-encoding", "shift_jis", "shift_jis.csv"}, sjis(kCsvTable)},
    };
    for (const TerminalCase& c : cases) {
        const RunResult result = runOnTerminal(c.arguments);
        EXPECT_EQ(result.exitCode, 0) << c.arguments.front();
        EXPECT_EQ(result.out, c.expected) << c.arguments.front();
    }
}

// Quoted CSV lines up in the terminal layout, chosen on a terminal or asked
// for, cells of several lines and characters beyond Shift_JIS included.
TEST(CliOnTerminal, QuotedCsvLinesUpInTheTerminalLayout) {
    const std::string expected =
        "┌──────┬────────┬──┐\n"
        "│Name  │Note    │No│\n"
        "├──────┼────────┼──┤\n"
        "│Café  │two     │ 1│\n"
        "│      │lines 😀│  │\n"
        "├──────┼────────┼──┤\n"
        "│한국어│简体    │22│\n"
        "└──────┴────────┴──┘\n";
    const RunResult onTerminal = runOnTerminal({"--quoted", "-t", "2", "unicode_quoted.csv"});
    EXPECT_EQ(onTerminal.exitCode, 0);
    EXPECT_EQ(onTerminal.out, expected);
    const RunResult asked =
        runCli({"--quoted", "--layout", "terminal", "-t", "2", "unicode_quoted.csv"}, "", "");
    EXPECT_EQ(asked.out, expected);
    EXPECT_THAT(asked.err, IsEmpty());
}

// Nothing changes without a word: bytes that are not UTF-8, under
// --input-encoding utf-8 or after a byte-order mark, are counted and the
// first one's place given; a text cut at a NUL names the NUL's line. From a
// file read in pieces, a pipe read whole and a stream kept in a temporary
// file alike, and with the table and exit status as they were.
TEST(CliSources, WhatALoaderChangedIsReported) {
    const EnvironmentScope english(messagesIn("C.UTF-8"));
    struct ReportCase {
        const char* name;
        std::vector<std::string> arguments;
        std::string input;
        std::string table;
        std::string report;  // after "ruleweave-cli: FILE: "
    };
    const ReportCase cases[] = {
        {"bytes that are not UTF-8",
         {"-t", "4", "--input-encoding", "utf-8"},
         "a,b\nc,x\xff\xfe\ny,\x80\n",
         "+-+---+\n|a|b  |\n+-+---+\n|c|x??|\n+-+---+\n|y|?  |\n+-+---+\n",
         "3 bytes that are not UTF-8 were written as \"?\"; the first is on line 2, field 2"},
        {"one, kept in UTF-8",
         {"-t", "4", "--input-encoding", "utf-8", "--layout", "terminal"},
         "表,\xe8\xa1\n",
         "+--+-+\n|表|?|\n+--+-+\n",
         "2 bytes that are not UTF-8 were written as \"?\"; the first is on line 1, field 2"},
        {"after a byte-order mark",
         {"-t", "4"},
         "\xef\xbb\xbf"
         "a,\xc3(\n",
         "+-+--+\n|a|?(|\n+-+--+\n",
         "1 byte that is not UTF-8 was written as \"?\": line 1, field 2"},
        {"NUL within a line",
         {"-t", "4"},
         std::string("a,b\nc,d\0e\nf\n", 12),
         "+-+-+\n|a|b|\n+-+-+\n|c|d|\n+-+-+\n",
         "the text ends at a NUL byte on line 2; the rest was not read"},
        {"NUL starting a line",
         {"-t", "4"},
         std::string("a,b\n\0ELF", 8),
         "+-+-+\n|a|b|\n+-+-+\n",
         "the text ends at a NUL byte on line 2; the rest was not read"},
    };
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool spooled : {false, true}) {
            std::vector<std::string> arguments = c.arguments;
            if (spooled) {
                arguments.push_back("--no-limits");
            }
            const RunResult fromFile = runCli(arguments, "", c.input);
            const RunResult fromPipe = runCli(arguments, "", c.input, true);
            for (const RunResult& run : {fromFile, fromPipe}) {
                EXPECT_EQ(run.exitCode, 0);
                EXPECT_EQ(run.out, c.table);
                EXPECT_EQ(run.err, "ruleweave-cli: -: " + c.report + "\n");
            }
        }
    }
    // Valid text, and bytes that are not UTF-8 read as Shift_JIS, say nothing.
    for (const std::string input : {"a,b\n", "\xff,b\n"}) {
        EXPECT_THAT(runCli({}, "", input).err, IsEmpty()) << input;
    }
}

// Control characters in a cell never reach a terminal: in the terminal
// layout, and in any layout written to one, each is shown in caret notation
// and counted at that width, so that an escape sequence from a CSV neither
// acts nor pulls its row out of line. Elsewhere the desktop layout's bytes
// stay as they were.
TEST(CliControls, ShownInTheTerminalLayoutNeverSent) {
    const SourceTextCase cases[] = {
        {"title and bell",
         {"--layout", "terminal"},
         "a,x\x1b]0;pwned\x07"
         "b\n",
         "┏━┳━━━━━━━━━━━━━━┓\n┃a┃x^[]0;pwned^Gb┃\n┗━┻━━━━━━━━━━━━━━┛\n"},
        {"C1 and DEL, beside kanji",
         {"--layout", "terminal", "-t", "4"},
         "x\xc2\x9b"
         "31m\x7f,表\x1bz\n",
         "+---------+-----+\n|x^[[31m^?|表^[z|\n+---------+-----+\n"},
        // A caret form is one cluster: never cut.
        {"wrapped",
         {"--layout", "terminal", "-t", "4", "--max-width", "4"},
         "ab\x1b[2Jcd,1\n",
         "+----+-+\n|ab^[|1|\n|[2Jc| |\n|d   | |\n+----+-+\n"},
        {"wrapped, kept in UTF-8",
         {"--layout", "terminal", "-t", "4", "--max-width", "4"},
         "表\x1b[2Jcd,1\n",
         "+----+-+\n|表^[|1|\n|[2Jc| |\n|d   | |\n+----+-+\n"},
        {"desktop layout to a pipe",
         {"--layout", "desktop", "-t", "4"},
         "a,x\x1b"
         "b\n",
         "+-+---+\n|a|x\x1b"
         "b|\n+-+---+\n"},
    };
    for (const SourceTextCase& c : cases) {
        expectTablesFromFileAndPipe(c);
    }
}

// Controls are looked for a piece of the text at a time: one far past the
// first pieces, in a text of CR LFs and dropped TABs, is shown and widens its
// column as its caret form does, from a file as from a pipe.
TEST(CliControls, ShownAndCountedPastTheFirstPieces) {
    std::string text;
    for (int record = 0; record < 4000; ++record) {
        text += std::string(30, 'x') + ",c\r\n";  // 136 KB in all
    }
    text += "a\x1b" + std::string(29, 'b') + "\t,c\r\n";
    const TempDir folder;
    const std::string file = folder.write("late-control.csv", text).string();
    std::string rule;
    for (int column = 0; column < 32; ++column) {
        rule += "━";
    }
    const std::string ending = "┃a^[" + std::string(29, 'b') + "┃c┃\n┗" + rule + "┻━┛\n";
    for (const bool throughPipe : {false, true}) {
        const RunResult result = throughPipe ? runCli({"--layout", "terminal"}, "", text, true)
                                             : runCli({"--layout", "terminal", file}, "", "");
        EXPECT_EQ(result.exitCode, 0) << throughPipe;
        ASSERT_GE(result.out.size(), ending.size());
        EXPECT_EQ(result.out.substr(result.out.size() - ending.size()), ending) << throughPipe;
        EXPECT_EQ(result.out.substr(0, result.out.find('\n')), "┏" + rule + "┳━┓") << throughPipe;
    }
}

TEST(CliControls, ShownInEveryLayoutOnATerminal) {
    const TempDir folder;
    const std::string file = folder.write("controls.csv", "a,x\x1b[31mb\n").string();
    const std::string shown = "|a|x^[[31mb|\n";
    for (const char* layout : {"auto", "terminal", "desktop"}) {
        const RunResult result = runOnTerminal({"-t", "4", "--layout", layout, file});
        EXPECT_EQ(result.exitCode, 0) << layout;
        EXPECT_EQ(result.out, "+-+--------+\n" + shown + "+-+--------+\n") << layout;
    }
    // Wrapped in Shift_JIS bytes, the caret form taking two.
    const RunResult wrapped =
        runOnTerminal({"-t", "4", "--layout", "desktop", "--max-width", "4", file});
    EXPECT_EQ(wrapped.out, "+-+----+\n|a|x^[ |\n| |[31m|\n| |b   |\n+-+----+\n");
}

// The terminal layout prints every character of a Unicode source; where
// Shift_JIS is the measure or the output, what it cannot hold is written as
// "?" and said once on standard error, with the first one's place.
TEST(CliUnicode, NoCharacterIsLostWithoutAWord) {
    const std::string source = "Name,Word\nsmile,😀\nlatin,Côte é\n";
    const EnvironmentScope english(messagesIn("C.UTF-8"));
    const RunResult terminal = runCli({"--layout", "terminal", "-t", "4"}, "", source);
    EXPECT_EQ(terminal.out,
              "+-----+------+\n|Name |Word  |\n+-----+------+\n|smile|😀    |\n"
              "+-----+------+\n|latin|Côte é|\n+-----+------+\n");
    EXPECT_THAT(terminal.err, IsEmpty());

    // The desktop layout's table is that of the text with "?" in their place.
    const std::string report =
        "ruleweave-cli: -: 3 characters that Shift_JIS cannot hold were written as \"?\"; the "
        "first is \"😀\" (U+1F600), line 2, field 2\n";
    const RunResult questionMarks =
        runCli({"-t", "4"}, "", "Name,Word,漢\nsmile,?\nlatin,C?te ?\n");
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"-t", "4"},
          std::vector<std::string>{"-t", "4", "--output-encoding", "shift_jis"}}) {
        const RunResult desktop = runCli(arguments, "", "Name,Word,漢\nsmile,😀\nlatin,Côte é\n");
        EXPECT_EQ(desktop.exitCode, 0);
        EXPECT_EQ(desktop.err, report);
        EXPECT_EQ(desktop.out, arguments.size() == 2 ? questionMarks.out : sjis(questionMarks.out));
    }

    // One character, a file by name, Japanese messages.
    const EnvironmentScope japanese(messagesIn("ja_JP.UTF-8"));
    const RunResult named = runCli({"unicode_quoted.csv"}, "", "");
    EXPECT_EQ(named.err,
              "ruleweave-cli: unicode_quoted.csv: Shift_JIS にない文字 6 個を \"?\" "
              "にしました。最初の文字は 2 行目 1 番目のフィールドの \"é\" (U+00E9) です\n");
    const RunResult one = runCli({}, "", "a,b\n𠮷,c\n");
    EXPECT_EQ(one.err,
              "ruleweave-cli: -: Shift_JIS にない文字 1 個を \"?\" にしました: 2 行目 1 "
              "番目のフィールドの \"𠮷\" (U+20BB7)\n");
    // Nothing replaced, nothing said.
    EXPECT_THAT(runCli({}, "", "a,漢字\n").err, IsEmpty());
}

// Streams that never end, and a FIFO no program writes to: each run ends at
// once, with little memory.
struct StreamRun {
    int exitCode = -1;
    std::string out;
    std::string err;
    long peakKiB = -1;  // the largest resident size of ruleweave-cli
};

// Runs ruleweave-cli with standard input fed through a pipe by `feeder`, a
// command whose own standard input is /dev/zero (none: the pipe stays empty).
StreamRun runOnStream(const std::vector<std::string>& arguments,
                      const std::vector<std::string>& feeder) {
    StreamRun run;
    const TempDir dir;
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe2 failed";
        return run;
    }
    Process feeding;
    if (!feeder.empty()) {
        feeding.open(0, "/dev/zero", O_RDONLY);
        feeding.dup(pipeEnds[1], 1);
        feeding.start(feeder);
    }
    ::close(pipeEnds[1]);

    Process converting;
    converting.dup(pipeEnds[0], 0);
    converting.open(1, dir.path() / "stdout", O_WRONLY | O_CREAT | O_TRUNC);
    converting.open(2, dir.path() / "stderr", O_WRONLY | O_CREAT | O_TRUNC);
    converting.start(cliWords(arguments));
    ::close(pipeEnds[0]);
    run.exitCode = converting.finish();
    run.peakKiB = converting.peakKiB();
    // With its reader gone, the feeder ends at its next write.
    if (!feeder.empty()) {
        feeding.finish();
    }
    run.out = readFile(dir.path() / "stdout");
    run.err = readFile(dir.path() / "stderr");
    return run;
}

constexpr long kPeakLimitKiB = 128'000'000 / 1024;  // 128 MB

// Kept in a temporary file or not, a stream of zeros is an empty text, cut
// at its first NUL, and said to be.
TEST(CliStreams, DevZeroEndsAtTheFirstNul) {
    const EnvironmentScope english(messagesIn("C.UTF-8"));
    for (const char* limits : {"--layout=desktop", "--no-limits"}) {
        const StreamRun run = runOnStream({limits, "/dev/zero"}, {});
        EXPECT_EQ(run.exitCode, 0) << limits;
        EXPECT_EQ(run.out, "┏┓\n┃┃\n┗┛\n") << limits;
        EXPECT_EQ(run.err,
                  "ruleweave-cli: /dev/zero: the text ends at a NUL byte on line 1; the rest was "
                  "not read\n")
            << limits;
        EXPECT_LE(run.peakKiB, kPeakLimitKiB) << limits;
    }
}

TEST(CliStreams, EndlessRecordsEndWithTheRecordsMessage) {
    const EnvironmentScope english(messagesIn("C.UTF-8"));
    const StreamRun run = runOnStream({}, {"yes", "a,b"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.out, IsEmpty());
    EXPECT_EQ(run.err,
              "-" + kRecordsText +
                  added("line 5000: record 5000 is past the limit of 4999 records" + kLifted));
    EXPECT_LE(run.peakKiB, kPeakLimitKiB);
}

TEST(CliStreams, EndlessCarriageReturnsEndWithTheGeneralText) {
    const EnvironmentScope english(messagesIn("C.UTF-8"));
    const StreamRun run = runOnStream({"-"}, {"tr", "\\000", "\\r"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.out, IsEmpty());
    EXPECT_EQ(run.err,
              "-" + kGeneralText +
                  added("more than 64 MiB of text from a stream, the most it may bring" + kLifted));
    EXPECT_LE(run.peakKiB, kPeakLimitKiB);
}

// With --no-limits a stream past 64 MiB is kept in a temporary file no other
// program sees: nothing is left in the temporary folder.
TEST(CliStreams, NoLimitsKeepsALongStreamInAnUnlinkedFile) {
    const TempDir dir;
    const EnvironmentScope temporary({{"TMPDIR", dir.path().string()}});
    // 65 lines of 1 MiB (carriage returns, skipped), then a record.
    const StreamRun run = runOnStream(
        {"--no-limits", "-t", "4"},
        {"sh", "-c",
         "for i in $(seq 65); do head -c 1048576 | tr '\\000' '\\r'; echo; done; echo a,b"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "+-+-+\n" + repeated("| | |\n+-+-+\n", 65) + "|a|b|\n+-+-+\n");
    EXPECT_THAT(run.err, IsEmpty());
    EXPECT_LE(run.peakKiB, kPeakLimitKiB);
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(CliStreams, FifoWithoutAWriterIsEmpty) {
    const TempDir dir;
    const fs::path fifo = dir.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const StreamRun run = runOnStream({fifo.string()}, {});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "┏┓\n┃┃\n┗┛\n");
    EXPECT_THAT(run.err, IsEmpty());
    EXPECT_LE(run.peakKiB, kPeakLimitKiB);
}

// A regular file is read to its end: a text no stream may bring converts from a file.
TEST(CliStreams, RegularFileIsNotLimited) {
    const TempDir dir;
    const fs::path file = dir.write("returns.csv", std::string(65 << 20, '\r') + "a,b\n");
    const RunResult result = runCli({file.string(), "-t", "4"}, "", "");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "+-+-+\n|a|b|\n+-+-+\n");
}

// A file whose length reads 0 is read to its end all the same, in pieces or whole.
TEST(CliSources, FileOfLengthZeroIsReadToItsEnd) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"/proc/self/status"},
          std::vector<std::string>{"--quoted", "/proc/self/status"}}) {
        const RunResult result = runCli(arguments, "", "");
        EXPECT_EQ(result.exitCode, 0) << arguments[0];
        EXPECT_THAT(result.out, HasSubstr("Name:")) << arguments[0];
        EXPECT_THAT(result.out, HasSubstr("VmRSS")) << arguments[0];
    }
}

TEST(CliSources, SymbolicLinkLoopHasItsOwnMessage) {
    std::string pattern = (fs::temp_directory_path() / "ruleweave-loop-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    fs::create_symlink("second.csv", dir / "first.csv");
    fs::create_symlink("first.csv", dir / "second.csv");
    const RunResult result = runCli({(dir / "first.csv").string()}, "", "");
    fs::remove_all(dir);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_THAT(result.err, StartsWith("シンボリックリンクの階層が多すぎる\n"));
}

// Help and version that cannot be written (a full disk, a closed output) are bad usage.
TEST(CliUsage, HelpThatCannotBeWrittenEndsWithStatus2) {
    for (const char* option : {"--help", "--version"}) {
        for (const bool closed : {false, true}) {
            SCOPED_TRACE(std::string(option) + (closed ? " closed" : " /dev/full"));
            Process program;
            if (closed) {
                program.close(1);
            } else {
                program.open(1, "/dev/full", O_WRONLY);
            }
            program.start(cliWords({option}));
            EXPECT_EQ(program.finish(), 2);
        }
    }
}

// A text that memory cannot hold is refused with the general message: a
// 24 MiB file is read whole (UTF-16 is) by a program given as much memory in
// all.
TEST(CliSources, TextTooLargeForMemoryIsRejected) {
    std::string pattern = (fs::temp_directory_path() / "ruleweave-large-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    const fs::path file = dir / "large.csv";
    {
        std::ofstream text(file, std::ios::binary);
        text << "\xFF\xFE";
        const std::string records = repeated(std::string("a\0,\0b\0\n\0", 8), 1 << 15);
        for (int i = 0; i < 96; ++i) {
            text << records;
        }
    }
    Process program;
    program.open(1, dir / "stdout", O_WRONLY | O_CREAT | O_TRUNC);
    program.open(2, dir / "stderr", O_WRONLY | O_CREAT | O_TRUNC);
    const EnvironmentScope english(messagesIn("C.UTF-8"));
#ifdef __SANITIZE_ADDRESS__
    // The sanitizer's own limit: an address-space limit would stop the sanitizer itself.
    // Its warning about the refused allocation goes to a log of its own, away from our stderr.
    const std::string options = "max_allocation_size_mb=4:allocator_may_return_null=1:log_path=" +
                                (dir / "sanitizer").string();
    ::setenv("ASAN_OPTIONS", options.c_str(), 1);
    program.start(cliWords({file.string()}));
    ::unsetenv("ASAN_OPTIONS");
#else
    program.start(
        {"prlimit", "--as=" + std::to_string(24 << 20), "--", RULEWEAVE_CLI_PATH, file.string()});
#endif
    const int exitCode = program.finish();
    const std::string out = readFile(dir / "stdout");
    const std::string err = readFile(dir / "stderr");
    fs::remove_all(dir);
    EXPECT_EQ(exitCode, 1);
    EXPECT_THAT(out, IsEmpty());
    EXPECT_EQ(err, file.string() + kGeneralText + added("the text does not fit in memory"));
}

// A spreadsheet's UTF-16 export converts as its UTF-8 export does.
TEST(CliUtf16, GivesTheSameTableAsUtf8) {
    const std::string asciiTable = "+----+--+\n|Name|No|\n+----+--+\n|Cups|12|\n+----+--+\n";
    struct Case {
        std::vector<std::string> arguments;
        std::string expected;
    };
    const Case cases[] = {
        {{"utf16le_bom.csv"}, kCsvTable},
        {{"utf16be_bom.csv"}, kCsvTable},
        {{"--input-encoding", "utf-16", "utf16be_bom.csv"}, kCsvTable},
        {{"-t", "4", "ascii.csv"}, asciiTable},
        {{"-t", "4", "utf16le_ascii.csv"}, asciiTable},
        {{"-t", "4", "utf16be_ascii.csv"}, asciiTable},
        {{"-t", "4", "--input-encoding", "utf-16", "utf16le_ascii.csv"}, asciiTable},
    };
    for (const Case& c : cases) {
        const RunResult result = runCli(c.arguments, "", "");
        EXPECT_EQ(result.exitCode, 0) << c.arguments.back();
        EXPECT_EQ(result.out, c.expected) << c.arguments.back();
    }
    // Standard input too.
    const RunResult piped = runCli({}, "utf16le_bom.csv", "");
    EXPECT_EQ(piped.out, kCsvTable);
}

// Look-alike characters come back in the form the input held; with both
// forms of a pair in the input, the standard decoding stays. Shift_JIS output
// is the same either way.
TEST(CliLookAlikes, ComeBackAsTheyCameIn) {
    struct Pair {
        std::string standard;
        std::string other;
    };
    const Pair pairs[] = {{"\\", "¥"}, {"～", "〜"}, {"－", "−"}, {"∥", "‖"},
                          {"￠", "¢"}, {"￡", "£"},  {"￢", "¬"}, {"―", "—"}};
    const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        for (std::size_t at = text.find(from); at != std::string::npos;
             at = text.find(from, at + to.size())) {
            text.replace(at, from.size(), to);
        }
        return text;
    };
    for (const Pair& pair : pairs) {
        const RunResult standard = runCli({"-t", "4"}, "", "x," + pair.standard + "1\n");
        ASSERT_THAT(standard.out, HasSubstr("|" + pair.standard + "1|")) << pair.standard;
        const RunResult other = runCli({"-t", "4"}, "", "x," + pair.other + "1\n");
        EXPECT_EQ(other.out, replaced(standard.out, pair.standard, pair.other)) << pair.other;
        const RunResult both =
            runCli({"-t", "4"}, "", "x," + pair.other + "1," + pair.standard + "2\n");
        EXPECT_THAT(both.out, HasSubstr("|" + pair.standard + "1|" + pair.standard + "2|"))
            << pair.other;
        const std::vector<std::string> toShiftJis = {"-t", "4", "--output-encoding", "shift_jis"};
        EXPECT_EQ(runCli(toShiftJis, "", "x," + pair.other + "1\n").out,
                  runCli(toShiftJis, "", "x," + pair.standard + "1\n").out)
            << pair.other;
    }
}

// In the terminal layout a cell is as wide as the form printed: ¢ takes one
// column where ￠ takes two.
TEST(CliLookAlikes, TerminalLayoutMeasuresTheFormPrinted) {
    const RunResult result = runCli({"--layout", "terminal", "-t", "4"}, "", "¢,x\nab,y\n");
    EXPECT_EQ(result.out, "+--+-+\n|¢ |x|\n+--+-+\n|ab|y|\n+--+-+\n");
}

TEST(CliAutoFormat, ReadsPlainTabTextAsTab) {
    struct Case {
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        {"a\tb\n1\t2\n", "+-+-+\n|a|b|\n+-+-+\n|1|2|\n+-+-+\n"},
        {"a,b\n", "+-+-+\n|a|b|\n+-+-+\n"},
        // A comma in the first record: CSV, where TABs are dropped.
        {"a\tb,c\n", "+--+-+\n|ab|c|\n+--+-+\n"},
        // A comma between digits groups a number, as a spreadsheet shows it.
        {"Pen\t1,200\n", "+---+-----+\n|Pen|1,200|\n+---+-----+\n"},
        // Every record has three fields between TABs, not between commas.
        {"品名\t単価(円, 税込)\t数量\nペン\t1,200\t3\n",
         "+----+--------------+----+\n|品名|単価(円, 税込)|数量|\n+----+--------------+----+\n"
         "|ペン|         1,200|   3|\n+----+--------------+----+\n"},
    };
    for (const Case& c : cases) {
        const RunResult result = runCli({"-f", "auto", "-t", "4"}, "", c.input);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.out, c.expected) << c.input;
    }
    // Quoted CSV stays quoted where the text is not plainly TAB-separated.
    EXPECT_EQ(runCli({"-f", "auto", "--quoted", "-t", "4"}, "", "\"a,b\",c\n").out,
              "+---+-+\n|a,b|c|\n+---+-+\n");
    // The last format named counts.
    EXPECT_EQ(runCli({"-f", "auto", "-f", "csv", "-t", "4"}, "", "a\tb\n").out,
              "+--+\n|ab|\n+--+\n");
}

// Spreadsheet exports with quoted fields, from a file and from a pipe; the
// plain reading, asked for, splits them at every comma.
TEST(CliAutoFormat, ReadsSpreadsheetExportsAsQuotedCsv) {
    for (const char* file : kSpreadsheetExports) {
        const RunResult fromFile = runCli({"-f", "auto", "-t", "4", file}, "", "");
        EXPECT_EQ(fromFile.exitCode, 0) << file;
        EXPECT_EQ(fromFile.out, kSpreadsheetExportsTable) << file;
        const RunResult piped = runCli({"-f", "auto", "-t", "4"}, "",
                                       readFile(fs::path(RULEWEAVE_TEST_DATA) / file), true);
        EXPECT_EQ(piped.out, kSpreadsheetExportsTable) << file;
        EXPECT_NE(runCli({"-t", "4", file}, "", "").out, kSpreadsheetExportsTable) << file;
    }
}

// The program itself answers as its entry point does: the table on standard
// output, the message on standard error, and the exit status.
TEST(CliProgram, ExitsWithTheEntryPointsStatusAndStreams) {
    const std::vector<std::vector<std::string>> runs = {
        {"-t", "4", "shift_jis.csv"}, {"columns_256.csv"}, {"missing.csv"}, {"--bogus"}};
    for (const std::vector<std::string>& arguments : runs) {
        const TempDir dir;
        Process program;
        program.open(0, "/dev/null", O_RDONLY);
        program.open(1, dir.path() / "stdout", O_WRONLY | O_CREAT | O_TRUNC);
        program.open(2, dir.path() / "stderr", O_WRONLY | O_CREAT | O_TRUNC);
        program.start(cliWords(arguments));
        const int exitCode = program.finish();
        const RunResult inProcess = runCli(arguments, "", "");
        EXPECT_EQ(exitCode, inProcess.exitCode) << arguments.back();
        EXPECT_EQ(readFile(dir.path() / "stdout"), inProcess.out) << arguments.back();
        EXPECT_EQ(readFile(dir.path() / "stderr"), inProcess.err) << arguments.back();
    }
}

}  // namespace
}  // namespace ruleweave::test
