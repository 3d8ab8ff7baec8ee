#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/cli_messages.h"
#include "core/conversion.h"
#include "core/input_format.h"
#include "core/source_loading.h"
#include "core/table_form.h"

namespace ruleweave::cli {

// Desktop: widths in Shift_JIS bytes, as the desktop program lays tables out.
// Terminal: widths in the columns a terminal draws. Auto: terminal when
// standard output is a terminal, desktop otherwise.
enum class Layout { Auto, Desktop, Terminal };

struct Options {
    InputFormat format = InputFormat::csv();
    // -f auto: TAB or CSV, quoted or not, by the text's shape (recogniseFormat).
    bool autoFormat = false;
    // -f table: a ruled or Markdown table, read back into its cells.
    bool tableSource = false;
    int lineType = 1;
    InputEncoding inputEncoding = InputEncoding::Auto;
    OutputEncoding outputEncoding = OutputEncoding::Utf8;
    bool crlf = false;
    Layout layout = Layout::Auto;
    // Terminal layout: ambiguous-width characters take two columns.
    bool ambiguousWide = false;
    // No limit on records, fields or bytes in a field, and a stream of any
    // length, kept in a temporary file.
    bool noLimits = false;
    // The rules between the records, the widest a cell may be, Markdown,
    // which cells are numbers; with --to, the cells alone as CSV or TAB.
    TableForm form;
    // The characters a Japanese mail breaks replaced before measuring.
    bool mailSafe = false;
    // The file as given; empty or "-" for standard input.
    std::string file;
    bool fileGiven = false;
    bool help = false;
    bool version = false;
};

struct ParsedOptions {
    std::optional<Options> options;
    std::string error;  // why the arguments were refused, one line in `language`
};

// Reads the arguments as GNU programs do: "-t2" and "-t 2", "--line-type=2"
// and "--line-type 2", a long option shortened to any unambiguous beginning,
// options and FILE in any order, and "--" ending the options.
ParsedOptions parseOptions(const std::vector<std::string>& arguments, Language language);

extern const char* const kUsage;

}  // namespace ruleweave::cli
