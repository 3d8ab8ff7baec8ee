#include "cli_run.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/cli_options.h"
#include "core/conversion_state.h"
#include "core/cp932.h"
#include "core/format_recognition.h"
#include "core/messages.h"
#include "core/renderer.h"
#include "core/streamed_table.h"

namespace ruleweave::cli {

namespace {

enum class Loaded { Text, Rejected, Unreadable };

// `decodedFromUnicode` is set where the text was UTF-8 or UTF-16.
Loaded load(const Options& options, std::FILE* in, ConversionState& state, bool& decodedFromUnicode,
            std::FILE* err) {
    const bool fromStandardInput = !options.fileGiven || options.file == "-";
    LoadResult result;
    if (fromStandardInput) {
        result = loadOpenFile(fileno(in), state, options.inputEncoding);
    } else {
        state.FileName = options.file;
        result = LoadSourceFile(state, options.inputEncoding);
    }
    if (result.ok()) {
        decodedFromUnicode = result.decodedFromUnicode;
        return Loaded::Text;
    }
    if (result.error == FileError::TextTooLong) {
        std::fprintf(err, "%s%s\n", options.file.c_str(), messages::kCannotProcess);
        return Loaded::Rejected;
    }
    if (const char* message = fileErrorMessage(result.error)) {
        std::fprintf(err, "%s\n", message);
    } else if (fromStandardInput) {
        std::fprintf(err, "ruleweave-cli: cannot read standard input: %s\n",
                     std::strerror(result.systemError));
    } else {
        std::fprintf(err, "ruleweave-cli: %s: %s\n", options.file.c_str(),
                     std::strerror(result.systemError));
    }
    return Loaded::Unreadable;
}

// How the table's code page 932 bytes are written out.
struct OutputForm {
    OutputEncoding encoding;
    // Where the source text was decoded from Unicode, each of its characters
    // is already as encoding writes it, and the round trip of Shift_JIS
    // output through Unicode gives every byte back unchanged: it is skipped.
    bool decodedFromUnicode;
    // The look-alike forms that UTF-8 output gives back.
    const LookAlikeForms& sourceForms;
};

// Appends `cp932` to `out` in the output form.
void encodeOutput(std::string_view cp932, const OutputForm& form, std::string& out) {
    if (form.encoding == OutputEncoding::Utf8) {
        appendCp932AsUtf8(cp932, out);
    } else if (form.decodedFromUnicode) {
        out += cp932;
    } else {
        // The desktop program holds the table as Unicode text and saves it back in
        // code page 932; going the same way gives its file byte for byte.
        appendCp932ThroughUnicode(cp932, out);
    }
}

// Writes the table a slice of lines at a time, so that the memory used stays
// small whatever the table's size. `appendLines(row, lineEnd, out)` appends
// grid row `row`'s text lines to `out`; rows are asked for in order. Every
// line ends with a line end, where both encodings start afresh, so the bytes
// are those of the whole text.
//
// The separator rules between the records are all the same line, half of a
// table's lines: it is converted once and its bytes repeated.
template <typename AppendLines>
bool writeTable(int lineCount, AppendLines appendLines, const OutputForm& form,
                const Options& options, std::FILE* out) {
    constexpr std::size_t kSlice = 16 * 1024;
    const std::string_view lineEnd = options.crlf ? "\r\n" : "\n";
    const int lastRow = lineCount - 1;
    std::string lines;  // joined, not yet converted
    std::string encoded;
    std::string separator;  // converted, with its line end
    lines.reserve(kSlice + 4096);
    encoded.reserve(2 * kSlice);
    for (int row = 0; row <= lastRow; ++row) {
        const bool isSeparator = row % 2 == 0 && row > 0 && row < lastRow;
        if (isSeparator) {
            encodeOutput(lines, form, encoded);
            lines.clear();
            if (separator.empty()) {
                std::string line;
                appendLines(row, lineEnd, line);
                encodeOutput(line, form, separator);
            }
            encoded += separator;
        } else {
            appendLines(row, lineEnd, lines);
        }
        if (lines.size() + encoded.size() >= kSlice || row == lastRow) {
            encodeOutput(lines, form, encoded);
            lines.clear();
            // Unicode output gives look-alike characters back as the input had them.
            if (form.encoding == OutputEncoding::Utf8) {
                form.sourceForms.restore(encoded);
            }
            if (std::fwrite(encoded.data(), 1, encoded.size(), out) != encoded.size()) {
                return false;
            }
            encoded.clear();
        }
    }
    return std::fflush(out) == 0;
}

// The table printed; a write that fails is reported.
template <typename AppendLines>
int printTable(int lineCount, AppendLines appendLines, const OutputForm& form,
               const Options& options, std::FILE* out, std::FILE* err) {
    if (!writeTable(lineCount, appendLines, form, options, out)) {
        std::fprintf(err, "ruleweave-cli: cannot write the table: %s\n", std::strerror(errno));
        return kUsageOrFile;
    }
    return kTablePrinted;
}

// A text the parse refused: its message after the file's name, as the
// desktop program shows it.
int rejected(const ParseResult& parse, const Options& options, std::FILE* err) {
    std::fprintf(err, "%s%s\n", options.file.c_str(), parse.message());
    return kTextRejected;
}

// Plain text: measured, then written line by line straight from the source
// text, as no cell needs keeping.
int convertStreamed(ConversionState& state, InputFormat format, WidthCounting counting,
                    const OutputForm& form, const Options& options, std::FILE* out,
                    std::FILE* err) {
    const ParseResult parse = MeasureSource(state, format, counting);
    if (!parse.ok()) {
        return rejected(parse, options, err);
    }
    StreamedTable table(state, format, options.lineType, counting);
    const auto appendLines = [&table](int row, std::string_view lineEnd, std::string& lines) {
        table.appendLine(row, lineEnd, lines);
    };
    return printTable(table.lineCount(), appendLines, form, options, out, err);
}

// Quoted CSV, whose cells may hold several lines, goes through the grid.
int convertInGrid(ConversionState& state, InputFormat format, const OutputForm& form,
                  const Options& options, std::FILE* out, std::FILE* err) {
    const ParseResult parse = ParseSource(state, format);
    state.SourceText.reset();
    if (!parse.ok()) {
        return rejected(parse, options, err);
    }
    DrawRules(state, options.lineType);
    const auto appendLines = [&state](int row, std::string_view lineEnd, std::string& lines) {
        state.appendTextLines(row, lineEnd, lines);
    };
    return printTable(state.lineCount(), appendLines, form, options, out, err);
}

// Auto picks the terminal layout for a terminal that is sent UTF-8; pipes,
// files and Shift_JIS output get the desktop program's bytes.
Layout chosenLayout(const Options& options, std::FILE* out) {
    if (options.layout != Layout::Auto) {
        return options.layout;
    }
    // The terminal layout has no cells of several lines: quoted CSV keeps the desktop one.
    const bool terminal = ::isatty(::fileno(out)) == 1 && !options.format.quotedMarked;
    return terminal && options.outputEncoding == OutputEncoding::Utf8 ? Layout::Terminal
                                                                      : Layout::Desktop;
}

}  // namespace

int run(const std::vector<std::string>& arguments, std::FILE* in, std::FILE* out, std::FILE* err) {
    const ParsedOptions parsed = parseOptions(arguments);
    if (!parsed.options) {
        std::fprintf(err, "ruleweave-cli: %s\n%s", parsed.error.c_str(), kUsage);
        return kUsageOrFile;
    }
    const Options& options = *parsed.options;
    if (options.help) {
        std::fputs(kUsage, out);
        return kTablePrinted;
    }
    if (options.version) {
        std::fputs("ruleweave-cli " RULEWEAVE_VERSION "\n", out);
        return kTablePrinted;
    }

    ConversionState state;
    state.LineType = options.lineType;
    bool decodedFromUnicode = false;
    switch (load(options, in, state, decodedFromUnicode, err)) {
        case Loaded::Text:
            break;
        case Loaded::Rejected:
            return kTextRejected;
        case Loaded::Unreadable:
            return kUsageOrFile;
    }
    const bool terminal = chosenLayout(options, out) == Layout::Terminal;
    const InputFormat format = options.autoFormat
                                   ? recogniseFormat(state.SourceText.get(), options.format)
                                   : options.format;
    const OutputForm form{options.outputEncoding, decodedFromUnicode, state.SourceForms};
    if (format.csvMarked && format.quotedMarked) {
        return convertInGrid(state, format, form, options, out, err);
    }
    const AmbiguousWidth ambiguous =
        options.ambiguousWide ? AmbiguousWidth::Wide : AmbiguousWidth::Narrow;
    const WidthCounting counting =
        terminal ? WidthCounting::terminalColumns(ambiguous) : WidthCounting::bytes();
    return convertStreamed(state, format, counting, form, options, out, err);
}

}  // namespace ruleweave::cli
