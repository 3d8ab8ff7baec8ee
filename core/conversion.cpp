#include "conversion.h"

#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <optional>

#include "cp932.h"
#include "file_descriptor.h"
#include "file_identity.h"
#include "format_recognition.h"
#include "mail_fit.h"
#include "mail_safe.h"
#include "output_encoding.h"
#include "parallel_conversion.h"
#include "record_reader.h"
#include "source_pieces.h"
#include "stream_spool.h"
#include "table_measure.h"
#include "table_source.h"
#include "table_writers.h"
#include "text_place.h"

namespace ruleweave {

namespace {

using Outcome = ConversionResult::Outcome;

// The table's lines, encoded and written out a slice at a time, so that the
// memory used stays small whatever the table's size. Every slice ends with a
// line end, where both encodings start afresh, so the bytes are those of the
// whole text.
class SlicedOutput {
public:
    SlicedOutput(TextCode code, const OutputForm& form, TableOutput& output)
        : m_code(code), m_form(form), m_output(output) {
        m_lines.reserve(kOutputSlice + 4096);
        m_encoded.reserve(2 * kOutputSlice);
    }

    // Where the writer appends its lines, not yet encoded.
    std::string& lines() noexcept { return m_lines; }
    // `text` in the lines' code, encoded for the output into `out`.
    void encode(std::string_view text, std::string& out) const {
        encodeOutput(text, m_code, m_form, out);
    }
    // Bytes already encoded, after the lines before them.
    void appendEncoded(std::string_view bytes) {
        encodeLines();
        m_encoded += bytes;
    }
    // Writes the slice out once it is full, or where it is the `last`: false
    // where the output took no more.
    bool flush(bool last) {
        if (m_lines.size() + m_encoded.size() < kOutputSlice && !last) {
            return true;
        }
        encodeLines();
        if (m_encoded.empty()) {
            return true;
        }
        // Unicode output gives look-alike characters back as the input had them.
        if (m_form.encoding == OutputEncoding::Utf8 && m_code == TextCode::Cp932) {
            m_form.sourceForms.restore(m_encoded);
        }
        if (!m_output.write(m_encoded)) {
            return false;
        }
        m_encoded.clear();
        return true;
    }

private:
    void encodeLines() {
        encode(m_lines, m_encoded);
        m_lines.clear();
    }

    const TextCode m_code;
    const OutputForm& m_form;
    TableOutput& m_output;
    std::string m_lines;
    std::string m_encoded;
};

// The measured table of `count` records written record by record from the
// text read a second time. What was written stays where the table ends unfinished.
//
// Where the same line stands between every two records (the ruled table's
// separators, half of its lines), it is encoded once and its bytes repeated.
Outcome writeTable(int count, TableWriter& writer, RecordReader& records, const OutputForm& form,
                   TableOutput& output) {
    SlicedOutput out(writer.code(), form, output);
    writer.appendStart(out.lines());
    if (!out.flush(count == 0)) {
        return Outcome::WriteFailed;
    }
    std::string repeated;  // the line between every two records, encoded
    for (int record = 0; record < count; ++record) {
        if (record > 0) {
            if (repeated.empty()) {
                std::string line;
                writer.appendBetween(record, line);
                if (!line.empty()) {
                    std::string encoded;
                    out.encode(line, encoded);
                    out.appendEncoded(encoded);
                    if (writer.repeatsBetween()) {
                        repeated = std::move(encoded);
                    }
                }
            } else {
                out.appendEncoded(repeated);
            }
            if (!out.flush(false)) {
                return Outcome::WriteFailed;
            }
        }
        writer.startRecord(record, out.lines());
        if (!records.readRecord()) {
            return Outcome::TextChanged;
        }
        // After the last record, the text must hold no other.
        if (record == count - 1 && records.holdsAnotherRecord()) {
            return Outcome::TextChanged;
        }
        if (!out.flush(false)) {
            return Outcome::WriteFailed;
        }
    }
    writer.appendEnd(out.lines());
    return out.flush(true) ? Outcome::TableWritten : Outcome::WriteFailed;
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

// What the request asks of the table, checked once, where the text's
// format and code are known.
TableRequest checkedRequest(const ConversionRequest& request, InputFormat format, TextCode code) {
    // A table fitted to a width chooses its columns' widths itself.
    TableForm form = request.form;
    if (form.fitWidth > 0) {
        form.columnWidths.clear();
    }
    return tableRequest(format, request.lineType, form, request.counting.of(code), request.limits);
}

// The text measured, then written line by line straight from it, read a
// second time. `file` is the file `text` is read from, if it is not in memory.
ConversionResult measureAndWrite(ConversionState& state, const ConversionRequest& request,
                                 const TableRequest& table, TextPieces& text,
                                 const SourcePieces* file, const FileWatch* watch,
                                 bool decodedFromUnicode, TableOutput& output) {
    const InputFormat format = table.format;
    ConversionResult result;
    result.format = format;
    Measured measured = ParseSource(state, table, text);
    result.parse = measured.parse;
    if (readingFailed(file, watch, result)) {
        return result;
    }
    // A table fitted to a width is measured once as it is, its columns'
    // widths are chosen, and it is measured again at the chosen widths.
    std::optional<TableRequest> fitted;
    const TableRequest* asked = &table;
    if (table.form.fitWidth > 0 && !table.form.markdown && table.writable() && result.parse.ok()) {
        TableForm form = table.form;
        form.columnWidths = fitColumns(table, measured.table, form.fitWidth).columnWidths;
        if (!form.columnWidths.empty()) {
            fitted = tableRequest(format, request.lineType, form, table.counting, table.limits);
            asked = &*fitted;
            text.rewind();
            measured = ParseSource(state, *fitted, text);
            result.parse = measured.parse;
        }
    }
    if (readingFailed(file, watch, result)) {
        return result;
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
    if (!table.writable()) {
        result.outcome = Outcome::NoLineType;
        return result;
    }
    text.rewind();
    const std::unique_ptr<TableWriter> writer =
        writerFor(*asked, measured.table, state.sourceForms, request.lineEnd);
    const std::unique_ptr<RecordReader> records =
        writer->recordReader(text, format, request.limits, table.counting.code());
    const OutputForm form{request.output, decodedFromUnicode, state.sourceForms};
    result.outcome = writeTable(measured.table.records, *writer, *records, form, output);
    if (!readingFailed(file, watch, result) && result.outcome == Outcome::TableWritten) {
        result.replaced = replacedIn(state, format, text);
        result.width = tableWidth(*asked, measured.table);
        result.invalidUtf8 = invalidIn(state, format, text);
        result.nulLine = state.sourceNulLine;
    }
    result.table = std::move(measured.table);
    return result;
}

InputFormat formatOf(std::string_view text, const ConversionRequest& request) {
    return request.recogniseFormat ? recogniseFormat(text, request.format) : request.format;
}

// A pipe, a FIFO, a device or a socket: a source read once, to its end.
bool isStream(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

// Why a stream could not be kept in a temporary file.
ConversionResult spoolingFailed(const SpooledStream& spooled) {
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

// The stream kept in a temporary file, then converted from there.
ConversionResult convertSpooledStream(ConversionState& state, const ConversionRequest& request,
                                      int fd, TableOutput& output) {
    const SpooledStream spooled = spoolStream(fd, request.encoding);
    if (spooled.failure != SpooledStream::Failure::None) {
        return spoolingFailed(spooled);
    }
    ConversionResult result = convertFile(state, request, spooled.file.get(), output);
    if (result.outcome == Outcome::TableWritten) {
        result.nulLine = spooled.nulLine;
    }
    return result;
}

// A table is read whole, as a file: a stream's cut at its 5000th line could
// end it early, so a stream is kept in a temporary file first.
ConversionResult convertTableFile(ConversionState& state, const ConversionRequest& request, int fd,
                                  TableOutput& output) {
    SpooledStream spooled;
    if (isStream(fd)) {
        spooled = spoolStream(fd, request.encoding);
        if (spooled.failure != SpooledStream::Failure::None) {
            return spoolingFailed(spooled);
        }
        fd = spooled.file.get();
    }
    const TextCode unicodeAs = request.keepUnicode ? TextCode::Utf8 : TextCode::Cp932;
    const LoadResult loaded = loadOpenFile(fd, state, request.encoding, false, unicodeAs);
    ConversionResult result;
    if (!loaded.ok()) {
        result.outcome = Outcome::Unreadable;
        result.fileError = loaded.error;
        result.systemError = loaded.systemError;
        return result;
    }
    if (!takeFirstTableCells(state)) {
        result.outcome = Outcome::NoTable;
        return result;
    }
    ConversionRequest cells = request;
    cells.format = InputFormat::quotedCsv();
    cells.recogniseFormat = false;
    return convertLoadedText(state, cells, loaded.decodedFromUnicode, output);
}

}  // namespace

ConversionResult refusedAsTooLong(InputFormat format, RefusalCause cause) {
    ConversionResult result;
    result.outcome = Outcome::Rejected;
    result.format = format;
    result.parse = {ParseFailure::CannotProcess, 0, 0, cause};
    return result;
}

ConversionResult convertText(ConversionState& state, const ConversionRequest& request,
                             TextPieces& text, bool decodedFromUnicode, TableOutput& output) {
    const InputFormat format = formatOf(text.next(), request);
    text.rewind();
    return measureAndWrite(state, request, checkedRequest(request, format, state.sourceCode), text,
                           nullptr, nullptr, decodedFromUnicode, output);
}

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
    ConversionResult result = convertText(state, request, text, decodedFromUnicode, output);
    if (checksMail && unsafe.count > 0 && result.outcome == Outcome::TableWritten) {
        text.rewind();
        const TextPlace place = placeOf(text, result.format, unsafe.firstAt);
        result.mailUnsafe = {unsafe.count, unsafe.first, place.line, place.field};
    }
    return result;
}

ConversionResult convertFile(ConversionState& state, const ConversionRequest& request, int fd,
                             TableOutput& output) {
    if (request.tableSource) {
        return convertTableFile(state, request, fd, output);
    }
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
            const TableRequest table = checkedRequest(request, format, state.sourceCode);
            if (std::optional<ConversionResult> parted =
                    convertInParts(state, request, table, pieces, watch, survey.utf8, output)) {
                if (parted->outcome == Outcome::TableWritten) {
                    parted->replaced = replacedIn(state, format, pieces);
                    parted->invalidUtf8 = invalidIn(state, format, pieces);
                    parted->nulLine = state.sourceNulLine;
                }
                return *std::move(parted);
            }
            return measureAndWrite(state, request, table, pieces, &pieces, &watch, survey.utf8,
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
        return refusedAsTooLong(request.format,
                                isStream(fd) ? RefusalCause::StreamText : RefusalCause::Memory);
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
