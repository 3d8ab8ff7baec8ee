/*
 * Turns the words of a command line into an Options value, or into one message that says why they
 * were refused. A single table describes the options; parseOptions derives getopt_long's tables
 * from it, then looks up each code that comes back and lets the table entry check its value and
 * store it. Combinations that exclude each other are tested only after the whole scan, since
 * options may come in any order. The scan runs on getopt's global variables, so two calls must not
 * overlap in different threads.
 */
#include "cli_options.h"

#include <getopt.h>

#include <algorithm>
#include <string_view>

namespace ruleweave::cli {

// Plain text that nothing derives from kOptionSpecs: a new option, value or default has to be
// written both here and there. The text is in English whatever the locale, unlike the messages
// built with worded.
const char* const kUsage =
    "Usage: ruleweave-cli [OPTIONS] [FILE]\n"
    "Turns CSV or TAB-separated text into a table framed with ruled lines.\n"
    "Reads FILE, or standard input when FILE is absent or \"-\".\n"
    "\n"
    "  -f, --format csv|tab|auto|table   input format (default csv); auto, from the\n"
    "                                    first 50 records within 64 KiB: TAB when\n"
    "                                    splitting them at TABs gives each the same\n"
    "                                    number of fields (2 or more) and splitting\n"
    "                                    them at commas does not, or gives fewer (a\n"
    "                                    comma between digits, \"1,200\", splits\n"
    "                                    nothing); where neither tells, TAB when the\n"
    "                                    first record holds a TAB and no comma but\n"
    "                                    between digits; otherwise CSV, quoted as\n"
    "                                    --quoted reads it when a field opens with a\n"
    "                                    quote that closes after a comma, a doubled\n"
    "                                    quote or a line break; table: the first\n"
    "                                    ruled or Markdown table in the text, read\n"
    "                                    back into its cells (to restyle it)\n"
    "      --to table|csv|tab            output: a ruled table (default), or the\n"
    "                                    cells alone as CSV (RFC 4180, quoted where a\n"
    "                                    cell holds a comma, a quote or a line break)\n"
    "                                    or as TAB text\n"
    "  -t, --line-type 1|2|3|4           1 heavy, 2 light, 3 heavy outer and light inner,\n"
    "                                    4 ASCII (default 1)\n"
    "      --input-encoding auto|shift_jis|utf-8|utf-16\n"
    "                                    auto (default): UTF-16 with its byte-order\n"
    "                                    mark or zero bytes, UTF-8 with a byte-order mark,\n"
    "                                    Shift_JIS when not valid UTF-8, UTF-8 when it\n"
    "                                    holds a 3- or 4-byte sequence, else UTF-8 only\n"
    "                                    when Shift_JIS holds every character or one\n"
    "                                    sits beside an ASCII letter, as in a Latin word\n"
    "      --output-encoding shift_jis|utf-8  (default utf-8)\n"
    "      --crlf                        end every line with CR LF, as the desktop\n"
    "                                    program saves\n"
    "      --quoted                      quoted CSV, as spreadsheets write it: commas,\n"
    "                                    doubled quotes and line breaks inside quotes\n"
    "      --layout auto|desktop|terminal\n"
    "                                    desktop: widths in Shift_JIS bytes, as the\n"
    "                                    desktop program; terminal: widths in the\n"
    "                                    columns a terminal draws, every character\n"
    "                                    kept (UTF-8 output); auto: terminal when\n"
    "                                    standard output is a terminal and UTF-8,\n"
    "                                    else desktop (default)\n"
    "      --ambiguous-wide              terminal layout: ambiguous-width characters\n"
    "                                    (box drawing, ①, ○) take two columns\n"
    "      --no-limits                   no limit on records, fields or bytes in a\n"
    "                                    field; a stream of any length is kept in a\n"
    "                                    temporary file (in $TMPDIR or /tmp)\n"
    "      --rules all|heading           all: a rule between every two records\n"
    "                                    (default); heading: one rule, under the\n"
    "                                    first record\n"
    "      --markdown                    a Markdown (GitHub) pipe table in UTF-8: the\n"
    "                                    first record as its heading, numbers aligned\n"
    "                                    right; -t, --rules, --max-width and --fit do\n"
    "                                    not apply\n"
    "      --max-width N                 wrap a cell wider than N (2 or more, in the\n"
    "                                    layout's units) onto further lines, at a\n"
    "                                    space where it has one; numbers never wrap\n"
    "      --fit N                       make every line at most N wide (76 for a\n"
    "                                    mail) by wrapping the widest text columns;\n"
    "                                    numbers never wrap; says so on standard\n"
    "                                    error where the table is still wider\n"
    "      --mail-safe                   characters a Japanese mail breaks (outside\n"
    "                                    JIS X 0208) in mail-safe forms: ① → (1),\n"
    "                                    ㈱ → (株), ㍉ → ミリ, ﾃｽﾄ → テスト; those with\n"
    "                                    none (IBM extension kanji) kept and said on\n"
    "                                    standard error\n"
    "      --numbers plain|japanese      the cells aligned right as numbers: plain\n"
    "                                    (default): digits, \",\" \".\" \"+\" \"-\" only,\n"
    "                                    as the desktop program's rule; japanese:\n"
    "                                    numbers as Japanese offices write them,\n"
    "                                    grouped by 3, half- or full-width, with\n"
    "                                    + - − ▲ △, ¥ ￥ $ € or 円, % or in (), and\n"
    "                                    dates and times (2025/04/10, 2025年4月10日,\n"
    "                                    9:30), while 03-1234-5678 or 1.2.3 are text\n"
    "  -h, --help                        show this help\n"
    "      --version                     show the version\n"
    "\n"
    "A value follows its option as \"-t2\", \"-t 2\", \"--line-type=2\" or\n"
    "\"--line-type 2\"; a long option may be shortened while it stays unambiguous\n"
    "(--form=tab); \"--\" ends the options.\n"
    "\n"
    "Limits, as in the desktop program: at most 4999 records, 255 fields in a\n"
    "record and 255 bytes in a field; a stream (a pipe, standard input) is read\n"
    "through its 5000th line and up to 64 MiB. A refusal names the line and the\n"
    "field that broke a limit. --no-limits lifts them all.\n"
    "\n"
    "Exit status: 0 table printed, 1 text rejected, 2 bad usage or unreadable file.\n";

namespace {

// A width given in decimal digits; -1 for an empty value or one with any
// other character. Past any column's width a larger one changes nothing, so
// it is kept small.
int widthValue(std::string_view value) {
    // Applied after each digit, which also keeps the arithmetic within int: the largest step is
    // 100000 * 10 + 9, however many digits follow.
    constexpr int kLargest = 100000;
    // Without this test an empty value would come out as 0, a width, and not as the -1 that marks
    // something that is no number.
    if (value.empty()) {
        return -1;
    }
    int width = 0;
    for (const char digit : value) {
        if (digit < '0' || digit > '9') {
            return -1;
        }
        // "250000" grows to 25000 and then stops at 100000, while "007" is 7. Signs and spaces are
        // no digits, so "+5" is refused above.
        width = std::min(width * 10 + (digit - '0'), kLargest);
    }
    return width;
}

// One option: its long name, its short letter (0 for none), the values it
// takes as messages list them (nullptr for an option without a value), and
// what it does; `apply` is false where the value is not one it takes.
struct OptionSpec {
    // Without the leading dashes, as getopt_long wants it; longName adds them for messages.
    const char* name;
    // Must differ from every other letter in the table, because specOfCode returns the first entry
    // with a code, and must not be '?' or ':', which getopt_long returns for errors.
    char letter;
    // This also decides whether getopt_long asks for a value. An entry with nullptr must have an
    // apply that cannot fail, since the message for a refused value reads this list.
    const char* values;
    // A plain function pointer, so the lambdas in the table cannot capture anything. Those of
    // options without a value return the assignment itself, which sets the flag and reports
    // success at once.
    bool (*apply)(Options& options, std::string_view value);
};

// The order is free as far as parsing goes: codes of long-only options come from the index and are
// computed anew wherever they are needed. It does set the order in which an ambiguous option's
// candidates are listed.
const OptionSpec kOptionSpecs[] = {
    {"format", 'f', "csv, tab, auto, table",
     [](Options& options, std::string_view value) {
         if (value != "csv" && value != "tab" && value != "auto" && value != "table") {
             return false;
         }
         // All four settings are written each time, so the last -f wins: "-f tab -f csv" leaves no
         // trace of tab. With auto and table csvMarked is set as well, and tabMarked is set for
         // tab alone, which is what the check against --quoted relies on.
         options.format.csvMarked = value != "tab";
         options.format.tabMarked = value == "tab";
         options.autoFormat = value == "auto";
         options.tableSource = value == "table";
         return true;
     }},
    {"to", 0, "table, csv, tab",
     [](Options& options, std::string_view value) {
         if (value == "table") {
             options.form.cells = TableForm::Cells::Table;
         } else if (value == "csv") {
             options.form.cells = TableForm::Cells::Csv;
         } else if (value == "tab") {
             options.form.cells = TableForm::Cells::Tab;
         } else {
             return false;
         }
         return true;
     }},
    {"line-type", 't', "1, 2, 3, 4",
     [](Options& options, std::string_view value) {
         // The length is tested first, so that an empty value is never indexed and "12" is not
         // taken for 1.
         if (value.size() != 1 || value[0] < '1' || value[0] > '4') {
             return false;
         }
         options.lineType = value[0] - '0';
         return true;
     }},
    {"input-encoding", 0, "auto, shift_jis, utf-8, utf-16",
     [](Options& options, std::string_view value) {
         if (value == "auto") {
             options.inputEncoding = InputEncoding::Auto;
         } else if (value == "shift_jis") {
             options.inputEncoding = InputEncoding::ShiftJis;
         } else if (value == "utf-8") {
             options.inputEncoding = InputEncoding::Utf8;
         } else if (value == "utf-16") {
             options.inputEncoding = InputEncoding::Utf16;
         } else {
             return false;
         }
         return true;
     }},
    {"output-encoding", 0, "shift_jis, utf-8",
     [](Options& options, std::string_view value) {
         if (value != "shift_jis" && value != "utf-8") {
             return false;
         }
         // The test above has left only two values, so whatever is not shift_jis here is utf-8.
         options.outputEncoding =
             value == "shift_jis" ? OutputEncoding::ShiftJis : OutputEncoding::Utf8;
         return true;
     }},
    {"crlf", 0, nullptr, [](Options& options, std::string_view) { return options.crlf = true; }},
    {"quoted", 0, nullptr,
     [](Options& options, std::string_view) { return options.format.quotedMarked = true; }},
    {"layout", 0, "auto, desktop, terminal",
     [](Options& options, std::string_view value) {
         if (value == "auto") {
             options.layout = Layout::Auto;
         } else if (value == "desktop") {
             options.layout = Layout::Desktop;
         } else if (value == "terminal") {
             options.layout = Layout::Terminal;
         } else {
             return false;
         }
         return true;
     }},
    {"ambiguous-wide", 0, nullptr,
     [](Options& options, std::string_view) { return options.ambiguousWide = true; }},
    {"no-limits", 0, nullptr,
     [](Options& options, std::string_view) { return options.noLimits = true; }},
    {"rules", 0, "all, heading",
     [](Options& options, std::string_view value) {
         if (value != "all" && value != "heading") {
             return false;
         }
         options.form.rules =
             value == "all" ? TableForm::Rules::All : TableForm::Rules::HeadingOnly;
         return true;
     }},
    {"max-width", 0, "2, 3, 4, ...",
     [](Options& options, std::string_view value) {
         const int width = widthValue(value);
         // Covers both the -1 of a value that is no number and the widths 0 and 1.
         if (width < 2) {
             return false;
         }
         options.form.maxColumnWidth = width;
         return true;
     }},
    {"fit", 0, "76, 72, ...",
     [](Options& options, std::string_view value) {
         const int width = widthValue(value);
         // Any width from 1 up is accepted here, even one no table could meet; whether a table
         // fits is not known while options are parsed.
         if (width < 1) {
             return false;
         }
         options.form.fitWidth = width;
         return true;
     }},
    {"mail-safe", 0, nullptr,
     [](Options& options, std::string_view) { return options.mailSafe = true; }},
    {"numbers", 0, "plain, japanese",
     [](Options& options, std::string_view value) {
         if (value != "plain" && value != "japanese") {
             return false;
         }
         options.form.numbers = value == "plain" ? NumberRule::Plain : NumberRule::Japanese;
         return true;
     }},
    {"markdown", 0, nullptr,
     [](Options& options, std::string_view) { return options.form.markdown = true; }},
    {"help", 'h', nullptr, [](Options& options, std::string_view) { return options.help = true; }},
    {"version", 0, nullptr,
     [](Options& options, std::string_view) { return options.version = true; }},
};

// getopt_long's code for an option: its letter, or past every letter for a
// long-only one.
constexpr int kLongOnlyCode = 256;

// The letter of "format" gives 102, the code of 'f'; "to" has no letter and stands at index 1, so
// it gets 257. Letters stay below 256, so the two kinds cannot meet.
int codeOf(std::size_t index) {
    const char letter = kOptionSpecs[index].letter;
    return letter != 0 ? letter : kLongOnlyCode + static_cast<int>(index);
}

// Returns nullptr for a code no entry has, such as an unknown letter or the 0 getopt_long leaves
// in optopt for a long option it could not match. The caller tells these cases apart by that.
const OptionSpec* specOfCode(int code) {
    for (std::size_t i = 0; i < std::size(kOptionSpecs); ++i) {
        if (codeOf(i) == code) {
            return &kOptionSpecs[i];
        }
    }
    return nullptr;
}

std::string longName(const OptionSpec& spec) {
    return std::string("--") + spec.name;
}

// The option as the user wrote it: "--name" for a long option, "-x" for a letter.
std::string writtenName(const OptionSpec& spec, std::string_view argument) {
    // A shortened long option is shown in full: "--line=9" gives "--line-type", while "-t9" gives
    // "-t". An entry without a letter has only its long name to show.
    if (argument.substr(0, 2) == "--" || spec.letter == 0) {
        return longName(spec);
    }
    return std::string("-") + spec.letter;
}

// The message for an argument getopt_long took for no known long option: it
// names several options (ambiguous) or none.
std::string unknownLongOption(std::string_view argument, Language language) {
    // Cuts off "=value"; where there is no '=', find returns npos and the whole word is kept.
    const std::string_view given = argument.substr(0, argument.find('='));
    std::string candidates;
    int count = 0;
    for (const OptionSpec& spec : kOptionSpecs) {
        const std::string name = longName(spec);
        // A prefix match, as getopt_long itself shortens names: "--f" matches "--format" and
        // "--fit", so the message lists both, while "--foo" matches neither and is unknown.
        if (name.compare(0, given.size(), given) == 0) {
            // The count is 0 only for the first candidate, so the comma goes before each later
            // one.
            candidates += (count++ == 0 ? "" : ", ") + name;
        }
    }
    if (count > 1) {
        return worded(language, wording::kAmbiguousOption, {given, candidates});
    }
    return worded(language, wording::kUnknownOption, {given});
}

// Reports the first conflict it finds and returns an empty string where there is none. It looks at
// the final settings, so an option that a later one overrode no longer counts.
std::string conflictIn(const Options& options, Language language) {
    // Only an explicit --layout terminal conflicts; with auto, Shift_JIS output passes this test.
    if (options.layout == Layout::Terminal && options.outputEncoding == OutputEncoding::ShiftJis) {
        return worded(language, wording::kTerminalShiftJis);
    }
    // --quoted together with -f auto or -f table passes, because neither sets tabMarked.
    if (options.format.quotedMarked && options.format.tabMarked) {
        return worded(language, wording::kQuotedTab);
    }
    if (options.form.markdown && options.outputEncoding == OutputEncoding::ShiftJis) {
        return worded(language, wording::kMarkdownShiftJis);
    }
    // An explicit "--to table" is the same as the default and goes with --markdown.
    if (options.form.markdown && options.form.cells != TableForm::Cells::Table) {
        return worded(language, wording::kMarkdownCells);
    }
    return {};
}

}  // namespace

// Stops at the first error, so one message is returned even where several words are wrong. A
// refusal carries no options and a non-empty message; success carries the options and an empty
// message. --help and --version only set flags: the scan goes on, and a bad word after them is
// still refused.
ParsedOptions parseOptions(const std::vector<std::string>& arguments, Language language) {
    // getopt_long's tables: a leading ':' has a missing value reported apart
    // from an unknown option, and nothing is printed by getopt itself.
    std::string letters = ":";
    std::vector<option> longOptions;
    for (std::size_t i = 0; i < std::size(kOptionSpecs); ++i) {
        const OptionSpec& spec = kOptionSpecs[i];
        const int hasArg = spec.values != nullptr ? required_argument : no_argument;
        // With the present table the string becomes ":f:t:h": a colon after a letter means that it
        // takes a value.
        if (spec.letter != 0) {
            letters += spec.letter;
            if (hasArg == required_argument) {
                letters += ':';
            }
        }
        // The null flag pointer makes getopt_long return the code itself rather than store it
        // somewhere.
        longOptions.push_back({spec.name, hasArg, nullptr, codeOf(i)});
    }
    // An entry of zeros ends the array; getopt_long takes no length and would read on past the end
    // without it.
    longOptions.push_back({});

    // getopt_long reorders the pointers, never the words themselves.
    std::vector<std::string> words{"ruleweave-cli"};
    // All words must be in place before their addresses are taken below: a vector that grows moves
    // its strings, and the pointers would dangle. The first word stands for the program name,
    // which getopt_long skips.
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    // Ends the array as main's argv ends, and is not counted in argc, which is taken from words.
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());

    Options options;
    // In glibc, 0 rather than 1 also resets the hidden position inside a group of letters, which
    // an earlier call that returned at an error may have left halfway.
    optind = 0;  // a fresh scan, whatever an earlier call left
    opterr = 0;
    for (;;) {
        const int code =
            getopt_long(argc, argv.data(), letters.c_str(), longOptions.data(), nullptr);
        // Reached at the end of the words or at "--". By then glibc has moved the words that are
        // no options behind the others, unless POSIXLY_CORRECT is set, so "data.csv -t 2" works
        // like "-t 2 data.csv".
        if (code == -1) {
            break;
        }
        // The word holding the option: the one before its value where the
        // value is a word of its own ("-t 2", "--line-type 2").
        const bool separateValue = optarg != nullptr && optarg == argv[optind - 1];
        // optind already points past what was read. For "-t 2" it is 3 and optarg is argv[2]
        // itself, so the option is argv[1]. For "-t2" it is 2 and optarg points inside argv[1],
        // which is no word's start, so one step back is enough. The test compares addresses, not
        // text.
        const std::string_view argument = argv[optind - (separateValue ? 2 : 1)];
        // For '?' and ':' the returned code names only the kind of error, and optopt holds the
        // code of the option concerned.
        const OptionSpec* spec = specOfCode(code == '?' || code == ':' ? optopt : code);
        // Only a known option can lack its value, so spec is not null here.
        if (code == ':') {
            return {std::nullopt,
                    worded(language, wording::kNeedsValue, {writtenName(*spec, argument)})};
        }
        // Three errors share this code: a long option that matches none or several leaves optopt
        // at 0, an unknown letter has no table entry, and a known option here was given a value it
        // does not take, as in "--crlf=yes".
        if (code == '?') {
            if (optopt == 0) {
                return {std::nullopt, unknownLongOption(argument, language)};
            }
            if (spec == nullptr) {
                return {std::nullopt, worded(language, wording::kUnknownOption,
                                             {std::string("-") + static_cast<char>(optopt)})};
            }
            // Only the long form can carry "=value", so the long name is the one the user wrote or
            // shortened.
            return {std::nullopt, worded(language, wording::kTakesNoValue, {longName(*spec)})};
        }
        // optarg is null for an option without a value, and a string_view must not be built from a
        // null pointer.
        const std::string_view value = optarg != nullptr ? optarg : "";
        // The entry writes straight into options, so a repeated option overrides its earlier
        // value. On a refusal the half-filled options are dropped.
        if (!spec->apply(options, value)) {
            return {std::nullopt, worded(language, wording::kBadValue,
                                         {writtenName(*spec, argument), value, spec->values})};
        }
    }
    // What is left from optind on are the words that are no options, "-" among them. For "a.csv
    // b.csv -t2" argc is 4 and optind ends at 2, which leaves two files. The message names the
    // first two, however many there are.
    if (argc - optind > 1) {
        return {std::nullopt, worded(language, wording::kTwoFiles,
                                     {visibleName(argv[optind]), visibleName(argv[optind + 1])})};
    }
    // An empty word counts as a FILE too, and fileGiven is what tells it from no FILE at all.
    if (optind < argc) {
        options.file = argv[optind];
        options.fileGiven = true;
    }
    // Comes last, when every option has had its say, so the result does not depend on the order in
    // which conflicting options were written.
    if (std::string conflict = conflictIn(options, language); !conflict.empty()) {
        return {std::nullopt, conflict};
    }
    return {options, {}};
}

}  // namespace ruleweave::cli
