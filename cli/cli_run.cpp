#include "cli_run.h"

#include <cerrno>
#include <cstring>

#include "cli/cli_options.h"
#include "core/conversion_state.h"
#include "core/cp932.h"
#include "core/renderer.h"

namespace ruleweave::cli {

namespace {

bool readStream(std::FILE* in, std::string& bytes) {
    char chunk[65536];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) {
        bytes.append(chunk, got);
    }
    return std::ferror(in) == 0;
}

bool load(const Options& options, std::FILE* in, ConversionState& state, std::FILE* err) {
    const bool fromStandardInput = !options.fileGiven || options.file == "-";
    if (fromStandardInput) {
        std::string bytes;
        if (!readStream(in, bytes)) {
            std::fprintf(err, "ruleweave-cli: cannot read standard input: %s\n",
                         std::strerror(errno));
            return false;
        }
        state.SourceText = makeSourceText(bytes, options.inputEncoding);
        return true;
    }
    state.FileName = options.file;
    const LoadResult result = LoadSourceFile(state, options.inputEncoding);
    if (result.ok()) {
        return true;
    }
    if (const char* message = fileErrorMessage(result.error)) {
        std::fprintf(err, "%s\n", message);
    } else {
        std::fprintf(err, "ruleweave-cli: %s: %s\n", options.file.c_str(),
                     std::strerror(result.systemError));
    }
    return false;
}

// The table's lines, each ended as the options say, in code page 932.
std::string joinTable(const ConversionState& state, bool crlf) {
    std::string table;
    for (int row = 0; row < state.lineCount(); ++row) {
        state.appendJoinedRow(row, table);
        table.append(crlf ? "\r\n" : "\n");
    }
    return table;
}

std::string encodeOutput(const std::string& table, OutputEncoding encoding) {
    std::string text = cp932ToUtf8(table);
    if (encoding == OutputEncoding::Utf8) {
        return text;
    }
    // The desktop program holds the table as Unicode text and saves it back in
    // code page 932; going the same way gives its file byte for byte.
    return utf8ToCp932(text).bytes;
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
    if (!load(options, in, state, err)) {
        return kUsageOrFile;
    }
    const ParseResult parse = ParseSource(state, options.format);
    state.SourceText.reset();
    if (!parse.ok()) {
        std::fprintf(err, "%s%s\n", options.file.c_str(), parse.message());
        return kTextRejected;
    }
    DrawRules(state, options.lineType);
    const std::string text = encodeOutput(joinTable(state, options.crlf), options.outputEncoding);
    if (std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fflush(out) != 0) {
        std::fprintf(err, "ruleweave-cli: cannot write the table: %s\n", std::strerror(errno));
        return kUsageOrFile;
    }
    return kTablePrinted;
}

}  // namespace ruleweave::cli
