#include "cli_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "cli/cli_options.h"
#include "core/conversion_state.h"
#include "core/cp932.h"
#include "core/file_descriptor.h"
#include "core/format_recognition.h"
#include "core/messages.h"
#include "core/renderer.h"
#include "core/source_loading.h"
#include "core/source_pieces.h"
#include "core/streamed_table.h"

namespace ruleweave::cli {

namespace {

bool fromStandardInput(const Options& options) {
    return !options.fileGiven || options.file == "-";
}

// Reports a source that could not be opened or read; the exit code.
int unreadable(const Options& options, FileError error, int systemError, std::FILE* err) {
    if (error == FileError::TextTooLong) {
        std::fprintf(err, "%s%s\n", options.file.c_str(), messages::kCannotProcess);
        return kTextRejected;
    }
    if (const char* message = fileErrorMessage(error)) {
        std::fprintf(err, "%s\n", message);
    } else if (fromStandardInput(options)) {
        std::fprintf(err, "ruleweave-cli: cannot read standard input: %s\n",
                     std::strerror(systemError));
    } else {
        std::fprintf(err, "ruleweave-cli: %s: %s\n", options.file.c_str(),
                     std::strerror(systemError));
    }
    return kUsageOrFile;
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

// How writing a table ended.
enum class Written { Whole, WriteFailed, TextChanged };

// Writes the table a slice of lines at a time, so that the memory used stays
// small whatever the table's size. `appendLines(row, lineEnd, out)` appends
// grid row `row`'s text lines to `out`, false where the text no longer holds
// the table measured; rows are asked for in order. Every line ends with a
// line end, where both encodings start afresh, so the bytes are those of the
// whole text.
//
// The separator rules between the records are all the same line, half of a
// table's lines: it is converted once and its bytes repeated.
template <typename AppendLines>
Written writeTable(int lineCount, AppendLines appendLines, const OutputForm& form,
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
        } else if (!appendLines(row, lineEnd, lines)) {
            // What was written stays: the table ends unfinished.
            std::fflush(out);
            return Written::TextChanged;
        }
        if (lines.size() + encoded.size() >= kSlice || row == lastRow) {
            encodeOutput(lines, form, encoded);
            lines.clear();
            // Unicode output gives look-alike characters back as the input had them.
            if (form.encoding == OutputEncoding::Utf8) {
                form.sourceForms.restore(encoded);
            }
            if (std::fwrite(encoded.data(), 1, encoded.size(), out) != encoded.size()) {
                return Written::WriteFailed;
            }
            encoded.clear();
        }
    }
    return std::fflush(out) == 0 ? Written::Whole : Written::WriteFailed;
}

// The exit code of a table written as `written` says; a write that failed
// and a table left unfinished are reported.
int reported(Written written, const Options& options, std::FILE* err) {
    switch (written) {
        case Written::Whole:
            return kTablePrinted;
        case Written::WriteFailed:
            std::fprintf(err, "ruleweave-cli: cannot write the table: %s\n", std::strerror(errno));
            return kUsageOrFile;
        case Written::TextChanged:
            break;
    }
    std::fprintf(err, "ruleweave-cli: %s: the file changed while it was read\n",
                 options.file.c_str());
    return kUsageOrFile;
}

// Where reading `file` (nothing for a text in memory) has failed so far,
// reports it and gives the exit code.
std::optional<int> readingFailed(const SourcePieces* file, const Options& options, std::FILE* err) {
    if (file == nullptr) {
        return std::nullopt;
    }
    if (file->readError() != 0) {
        return unreadable(options, FileError::Unreported, file->readError(), err);
    }
    if (file->shortened()) {
        return reported(Written::TextChanged, options, err);
    }
    return std::nullopt;
}

// A text the parse refused: its message after the file's name, as the
// desktop program shows it.
int rejected(const ParseResult& parse, const Options& options, std::FILE* err) {
    std::fprintf(err, "%s%s\n", options.file.c_str(), parse.message());
    return kTextRejected;
}

// Plain text: measured, then written line by line straight from the text,
// read a second time, as no cell needs keeping. `file` is the file `text`
// is read from, if it is not in memory.
int convertStreamed(ConversionState& state, InputFormat format, WidthCounting counting,
                    TextPieces& text, const SourcePieces* file, const OutputForm& form,
                    const Options& options, std::FILE* out, std::FILE* err) {
    const ParseResult parse = MeasureSource(state, format, counting, text);
    if (const std::optional<int> failed = readingFailed(file, options, err)) {
        return *failed;
    }
    if (!parse.ok()) {
        return rejected(parse, options, err);
    }
    text.rewind();
    StreamedTable table(state, format, options.lineType, counting, text);
    const auto appendLines = [&table](int row, std::string_view lineEnd, std::string& lines) {
        return table.appendLine(row, lineEnd, lines);
    };
    const Written written = writeTable(table.lineCount(), appendLines, form, options, out);
    if (const std::optional<int> failed = readingFailed(file, options, err)) {
        return *failed;
    }
    return reported(written, options, err);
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
        return true;
    };
    return reported(writeTable(state.lineCount(), appendLines, form, options, out), options, err);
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

WidthCounting widthCounting(const Options& options, std::FILE* out) {
    const AmbiguousWidth ambiguous =
        options.ambiguousWide ? AmbiguousWidth::Wide : AmbiguousWidth::Narrow;
    return chosenLayout(options, out) == Layout::Terminal
               ? WidthCounting::terminalColumns(ambiguous)
               : WidthCounting::bytes();
}

InputFormat formatOf(std::string_view text, const Options& options) {
    return options.autoFormat ? recogniseFormat(text, options.format) : options.format;
}

bool isQuotedCsv(InputFormat format) {
    return format.csvMarked && format.quotedMarked;
}

// A regular file is read a piece at a time, as often as the table needs,
// instead of whole: only a small buffer is ever filled. Nothing where the
// text must be read whole (UTF-16, quoted CSV).
std::optional<int> convertInPieces(int fd, const Options& options, std::FILE* out, std::FILE* err) {
    SourcePieces pieces(fd);
    SourceSurvey survey;
    if (!pieces.survey(options.inputEncoding, survey)) {
        return unreadable(options, FileError::Unreported, pieces.readError(), err);
    }
    if (survey.utf16) {
        return std::nullopt;
    }
    const InputFormat format = formatOf(pieces.next(), options);
    pieces.rewind();
    if (isQuotedCsv(format)) {
        return std::nullopt;
    }
    ConversionState state;
    state.LineType = options.lineType;
    state.SourceForms = survey.forms;
    const OutputForm form{options.outputEncoding, survey.utf8, state.SourceForms};
    return convertStreamed(state, format, widthCounting(options, out), pieces, &pieces, form,
                           options, out, err);
}

// Any other source is read whole first.
int convertWhole(int fd, const Options& options, std::FILE* out, std::FILE* err) {
    ConversionState state;
    state.LineType = options.lineType;
    const LoadResult loaded = loadOpenFile(fd, state, options.inputEncoding);
    if (!loaded.ok()) {
        return unreadable(options, loaded.error, loaded.systemError, err);
    }
    const InputFormat format = formatOf(state.SourceText.get(), options);
    const OutputForm form{options.outputEncoding, loaded.decodedFromUnicode, state.SourceForms};
    if (isQuotedCsv(format)) {
        return convertInGrid(state, format, form, options, out, err);
    }
    WholeText text(state);
    return convertStreamed(state, format, widthCounting(options, out), text, nullptr, form, options,
                           out, err);
}

bool isRegularFile(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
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

    const FileDescriptor file(fromStandardInput(options) ? -1 : openSourceFile(options.file));
    if (!fromStandardInput(options) && file.get() < 0) {
        const int error = errno;
        return unreadable(options, fileErrorFromErrno(error), error, err);
    }
    const int fd = fromStandardInput(options) ? ::fileno(in) : file.get();
    if (isRegularFile(fd)) {
        if (const std::optional<int> status = convertInPieces(fd, options, out, err)) {
            // Standard input is left at its end, as a program that reads it leaves it.
            ::lseek(fd, 0, SEEK_END);
            return *status;
        }
    }
    return convertWhole(fd, options, out, err);
}

}  // namespace ruleweave::cli
