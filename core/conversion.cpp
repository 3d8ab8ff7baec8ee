#include "conversion.h"

#include <sys/stat.h>

#include <cstring>
#include <memory>

#include "cp932.h"
#include "file_identity.h"
#include "format_recognition.h"
#include "line_writer.h"
#include "mail_fit.h"
#include "mail_safe.h"
#include "output_encoding.h"
#include "parallel_conversion.h"
#include "rules.h"
#include "source_pieces.h"
#include "stream_spool.h"
#include "table_measure.h"
#include "text_place.h"

namespace ruleweave {

namespace {

using Outcome = ConversionResult::Outcome;

// Writes the table a slice of lines at a time, so that the memory used stays
// small whatever the table's size. Every slice ends with a line end, where
// both encodings start afresh, so the bytes are those of the whole text.
//
// The separator rules between the records are all the same line, half of a
// table's lines: it is converted once and its bytes repeated.
Outcome writeTable(LineWriter& writer, TextCode code, const OutputForm& form,
                   std::string_view lineEnd, TableOutput& output) {
    constexpr std::size_t kSlice = 16 * 1024;
    const int lastRow = writer.rows() - 1;
    std::string lines;  // joined, not yet converted
    std::string encoded;
    std::string separator;  // converted, with its line end
    lines.reserve(kSlice + 4096);
    encoded.reserve(2 * kSlice);
    for (int row = 0; row <= lastRow; ++row) {
        if (writer.isSeparator(row)) {
            encodeOutput(lines, code, form, encoded);
            lines.clear();
            if (separator.empty()) {
                std::string line;
                writer.appendRow(row, lineEnd, line);
                encodeOutput(line, code, form, separator);
            }
            encoded += separator;
        } else if (!writer.appendRow(row, lineEnd, lines)) {
            // What was written stays: the table ends unfinished.
            return Outcome::TextChanged;
        }
        if (lines.size() + encoded.size() >= kSlice || row == lastRow) {
            encodeOutput(lines, code, form, encoded);
            lines.clear();
            // Unicode output gives look-alike characters back as the input had them.
            if (form.encoding == OutputEncoding::Utf8 && code == TextCode::Cp932) {
                form.sourceForms.restore(encoded);
            }
            if (!output.write(encoded)) {
                return Outcome::WriteFailed;
            }
            encoded.clear();
        }
    }
    return Outcome::TableWritten;
}

// A Markdown table, already UTF-8 as the writer makes it, a slice at a time.
Outcome writeMarkdown(LineWriter& writer, std::string_view lineEnd, TableOutput& output) {
    constexpr std::size_t kSlice = 16 * 1024;
    std::string lines;
    for (int row = 0; row < writer.rows(); ++row) {
        if (!writer.appendRow(row, lineEnd, lines)) {
            return Outcome::TextChanged;
        }
        if (lines.size() >= kSlice || row == writer.rows() - 1) {
            if (!output.write(lines)) {
                return Outcome::WriteFailed;
            }
            lines.clear();
        }
    }
    return Outcome::TableWritten;
}

// Where reading `file` (nothing for a text in memory), watched by `watch`,
// has failed so far, the result that says so.
bool readingFailed(const SourcePieces* file, const FileWatch* watch, ConversionResult& result) {
    if (file == nullptr) {
        return false;
    }
    if (file->readError() != 0) {
        result.outcome = Outcome::Unreadable;
        result.fileError = FileError::Unreported;
        result.systemError = file->readError();
        return true;
    }
    if (file->shortened() || watch->changed()) {
        result.outcome = Outcome::TextChanged;
        return true;
    }
    return false;
}

// Where code page 932 could not hold characters of the source, the first of
// them found in the text.
ReplacedCharacters replacedIn(const ConversionState& state, InputFormat format, TextPieces& text) {
    const Cp932Replacements& replaced = state.sourceReplacements;
    if (replaced.count == 0) {
        return {};
    }
    const TextPlace place = placeOf(text, format, replaced.firstAt);
    return {replaced.count, replaced.first, place.line, place.field};
}

// Where bytes of a UTF-8 source were no UTF-8, the first of them found in
// the text.
ConversionResult::InvalidBytes invalidIn(const ConversionState& state, InputFormat format,
                                         TextPieces& text) {
    const InvalidUtf8& invalid = state.sourceInvalidUtf8;
    if (invalid.bytes == 0) {
        return {};
    }
    const TextPlace place = placeOf(text, format, invalid.firstAt);
    return {invalid.bytes, place.line, place.field};
}

// The text measured, then written line by line straight from it, read a
// second time. `file` is the file `text` is read from, if it is not in memory.
ConversionResult convertText(ConversionState& state, const ConversionRequest& request,
                             InputFormat format, TextPieces& text, const SourcePieces* file,
                             const FileWatch* watch, bool decodedFromUnicode, TableOutput& output) {
    ConversionResult result;
    result.format = format;
    const WidthCounting counting = request.counting.of(state.sourceCode);
    const bool fitting =
        state.form.fitWidth > 0 && !state.form.markdown && isValidLineType(state.LineType);
    if (fitting) {
        state.form.columnWidths.clear();
    }
    result.parse = ParseSource(state, format, counting, text, request.limits);
    if (readingFailed(file, watch, result)) {
        return result;
    }
    // Measured once as it is, the table's columns are chosen, then it is
    // measured again at the chosen widths.
    if (fitting && result.parse.ok()) {
        state.form.columnWidths = fitColumns(state, counting, state.form.fitWidth).columnWidths;
        if (!state.form.columnWidths.empty()) {
            text.rewind();
            result.parse = ParseSource(state, format, counting, text, request.limits);
            if (readingFailed(file, watch, result)) {
                return result;
            }
        }
    }
    if (file != nullptr) {
        // The measure has read the whole text.
        state.sourceReplacements = file->replacements();
        state.sourceInvalidUtf8 = file->invalidUtf8();
    }
    if (!result.parse.ok()) {
        result.outcome = Outcome::Rejected;
        return result;
    }
    if (!isValidLineType(state.LineType) && !state.form.markdown) {
        result.outcome = Outcome::NoLineType;
        return result;
    }
    text.rewind();
    LineWriter writer(state, format, state.LineType, counting, text, request.limits);
    if (state.form.markdown) {
        result.outcome = writeMarkdown(writer, request.lineEnd, output);
    } else {
        const OutputForm form{request.output, decodedFromUnicode, state.sourceForms};
        result.outcome = writeTable(writer, counting.code(), form, request.lineEnd, output);
    }
    if (!readingFailed(file, watch, result) && result.outcome == Outcome::TableWritten) {
        result.replaced = replacedIn(state, format, text);
        result.width = tableWidth(state, counting);
        result.invalidUtf8 = invalidIn(state, format, text);
        result.nulLine = state.sourceNulLine;
    }
    return result;
}

InputFormat formatOf(std::string_view text, const ConversionRequest& request) {
    return request.recogniseFormat ? recogniseFormat(text, request.format) : request.format;
}

bool isRegularFile(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

// A pipe, a FIFO, a device or a socket: a source read once, to its end.
bool isStream(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

// The stream kept in a temporary file, then converted from there.
ConversionResult convertSpooledStream(ConversionState& state, const ConversionRequest& request,
                                      int fd, TableOutput& output) {
    const SpooledStream spooled = spoolStream(fd, request.encoding);
    if (spooled.failure != SpooledStream::Failure::None) {
        ConversionResult result;
        result.systemError = spooled.systemError;
        if (spooled.failure == SpooledStream::Failure::Reading) {
            result.outcome = Outcome::Unreadable;
            result.fileError = FileError::Unreported;
        } else {
            result.outcome = Outcome::NoTemporaryFile;
            result.temporaryFolder = spooled.folder;
        }
        return result;
    }
    ConversionResult result = convertFile(state, request, spooled.file.get(), output);
    if (result.outcome == Outcome::TableWritten) {
        result.nulLine = spooled.nulLine;
    }
    return result;
}

}  // namespace

ConversionResult convertLoadedText(ConversionState& state, const ConversionRequest& request,
                                   bool decodedFromUnicode, TableOutput& output) {
    const bool checksMail = (request.countMailUnsafe || request.mailSafe) &&
                            state.sourceCode == TextCode::Cp932 && state.SourceText;
    MailUnsafe unsafe;
    if (checksMail) {
        const std::string_view source(state.SourceText.get());
        if (request.mailSafe) {
            const std::string safe = mailSafeText(source, unsafe);
            state.SourceText = std::make_unique<char[]>(safe.size() + 1);
            std::memcpy(state.SourceText.get(), safe.c_str(), safe.size() + 1);
            state.sourceForms = mailSafeForms();
        } else {
            unsafe = mailUnsafeIn(source);
        }
    }
    WholeText text(state);
    const InputFormat format = formatOf(text.next(), request);
    text.rewind();
    ConversionResult result =
        convertText(state, request, format, text, nullptr, nullptr, decodedFromUnicode, output);
    if (checksMail && unsafe.count > 0 && result.outcome == Outcome::TableWritten) {
        text.rewind();
        const TextPlace place = placeOf(text, result.format, unsafe.firstAt);
        result.mailUnsafe = {unsafe.count, unsafe.first, place.line, place.field};
    }
    return result;
}

ConversionResult convertFile(ConversionState& state, const ConversionRequest& request, int fd,
                             TableOutput& output) {
    const TextCode unicodeAs = request.keepUnicode ? TextCode::Utf8 : TextCode::Cp932;
    // The mail's check reads the text whole.
    if (isRegularFile(fd) && !request.countMailUnsafe && !request.mailSafe) {
        const FileWatch watch(fd);
        SourcePieces pieces(fd, 64 * 1024, unicodeAs);
        SourceSurvey survey;
        if (!surveyInParts(pieces, fd, request, survey) &&
            !pieces.survey(request.encoding, survey)) {
            ConversionResult result;
            result.outcome = Outcome::Unreadable;
            result.fileError = FileError::Unreported;
            result.systemError = pieces.readError();
            return result;
        }
        // Where a change could pass unseen, the file is read once, whole.
        if (!survey.utf16 && watch.canTell(survey.length)) {
            const InputFormat format = formatOf(pieces.next(), request);
            pieces.rewind();
            state.sourceCode = pieces.code();
            state.sourceForms = survey.forms;
            state.sourceNulLine = pieces.nulLine();
            if (std::optional<ConversionResult> parted =
                    convertInParts(state, request, format, pieces, watch, survey.utf8, output)) {
                if (parted->outcome == Outcome::TableWritten) {
                    parted->replaced = replacedIn(state, format, pieces);
                    parted->invalidUtf8 = invalidIn(state, format, pieces);
                    parted->nulLine = state.sourceNulLine;
                }
                return *std::move(parted);
            }
            return convertText(state, request, format, pieces, &pieces, &watch, survey.utf8,
                               output);
        }
    } else if (request.spoolStreams && isStream(fd)) {
        return convertSpooledStream(state, request, fd, output);
    }
    // Where recognition may read quotes, the stream is cut at a record's end
    // outside quotes, so that no record of a quoted text is lost unseen.
    const bool quoted =
        request.format.readsQuotes() || (request.recogniseFormat && request.format.csvMarked);
    const LoadResult loaded = loadOpenFile(fd, state, request.encoding, quoted, unicodeAs);
    if (loaded.error == FileError::TextTooLong) {
        // A stream too long to take is refused as the parse refuses a text.
        ConversionResult result;
        result.outcome = Outcome::Rejected;
        result.format = request.format;
        result.parse = {ParseFailure::CannotProcess, 0, 0,
                        isStream(fd) ? RefusalCause::StreamText : RefusalCause::Memory};
        return result;
    }
    if (!loaded.ok()) {
        ConversionResult result;
        result.outcome = Outcome::Unreadable;
        result.fileError = loaded.error;
        result.systemError = loaded.systemError;
        return result;
    }
    return convertLoadedText(state, request, loaded.decodedFromUnicode, output);
}

}  // namespace ruleweave
