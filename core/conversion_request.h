#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "input_format.h"
#include "parallel_work.h"
#include "parse_result.h"
#include "source_loading.h"
#include "table_form.h"
#include "table_measures.h"
#include "width_counting.h"

// What a conversion is asked and what it comes to: the request as the
// window and ruleweave-cli make it, where the table's bytes go, and the
// result, with what the measure found.
namespace ruleweave {

enum class OutputEncoding {
    ShiftJis,  // code page 932, as the desktop program saves its text
    Utf8,      // look-alike characters in the form the input held them
};

// What the caller asks for, checked once where the conversion enters the
// core. A Markdown table is written in UTF-8 whatever `output` says.
struct ConversionRequest {
    InputFormat format = InputFormat::csv();
    // The format is recognised from the text's first records (recogniseFormat).
    bool recogniseFormat = false;
    // How convertFile reads the source's bytes. A text given to
    // convertLoadedText was read already, by a loader given this choice.
    InputEncoding encoding = InputEncoding::Auto;
    // 1 to 4; any other gives no table (NoLineType) but for Markdown.
    int lineType = 1;
    // The rules between the records, the widest a column may be, Markdown.
    TableForm form;
    WidthCounting counting = WidthCounting::bytes();
    OutputEncoding output = OutputEncoding::Utf8;
    std::string_view lineEnd = "\n";
    TableLimits limits;
    // A source in UTF-8 or UTF-16 is kept in UTF-8, every character of it,
    // instead of being converted to code page 932: for output in UTF-8 where
    // nothing measures in Shift_JIS (the terminal layout, Markdown).
    bool keepUnicode = false;
    // A stream is kept in a temporary file and read in pieces from there, as
    // a regular file is, with no cut of its length or its lines; otherwise
    // it is loaded whole, as the window loads it.
    bool spoolStreams = false;
    // The source is a ruled or Markdown table, whose first table's cells are
    // converted (as quoted CSV); a stream is kept in a temporary file and
    // read whole.
    bool tableSource = false;
    // A long regular file in a plain format is measured and written on
    // several threads, in stretches; the bytes are those of one pass.
    ParallelWork parallel;
    // The characters a Japanese mail breaks (outside JIS X 0208) counted in
    // the table: with `mailSafe`, after each was given its mail-safe form
    // where it has one, and the table written in Unicode in the forms
    // ISO-2022-JP carries. Either loads a file whole, as the window does.
    bool countMailUnsafe = false;
    bool mailSafe = false;
};

// Where a table's bytes go, a slice of whole lines at a time.
class TableOutput {
public:
    // False where writing failed: the table ends there.
    virtual bool write(std::string_view bytes) = 0;

protected:
    ~TableOutput() = default;
};

// The characters of a Unicode source that code page 932 cannot hold, written
// as '?' in a table measured or written in Shift_JIS.
struct ReplacedCharacters {
    std::uint64_t count = 0;
    char32_t first = 0;
    // Where the first is: its text line, from 1, and its field, from 0.
    std::uint64_t line = 0;
    int field = 0;
};

struct ConversionResult {
    enum class Outcome {
        TableWritten,
        // The text was accepted, but the line type is outside 1 to 4: nothing is written.
        NoLineType,
        // The parse refused the text: `parse` says why.
        Rejected,
        // The source could not be read: `fileError` and `systemError` say why.
        Unreadable,
        // The file changed between its readings: the table is incomplete.
        TextChanged,
        // The output took no more bytes.
        WriteFailed,
        // A stream could not be kept in a temporary file in
        // `temporaryFolder`: `systemError` says why.
        NoTemporaryFile,
        // A table was asked for as the source and the text holds none.
        NoTable,
    };
    Outcome outcome = Outcome::TableWritten;
    // The format the text was read in.
    InputFormat format;
    ParseResult parse;
    // What the measure found: the table written, or as far as it read.
    TableMeasures table;
    // What became '?' in a table written.
    ReplacedCharacters replaced;
    // The widest line of a ruled table written, in the layout's units.
    std::size_t width = 0;
    // Where the request counts them: the characters outside JIS X 0208 the
    // table holds, the first as UTF-8 and where it is (its text line, from
    // 1, and field, from 0).
    struct MailUnsafeCharacters {
        std::uint64_t count = 0;
        std::string first;
        std::uint64_t line = 0;
        int field = 0;
    } mailUnsafe;
    // Bytes of a UTF-8 source that were no UTF-8, written as '?': how many,
    // and where the first is (its text line, from 1, and field, from 0).
    struct InvalidBytes {
        std::uint64_t count = 0;
        std::uint64_t line = 0;
        int field = 0;
    } invalidUtf8;
    // Where the text was cut at its first NUL, unread after it: the NUL's
    // line, from 1; 0 where it had none.
    std::uint64_t nulLine = 0;
    FileError fileError = FileError::None;
    int systemError = 0;
    std::string temporaryFolder;
    // The threads that measured and wrote the table: 1 for one pass.
    unsigned threads = 1;
};

}  // namespace ruleweave
