#include "cli_options.h"

namespace ruleweave::cli {

const char* const kUsage =
    "Usage: ruleweave-cli [OPTIONS] [FILE]\n"
    "Turns CSV or TAB-separated text into a table framed with ruled lines.\n"
    "Reads FILE, or standard input when FILE is absent or \"-\".\n"
    "\n"
    "  -f, --format csv|tab|auto         input format (default csv); auto: TAB when\n"
    "                                    the first record holds a TAB and no comma\n"
    "                                    but between digits (\"1,200\")\n"
    "  -t, --line-type 1|2|3|4           1 heavy, 2 light, 3 heavy outer and light inner,\n"
    "                                    4 ASCII (default 1)\n"
    "      --input-encoding auto|shift_jis|utf-8|utf-16\n"
    "                                    auto (default): UTF-16 with its byte-order\n"
    "                                    mark or zero bytes, UTF-8 with a byte-order mark,\n"
    "                                    Shift_JIS when not valid UTF-8, UTF-8 when it\n"
    "                                    holds a 3- or 4-byte sequence, else UTF-8 only\n"
    "                                    when Shift_JIS holds every character\n"
    "      --output-encoding shift_jis|utf-8  (default utf-8)\n"
    "      --crlf                        end every line with CR LF, as the desktop\n"
    "                                    program saves\n"
    "      --quoted                      quoted CSV, as spreadsheets write it: commas,\n"
    "                                    doubled quotes and line breaks inside quotes\n"
    "      --layout auto|desktop|terminal\n"
    "                                    desktop: widths in Shift_JIS bytes, as the\n"
    "                                    desktop program; terminal: widths in the\n"
    "                                    columns a terminal draws (UTF-8 output);\n"
    "                                    auto: terminal when standard output is a\n"
    "                                    terminal and UTF-8, else desktop (default)\n"
    "      --ambiguous-wide              terminal layout: ambiguous-width characters\n"
    "                                    (box drawing, ①, ○) take two columns\n"
    "  -h, --help                        show this help\n"
    "      --version                     show the version\n"
    "\n"
    "Exit status: 0 table printed, 1 text rejected, 2 bad usage or unreadable file.\n";

namespace {

bool takeValue(const std::vector<std::string>& arguments, std::size_t& index,
               const std::string& name, std::string& value, std::string& error) {
    const std::string& argument = arguments[index];
    const std::string prefix = name + "=";
    if (argument.compare(0, prefix.size(), prefix) == 0) {
        value = argument.substr(prefix.size());
        return true;
    }
    if (index + 1 >= arguments.size()) {
        error = "option " + name + " needs a value";
        return false;
    }
    value = arguments[++index];
    return true;
}

bool isOption(const std::string& argument, const char* shortName, const char* longName) {
    if (argument == shortName || argument == longName) {
        return true;
    }
    const std::string prefix = std::string(longName) + "=";
    return argument.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

ParsedOptions parseOptions(const std::vector<std::string>& arguments) {
    Options options;
    std::string error;
    bool onlyFiles = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        std::string value;
        if (onlyFiles || argument == "-" || argument.empty() || argument[0] != '-') {
            if (options.fileGiven) {
                return {std::nullopt, "more than one FILE given"};
            }
            options.file = argument;
            options.fileGiven = true;
        } else if (argument == "--") {
            onlyFiles = true;
        } else if (argument == "-h" || argument == "--help") {
            options.help = true;
        } else if (argument == "--version") {
            options.version = true;
        } else if (argument == "--crlf") {
            options.crlf = true;
        } else if (argument == "--ambiguous-wide") {
            options.ambiguousWide = true;
        } else if (isOption(argument, "", "--layout")) {
            if (!takeValue(arguments, i, "--layout", value, error)) {
                return {std::nullopt, error};
            }
            if (value == "auto") {
                options.layout = Layout::Auto;
            } else if (value == "desktop") {
                options.layout = Layout::Desktop;
            } else if (value == "terminal") {
                options.layout = Layout::Terminal;
            } else {
                return {std::nullopt, "unknown layout: " + value + " (auto, desktop or terminal)"};
            }
        } else if (argument == "--quoted") {
            options.format.quotedMarked = true;
        } else if (isOption(argument, "-f", "--format")) {
            if (!takeValue(arguments, i, argument[1] == '-' ? "--format" : "-f", value, error)) {
                return {std::nullopt, error};
            }
            if (value == "csv") {
                options.format.csvMarked = true;
                options.format.tabMarked = false;
                options.autoFormat = false;
            } else if (value == "tab") {
                options.format.csvMarked = false;
                options.format.tabMarked = true;
                options.autoFormat = false;
            } else if (value == "auto") {
                options.format.csvMarked = true;
                options.format.tabMarked = false;
                options.autoFormat = true;
            } else {
                return {std::nullopt, "unknown format: " + value + " (csv, tab or auto)"};
            }
        } else if (isOption(argument, "-t", "--line-type")) {
            if (!takeValue(arguments, i, argument[1] == '-' ? "--line-type" : "-t", value, error)) {
                return {std::nullopt, error};
            }
            if (value.size() != 1 || value[0] < '1' || value[0] > '4') {
                return {std::nullopt, "unknown line type: " + value + " (1, 2, 3 or 4)"};
            }
            options.lineType = value[0] - '0';
        } else if (isOption(argument, "", "--input-encoding")) {
            if (!takeValue(arguments, i, "--input-encoding", value, error)) {
                return {std::nullopt, error};
            }
            if (value == "auto") {
                options.inputEncoding = InputEncoding::Auto;
            } else if (value == "shift_jis") {
                options.inputEncoding = InputEncoding::ShiftJis;
            } else if (value == "utf-8") {
                options.inputEncoding = InputEncoding::Utf8;
            } else if (value == "utf-16") {
                options.inputEncoding = InputEncoding::Utf16;
            } else {
                return {std::nullopt,
                        "unknown input encoding: " + value + " (auto, shift_jis, utf-8 or utf-16)"};
            }
        } else if (isOption(argument, "", "--output-encoding")) {
            if (!takeValue(arguments, i, "--output-encoding", value, error)) {
                return {std::nullopt, error};
            }
            if (value == "shift_jis") {
                options.outputEncoding = OutputEncoding::ShiftJis;
            } else if (value == "utf-8") {
                options.outputEncoding = OutputEncoding::Utf8;
            } else {
                return {std::nullopt,
                        "unknown output encoding: " + value + " (shift_jis or utf-8)"};
            }
        } else {
            return {std::nullopt, "unknown option: " + argument};
        }
    }
    if (options.layout == Layout::Terminal && options.outputEncoding == OutputEncoding::ShiftJis) {
        return {std::nullopt, "--layout terminal prints UTF-8, not Shift_JIS"};
    }
    if (options.format.quotedMarked && options.format.tabMarked) {
        return {std::nullopt, "--quoted reads CSV only, not -f tab"};
    }
    if (options.format.quotedMarked && options.layout == Layout::Terminal) {
        return {std::nullopt, "--quoted prints the desktop layout only, not --layout terminal"};
    }
    return {options, {}};
}

}  // namespace ruleweave::cli
