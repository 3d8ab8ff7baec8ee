#include "cli_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "cli/cli_messages.h"
#include "cli/cli_options.h"
#include "core/conversion.h"
#include "core/file_descriptor.h"
#include "core/source_loading.h"

namespace ruleweave::cli {

namespace {

bool fromStandardInput(const Options& options) {
    return !options.fileGiven || options.file == "-";
}

// Reports a source that could not be opened or read: the desktop program's
// message where it has one, then which source and why; the exit code.
int unreadable(const Options& options, FileError error, int systemError, Language language,
               std::FILE* err) {
    if (const char* message = fileErrorMessage(error)) {
        std::fprintf(err, "%s\n", message);
    }
    const std::string reason = readFailureReason(language, systemError);
    const std::string line =
        fromStandardInput(options)
            ? worded(language, wording::kCannotReadStandardInput, {reason})
            : worded(language, wording::kCannotReadFile, {visibleName(options.file), reason});
    std::fprintf(err, "ruleweave-cli: %s\n", line.c_str());
    return kUsageOrFile;
}

// The table's bytes into a stream; remembers why writing failed.
class StreamOutput final : public TableOutput {
public:
    explicit StreamOutput(std::FILE* out) : m_out(out) {}

    bool write(std::string_view bytes) override {
        if (std::fwrite(bytes.data(), 1, bytes.size(), m_out) != bytes.size()) {
            m_error = errno;
            return false;
        }
        return true;
    }
    // Whatever is still buffered goes out; false where it cannot.
    bool flush() {
        if (std::fflush(m_out) != 0) {
            m_error = errno;
            return false;
        }
        return true;
    }
    int error() const noexcept { return m_error; }

private:
    std::FILE* m_out;
    int m_error = 0;
};

// Auto picks the terminal layout for a terminal that is sent UTF-8; pipes,
// files and Shift_JIS output get the desktop program's bytes.
Layout chosenLayout(const Options& options, std::FILE* out) {
    if (options.layout != Layout::Auto) {
        return options.layout;
    }
    const bool terminal = ::isatty(::fileno(out)) == 1;
    return terminal && options.outputEncoding == OutputEncoding::Utf8 ? Layout::Terminal
                                                                      : Layout::Desktop;
}

TableLimits limitsOf(const Options& options) {
    return options.noLimits ? TableLimits::none() : TableLimits{};
}

ConversionRequest requestFor(const Options& options, std::FILE* out) {
    ConversionRequest request;
    request.format = options.format;
    request.recogniseFormat = options.autoFormat;
    request.encoding = options.inputEncoding;
    request.lineType = options.lineType;
    request.form = options.form;
    const bool terminal = chosenLayout(options, out) == Layout::Terminal;
    if (terminal) {
        request.counting = WidthCounting::terminalColumns(
            options.ambiguousWide ? AmbiguousWidth::Wide : AmbiguousWidth::Narrow);
    }
    // Control characters from a cell are shown, never sent, where the table
    // is meant for a terminal or goes to one.
    if (terminal || ::isatty(::fileno(out)) == 1) {
        request.counting = request.counting.showingControls();
    }
    request.output = options.outputEncoding;
    // Where nothing measures or writes Shift_JIS, every character stays.
    // The mail's characters are told in Shift_JIS, as the mail's encoding knows them.
    request.keepUnicode = (terminal || !options.form.drawsRules()) &&
                          options.outputEncoding == OutputEncoding::Utf8 && !options.mailSafe;
    request.mailSafe = options.mailSafe;
    request.tableSource = options.tableSource;
    request.lineEnd = options.crlf ? "\r\n" : "\n";
    request.limits = limitsOf(options);
    request.spoolStreams = options.noLimits;
    return request;
}

// The exit code of a conversion that ended as `result` says, with its message.
int reported(const ConversionResult& result, StreamOutput& output, const Options& options,
             Language language, std::FILE* err) {
    using Outcome = ConversionResult::Outcome;
    switch (result.outcome) {
        case Outcome::TableWritten:
        case Outcome::NoLineType:
            if (output.flush()) {
                // Nothing lost without a word: what Shift_JIS could not hold.
                if (result.replaced.count > 0) {
                    std::fprintf(
                        err, "ruleweave-cli: %s\n",
                        replacedCharacters(language, visibleName(options.file), result.replaced)
                            .c_str());
                }
                // Nor what was no UTF-8, nor what a NUL cut off.
                if (result.invalidUtf8.count > 0) {
                    std::fprintf(
                        err, "ruleweave-cli: %s\n",
                        invalidUtf8Bytes(language, visibleName(options.file), result.invalidUtf8)
                            .c_str());
                }
                if (result.nulLine > 0) {
                    std::fprintf(
                        err, "ruleweave-cli: %s\n",
                        cutAtNul(language, visibleName(options.file), result.nulLine).c_str());
                }
                if (result.mailUnsafe.count > 0) {
                    std::fprintf(
                        err, "ruleweave-cli: %s\n",
                        keptMailUnsafe(language, visibleName(options.file), result.mailUnsafe)
                            .c_str());
                }
                const int fitWidth = options.form.fitWidth;
                if (fitWidth > 0 && result.width > static_cast<std::size_t>(fitWidth)) {
                    std::fprintf(
                        err, "ruleweave-cli: %s\n",
                        stillTooWide(language, visibleName(options.file), result.width, fitWidth)
                            .c_str());
                }
                return kTablePrinted;
            }
            break;
        case Outcome::Rejected: {
            // The parse's message after the file's name, as the desktop program
            // shows it, then where the text broke which limit.
            std::fprintf(err, "%s%s\n", visibleName(options.file).c_str(), result.parse.message());
            const std::string place =
                refusalPlace(language, result.parse, limitsOf(options), !options.noLimits);
            if (!place.empty()) {
                std::fprintf(err, "ruleweave-cli: %s\n", place.c_str());
            }
            return kTextRejected;
        }
        case Outcome::Unreadable:
            return unreadable(options, result.fileError, result.systemError, language, err);
        case Outcome::TextChanged:
            // What was written stays: the table ends unfinished.
            output.flush();
            std::fprintf(err, "ruleweave-cli: %s: the file changed while it was read\n",
                         visibleName(options.file).c_str());
            return kUsageOrFile;
        case Outcome::NoTemporaryFile: {
            const std::string source = fromStandardInput(options)
                                           ? worded(language, wording::kStandardInput)
                                           : "'" + visibleName(options.file) + "'";
            const std::string line = worded(
                language, wording::kNoTemporaryFile,
                {source, result.temporaryFolder, readFailureReason(language, result.systemError)});
            std::fprintf(err, "ruleweave-cli: %s\n", line.c_str());
            return kUsageOrFile;
        }
        case Outcome::NoTable: {
            const std::string source = fromStandardInput(options)
                                           ? worded(language, wording::kStandardInput)
                                           : "'" + options.file + "'";
            std::fprintf(err, "ruleweave-cli: %s\n",
                         worded(language, wording::kNoTable, {source}).c_str());
            return kTextRejected;
        }
        case Outcome::WriteFailed:
            break;
    }
    std::fprintf(err, "ruleweave-cli: cannot write the table: %s\n", std::strerror(output.error()));
    return kUsageOrFile;
}

}  // namespace

int run(const std::vector<std::string>& arguments, std::FILE* in, std::FILE* out, std::FILE* err) {
    const Language language = environmentLanguage();
    const ParsedOptions parsed = parseOptions(arguments, language);
    if (!parsed.options) {
        std::fprintf(err, "ruleweave-cli: %s\n%s\n", parsed.error.c_str(),
                     worded(language, wording::kTryHelp).c_str());
        return kUsageOrFile;
    }
    Options options = *parsed.options;
    if (options.help || options.version) {
        std::fputs(options.help ? kUsage : "ruleweave-cli " RULEWEAVE_VERSION "\n", out);
        if (std::fflush(out) != 0 || std::ferror(out)) {
            std::fprintf(err, "ruleweave-cli: cannot write: %s\n", std::strerror(errno));
            return kUsageOrFile;
        }
        return kTablePrinted;
    }
    // Messages name standard input "-", as it is given.
    if (fromStandardInput(options)) {
        options.file = "-";
    }

    const FileDescriptor file(fromStandardInput(options) ? -1 : openSourceFile(options.file));
    if (!fromStandardInput(options) && file.get() < 0) {
        const int error = errno;
        return unreadable(options, fileErrorFromErrno(error), error, language, err);
    }
    const int fd = fromStandardInput(options) ? ::fileno(in) : file.get();
    ConversionState state;
    StreamOutput output(out);
    ConversionResult result;
    try {
        result = convertFile(state, requestFor(options, out), fd, output);
    } catch (const std::bad_alloc&) {
        // A text too large for memory is refused as one too long to take.
        result = refusedAsTooLong(InputFormat{}, RefusalCause::Memory);
    }
    if (isRegularFile(fd)) {
        // Standard input is left at its end, as a program that reads it leaves it.
        ::lseek(fd, 0, SEEK_END);
    }
    return reported(result, output, options, language, err);
}

}  // namespace ruleweave::cli
